// The second gallery's title scene: the title player above the ground, the circling camera at a random
// side and size, the record's frame without a player, and a title that cannot get its camera.
#include "src/minigame/31Shooting2/shooting2_title.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/render_target/render_target.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/random15_pin.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

float Distance(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

TEST(Shooting2Title, TwoTitlesCircleFromDifferentSidesAndNeverBelowTheGun) {
    mg_camera_test::CameraWorld world;
    zelk_test::Random15Pin pin(5);
    MGShooting2ObjList list;
    float eyes[2][3] = {}, sizes[2] = {};
    for (int32_t t = 0; t < 2; ++t) {
        MGShooting2Title* title = MGShooting2Title::Create();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->m_phase, 1);
        EXPECT_EQ(title->m_request, 1);
        ASSERT_NE(title->m_player, nullptr);
        MGShooting2CamTitlePlayer* cam = title->m_camera;
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->m_player, title->m_player);
        const float* q = title->m_player->m_frame + 12;
        EXPECT_EQ(q[1], 2.0f) << "two above the ground's top";
        EXPECT_NEAR(Distance(cam->m_eye, q), 1.0f, 1e-5f);
        EXPECT_GT(cam->m_eye[1], q[1]);
        EXPECT_GE(cam->m_size, 0.15f);
        EXPECT_LE(cam->m_size, 0.6f);
        EXPECT_NEAR(cam->m_target[2], q[2] - 0.2f, 1e-6f) << "a fifth of a unit against the back row";
        EXPECT_NEAR(cam->GetFov(), std::atan2(cam->m_size, Distance(cam->m_target, cam->m_eye)), 1e-4f);
        for (int32_t i = 0; i < 3; ++i) eyes[t][i] = cam->m_eye[i];
        sizes[t] = cam->m_size;
        MGShooting2Title::Destroy(title);
        EXPECT_TRUE(list.IsEmpty());
    }
    EXPECT_GT(Distance(eyes[0], eyes[1]), 1e-3f);
    EXPECT_NE(sizes[0], sizes[1]);
}

TEST(Shooting2Title, TheCameraKeepsCirclingAfterTheConfirm) {
    mg_camera_test::CameraWorld world;
    zelk_test::Random15Pin pin(11);
    MGShooting2ObjList list;
    MGShooting2Title* title = MGShooting2Title::Create();
    ASSERT_NE(title, nullptr);
    title->m_phase = 2;
    MGShooting2CamTitlePlayer* cam = title->m_camera;
    const float* q = title->m_player->m_frame + 12;
    const float target[3] = {cam->m_target[0], cam->m_target[1], cam->m_target[2]};
    float start[3] = {cam->m_eye[0], cam->m_eye[1], cam->m_eye[2]};
    for (int32_t i = 0; i < 60; ++i) cam->Update();
    EXPECT_NEAR(Distance(cam->m_eye, q), 1.0f, 1e-4f) << "on the unit sphere around the gun";
    // About a radian every 600 frames: 60 frames move the eye about a tenth of a unit.
    EXPECT_NEAR(Distance(cam->m_eye, start), 0.1f, 0.02f);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(cam->m_target[i], target[i]) << "the look-at stays";
    EXPECT_NEAR(cam->GetFov(), std::atan2(cam->m_size, Distance(cam->m_target, cam->m_eye)), 1e-3f);
    MGShooting2Title::Destroy(title);
}

