// Model draw tables built by the creation hook, the draw loops of both sides over them, and the mesh
// material bindings: what is recorded and what reaches the headless device.
#include "engine/gs/model_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/base/half_float.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/model_instance.h"
#include "platform/gpu/gpu_internal.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/shader_block.h"
#include "engine/gs/effect_file.h"

namespace {
namespace model_draw_test {

using zelk_test::gmd_mesh;
using zelk_test::gmd_spec;

// A mesh of `count` list indices from `first` on vertex buffer 0 and node 0.
gmd_mesh list_mesh(uint32_t material, uint32_t first, uint32_t count) {
    gmd_mesh m;
    m.material = material;
    m.list_first = first;
    m.list_count = count;
    m.strip_count = count + 1;  // longer than the list, so the list is drawn
    m.vertex_count = 600;
    return m;
}

// n meshes of 300 indices each, one after the other, all of material 0 (one draw-table mesh) unless
// `materials` gives each mesh's material; 900 vertices of zeros; one node.
gmd_spec model_spec(uint32_t n, std::vector<uint32_t> materials = {}) {
    gmd_spec s;
    s.vertex_buffers.resize(1);
    s.vertex_buffers[0].count = 900;
    for (uint32_t i = 0; i < 300 * n; ++i) s.indices.push_back(uint16_t(i % 900));
    uint32_t material_count = 1;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t mat = materials.empty() ? 0 : materials[i];
        s.mesh_list.push_back(list_mesh(mat, 300 * i, 300));
        material_count = std::max(material_count, mat + 1);
    }
    s.materials.resize(material_count);
    for (uint32_t k = 0; k < material_count; ++k) {
        uint32_t first = 0xFFFFFFFF, count = 0;
        for (uint32_t i = 0; i < n; ++i)
            if ((materials.empty() ? 0 : materials[i]) == k) first = std::min(first, i), ++count;
        s.materials[k].first_mesh = count != 0 ? first : 0;
        s.materials[k].mesh_count = count;
    }
    s.nodes.resize(1);
    s.colours.push_back({});
    return s;
}

// Registers an effect of one vertex and one pixel stage under `name`; false when it is refused.
bool create_effect(const char* name) {
    zelk_test::StageBlockSpec vs;
    vs.kind = 'V';
    vs.identity = 0xC5;
    vs.container = zelk_test::VertexContainer();
    vs.elements = {1, 33 | 1 << 16};
    zelk_test::StageBlockSpec ps;
    ps.kind = 'P';
    ps.identity = 0xC5;
    ps.container = zelk_test::PixelContainer();
    zelk_test::EffectSpec e;
    e.name = name;
    e.vertex = zelk_test::BuildStageBlock(vs);
    e.pixel = zelk_test::BuildStageBlock(ps);
    const std::vector<uint8_t> image = zelk_test::BuildEffect(e);
    return vqd::gs_create_effect(image.data(), image.size()) != 0;
}

struct indexed_draw {
    uint32_t kind, count, start;
    int32_t base;
};

}  // namespace model_draw_test

class ModelDraw : public render_test::RenderBackend {
protected:
    void SetUp() override {
        render_test::RenderBackend::SetUp();
        vqd::gs_set_render_thread_enabled(0);
        c_ = vqd::gs_current_render_context();
        ASSERT_NE(c_, nullptr);
    }
    void TearDown() override {
        for (vqd::cgs_model* m : models_) vqd::cgs_model_release(m);
        render_test::RenderBackend::TearDown();
    }
    vqd::cgs_model* make(const zelk_test::gmd_spec& spec, uint32_t flags = 0) {
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        vqd::cgs_model* m = vqd::cgs_model_create(data.data(), data.size(), "", flags);
        if (m != nullptr) models_.push_back(m);
        return m;
    }
    // The indexed vertex-buffer draws recorded from the cursor at the call of f.
    template <typename F>
    std::vector<model_draw_test::indexed_draw> draws(F f) {
        const uint8_t* from = c_->cursor;
        f();
        std::vector<model_draw_test::indexed_draw> out;
        for (const uint8_t* p = from; p < c_->cursor;) {
            const auto* h = reinterpret_cast<const vqd::cpacket*>(p);
            if (vqd::gs_packet_kind_of(h) == vqd::kPacketDrawIndexedVb) {
                const auto* d = reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(p);
                out.push_back({d->base.primitive_kind, d->index_count, d->start_index, d->base_vertex});
            }
            if (h->next_offset == 0) break;
            p += h->next_offset;
        }
        return out;
    }

    vqd::render_context* c_ = nullptr;
    std::vector<vqd::cgs_model*> models_;
};

TEST_F(ModelDraw, ContiguousSectionsOfOneModelMergeIntoOnePacket) {
    vqd::cgs_model* m = make(model_draw_test::model_spec(2));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    ASSERT_EQ(m->draw_tables->mesh_count, 1u);
    ASSERT_EQ(m->draw_tables->meshes[0].section_count, 2u);
    // Ranges [0, 300) and [300, 600) of one mesh: one packet of 600 indices, through the model's index
    // buffer that the hook made the vertex buffer's default.
    const auto d = draws([&] { vqd::gs_model_draw_mesh_range_rigid(m, 0, 8); });
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, 4u);
    EXPECT_EQ(d[0].count, 600u);
    EXPECT_EQ(d[0].start, 0u);
    EXPECT_EQ(c_->index_buffer, m->index_buffer);
}

