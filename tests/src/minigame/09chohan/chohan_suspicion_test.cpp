#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/chohan_placement.h"
#include "src/save_data/game_records.h"
#include "src/hud/press_notice.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_play_script.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"
#include "tests/support/bare_conversation.h"

using namespace NameChohan;

namespace {

using chohan_test::ChohanVisit;

class ChohanHouse : public ChohanVisit {
protected:
    // Runs the visit until the shake is about to start; its entry frame is the next.
    bool RunToShakeEntry() {
        return RunUntil([&] { return Game() != nullptr && Game()->nextState == kStateShake && Game()->state != kStateShake; });
    }
    // Frames of the shake until its timer shows t (the frame that follows runs at t).
    bool RunShakeTo(int32_t t) {
        return RunUntil([&] { return Game()->state == kStateShake && Game()->entry == 0 && Game()->timer == t; }, 400);
    }
};

// The same visit with every person made on a human motion of its own, so what the table asks of the motions
// can be read on them (no motion data is loaded: a request stays as the table left it).
class ChohanHouseInMotion : public ChohanHouse {
protected:
    void SetUp() override {
        savedServices = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = [](Human* h) { return Motion::CreateMotion<Motion::HumanMotion>(h, 10); };
        ChohanHouse::SetUp();
    }
    void TearDown() override {
        ChohanHouse::TearDown();
        g_HumanMotionServices = savedServices;
    }
    HumanMotionServices savedServices;
};

}  // namespace

