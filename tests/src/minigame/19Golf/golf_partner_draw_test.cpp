// What the computer golfer's turn draws: the play HUD's panels with her values, and in the world the
// impact-band arc of her error scale and the aim marker, each held back as her state asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"

#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/msg/scenario_state.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/cse_projects.h"
#include "tests/support/golf_layouts.h"
#include "tests/support/recording_context.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPartner;
using mng_golf::CGolfPlay;

// A stage mesh of one part that counts its draws.
class PartnerCountingMesh : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0x10000; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override { ++draws; }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    // The centre and half extents are all 0.5, so the box runs from 0 to 1 on each axis and is
    // never empty.
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = half[i] = 0.5f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    // One drawn part adds one, so a single pass over the mesh reads as 1. The two translucent
    // calls above add nothing.
    int32_t draws = 0;
};

// The vertex counts of the draws one call records.
template <typename F>
std::vector<uint32_t> DrawCounts(F draw) {
    // The recorder is made before draw runs and lives for this one call, so the counts hold
    // nothing from an earlier call.
    zelk_test::recording_context rec;
    draw();
    std::vector<uint32_t> counts;
    for (const zelk_test::recorded_draw& d : rec.draws()) counts.push_back(d.count);
    return counts;
}

// The arc and the marker are told apart by how they are drawn: the arc by its vertex count among
// the recorded draws, the marker by the draw counter of the first aim mesh.
TEST(GolfPartnerDraw, HerArcAndMarkerWaitForTheirHoldsAndThePutterShowsNoArc) {
    CGolfManager golf;
    auto* play = new CGolfPlay(nullptr);
    golf.m_play = play;
    play->m_manager = &golf;
    golf.m_hole = 1;
    PartnerCountingMesh meshes[5];
    for (int32_t i = 0; i < 5; ++i) play->m_aimMeshes[i] = &meshes[i];
    play->m_opponent = new CGolfPartner(mng_golf::kPartnerKindOpponent, 0, nullptr);
    CGolfPartner* her = play->m_opponent;
    her->m_play = play;
    her->m_camera = play->m_camera;
    // Drawn alone first, from the same error scale she will use, the arc gives the vertex count by
    // which it is recognised below. It must be exactly one draw, or arc[0] would not stand for the
    // whole arc.
    const std::vector<uint32_t> arc = DrawCounts([&] { play->DrawImpactBandArc(her->m_errorScale); });
    ASSERT_EQ(arc.size(), 1u);
    // A nonzero hudHold keeps back the arc and a nonzero guideHold the marker, independently of
    // each other. With both at zero her state and club still decide: preparing and putting show no
    // arc, and a ball in flight shows no marker.
    const struct {
        const char* what;
        CGolfPartner::Handler state;
        uint32_t club;
        int32_t hudHold, guideHold;
        int32_t arcs, markers;
    } cases[] = {
        {"turning the aim", &CGolfPartner::UpdateTurnToAim, 5, 0, 0, 1, 1},
        {"the arc held", &CGolfPartner::UpdateAddress, 5, 2, 0, 0, 1},
        {"the guides held", &CGolfPartner::UpdateAddress, 5, 0, 1, 1, 0},
        {"preparing", &CGolfPartner::UpdatePrepareShot, 5, 0, 0, 0, 1},
        {"a putt", &CGolfPartner::UpdateTurnToAim, 13, 0, 0, 0, 1},
        {"her ball in flight", &CGolfPartner::UpdateFollowBall, 5, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        // The meshes are shared by all cases, so the counters start again at zero for each.
        for (PartnerCountingMesh& m : meshes) m.draws = 0;
        her->m_updateHandler = c.state;
        her->m_drawHandler = &CGolfPartner::DrawShotHud;
        her->m_heldClub = her->m_club = c.club;
        her->m_hudHoldFrames = c.hudHold;
        her->m_guideHoldFrames = c.guideHold;
        // The mark is set before every case so that its value afterwards tells whether Draw used
        // it up. Club 5 leaves 0. Club 13 leaves 1, because a putt does not draw the swing gauge
        // that takes the mark.
        her->m_fullPower = 1;
        int32_t arcs = 0;
        for (uint32_t n : DrawCounts([&] { her->Draw(); }))
            if (n == arc[0]) ++arcs;
        EXPECT_EQ(arcs, c.arcs) << c.what;
        EXPECT_EQ(meshes[0].draws, c.markers) << c.what;
        EXPECT_EQ(her->m_fullPower, c.club == 13 ? 1 : 0) << "the swing gauge takes the full-power mark: " << c.what;
    }
    // The play is unhooked before it is deleted, because the manager lives on to the end of the
    // scope and would otherwise hold a dangling pointer.
    golf.m_play = nullptr;
    delete play;
    // Scenario flags are global state, so they are cleared here to keep this hole's areas out of
    // later tests.
    for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
}

TEST(GolfPartnerDraw, HerTurnShowsThePlayHudPanelsEachOfHerStatesAsks) {
    zelk_test::CseProjects projects{{{"pjs_golf_partner_hud_test", zelk_test::golf_hud_project()}}};
    CCSEObjAll layout{"pjs_golf_partner_hud_test", 0};
    ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
    CFont font;
    // The global now points at a local font, so it has to be null again before this test returns.
    g_pFont = &font;
    CGolfManager golf;
    auto* play = new CGolfPlay(nullptr);
    golf.m_play = play;
    play->m_manager = &golf;
    play->m_layout = &layout;
    golf.m_hole = 1;
    play->m_opponent = new CGolfPartner(mng_golf::kPartnerKindOpponent, 0, nullptr);
    CGolfPartner* her = play->m_opponent;
    her->m_play = play;
    her->m_camera = play->m_camera;
    her->m_hole = 1;
    // Two strokes are already counted. The stroke panel therefore reads 3 while the third is being
    // played or penalised, and 2 in the result, hole-out and give-up displays, which show the
    // count as it stands.
    her->m_strokes = 2;
    // HUD objects: 1 hole info, 2 wind, 3 club, 5 lie and spin, 6 ground, 7 shot distance, 9 stroke number,
    // 20 swing gauge, 22 result backdrop, 23 exact impact, 24 give-up, 34 out of bounds, 35 water, 36 putt gauge.
    const std::vector<int32_t> panels = {1, 2, 3, 5, 6, 7, 9, 20, 22, 23, 24, 34, 35, 36};
    const struct {
        const char* what;
        CGolfPartner::Handler draw, state;
        uint32_t club;
        std::vector<int32_t> shown;
        float strokeShown;
    } cases[] = {
        {"at address", &CGolfPartner::DrawShotHud, &CGolfPartner::UpdateAddress, 5, {1, 2, 3, 5, 9, 20}, 3},
        {"a putt", &CGolfPartner::DrawShotHud, &CGolfPartner::UpdateTurnToAim, 13, {1, 2, 3, 5, 9, 36}, 3},
        {"an exact impact in flight", &CGolfPartner::DrawShotHud, &CGolfPartner::UpdateFollowBall, 5, {1, 2, 3, 5, 9, 20, 22, 23}, 3},
        {"out of bounds", &CGolfPartner::DrawFollowHud, &CGolfPartner::UpdateOutOfBounds, 5, {1, 2, 3, 5, 7, 9, 22, 34}, 3},
        {"in water", &CGolfPartner::DrawFollowHud, &CGolfPartner::UpdateWaterDrop, 5, {1, 2, 3, 5, 7, 9, 22, 35}, 3},
        {"the ball at rest", &CGolfPartner::DrawResultHud, &CGolfPartner::UpdateShotResult, 5, {3, 5, 6, 7, 9}, 2},
        {"holed", &CGolfPartner::DrawHoleOutHud, &CGolfPartner::UpdateHoleDone, 5, {3, 5, 9, 22}, 2},
        {"given up", &CGolfPartner::DrawGiveUpHud, &CGolfPartner::UpdateGiveUp, 5, {3, 5, 9, 22, 24}, 2},
    };
    for (const auto& c : cases) {
        her->m_drawHandler = c.draw;
        her->m_updateHandler = c.state;
        her->m_heldClub = her->m_club = c.club;
        // Zero is an exact impact. It is set for every case, yet object 23 is expected only in the
        // row for the ball in flight, so the state must gate that panel as well as the value.
        her->m_impact = 0.0f;
        her->m_ball->m_groundKind = mng_golf::GroundFairway;
        play->DrawPartnerTurn();
        for (int32_t n : panels) {
            // A panel counts as shown only when it is neither hidden nor held. Every listed object
            // is checked in every case, so a panel left over from the previous case fails too.
            const bool expected = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
            CSEObj* o = layout.GetObj(n);
            EXPECT_EQ(!o->IsHidden() && (o->m_flags & kCseHeld) == 0, expected) << c.what << ": object " << n;
        }
        EXPECT_EQ(zelk_test::golf_node_frame(layout.GetObj(9), 7), c.strokeShown) << c.what;
        EXPECT_EQ(zelk_test::golf_node_frame(layout.GetObj(3), 11), float(c.club)) << c.what << ": her club";
    }
    // A full-power swing planned shows the gauge's full-power animation on the next frame only.
    her->m_drawHandler = &CGolfPartner::DrawShotHud;
    her->m_updateHandler = &CGolfPartner::UpdateAddress;
    her->m_heldClub = her->m_club = 5;
    CSEObj* gauge = layout.GetObj(20);
    for (int32_t fullPower : {1, 0}) {
        // The animation is put back to 0 before each pass. Without this, the 3 chosen in the first
        // pass would still be there in the second and look like a new choice.
        gauge->SetAnim(0, kCseAnimRawIndex);
        her->m_fullPower = fullPower;
        play->DrawPartnerTurn();
        EXPECT_EQ(gauge->m_animIndex, fullPower == 1 ? 3 : 0) << fullPower;
        // Drawing clears the mark, which is what limits the full-power animation to one frame.
        EXPECT_EQ(her->m_fullPower, 0);
    }
    // The layout is a local of this test, so the play lets go of it before being deleted.
    play->m_layout = nullptr;
    golf.m_play = nullptr;
    delete play;
    g_pFont = nullptr;
    for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
}

}  // namespace