TEST_F(ModelDraw, MeshRangesAreClampedToTheModelsMeshes) {
    // Three materials, one section each; the sections are contiguous, so a bind between them is what
    // keeps their draws apart.
    vqd::cgs_model* m = make(model_draw_test::model_spec(3, {0, 1, 2}));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    ASSERT_EQ(m->draw_tables->mesh_count, 3u);
    struct Case {
        uint32_t first, count;
        std::vector<uint32_t> starts;
    };
    const Case kCases[] = {
        {0, 8, {0, 300, 600}},  // clamped to the three meshes
        {1, 8, {300, 600}},
        {2, 1, {600}},
        {3, 1, {}},  // start past the end draws nothing
        {1, 0, {}},
    };
    for (const Case& c : kCases) {
        const auto d = draws([&] { vqd::gs_model_draw_mesh_range_rigid(m, c.first, c.count); });
        std::vector<uint32_t> starts;
        for (const auto& x : d) starts.push_back(x.start);
        EXPECT_EQ(starts, c.starts) << c.first << " " << c.count;
    }
    // Without materials nothing separates the three contiguous sections.
    const auto plain = draws([&] { vqd::gs_model_draw_mesh_range_plain_rigid(m, 0, 3); });
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].count, 900u);
}

TEST_F(ModelDraw, SectionDrawsTakeTheNodeMatrixOrUploadTheirPaletteList) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(2);
    s.nodes.resize(3);
    s.mesh_list[0].node = 2;
    s.mesh_list[1].palette = 1;
    s.mesh_list[1].palette_offset = 0;
    s.palettes = {2, 0, 1};  // count 2: nodes 0 and 1
    vqd::cgs_model* m = make(s);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    const vqd::gs_section_record& s0 = m->draw_tables->sections[0];
    const vqd::gs_section_record& s1 = m->draw_tables->sections[1];
    EXPECT_EQ(s0.palette(), nullptr);
    ASSERT_NE(s1.palette(), nullptr);
    EXPECT_EQ(s1.palette()[0], 2u);
    EXPECT_EQ(s1.palette()[2], 1u);
    EXPECT_EQ(s0.vertex_buffers(), m->vertex_buffers);
    EXPECT_EQ(s0.index_buffer(), m->index_buffer);

    float palette[3][16] = {};
    for (int i = 0; i < 3; ++i) palette[i][0] = palette[i][5] = palette[i][10] = palette[i][15] = 1.0f, palette[i][3] = float(i + 1);
    // Sections 1 .. 5 of the mesh are clamped to section 1, which uploads its list: its first matrix
    // (node 0) goes to the palette registers.
    const auto d = draws([&] { vqd::gs_mesh_draw_sections_plain_skinned(&m->draw_tables->meshes[0], palette, 1, 5); });
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].start, 300u);
    EXPECT_EQ(c_->vs_registers[112].v[3], 1.0f);
    // Section 0 has no list: node 2's element (row layout) becomes the world matrix, its translation in
    // the last row.
    vqd::gs_mesh_draw_sections_plain_skinned(&m->draw_tables->meshes[0], palette, 0, 1);
    EXPECT_EQ(c_->transform.world.m[3][0], 3.0f);
}

