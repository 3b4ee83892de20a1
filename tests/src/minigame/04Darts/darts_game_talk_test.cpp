// The darts game's talks with the bar's talk host present: a question is asked only when the host can take
// it, a request the host parks is not taken for a finished talk, a talk that never opens is given up, the
// repeat prize talk is held with its own partner, and the rule talk is written to the darts records.
#include "src/minigame/04Darts/darts_game.h"

#include <gtest/gtest.h>

#include "src/save_data/darts_records.h"
#include "tests/src/minigame/04Darts/darts_game_fixture.h"

using namespace darts_test;

namespace {

// The bar's talk host as the game finds it: ready, but without talk data, so it parks every request as
// pending until the test opens a talk on it.
CCCC* ParkingTalkHost() {
    CCCC* host = zelk_test::BareConversation([] { return CreateAction(kTalkHostActionId, nullptr); });
    if (host != nullptr) host->state = kCCCCStateReady;
    return host;
}

// The story flags a new game writes mark the host's database for re-evaluation, which its own update
// would do before the game's next frame.
void Reevaluated(CCCC* host) { host->talkDbDirty = 0; }

// Steps the game until it reaches a state (at most a few frames).
void StepTo(GameSequence& game, int32_t state) {
    for (int32_t i = 0; i < 4 && game.GetState() != state; ++i) game.Step();
}

}  // namespace

