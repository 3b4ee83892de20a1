// Reader of the compiled-shader container: a header with chunk offsets, signature chunks (inputs,
// outputs, patch constants) and the program chunk, whose declarations give the hull stage's control
// points and the compute thread-group size. Every offset and count is checked against the bytes.
#include "platform/gpu/reflection.h"

#include <cstring>
#include <string>
#include <vector>

namespace plat::gpu {
namespace {

// The first character lands in the lowest byte, matching a little-endian read of the four
// characters: "DXBC" becomes 0x43425844. The casts to uint8_t keep a negative char from spreading
// its sign into the upper bytes.
constexpr uint32_t fourcc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr uint32_t kContainerMagic = fourcc('D', 'X', 'B', 'C');
constexpr uint32_t kInputSig = fourcc('I', 'S', 'G', 'N');
constexpr uint32_t kInputSig1 = fourcc('I', 'S', 'G', '1');
constexpr uint32_t kOutputSig = fourcc('O', 'S', 'G', 'N');
constexpr uint32_t kOutputSig5 = fourcc('O', 'S', 'G', '5');
constexpr uint32_t kOutputSig1 = fourcc('O', 'S', 'G', '1');
constexpr uint32_t kPatchSig = fourcc('P', 'C', 'S', 'G');
constexpr uint32_t kPatchSig1 = fourcc('P', 'S', 'G', '1');
constexpr uint32_t kProgram = fourcc('S', 'H', 'D', 'R');
constexpr uint32_t kProgramEx = fourcc('S', 'H', 'E', 'X');

// The chunk offset table starts right after these bytes; the total size is read at 24 and the
// chunk count at 28.
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kOpCustomData = 53;
constexpr uint32_t kOpInputControlPoints = 147;
constexpr uint32_t kOpOutputControlPoints = 148;
constexpr uint32_t kOpThreadGroup = 155;

struct span {
    const uint8_t* p = nullptr;
    size_t n = 0;
    bool u32(size_t at, uint32_t& v) const {
        // at is compared with n first so that n - at cannot wrap. On failure v keeps its old
        // value.
        if (at > n || n - at < 4) return false;
        std::memcpy(&v, p + at, 4);  // little-endian container on a little-endian host
        return true;
    }
};

// desc.semantic_name stays null in the stored list; get_param points it at name when it copies the
// description out.
struct parameter {
    std::string name;
    signature_parameter_desc desc;
};

}  // namespace

struct shader_reflection::data {
    shader_desc desc;
    std::vector<parameter> inputs, outputs, patch;
    uint32_t group[3] = {0, 0, 0};
};

namespace {

// Signature chunk: count, offset of the first element, then elements of 24, 28 or 32 bytes.
bool read_signature(span c, uint32_t element_size, bool has_stream, bool has_precision, std::vector<parameter>& out) {
    uint32_t count = 0, first = 0;
    if (!c.u32(0, count) || !c.u32(4, first)) return false;
    // Dividing the remaining bytes avoids an overflowing product: with 60 bytes, first 8 and
    // elements of 24, at most 52 / 24 = 2 fit. This bounds the element reads below, which is why
    // their results are not tested.
    if (first > c.n || count > (c.n - first) / element_size) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = first + static_cast<size_t>(i) * element_size;
        size_t f = at;
        parameter prm;
        uint32_t name_off = 0, v = 0;
        // The stream number comes first when present and moves all later fields by four bytes.
        if (has_stream) {
            c.u32(f, prm.desc.stream);
            f += 4;
        }
        c.u32(f, name_off);
        c.u32(f + 4, prm.desc.semantic_index);
        c.u32(f + 8, prm.desc.system_value_type);
        c.u32(f + 12, prm.desc.component_type);
        c.u32(f + 16, prm.desc.register_index);
        c.u32(f + 20, v);
        // The low byte is the mask and the next one the read-write mask: 0x0307 gives mask 7 and
        // read_write_mask 3.
        prm.desc.mask = static_cast<uint8_t>(v);
        prm.desc.read_write_mask = static_cast<uint8_t>(v >> 8);
        if (has_precision) c.u32(f + 24, prm.desc.min_precision);
        // Name offsets count from the start of the chunk body. The terminating zero must lie
        // inside the chunk, because assign reads up to it without a limit.
        if (name_off >= c.n) return false;
        const void* end = std::memchr(c.p + name_off, 0, c.n - name_off);
        if (!end) return false;
        prm.name.assign(reinterpret_cast<const char*>(c.p + name_off));
        out.push_back(std::move(prm));
    }
    return true;
}

// Program chunk: version token, length in tokens, then instructions whose length is in bits 24-30
// of their opcode token (custom data carries its length in the next token).
bool read_program(span c, shader_reflection::data& d) {
    uint32_t version = 0, length = 0;
    if (!c.u32(0, version) || !c.u32(4, length)) return false;
    // length is in 4-byte tokens and includes the version and length tokens, hence the minimum of
    // 2 and the walk starting at token 2.
    if (length < 2 || length > c.n / 4) return false;
    d.desc.version = version;
    size_t at = 2;
    while (at < length) {
        uint32_t tok = 0;
        c.u32(at * 4, tok);
        const uint32_t op = tok & 0x7FF;
        uint32_t len = (tok >> 24) & 0x7F;
        if (op == kOpCustomData) {
            if (at + 1 >= length || !c.u32((at + 1) * 4, len)) return false;
        }
        // A zero length would keep the loop on the same token for good, and a longer one than
        // remains would lead out of the program.
        if (len == 0 || len > length - at) return false;
        if (op == kOpThreadGroup) {
            // The opcode token is followed by the x, y and z sizes, four tokens in all.
            if (len < 4) return false;
            for (int k = 0; k < 3; ++k) c.u32((at + 1 + k) * 4, d.group[k]);
        } else if (op == kOpInputControlPoints) {
            // The count sits in bits 11 to 16 of the opcode token itself: 0x1800 holds 3.
            d.desc.input_control_points = (tok >> 11) & 0x3F;
        } else if (op == kOpOutputControlPoints) {
            d.desc.output_control_points = (tok >> 11) & 0x3F;
        }
        at += len;
    }
    return true;
}

bool parse(span all, shader_reflection::data& d) {
    uint32_t magic = 0, total = 0, chunks = 0;
    if (!all.u32(0, magic) || magic != kContainerMagic) return false;
    if (!all.u32(24, total) || !all.u32(28, chunks)) return false;
    // The bytes may run on past the container; from here all reads go through c, which ends at
    // total.
    if (total > all.n || total < kHeaderSize) return false;
    span c{all.p, total};
    // The table of 4-byte offsets must fit behind the header: a total of 44 leaves room for 3
    // chunks.
    if (chunks > (total - kHeaderSize) / 4) return false;
    for (uint32_t i = 0; i < chunks; ++i) {
        uint32_t off = 0, kind = 0, size = 0;
        c.u32(kHeaderSize + i * 4, off);
        // 4ull makes the sum 64 bits wide, so an offset near the 32-bit limit does not wrap. Once
        // both reads succeed, off + 8 is within total and the subtraction below cannot wrap
        // either.
        if (!c.u32(off, kind) || !c.u32(off + 4ull, size)) return false;
        if (size > total - off - 8) return false;
        span body{c.p + off + 8, size};
        bool good = true;
        switch (kind) {
            case kInputSig: good = read_signature(body, 24, false, false, d.inputs); break;
            case kInputSig1: good = read_signature(body, 32, true, true, d.inputs); break;
            case kOutputSig: good = read_signature(body, 24, false, false, d.outputs); break;
            case kOutputSig5: good = read_signature(body, 28, true, false, d.outputs); break;
            case kOutputSig1: good = read_signature(body, 32, true, true, d.outputs); break;
            case kPatchSig: good = read_signature(body, 24, false, false, d.patch); break;
            case kPatchSig1: good = read_signature(body, 32, true, true, d.patch); break;
            case kProgram:
            case kProgramEx: good = read_program(body, d); break;
            // Chunks of other kinds are skipped, not refused.
            default: break;
        }
        if (!good) return false;
    }
    // Counted after the loop because several chunks can append to the same list.
    d.desc.input_parameters = static_cast<uint32_t>(d.inputs.size());
    d.desc.output_parameters = static_cast<uint32_t>(d.outputs.size());
    d.desc.patch_constant_parameters = static_cast<uint32_t>(d.patch.size());
    return true;
}

result get_param(const std::vector<parameter>& list, uint32_t index, signature_parameter_desc* desc) {
    if (!desc || index >= list.size()) return e_invalidarg;
    *desc = list[index].desc;
    // Points into the string held by the reflection's data, which is not changed after parsing.
    desc->semantic_name = list[index].name.c_str();
    return ok;
}

}  // namespace