TEST(Shooting2Title, WithoutAPlayerTheFrameIsTheIdentityAndWithoutACameraNoTitle) {
    MGShooting2Title bare;
    float frame[16];
    bare.GetPlayerMatrix(frame);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(frame[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    MGShooting2Title::Destroy(nullptr);
    // No camera manager: the record is not made and its title player goes with it.
    MGShooting2ObjList list;
    EXPECT_EQ(MGShooting2Title::Create(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    // A title player without a gun model draws nothing.
    MGShooting2TitlePlayer* player = MGShooting2TitlePlayer::Create();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_passMask, 1u << 6);
    zelk_test::recording_context rec;
    player->Draw(6);
    EXPECT_TRUE(rec.packets().empty());
    player->Destroy(1);
}

// A gun of two meshes: a strip bound by node 1 and a triangle list bound by the palette list (0, 2), each
// over its own index range of the model's one vertex buffer.
class TitleGun final : public IStagePartMesh {
public:
    TitleGun() {
        model_.nodes = nodes_;
        model_.node_count = 3;
        model_.meshes = meshes_;
        model_.mesh_count = 2;
        model_.parts = parts_;
        model_.part_count = 1;
        model_.bone_remap = remap_;
        model_.bone_remap_count = 3;
        model_.bone_remap_width = 1;
        model_.vertex_buffers = buffers_;
        model_.vertex_buffer_count = 1;
        model_.index_buffer = &ib_;
        ib_.reference_count = 1;
        ib_.count = 400;
        vb_.index_buffer = &ib_;
        for (vqd::cgs_model_node& n : nodes_) n.vectors[1][3] = 1.0f;  // at rest: no offset, no turn
        Mesh(0, 5, 1, nullptr, 0, 30);
        Mesh(1, 4, 0, remap_, 200, 60);
    }
    uint32_t AttributeWord() const override { return 0x11; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0x11; }
    // Its one part is both meshes, drawn as the stage mesh draws a section: under the world matrix in force,
    // which is kept for the test to compare against.
    void DrawPartItems(uint32_t) override {
        litWorlds.emplace_back(vqd::gs_thread_draw_record().last_world, vqd::gs_thread_draw_record().last_world + 16);
        for (const vqd::cgs_model_mesh& m : meshes_)
            vqd::gs_draw_indexed_vb(&vb_, m.topology == 5 ? 1 : 0, m.index_count, m.first_index, 0, 0);
    }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = 0.0f, half[i] = 1.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model_); }

    std::vector<std::vector<float>> litWorlds;  // the world matrix of each lit draw of the part

private:
    void Mesh(int i, uint8_t topology, uint16_t node, const uint8_t* list, uint32_t first, uint32_t count) {
        vqd::cgs_model_mesh& m = meshes_[i];
        m.index = uint16_t(i);
        m.topology = topology;
        m.node = node;
        m.bone_remap = list;
        m.vertex_count = 20;
        m.first_index = first;
        m.index_count = count;
    }
    vqd::cgs_model model_{};
    vqd::cgs_model_node nodes_[3]{};
    vqd::cgs_model_mesh meshes_[2]{};
    vqd::cgs_model_part parts_[1]{};
    uint8_t remap_[3] = {2, 0, 2};
    vqd::cgs_vertex_buffer vb_{};
    vqd::cgs_vertex_buffer* buffers_[1] = {&vb_};
    vqd::cgs_index_buffer ib_{};
};

// The keys a draw packet ran with, the packets carrying only what changed since the one before.
struct TitleDrawState {
    uint32_t kind;
    uint64_t raster, blend, depth;
    const vqd::cpacket* packet;
};

std::vector<TitleDrawState> TitleDraws(const zelk_test::recording_context& rec) {
    std::vector<TitleDrawState> out;
    TitleDrawState now{};
    for (const vqd::cpacket* p : rec.packets()) {
        const uint32_t kind = vqd::gs_packet_kind_of(p);
        if (kind != vqd::kPacketDrawUp && kind != vqd::kPacketDrawIndexedVb) continue;
        const auto* b = reinterpret_cast<const vqd::cpacket_base*>(p);
        if ((p->state_mask & 1) != 0) now.raster = b->raster_key;
        if ((p->state_mask & 2) != 0) now.blend = b->blend_key;
        if ((p->state_mask & 4) != 0) now.depth = b->depth_stencil_key;
        now.kind = kind;
        now.packet = p;
        out.push_back(now);
    }
    return out;
}

TEST(Shooting2Title, TheCompositeDrawsTheStripedGunIntoItsTargetAndAddsItOverTheScreen) {
    zelk_test::ScopedGraphics graphics;
    RenderTargetCreate();
    {
        MGShooting2Resource res;
        res.Load();
        ASSERT_NE(res.m_stripeTexture, -1);
        TitleGun gun;
        res.m_stageMesh3 = &gun;  // what the stage's gun model load leaves
        MGShooting2ObjList list;
        MGShooting2TitlePlayer* player = MGShooting2TitlePlayer::Create();
        ASSERT_NE(player, nullptr);
        zelk_test::recording_context rec;
        const int32_t before = CRenderTarget::Select(kRenderTargetMain);
        // The lit draw before it in the pass poses the gun; the composite draws with what it left.
        MGShooting2DrawLitModel(player->m_model, player->m_frame);
        vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
        r = {};
        rec.clear();
        player->DrawComposite();

        // Step 1: the offscreen target is cleared to black before the gun goes in.
        const std::vector<const vqd::cpacket*> packets = rec.packets();
        size_t clear = packets.size();
        for (size_t i = 0; i < packets.size() && clear == packets.size(); ++i)
            if (vqd::gs_packet_kind_of(packets[i]) == vqd::kPacketClear) clear = i;
        ASSERT_LT(clear, packets.size());
        const auto* c = reinterpret_cast<const vqd::cpacket_cmd_clear*>(packets[clear]);
        EXPECT_EQ(c->flags, 1u);
        EXPECT_EQ(c->colour, 0u);
        // Target switches: into the offscreen target before the clear, back out before the quad.
        std::vector<size_t> binds;
        for (size_t i = 0; i < packets.size(); ++i)
            if (vqd::gs_packet_kind_of(packets[i]) == vqd::kPacketRtBindTex) binds.push_back(i);
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_LT(binds[0], clear);
        EXPECT_EQ(reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(packets[binds[0]])->target,
                  uint32_t(CRenderTarget::GetTextureId(MGShooting2TitlePlayer::kCompositeTarget)));

        // Step 3: every section of the gun, by its node or its palette list, then the screen quad.
        EXPECT_EQ(r.world_sets, 1u) << "the strip's node matrix is the lit gun's, still in force; then the quad's";
        EXPECT_EQ(r.palette_uploads, 1u);
        ASSERT_EQ(r.last_palette_count, 2u);
        EXPECT_EQ(r.last_palette_nodes[0], 0);
        EXPECT_EQ(r.last_palette_nodes[1], 2);
        const std::vector<TitleDrawState> draws = TitleDraws(rec);
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_GT(draws[0].packet, packets[clear]);
        const auto* strip = reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(draws[0].packet);
        const auto* list_draw = reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(draws[1].packet);
        ASSERT_EQ(draws[0].kind, vqd::kPacketDrawIndexedVb);
        ASSERT_EQ(draws[1].kind, vqd::kPacketDrawIndexedVb);
        EXPECT_EQ(strip->start_index, 0u);
        EXPECT_EQ(strip->index_count, 30u);
        EXPECT_EQ(list_draw->start_index, 200u);
        EXPECT_EQ(list_draw->index_count, 60u);
        ASSERT_EQ(draws[2].kind, vqd::kPacketDrawUp);
        EXPECT_GT(packets[binds[1]], draws[1].packet);
        EXPECT_LT(packets[binds[1]], draws[2].packet);

        // Steps 2 and 4: the gun went in opaque, depth-tested, culled; the quad goes over additively with
        // no depth and no culling. The keys are the context's own for those settings.
        vqd::render_context* ctx = rec.context();
        auto keys = [&](uint32_t depth, uint32_t blend, uint32_t cull) {
            effect_draw::SetDepthMode(depth);
            effect_draw::SetBlendPreset(blend);
            effect_draw::SetCullMode(cull);
            return TitleDrawState{0, ctx->raster_key, ctx->blend_key, ctx->depth_stencil_key, nullptr};
        };
        EXPECT_EQ(ctx->draw_params[2], 0u) << "material word 0";
        EXPECT_EQ(ctx->ps_textures[0], uint32_t(CRenderTarget::GetTextureId(MGShooting2TitlePlayer::kCompositeTarget)));
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(r.last_world[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        const TitleDrawState gunState = keys(0, 0, 0), quadState = keys(3, 2, 2);
        for (size_t d = 0; d < 2; ++d) {
            EXPECT_EQ(draws[d].depth, gunState.depth) << d;
            EXPECT_EQ(draws[d].blend, gunState.blend) << d;
            EXPECT_EQ(draws[d].raster, gunState.raster) << d;
        }
        EXPECT_EQ(draws[2].depth, quadState.depth);
        EXPECT_EQ(draws[2].blend, quadState.blend);
        EXPECT_EQ(draws[2].raster, quadState.raster);
        EXPECT_NE(gunState.depth, quadState.depth);

        // Step 5: one quad over the whole screen it returned to, texture corners on the screen corners.
        const float w = ctx->transform.screen_size_2d.v[0], h = ctx->transform.screen_size_2d.v[1];
        ASSERT_GT(w, 0.0f);
        ASSERT_GT(h, 0.0f);
        const std::vector<zelk_test::recorded_draw> quads = rec.draws();
        ASSERT_EQ(quads.size(), 1u);
        ASSERT_EQ(quads[0].count, 4u);
        ASSERT_EQ(quads[0].stride, 5 * sizeof(float));
        const float* v = reinterpret_cast<const float*>(quads[0].vertices.data());
        const float want[4][5] = {{0, 0, 0, 0, 0}, {w, 0, 0, 1, 0}, {w, h, 0, 1, 1}, {0, h, 0, 0, 1}};
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(v[5 * k + i], want[k][i]) << k << "," << i;
        // The target in force before the draw is current again.
        EXPECT_EQ(CRenderTarget::Select(before), kRenderTargetMain);
        player->Destroy(1);
        r = {};
    }
    RenderTargetDestroy();
}

TEST(Shooting2Title, TheStripedCopyTakesTheLitGunsPose) {
    zelk_test::ScopedGraphics graphics;
    RenderTargetCreate();
    {
        MGShooting2Resource res;
        res.Load();
        TitleGun gun;
        res.m_stageMesh3 = &gun;
        MGShooting2ObjList list;
        MGShooting2TitlePlayer* player = MGShooting2TitlePlayer::Create();
        ASSERT_NE(player, nullptr);
        // A gun turned a quarter about y, away from the origin: its pose is nothing the scratch held before.
        const float frame[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 5, -7, 1};
        std::memcpy(player->m_frame, frame, sizeof frame);
        zelk_test::recording_context rec;
        vqd::gs_matrix44* scratch = vqd::gs_node_scratch();  // the render context's, which the draws use
        ASSERT_NE(scratch, nullptr);
        for (int32_t n = 0; n < 3; ++n)
            for (float& f : scratch[n]) f = 9.0f;  // whatever another model left
        vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
        r = {};
        player->Draw(MGShooting2TitlePlayer::kPass);
        ASSERT_EQ(gun.litWorlds.size(), 1u);
        const std::vector<float>& lit = gun.litWorlds[0];
        EXPECT_FLOAT_EQ(lit[0], 0.0f);
        EXPECT_FLOAT_EQ(lit[2], -0.2f);  // a fifth of the size
        EXPECT_FLOAT_EQ(lit[13], 5.0f);
        // The strip's node and the list's palette nodes hold the lit draw's matrix, transposed as the
        // section uploads read it.
        for (int32_t n = 0; n < 3; ++n)
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t col = 0; col < 4; ++col)
                    EXPECT_FLOAT_EQ(scratch[n][4 * row + col], lit[4 * col + row]) << n << ":" << row << "," << col;
        // The list section's palette went up from that pose as the node builder gave it: staged as the first
        // three rows of the transposed lit matrix, each ending in its translation.
        ASSERT_EQ(r.last_palette_count, 2u);
        const vqd::render_context* ctx = rec.context();
        for (int32_t k = 0; k < 2; ++k)
            for (int32_t row = 0; row < 3; ++row)
                for (int32_t col = 0; col < 4; ++col)
                    EXPECT_FLOAT_EQ(ctx->palette_rows[3 * k + row][col], lit[4 * col + row]) << k << ":" << row;
        EXPECT_FLOAT_EQ(ctx->palette_rows[1][3], 5.0f) << "the y translation reaches the registers";
        // The lit gun, its striped copy's two sections, then the screen quad.
        EXPECT_EQ(TitleDraws(rec).size(), 5u);
        player->Destroy(1);
        r = {};
    }
    RenderTargetDestroy();
}

}  // namespace