TEST_F(ChohanHouse, TheThrowMeetsEachOfItsEventsOnceAtEitherStep) {
    for (float step : {1.0f, 2.0f}) {
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        manager.m_globalTimeScale = step;
        SetMoney(1000);
        ASSERT_TRUE(RunToShakeEntry()) << step;
        CTuboFuriHuman* s = Game()->shaker;
        std::set<int32_t> counts;
        int32_t handReleases = 0, firstCues = 0, secondCues = 0, frames = 0;
        bool inHand = true;
        uint32_t cue = s->lastCue;
        do {
            Frame();
            ++frames;
            counts.insert(s->throwFrame);
            if (inHand && !s->diceInHand) ++handReleases;
            inHand = s->diceInHand;
            if (s->lastCue != cue) {
                if (s->lastCue == 0x960000u) ++firstCues;
                if (s->lastCue == 0x960001u) ++secondCues;
                cue = s->lastCue;
            }
        } while (Game()->state == kStateShake && frames < 400);
        EXPECT_EQ(handReleases, 1) << step;
        EXPECT_EQ(firstCues, 1) << step;
        EXPECT_EQ(secondCues, 1) << step;
        if (step == 2.0f) {
            for (int32_t c : counts) EXPECT_EQ(c % 2, 0) << c;
        }
        // Down on the mat, near its centre, and shown.
        const ChohanPoint mat = kChohanPlacement[kPlaceMat];
        for (const ChohanDiePart& d : s->dice) {
            EXPECT_TRUE(d.shown) << step;
            EXPECT_LT(std::fabs(d.position[0] - mat.x), 0.05f) << step;
            EXPECT_LT(std::fabs(d.position[2] - mat.z), 0.05f) << step;
            EXPECT_EQ(d.position[1], mat.y);
        }
        manager.m_globalTimeScale = 1.0f;
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(ChohanHouse, TheCheatQuestionAnswersOnlyInsideItsWindow) {
    struct Case { int32_t pressAt; bool rightButton; int32_t wantResolved, wantExposed, wantCheat, wantNext; };
    constexpr Case kCases[] = {
        {50, false, 0, 0, 2, kStateBet},           // before the window: nothing
        {82, true, 0, 0, 2, kStateBet},            // the frame before the window
        {83, true, 1, 1, 1, kStateCheatReveal},    // the first frame of it
        {83, false, 1, 0, 2, kStateCheatReveal},   // the wrong button ends it, the cheat stays
        {104, true, 1, 1, 1, kStateCheatReveal},   // its last frame
        {105, true, 0, 0, 2, kStateBet},           // too late
    };
    for (const Case& c : kCases) {
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        SetMoney(1000);
        ASSERT_TRUE(RunToShakeEntry());
        Game()->ArmCheatWatch(0);
        ASSERT_TRUE(RunShakeTo(c.pressAt)) << c.pressAt;
        EXPECT_EQ(Game()->cheatState, 2);  // in force from the shake's entry
        const int32_t k = Game()->promptedButton;
        Frame(kCheatButtons[c.rightButton ? k : (k + 1) & 3].mask);
        EXPECT_EQ(Game()->cheatResolved, c.wantResolved) << c.pressAt << c.rightButton;
        EXPECT_EQ(Game()->cheatExposed, c.wantExposed) << c.pressAt << c.rightButton;
        EXPECT_EQ(Game()->cheatState, c.wantCheat) << c.pressAt << c.rightButton;
        if (c.wantResolved) { EXPECT_EQ(Game()->cheatResolvedFrame, c.pressAt); }
        ASSERT_TRUE(RunUntil([&] { return Game()->state != kStateShake; }, 300));
        EXPECT_EQ(Game()->state, c.wantNext) << c.pressAt << c.rightButton;
        manager.DestroyAll();
        action = nullptr;
    }
}

// The prompt comes with its cue on the frame the shake's timer reaches 60 and the second request on the frame
// it reaches 82, the first frame of the press window being 83.
TEST_F(ChohanHouse, TheCheatQuestionPromptsOnTheFramesTheShakeReaches60And82) {
    auto* press = dynamic_cast<CActionPress*>(CreateAction(kPressActionId, nullptr));
    ASSERT_NE(press, nullptr);
    SetMoney(1000);
    ASSERT_TRUE(RunToShakeEntry());
    Game()->ArmCheatWatch(0);
    struct Seen { int32_t kind, timer; };
    std::vector<Seen> requests;
    int32_t cueAt = -1;
    size_t taken = press->PendingRequests().size();
    ASSERT_TRUE(RunUntil([&] {
        CChohanGame* g = Game();
        const auto& r = press->PendingRequests();
        for (; taken < r.size(); ++taken) requests.push_back({r[taken].kind, g->previousTimer});
        if (cueAt < 0 && g->state == kStateShake && g->lastCue == 0x960011u) cueAt = g->previousTimer;
        return g->state == kStateShake && g->timer > 110;
    }, 300));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, 10);
    EXPECT_EQ(requests[0].timer, 60);
    EXPECT_EQ(requests[1].kind, 11);
    EXPECT_EQ(requests[1].timer, 82);
    EXPECT_EQ(cueAt, 60);
}

TEST_F(ChohanHouse, TheLastMomentChangeTurnsTheThrowForAnExposedCheatAndAgainstOneInForce) {
    struct Case { int32_t cheat, side, die1, die2, wantDie1; };
    constexpr Case kCases[] = {
        {1, kCho, 1, 2, 4},  // exposed, dice odd against cho: changed, the player wins
        {1, kCho, 1, 3, 1},  // already his: kept
        {2, kCho, 1, 3, 4},  // in force, dice even for cho: changed, the player loses
        {2, kHan, 1, 3, 1},  // in force, already losing: kept
        {0, kCho, 1, 2, 1},  // no cheat
        {2, kHan, 6, 3, 3},  // (6 + 2) % 6 + 1
    };
    Frame();
    for (const Case& c : kCases) {
        CChohanGame* g = Game();
        g->cheatState = c.cheat;
        g->side = c.side;
        g->die1 = c.die1;
        g->die2 = c.die2;
        g->FixDiceBeforeReveal();
        EXPECT_EQ(g->die1, c.wantDie1) << c.cheat << c.side << c.die1 << c.die2;
        EXPECT_EQ(g->parity, (g->die1 + g->die2) & 1);
        EXPECT_EQ(g->shaker->faces[0], g->die1);
    }
}

TEST_F(ChohanHouse, TheSavedSuspicionIsClampedAtLoadAndTheHistoryStartsAtFiveWins) {
    struct Case { int32_t saved, wantValue, wantLevel; };
    constexpr Case kCases[] = {{-500, -10, 0}, {40, 40, 0}, {71, 71, 1}, {90, 90, 1}, {5000, 90, 1}};
    for (const Case& c : kCases) {
        manager.DestroyAll();
        SetChohanValue(save->Section(24), c.saved);
        action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        Frame();
        ASSERT_NE(Game(), nullptr);
        EXPECT_EQ(Game()->reputation.value, c.wantValue) << c.saved;
        EXPECT_EQ(Game()->reputation.level, c.wantLevel) << c.saved;
        EXPECT_EQ(Game()->reputation.winsInLast10, 5);
        EXPECT_EQ(Game()->PlayerMood(), 2) << "five wins in ten: the board's middle mood";
    }
}

TEST(ChohanReputation, LevelThreeNeedsAHighValueAndTenThousandWonAndTheValueStopsAt9999) {
    struct Case { int32_t value, delta; int64_t staked, won; int32_t wantValue, wantLevel; };
    constexpr Case kCases[] = {
        {190, 20, 0, 10000, 210, 3},
        {190, 20, 1, 10000, 210, 2},   // 9,999 net
        {190, 10, 0, 50000, 200, 2},   // 200 is not above 200
        {60, 20, 0, 0, 80, 1},
        {140, 20, 0, 0, 160, 2},
        {9990, 50, 0, 20000, 9999, 3},
        {75, -10, 0, 0, 65, 0},
    };
    for (const Case& c : kCases) {
        ChohanReputation r;
        r.value = c.value;
        r.level = 1;
        r.totalStaked = c.staked;
        r.totalWon = c.won;
        int32_t delta = c.delta;
        const bool changed = r.Update(delta);
        EXPECT_EQ(r.value, c.wantValue) << c.value << " " << c.delta;
        EXPECT_EQ(r.level, c.wantLevel) << c.value << " " << c.delta;
        EXPECT_EQ(changed, c.wantLevel != 1);
        EXPECT_EQ(r.previousLevel, 1);
        EXPECT_EQ(delta, 0);
    }
}

TEST_F(ChohanHouseInMotion, AnAnsweredCheatIsRevealedAndTheTableGoesOnToTheGamblerlessBet) {
    struct Case { bool rightButton; int32_t wantLookoutMotion; int32_t wantShakerMotion, wantShakerNext; };
    constexpr Case kCases[] = {{true, 1151, 3058, 3060}, {false, -1, 3270, 3269}};
    for (const Case& c : kCases) {
        // A talk service, so that the gamblerless bet's cut of the reveal's talk can be seen on it.
        CCCC* service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(service, nullptr);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        SetMoney(1000);
        ASSERT_TRUE(RunToShakeEntry());
        // The second double-up of a won 200, whose shake the house cheats in.
        Game()->doubleUpCount = 2;
        Game()->amount = 400;
        Game()->ArmCheatWatch(0);
        ASSERT_TRUE(RunShakeTo(90));
        const int32_t k = Game()->promptedButton;
        Frame(kCheatButtons[c.rightButton ? k : (k + 3) & 3].mask);
        ASSERT_EQ(Game()->cheatResolved, 1);
        ASSERT_TRUE(RunToState(kStateCheatReveal, 300));
        EXPECT_EQ(Game()->talk.id, Game()->ProtagonistTalk());
        // The camera's shots of the reveal, each with the frame it was taken on (the frame the state ran at)
        // and the reveal base then.
        struct Taken { ChohanShot shot; int32_t timer, base; };
        std::vector<Taken> shots{{Game()->camera->lastShot, Game()->previousTimer, Game()->revealBase}};
        ASSERT_NE(Game()->shaker->m_motion, nullptr);
        if (Game()->shaker->m_motion->pendingId != 0) Game()->shaker->m_motion->RestartMotion();
        bool shakerTurned = false, shakerCut = false;
        // Where the shaker looks as the reveal ends.
        std::vector<float> lateLook;
        ASSERT_TRUE(RunUntil([&] {
            CTuboFuriHuman* s = Game()->shaker;
            if (s->motion == c.wantShakerMotion && s->NextQueuedMotion() == c.wantShakerNext && !shakerTurned) {
                shakerTurned = true;
                // The frame it was asked for, his motion holds it as a cut, not as a start to blend into.
                const Motion::HumanMotion* m = s->m_motion;
                shakerCut = m->GetMotionId() == c.wantShakerMotion && (m->requestFlags & Motion::kRequestCut) != 0;
            }
            // Each frame his motion takes what was asked of it, as its update does once the motion is in.
            if (s->m_motion->pendingId != 0) s->m_motion->RestartMotion();
            // The last look of the reveal is the one that stays.
            if (Game()->state == kStateCheatReveal && Game()->revealTalkPhase == 0)
                lateLook.assign(s->lookTarget, s->lookTarget + 3);
            if (Game()->state == kStateCheatReveal && Game()->camera->lastShot != shots.back().shot)
                shots.push_back({Game()->camera->lastShot, Game()->previousTimer, Game()->revealBase});
            return Game()->state == kStateDoubleUpBet;
        }, 3000));
        EXPECT_TRUE(shakerTurned) << c.rightButton;
        EXPECT_TRUE(shakerCut) << "the reveal's first motion cuts in at once " << c.rightButton;
        if (c.rightButton) {
            // Exposed, he turns to a fixed point beside the mat, not to a placement of it.
            ASSERT_EQ(lateLook.size(), 3u);
            EXPECT_FLOAT_EQ(lateLook[0], -5.0f);
            EXPECT_FLOAT_EQ(lateLook[1], 0.9f);
            EXPECT_FLOAT_EQ(lateLook[2], -4.7f);
        }
        // The zoom comes at frame 60 and the shaker's shot when the talk phase ends, whichever is first.
        ASSERT_EQ(shots.size(), 3u) << c.rightButton;
        EXPECT_EQ(shots[0].shot, ChohanShot::CheatReveal);
        int32_t zooms = 0, shakers = 0;
        for (const Taken& t : shots) {
            if (t.shot == ChohanShot::CheatZoom) {
                ++zooms;
                EXPECT_EQ(t.timer, 60);
            } else if (t.shot == ChohanShot::CheatShaker) {
                ++shakers;
                EXPECT_EQ(t.base, t.timer + 60);
            }
        }
        EXPECT_EQ(zooms, 1) << c.rightButton;
        EXPECT_EQ(shakers, 1) << c.rightButton;
        EXPECT_EQ(Game()->talk.entry, c.rightButton ? 24 : 25);
        if (c.wantLookoutMotion > 0) {
            EXPECT_EQ(Game()->lookout->motion, c.wantLookoutMotion);
        }
        else EXPECT_NE(Game()->lookout->motion, 1151);
        EXPECT_EQ(Game()->totalCho + Game()->totalHan, 0u);
        EXPECT_EQ(Game()->cursorMemory, -1);
        // The bet after a reveal offers only cho or han: the item button opens nothing there, and the pick
        // cuts the reveal's talk short.
        SMsgTalk pages{};
        pages.stepCount = 1;
        CMsgPlay play(0x7777);
        play.talk = &pages;
        service->talkPlayer = &play;
        ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 200)) << c.rightButton;
        EXPECT_GE(Game()->timer, 81);
        Frame(kItemButton);
        EXPECT_EQ(Game()->itemPhase, 0) << c.rightButton;
        EXPECT_EQ(Game()->itemMenuOpen, 0) << c.rightButton;
        EXPECT_EQ(play.releaseFlag, 0) << c.rightButton;
        Choose(kCho);
        EXPECT_EQ(Game()->nextState, kStateClose) << c.rightButton;
        EXPECT_EQ(play.releaseFlag, 1) << "the reveal's talk is cut when a side is picked " << c.rightButton;
        service->talkPlayer = nullptr;
        // Once that throw is settled the house's next shake is an ordinary one, not another reveal.
        ASSERT_TRUE(RunToState(kStateSettle)) << c.rightButton;
        EXPECT_EQ(Game()->payout, Game()->won ? 800 : 0) << c.rightButton;
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateContinue && Game()->choiceWindow->active; }))
            << c.rightButton;
        Choose(0);
        ASSERT_TRUE(RunToState(kStateShake)) << c.rightButton;
        ASSERT_TRUE(RunUntil([&] { return Game()->state != kStateShake; }, 400)) << c.rightButton;
        EXPECT_EQ(Game()->state, kStateBet) << c.rightButton;
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(ChohanHouse, LeavingWritesTheVisitsSuspicionBackForTheProtagonist) {
    SetChohanValue(save->Section(24), 60);
    SetMoney(1000);
    ASSERT_TRUE(RunToBetChoice());
    Choose(kCho);
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(100);
    ASSERT_TRUE(RunToState(kStateSettle));
    const int32_t delta = Game()->suspicionDelta;
    ASSERT_TRUE(RunToState(kStateContinue));
    EXPECT_EQ(Game()->reputation.value, 60 + delta);
    EXPECT_EQ(Game()->suspicionDelta, 0);
    EXPECT_EQ(GetChohanValue(save->Section(24)), 60);  // not before the visit ends
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 200));
    Choose(1);
    ASSERT_TRUE(RunToState(kStateEnd));
    EXPECT_EQ(GetChohanValue(save->Section(24)), 60 + delta);
}