TEST_F(ModelDraw, GroupsRebindTheirFirstMeshOnTheRecordingSideOnly) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(3);
    // An effect gives the mesh a vertex shader, so every bind of the mesh shows as a shader bind.
    s.effects = {"groups_effect"};
    ASSERT_TRUE(model_draw_test::create_effect("groups_effect"));
    // Group 0: (mesh 0, section 0), (mesh 0, section 1); group 1: (mesh 0, section 2) and a pair naming a
    // section the model lacks, which is left out.
    const uint16_t lists[] = {2, 0, 0, 0, 0, 1, /* group 1 */ 2, 0, 0, 2, 0, 9};
    s.object_mesh_lists.resize(sizeof lists);
    std::memcpy(s.object_mesh_lists.data(), lists, sizeof lists);
    s.objects.resize(2);
    s.objects[1].list_offset = 12;
    vqd::cgs_model* m = make(s);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    ASSERT_EQ(m->draw_tables->group_count, 2u);
    EXPECT_EQ(m->draw_tables->groups[1].pair_count(), 1u);
    EXPECT_EQ(m->draw_tables->groups[0].meshes(), m->draw_tables->meshes);
    EXPECT_EQ(m->draw_tables->groups[0].sections(), m->draw_tables->sections);

    // The second group binds mesh 0 again, so its section does not fold into the first group's packet.
    const auto d = draws([&] { vqd::gs_model_draw_groups_basic_rigid(m, 0, 2); });
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].count, 600u);
    EXPECT_EQ(d[1].start, 600u);
    EXPECT_EQ(d[1].count, 300u);
    // Without material bindings the three sections are one draw.
    const auto plain = draws([&] { vqd::gs_model_draw_groups_plain_rigid(m, 0, 2); });
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].count, 900u);

    // The execution side draws every section with its own DrawIndexed and binds buffers once. The mesh
    // it bound last carries over into the next group, so group 1, which starts with the same mesh, binds
    // neither its buffers nor its material again.
    vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
    plat::gpu::context* ctx = dc->immediate;
    ctx->enable_call_log(true);
    ctx->clear_call_log();
    vqd::gs_model_render_groups_rigid(m, dc, 0, 2);
    std::vector<uint32_t> starts;
    uint32_t vertex_binds = 0, vertex_shader_binds = 0;
    for (size_t i = 0; i < ctx->call_log_size(); ++i) {
        const std::string name = ctx->call_log_entry(i);
        if (name == "draw_indexed") starts.push_back(ctx->call_log_arg(i, 2));  // count, instances, start
        if (name == "ia_set_vertex_buffers") ++vertex_binds;
        if (name == "set_shader" && ctx->call_log_arg(i, 0) == uint32_t(plat::gpu::shader_stage::vertex))
            ++vertex_shader_binds;
    }
    ctx->enable_call_log(false);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0, 300, 600}));
    EXPECT_EQ(vertex_binds, 1u);
    EXPECT_EQ(vertex_shader_binds, 1u);
    EXPECT_EQ(dc->topology, 4u);
    for (vqd::cgs_model* x : models_) vqd::cgs_model_release(x);
    models_.clear();
    vqd::gs_release_effect_by_key(vqd::gs_make_name_key("groups_effect"));
}

TEST_F(ModelDraw, ExecutionSideBindsTexturesAndSharedMaterialConstantsOnlyOnChange) {
    // Two materials with equal parameters (one shared constant block), each with texture 0 in slot 0 and
    // texture index 1 (an entry naming no texture) in slot 1.
    zelk_test::gmd_spec s = model_draw_test::model_spec(2, {0, 1});
    s.textures = {"a", "b"};
    for (auto& mat : s.materials) {
        mat.texture_slots = 2;
        mat.textures[0] = 0;
        mat.textures[1] = 1;
    }
    vqd::cgs_model* m = make(s, vqd::kModelNoTextures);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    ASSERT_EQ(m->parts[0].attribute, m->parts[1].attribute);
    m->set_texture(1, 0);
    vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
    plat::gpu::context* ctx = dc->immediate;
    dc->bind_texture(vqd::kBindPixel, 0, 0);
    ctx->enable_call_log(true);
    ctx->clear_call_log();
    vqd::gs_model_render_mesh_range_rigid(m, dc, 0, 2);
    uint32_t slot7 = 0, draws = 0;
    std::vector<uint32_t> resource_slots;
    for (size_t i = 0; i < ctx->call_log_size(); ++i) {
        const std::string name = ctx->call_log_entry(i);
        if (name == "set_constant_buffers" && ctx->call_log_arg(i, 1) == 7) ++slot7;
        if (name == "set_shader_resources" && ctx->call_log_arg(i, 0) == 4) resource_slots.push_back(ctx->call_log_arg(i, 1));
        if (name == "draw_indexed") ++draws;
    }
    ctx->enable_call_log(false);
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(slot7, 2u);  // vertex and pixel stage once: the second mesh shares the buffer
    EXPECT_EQ(dc->texture_handle[vqd::kBindPixel][0], vqd::kErrorTextureHandle);
    EXPECT_EQ(dc->texture_handle[vqd::kBindPixel][1], 0u);  // id -1: handle 0, a null view
    EXPECT_EQ(dc->texture_object[vqd::kBindPixel][1], nullptr);
    EXPECT_EQ(std::count(resource_slots.begin(), resource_slots.end(), 0u), 1);  // slot 0 bound once
}

// A palette sized to exactly its nodes, ending where an inaccessible page begins: drawing the section of
// the last node loads that node's three rows as the world matrix and touches nothing after them.
TEST_F(ModelDraw, ExecutionSideWorldOfTheLastNodeReadsOnlyItsThreeRows) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(1);
    s.nodes.resize(3);
    s.mesh_list[0].node = 2;
    vqd::cgs_model* m = make(s);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* region = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<uint8_t*>(region) + page, page, PROT_NONE), 0);
    constexpr size_t kNodes = 3;
    auto* palette = reinterpret_cast<float(*)[12]>(static_cast<uint8_t*>(region) + page - kNodes * 48);
    for (size_t n = 0; n < kNodes; ++n)
        for (size_t i = 0; i < 12; ++i) palette[n][i] = float(n * 100 + i);
    vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
    ASSERT_NE(dc->constant_bank, nullptr);
    vqd::gs_model_render_mesh_range_skinned(m, dc, palette, 0, 1);
    const uint8_t* world = dc->constant_bank->data + size_t(vqd::gs_bank_key_row(vqd::kBankKeyWorld)) * 16;
    EXPECT_EQ(std::memcmp(world, palette[2], 48), 0);
    EXPECT_EQ(dc->constant_bank->world[3][3], 1.0f);
    EXPECT_EQ(dc->constant_bank->world[3][0], 203.0f);  // the record's first row ends with x's translation
    munmap(region, 2 * page);
}

