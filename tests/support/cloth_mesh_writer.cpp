/*
 * Builds a complete big-endian cloth mesh image for a regular grid of strands and nodes. Section
 * offsets are worked out first, the buffer is allocated once at its final size, and then the
 * header, texture records, vertices, normals and tangents are filled in place. Overrides in the
 * spec change only what the header claims, never the layout itself.
 */
#include "tests/support/cloth_mesh_writer.h"

#include <bit>
#include <cstring>

namespace zelk_test {

namespace {
namespace cloth_mesh_writer {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void PutF(std::vector<uint8_t>& b, size_t at, float v) { Put32(b, at, std::bit_cast<uint32_t>(v)); }

}  // namespace cloth_mesh_writer
}  // namespace

std::vector<uint8_t> cloth_mesh_file(const ClothMeshSpec& spec) {
    using namespace cloth_mesh_writer;
    // Sections follow each other without gaps after the 256-byte header. Two strands of three
    // nodes, with no textures or extra records, give 6 vertices at 256, normals at 1408, tangents
    // at 1440 and an end at 1472.
    const uint32_t vertices = uint32_t(spec.strands) * spec.nodes;
    const size_t textureOffset = 256;
    const size_t extraOffset = textureOffset + size_t(spec.textures) * 32;
    const size_t vertexOffset = extraOffset + size_t(spec.extraRecords) * 96;
    const size_t normalOffset = vertexOffset + size_t(vertices) * 192;
    const size_t tangentOffset = normalOffset + size_t(spec.strands) * 16;
    const size_t end = tangentOffset + size_t(spec.strands) * 16;
    std::vector<uint8_t> b(end, 0);
    std::memcpy(b.data(), "CLOTHMSH", 8);
    Put32(b, 8, spec.version);
    // The size excludes the header, so that example stores 1216. Here and in the other overrides a
    // negative value means the real one, which leaves zero usable as a false claim.
    Put32(b, 12, spec.dataSize >= 0 ? uint32_t(spec.dataSize) : uint32_t(end - 256));
    b[17] = spec.closed;
    Put16(b, 20, spec.strands);
    Put16(b, 22, spec.nodes);
    Put32(b, 24, spec.textures);
    Put32(b, 28, uint32_t(textureOffset));
    Put32(b, 32, spec.extraRecords);
    Put32(b, 36, uint32_t(extraOffset));
    Put32(b, 40, spec.vertexCount >= 0 ? uint32_t(spec.vertexCount) : vertices);
    Put32(b, 44, spec.vertexOffset >= 0 ? uint32_t(spec.vertexOffset) : uint32_t(vertexOffset));
    Put32(b, 48, spec.normalCount >= 0 ? uint32_t(spec.normalCount) : spec.strands);
    Put32(b, 52, uint32_t(normalOffset));
    Put32(b, 56, spec.tangentCount >= 0 ? uint32_t(spec.tangentCount) : spec.strands);
    Put32(b, 60, uint32_t(tangentOffset));
    const char* name = spec.name != nullptr ? spec.name : "c_test_skirt";
    uint16_t sum = 0;
    // The name is cut to 30 bytes so that it ends before the slot bindings at 96. The sum covers
    // just the bytes stored: "ab" gives 97 + 98 = 195.
    for (size_t i = 0; name[i] != 0 && i < 30; ++i) {
        b[64 + 2 + i] = uint8_t(name[i]);
        sum = uint16_t(sum + uint8_t(name[i]));
    }
    Put16(b, 64, sum);
    // The first four texture-slot bindings are big-endian, the last four in the order the loader keeps.
    for (int i = 0; i < 4; ++i) Put16(b, 96 + i * 2, uint16_t(i));
    for (int i = 4; i < 8; ++i) {
        const uint16_t v = uint16_t(i);
        // Copies the value in the host's own byte order, unlike Put16; on a little-endian host
        // slot 4 is stored as 04 00.
        std::memcpy(b.data() + 96 + i * 2, &v, sizeof v);
    }
    if (spec.version >= 3) {
        Put16(b, 112, 7);
        Put16(b, 114, 9);
        // The 32 words end exactly at byte 256, where the sections begin.
        for (int i = 0; i < 32; ++i) Put32(b, 128 + i * 4, uint32_t(i));
    }
    for (uint32_t t = 0; t < spec.textures; ++t) Put16(b, textureOffset + t * 32, uint16_t(100 + t));
    for (uint32_t s = 0; s < spec.strands; ++s) {
        for (uint32_t n = 0; n < spec.nodes; ++n) {
            // Vertices are stored strand by strand: with three nodes per strand, node 2 of strand
            // 1 is record 5.
            const size_t r = vertexOffset + (size_t(s) * spec.nodes + n) * 192;
            PutF(b, r, float(s) * spec.crossSpacing);
            PutF(b, r + 4, -float(n) * spec.alongSpacing);
            PutF(b, r + 8, 0.0f);
            PutF(b, r + 12, 1.0f);
            b[r + 24] = spec.freeByte;
            Put32(b, r + 28, spec.influences);
            // The record has room for four influences before byte 64, though the count above is
            // stored as given. The first carries the full weight, so the weights add up to 1 for
            // any non-zero count.
            for (uint32_t k = 0; k < spec.influences && k < 4; ++k) {
                PutF(b, r + 32 + k * 8, k == 0 ? 1.0f : 0.0f);
                Put32(b, r + 36 + k * 8, spec.bone * 64);
            }
            for (uint32_t g = 0; g < 8; ++g) {
                // Dividing by the number of strands, not by one less, keeps the values below 1:
                // four strands give 0, 0.25, 0.5 and 0.75.
                PutF(b, r + 64 + g * 16, float(s) / float(spec.strands));
                PutF(b, r + 68 + g * 16, float(n) / float(spec.nodes));
            }
        }
        // The grid lies in the XY plane, so each strand's normal points along +Z and its tangent
        // along +X, across the strands.
        PutF(b, normalOffset + s * 16 + 8, 1.0f);
        PutF(b, tangentOffset + s * 16, 1.0f);
    }
    // Cutting comes last, so the header still describes the whole file. Zero means no cut.
    if (spec.truncateTo != 0 && spec.truncateTo < b.size()) b.resize(spec.truncateTo);
    return b;
}

}  // namespace zelk_test
