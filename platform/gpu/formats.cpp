// The format table (sizes, channel layouts, typeless groups, support bits) and texel conversion
// between four floats and the bytes of a format, used by clears and resolves.
#include <array>
#include <cmath>
#include <cstring>

#include "platform/gpu/gpu_internal.h"

namespace plat::gpu {
namespace {

using ck = channel_kind;
using F = format;

// Describes pixel formats and converts single texels to and from their bytes. The rows below are
// expanded once by build_table into an array indexed by format value, and support_of derives the
// support bits from each finished entry. The public functions look entries up through info_of. The
// texel functions then walk the channels from the lowest bit, using the entry's order to pick the
// rgba slot; encode_channel and decode_channel convert values, while put_bits and get_bits move
// them in and out of bytes. Formats that plain refuses have a description but no texel conversion.
struct row {
    F f;
    uint8_t bytes;
    uint8_t channels;
    // Bit widths in memory order from the lowest bit, not in rgba order: with bgr set, b0 is the
    // width of blue. Unused channels are 0.
    uint8_t b0, b1, b2, b3;
    ck kind;
    // The group key that same_family compares. A format with no typeless relative names itself, as
    // a8_unorm does.
    F family;
    bool bgr;  // blue first in memory
};

// Formats with a channel layout, in numeric order; the rest are filled in below.
constexpr row kRows[] = {
    {F::r32g32b32a32_typeless, 16, 4, 32, 32, 32, 32, ck::typeless, F::r32g32b32a32_typeless, false},
    {F::r32g32b32a32_float, 16, 4, 32, 32, 32, 32, ck::float_, F::r32g32b32a32_typeless, false},
    {F::r32g32b32a32_uint, 16, 4, 32, 32, 32, 32, ck::uint, F::r32g32b32a32_typeless, false},
    {F::r32g32b32a32_sint, 16, 4, 32, 32, 32, 32, ck::sint, F::r32g32b32a32_typeless, false},
    {F::r32g32b32_typeless, 12, 3, 32, 32, 32, 0, ck::typeless, F::r32g32b32_typeless, false},
    {F::r32g32b32_float, 12, 3, 32, 32, 32, 0, ck::float_, F::r32g32b32_typeless, false},
    {F::r32g32b32_uint, 12, 3, 32, 32, 32, 0, ck::uint, F::r32g32b32_typeless, false},
    {F::r32g32b32_sint, 12, 3, 32, 32, 32, 0, ck::sint, F::r32g32b32_typeless, false},
    {F::r16g16b16a16_typeless, 8, 4, 16, 16, 16, 16, ck::typeless, F::r16g16b16a16_typeless, false},
    {F::r16g16b16a16_float, 8, 4, 16, 16, 16, 16, ck::float_, F::r16g16b16a16_typeless, false},
    {F::r16g16b16a16_unorm, 8, 4, 16, 16, 16, 16, ck::unorm, F::r16g16b16a16_typeless, false},
    {F::r16g16b16a16_uint, 8, 4, 16, 16, 16, 16, ck::uint, F::r16g16b16a16_typeless, false},
    {F::r16g16b16a16_snorm, 8, 4, 16, 16, 16, 16, ck::snorm, F::r16g16b16a16_typeless, false},
    {F::r16g16b16a16_sint, 8, 4, 16, 16, 16, 16, ck::sint, F::r16g16b16a16_typeless, false},
    {F::r32g32_typeless, 8, 2, 32, 32, 0, 0, ck::typeless, F::r32g32_typeless, false},
    {F::r32g32_float, 8, 2, 32, 32, 0, 0, ck::float_, F::r32g32_typeless, false},
    {F::r32g32_uint, 8, 2, 32, 32, 0, 0, ck::uint, F::r32g32_typeless, false},
    {F::r32g32_sint, 8, 2, 32, 32, 0, 0, ck::sint, F::r32g32_typeless, false},
    {F::r32g8x24_typeless, 8, 0, 0, 0, 0, 0, ck::typeless, F::r32g8x24_typeless, false},
    {F::d32_float_s8x24_uint, 8, 0, 0, 0, 0, 0, ck::depth, F::r32g8x24_typeless, false},
    {F::r32_float_x8x24_typeless, 8, 1, 32, 0, 0, 0, ck::float_, F::r32g8x24_typeless, false},
    {F::x32_typeless_g8x24_uint, 8, 0, 0, 0, 0, 0, ck::special, F::r32g8x24_typeless, false},
    {F::r10g10b10a2_typeless, 4, 4, 10, 10, 10, 2, ck::typeless, F::r10g10b10a2_typeless, false},
    {F::r10g10b10a2_unorm, 4, 4, 10, 10, 10, 2, ck::unorm, F::r10g10b10a2_typeless, false},
    {F::r10g10b10a2_uint, 4, 4, 10, 10, 10, 2, ck::uint, F::r10g10b10a2_typeless, false},
    {F::r11g11b10_float, 4, 3, 11, 11, 10, 0, ck::float_, F::r11g11b10_float, false},
    {F::r8g8b8a8_typeless, 4, 4, 8, 8, 8, 8, ck::typeless, F::r8g8b8a8_typeless, false},
    {F::r8g8b8a8_unorm, 4, 4, 8, 8, 8, 8, ck::unorm, F::r8g8b8a8_typeless, false},
    {F::r8g8b8a8_unorm_srgb, 4, 4, 8, 8, 8, 8, ck::srgb, F::r8g8b8a8_typeless, false},
    {F::r8g8b8a8_uint, 4, 4, 8, 8, 8, 8, ck::uint, F::r8g8b8a8_typeless, false},
    {F::r8g8b8a8_snorm, 4, 4, 8, 8, 8, 8, ck::snorm, F::r8g8b8a8_typeless, false},
    {F::r8g8b8a8_sint, 4, 4, 8, 8, 8, 8, ck::sint, F::r8g8b8a8_typeless, false},
    {F::r16g16_typeless, 4, 2, 16, 16, 0, 0, ck::typeless, F::r16g16_typeless, false},
    {F::r16g16_float, 4, 2, 16, 16, 0, 0, ck::float_, F::r16g16_typeless, false},
    {F::r16g16_unorm, 4, 2, 16, 16, 0, 0, ck::unorm, F::r16g16_typeless, false},
    {F::r16g16_uint, 4, 2, 16, 16, 0, 0, ck::uint, F::r16g16_typeless, false},
    {F::r16g16_snorm, 4, 2, 16, 16, 0, 0, ck::snorm, F::r16g16_typeless, false},
    {F::r16g16_sint, 4, 2, 16, 16, 0, 0, ck::sint, F::r16g16_typeless, false},
    {F::r32_typeless, 4, 1, 32, 0, 0, 0, ck::typeless, F::r32_typeless, false},
    {F::d32_float, 4, 1, 32, 0, 0, 0, ck::depth, F::r32_typeless, false},
    {F::r32_float, 4, 1, 32, 0, 0, 0, ck::float_, F::r32_typeless, false},
    {F::r32_uint, 4, 1, 32, 0, 0, 0, ck::uint, F::r32_typeless, false},
    {F::r32_sint, 4, 1, 32, 0, 0, 0, ck::sint, F::r32_typeless, false},
    {F::r24g8_typeless, 4, 0, 0, 0, 0, 0, ck::typeless, F::r24g8_typeless, false},
    {F::d24_unorm_s8_uint, 4, 0, 0, 0, 0, 0, ck::depth, F::r24g8_typeless, false},
    {F::r24_unorm_x8_typeless, 4, 1, 24, 0, 0, 0, ck::unorm, F::r24g8_typeless, false},
    {F::x24_typeless_g8_uint, 4, 0, 0, 0, 0, 0, ck::special, F::r24g8_typeless, false},
    {F::r8g8_typeless, 2, 2, 8, 8, 0, 0, ck::typeless, F::r8g8_typeless, false},
    {F::r8g8_unorm, 2, 2, 8, 8, 0, 0, ck::unorm, F::r8g8_typeless, false},
    {F::r8g8_uint, 2, 2, 8, 8, 0, 0, ck::uint, F::r8g8_typeless, false},
    {F::r8g8_snorm, 2, 2, 8, 8, 0, 0, ck::snorm, F::r8g8_typeless, false},
    {F::r8g8_sint, 2, 2, 8, 8, 0, 0, ck::sint, F::r8g8_typeless, false},
    {F::r16_typeless, 2, 1, 16, 0, 0, 0, ck::typeless, F::r16_typeless, false},
    {F::r16_float, 2, 1, 16, 0, 0, 0, ck::float_, F::r16_typeless, false},
    {F::d16_unorm, 2, 1, 16, 0, 0, 0, ck::depth, F::r16_typeless, false},
    {F::r16_unorm, 2, 1, 16, 0, 0, 0, ck::unorm, F::r16_typeless, false},
    {F::r16_uint, 2, 1, 16, 0, 0, 0, ck::uint, F::r16_typeless, false},
    {F::r16_snorm, 2, 1, 16, 0, 0, 0, ck::snorm, F::r16_typeless, false},
    {F::r16_sint, 2, 1, 16, 0, 0, 0, ck::sint, F::r16_typeless, false},
    {F::r8_typeless, 1, 1, 8, 0, 0, 0, ck::typeless, F::r8_typeless, false},
    {F::r8_unorm, 1, 1, 8, 0, 0, 0, ck::unorm, F::r8_typeless, false},
    {F::r8_uint, 1, 1, 8, 0, 0, 0, ck::uint, F::r8_typeless, false},
    {F::r8_snorm, 1, 1, 8, 0, 0, 0, ck::snorm, F::r8_typeless, false},
    {F::r8_sint, 1, 1, 8, 0, 0, 0, ck::sint, F::r8_typeless, false},
    {F::a8_unorm, 1, 1, 8, 0, 0, 0, ck::unorm, F::a8_unorm, false},
    {F::r9g9b9e5_sharedexp, 4, 0, 0, 0, 0, 0, ck::special, F::r9g9b9e5_sharedexp, false},
    {F::b5g6r5_unorm, 2, 3, 5, 6, 5, 0, ck::unorm, F::b5g6r5_unorm, true},
    {F::b5g5r5a1_unorm, 2, 4, 5, 5, 5, 1, ck::unorm, F::b5g5r5a1_unorm, true},
    {F::b8g8r8a8_unorm, 4, 4, 8, 8, 8, 8, ck::unorm, F::b8g8r8a8_typeless, true},
    {F::b8g8r8x8_unorm, 4, 4, 8, 8, 8, 8, ck::unorm, F::b8g8r8x8_typeless, true},
    {F::b8g8r8a8_typeless, 4, 4, 8, 8, 8, 8, ck::typeless, F::b8g8r8a8_typeless, true},
    {F::b8g8r8a8_unorm_srgb, 4, 4, 8, 8, 8, 8, ck::srgb, F::b8g8r8a8_typeless, true},
    {F::b8g8r8x8_typeless, 4, 4, 8, 8, 8, 8, ck::typeless, F::b8g8r8x8_typeless, true},
    {F::b8g8r8x8_unorm_srgb, 4, 4, 8, 8, 8, 8, ck::srgb, F::b8g8r8x8_typeless, true},
    {F::b4g4r4a4_unorm, 2, 4, 4, 4, 4, 4, ck::unorm, F::b4g4r4a4_unorm, true},
};

// One block-compressed group. build_table reaches the members by adding 0 to count - 1 to first,
// so their enum values must be consecutive.
struct bc_row {
    F first;  // the typeless member; the group is it and the next two (or one) formats
    uint8_t count;
    // Size of one compressed block, not of a texel.
    uint8_t bytes;
};
constexpr bc_row kBlockRows[] = {
    {F::bc1_typeless, 3, 8}, {F::bc2_typeless, 3, 16}, {F::bc3_typeless, 3, 16}, {F::bc4_typeless, 3, 8},
    {F::bc5_typeless, 3, 16}, {F::bc6h_typeless, 3, 16}, {F::bc7_typeless, 3, 16},
};

// Formats that get the display support bit. The set is wider than the two formats for which
// output::get_display_mode_list lists modes.
bool displayable(F f) {
    return f == F::b8g8r8a8_unorm || f == F::r8g8b8a8_unorm || f == F::r8g8b8a8_unorm_srgb ||
           f == F::b8g8r8a8_unorm_srgb || f == F::r10g10b10a2_unorm || f == F::r16g16b16a16_float;
}

// Derives the support bits from a finished table entry. The order of tests matters: block and
// depth entries return early, before the switch on kind, because block members are stored with the
// typeless and special kinds and would otherwise pick up the wrong set.
uint32_t support_of(const format_info& i, F f) {
    namespace fs = format_support;
    const uint32_t textures = fs::texture1d | fs::texture2d | fs::texture3d | fs::texturecube | fs::mip;
    if (i.block) return fs::texture2d | fs::texture3d | fs::texturecube | fs::mip | fs::shader_load |
                        fs::shader_sample | fs::cpu_lockable;
    // Covers typed depth formats only. A typeless relative such as r24g8_typeless has depth unset
    // and takes the typeless case below.
    if (i.depth)
        return fs::texture1d | fs::texture2d | fs::texturecube | fs::mip | fs::depth_stencil |
               fs::multisample_rendertarget | fs::multisample_load;
    switch (i.kind) {
        case ck::typeless:
            return textures | fs::buffer | fs::cpu_lockable | fs::multisample_rendertarget;
        case ck::special:
            return fs::texture2d | fs::texturecube | fs::mip | fs::shader_load;
        case ck::none:
            return 0;
        // The numeric kinds (unorm, snorm, uint, sint, float and srgb) go on to the step-by-step
        // build below.
        default:
            break;
    }
    uint32_t s = textures | fs::buffer | fs::shader_load | fs::cpu_lockable;
    const bool integer = i.kind == ck::uint || i.kind == ck::sint;
    // Integer texels can be loaded but not filtered, so they get no sampling bits and, further
    // down, no blending or resolve.
    if (!integer) s |= fs::shader_sample | fs::shader_gather | fs::shader_sample_comparison;
    // Twelve bytes means the three-channel 32-bit formats, which can be read but not rendered to.
    if (i.bytes != 12) {
        s |= fs::render_target | fs::multisample_rendertarget | fs::multisample_load;
        if (!integer) s |= fs::blendable | fs::multisample_resolve;
    }
    if (i.kind != ck::srgb && f != F::a8_unorm) s |= fs::ia_vertex_buffer;
    if (f == F::r16_uint || f == F::r32_uint) s |= fs::ia_index_buffer;
    // The blue-first 8-bit layout is the one blue-first format a typed view may write (as the devices the
    // anti-aliasing and sharpening passes are made for allow), so those passes keep the frame's own layout.
    if (f == F::b8g8r8a8_unorm) s |= fs::typed_unordered_access_view;
    // order[0] is non-zero for blue-first formats (2) and for a8_unorm (3), so this test keeps
    // both out; b8g8r8a8_unorm was let in just above. The formats named here have order[0] = 0 or
    // are listed for clarity, and must be excluded by name.
    if (i.kind != ck::srgb && !i.order[0] && i.bytes != 12 && (i.kind != ck::snorm) &&
        f != F::r10g10b10a2_unorm && f != F::r10g10b10a2_uint && f != F::r11g11b10_float &&
        f != F::r24_unorm_x8_typeless && f != F::r32_float_x8x24_typeless && f != F::a8_unorm)
        s |= fs::typed_unordered_access_view;
    if (displayable(f)) s |= fs::display;
    return s;
}

// Fills the array in passes: channel formats, block formats, then support bits. Entries that no
// row names keep their value-initialised state with bytes = 0, which is how valid_format
// recognises them.
std::array<format_info, kFormatCount> build_table() {
    std::array<format_info, kFormatCount> t{};
    for (const row& r : kRows) {
        // Rows are placed by enum value, so their order in kRows does not affect lookups.
        format_info& i = t[static_cast<uint32_t>(r.f)];
        i.bytes = r.bytes;
        i.channels = r.channels;
        i.bits[0] = r.b0;
        i.bits[1] = r.b1;
        i.bits[2] = r.b2;
        i.bits[3] = r.b3;
        // order[c] gives the rgba slot of the c-th channel in memory. The default is the identity;
        // blue-first formats swap slots 0 and 2, giving 2, 1, 0, 3.
        for (uint8_t c = 0; c < 4; ++c) i.order[c] = c;
        if (r.bgr) {
            i.order[0] = 2;
            i.order[2] = 0;
        }
        // The only channel of a8_unorm is alpha, so it reads and writes rgba[3] and the other
        // slots are ignored or take defaults.
        if (r.f == F::a8_unorm) i.order[0] = 3;
        i.kind = r.kind;
        i.family = r.family;
        i.depth = r.kind == ck::depth;
        i.stencil = r.f == F::d32_float_s8x24_uint || r.f == F::d24_unorm_s8_uint;
    }
    for (const bc_row& b : kBlockRows) {
        for (uint8_t k = 0; k < b.count; ++k) {
            format_info& i = t[static_cast<uint32_t>(b.first) + k];
            i.bytes = b.bytes;
            i.block = true;
            // Neither kind passes plain, so the texel functions return false for block formats.
            i.kind = k == 0 ? ck::typeless : ck::special;
            i.family = b.first;
        }
    }
    // Runs after both fill loops because support_of reads kind, bytes, order and the block and
    // depth flags of the entry.
    for (uint32_t f = 0; f < kFormatCount; ++f) t[f].support = support_of(t[f], static_cast<F>(f));
    // Typeless block members take no part in sampling.
    for (const bc_row& b : kBlockRows)
        t[static_cast<uint32_t>(b.first)].support &=
            ~(format_support::shader_load | format_support::shader_sample);
    return t;
}

const std::array<format_info, kFormatCount>& table() {
    // Built on the first call; C++ guarantees that concurrent first calls initialise it once. It
    // is constant afterwards, so readers need no lock.
    static const std::array<format_info, kFormatCount> t = build_table();
    return t;
}

// Half and small floats.
uint32_t float_to_small(float v, int mantissa_bits, int exponent_bits, bool has_sign) {
    // NaN becomes an all-ones exponent with a non-zero mantissa, the pattern small_to_float turns
    // back into NaN.
    if (std::isnan(v)) return ((1u << exponent_bits) - 1) << mantissa_bits | 1u;
    uint32_t sign = 0;
    if (v < 0) {
        // The 10- and 11-bit floats have no sign bit, so negative values clamp to 0.
        if (!has_sign) return 0;
        sign = 1u << (mantissa_bits + exponent_bits);
        v = -v;
    }
    // Five exponent bits give a bias of 15 and a max_exp of 31, the exponent reserved for infinity
    // and NaN.
    const int bias = (1 << (exponent_bits - 1)) - 1;
    const uint32_t max_exp = (1u << exponent_bits) - 1;
    if (v == 0) return sign;
    int e = 0;
    float m = std::frexp(v, &e);  // v = m * 2^e, m in [0.5, 1)
    // frexp yields a mantissa in [0.5, 1), while the stored form uses [1, 2), hence the minus one.
    // For 1.0, m = 0.5 and e = 1, so exp = 15 and the half is 0x3C00.
    int exp = e - 1 + bias;
    if (exp >= static_cast<int>(max_exp)) return sign | (max_exp << mantissa_bits);  // infinity
    uint32_t mant;
    if (exp <= 0) {  // denormal
        // Scales to units of the smallest denormal, 2^-24 for a half: 2^-15 gives 512. If rounding
        // reaches 1024, the carry lands in the exponent field and yields the smallest normal
        // number, which is the right result.
        mant = static_cast<uint32_t>(std::lround(std::ldexp(v, bias - 1 + mantissa_bits)));
        return sign | mant;
    }
    mant = static_cast<uint32_t>(std::lround((m * 2.0f - 1.0f) * static_cast<float>(1u << mantissa_bits)));
    // Rounding can fill the mantissa completely, so the carry moves to the exponent. For a half,
    // 65520 has exp = 30 and a mantissa of 1023.5, which rounds to 1024; exp becomes 31 and the
    // result is infinity.
    if (mant == (1u << mantissa_bits)) {
        mant = 0;
        ++exp;
        if (exp >= static_cast<int>(max_exp)) return sign | (max_exp << mantissa_bits);
    }
    return sign | static_cast<uint32_t>(exp) << mantissa_bits | mant;
}

// Inverse of float_to_small for the same bit layout. Exponent 0 has no implied leading 1, so the
// mantissa alone is scaled: half 0x0200 gives 512 * 2^-24 = 2^-15.
float small_to_float(uint32_t v, int mantissa_bits, int exponent_bits, bool has_sign) {
    const uint32_t mant = v & ((1u << mantissa_bits) - 1);
    const uint32_t exp = (v >> mantissa_bits) & ((1u << exponent_bits) - 1);
    const bool neg = has_sign && ((v >> (mantissa_bits + exponent_bits)) & 1u);
    const int bias = (1 << (exponent_bits - 1)) - 1;
    float r;
    if (exp == 0)
        r = std::ldexp(static_cast<float>(mant), 1 - bias - mantissa_bits);
    else if (exp == (1u << exponent_bits) - 1)
        r = mant ? NAN : INFINITY;
    else
        r = std::ldexp(1.0f + static_cast<float>(mant) / static_cast<float>(1u << mantissa_bits),
                       static_cast<int>(exp) - bias);
    return neg ? -r : r;
}

// Linear to sRGB. The clamp comes first so that pow never sees a negative base; fmax also turns
// NaN into 0.
float to_srgb(float v) {
    v = std::fmin(std::fmax(v, 0.0f), 1.0f);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}
// Inverse of to_srgb. It does not clamp; decode_channel passes values that are already within 0 to
// 1.
float from_srgb(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

// Channels are packed from the lowest bit up; each step writes the part of a channel that falls in one byte.
void put_bits(uint8_t* out, uint32_t bit, uint32_t width, uint32_t value) {
    // A channel may straddle bytes. The 6-bit green of b5g6r5 starts at bit 5: the first pass
    // writes 3 bits into the top of byte 0, the second the other 3 into the bottom of byte 1.
    while (width > 0) {
        const uint32_t at = bit / 8, shift = bit % 8;
        const uint32_t take = width < 8 - shift ? width : 8 - shift;
        const uint32_t mask = ((1u << take) - 1u) << shift;
        // Bits outside the mask keep their old value, so channels sharing a byte do not disturb
        // each other. Bits of value above the taken part are masked off here and written by later
        // passes.
        out[at] = static_cast<uint8_t>((out[at] & ~mask) | ((value << shift) & mask));
        value >>= take;
        bit += take;
        width -= take;
    }
}
// Inverse of put_bits: collects the pieces from the lowest bit up, with got as the position of the
// next piece in the result.
uint32_t get_bits(const uint8_t* in, uint32_t bit, uint32_t width) {
    uint32_t v = 0;
    uint32_t got = 0;
    while (got < width) {
        const uint32_t at = bit / 8, shift = bit % 8;
        const uint32_t take = width - got < 8 - shift ? width - got : 8 - shift;
        v |= ((static_cast<uint32_t>(in[at]) >> shift) & ((1u << take) - 1u)) << got;
        got += take;
        bit += take;
    }
    return v;
}

// Gate for the texel functions: true only for formats whose channels have a numeric meaning.
// Having channels is not enough, since r32_typeless and d32_float have one each and are refused.
bool plain(const format_info& i) {
    return !i.block && i.channels > 0 && i.kind != ck::typeless && i.kind != ck::special && i.kind != ck::none &&
           i.kind != ck::depth;
}

// Turns one float into the raw bits of a channel, returned in the low bits with everything above
// the width clear. Out-of-range input is clamped for the normalised and integer kinds rather than
// wrapped.
uint32_t encode_channel(ck kind, uint32_t bits, float v, bool is_alpha) {
    // Shifting a 32-bit value by 32 is undefined, so full-width channels get their mask as a
    // constant.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    switch (kind) {
        case ck::srgb:
            // Alpha is stored linearly in sRGB formats. Colour is converted first and then
            // quantised as unorm by the fallthrough: linear 0.5 becomes about 0.735 and is stored
            // as 188.
            if (!is_alpha) v = to_srgb(v);
            [[fallthrough]];
        case ck::unorm: {
            v = std::fmin(std::fmax(v, 0.0f), 1.0f);
            // Rounds to nearest: 0.5 in 8 bits is 127.5 and gives 128. The product is formed in
            // double because a float cannot hold it exactly for the 24-bit channel.
            return static_cast<uint32_t>(std::lround(static_cast<double>(v) * mask)) & mask;
        }
        case ck::snorm: {
            // The scale is the largest positive value, 127 for 8 bits, so -1 is stored as -127
            // (0x81) and the pattern 0x80 is not produced.
            const double m = static_cast<double>(mask >> 1);
            v = std::fmin(std::fmax(v, -1.0f), 1.0f);
            return static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * m))) & mask;
        }
        case ck::uint: {
            // Written as a negated comparison so that NaN gives 0 along with zero and negative
            // values.
            if (!(v > 0)) return 0;
            // Saturates before the cast, which would be undefined for a float too large for
            // uint32_t. In 8 bits, 300 gives 255, while 3.9 is cut to 3.
            if (static_cast<double>(v) >= static_cast<double>(mask)) return mask;
            return static_cast<uint32_t>(v);
        }
        case ck::sint: {
            // For 8 bits the range is -128 to 127. The cast below drops the fraction, so -3.7
            // becomes -3 and is stored as 0xFD.
            const double hi = static_cast<double>(mask >> 1), lo = -hi - 1;
            double d = std::fmin(std::fmax(static_cast<double>(v), lo), hi);
            return static_cast<uint32_t>(static_cast<int32_t>(d)) & mask;
        }
        case ck::float_: {
            // Full-width floats are copied bit for bit, so no rounding takes place.
            if (bits == 32) {
                uint32_t u;
                std::memcpy(&u, &v, 4);
                return u;
            }
            if (bits == 16) return float_to_small(v, 10, 5, true);
            if (bits == 11) return float_to_small(v, 6, 5, false);
            if (bits == 10) return float_to_small(v, 5, 5, false);
            return 0;
        }
        default:
            return 0;
    }
}