// The executing draw of a section uploads the nodes its palette list names, in either of the list's forms:
// a count and the nodes, or a zero count followed by a, b and n with the n nodes at position 4a + b + 5.
TEST_F(ModelDraw, ExecutionSideUploadsThePaletteListInBothForms) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(1);
    s.nodes.resize(16);
    s.mesh_list[0].palette = 1;
    s.mesh_list[0].palette_offset = 0;
    s.palettes = {12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // room for 14 words in the draw tables
    vqd::cgs_model* m = make(s);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    auto* list = const_cast<uint16_t*>(m->draw_tables->sections[0].palette());
    ASSERT_NE(list, nullptr);
    float palette[16][12];
    for (size_t n = 0; n < 16; ++n)
        for (size_t i = 0; i < 12; ++i) palette[n][i] = float(n * 100 + i);
    vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
    ASSERT_NE(dc->constant_bank, nullptr);
    uint8_t* rows = dc->constant_bank->data + size_t(vqd::gs_bank_key_row(vqd::kBankKeyPalette)) * 16;

    constexpr uint16_t x = 13;  // words no form should read as a node
    struct palette_case {
        const char* name;
        std::vector<uint16_t> list;
        std::vector<uint16_t> nodes;
    };
    const palette_case cases[] = {
        {"count form", {3, 5, 7, 9, x, x}, {5, 7, 9}},
        {"long form, a = 0, b = 0", {0, 0, 0, 2, x, 4, 6, x}, {4, 6}},
        {"long form, a = 1, b = 2", {0, 1, 2, 3, x, x, x, x, x, x, x, 8, 1, 15}, {8, 1, 15}},
        {"long form, b = 1", {0, 0, 1, 1, x, x, 11, x}, {11}},
    };
    for (const palette_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.list.size(), 14u);
        std::copy(c.list.begin(), c.list.end(), list);
        std::memset(rows, 0xFF, 16 * 48);
        vqd::gs_model_render_mesh_range_skinned(m, dc, palette, 0, 1);
        for (size_t i = 0; i < c.nodes.size(); ++i)
            EXPECT_EQ(std::memcmp(rows + 48 * i, palette[c.nodes[i]], 48), 0) << "matrix " << i;
        EXPECT_EQ(rows[48 * c.nodes.size()], 0xFF);  // nothing past the listed nodes
    }
}

// While the wrapper names a model with override tables, the execution-side draws of that model take its
// shader words and texture ids from them; other models and a cleared table go back to the model's own.
TEST_F(ModelDraw, ExecutionSideOverrideTablesReplaceTheNamedModelsShadersAndTextures) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(1);
    s.textures = {"a"};
    s.effects = {"tester_effect"};
    {
        zelk_test::StageBlockSpec vs;
        vs.kind = 'V';
        vs.identity = 0xC3;
        vs.container = zelk_test::VertexContainer();
        vs.elements = {1, 33 | 1 << 16};
        zelk_test::StageBlockSpec ps;
        ps.kind = 'P';
        ps.identity = 0xC3;
        ps.container = zelk_test::PixelContainer();
        zelk_test::EffectSpec e;
        e.name = "tester_effect";
        e.vertex = zelk_test::BuildStageBlock(vs);
        e.pixel = zelk_test::BuildStageBlock(ps);
        const std::vector<uint8_t> image = zelk_test::BuildEffect(e);
        ASSERT_NE(vqd::gs_create_effect(image.data(), image.size()), 0u);
    }
    s.materials[0].texture_slots = 1;
    s.materials[0].textures[0] = 0;
    vqd::cgs_model* m = make(s, vqd::kModelNoTextures);
    vqd::cgs_model* other = make(s, vqd::kModelNoTextures);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    ASSERT_NE(other->draw_tables, nullptr);
    vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
    ASSERT_EQ(m->draw_tables->format_count, 1u);
    const uint64_t shader_words[1] = {0x0000000000090007ull};  // vertex stage 7, pixel stage 9
    const int32_t texture_ids[1] = {5};
    dc->shader_override_model = m;
    dc->shader_override_table = shader_words;
    dc->texture_override_model = m;
    dc->texture_override_table = texture_ids;
    struct draw_case {
        const vqd::cgs_model* model;
        bool cleared, overridden;
    };
    const draw_case kCases[] = {{m, false, true}, {other, false, false}, {m, true, false}};
    for (const draw_case& c : kCases) {
        if (c.cleared) dc->shader_override_table = nullptr, dc->texture_override_table = nullptr;
        vqd::gs_model_render_mesh_range_rigid(c.model, dc, 0, 1);
        const uint64_t own = c.model->draw_tables->format_shader_words[0];
        EXPECT_EQ(dc->vs_index, c.overridden ? 7u : uint16_t(own)) << c.cleared;
        EXPECT_EQ(dc->ps_index, c.overridden ? 9u : uint16_t(own >> 16)) << c.cleared;
        EXPECT_EQ(dc->texture_handle[vqd::kBindPixel][0],
                  c.overridden ? 6u : uint32_t(vqd::gs_model_texture_id(c.model, 0) + 1))
            << c.cleared;
    }
    dc->shader_override_model = dc->texture_override_model = nullptr;
    for (vqd::cgs_model* x : models_) vqd::cgs_model_release(x);
    models_.clear();
    vqd::gs_release_effect_by_key(vqd::gs_make_name_key("tester_effect"));
}