// Takes ownership of d, which the destructor deletes.
shader_reflection::shader_reflection(data* d) : d_(d) {}
shader_reflection::~shader_reflection() { delete d_; }

result shader_reflection::get_desc(shader_desc* desc) const {
    if (!desc) return e_invalidarg;
    *desc = d_->desc;
    return ok;
}
result shader_reflection::get_input_parameter_desc(uint32_t index, signature_parameter_desc* desc) const {
    return get_param(d_->inputs, index, desc);
}
result shader_reflection::get_output_parameter_desc(uint32_t index, signature_parameter_desc* desc) const {
    return get_param(d_->outputs, index, desc);
}
result shader_reflection::get_patch_constant_parameter_desc(uint32_t index, signature_parameter_desc* desc) const {
    return get_param(d_->patch, index, desc);
}
uint32_t shader_reflection::get_thread_group_size(uint32_t* x, uint32_t* y, uint32_t* z) const {
    if (x) *x = d_->group[0];
    if (y) *y = d_->group[1];
    if (z) *z = d_->group[2];
    return d_->group[0] * d_->group[1] * d_->group[2];
}

result reflect_shader(const void* bytecode, size_t size, shader_reflection** out) {
    if (!out) return e_invalidarg;
    *out = nullptr;
    if (!bytecode || size == 0) return e_invalidarg;
    auto* d = new shader_reflection::data;
    // parse may leave d partly filled when it fails, so d is thrown away whole; on success it
    // passes to the reflection object.
    if (!parse(span{static_cast<const uint8_t*>(bytecode), size}, *d)) {
        delete d;
        return e_invalidarg;
    }
    *out = new shader_reflection(d);
    return ok;
}

}  // namespace plat::gpu
