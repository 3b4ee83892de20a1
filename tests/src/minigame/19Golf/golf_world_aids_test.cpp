// The aids in the world through their callers: the aim marker mesh by the power mode, the impact-band arc
// under the score card, and the wind arrow's mesh by the wind's strength in the late pass.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/gs/packet.h"
#include "engine/gs/sprite_list.h"
#include "engine/gs/target_packets.h"
#include "src/cse/layout_internal.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/msg/scenario_state.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/recording_context.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;

// A stage mesh of one part that counts how often it was drawn.
class CountingMesh : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0x10000; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    // The mesh reports one part, so a caller that draws it whole adds exactly one here, and the
    // tests can compare the count with 0 or 1.
    void DrawPartItems(uint32_t) override { ++draws; }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = half[i] = 0.5f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    int32_t draws = 0;
};

// Joins a manager and a play object by pointers in both directions, with no stage loaded. The five
// meshes are fixture members that the play object only points at; TearDown deletes it while they
// still exist.
class GolfWorldAids : public ::testing::Test {
protected:
    void SetUp() override {
        play = new CGolfPlay(nullptr);
        golf.m_play = play;
        play->m_manager = &golf;
        golf.m_hole = 1;
        for (int32_t i = 0; i < 5; ++i) play->m_aimMeshes[i] = &meshes[i];
    }
    void TearDown() override {
        // The manager is a member and outlives the play object, so its pointer is cleared before
        // the delete and never dangles.
        golf.m_play = nullptr;
        delete play;
        // These flags are kept outside the fixture, so a value left set would reach the next test.
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
    }
    CGolfManager golf;
    CGolfPlay* play = nullptr;
    CountingMesh meshes[5];  // 101, 102, 200, 201, 202
};

TEST_F(GolfWorldAids, UnderTheCardTheAimMarkerFollowsThePowerModeAndTheArcShowsTheImpactBand) {
    const struct {
        int32_t club;
        float powerMode;
        int32_t full, half;
        // Only zero or non-zero is read from this field; the loop below looks for the 108 itself.
        uint32_t arcVertices;  // 0: no arc
    } cases[] = {{5, 1.0f, 1, 0, 108}, {5, 0.5f, 0, 1, 108}, {13, 1.0f, 1, 0, 0}};
    for (const auto& c : cases) {
        // The meshes serve every case, so the counts start again from zero each time.
        for (CountingMesh& m : meshes) m.draws = 0;
        play->m_golfer1->m_club = c.club;
        play->m_powerMode = c.powerMode;
        play->m_impactBand = 0.2f;
        play->m_landingHoldFrames = 0;
        // Made anew in each case, so draws recorded for one club cannot be counted for the next.
        zelk_test::recording_context rec;
        play->DrawWorldAids();
        EXPECT_EQ(meshes[0].draws, c.full) << c.club << " " << c.powerMode;
        EXPECT_EQ(meshes[1].draws, c.half) << c.club << " " << c.powerMode;
        int32_t arcs = 0;
        // The arc is known by its shape in the record: a draw of 108 vertices, 16 bytes each.
        for (const zelk_test::recorded_draw& d : rec.draws())
            if (d.count == 108 && d.stride == 16) ++arcs;
        EXPECT_EQ(arcs, c.arcVertices != 0 ? 1 : 0) << c.club;
    }
    // Without both marker meshes there is no marker.
    play->m_aimMeshes[1] = nullptr;
    // The last case left the power mode at 1.0, which picks this mesh, so a count of 0 comes from
    // the other mesh being absent.
    meshes[0].draws = 0;
    play->DrawWorldAids();
    EXPECT_EQ(meshes[0].draws, 0);
}