// Two meshes drawn with one effect: each mesh's shader word leaves no vertex shader applied, so the second
// mesh binds the shader again (with its sampler overrides) rather than trusting what the first left.
TEST_F(ModelDraw, ExecutionSideBindsEachMeshsVertexShaderAfresh) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(2, {0, 1});
    s.effects = {"afresh_effect"};
    ASSERT_TRUE(model_draw_test::create_effect("afresh_effect"));
    vqd::cgs_model* m = make(s, vqd::kModelNoTextures);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    ASSERT_EQ(m->draw_tables->format_count, 1u);
    ASSERT_EQ(m->draw_tables->meshes[0].format, m->draw_tables->meshes[1].format);
    vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
    plat::gpu::context* ctx = dc->immediate;
    ctx->enable_call_log(true);
    ctx->clear_call_log();
    vqd::gs_model_render_mesh_range_rigid(m, dc, 0, 2);
    uint32_t vertex_shader_binds = 0, draws = 0;
    for (size_t i = 0; i < ctx->call_log_size(); ++i) {
        const std::string name = ctx->call_log_entry(i);
        if (name == "set_shader" && ctx->call_log_arg(i, 0) == uint32_t(plat::gpu::shader_stage::vertex))
            ++vertex_shader_binds;
        if (name == "draw_indexed") ++draws;
    }
    ctx->enable_call_log(false);
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(vertex_shader_binds, 2u);
    EXPECT_EQ(dc->vs_index, uint16_t(m->draw_tables->format_shader_words[0]));
    for (vqd::cgs_model* x : models_) vqd::cgs_model_release(x);
    models_.clear();
    vqd::gs_release_effect_by_key(vqd::gs_make_name_key("afresh_effect"));
}

// The pair of vectors in the constant buffer bound at register 5 of a stage (the animation constants).
std::vector<float> register5(plat::gpu::context* ctx, plat::gpu::shader_stage stage) {
    const plat::gpu::buffer* b = ctx->state().bound->stages[static_cast<uint32_t>(stage)].cb[5].get();
    if (b == nullptr || b->store().memory.size() < 32) return {};
    std::vector<float> v(8);
    std::memcpy(v.data(), b->store().memory.data(), 32);
    return v;
}

TEST_F(ModelDraw, ExecutionSideUploadsTheUvAnimationIntoRegisterFive) {
    // Mesh 0 of a scrolling material (u speed 0.25), mesh 1 of a still one.
    zelk_test::gmd_spec s = model_draw_test::model_spec(2, {0, 1});
    s.materials[0].flags = 0x1;
    s.materials[0].groups[0][0] = vqd::float_to_half(0.25f);
    vqd::cgs_model* m = make(s, vqd::kModelNoTextures);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    ASSERT_NE(m->parts[0].uv_anim, nullptr);
    ASSERT_EQ(m->parts[1].uv_anim, nullptr);
    vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
    plat::gpu::context* ctx = dc->immediate;
    using stage = plat::gpu::shader_stage;

    dc->effect_time = 3.0f;  // u = 0.75
    vqd::gs_model_render_mesh_range_rigid(m, dc, 0, 1);
    std::vector<float> vs = register5(ctx, stage::vertex), ps = register5(ctx, stage::pixel);
    ASSERT_EQ(vs.size(), 8u);
    EXPECT_FLOAT_EQ(vs[0], 0.75f);
    EXPECT_EQ(vs[1], 0.0f);
    EXPECT_EQ(vs[6], 1.0f);  // the pulses keep their defaults
    EXPECT_EQ(ps, vs);

    // The still mesh puts the defaults back before its draw.
    vqd::gs_model_render_mesh_range_rigid(m, dc, 1, 1);
    vs = register5(ctx, stage::vertex);
    ASSERT_EQ(vs.size(), 8u);
    EXPECT_EQ(vs, (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 1}));

    // A later frame time moves the animated mesh on.
    dc->effect_time = 3.5f;
    vqd::gs_model_render_mesh_range_rigid(m, dc, 0, 1);
    vs = register5(ctx, stage::vertex);
    ASSERT_EQ(vs.size(), 8u);
    EXPECT_NEAR(vs[0], 0.875f, 1e-6f);
}

