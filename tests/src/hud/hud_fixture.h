// Shared set-up of the HUD tests: an action manager, the 2-D batch on a 16:9 display, the HUD's layout
// projects mounted where the toolkit loads them, and the shared font; frames that load what was asked for,
// update the actions and step the layouts, and the quads one action draws.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/hud_actions.h"

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pFont = nullptr;
        g_pActionManager = nullptr;
        ClearSubmittedSpriteCommands();
    }
    // The action of an id as its factory makes it.
    template <class T>
    T* Create(int32_t id) {
        return dynamic_cast<T*>(CreateAction(id, nullptr));
    }
    // One frame of an action: what it asked for loads, it updates, and the layouts step.
    static void Frame(CActionBase* action, int n = 1) {
        for (int i = 0; i < n; ++i) {
            zelk_test::CseProjects::Pump();
            action->Update();
            zelk_test::CseProjects::Frames(1);
        }
    }
    // What an action draws through its draw nodes (the layouts' quads are not included).
    std::vector<zelk_test::DrawnQuad> Drawn(CActionBase* action) {
        batch.clear();
        action->Draw();
        return zelk_test::batched_quads();
    }

    CActionManager manager;
    zelk_test::ScopedBatchList batch;
    zelk_test::CseProjects projects{zelk_test::HudProjectSpecs()};
    CFont font;
};
