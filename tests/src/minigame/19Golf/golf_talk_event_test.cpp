// The partner's talk event: which spots of the course arm a talk, and the event's run from the fade to black
// through the talk to the wind brought back.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/stage/stage_wind.h"
#include "tests/support/bare_conversation.h"

namespace {

using mng_golf::CGolfTalkEvent;
using mng_golf::GolfVec;

// Exercises the partner's talk event first as a pure decision and then as a run. The first tests
// set up one CGolfTalkEvent per case and check that the query and the arming give the same answer
// from hole, ground and ball position. The fixture then puts its own action manager, conversation
// and wind into the globals and steps Update through the states from 0 to kFinished. The
// conversation has to exist before an event is constructed, because the event takes its pointer
// there. Flags, fade and wind are shared globals, so the fixture clears or restores them around
// each test.
TEST(GolfSpotTalk, TheHoleTheGroundAndTheDistanceChooseTheSpot) {
    const struct {
        const char* what;
        int32_t hole, ground;
        GolfVec ball;
        int32_t kind;  // armed kind, -1 none
        int32_t flag;
    } cases[] = {
        {"hole 1 bunker exactly 50.0 away", 1, 39, {25.0f, -5.0f, -230.0f, 0}, 1, 1122},
        {"hole 1 bunker 50.01 away", 1, 39, {25.01f, -5.0f, -230.0f, 0}, -1, 0},
        {"hole 1 on the fairway at the spot", 1, 37, {-25.0f, -5.0f, -230.0f, 0}, -1, 0},
        {"hole 3 within 30.0 of the first spot", 3, 39, {1.0f, -11.5f, -10.5f, 0}, 2, 1123},
        {"hole 3 31 away from the first spot", 3, 39, {1.0f, -11.5f, -9.0f, 0}, -1, 0},
        {"hole 3 within 50.0 of the second spot", 3, 39, {14.5f, -7.8f, -140.0f, 0}, 3, 1124},
        {"hole 4 rough at the rough spot", 4, 38, {-64.0f, -8.8f, -200.5f, 0}, 4, 1125},
        {"hole 4 bunker at the rough spot", 4, 39, {-64.0f, -8.8f, -200.5f, 0}, -1, 0},
        {"hole 4 bunker at the bunker spot", 4, 39, {63.5f, -11.5f, -421.0f, 0}, 5, 1126},
        {"hole 4 rough at the bunker spot", 4, 38, {63.5f, -11.5f, -421.0f, 0}, -1, 0},
        {"hole 6 first spot", 6, 39, {-37.5f, -3.0f, -244.5f, 0}, 6, 1127},
        {"hole 6 second spot", 6, 39, {144.0f, -6.5f, -311.5f, 0}, 7, 1128},
        {"hole 9 fairway", 9, 37, {-10.0f, -4.5f, -69.0f, 0}, 10, 1131},
        {"hole 2 at hole 1's spot", 2, 39, {-25.0f, -5.0f, -230.0f, 0}, -1, 0},
        {"hole 5 at hole 4's spot", 5, 39, {63.5f, -11.5f, -421.0f, 0}, -1, 0},
        {"hole 7 at hole 6's spot", 7, 39, {-37.5f, -3.0f, -244.5f, 0}, -1, 0},
        {"hole 8 at hole 9's spot", 8, 37, {-10.0f, -4.5f, -69.0f, 0}, -1, 0},
        {"hole 10 at hole 9's spot", 10, 37, {-10.0f, -4.5f, -69.0f, 0}, -1, 0},
    };
    // Two different non-zero components, so the checks on m_wind below show that arming stored
    // this wind and kept x and z apart.
    const GolfVec wind{2.0f, 0, -1.0f, 0};
    for (const auto& c : cases) {
        CGolfTalkEvent talk(nullptr);
        // Kind 11 and state 5 match no armed result in the table. A refused spot must leave both
        // as they are, while an armed one must replace both.
        talk.Start(9, 11, GolfVec{}, 1132);
        talk.m_state = 5;
        // The query runs before the arming on the same input. At hole 1 the spot is at x -25, so a
        // ball at x 25.0 is exactly 50.0 away and arms, while 25.01 does not: the limit is
        // inclusive.
        EXPECT_EQ(talk.IsSpotTalkPending(c.hole, c.ball, c.ground), c.kind >= 0 ? 1 : 0) << c.what;
        EXPECT_EQ(talk.TryArmSpotTalk(c.hole, c.ball, c.ground, 4, wind), c.kind >= 0 ? 1 : 0) << c.what;
        if (c.kind < 0) {
            EXPECT_EQ(talk.m_kind, 11) << "nothing changes: " << c.what;
            EXPECT_EQ(talk.m_state, 5) << c.what;
            continue;
        }
        EXPECT_EQ(talk.m_kind, c.kind) << c.what;
        EXPECT_EQ(talk.m_storyFlag, c.flag) << c.what;
        EXPECT_EQ(talk.m_partner, 4) << c.what;
        // Arming puts the state back from 5 to 0, so the event runs from its beginning whatever it
        // was doing before.
        EXPECT_EQ(talk.m_state, 0) << c.what;
        EXPECT_EQ(talk.m_wind.x, 2.0f) << c.what;
        EXPECT_EQ(talk.m_wind.z, -1.0f) << c.what;
    }
}

TEST(GolfSpotTalk, ASpotThatHasPlayedIsNeitherPendingNorArmedButTheOtherSpotStillIs) {
    CGolfTalkEvent talk(nullptr);
    // The done marks are indexed by kind, not by hole. Hole 6 has kinds 6 and 7, so marking 6
    // closes its first spot and leaves the second open.
    talk.m_done[6] = 1;
    const GolfVec first{-37.5f, -3.0f, -244.5f, 0}, second{144.0f, -6.5f, -311.5f, 0};
    EXPECT_EQ(talk.IsSpotTalkPending(6, first, 39), 0);
    EXPECT_EQ(talk.TryArmSpotTalk(6, first, 39, 2, GolfVec{}), 0) << "a played spot is not armed again";
    // 0 is what a fresh event holds; the refused arming wrote nothing.
    EXPECT_EQ(talk.m_kind, 0);
    EXPECT_EQ(talk.IsSpotTalkPending(6, second, 39), 1);
    EXPECT_EQ(talk.TryArmSpotTalk(6, second, 39, 2, GolfVec{}), 1);
    EXPECT_EQ(talk.m_kind, 7);
}

TEST(GolfTalkTable, IdsAreUsedAsTheyStandAndTheSpareRowsAreZero) {
    EXPECT_EQ(mng_golf::GolfTalkTable[0][5], 2490988);
    // The run test below meets this entry again as the speaker of partner 7, kind 7. Its
    // right-hand neighbour is one lower, so an id cannot be worked out by counting up from the
    // kind.
    EXPECT_EQ(mng_golf::GolfTalkTable[7][7], 2490961);
    EXPECT_EQ(mng_golf::GolfTalkTable[7][8], 2490960);
    EXPECT_EQ(mng_golf::GolfTalkTable[3][0], 2490879);
    EXPECT_EQ(mng_golf::GolfTalkTable[9][11], 2491048);
    for (int32_t k = 0; k < mng_golf::kGolfTalkKinds; ++k) {
        EXPECT_EQ(mng_golf::GolfTalkTable[10][k], 0);
        EXPECT_EQ(mng_golf::GolfTalkTable[11][k], 0);
    }
}

// The event under a real action manager with a conversation action that can start talks, the stage wind
// and the screen fade.
class GolfTalkEventRun : public ::testing::Test {
protected:
    // The manager goes in before the conversation is created, and the conversation is ready before
    // a test constructs its event. In the spot table above, a kind's flag is 1121 plus the kind,
    // so 1121 to 1132 covers kinds 0 to 11.
    void SetUp() override {
        savedActions = g_pActionManager;
        g_pActionManager = &actions;
        ccc = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(ccc, nullptr);
        ccc->state = kCCCCStateReady;
        savedWind = g_pStageWind;
        g_pStageWind = &wind;
        ScreenFadeReset();
        for (int32_t n = 1121; n <= 1132; ++n) CScenarioState::SetNamedFlag(n, 0);
    }
    // The globals point at members of this fixture, so they must be put back before the fixture is
    // destroyed or they would dangle.
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = savedActions;
        g_pStageWind = savedWind;
        ScreenFadeReset();
        for (int32_t n = 1121; n <= 1132; ++n) CScenarioState::SetNamedFlag(n, 0);
    }
    // Steps until the event reaches `state` (at most limit steps); the steps taken, -1 when it never did.
    int32_t RunTo(CGolfTalkEvent& talk, int32_t state, int32_t limit = 400) {
        // Updates first and compares afterwards, so a state the event is already in does not count
        // by itself. Success is at least 1, which is why callers test for a result above 0.
        for (int32_t i = 1; i <= limit; ++i) {
            talk.Update();
            if (talk.m_state == state) return i;
        }
        return -1;
    }
    // The values the event writes for calm: a strength between 0.01 and 0.02, blowing along
    // negative x.
    void ExpectCalm() const {
        EXPECT_FLOAT_EQ(wind.power.minimum, 0.01f);
        EXPECT_FLOAT_EQ(wind.power.maxStrength, 0.02f);
        EXPECT_FLOAT_EQ(wind.dir.baseDir[0], -1.0f);
        EXPECT_FLOAT_EQ(wind.dir.baseDir[2], 0.0f);
        EXPECT_FLOAT_EQ(wind.power.period, 0.5f);
    }

