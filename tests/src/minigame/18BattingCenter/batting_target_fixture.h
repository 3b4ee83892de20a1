// A batting board for the target, field and layout tests: the field, the resource with built marker
// layouts (three objects, three 10-frame animations each) and stand-in models, a sound recorder, the
// films on the headless movie kit and an empty collision world. Globals are saved and restored around each test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "src/cse/layout.h"
#include "src/mesh.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_film_player.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/minigame/18BattingCenter/batting_film_kit.h"
#include "tests/support/cse_projects.h"

namespace batting_test {

class BattingBoard : public ctt::CollisionWorldTest {
protected:
    void SetUp() override {
        ctt::CollisionWorldTest::SetUp();
        savedGlobals = g_Batting;
        g_Batting = MGBattingGlobals{};
        films = std::make_unique<BattingFilmKit>();
        BattingFilmKit::AddFilm("pitch_moto");
        BattingFilmKit::AddFilm("pitch_moto_wide");
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
                {"pjs_mg_batting_target01", BingoProject()},
                {"pjs_mg_batting_target_hr01", zelk_test::simple_csb(3, 3, 10)}});
        resource = std::make_unique<MGBattingResource>();
        for (int32_t i = 0; i < kBattingMarkerCount; ++i) {
            markers[i] = std::make_unique<CCSEObjAll>(i < 9 ? "pjs_mg_batting_target01" : "pjs_mg_batting_target_hr01", 0);
            ASSERT_TRUE(zelk_test::CseProjects::Build(*markers[i])) << i;
            resource->markers[i] = markers[i].get();
            resource->markerTextures[i] = 100 + i;
        }
        // Meshes without a loaded model: the code under test only hands them on.
        for (CMesh*& m : resource->bonusModels) m = MeshWithoutModel();
        for (CMesh*& m : resource->boardModels) m = MeshWithoutModel();
        sound = std::make_unique<MGBattingSound>();
        field = std::make_unique<MGBattingField>();
    }
    void TearDown() override {
        field.reset();
        sound.reset();
        resource.reset();
        meshes.clear();
        for (auto& m : markers) m.reset();
        projects.reset();
        films.reset();
        g_Batting = savedGlobals;
        ctt::CollisionWorldTest::TearDown();
    }
    // The bingo cell's marker: its object 2 holds the digit nodes 2-10 and 12-20 of sibling 0.
    static zelk_test::CsbProjectSpec BingoProject() {
        zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(3, 3, 10);
        std::vector<int> digits;
        for (int k = 0; k <= 8; ++k) digits.push_back(2 + k), digits.push_back(12 + k);
        zelk_test::CsbObjectSpec tree = zelk_test::csb_tree(digits, kCsbNodePicture, 10);
        tree.anims = spec.objects[2].anims;
        spec.objects[2] = tree;
        return spec;
    }
    CMesh* MeshWithoutModel() {
        meshes.push_back(std::make_unique<CMesh>(static_cast<vqd::cgs_model*>(nullptr)));
        return meshes.back().get();
    }

    // Advances the markers' animations by n frames.
    static void MarkerFrames(int n) { zelk_test::CseProjects::Frames(n); }

    // A vertical wall across x and y at depth z (collision filter 64 included), facing +z.
    uint32_t AddWall(float z, float half = 30.0f) {
        const std::vector<std::array<float, 3>> v = {
            {-half, -half, z}, {half, -half, z}, {-half, half, z}, {half, half, z}};
        return add_set(zelk_test::write_kctd(zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}}, {})));
    }

    MGBattingGlobals savedGlobals;
    std::unique_ptr<BattingFilmKit> films;
    std::unique_ptr<zelk_test::CseProjects> projects;
    std::array<std::unique_ptr<CCSEObjAll>, kBattingMarkerCount> markers;
    std::unique_ptr<MGBattingResource> resource;
    std::unique_ptr<MGBattingSound> sound;
    std::unique_ptr<MGBattingField> field;
    std::vector<std::unique_ptr<CMesh>> meshes;
};

// A rectangle target in board coordinates (identity placement unless given).
inline MGBattingTargetDesc BoardDesc(int32_t number, float depth, float x0, float y0, float x1, float y1,
                                     int32_t priority = 2) {
    MGBattingTargetDesc d;
    d.number = number;
    d.depth = depth;
    d.priority = priority;
    d.slot = number >= 0 && number < 9 ? number : 9;
    d.rects[0][0] = x0, d.rects[0][1] = y0, d.rects[0][2] = x1, d.rects[0][3] = y1;
    d.movieRect[2] = d.movieRect[3] = 1.0f;
    return d;
}

}  // namespace batting_test