// Inverse of encode_channel; u must hold just the channel's bits, as get_bits returns them.
float decode_channel(ck kind, uint32_t bits, uint32_t u, bool is_alpha) {
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    switch (kind) {
        case ck::unorm:
            return static_cast<float>(static_cast<double>(u) / mask);
        case ck::srgb: {
            const float f = static_cast<float>(static_cast<double>(u) / mask);
            return is_alpha ? f : from_srgb(f);
        }
        case ck::snorm: {
            // Moves the channel's sign bit to bit 31 and shifts back to extend the sign: 8-bit
            // 0x81 becomes -127.
            int32_t s = static_cast<int32_t>(u << (32 - bits)) >> (32 - bits);
            const float f = static_cast<float>(s) / static_cast<float>(mask >> 1);
            // The lowest pattern lies just below -1 (-128 / 127 for 8 bits), so two patterns
            // decode to -1.
            return f < -1.0f ? -1.0f : f;
        }
        case ck::uint:
            // A float holds integers exactly only up to 2^24, so larger 32-bit values are rounded.
            return static_cast<float>(u);
        case ck::sint:
            return static_cast<float>(bits >= 32 ? static_cast<int32_t>(u)
                                                 : static_cast<int32_t>(u << (32 - bits)) >> (32 - bits));
        case ck::float_:
            if (bits == 32) {
                float f;
                std::memcpy(&f, &u, 4);
                return f;
            }
            if (bits == 16) return small_to_float(u, 10, 5, true);
            if (bits == 11) return small_to_float(u, 6, 5, false);
            if (bits == 10) return small_to_float(u, 5, 5, false);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

// Never fails: a value past the table yields entry 0, so callers can use the reference without a
// check. Use valid_format to tell whether a format is known.
const format_info& info_of(format f) {
    const uint32_t i = static_cast<uint32_t>(f);
    return table()[i < kFormatCount ? i : 0];
}

bool valid_format(format f) {
    const uint32_t i = static_cast<uint32_t>(f);
    return i > 0 && i < kFormatCount && table()[i].bytes > 0;
}

// Equal formats match even when the table does not know them. Otherwise both must share a family,
// and the size test keeps two unfilled entries from matching.
bool same_family(format a, format b) {
    if (a == b) return true;
    const format_info& x = info_of(a);
    const format_info& y = info_of(b);
    return x.bytes > 0 && x.family != format::unknown && x.family == y.family;
}

// Converts rgba to the bytes of one texel. Returns false with out untouched when the format is not
// plain; otherwise out must have room for the format's bytes.
bool encode_texel(format f, const float rgba[4], uint8_t* out) {
    const format_info& i = info_of(f);
    if (!plain(i)) return false;
    uint32_t bit = 0;
    for (uint32_t c = 0; c < i.channels; ++c) {
        const uint8_t ch = i.order[c];
        // Width and position follow memory order, while the value and the alpha test follow the
        // rgba slot. For b8g8r8a8_unorm the first byte therefore comes from rgba[2].
        put_bits(out, bit, i.bits[c], encode_channel(i.kind, i.bits[c], rgba[ch], ch == 3));
        bit += i.bits[c];
    }
    // Bytes past the channels (x8 padding) are left as they are.
    return true;
}

// Marks the bits encode_texel writes and returns the texel size, or 0 if the format is not plain.
// For r24_unorm_x8_typeless the mask is FF FF FF 00.
uint32_t texel_channel_mask(format f, uint8_t* mask) {
    const format_info& i = info_of(f);
    // Cleared before the plain test, so mask needs room for the format's bytes even when the
    // result is 0.
    std::memset(mask, 0, i.bytes);
    if (!plain(i)) return 0;
    uint32_t bit = 0;
    for (uint32_t c = 0; c < i.channels; ++c) {
        put_bits(mask, bit, i.bits[c], i.bits[c] >= 32 ? 0xFFFFFFFFu : (1u << i.bits[c]) - 1u);
        bit += i.bits[c];
    }
    return i.bytes;
}

bool decode_texel(format f, const uint8_t* in, float rgba[4]) {
    const format_info& i = info_of(f);
    if (!plain(i)) return false;
    // Channels the format lacks keep these defaults: r8_unorm decodes to (r, 0, 0, 1) and a8_unorm
    // to (0, 0, 0, a).
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
    uint32_t bit = 0;
    for (uint32_t c = 0; c < i.channels; ++c) {
        const uint8_t ch = i.order[c];
        rgba[ch] = decode_channel(i.kind, i.bits[c], get_bits(in, bit, i.bits[c]), ch == 3);
        bit += i.bits[c];
    }
    return true;
}

// Like encode_texel, but stores raw integers without conversion, so 32-bit values keep all their
// bits where a float would round them.
bool encode_texel_bits(format f, const uint32_t values[4], uint8_t* out) {
    const format_info& i = info_of(f);
    if (!plain(i)) return false;
    uint32_t bit = 0;
    for (uint32_t c = 0; c < i.channels; ++c) {
        const uint32_t mask = i.bits[c] >= 32 ? 0xFFFFFFFFu : (1u << i.bits[c]) - 1;
        // Values are cut to the channel width, not clamped: 0x1FF in an 8-bit channel is stored as
        // 0xFF, and 0x100 as 0.
        put_bits(out, bit, i.bits[c], values[i.order[c]] & mask);
        bit += i.bits[c];
    }
    return true;
}

}  // namespace plat::gpu
