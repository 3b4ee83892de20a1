#include "src/entity/model_meshes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/render_context.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/model_instance.h"
#include "engine/gs/model_draw_records.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {

// Three nodes and four meshes: by node, by palette list, and one of each naming a node the palette lacks.
struct MeshModel {
    vqd::cgs_model model{};
    vqd::cgs_model_node nodes[3]{};
    vqd::cgs_model_mesh meshes[4]{};
    vqd::cgs_model_part parts[2]{};
    uint8_t remap[5] = {2, 0, 2, 1, 7};  // list (0, 2) at 0, list (7) at 3
    float palette[3][16] = {};

    MeshModel() {
        model.nodes = nodes;
        model.node_count = 3;
        model.meshes = meshes;
        model.mesh_count = 4;
        model.parts = parts;
        model.part_count = 2;
        model.bone_remap = remap;
        model.bone_remap_count = 5;
        model.bone_remap_width = 1;
        parts[0].material_flags = 0x11;
        parts[1].material_flags = 0x08;
        Mesh(0, 0, 5, 1, nullptr);
        Mesh(1, 1, 4, 0, remap);
        Mesh(2, 0, 4, 9, nullptr);
        Mesh(3, 0, 4, 0, remap + 3);
        for (int i = 0; i < 3; ++i) palette[i][12] = float(i + 1);
    }
    void Mesh(int i, uint16_t material, uint8_t topology, uint16_t node, const uint8_t* list) {
        vqd::cgs_model_mesh& m = meshes[i];
        m.index = uint16_t(i);
        m.material = material;
        m.topology = topology;
        m.node = node;
        m.bone_remap = list;
        m.lowest_index = 10u * i;
        m.vertex_count = 20;
        m.first_index = 100u * i;
        m.index_count = 30;
        m.value = 0x10000u | (1u << i);
    }
};

TEST(ModelMeshes, EachMeshDrawsItsRangeBoundByNodeOrPaletteList) {
    MeshModel m;
    zelk_test::recording_context rc;  // the world setter only records a change into a context
    vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
    r = {};
    // Meshes 2 and 3 name nodes outside the palette and are skipped.
    EXPECT_EQ(DrawModelMeshes(&m.model, m.palette), 2u);
    EXPECT_EQ(r.draws, 2u);
    EXPECT_EQ(r.world_sets, 1u);
    EXPECT_EQ(r.last_world[3], 2.0f);  // mesh 0 draws with node 1's matrix (palette rows are transposed)
    EXPECT_EQ(rc.context()->transform.world.m[0][3], 2.0f);
    EXPECT_EQ(r.palette_uploads, 1u);
    ASSERT_EQ(r.last_palette_count, 2u);
    EXPECT_EQ(r.last_palette_nodes[0], 0);
    EXPECT_EQ(r.last_palette_nodes[1], 2);
    // The last draw is mesh 1's: a triangle list over its own ranges.
    EXPECT_EQ(r.last_strip, 0);
    EXPECT_EQ(r.last_vertex_start, 10u);
    EXPECT_EQ(r.last_vertex_count, 20u);
    EXPECT_EQ(r.last_index_start, 100u);
    EXPECT_EQ(r.last_index_count, 30u);

    // The palette list's matrices reach the registers as the palette holds them, transposed already as the
    // rigid mesh's world matrix reads them: node 0's row 0 ends in its x translation.
    m.palette[0][3] = 5.0f;
    DrawModelMeshes(&m.model, m.palette);
    EXPECT_EQ(rc.context()->palette_rows[0][3], 5.0f);
    m.palette[0][3] = 0.0f;

    // A strip mesh alone.
    m.model.mesh_count = 1;
    DrawModelMeshes(&m.model, m.palette);
    EXPECT_EQ(r.last_strip, 1);
    r = {};
}

TEST(ModelMeshes, SectionsBecomeIndexedDrawsOfTheModelsBuffers) {
    MeshModel m;
    // One vertex buffer (no device buffer behind it: only recorded here) and the model's index buffer,
    // linked as the model's creation hook links them.
    vqd::cgs_vertex_buffer vb{};
    vqd::cgs_vertex_buffer* buffers[1] = {&vb};
    vqd::cgs_index_buffer ib{};
    ib.reference_count = 1;
    ib.count = 400;
    m.model.vertex_buffers = buffers;
    m.model.vertex_buffer_count = 1;
    m.model.index_buffer = &ib;
    vb.index_buffer = &ib;
    for (vqd::cgs_model_mesh& mesh : m.meshes) mesh.base_vertex = 4;
    // Meshes 0 and 1 continue each other's index ranges under one node matrix: one packet.
    m.meshes[1].first_index = 30;
    m.meshes[1].bone_remap = nullptr;
    m.meshes[1].node = 1;
    m.model.mesh_count = 2;
    zelk_test::recording_context rc;
    EXPECT_EQ(DrawModelMeshes(&m.model, m.palette), 2u);
    std::vector<const vqd::cpacket_draw_indexed_vb*> draws;
    for (const vqd::cpacket* p : rc.packets())
        if (vqd::gs_packet_kind_of(p) == vqd::kPacketDrawIndexedVb)
            draws.push_back(reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(p));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->start_index, 0u);
    EXPECT_EQ(draws[0]->index_count, 60u);
    EXPECT_EQ(draws[0]->base_vertex, 4);
    EXPECT_EQ(draws[0]->base.vertex_buffer0, reinterpret_cast<uintptr_t>(&vb));
    EXPECT_EQ(draws[0]->base.index_buffer, reinterpret_cast<uintptr_t>(&ib));
}

