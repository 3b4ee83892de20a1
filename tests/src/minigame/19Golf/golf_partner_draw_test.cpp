// What the computer golfer's turn draws in the world: the impact-band arc of her error scale and the aim
// marker, each held back as her state asks.
#include <gtest/gtest.h>

#include <vector>

#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/msg/scenario_state.h"
#include "src/stage_parts/stage_parts_mesh.h"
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
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = half[i] = 0.5f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    int32_t draws = 0;
};

// The vertex counts of the draws one call records.
template <typename F>
std::vector<uint32_t> DrawCounts(F draw) {
    zelk_test::recording_context rec;
    draw();
    std::vector<uint32_t> counts;
    for (const zelk_test::recorded_draw& d : rec.draws()) counts.push_back(d.count);
    return counts;
}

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
    const std::vector<uint32_t> arc = DrawCounts([&] { play->DrawImpactBandArc(her->m_errorScale); });
    ASSERT_EQ(arc.size(), 1u);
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
        for (PartnerCountingMesh& m : meshes) m.draws = 0;
        her->m_updateHandler = c.state;
        her->m_drawHandler = &CGolfPartner::DrawShotHud;
        her->m_heldClub = her->m_club = c.club;
        her->m_hudHoldFrames = c.hudHold;
        her->m_guideHoldFrames = c.guideHold;
        her->m_fullPower = 1;
        int32_t arcs = 0;
        for (uint32_t n : DrawCounts([&] { her->Draw(); }))
            if (n == arc[0]) ++arcs;
        EXPECT_EQ(arcs, c.arcs) << c.what;
        EXPECT_EQ(meshes[0].draws, c.markers) << c.what;
        EXPECT_EQ(her->m_fullPower, c.club == 13 ? 1 : 0) << "the swing gauge takes the full-power mark: " << c.what;
    }
    golf.m_play = nullptr;
    delete play;
    for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
}

}  // namespace
