// Shared set-up of the layout toolkit's tests: the 2-D batch on a 16:9 display, an action manager (its frame
// length and pause state drive the play states), and a helper that loads and builds a one-project layout.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"

class CseTest : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        layout.reset();
        projects.reset();
        g_pActionManager = nullptr;
        ClearSubmittedSpriteCommands();
    }
    // Mounts the projects; the first one named is loaded and built (shown or not).
    CCSEObjAll* Load(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> files, int32_t show = 1) {
        layout.reset();
        projects.reset();  // the file system of the last projects stops first
        projects = std::make_unique<zelk_test::CseProjects>(files);
        layout = std::make_unique<CCSEObjAll>(files.front().first.c_str(), 0);
        EXPECT_TRUE(zelk_test::CseProjects::Build(*layout, show));
        return layout.get();
    }
    CCSEObjAll* Load(const zelk_test::CsbProjectSpec& spec, int32_t show = 1) { return Load({{"pjs_test", spec}}, show); }
    // The quads the frame's play states queue on layer 0 (the list is emptied first).
    std::vector<zelk_test::DrawnQuad> Drawn(int32_t layer = 0) {
        batch.clear();
        CSEQueueLayouts(layer);
        return zelk_test::batched_quads();
    }
    static void Frames(int n) { zelk_test::CseProjects::Frames(n); }

    CActionManager manager;
    zelk_test::ScopedBatchList batch;
    std::unique_ptr<zelk_test::CseProjects> projects;
    std::unique_ptr<CCSEObjAll> layout;
};