    CActionManager actions;
    CActionManager* savedActions = nullptr;
    CCCC* ccc = nullptr;
    CStageWind wind;
    CStageWind* savedWind = nullptr;
};

TEST_F(GolfTalkEventRun, FadesToBlackSetsTheFlagCalmsTheWindTalksAndBringsTheWindBack) {
    CGolfTalkEvent talk(nullptr);
    EXPECT_EQ(talk.m_talkCtrl, ccc) << "the conversation action is taken at construction";
    // The wind (3, 0, -4) has length 5, which gives round numbers when it is brought back.
    talk.Start(7, 7, GolfVec{3.0f, 0, -4.0f, 0}, 1128);
    talk.Update();
    EXPECT_EQ(talk.m_state, 1);
    talk.Update();
    EXPECT_EQ(talk.m_state, 2);
    EXPECT_FLOAT_EQ(g_ScreenFade.target, 1.0f) << "the fade goes to black";
    const int32_t toBlack = RunTo(talk, 3);
    // One step of slack on either side of 60 keeps the test from depending on which update notices
    // the end of the fade.
    EXPECT_GE(toBlack, 59) << "over the 60 frames of a second";
    EXPECT_LE(toBlack, 61);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1128, 1), 1) << "the flag is set behind the black screen";
    ExpectCalm();
    // State 3 is entered with the flag set and the wind calm but no talk requested yet; the
    // request belongs to the next update.
    EXPECT_EQ(ccc->m_talkRequests, 0);
    talk.Update();
    EXPECT_EQ(talk.m_state, 4);
    EXPECT_EQ(ccc->m_talkRequests, 1);
    EXPECT_EQ(ccc->m_lastTalk.speaker, 2490961) << "row 7, kind 7";
    EXPECT_EQ(ccc->m_lastTalk.partner, 2490961);
    EXPECT_EQ(ccc->m_lastTalk.variant, 0);
    EXPECT_EQ(ccc->m_lastTalk.number, 16);
    EXPECT_EQ(ccc->m_lastTalk.flag, 1);
    EXPECT_FLOAT_EQ(g_ScreenFade.target, 0.0f) << "the screen fades back in while the partner talks";
    EXPECT_EQ(talk.IsDone(7), 0);
    ASSERT_GT(RunTo(talk, 6), 0);
    EXPECT_FALSE(ScreenFadeIsActive());
    // Nothing holds the conversation busy here, so state 6 ends at its first update.
    talk.Update();
    EXPECT_EQ(talk.m_state, CGolfTalkEvent::kFinished);
    EXPECT_EQ(talk.IsDone(7), 1);
    // From length 5: the maximum is 5, the minimum 0.6 of it, which is 3, and the direction is
    // (3/5, -4/5) = (0.6, -0.8).
    EXPECT_FLOAT_EQ(wind.power.minimum, 0.6f * 5.0f);
    EXPECT_FLOAT_EQ(wind.power.maxStrength, 5.0f);
    EXPECT_FLOAT_EQ(wind.dir.baseDir[0], 0.6f);
    EXPECT_FLOAT_EQ(wind.dir.baseDir[2], -0.8f);
    EXPECT_FLOAT_EQ(wind.power.period, 2.3f);
    talk.Update();
    EXPECT_EQ(talk.m_state, CGolfTalkEvent::kFinished) << "a finished event stays finished";
    EXPECT_EQ(ccc->m_talkRequests, 1);
}

