// The fishing stage's oily floors: a player set up there carries the oil-body module, elsewhere not.
#include <gtest/gtest.h>

#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_oil.h"
#include "src/stage/stage_action.h"
#include "tests/src/fighter/player_fixture.h"
#include "tests/src/fighter/player_skeleton.h"

namespace {
namespace player_oil_test {

// Each of three neighbouring stage ids gets its own stage and player, and the oil module is then
// looked up by name. The order matters: the skeleton comes first, then the stage with its id, then
// the player, whose OnSetup runs last, once the draw has its 72 bones.
class PlayerOil : public player_test::PlayerTest {
protected:
    Hodan* MakeSkinnedPlayer() {
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.slot = 0;
        r.baseValueA = 100;
        auto* p = new Hodan(r, fighters.get());
        Register(0, kRolePlayer);
        fighters->playerSlot = 0;
        EXPECT_EQ(p->GetDraw()->m_boneCount, 72u) << "the draw took the shared skeleton when it was built";
        p->OnSetup();
        return p;
    }
    player_test::PlayerSkeleton skeleton;  // in place before the players' draws are built
};

TEST_F(PlayerOil, APlayerSetUpOnTheFishingStageCarriesOilAndOneElsewhereDoesNot) {
    for (const int32_t id : {kFishingStageId - 1, kFishingStageId, kFishingStageId + 1}) {
        auto* stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = id;
        Hodan* p = MakeSkinnedPlayer();
        EffectBodyOil* oil = GetHumanBodyOil(p);
        EXPECT_EQ(oil != nullptr, id == kFishingStageId) << id;
        if (oil != nullptr) { EXPECT_EQ(oil->oiled, 0) << "no sheen before the player stands on oil"; }
        // The pass takes apart what it built, since this player was not made through the fixture's
        // own helper: its slot and the alive mask are cleared before the delete, so the manager is
        // not left pointing at a dead fighter.
        delete p->RemoveModuleByName(kHumanBodyOilName);
        fighters->fighters[0] = nullptr;
        fighters->aliveMask = 0;
        delete p;
        stage->DestroyNow();
    }
}

}  // namespace player_oil_test
}  // namespace