TEST_F(GolfWorldAids, TheRequestedWindArrowIsRenderedInTheLatePassWithTheMeshOfTheWindsStrength) {
    const struct {
        float wind;
        int32_t mesh;  // index into 200-202, -1 none
    } cases[] = {{3.5f, 1}, {3.49f, 0}, {7.0f, 2}, {0.09f, -1}};
    // The winds sit on the limits: 3.5 already takes the middle mesh while 3.49 takes the first,
    // 7.0 takes the last, and 0.09 is too weak for an arrow.
    for (const auto& c : cases) {
        for (CountingMesh& m : meshes) m.draws = 0;
        // One component alone is set, so the wind's strength is exactly the number in the table.
        play->m_wind = {0, 0, c.wind, 0};
        play->m_overlayTag = &CGolfPlay::HandlerNone;
        // A late pass with no request pending must draw no arrow; each case ends with the request
        // used up, so this holds on later rounds too.
        play->DrawLate();
        EXPECT_EQ(meshes[2].draws + meshes[3].draws + meshes[4].draws, 0) << "nothing asked for yet";
        play->DrawOverheadMap(0);
        EXPECT_EQ(play->m_windArrowRequested, 1u);
        zelk_test::recording_context rec;
        std::vector<uint8_t> quadRoom(16 * 112);
        vqd::cgs_sprite_list quads{quadRoom.data(), nullptr, uint32_t(quadRoom.size()), 0, 0};
        // The panel's sprite is caught in a local list. The redirect is global, so it is taken
        // back right after the pass, before the list goes out of scope.
        cse_system::g_QuadRedirect = &quads;
        play->DrawLate();
        cse_system::g_QuadRedirect = nullptr;
        EXPECT_EQ(quads.count, 1u) << "the panel's sprite shows the target, arrow or none, at " << c.wind;
        // The arrow's target is wiped whole (colour, depth and stencil) before anything is drawn into it.
        std::vector<std::pair<uint32_t, uint32_t>> clears;
        for (const vqd::cpacket* p : rec.packets())
            if (uint32_t(p->class_word) == uint32_t{vqd::kPacketClear}) {
                // The class word is checked first, because only a clear packet may be read through
                // this type.
                const auto* clear = reinterpret_cast<const vqd::cpacket_cmd_clear*>(p);
                clears.emplace_back(clear->flags, clear->colour);
            }
        // Comparing the whole vector also fails on a second clear, not just on wrong flags or
        // colour.
        EXPECT_EQ(clears, (std::vector<std::pair<uint32_t, uint32_t>>{{7u, 0u}})) << c.wind;
        EXPECT_EQ(play->m_windArrowRequested, 0u) << c.wind;
        EXPECT_EQ(play->m_overlayTag, CGolfPlay::Handler(&CGolfPlay::OverlayMapPending));
        // For 3.5 only meshes[3] is drawn, once; with -1 no index matches, so all three must stay
        // at 0.
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(meshes[2 + i].draws, i == c.mesh ? 1 : 0) << c.wind << " mesh " << i;
        EXPECT_EQ(play->m_windArrowMesh, c.mesh);
    }
    // A new hole forgets a request.
    play->DrawOverheadMap(0);
    // No late pass runs between the request and this call, so only the hole's setup can have
    // cleared it.
    play->SetupHole();
    EXPECT_EQ(play->m_windArrowRequested, 0u);
}

}  // namespace

namespace {

TEST_F(GolfWorldAids, InPlayTheArcAndTheMarkerWaitForTheHudHoldAndTheFlightShowsNeitherMarkerNorGuide) {
    const struct {
        const char* what;
        CGolfPlay::Handler state;
        uint32_t hudHold;
        int32_t arcs, markers;
        bool targetCarried;  // m_prevTargetPos took m_targetPos
    } cases[] = {
        {"at the ball", &CGolfPlay::UpdateAddress, 0, 1, 1, true},
        {"the HUD held", &CGolfPlay::UpdateAddress, 2, 0, 0, true},
        {"in flight", &CGolfPlay::UpdateBallFlight, 0, 1, 0, false},
        {"in a view", &CGolfPlay::UpdateViewTarget, 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        for (CountingMesh& m : meshes) m.draws = 0;
        play->m_golfer1->m_club = 5;
        play->m_impactBand = 0.2f;
        play->m_hudHoldFrames = c.hudHold;
        // Draw leaves the request standing and no late pass follows here, so it is lowered by
        // hand; otherwise the check below would pass on the previous case's value.
        play->m_windArrowRequested = 0;
        play->m_prevTargetPos = {0, 0, 0, 0};
        play->m_targetPos = {1, 2, 3, 0};
        // Update is never called: the handler is set only as the state that Draw looks at to
        // decide what to show.
        play->SetUpdateHandler(c.state);
        play->SetDrawHandler(&CGolfPlay::DrawPlay);
        zelk_test::recording_context rec;
        play->Draw();
        int32_t arcs = 0;
        for (const zelk_test::recorded_draw& d : rec.draws())
            if (d.count == 108 && d.stride == 16) ++arcs;
        EXPECT_EQ(arcs, c.arcs) << c.what;
        EXPECT_EQ(meshes[0].draws, c.markers) << c.what;
        // The previous target starts at x = 0 and the current one has x = 1, so reading 1 proves
        // the copy was made. In flight it must stay 0.
        EXPECT_EQ(play->m_prevTargetPos.x == 1.0f, c.targetCarried) << c.what;
        EXPECT_EQ(play->m_windArrowRequested, 1u) << "the wind arrow is asked for every frame";
    }
}

}  // namespace
