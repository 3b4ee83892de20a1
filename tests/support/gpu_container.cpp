/*
 * Assembles a shader container as one byte vector. The chunk bodies are built first, because the
 * offset table that precedes them needs their sizes; header, offset table and chunks are then
 * written in order. Words go out least significant byte first through container_put32, except the
 * total size, which is copied over its placeholder at the end in host byte order.
 */
#include "tests/support/gpu_container.h"

#include <cstring>

namespace zelk_test {
namespace {

void container_put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t fourcc(const char* s) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

// Records go into b while the names gather in pool. A name offset counts from the start of the
// chunk body, so it is taken before the name joins the pool: with two narrow elements names is 8 +
// 24 * 2 = 56, and if the first is called "POS" the second gets 56 + 4 = 60.
std::vector<uint8_t> signature(const std::vector<GpuSignatureElement>& els, bool wide) {
    const uint32_t size = wide ? 32 : 24;
    std::vector<uint8_t> b;
    container_put32(b, static_cast<uint32_t>(els.size()));
    container_put32(b, 8);
    const uint32_t names = 8 + size * static_cast<uint32_t>(els.size());
    std::string pool;
    for (const GpuSignatureElement& e : els) {
        if (wide) container_put32(b, 0);  // stream
        container_put32(b, names + static_cast<uint32_t>(pool.size()));
        container_put32(b, e.index);
        container_put32(b, e.system_value);
        container_put32(b, e.component_type);
        container_put32(b, e.reg);
        // The mask takes the low byte and rw_mask the next one, so the defaults give 0x0F0F.
        container_put32(b, static_cast<uint32_t>(e.mask) | static_cast<uint32_t>(e.rw_mask) << 8);
        if (wide) container_put32(b, 0);  // precision
        pool += e.name;
        pool.push_back('\0');
    }
    // The pool must follow the last record directly, as the offsets assume. Padding then rounds
    // the body up to whole words, so the next chunk starts on a word boundary.
    b.insert(b.end(), pool.begin(), pool.end());
    while (b.size() % 4) b.push_back(0xAB);
    return b;
}

std::vector<uint8_t> program(const GpuContainerSpec& s) {
    std::vector<uint32_t> t;
    t.push_back(s.program_type << 16 | 5 << 4 | 0);
    t.push_back(0);  // length, below
    t.push_back(53);  // custom data: a comment block of 3 tokens
    // This length includes the opcode and itself, leaving one payload word.
    t.push_back(3);
    t.push_back(0x12345678);
    // The opcode sits in the low bits, the count from bit 11 (six bits kept) and the length in
    // tokens from bit 24. Three control points give 0x01001893.
    if (s.input_control_points) t.push_back(147u | (s.input_control_points & 0x3F) << 11 | 1u << 24);
    if (s.output_control_points) t.push_back(148u | (s.output_control_points & 0x3F) << 11 | 1u << 24);
    if (s.thread_group[0]) {
        // Length 4 is this token plus the three group sizes.
        t.push_back(155u | 4u << 24);
        for (uint32_t v : s.thread_group) t.push_back(v);
    }
    t.push_back(62u | 1u << 24);  // ret
    // The length counts every token, itself and the version token included: 6 when no declaration
    // is written.
    t[1] = static_cast<uint32_t>(t.size());
    std::vector<uint8_t> b;
    for (uint32_t v : t) container_put32(b, v);
    return b;
}

}  // namespace

std::vector<uint8_t> BuildGpuContainer(const GpuContainerSpec& spec) {
    struct chunk {
        uint32_t kind;
        std::vector<uint8_t> body;
    };
    std::vector<chunk> chunks;
    // Input and output chunks are present even without elements; such a body is just its 8-byte
    // head.
    chunks.push_back({fourcc(spec.wide_signatures ? "ISG1" : "ISGN"), signature(spec.inputs, spec.wide_signatures)});
    chunks.push_back({fourcc(spec.wide_signatures ? "OSG1" : "OSGN"), signature(spec.outputs, spec.wide_signatures)});
    if (!spec.patch_constants.empty())
        chunks.push_back({fourcc(spec.wide_signatures ? "PSG1" : "PCSG"),
                          signature(spec.patch_constants, spec.wide_signatures)});
    chunks.push_back({fourcc("SHEX"), program(spec)});

    std::vector<uint8_t> out;
    container_put32(out, fourcc("DXBC"));
    for (int i = 0; i < 16; ++i) out.push_back(0);  // checksum, not checked
    container_put32(out, 1);
    container_put32(out, 0);  // total size, below
    container_put32(out, static_cast<uint32_t>(chunks.size()));
    // Offsets start after the 32-byte header and the table itself, so with three chunks the first
    // is at 44.
    uint32_t at = 32 + 4 * static_cast<uint32_t>(chunks.size());
    for (const chunk& c : chunks) {
        container_put32(out, at);
        // The 8 covers the kind and size words written before each body.
        at += 8 + static_cast<uint32_t>(c.body.size());
    }
    for (const chunk& c : chunks) {
        container_put32(out, c.kind);
        container_put32(out, static_cast<uint32_t>(c.body.size()));
        out.insert(out.end(), c.body.begin(), c.body.end());
    }
    const uint32_t total = static_cast<uint32_t>(out.size());
    // Byte 24 is the placeholder: 4 bytes of magic, 16 of checksum and one word precede it.
    std::memcpy(out.data() + 24, &total, 4);
    return out;
}

}  // namespace zelk_test
