// A screen pass on the headless backend with the real render-target table: the tests read back the targets
// bound in order and what was drawn into each from the render context's packets.
#pragma once

#include <gtest/gtest.h>

#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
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
    vqd::render_context* c_ = nullptr;
    CActionManager actions_;
    CActionManager* previous_ = nullptr;
};
