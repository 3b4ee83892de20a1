/*
 * Assembles shader test data as byte vectors with little-endian integers. A stage block is a fixed
 * header followed by bytecode, either the spec's own bytes or ones generated from its container.
 * An effect image is an 80-byte header with up to four parts appended, copied as given, so stage
 * blocks have to be built before the effect that carries them. The container functions at the end
 * supply ready signatures for a stage spec.
 */
#include "tests/support/shader_block.h"

#include <cstring>

namespace zelk_test {
namespace {

void block_put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void pad16(std::vector<uint8_t>& b) {
    while (b.size() % 16) b.push_back(0);
}

}  // namespace

std::vector<uint8_t> BuildStageBlock(const StageBlockSpec& s) {
    const bool vertex = s.kind == 'V';
    // The longer vertex header makes room for the element table at 128 and the format string at
    // 256.
    const uint32_t header = vertex ? 384 : 128;
    const std::vector<uint8_t> code = s.bytecode.empty() ? BuildGpuContainer(s.container) : s.bytecode;
    std::vector<uint8_t> b(header, 0);
    b[0] = 'G', b[1] = 'S', b[2] = uint8_t(s.kind), b[3] = 'S';
    block_put32(b, 4, 32);
    block_put32(b, 8, s.version);
    block_put32(b, 12, uint32_t(code.size()));
    // The sampler count replaces whatever the spec put in bits 32-35: three samplers and a usage
    // of 0 store 3 in the word at 20.
    const uint64_t usage = (s.usage & ~(0xFull << 32)) | uint64_t(s.samplers.size() & 0xF) << 32;
    block_put32(b, 16, uint32_t(usage));
    block_put32(b, 20, uint32_t(usage >> 32));
    block_put32(b, 24, header);
    block_put32(b, 28, uint32_t(code.size()));
    for (int i = 0; i < 16; ++i) b[32 + i] = uint8_t(s.identity + i);
    // This has to follow the identity loop, because it overwrites bytes 44-47 of the identity at
    // 32-47.
    if (s.identity_tag != 0) block_put32(b, 44, s.identity_tag);
    block_put32(b, 48, s.hash);
    for (size_t i = 0; i < s.samplers.size() && i < 15; ++i) block_put32(b, 64 + 4 * i, s.samplers[i]);
    if (vertex) {
        uint32_t count = 0;
        // Zero words are stored but not counted, so elements {5, 0, 7} give a count of 2.
        for (size_t i = 0; i < s.elements.size() && i < 32; ++i) block_put32(b, 128 + 4 * i, s.elements[i]), count += s.elements[i] != 0;
        block_put32(b, 52, count);
        // Copying at most 127 bytes leaves the header's last byte zero, so a long format string
        // still ends.
        std::memcpy(&b[256], s.vertex_format.data(), std::min<size_t>(s.vertex_format.size(), 127));
    }
    b.insert(b.end(), code.begin(), code.end());
    return b;
}

std::vector<uint8_t> BuildEffect(const EffectSpec& s) {
    std::vector<uint8_t> b(80, 0);
    b[0] = 'G', b[1] = 'S', b[2] = 'F', b[3] = 'X';
    block_put32(b, 4, 32);
    block_put32(b, 8, s.version);
    uint32_t sum = 0;
    // The sum is taken over the lowercased name, so "Ab" and "ab" both store 97 + 98 = 195. Thirty
    // characters fill bytes 18-47, right up to the part table at 48.
    for (size_t i = 0; i < s.name.size() && i < 30; ++i) {
        char c = s.name[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        b[18 + i] = uint8_t(c);
        sum += uint8_t(c);
    }
    b[16] = uint8_t(sum), b[17] = uint8_t(sum >> 8);
    std::vector<std::pair<size_t, size_t>> parts(4, {0, 0});
    auto add = [&](int n, const std::vector<uint8_t>& part) {
        if (part.empty()) return;
        pad16(b);
        parts[n] = {b.size(), part.size()};
        b.insert(b.end(), part.begin(), part.end());
    };
    add(0, s.vertex);
    add(1, s.pixel);
    add(2, s.geometry);
    // Both offsets in this container count from its own start. A 100-byte hull ends at 132 and is
    // padded to 144, which becomes the domain's offset.
    if (!s.hull.empty() || !s.domain.empty()) {
        std::vector<uint8_t> t(32, 0);
        block_put32(t, 16, 32);
        t.insert(t.end(), s.hull.begin(), s.hull.end());
        while (t.size() % 16) t.push_back(0);
        block_put32(t, 24, uint32_t(t.size()));
        t.insert(t.end(), s.domain.begin(), s.domain.end());
        add(3, t);
    }
    // The total is known only once every part is appended. An absent part gets that end offset
    // with size 0.
    block_put32(b, 12, uint32_t(b.size()));
    for (int n = 0; n < 4; ++n) {
        block_put32(b, 48 + 8 * n, parts[n].second ? uint32_t(parts[n].first) : uint32_t(b.size()));
        block_put32(b, 52 + 8 * n, uint32_t(parts[n].second));
    }
    return b;
}

GpuContainerSpec VertexContainer() {
    GpuContainerSpec c;
    c.program_type = 1;
    c.inputs = {{"POSITION", 0, 0}, {"TEXCOORD", 0, 1}};
    c.outputs = {{"SV_POSITION", 0, 0, 1}, {"TEXCOORD", 0, 1}};
    return c;
}

GpuContainerSpec PixelContainer() {
    GpuContainerSpec c;
    c.program_type = 0;
    // These are the vertex container's outputs in the other order, so the two stages' signatures
    // match.
    c.inputs = {{"TEXCOORD", 0, 1}, {"SV_POSITION", 0, 0, 1}};
    c.outputs = {{"SV_Target", 0, 0}};
    return c;
}

GpuContainerSpec HullContainer() {
    GpuContainerSpec c;
    c.program_type = 3;
    c.inputs = {{"POSITION", 0, 0}};
    c.outputs = {{"POSITION", 0, 0}};
    c.input_control_points = 3;
    c.output_control_points = 3;
    return c;
}

}  // namespace zelk_test
