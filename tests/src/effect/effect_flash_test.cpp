/*
 * The tests make flashes through AddFlash, step them by calling IsActive on the flash manager once
 * per frame, and watch them from outside through handles that read null once their flash is gone.
 * Drawing is checked separately by calling RunPass, first against a recording context for draws
 * and shader constants, then against the packet stream for the order of targets. The flash manager
 * exists only after a request was accepted, so GetInstance is used after a successful AddFlash.
 */
#include "src/effect/effect_flash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <string>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "port/display_info_request.h"
#include "src/action/action_manager.h"
#include "src/render_target/render_target.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/src/effect/render_target_pass_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_flash_test {

class FlashTest : public ::testing::Test {
public:
    // Each test gets its own action manager behind the global pointer. One test expects
    // GetInstance to be null when no flash was made, so nothing may carry over from an earlier
    // test.
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
    }
    void TearDown() override {
        // The actions are destroyed while the global still points at their manager; only then is
        // it deleted and the earlier pointer put back.
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
    }
    // Static and public because FlashPassTest, which has a different base fixture, builds its
    // requests here too.
    static FlashRequest Request(float life, float size = 2.0f) {
        FlashRequest r;
        r.life = life;
        r.size = size;
        r.position[2] = -4.0f;
        const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        std::memcpy(r.colour, colour, sizeof colour);
        return r;
    }
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
};

TEST_F(FlashTest, AFlashFadesLinearlyAndItsHandleReadsNullInTheFrameItDies) {
    FlashHandle handle;
    EffectFlash* f = EffectFlashMngr::AddFlash(&handle, Request(10.0f));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(handle.Get(), f);
    EffectFlashMngr* m = EffectFlashMngr::GetInstance();
    // IsActive is a step, not a plain query: each call ages the flashes by one frame. After 5 of
    // 10 frames the factor is 1 - 5/10 = 0.5, so the colour 1, 0.5, 0, 1 reads 0.5, 0.25, 0, 0.5.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m->IsActive(), 1);
    EXPECT_NEAR(f->colour[0], 0.5f, 1e-6f);
    EXPECT_NEAR(f->colour[1], 0.25f, 1e-6f);
    EXPECT_NEAR(f->colour[3], 0.5f, 1e-6f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->IsActive(), 1) << "frame " << 6 + i;
    EXPECT_NE(handle.Get(), nullptr);
    // From this call on only the handle is asked; f may no longer be read, since its flash has
    // ended.
    EXPECT_EQ(m->IsActive(), 0) << "dies in the tenth frame; the manager may go";
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(FlashTest, TyingAHandleAgainUntiesItFromItsOldFlashAndAGoneHandleLeavesNoDanglingLink) {
    FlashHandle handle;
    EffectFlash* first = EffectFlashMngr::AddFlash(&handle, Request(3.0f));
    EffectFlash* second = EffectFlashMngr::AddFlash(&handle, Request(20.0f));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(handle.Get(), second);
    EXPECT_TRUE(first->handles.empty()) << "the old flash no longer points at the handle";
    {
        // The inner scope ends the handle's life before its flash's. Its destructor has to take it
        // out of the flash's list, or the list would keep a pointer to a dead stack object.
        FlashHandle shortLived;
        shortLived.TieTo(first);
        EXPECT_FALSE(first->handles.empty());
    }
    EXPECT_TRUE(first->handles.empty());
    EffectFlashMngr* m = EffectFlashMngr::GetInstance();
    // Three steps use up the first flash's life of 3, while the second still has 17 of its 20
    // frames.
    for (int i = 0; i < 3; ++i) m->IsActive();  // the first dies without touching a gone handle
    EXPECT_EQ(handle.Get(), second);
}

TEST_F(FlashTest, RequestsThatCouldNeverShowOrEndAreRefused) {
    const struct {
        float life;
        float size;
    } rows[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {INFINITY, 1.0f}, {NAN, 1.0f}, {5.0f, 0.0f}, {5.0f, NAN}};
    // NaN needs its own rows because every ordered comparison with it is false, so a test such as
    // life <= 0 alone would let it through.
    for (const auto& row : rows) {
        FlashHandle handle;
        EXPECT_EQ(EffectFlashMngr::AddFlash(&handle, Request(row.life, row.size)), nullptr) << row.life << " " << row.size;
        EXPECT_EQ(handle.Get(), nullptr);
    }
    EXPECT_EQ(EffectFlashMngr::GetInstance(), nullptr) << "no manager was made for them";
    // A light element with fade rate 0 would never end.
    FlashHandle handle;
    const float position[3] = {0, 0, 0};
    const uint8_t bytes[4] = {255, 0, 0, 255};
    EXPECT_EQ(AddLightElementFlash(&handle, 2.0f, 0.0f, 1.0f, position, bytes), nullptr);
    EffectFlash* f = AddLightElementFlash(&handle, 2.0f, -0.5f, 1.0f, position, bytes);
    ASSERT_NE(f, nullptr);
    // A strength of 2 that falls by 0.5 a frame reaches zero after 2 / 0.5 = 4 frames. The byte
    // 255 scales to 1, so red starts at 1 * 2 = 2.
    EXPECT_FLOAT_EQ(f->life, 4.0f);
    EXPECT_FLOAT_EQ(f->colour[0], 2.0f);
}

TEST_F(FlashTest, EachFlashDrawsOneQuadWithItsViewSpaceConstants) {
    FlashHandle a, b;
    ASSERT_NE(EffectFlashMngr::AddFlash(&a, Request(10.0f, 2.0f)), nullptr);
    ASSERT_NE(EffectFlashMngr::AddFlash(&b, Request(10.0f, 0.5f)), nullptr);
    zelk_test::recording_context rec;
    // A reference into the context itself, so these writes are what the pass reads; they must come
    // before RunPass.
    vqd::matrix4& view = rec.context()->transform.view;
    std::memset(&view, 0, sizeof view);
    view.m[0][0] = view.m[1][1] = view.m[2][2] = view.m[3][3] = 1.0f;
    view.m[3][0] = 1.0f;  // the view moves x by 1
    EffectFlashMngr::GetInstance()->RunPass(9);
    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].stride, 12u);
    EXPECT_EQ(draws[0].count, 4u);
    // The last flash drawn is the oldest (size 2): its constants are what remain.
    const vqd::float4* r = &rec.context()->vs_registers[224];
    // The translation sits in the fourth row, so the flash at z = -4 lands at x = 0 + 1 = 1 in
    // view space and keeps its depth.
    EXPECT_FLOAT_EQ(r[0].v[0], 1.0f);
    EXPECT_FLOAT_EQ(r[0].v[2], -4.0f);
    EXPECT_FLOAT_EQ(r[0].v[3], 17.0f);
    EXPECT_FLOAT_EQ(r[1].v[1], 4.0f);
    EXPECT_FLOAT_EQ(r[2].v[3], 0.35f / 4.0f);
}

