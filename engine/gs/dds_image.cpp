// Container checks, format tables and the DDS descriptor. The descriptor only points into the file image;
// every level it lays out is checked against the bytes that follow the data start.
#include "engine/gs/dds_image.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/system/csl_buffer.h"

namespace vqd {

namespace {

// Builds the value byte by byte, so it reads little-endian fields correctly at any alignment and
// on any host.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The first letter lands in the low byte, matching what u32 reads from a file: "DXT1" becomes
// 0x31545844. The array length of five makes the compiler refuse a tag that is not four letters
// long.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Indexed by DXGI format number; 0 means the number has no word. Several numbers can share a word,
// as 1 and 3 do, so the table cannot be inverted without a choice between them.
constexpr uint32_t kDxgiWords[100] = {  // 100-115 (video and palette formats) have no word
    0, 0x81400083, 0x81408082, 0x81400083, 0x81404084, 0x80300287, 0x80308286, 0x80300287, 0x80304288,
    0x8120048C, 0x8120848A, 0x8120C48B, 0x8120048C, 0x8121048D, 0x8121048D, 0x81200791, 0x81208790,
    0x81200791, 0x81204792, 0x0021C996, 0x06214994, 0x00218995, 0x0021C996, 0x81100B99, 0x8110CB98,
    0x81100B99, 0x81108D1A, 0x81100D9E, 0x8110CD9C, 0x0110CD9D, 0x81100D9E, 0x81110D9F, 0x81104DA0,
    0x811010A4, 0x811090A2, 0x8110D0A3, 0x811010A4, 0x811110A5, 0x811110A5, 0x811013AA, 0x021093A8,
    0x811093A9, 0x811013AA, 0x811053AB, 0x0011D62F, 0x0612162D, 0x0012562E, 0x0011D62F, 0x81081832,
    0x8108D831, 0x81081832, 0x81091833, 0x81085834, 0x81081AB9, 0x81089AB6, 0x0208DAB7, 0x8108DAB8,
    0x81081AB9, 0x81091ABA, 0x81085ABB, 0x8104DE3E, 0x8104DE3D, 0x8104DE3E, 0x8104DE3F, 0x8104DE40,
    0x0104E0C1, 0, 0x0012A1C3, 0x0010E244, 0x0010E2C5, 0x00A0E347, 0x00A0E347, 0x00A0E348, 0x00C0E4CA,
    0x00C0E4CA, 0x00C0E4CB, 0x00C0E64D, 0x00C0E64D, 0x00C0E64E, 0x00A0E7D0, 0x00A0E7D0, 0x00A127D1,
    0x00C0E953, 0x00C0E953, 0x00C12954, 0x0008EAD5, 0x0008EB56, 0x8110ED57, 0x8010EE58, 0, 0x8110ED57,
    0x0110ED5B, 0x8010EE58, 0x0010EE5D, 0x00C2EF5F, 0x00C2EF5F, 0x00C32F60, 0x00C0F0E2, 0x00C0F0E2,
    0x00C0F0E3,
};

// One old-style pixel format: its code, the channel masks that identify it when a header gives no
// code, and the format word. A word of 0 marks a format that is recognised but has no counterpart
// here.
struct legacy_row {
    uint32_t code, red, green, blue, alpha, word;
};
// Searches stop at the first match, so the order of rows is part of the result. The word
// 0x00C0E4CA maps back to DXT3 rather than DXT2 because DXT3 stands first; new aliases belong
// after the preferred row.
constexpr legacy_row kLegacy[30] = {
    {fourcc("DXT1"), 0, 0, 0, 0, 0x00A0E347}, {fourcc("DXT3"), 0, 0, 0, 0, 0x00C0E4CA},
    {fourcc("DXT2"), 0, 0, 0, 0, 0x00C0E4CA}, {fourcc("DXT5"), 0, 0, 0, 0, 0x00C0E64D},
    {fourcc("DXT4"), 0, 0, 0, 0, 0x00C0E64D}, {fourcc("BC4U"), 0, 0, 0, 0, 0x00A0E7D0},
    {fourcc("BC4S"), 0, 0, 0, 0, 0x00A127D1}, {fourcc("BC5U"), 0, 0, 0, 0, 0x00C0E953},
    {fourcc("BC5S"), 0, 0, 0, 0, 0x00C12954}, {114, 0, 0, 0, 0, 0x811093A9},
    {113, 0, 0, 0, 0, 0x8120848A}, {116, 0, 0, 0, 0, 0x81408082},
    {112, 0, 0, 0, 0, 0x811090A2}, {77, 0, 0, 0, 0, 0x0612162D},
    {75, 0, 0, 0, 0, 0x0612162D}, {22, 0xFF0000, 0xFF00, 0xFF, 0, 0x8010EE58},
    {21, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x8110ED57}, {23, 0xF800, 0x7E0, 0x1F, 0, 0},
    // X1R5G5B5 has no alpha, so only A1R5G5B5 maps onto B5G5R5A1.
    {24, 0x7C00, 0x3E0, 0x1F, 0, 0}, {25, 0x7C00, 0x3E0, 0x1F, 0x8000, 0x0008EB56},
    {26, 0xF00, 0xF0, 0xF, 0xF000, 0}, {28, 0, 0, 0, 0xFF, 0x0104E0C1},
    {50, 0xFF, 0, 0, 0, 0}, {51, 0xFF, 0, 0, 0xFF00, 0},
    {34, 0xFFFF, 0xFFFF0000, 0, 0, 0x8110D0A3}, {64, 0xFFFF, 0xFFFF0000, 0, 0, 0x811110A5},
    {80, 0, 0xFFFF, 0, 0, 0x0208DAB7}, {50, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0x8104DE3D},
    {fourcc("ATI1"), 0, 0, 0, 0, 0x00A0E7D0}, {fourcc("ATI2"), 0, 0, 0, 0, 0x00C0E953},
};

}  // namespace

// The size is tested first so that the comparison stays inside the data. Only three letters are
// checked here; parse also requires the space after them.
bool gs_is_dds(const void* data, size_t size) { return size > 3 && std::memcmp(data, "DDS", 3) == 0; }
bool gs_is_bmp(const void* data, size_t size) { return size > 53 && std::memcmp(data, "BM", 2) == 0; }
// Needs at least 104 bytes, which covers the tag read at offset 88.
bool gs_is_pic(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    return size > 103 && u32(p) == 0x34F68053 && std::memcmp(p + 88, "PICT", 4) == 0;
}
bool gs_is_pvr(const void* data, size_t size) {
    return size >= 12 && (std::memcmp(data, "GBIX", 4) == 0 || std::memcmp(data, "PVRT", 4) == 0);
}
// TGA has no signature at its start. The footer is accepted on its own if present; otherwise the
// header fields must look plausible, which is weaker evidence than the signatures tested above.
bool gs_is_tga(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (size <= 17) return false;
    // The 18 bytes compared include the string's terminating zero, which is part of the footer.
    if (size >= 18 && std::memcmp(p + size - 18, "TRUEVISION-XFILE.", 18) == 0) return true;
    const uint8_t depth = p[16], type = p[2];
    if (u16(p + 12) > 16384 || u16(p + 14) > 16384) return false;
    // Every depth the TGA decoder reads: 16, 24 and 32 bits for any type, 8 bits for colour-mapped and grey.
    const bool colour = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    // Types 9 to 11 are the run-length forms of 1 to 3. An 8-bit image of type 3 passes, while an
    // 8-bit image of type 2, which is true colour, does not.
    const bool mapped_or_grey = type == 1 || type == 3 || type == 9 || type == 11;
    return colour && (depth == 16 || depth == 24 || depth == 32 || (mapped_or_grey && depth == 8));
}

gs_format gs_format_from_dxgi(uint32_t number) { return number < 100 ? kDxgiWords[number] : 0; }

// Returns 0 both for an unknown code and for a listed one without a word. parse treats the two
// alike.
gs_format gs_format_from_d3d_code(uint32_t code) {
    for (const legacy_row& r : kLegacy)
        if (r.code == code) return r.word;
    return 0;
}

uint32_t gs_d3d_code_from_format(gs_format word) {
    for (const legacy_row& r : kLegacy)
        if (r.word == word) return r.code;
    return 0;
}

// A separate table settles which number a shared word maps to. In kDxgiWords, 70 and 71 have the
// same word, and here that word gives 71. Words that are not block compressed give 0.
uint32_t gs_dxgi_bc_from_format(gs_format word) {
    static constexpr uint32_t kBc[14][2] = {
        {0x00A0E347, 71}, {0x00A0E348, 72}, {0x00C0E4CA, 74}, {0x00C0E4CB, 75}, {0x00C0E64D, 77},
        {0x00C0E64E, 78}, {0x00A0E7D0, 80}, {0x00A127D1, 81}, {0x00C0E953, 83}, {0x00C12954, 84},
        {0x00C2EF5F, 95}, {0x00C32F60, 96}, {0x00C0F0E2, 98}, {0x00C0F0E3, 99},
    };
    for (const auto& row : kBc)
        if (row[0] == word) return row[1];
    return 0;
}

// Size in bytes of one level of a single slice. A zero dimension counts as 1, so the result is
// never less than one element or block.
size_t gs_format_level_size(gs_format word, uint32_t width, uint32_t height) {
    // Header sizes are 32-bit: the product can pass 64 bits, so it saturates instead of wrapping.
    const unsigned __int128 bytes = gs_format_bytes_per_element(word);
    unsigned __int128 total;
    if (gs_format_is_block_compressed(word)) {
        // Rounds up to whole 4 by 4 blocks: a 5 by 5 level takes 2 by 2 blocks. The widening comes
        // before the + 3 so that a width near the 32-bit limit does not wrap to a tiny one.
        const uint64_t bw = (uint64_t(width) + 3) / 4, bh = (uint64_t(height) + 3) / 4;
        total = (unsigned __int128)(bw ? bw : 1) * (bh ? bh : 1) * bytes;
    } else {
        total = (unsigned __int128)(width ? width : 1) * (height ? height : 1) * bytes;
    }
    return total > SIZE_MAX ? SIZE_MAX : size_t(total);
}

// Adds up count levels, halving each side down to a floor of 1, or 4 for block formats. Four
// levels from 8 by 8 make 64 + 16 + 4 + 1 = 85 elements uncompressed, or 4 + 1 + 1 + 1 = 7 blocks.
size_t gs_format_chain_size(gs_format word, uint32_t width, uint32_t height, uint32_t count) {
    const uint32_t floor = gs_format_is_block_compressed(word) ? 4 : 1;
    size_t total = 0;
    for (uint32_t l = 0; l < count; ++l) {
        const size_t level = gs_format_level_size(word, width, height);
        // The comparison subtracts instead of adding, so the test cannot overflow. Once saturated,
        // the total stays at SIZE_MAX.
        total = level > SIZE_MAX - total ? SIZE_MAX : total + level;
        width = width / 2 > floor ? width / 2 : floor;
        height = height / 2 > floor ? height / 2 : floor;
    }
    return total;
}

// The zeroing runs after the members are constructed and wipes any default values they were given.
// A member that needs a real constructor cannot be added without changing this. The count of 1
// belongs to the creator.
cgs_dds_image::cgs_dds_image() { std::memset(static_cast<void*>(this), 0, sizeof *this); reference_count = 1; }

// pf points at the pixel format block inside the DDS header. A header with the four-character flag
// returns its code unchanged, whether letters or a number such as 113; otherwise the channel masks
// are looked up in kLegacy.
uint32_t cgs_dds_image::pixel_format_code(const uint8_t* pf) {
    const uint32_t flags = u32(pf + 4);
    if (flags & 0x4) return u32(pf + 8);
    const uint32_t bits = u32(pf + 12);
    // Accepts only bit counts that are powers of two. For 24 bits, 24 & 23 is 16, so the format is
    // refused before the masks are compared.
    if (bits & (bits - 1)) return 0;
    const uint32_t r = u32(pf + 16), g = u32(pf + 20), b = u32(pf + 24), a = u32(pf + 28);
    for (const legacy_row& row : kLegacy) {
        if (row.red == r && row.green == g && row.blue == b && row.alpha == a) {
            // Codes 34 and 64 have identical masks, and the search meets 34 first. The RGB flag
            // 0x40 tells them apart.
            if (row.code == 34 && !(flags & 0x40)) return 64;
            return row.code;
        }
    }
    return 0;
}

// Counts from the first level to the end of the file, so bytes after the last level are included.
// Returns 0 until parse has set the first level.
size_t cgs_dds_image::data_bytes() const {
    if (header == nullptr || levels[0] == nullptr) return 0;
    return size - size_t(levels[0] - header);
}

// Returns 0 with format 0 when the pixel format is unknown; only levels[0] is set then, so callers
// must check format before using the other levels. The data is not copied and must outlive the
// descriptor. At least one byte must follow the header.
int32_t cgs_dds_image::parse(const void* data, size_t bytes) {
    size = static_cast<uint32_t>(bytes);
    const auto* h = static_cast<const uint8_t*>(data);
    if (h == nullptr || bytes <= 128 || std::memcmp(h, "DDS ", 4) != 0 || u32(h + 4) != 124) return kGsFail;
    header = h;
    code = pixel_format_code(h + 76);
    size_t start = 128;
    // The DX10 extension adds 20 bytes, moving the data start from 128 to 148. It names the format
    // and the dimension directly.
    if (code == kDdsCodeDx10) {
        if (bytes <= 148) return kGsFail;
        dxgi_format = u32(h + 128);
        format = gs_format_from_dxgi(dxgi_format);
        // The file's 2, 3 and 4 mean one, two and three dimensions. The member dimension counts
        // differently: 1 and 2 are flat, 3 is a cube and 4 a volume. An unknown value leaves faces
        // at 0, which is refused below when the format is known.
        switch (u32(h + 132)) {
            case 2:
                if ((u32(h + 8) & 0x2) && u32(h + 12) != 1) return kGsFail;
                faces = 1, width = u32(h + 16), height = 1, dimension = 1;
                break;
            case 3:
                if (u32(h + 136) & 0x4)
                    faces = 6, dimension = 3;
                else
                    faces = 1, dimension = 2;
                width = u32(h + 16), height = u32(h + 12);
                break;
            case 4:
                faces = 1, dimension = 4, width = u32(h + 16), height = u32(h + 12), depth = u32(h + 24);
                break;
            default:
                break;
        }
        start = 148;
    } else {
        format = gs_format_from_d3d_code(code);
        dimension = 2, faces = 1;
        const uint32_t caps2 = u32(h + 112);
        // The cube flag is taken to mean six faces, without a look at the bits for single faces.
        // It is tested before the volume flag and wins if both are set.
        if (caps2 & 0x200) {
            dimension = 3, faces = 6;
        } else if (caps2 & 0x200000) {
            dimension = 4, depth = u32(h + 24);
        }
        width = u32(h + 16), height = u32(h + 12);
    }
    // Set before the format is judged, so data_bytes also works for a file whose format has no
    // word.
    levels[0] = h + start;
    mip_count = u32(h + 28) > 1 ? u32(h + 28) : 1;
    // The format is held aside and stored only after the level count passes, so a header refused
    // for its level count leaves format at 0.
    const uint32_t words = format;
    format = 0;
    if (words == 0) return 0;
    // The table holds 16 levels a face: a header that declares more is refused.
    if (mip_count > kDdsMaxLevels || faces == 0) return kGsFail;
    format = words;
    const bool bc = gs_format_is_block_compressed(format);
    const unsigned __int128 room = bytes - start;
    unsigned __int128 total = 0;
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t w = width, ht = height, d = dimension == 4 ? (depth ? depth : 1) : 1;
        for (uint32_t l = 0; l < mip_count; ++l) {
            // Faces follow one another, each with its full chain of levels, while the table gives
            // each face a fixed stride. With 8-byte blocks, an 8 by 8 face puts level 0 at offset
            // 0 and level 1 at 32. The cast loses nothing because the previous step kept total
            // within room.
            levels[f * kDdsMaxLevels + l] = h + start + size_t(total);
            total += (unsigned __int128)gs_format_level_size(format, w, ht) * d;
            if (total > room) return kGsFail;
            const uint32_t floor = bc ? 4 : 1;
            w = w / 2 > floor ? w / 2 : floor;
            ht = ht / 2 > floor ? ht / 2 : floor;
            // Depth halves down to 1 even for block formats, since blocks span width and height
            // only. A volume 4 deep has 4, 2, 1 and 1 slices.
            d = d / 2 > 1 ? d / 2 : 1;
        }
    }
    return 0;
}