TEST_F(DartsGame, AQuestionWaitsForTheTalkHostAndItsAnswerIsReadOnlyAfterTheTalkHasRun) {
    DartsStoryState story;
    ASSERT_TRUE(story.live);
    CCCC* host = ParkingTalkHost();
    ASSERT_NE(host, nullptr);
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    struct Case {
        const char* what;
        int32_t ask, wait, next;  // the asking state, the state that waits for the talk, the state after it
        int32_t finished;         // the game has finished after the talk
    };
    // The answer left over from an earlier question is 2; the talk answers 1. A game that read the answer
    // before the talk had run would take the other way (two-player set-up: 8; play again: leave, 68).
    const Case cases[] = {
        {"two-player question", 0, 1, 6, 0},
        {"too few pads", 8, 9, 0, 0},
        {"ready", 10, 11, 15, 0},
        {"rule talk", 12, 13, 14, 0},
        {"play again", 62, 63, 63, 1},
        {"repeat prize talk", 50, 52, 53, 0},
        {"prize talk", 56, 57, 58, 0},
    };
    DartsManager darts;
    darts.m_gameType = kGameZeroOne;
    darts.m_solo = 1;
    DartsRecordsSetPrizeTalked();
    for (const Case& c : cases) {
        CScenarioState::SetNamedFlag(kRuleExplainedFlags[0], 0);
        story.Answer(2);
        GameSequence game(&darts, kNextLeave);
        Reevaluated(host);
        ASSERT_EQ(game.m_talkHost, host) << c.what;
        game.m_prize = 1;
        game.SetState(c.ask);
        game.m_timer = 60;  // the prize talk's fade has run
        host->talkBlockCount = 1;  // another talk holds the host
        const int32_t before = host->m_talkRequests;
        for (int32_t i = 0; i < 3; ++i) game.Step();
        EXPECT_EQ(game.GetState(), c.ask) << c.what << ": asked while the host could not take a talk";
        EXPECT_EQ(host->m_talkRequests, before) << c.what;
        host->talkBlockCount = 0;
        StepTo(game, c.wait);
        ASSERT_EQ(game.GetState(), c.wait) << c.what;
        EXPECT_EQ(host->m_talkRequests, before + 1) << c.what;
        // The host parks the request for a while before the talk opens.
        for (int32_t i = 0; i < 3; ++i) game.Step();
        EXPECT_EQ(game.GetState(), c.wait) << c.what << ": a parked request was taken for a finished talk";
        CMsgPlay talk;
        host->talkPlayer = &talk;
        game.Step();
        story.Answer(1);
        game.Step();
        EXPECT_EQ(game.GetState(), c.wait) << c.what << ": left while the talk ran";
        host->talkPlayer = nullptr;
        game.Step();
        EXPECT_EQ(game.GetState(), c.next) << c.what;
        EXPECT_EQ(game.IsFinished(), c.finished) << c.what;
    }
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(DartsGame, APrizeTalkTheHostNeverOpensIsGivenUpAfterItsTimeoutAndDropped) {
    DartsStoryState story;
    ASSERT_TRUE(story.live);
    CCCC* host = ParkingTalkHost();
    ASSERT_NE(host, nullptr);
    struct Case {
        const char* what;
        int32_t ask, wait, next;
    };
    const Case cases[] = {
        {"first prize talk", 50, 52, 53},
        {"prize talk", 56, 57, 58},
    };
    DartsManager darts;
    for (const Case& c : cases) {
        GameSequence game(&darts, kNextLeave);
        Reevaluated(host);
        game.m_prize = 1;
        game.SetState(c.ask);
        game.m_timer = 60;
        StepTo(game, c.wait);
        ASSERT_EQ(game.GetState(), c.wait) << c.what;
        EXPECT_EQ(host->pendingSpeaker, kDartsTalkPartner) << c.what << ": the request is parked";
        for (int32_t i = 0; i < kTalkStartTimeout; ++i) game.Step();
        EXPECT_EQ(game.GetState(), c.wait) << c.what;
        game.Step();
        EXPECT_EQ(game.GetState(), c.next) << c.what;
        EXPECT_EQ(host->pendingSpeaker, -1) << c.what << ": the given-up request could still open later";
    }
}

// A question whose talk never runs, given up after its timeout or refused by the host at once, has no
// answer: the answer left over from an earlier question (1) is not taken for it.
TEST_F(DartsGame, AQuestionWhoseTalkNeverRunsTakesNoLeftOverAnswer) {
    DartsStoryState story;
    ASSERT_TRUE(story.live);
    CCCC* host = ParkingTalkHost();
    ASSERT_NE(host, nullptr);
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    struct Case {
        const char* what;
        int32_t ask, wait;
        bool refused;   // the host drops the request at once, else keeps it parked until the timeout
        int32_t notNext;  // the state the left-over answer would lead to
    };
    const Case cases[] = {
        {"two-player question, parked", 0, 1, false, 6},
        {"two-player question, refused", 0, 1, true, 6},
        {"play again, parked", 62, 63, false, 63},
        {"play again, refused", 62, 63, true, 63},
    };
    DartsManager darts;
    darts.m_gameType = kGameZeroOne;
    darts.m_solo = 1;
    for (const Case& c : cases) {
        story.Answer(1);
        GameSequence game(&darts, kNextLeave);
        Reevaluated(host);
        game.SetState(c.ask);
        StepTo(game, c.wait);
        ASSERT_EQ(game.GetState(), c.wait) << c.what;
        int32_t frames = 0;
        if (c.refused) host->ResetRequest();
        while (game.GetState() == c.wait && game.IsFinished() == 0 && frames < kTalkStartTimeout + 5) {
            game.Step();
            ++frames;
        }
        EXPECT_LE(frames, c.refused ? 1 : kTalkStartTimeout + 1) << c.what;
        EXPECT_NE(game.GetState(), c.notNext) << c.what << ": the left-over answer was taken";
        EXPECT_EQ(game.IsFinished(), 0) << c.what << ": played again on the left-over answer";
    }
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(DartsGame, ThePrizeTalksAreHeldWithTheirPartners) {
    DartsStoryState story;
    ASSERT_TRUE(story.live);
    CCCC* host = ParkingTalkHost();
    ASSERT_NE(host, nullptr);
    DartsManager darts;
    for (const int32_t partner : {kPrizeFirstTalkPartner, kPrizeRepeatTalkPartner}) {
        GameSequence game(&darts, kNextLeave);
        Reevaluated(host);
        game.m_hactIndex = 5;
        game.SetState(50);
        game.m_timer = 60;
        game.Step();
        ASSERT_EQ(game.GetState(), 51) << partner;
        EXPECT_EQ(host->m_lastTalk.speaker, kDartsTalkPartner) << partner;
        EXPECT_EQ(host->m_lastTalk.partner, partner) << partner;
        EXPECT_EQ(host->m_lastTalk.variant, 0) << partner;
        EXPECT_EQ(host->m_lastTalk.number, 0) << partner;
        // The first talk is recorded as held: the next game has the repeat talk.
        EXPECT_TRUE(DartsRecordsPrizeTalked()) << partner;
    }
}

TEST_F(DartsGame, TheRuleTalkIsWrittenToTheDartsRecordsUnderItsRule) {
    CCCC* host = ParkingTalkHost();
    ASSERT_NE(host, nullptr);
    struct Case {
        int32_t gameType, variant, rule;  // rule -1: a game with no rule talk
    };
    const Case cases[] = {
        {kGameZeroOne, 0, 0}, {kGameCricket, 1, 2}, {kGameCricket, 2, 3}, {kGameCountUp, 0, 4},
        {kGameBullHunter, 0, 6}, {kGameShootOut, 0, -1},
    };
    for (const Case& c : cases) {
        DartsStoryState story;
        ASSERT_TRUE(story.live);
        DartsManager darts;
        darts.m_gameType = c.gameType;
        darts.m_cricketVariant = c.variant;
        darts.m_solo = 1;
        GameSequence game(&darts, kNextLeave);
        Reevaluated(host);
        game.m_gameType = c.gameType;  // the menu offers no shoot-out; its rule has no talk
        game.m_cricketVariant = c.variant;
        uint8_t* records = darts_records::Section();
        ASSERT_NE(records, nullptr);
        uint8_t was[276];
        std::memcpy(was, records, sizeof was);
        game.SetState(12);
        game.Step();
        EXPECT_EQ(game.GetState(), c.rule < 0 ? 16 : 13) << c.gameType << c.variant;
        // One u32 per rule from byte 244, 1 for the rule talked about; nothing else of the records moves.
        for (int32_t r = 0; r < darts_records::kRuleCount; ++r) {
            uint32_t flag;
            std::memcpy(&flag, records + 244 + 4 * r, 4);
            EXPECT_EQ(flag, r == c.rule ? 1u : 0u) << c.gameType << c.variant << " rule " << r;
        }
        EXPECT_EQ(std::memcmp(records, was, 244), 0) << c.gameType << c.variant;
        EXPECT_EQ(std::memcmp(records + 272, was + 272, 4), 0) << c.gameType << c.variant;
    }
}