TEST_F(ModelDraw, CreationHookDerivesTheBoundsAroundTheRotatedBox) {
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        float rotation[4];
        float aabb[3];
    };
    const Case kCases[] = {
        {"identity", {0, 0, 0, 1}, {1, 2, 3}},
        {"quarter turn about z", {0, 0, h, h}, {2, 1, 3}},
    };
    for (const Case& c : kCases) {
        zelk_test::gmd_spec s = model_draw_test::model_spec(1);
        const float bounds[12] = {5, 6, 7, 0, 1, 2, 3, 0, c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]};
        std::memcpy(s.bounds, bounds, sizeof bounds);
        vqd::cgs_model* m = make(s);
        ASSERT_NE(m, nullptr);
        const vqd::gs_model_draw_tables* t = m->draw_tables;
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(t->bounds_aabb_extent[i], c.aabb[i], 1e-5f) << c.what;
        EXPECT_EQ(t->bounds_aabb_extent[3], 0.0f);
        EXPECT_NEAR(t->bounds_sphere[3], std::sqrt(14.0f), 1e-5f) << c.what;
        EXPECT_EQ(t->bounds_sphere[0], 5.0f);
        EXPECT_EQ(t->bounds_sphere[2], 7.0f);
    }
}

// Three value entries of 8 bytes, start values 1.5, -2 and 0.25 in their first four bytes, given to every
// model that is built while the pre-build hook below is set.
struct model_values {
    float start;
    uint32_t other;
};
const model_values kModelValues[3] = {{1.5f, 0xDEADBEEFu}, {-2.0f, 1u}, {0.25f, 2u}};
void give_model_values(vqd::cgs_model* m, const void*, uint32_t, const char*) {
    m->value_entries = reinterpret_cast<const uint8_t*>(kModelValues);
    m->value_count = 3;
}

TEST_F(ModelDraw, RuntimeBlockHoldsWhatTheLoadFlagsAskFor) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(2);
    s.colours.resize(2);
    s.colours[1][0] = 0xAB;
    s.objects.resize(2);  // V, the count at byte 60
    struct Case {
        uint32_t flags;
        bool values;
        size_t size;
        uint32_t group_bounds;
        bool vertex_bytes, group_bytes;
    };
    // 64 for the two copies of two colour records; three values add 64 before them; 0x20 adds V bytes and
    // V words (64 each); 0x40 with it adds the bounds of the two primitive groups and one byte per group
    // (64 each); 0x40 alone nothing.
    const Case kCases[] = {
        {0, false, 64, 0, false, false},
        {0, true, 128, 0, false, false},
        {0x20, true, 256, 0, true, false},
        {0x40, false, 64, 0, false, false},
        {0x60, true, 384, 2, true, true},
    };
    for (const Case& c : kCases) {
        vqd::gs_set_callback(vqd::kGsHookModelPreBuild, c.values ? vqd::gs_model_hook_entry(&give_model_values) : nullptr);
        vqd::cgs_model* m = make(s, c.flags);
        vqd::gs_set_callback(vqd::kGsHookModelPreBuild, nullptr);
        ASSERT_NE(m, nullptr) << c.flags;
        const vqd::gs_model_draw_tables* t = m->draw_tables;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->runtime_block_size, c.size) << c.flags << " " << c.values;
        EXPECT_EQ(t->group_bounds_count, c.group_bounds) << c.flags;
        EXPECT_EQ(t->vertex_bytes != nullptr, c.vertex_bytes) << c.flags;
        EXPECT_EQ(t->group_bytes != nullptr, c.group_bytes) << c.flags;
        ASSERT_EQ(t->record_count, 2u);
        EXPECT_EQ(t->record_copies[16], 0xAB);
        EXPECT_EQ(t->record_copies[48], 0xAB);  // the second copy follows the first
        EXPECT_EQ(static_cast<const void*>(t->runtime_values), t->runtime_block);
        EXPECT_EQ(t->runtime_values_base, t->runtime_values);
        EXPECT_EQ(t->record_copies, static_cast<const uint8_t*>(t->runtime_block) + (c.values ? 64 : 0)) << c.flags;
        ASSERT_EQ(t->value_count, c.values ? 3u : 0u) << c.flags;
        for (uint32_t i = 0; i < t->value_count; ++i) EXPECT_EQ(t->runtime_values[i], kModelValues[i].start) << i;
    }
}

TEST_F(ModelDraw, ACountThatDoesNotFitTheImageRefusesTheTables) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(1);
    s.objects.resize(1);
    std::vector<uint8_t> data = zelk_test::gmd_build(s);
    vqd::cgs_model* m = vqd::cgs_model_create(data.data(), data.size(), "", 0x20);
    ASSERT_NE(m, nullptr);
    models_.push_back(m);
    ASSERT_NE(m->draw_tables, nullptr);
    // The object count (V, which sizes the vertex scratch) claims far more records than the image holds.
    const uint32_t huge = 0x40000000;
    std::memcpy(&data[60], &huge, 4);
    EXPECT_EQ(vqd::gs_model_build_draw_tables(m, data.data(), data.size(), 0x20), int32_t(0x80004005));
    EXPECT_EQ(m->draw_tables, nullptr);
}

