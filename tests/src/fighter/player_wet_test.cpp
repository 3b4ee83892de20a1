// Rain on the loaded stage: the stage's weather and its profile's rain bit decide it, and a player set up on
// such a stage gets wet skin.
#include <gtest/gtest.h>

#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_oil.h"
#include "src/file/file_stage_flag.h"
#include "src/stage/stage_action.h"
#include "tests/src/fighter/player_fixture.h"
#include "tests/src/fighter/player_skeleton.h"
#include "tests/support/stage_flag_writer.h"

namespace {
namespace player_wet_test {

constexpr int32_t kStageId = 3;

class PlayerWet : public player_test::PlayerTest {
protected:
    // The stage action on stage kStageId, with a flag table whose record for it has the given bits.
    CActionStage* MakeStage(int32_t weather, uint32_t stageBits) {
        auto* stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = kStageId;
        stage->weather = weather;
        std::vector<zelk_test::StageFlagSpec> records(kStageId + 1);
        records[kStageId].stageBits = stageBits;
        const std::string image = zelk_test::StageFlagFile(records);
        // The stage owns its flag table: the one it made for itself goes before this one takes its place.
        delete stage->stageFlags;
        stage->stageFlags = new CFileStageFlag(nullptr, 2, 0, 0);
        EXPECT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
        return stage;
    }
    // The player built as the fixture builds it; its draw takes the shared skeleton, so that wet skin can be made.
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

TEST_F(PlayerWet, ItRainsOnTheStageOnlyInRainyWeatherUnderTheProfilesRainBit) {
    EXPECT_FALSE(IsRainingOnStage()) << "no stage";
    struct Case {
        int32_t weather;
        uint32_t bits;
        bool raining;
    };
    constexpr Case kCases[] = {
        {1, 0x1000, true},  {1, 0xFFFFFFFF, true}, {0, 0x1000, false},
        {2, 0x1000, false}, {1, 0, false},         {1, 0xFFFFEFFF, false},
    };
    for (const Case& c : kCases) {
        CActionStage* stage = MakeStage(c.weather, c.bits);
        EXPECT_EQ(IsRainingOnStage(), c.raining) << c.weather << " " << std::hex << c.bits;
        stage->m_stageId = kStageId + 1;  // a stage outside the flag table has no profile
        EXPECT_FALSE(IsRainingOnStage());
        stage->DestroyNow();
    }
}

TEST_F(PlayerWet, OnlyStageThirtyFourIsTheFishingStage) {
    EXPECT_FALSE(IsFishingStage()) << "no stage";
    CActionStage* stage = MakeStage(0, 0);
    for (const int32_t id : {33, 35, -1}) {
        stage->m_stageId = id;
        EXPECT_FALSE(IsFishingStage()) << id;
    }
    stage->m_stageId = kFishingStageId;
    EXPECT_TRUE(IsFishingStage());
}

TEST_F(PlayerWet, APlayerSetUpInTheRainGetsWetSkinAndOneInTheDryDoesNot) {
    for (const bool rain : {false, true}) {
        CActionStage* stage = MakeStage(1, rain ? 0x1000u : 0u);
        Hodan* p = MakeSkinnedPlayer();
        EXPECT_EQ(GetHumanBodyWet(p) != nullptr, rain) << rain;
        delete p->RemoveModuleByName(kHumanBodyWetName);
        fighters->fighters[0] = nullptr;
        fighters->aliveMask = 0;
        delete p;
        stage->DestroyNow();
    }
}

}  // namespace player_wet_test
}  // namespace