TEST_F(ChohanHouse, TheShakerSeesThePlayerOffByTheSuspicionLevel) {
    struct Case { int32_t level, motion, next, expression, lookEntry, lookLater; };
    constexpr Case kCases[] = {{0, 3273, 3062, 12, -1, -1}, {1, -1, 0, 12, -1, kPlaceShaker}, {2, 3062, 0, 2, kPlaceShaker, -1}};
    for (const Case& c : kCases) {
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        SetMoney(1000);
        ASSERT_TRUE(RunToBetChoice());
        // Straight to the question whether to go on, where the player leaves.
        Game()->choiceWindow->Close();
        Game()->ChangeState(kStateContinue);
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateContinue && Game()->choiceWindow->active; }, 300));
        Game()->reputation.level = c.level;
        const int32_t motionBefore = Game()->shaker->motion;
        Choose(1);
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateLeave; }, 10));
        Frame();
        CTuboFuriHuman* s = Game()->shaker;
        EXPECT_EQ(s->motion, c.motion > 0 ? c.motion : motionBefore) << c.level;
        EXPECT_EQ(s->NextQueuedMotion(), c.next) << c.level;
        EXPECT_EQ(s->expression, c.expression) << c.level;
        EXPECT_TRUE(s->talking) << c.level;
        EXPECT_EQ(s->lookEntry, c.lookEntry) << c.level;
        // Level 1 looks aside after 40 frames.
        EXPECT_EQ(s->lookCountdown > 0 ? s->pendingLookEntry : -1, c.lookLater) << c.level;
        manager.DestroyAll();
        action = nullptr;
    }
}