TEST_F(ModelDraw, PrimitiveGroupBoundsFromTheirPositions) {
    zelk_test::gmd_spec s;
    s.vertex_buffers.resize(1);
    s.vertex_buffers[0].count = 4;
    const float positions[4][3] = {{1, 2, 3}, {3, 6, 5}, {-1, 0, 1}, {9, 9, 9}};
    s.vertex_buffers[0].data.resize(sizeof positions);
    std::memcpy(s.vertex_buffers[0].data.data(), positions, sizeof positions);
    s.indices = {0, 1, 0xFFFF, 0xFFFF};
    s.mesh_list = {model_draw_test::list_mesh(0, 0, 2), model_draw_test::list_mesh(0, 2, 2),
                   model_draw_test::list_mesh(0, 0, 0)};
    for (auto& mesh : s.mesh_list) mesh.vertex_count = 4;
    s.mesh_list[0].value = 77;
    s.materials.resize(1);
    s.materials[0].mesh_count = 3;
    s.nodes.resize(1);
    vqd::cgs_model* m = make(s, 0x60);
    ASSERT_NE(m, nullptr);
    const vqd::gs_model_draw_tables* t = m->draw_tables;
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->group_bounds_count, 3u);
    const vqd::gs_group_bounds& g = t->group_bounds[0];
    EXPECT_EQ(g.centre[0], 2.0f);
    EXPECT_EQ(g.centre[1], 4.0f);
    EXPECT_EQ(g.centre[2], 4.0f);
    EXPECT_EQ(g.half_extents[1], 2.0f);
    EXPECT_FLOAT_EQ(g.radius, std::sqrt(1.0f + 4.0f + 1.0f));
    EXPECT_EQ(g.word, 77u);
    // Groups with no position at all (restart indices only, or no indices) keep zero bounds: no inverted
    // box and no infinite radius.
    for (uint32_t i : {1u, 2u}) {
        const vqd::gs_group_bounds& e = t->group_bounds[i];
        EXPECT_EQ(e.radius, 0.0f) << i;
        EXPECT_EQ(e.half_extents[0], 0.0f) << i;
        EXPECT_TRUE(std::isfinite(e.centre[0])) << i;
    }
}

TEST_F(ModelDraw, MaterialBindsTextureIdsAndTheirSamplerWordsWithNoneChecked) {
    zelk_test::gmd_spec s = model_draw_test::model_spec(1);
    s.textures = {"a", "b"};
    s.materials[0].texture_slots = 3;
    s.materials[0].textures[0] = 0;
    s.materials[0].textures[1] = 1;
    s.materials[0].textures[2] = 0x7FFF;  // empty slot: left as it was
    vqd::cgs_model* m = make(s, vqd::kModelNoTextures);  // every texture is the error texture
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->draw_tables, nullptr);
    m->set_texture(1, 0);  // an entry that names no texture: id -1
    EXPECT_EQ(vqd::gs_model_texture_id(m, 0), int32_t(vqd::kErrorTextureHandle) - 1);
    EXPECT_EQ(vqd::gs_model_texture_id(m, 1), -1);
    EXPECT_EQ(vqd::gs_model_texture_id(m, 2), -1);  // outside the table
    vqd::gs_reset_textures();
    c_->ps_textures[2] = 7;
    c_->dirty = 0;
    vqd::gs_mesh_apply_material(&m->draw_tables->meshes[0]);
    EXPECT_EQ(c_->ps_textures[0], vqd::kErrorTextureHandle - 1);
    EXPECT_EQ(c_->ps_textures[1], 0xFFFFFFFFu);
    EXPECT_EQ(c_->ps_sampler_words[1], vqd::kTextureSamplerWordDefault);
    EXPECT_EQ(c_->ps_textures[2], 7u);
    EXPECT_NE(c_->dirty & (uint64_t{1} << (vqd::kDirtyPixelTexture0 + 1)), 0u);
    EXPECT_EQ(c_->dirty & (uint64_t{1} << (vqd::kDirtyPixelTexture0 + 2)), 0u);
    // The depth binding binds slot 0 only; an empty index there binds texture id 0.
    m->draw_tables->meshes[0].textures[0] = 0x7FFF;
    vqd::gs_mesh_apply_material_depth(&m->draw_tables->meshes[0]);
    EXPECT_EQ(c_->ps_textures[0], 0u);
}

// ---- UV animation on hand-made mesh records

class ModelDrawUv : public ModelDraw {
protected:
    void SetUp() override {
        ModelDraw::SetUp();
        vqd::gs_reset_shader_time();
    }
    void at(float t) {
        vqd::gs_set_shader_scalar(t);
    }
    void registers(float* r) const {
        std::memcpy(r, c_->vs_registers[60].v, 16);
        std::memcpy(r + 4, c_->vs_registers[61].v, 16);
    }
    static constexpr uint64_t kUvBlock = uint64_t{1} << 15;
};

