// A layout drawn into its own render texture, recorded on the headless backend: the texture is bound for
// the layout's quads and the target bound before comes back; the objects never reach the screen's batch.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/render_target/render_target.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"

namespace {
namespace layout_texture_test {

class LayoutTexture : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        c_ = vqd::gs_current_render_context();
        ASSERT_NE(c_, nullptr);
        g_pActionManager = &manager_;
        batch_ = std::make_unique<zelk_test::ScopedBatchList>();
    }
    void TearDown() override {
        layout_.reset();
        projects_.reset();
        batch_.reset();
        g_pActionManager = nullptr;
        RenderBackend::TearDown();
    }
    CCSEObjAll* Load(const zelk_test::CsbProjectSpec& spec) {
        projects_ = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_tex", spec}});
        layout_ = std::make_unique<CCSEObjAll>("pjs_tex", 0);
        EXPECT_TRUE(zelk_test::CseProjects::Build(*layout_, 1));
        return layout_.get();
    }
    // The packet kinds recorded while f runs, with the target of each texture bind (-1 for other kinds).
    struct Recorded {
        uint32_t kind;
        int64_t target;
    };
    template <typename F>
    std::vector<Recorded> Record(F f) {
        const uint8_t* start = c_->cursor;
        f();
        std::vector<Recorded> out;
        for (const uint8_t* at = start; at < c_->cursor;) {
            const auto* p = reinterpret_cast<const vqd::cpacket*>(at);
            const uint32_t kind = uint32_t(p->class_word & 0xFFFFFFFFu);
            const int64_t target = kind == vqd::kPacketRtBindTex
                                       ? int64_t(reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(p)->target)
                                       : -1;
            out.push_back({kind, target});
            if (p->next_offset == 0) break;
            at += p->next_offset;
        }
        return out;
    }

    vqd::render_context* c_ = nullptr;
    CActionManager manager_;
    std::unique_ptr<zelk_test::ScopedBatchList> batch_;
    std::unique_ptr<zelk_test::CseProjects> projects_;
    std::unique_ptr<CCSEObjAll> layout_;
};

TEST_F(LayoutTexture, TheLayoutIsDrawnIntoItsTextureBetweenBindingItAndRestoringTheTarget) {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(2);
    spec.width = 640;
    spec.height = 360;
    CCSEObjAll* layout = Load(spec);
    CRenderTexture* texture = layout->MakeRenderTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_GE(texture->m_colourId, 0);
    EXPECT_EQ(layout->MakeRenderTexture(), texture);  // made once
    EXPECT_EQ(texture->m_width, 640);
    EXPECT_EQ(texture->m_height, 360);
    // Under manual update and off the screen: neither the frame's pass nor the queue draws them.
    zelk_test::CseProjects::Frames(1);
    for (int32_t n = 0; n < layout->GetObjCount(); ++n) {
        EXPECT_TRUE(layout->GetObj(n)->IsDrawnToTexture());
        layout->GetObj(n)->Update();
    }
    batch_->clear();
    CSEQueueLayouts(0);
    EXPECT_TRUE(zelk_test::batched_quads().empty());

    // A target of the caller's is bound; the layout's draw goes to the texture and then back.
    CRenderTexture before(64, 64, kRenderTargetFormat, 0, 1, "before");
    ASSERT_GE(before.m_colourId, 0);
    vqd::gs_bind_render_target(before.m_colourId, 0);
    const uint64_t boundBefore = c_->bound_target_key;
    const std::vector<Recorded> packets = Record([&] { layout->DrawToRenderTexture(); });
    std::vector<size_t> binds;
    for (size_t i = 0; i < packets.size(); ++i)
        if (packets[i].kind == vqd::kPacketRtBindTex) binds.push_back(i);
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(packets[binds[0]].target, texture->m_colourId);
    EXPECT_EQ(packets[binds[1]].target, before.m_colourId);
    size_t draws = 0;
    for (size_t i = binds[0]; i < binds[1]; ++i) draws += packets[i].kind == vqd::kPacketDrawUp;
    EXPECT_GE(draws, 1u);  // both pictures drawn while the texture is bound
    EXPECT_EQ(c_->bound_target_key, boundBefore);
}

TEST_F(LayoutTexture, NothingIsDrawnBeforeTheLayoutIsBuiltOrWithoutATexture) {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(1);
    projects_ = std::make_unique<zelk_test::CseProjects>(
        std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_tex", spec}});
    CCSEObjAll unbuilt("pjs_tex", 0);
    EXPECT_EQ(unbuilt.MakeRenderTexture(), nullptr);
    const std::vector<Recorded> packets = Record([&] { unbuilt.DrawToRenderTexture(); });
    EXPECT_TRUE(packets.empty());
}

}  // namespace layout_texture_test
}  // namespace