// After a played throw the settlement lets go of the shaker's look without switching his look solvers off: a
// suspicious house's farewell look then holds for as long as he is not told otherwise.
TEST_F(ChohanHouse, AfterAThrowTheShakersFarewellLookHolds) {
    SetMoney(1000);
    ASSERT_TRUE(RunToBetChoice());
    Choose(kCho);
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(100);
    ASSERT_TRUE(RunToState(kStateSettle));
    ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateContinue && Game()->choiceWindow->active; }, 3000));
    Game()->reputation.level = 2;
    Choose(1);
    ASSERT_TRUE(RunToState(kStateLeave, 10));
    CTuboFuriHuman* s = Game()->shaker;
    EXPECT_EQ(s->lookEntry, kPlaceShaker);
    const ChohanPoint want = PlacementPoint(kPlaceShaker, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(s->lookTarget[0], want.x);
    EXPECT_FLOAT_EQ(s->lookTarget[1], want.y);
    EXPECT_FLOAT_EQ(s->lookTarget[2], want.z);
    for (int32_t f = 0; f < 30 && Game()->state == kStateLeave; ++f) {
        Frame();
        EXPECT_TRUE(s->lookSolver) << "frame " << f;
    }
}

TEST_F(ChohanHouse, ASuspiciousHouseTurnsToThePlayerAgainWhenTheLeaveTalkTurnsItsPage) {
    struct Case { int32_t level, motion, next, expression, expressionAfter180; };
    constexpr Case kCases[] = {{2, 3273, 3062, 12, 12}, {3, 3062, 0, 2, 13}};
    for (const Case& c : kCases) {
        CCCC* service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(service, nullptr);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        SetMoney(1000);
        ASSERT_TRUE(RunToBetChoice());
        Game()->choiceWindow->Close();
        Game()->ChangeState(kStateContinue);
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateContinue && Game()->choiceWindow->active; }, 300));
        Game()->reputation.level = c.level;
        Choose(1);
        ASSERT_TRUE(RunToState(kStateLeave, 10));
        // The leave talk is up on its first page, then on its second.
        SMsgTalk pages{};
        pages.stepCount = 3;
        CMsgPlay play(0x7777);
        play.talk = &pages;
        play.stepIndex = 0;
        service->talkPlayer = &play;
        for (int32_t f = 0; f < 5; ++f) Frame();
        CTuboFuriHuman* s = Game()->shaker;
        EXPECT_EQ(Game()->leavePageTurned, -1);
        EXPECT_EQ(s->motion, 3062) << c.level;  // the level's first farewell
        play.stepIndex = 1;
        Frame();
        EXPECT_GE(Game()->leavePageTurned, 0);
        EXPECT_EQ(s->motion, c.motion) << c.level;
        EXPECT_EQ(s->NextQueuedMotion(), c.next) << c.level;
        EXPECT_EQ(s->expression, c.expression) << c.level;
        EXPECT_TRUE(s->talking);
        for (int32_t f = 0; f < 185; ++f) Frame();
        EXPECT_EQ(Game()->state, kStateLeave);  // the talk is still up
        EXPECT_EQ(s->expression, c.expressionAfter180) << c.level;
        service->talkPlayer = nullptr;
        manager.DestroyAll();
        action = nullptr;
    }
}