TEST_F(ModelDrawUv, AStillMeshWritesTheDefaultsOnce) {
    vqd::gs_mesh_record a{}, b{};
    std::memset(c_->uv_block_key, 0xFF, sizeof c_->uv_block_key);
    c_->vs_bank_dirty = 0;
    vqd::gs_mesh_update_uv_animation(&a);
    float r[8];
    registers(r);
    const float want[8] = {0, 0, 0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r[i], want[i]) << i;
    EXPECT_NE(c_->vs_bank_dirty & kUvBlock, 0u);
    c_->vs_bank_dirty = 0;
    vqd::gs_mesh_update_uv_animation(&b);
    EXPECT_EQ(c_->vs_bank_dirty & kUvBlock, 0u);
}

TEST_F(ModelDrawUv, FlipbookStepsThroughSixteenCellsAndStartsAgain) {
    vqd::gs_uv_record uv{};
    // P0 cell width, P1 cell height, P2 0 (derive: P4 / P1 = 16), P3 first frame, P4 columns, P5 1/columns,
    // P6 frames per time unit.
    const float layer[8] = {0.25f, 0.25f, 0.0f, 0.0f, 4.0f, 0.25f, 10.0f, 0.0f};
    std::memcpy(uv.layers[0], layer, sizeof layer);
    vqd::gs_mesh_record m{};
    m.flags = 1u << 3;  // layer 0 plays a flipbook
    m.uv = &uv;
    struct Case {
        float t, u, v;
    };
    const Case kCases[] = {
        {0.0f, 0.0f, 0.0f}, {0.15f, 0.25f, 0.0f}, {0.45f, 0.0f, 0.25f}, {1.55f, 0.75f, 0.75f}, {1.65f, 0.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        at(c.t);
        vqd::gs_mesh_update_uv_animation(&m);
        EXPECT_FLOAT_EQ(c_->vs_registers[60].v[0], c.u) << c.t;
        EXPECT_FLOAT_EQ(c_->vs_registers[60].v[1], c.v) << c.t;
    }
}

TEST_F(ModelDrawUv, ScrollWavesAndTheirCacheWithinOneTime) {
    vqd::gs_uv_record uv{};
    const float layer[8] = {0.5f, 0, 0, 0, 0.25f, 0, 0, 0};  // U and V speeds
    std::memcpy(uv.layers[1], layer, sizeof layer);
    const float wave[4] = {2.0f, 1.0f, 0.25f, 0.0f};  // amplitude, offset, frequency, phase
    std::memcpy(uv.wave_a, wave, sizeof wave);
    std::memcpy(uv.wave_b, wave, sizeof wave);
    uv.mode = 1u << 6;
    vqd::gs_mesh_record m{};
    m.flags = (1u << 1) | (1u << 6) | (1u << 8);
    m.uv = &uv;
    at(3.0f);
    vqd::gs_mesh_update_uv_animation(&m);
    float r[8];
    registers(r);
    EXPECT_FLOAT_EQ(r[2], 0.5f);   // frac(1.5)
    EXPECT_FLOAT_EQ(r[3], 0.75f);  // frac(0.75)
    // cos(2 pi frac(0.75)) = 0: the waves are their offset.
    EXPECT_NEAR(r[6], 1.0f, 1e-4f);
    EXPECT_NEAR(r[7], 1.0f, 1e-4f);
    // Wave A without its mode bit is 1 whatever its parameters; wave B does not look at the mode.
    uv.mode = 0;
    uv.wave_a[1] = 5.0f;
    uv.wave_b[1] = 5.0f;
    vqd::gs_mesh_update_uv_animation(&m);
    registers(r);
    EXPECT_EQ(r[6], 1.0f);
    EXPECT_NEAR(r[7], 5.0f, 1e-4f);
    // A second mesh with the same parameters reads the cached values: the registers stay unwritten.
    vqd::gs_mesh_record twin = m;
    c_->vs_bank_dirty = 0;
    vqd::gs_mesh_update_uv_animation(&twin);
    EXPECT_EQ(c_->vs_bank_dirty & kUvBlock, 0u);
}

TEST_F(ModelDrawUv, WaveValueIsTheBaseWithoutItsModeBit) {
    vqd::gs_uv_record uv{};
    vqd::gs_mesh_record m{};
    m.wave_base = 2.0f;
    m.wave_scale = 3.0f;
    m.wave_offset = 1.0f;
    m.wave_frequency = 0.5f;
    EXPECT_EQ(vqd::gs_mesh_wave_value(&m), 2.0f);  // no UV record
    m.uv = &uv;
    EXPECT_EQ(vqd::gs_mesh_wave_value(&m), 2.0f);  // mode bit 8 clear
    uv.mode = 1u << 8;
    at(0.0f);
    EXPECT_NEAR(vqd::gs_mesh_wave_value(&m), 2.0f * (1.0f * 3.0f + 1.0f), 1e-4f);  // cos 0 = 1
    at(1.0f);                                                                     // half a turn: cos = -1
    EXPECT_NEAR(vqd::gs_mesh_wave_value(&m), 2.0f * (0.0f * 3.0f + 1.0f), 1e-4f);
}

}  // namespace
