// The darts game's turn flow through its frames: the checkout suggestion at the start of a human dart, the
// start scene clearing the title, and the hand-over between the person and the CPU.
#include "src/minigame/04Darts/darts_game.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/minigame/04Darts/darts_cse_01.h"
#include "tests/src/minigame/04Darts/darts_game_fixture.h"

using namespace MGDarts;
using namespace darts_test;

class DartsTurns : public DartsGame {
protected:
    // A game against the CPU, made as the manager makes it and run until the person aims.
    // With a story flag the story chooses the game and the opponent.
    GameSequence& StartAgainstCpu(DartsManager& darts, int32_t gameType, int32_t storyFlag = -1) {
        darts.m_gameType = gameType;
        darts.m_solo = 0;
        darts.m_opponent = 2;
        delete darts.m_sequence;
        if (storyFlag >= 0) CScenarioState::SetNamedFlag(storyFlag, 1);
        auto* made = new GameSequence(&darts, kNextLeave);
        darts.m_sequence = made;
        EXPECT_TRUE(RunUntil(darts, *made, 29)) << made->GetState();
        return *made;
    }
    // The states the game passes through, frame by frame, until it reaches `state`.
    static std::vector<int32_t> StatesUntil(DartsManager& darts, GameSequence& game, int32_t state, int32_t frames) {
        std::vector<int32_t> seen{game.GetState()};
        for (int32_t i = 0; i < frames && game.GetState() != state; ++i) {
            zelk_test::CseProjects::Pump();
            darts.Update();
            zelk_test::CseProjects::Frames(1);
            if (game.GetState() != seen.back()) seen.push_back(game.GetState());
        }
        return seen;
    }
    static bool Hidden(CSEObj* obj, uint32_t node) {
        const CSENodeRecord* r = obj->FindNode(node);
        return r == nullptr || (r->flags & kCseNodeForcedHidden) != 0;
    }
    // How many darts the finishing suggestion shows (a dart shows its bull or the first node of a ring).
    static int32_t HintDarts(MGDartsCse01& screen) {
        CSEObj* obj = screen.GetObj(cse01::kHintSegments);
        int32_t shown = 0;
        for (int32_t dart = 0; dart < 3; ++dart) {
            const MGDartsCse::SegmentNodes nodes = cse01::HitNodes(uint32_t(cse01::kHintSegments), dart);
            bool any = !Hidden(obj, nodes.bull);
            for (const auto& set : nodes.sets) any = any || !Hidden(obj, set[0]);
            shown += any ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(DartsTurns, TheHumanDartSuggestsACheckoutOnlyWhereOneFitsTheDartsLeft) {
    DartsManager darts;
    GameSequence& game = StartAgainstCpu(darts, kGameZeroOne);
    auto* screen = dynamic_cast<MGDartsCse01*>(game.m_screen);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->IsReady(), 1);
    struct Case {
        int32_t rest, dart;
        int32_t darts;  // suggested darts, 0: the suggestion is hidden
    };
    const Case cases[] = {
        {170, 0, 3},  // treble 20, treble 20, bull
        {181, 0, 0},  // above what three darts can finish
        {25, 2, 0},   // the outer bull is no double: one dart cannot finish it
        {40, 2, 1},   // double 20
    };
    for (const Case& c : cases) {
        // The previous dart's landing hid the suggestion; one left up shows that the throw hides it.
        screen->HideFinishHint();
        if (c.darts == 0) screen->ShowFinishHint(0, 1, 5);
        game.m_startScore = c.rest;  // no dart thrown yet: the remainder is the start score
        game.m_dart = c.dart;
        game.SetState(28);
        darts.Update();
        ASSERT_EQ(game.GetState(), 29) << c.rest;
        EXPECT_EQ(screen->HintShown(), c.darts > 0 ? 1 : 0) << c.rest;
        EXPECT_EQ(screen->GetObj(cse01::kHintFrame)->IsHidden(), c.darts == 0) << c.rest;
        EXPECT_EQ(HintDarts(*screen), c.darts) << c.rest;
    }
}

TEST_F(DartsTurns, ThePrizeWheelsDartShowsNoCheckoutOverTheWheel) {
    DartsManager darts;
    GameSequence& game = StartAgainstCpu(darts, kGameZeroOne);
    auto* screen = dynamic_cast<MGDartsCse01*>(game.m_screen);
    ASSERT_NE(screen, nullptr);
    // Won by being ahead when the innings ran out: slot 0 still has a finish left.
    game.m_startScore = 170;
    game.m_inning = game.m_innings;
    game.SetState(53);
    ASSERT_TRUE(RunUntil(darts, game, 29, 3));
    ASSERT_EQ(game.m_rouletteMode, 1);
    EXPECT_EQ(game.m_player, 0);
    EXPECT_EQ(screen->HintShown(), 0);
    EXPECT_TRUE(screen->GetObj(cse01::kHintFrame)->IsHidden());
    EXPECT_TRUE(screen->GetObj(cse01::kHintSegments)->IsHidden());
    EXPECT_EQ(HintDarts(*screen), 0);
}

TEST_F(DartsTurns, TheCpuTakesOverAfterTheTurnBannersAndTheInningChangeBringsThePersonBack) {
    struct Case {
        const char* what;
        int32_t storyFlag;  // -1: a bar opponent without a start scene
        std::vector<int32_t> handover;
    };
    const Case cases[] = {
        {"bar opponent", -1, {34, 35, 36, 37, 38, 27, 30}},
        {"hostess with her start scene still to play", 463, {34, 35, 36, 37, 38, 21, 22, 27, 30}},
    };
    for (const Case& c : cases) {
        DartsManager darts;
        GameSequence& game = StartAgainstCpu(darts, kGameCountUp, c.storyFlag);
        ASSERT_EQ(game.GetState(), 29) << c.what;
        ASSERT_EQ(game.m_hactFigure[1] != nullptr, c.storyFlag >= 0) << c.what;
        // The person's third dart has landed.
        game.m_dart = 2;
        game.SetState(34);
        EXPECT_EQ(StatesUntil(darts, game, 30, 600), c.handover) << c.what;
        EXPECT_EQ(game.m_player, 1) << c.what;
        EXPECT_EQ(game.m_dart, 0) << c.what;
        EXPECT_EQ(game.m_inning, 0) << c.what;
        EXPECT_EQ(game.m_hactPending[1], c.storyFlag >= 0 ? 0 : 1) << c.what;  // her scene is played once
        // The CPU throws its three darts; the new inning's banner hands the board back to the person.
        const std::vector<int32_t> back = StatesUntil(darts, game, 28, 3000);
        ASSERT_EQ(back.back(), 28) << c.what;
        const std::vector<int32_t> tail(back.end() - 6, back.end());
        EXPECT_EQ(tail, (std::vector<int32_t>{37, 38, 25, 26, 27, 28})) << c.what;
        EXPECT_EQ(game.m_player, 0) << c.what;
        EXPECT_EQ(game.m_inning, 1) << c.what;
    }
}