TEST_F(GolfTalkEventRun, ATalkThatHasNotEndedIsNotDoneAndCanPlayAgain) {
    CGolfTalkEvent talk(nullptr);
    talk.Start(0, 0, GolfVec{}, 0);
    ASSERT_GT(RunTo(talk, 6), 0);
    // State 6 waits for two things, a conversation that can start a talk and no message player
    // left. This part withholds the first and the next part the second, so each is shown to block
    // alone.
    ccc->state = 0;  // the talk still runs: no new one could start
    for (int i = 0; i < 10; ++i) talk.Update();
    EXPECT_EQ(talk.m_state, 6);
    EXPECT_EQ(talk.IsDone(0), 0) << "interrupted before it ended";
    // A new talk could start, but the message player of this one still runs.
    ccc->state = kCCCCStateReady;
    // The event's own address serves as a non-null pointer. It is no CMsgPlay, so it is taken out
    // again before the event goes on.
    ccc->talkPlayer = reinterpret_cast<CMsgPlay*>(&talk);
    for (int i = 0; i < 10; ++i) talk.Update();
    ccc->talkPlayer = nullptr;
    EXPECT_EQ(talk.m_state, 6);
    EXPECT_EQ(talk.IsDone(0), 0) << "its message player still ran";
    talk.ClearRequest();
    ccc->state = kCCCCStateReady;
    // The same kind may start again because it was never marked done. The flag is given only this
    // time, so finding 1121 set at the end comes from the second run.
    talk.Start(0, 0, GolfVec{}, 1121);
    ASSERT_GT(RunTo(talk, CGolfTalkEvent::kFinished), 0) << "started again, it plays to the end";
    EXPECT_EQ(talk.IsDone(0), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1121, 1), 1);
    // One request for each start; the interrupted talk counts too.
    EXPECT_EQ(ccc->m_talkRequests, 2);
}