// A model built with the render hooks in place draws through its draw tables: materials 0 (flags 0x10)
// and 1 (flags 0x20) own meshes 0-1 and 2, each of 300 contiguous indices under node 0.
TEST(ModelMeshes, ModelsWithDrawTablesDrawThroughTheModelDrawLoops) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::gmd_spec spec;
    spec.vertex_buffers.resize(1);
    spec.vertex_buffers[0].count = 900;
    for (uint32_t i = 0; i < 900; ++i) spec.indices.push_back(uint16_t(i));
    for (uint32_t i = 0; i < 3; ++i) {
        zelk_test::gmd_mesh mesh;
        mesh.material = i < 2 ? 0 : 1;
        mesh.list_first = 300 * i;
        mesh.list_count = 300;
        mesh.strip_count = 301;  // longer: the list is drawn
        mesh.vertex_count = 900;
        spec.mesh_list.push_back(mesh);
    }
    spec.materials.resize(2);
    spec.materials[0].mesh_count = 2;
    spec.materials[0].flags = 0x10;
    spec.materials[1].first_mesh = 2;
    spec.materials[1].mesh_count = 1;
    spec.materials[1].flags = 0x20;
    spec.nodes.resize(1);
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    vqd::cgs_model* model = vqd::cgs_model_create(data.data(), data.size(), "", 0);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->draw_tables, nullptr);
    float palette[1][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

    auto indexed = [](zelk_test::recording_context& rc) {
        std::vector<std::pair<uint32_t, uint32_t>> out;  // (start, count)
        for (const vqd::cpacket* p : rc.packets())
            if (vqd::gs_packet_kind_of(p) == vqd::kPacketDrawIndexedVb) {
                const auto* d = reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(p);
                out.push_back({d->start_index, d->index_count});
            }
        return out;
    };
    {
        zelk_test::recording_context rc;
        EXPECT_EQ(DrawModelMeshes(model, palette), 3u);
        // No materials are bound: the three contiguous sections are one packet.
        EXPECT_EQ(indexed(rc), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 900}}));
    }
    {
        zelk_test::recording_context rc;
        RigidModelDraw request;
        request.model = model;
        request.palette = palette;
        request.paletteCount = 1;
        request.blendBits = 0x20;  // material 1 only
        EXPECT_EQ(DrawRigidModel(request), 1u);
        EXPECT_EQ(indexed(rc), (std::vector<std::pair<uint32_t, uint32_t>>{{600, 300}}));
        // A palette shorter than the model's nodes keeps the direct section draws.
        request.paletteCount = 0;
        request.blendBits = 0;
        EXPECT_EQ(DrawRigidModel(request), 0u);
    }
    vqd::cgs_model_release(model);
}

TEST(ModelMeshes, PaletteListsRunningPastTheRemapTableAreCut) {
    MeshModel m;
    m.remap[3] = 200;  // list at 3 claims 200 entries; one fits
    m.remap[4] = 1;
    ModelMeshSection s[kModelSectionsPerMesh];
    ASSERT_EQ(ModelMeshSections(&m.model, 3, s), 1u);
    EXPECT_EQ(s[0].nodeCount, 1u);
    EXPECT_EQ(ModelMeshSections(&m.model, 4, s), 0u);
    EXPECT_EQ(ModelMeshAttribute(&m.model, 2), 4u);
    EXPECT_EQ(ModelMeshCount(nullptr), 0u);
}

TEST(ModelMeshes, ARigidDrawKeepsToTheBlendGroupsAskedFor) {
    MeshModel m;
    m.model.mesh_count = 2;
    vqd::gs_thread_draw_record() = {};
    RigidModelDraw request;
    request.model = &m.model;
    request.palette = m.palette;
    request.paletteCount = 3;
    request.blendBits = 0x08;
    EXPECT_EQ(DrawRigidModel(request), 1u);  // mesh 1's material only
    request.blendBits = 0x44;
    EXPECT_EQ(DrawRigidModel(request), 0u);
    request.blendBits = 0;
    request.paletteCount = 1;  // a palette too short for either mesh
    EXPECT_EQ(DrawRigidModel(request), 0u);
    vqd::gs_thread_draw_record() = {};
}

TEST(ModelMeshes, ThreadsDrawOneModelTogetherEachIntoItsOwnContext) {
    // The model is only read while drawing; each thread's alpha and blend groups stay its own.
    MeshModel m;
    m.model.mesh_count = 2;
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&m, &ok, t] {
            RigidModelDraw request;
            request.model = &m.model;
            request.palette = m.palette;
            request.paletteCount = 3;
            request.alphaScale = 0.25f * float(t + 1);
            request.blendBits = t % 2 == 0 ? 0x11u : 0x08u;
            uint32_t drawn = 0;
            for (int i = 0; i < 2000; ++i) drawn += DrawRigidModel(request);
            ok[t] = drawn == 2000 && LastRigidModelDraw().alphaScale == request.alphaScale &&
                    vqd::gs_thread_draw_record().draws == 2000;
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(ok[t], 1) << t;
}

}  // namespace
