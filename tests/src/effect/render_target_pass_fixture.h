// A screen pass on the headless backend with the real render-target table: the tests read back the targets
// bound in order and what was drawn into each from the render context's packets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "port/display_info_request.h"
#include "src/action/action_manager.h"
#include "src/render_target/render_target.h"
#include "tests/engine/gs/render_fixture.h"

class RenderTargetPassTest : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        c_ = vqd::gs_current_render_context();
        ASSERT_NE(c_, nullptr);
        Brix::record_display_size(1280, 720);
        RenderTargetDestroy();
        RenderTargetCreate();
        ASSERT_TRUE(CRenderTarget::Exists());
        previous_ = g_pActionManager;
        g_pActionManager = &actions_;
    }
    void TearDown() override {
        actions_.DestroyAll();
        g_pActionManager = previous_;
        RenderTargetDestroy();
        Brix::record_display_size(1920, 1080);
        RenderBackend::TearDown();
    }
    // Every target bound ("rt <id>", "rt ?" for a texture of no listed target) and frame-memory draw
    // ("<vertices>x<stride>") recorded since `start`, in order.
    std::vector<std::string> BindsAndDraws(const uint8_t* start) const {
        vqd::gs_flush_immediate(0);
        std::vector<std::string> out;
        for (const uint8_t* at = start; at < c_->cursor;) {
            const auto* p = reinterpret_cast<const vqd::cpacket*>(at);
            const uint32_t kind = vqd::gs_packet_kind_of(p);
            if (kind == vqd::kPacketRtBindTex) {
                const uint32_t texture = reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(p)->target;
                std::string name = "?";
                for (int32_t id : {kRenderTargetMain})
                    if (CRenderTarget::GetTextureId(id) == int32_t(texture)) name = std::to_string(id);
                for (int32_t id = 0; id < kRenderTargetCount && name == "?"; ++id)
                    if (CRenderTarget::GetTextureId(id) == int32_t(texture)) name = std::to_string(id);
                out.push_back("rt " + name);
            }
            if (kind == vqd::kPacketDrawUp) {
                const auto* d = reinterpret_cast<const vqd::cpacket_draw_up*>(p);
                out.push_back(std::to_string(d->vertex_count) + "x" + std::to_string(d->base.vertex_stride));
            }
            if (p->next_offset == 0) break;
            at += p->next_offset;
        }
        return out;
    }
    vqd::render_context* c_ = nullptr;
    CActionManager actions_;
    CActionManager* previous_ = nullptr;
};