namespace {
// cgs_dds_image_release picks between the same two allocators by the same test. The context must
// therefore exist at both moments, or at neither, for the memory to go back where it came from.
cgs_dds_image* new_descriptor() {
    void* memory = g_gs_context != nullptr ? g_gs_context->current_allocator->allocate(sizeof(cgs_dds_image), 16)
                                           : ::operator new(sizeof(cgs_dds_image));
    return memory != nullptr ? new (memory) cgs_dds_image() : nullptr;
}
}  // namespace

void cgs_dds_image::release_buffer() {
    if (buffer != nullptr) csl_buffer_release(buffer);
    buffer = nullptr;
}

// Here header is the whole file image, not just its header. The descriptor takes no ownership, so
// the caller must keep the bytes alive as long as the image. A failed parse frees the descriptor
// and returns null.
cgs_dds_image* cgs_dds_image_create(const void* header, size_t size) {
    cgs_dds_image* image = new_descriptor();
    if (image == nullptr) return nullptr;
    if (image->parse(header, size) != 0) {
        cgs_dds_image_release(image);
        return nullptr;
    }
    return image;
}

cgs_dds_image* cgs_dds_image_create_from_buffer(csl_buffer* buffer) {
    if (buffer == nullptr) return nullptr;
    cgs_dds_image* image = new_descriptor();
    if (image == nullptr) return nullptr;
    // The image takes its own reference before parsing, so the failure path can use the ordinary
    // release to give it back. The caller's reference is untouched either way.
    csl_buffer_add_ref(buffer);
    image->buffer = buffer;
    if (image->parse(buffer->data, buffer->size) != 0) {
        cgs_dds_image_release(image);
        return nullptr;
    }
    return image;
}

cgs_dds_image* cgs_dds_image_load(const char* path, uint32_t flags, isl_allocator* allocator) {
    csl_buffer* buffer = csl_buffer_load(path, flags | 0x90000000u, allocator);
    if (buffer == nullptr) return nullptr;
    // A buffer whose state is not 1 gives no image. The local reference is dropped next in either
    // case; on success the image's own reference keeps the data alive.
    cgs_dds_image* image = buffer->state == 1 ? cgs_dds_image_create_from_buffer(buffer) : nullptr;
    csl_buffer_release(buffer);
    return image;
}

// Accepts null. The buffer goes before the memory that holds its pointer. No destructor runs, so
// anything a new member owns must be let go explicitly here.
void cgs_dds_image_release(cgs_dds_image* image) {
    if (image == nullptr || --image->reference_count != 0) return;
    image->release_buffer();
    if (g_gs_context != nullptr)
        g_gs_context->current_allocator->free(image);
    else
        ::operator delete(image);
}

}  // namespace vqd