TEST_F(GolfTalkEventRun, WithAZeroWindTheCalmStaysAndWithoutAFlagNoneIsSet) {
    CGolfTalkEvent talk(nullptr);
    // A zero vector has no direction or strength to bring back, so the calm values must still
    // stand after the finish. Flag number 0 means that no flag is set.
    talk.Start(1, 9, GolfVec{}, 0);
    ASSERT_GT(RunTo(talk, CGolfTalkEvent::kFinished), 0);
    EXPECT_EQ(talk.IsDone(9), 1);
    ExpectCalm();
    for (int32_t n = 1121; n <= 1132; ++n) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1), 0) << n;
    EXPECT_EQ(ccc->m_lastTalk.speaker, 2490998);
}

TEST_F(GolfTalkEventRun, WithoutAConversationActionTheEventWaitsAfterTheFade) {
    // Must come before the event is constructed, since that is when the event looks for the
    // conversation.
    actions.DestroyAll();
    CGolfTalkEvent talk(nullptr);
    EXPECT_EQ(talk.m_talkCtrl, nullptr);
    talk.Start(2, 8, GolfVec{}, 1129);
    // 200 steps are far more than the fade's 60 or so, so the event is held up by the missing
    // conversation and not by the fade. It stops in state 3 with the flag already set.
    EXPECT_EQ(RunTo(talk, 4, 200), -1);
    EXPECT_EQ(talk.m_state, 3);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1129, 1), 1);
}

}  // namespace
