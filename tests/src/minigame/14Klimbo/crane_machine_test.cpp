// The crane game as the player finds it: the booth's machine, a "Klimbo" record of the stage's part layout,
// starts the game when the stage places its parts; every frame runs the live actions' passes through the
// action manager; the player steps up to a machine, pays, plays a go to its result, leaves, and the game
// ends with the stage's parts. The crane mission's own action stays out of the game.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include "src/pause/complete_minigame_rows/minigame_rows.h"
#include "src/stage_parts/stage_parts_crane.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace crane_test {
namespace {

using namespace mg_ufo;

class CraneMachine : public CraneVisit {
protected:
    // The fixture's own game goes; the stage's machine makes the one played here.
    CStagePartsKlimbo* PlaceMachine(parts_test::PartsWorld& world) {
        game->DestroyNow();
        game = nullptr;
        org = nullptr;
        EXPECT_EQ(manager->GetById(kCraneGameActionId), nullptr);
        auto* machine = gima_test::FirstPartOf<CStagePartsKlimbo>(gima_test::PlaceOne(world, "Klimbo", 1, {}));
        if (machine == nullptr) return nullptr;
        game = dynamic_cast<CActionMini14Klimbo*>(manager->GetById(kCraneGameActionId));
        if (game != nullptr) org = game->organizer;
        throughManager = true;
        return machine;
    }
};

TEST_P(CraneMachine, TheStagesMachineStartsTheGameAGoWinsAPrizeAndTheGameEndsWithTheStage) {
    auto world = std::make_unique<parts_test::PartsWorld>();
    CStagePartsKlimbo* machine = PlaceMachine(*world);
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(machine->GetCraneAction(), game);
    ASSERT_NE(org, nullptr);
    EXPECT_NE(org->flags & kUfoStandAlone, 0u) << "a minigame mission: the booth stands alone";

    // The booth loads from its pack before anything else; the player is outside.
    Stock(0, 3);
    EXPECT_EQ(org->phase, kPhaseOutside);
    EXPECT_EQ(game->IsGameActive(), 0);
    SetMoney(1200);
    const int32_t kind = 5;
    EXPECT_FALSE(IsCranePrizeObtained(kind));

    // Into machine 0's entry volume, facing it, and confirm: the view turns and he sits down.
    EnterMachine(0);
    EXPECT_EQ(game->IsGameActive(), 1);
    EXPECT_EQ(org->machine, 0);
    EXPECT_EQ(player.placed, 1);

    // He pays: 500 of his money for three credits, and the first go starts at once.
    Pay();
    EXPECT_EQ(Money(), 700);
    EXPECT_EQ(org->phase, kPhaseFirstMove);

    // The go: both moves held, the grab and the drop over the chute; what the claw lets go lands in it.
    PlayMoves(0.5f, 0.3f);
    ASSERT_TRUE(RunToPhase(kPhaseDrop, FramesFor(12.0f)));
    DropPrize(0, kind);
    ASSERT_TRUE(RunToPhase(kPhaseWin, FramesFor(3.0f)));
    for (int32_t i = 0; i < FramesFor(10.0f) && org->awardedPrizes == 0; ++i) Frame();
    EXPECT_EQ(org->awardedPrizes, 1);
    EXPECT_EQ(org->wonByKind.data[kind], 1);
    EXPECT_TRUE(IsCranePrizeObtained(kind)) << "the completion list finds the prize in the game data";
    EXPECT_EQ(Money(), 700);

    // The menu's quit leaves the machine with the credits not yet played lost, and the booth is outside again.
    pause->m_quitRequest = 1;
    for (int32_t i = 0; i < FramesFor(3.0f) && org->phase != kPhaseOutside; ++i) Frame();
    EXPECT_EQ(org->phase, kPhaseOutside);
    EXPECT_EQ(game->IsGameActive(), 0);
    EXPECT_EQ(org->credits[0], 0);
    EXPECT_EQ(org->flags & kUfoManagerRequest, 0u) << "the game's hold on the action manager is given back";

    // The stage's parts go: the machine ends its game.
    world.reset();
    EXPECT_EQ(manager->GetById(kCraneGameActionId), nullptr);
    game = nullptr;
    org = nullptr;
}

// The crane mission's own action has nothing of the game: it is ready at once, so the mission hands over at
// once, draws nothing and makes no crane game of its own.
TEST_P(CraneMachine, TheCraneMissionsOwnActionIsReadyAtOnceAndMakesNoGame) {
    game->DestroyNow();
    game = nullptr;
    org = nullptr;
    CActionBase* made = CreateAction(kCraneSelectorActionId, nullptr);
    auto* selector = dynamic_cast<CActionMini14Klimbo_selector*>(made);
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->IsReady());
    EXPECT_EQ(FindRunningMinigame(), selector);
    throughManager = true;
    Run(3);
    EXPECT_EQ(manager->GetById(kCraneGameActionId), nullptr);
    EXPECT_TRUE(selector->DrawList().empty());
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneMachine, ::testing::Values(60, 30), [](const ::testing::TestParamInfo<int32_t>& info) {
    return "fps" + std::to_string(info.param);
});

}  // namespace
}  // namespace crane_test
