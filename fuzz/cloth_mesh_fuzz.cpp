// Feeds arbitrary bytes to the cloth-mesh reader; a loaded grid is also walked the way the simulation and the
// draw walk it, so any list entry outside the grid shows up as an out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <vector>
#include <string>

#include "src/cloth_mesh/cloth_mesh.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cloth_mesh_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::ClothMeshSpec sheet;
    zelk_test::ClothMeshSpec ring;
    ring.closed = 1;
    ring.strands = 6;
    ring.nodes = 4;
    ring.textures = 2;
    ring.extraRecords = 1;
    ring.bone = 2;
    return {zelk_test::cloth_mesh_file(sheet), zelk_test::cloth_mesh_file(ring)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t bones = size > 0 ? data[0] : 0;
    cloth_mesh::Mesh mesh;
    if (cloth_mesh::Load(&mesh, data, size, bones) != cloth_mesh::kLoadOk) return 0;
    volatile float sink = 0;
    for (uint32_t i : mesh.stripIndices)
        if (i != cloth_mesh::kStripRestart) sink = sink + mesh.vertices[mesh.stripVertices[i]].rest[0];
    for (uint32_t i : mesh.triangleIndices) {
        const uint32_t key = mesh.triangleKeys[i];
        const cloth_mesh::Vertex& v = mesh.vertices[key & (cloth_mesh::kMaxVertices - 1)];
        sink = sink + float(cloth_mesh::SetCoords(v, key >> cloth_mesh::kKeySetShift));
    }
    for (uint32_t s = 0; s < mesh.strands; ++s) sink = sink + mesh.strandNormals[s * 4] + mesh.strandTangents[s * 4];
    return 0;
}