// The pass on the headless backend with the real render-target table, read back as the targets bound in
// order, each with the draws made into it (vertex count x stride).
class FlashPassTest : public RenderTargetPassTest {
protected:
    static std::string TargetName(uint32_t texture) {
        for (int32_t id : {kFlashSceneCopyTarget, kFlashTarget, 2, kRenderTargetMain})
            if (CRenderTarget::GetTextureId(id) == int32_t(texture)) return std::to_string(id);
        // A texture outside the four listed targets becomes "?", which matches no expected entry
        // and so fails the comparison.
        return "?";
    }
    template <typename F>
    std::vector<std::string> Record(F f) {
        const uint8_t* start = c_->cursor;
        f();
        // Pending immediate vertices are flushed before the stream is walked, so that the last
        // draw is part of it.
        vqd::gs_flush_immediate(0);
        std::vector<std::string> out;
        for (const uint8_t* at = start; at < c_->cursor;) {
            const auto* p = reinterpret_cast<const vqd::cpacket*>(at);
            const uint32_t kind = vqd::gs_packet_kind_of(p);
            if (kind == vqd::kPacketRtBindTex)
                out.push_back("rt " + TargetName(reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(p)->target));
            if (kind == vqd::kPacketDrawUp) {
                const auto* d = reinterpret_cast<const vqd::cpacket_draw_up*>(p);
                out.push_back(std::to_string(d->vertex_count) + "x" + std::to_string(d->base.vertex_stride));
            }
            // A zero offset marks the last packet. Without this check the loop would stay on the
            // same packet forever.
            if (p->next_offset == 0) break;
            at += p->next_offset;
        }
        return out;
    }
};

// The scene as it stands is copied into target 11 once, the flashes draw into target 12, and the target
// that was current before the pass is current again after it, whichever it was.
TEST_F(FlashPassTest, ThePassCopiesTheSceneDrawsIntoItsTargetAndSelectsTheEarlierTargetAgain) {
    FlashHandle a, b;
    ASSERT_NE(EffectFlashMngr::AddFlash(&a, FlashTest::Request(10.0f, 2.0f)), nullptr);
    ASSERT_NE(EffectFlashMngr::AddFlash(&b, FlashTest::Request(10.0f, 0.5f)), nullptr);
    // Two different starting targets are tried, because a pass that simply selected the main
    // target at its end would pass with the main one alone.
    for (int32_t earlier : {kRenderTargetMain, 2}) {
        SCOPED_TRACE(earlier);
        CRenderTarget::Select(earlier);
        const std::string e = std::to_string(earlier);
        const std::vector<std::string> seen = Record([] { EffectFlashMngr::GetInstance()->RunPass(9); });
        // One three-vertex draw fills the copy, then each of the two flashes adds a four-vertex
        // quad to target 12. The flashes are not stepped between the rounds, so both rounds show
        // two quads.
        EXPECT_EQ(seen, (std::vector<std::string>{"rt 11", "3x20", "rt " + e, "rt 12", "4x12", "4x12", "rt " + e}));
        EXPECT_EQ(CRenderTarget::GetCurrent(), earlier);
    }
}

}  // namespace effect_flash_test
}  // namespace
