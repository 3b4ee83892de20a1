// Seeds for the model targets: small models made by the model writer (a skeleton, meshes with indices,
// materials with shader and texture names, a bone palette, an object with its mesh list), prepared (the
// form a build takes) or as stored in either byte order.
#pragma once

#include <cstdint>
#include <vector>

// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/gmd_writer.cpp"

inline std::vector<zelk_test::gmd_spec> GmdSeedSpecs() {
    using namespace zelk_test;
    gmd_spec meshes;
    meshes.name = "c_model";
    meshes.indices = {0, 1, 2, 2, 1, 0};
    meshes.nodes.resize(2);
    meshes.nodes[0].name = "root";
    meshes.nodes[0].first_child = 1;
    meshes.nodes[1].name = "bone";
    meshes.bones = 2;
    meshes.effects = {"shader_a"};
    meshes.textures = {"tex_a", "tex_b"};
    gmd_material m;
    m.mesh_count = 2;
    m.texture_slots = 2;
    m.textures[1] = 1;
    meshes.materials = {m};
    gmd_mesh a;
    a.list_count = 3;
    gmd_mesh b = a;
    b.list_first = 3;
    b.palette = 1;
    b.node = 1;
    meshes.mesh_list = {a, b};
    meshes.palettes = {2, 0, 1};
    gmd_object o;
    o.node = 1;
    meshes.objects = {o};
    meshes.object_mesh_lists = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    meshes.values = {1, 2};
    gmd_spec plain;
    plain.meshes = 2;
    return {meshes, plain, gmd_skeleton("c_skeleton", {"center", "spine", "head"}, true)};
}

// Each prepared model behind `lead` bytes of zeros (the targets' option bytes).
inline std::vector<std::vector<uint8_t>> GmdPreparedSeeds(size_t lead) {
    std::vector<std::vector<uint8_t>> out;
    for (const zelk_test::gmd_spec& spec : GmdSeedSpecs()) {
        std::vector<uint8_t> s(lead, 0);
        const std::vector<uint8_t> model = zelk_test::gmd_build(spec);
        s.insert(s.end(), model.begin(), model.end());
        out.push_back(s);
    }
    return out;
}

// Each stored model in both byte orders behind one option byte of each given value.
inline std::vector<std::vector<uint8_t>> GmdStoredSeeds(const std::vector<uint8_t>& options) {
    std::vector<std::vector<uint8_t>> out;
    for (const zelk_test::gmd_spec& spec : GmdSeedSpecs())
        for (bool big : {false, true}) {
            const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec, {big, uint8_t(big ? 2 : 0)});
            for (uint8_t option : options) {
                std::vector<uint8_t> s(1, option);
                s.insert(s.end(), file.begin(), file.end());
                out.push_back(s);
            }
        }
    return out;
}
