/*
 * Runs a bowling game frame by frame and checks how its practice question and player set-up react
 * to the answers of the talks they ask. The fixture puts its own save data, action manager, pad
 * status and keyboard into the engine's globals and restores the old ones in TearDown, so the two
 * must pair up. A test starts the game, steps it with RunUntil or Asked, writes an answer into
 * story counter 0 and then looks at the sequence, the sub-state and the pad state. Asked uses up a
 * request when it sees it, so successive calls wait for successive talks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "src/action/action_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/07Bowling/bowling_game_rig.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/scenario_state_writer.h"

namespace {

using namespace mng_bowling;

// SetUp sets this flag before a game exists, so a game made by Start finds it from its first
// frame.
constexpr int32_t kTwoPlayerGameFlag = 626;

// A two-player-corner game (mode 3) with a live story state (every named flag its own flag, counter 0 the
// talk answer), a conversation action that takes the talk requests, and the input layer's pad state.
class BowlingTalks : public ::testing::Test {
protected:
    // The order matters: the save data is installed before the story state that lives in it, and
    // the action manager before the conversation action is created. A failed ASSERT leaves SetUp
    // early, but gtest still runs TearDown.
    void SetUp() override {
        savedSave = g_pSaveData;
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();  // the story state lives in the save image
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
        savedStatus = g_pInputDeviceStatus;
        g_pInputDeviceStatus = &status;
        // One pad is the default; the two-player test raises this to 2 once the refusal has been
        // checked.
        status.m_connectedDeviceCount = 1;
        savedKeyboard = g_pInputKeyboard.load();
        g_pInputKeyboard.store(&keyboard);
        zelk_test::ScenarioStateDesc d;
        zelk_test::ScenarioStateDesc::Group g;
        g.name = "BOWLING";
        for (int i = 0; i < 1400; ++i) g.flags.push_back("F" + std::to_string(i));
        d.groups.push_back(g);
        // Named flag i is mapped to {0, i}, the flag at the same index of the only group, so 503
        // in a test means F503. The 1400 entries cover the highest number used here, 626.
        for (uint16_t i = 0; i < 1400; ++i) d.namedFlags.push_back({0, i});
        // The named table's entry 0 is another counter: the answer is read from the first counter itself.
        d.counters = {{"ANSWER", 0, 100}, {"OTHER", 0, 100}};
        d.namedCounters = {{1, 0}};
        image = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        CScenarioState::SetNamedFlag(kTwoPlayerGameFlag, 1);
        talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        // The game waits until the controller is Built or Ready, as the last test shows, so the
        // bare action is put into that state by hand.
        talk->state = kCCCCStateReady;
        // The cases that call SetUp again get a new conversation action, so the count of requests
        // seen starts again with it.
        seenRequests = 0;
    }
    // The game goes first, while the story state, the manager and the pad objects are still
    // installed. The conversation may be null when an ASSERT ended SetUp early. The talk
    // parameters are global and are zeroed so that the next test does not inherit them.
    void TearDown() override {
        game.reset();
        if (talk != nullptr) talk->DestroyNow();
        manager.FlushDestroyQueue();
        CScenarioState::Destroy();
        SetTalkParamA(0);
        SetTalkParamB(0);
        g_pInputKeyboard.store(savedKeyboard);
        g_pInputDeviceStatus = savedStatus;
        g_pActionManager = savedManager;
        g_pSaveData = savedSave;
    }
    // Kept apart from SetUp so that a test can set story flags or the talk state before the game
    // is made.
    void Start() { game = std::make_unique<zelk_test::BowlingGame>(); }
    // Null until the game has run a frame with the talk controller settled.
    CBowlingManager* M() { return game->M(); }
    void Frame() {
        talk->talkDbDirty = 0;  // the conversation action's own frame takes in the flags the game changed
        game->Frame();
    }
    // Frames until the machine is in sequence `seq` or has been asked to change to it.
    bool RunUntil(int32_t seq, int32_t limit = 600) {
        // The check comes before the step, so a game that is already there uses no frame. A match
        // on GetNext returns while the change is only requested. Frames without a manager count
        // towards the limit too.
        for (int32_t i = 0; i < limit; ++i) {
            if (M() != nullptr && (game->Seq() == seq || M()->sequences->GetNext() == seq)) return true;
            Frame();
        }
        return false;
    }
    // Frames until the game asks a talk it has not asked yet (at most limit); true when that talk is
    // variant `variant` of the bowling talk.
    bool Asked(int32_t variant, int32_t limit = 600) {
        // A request made during earlier frames counts at once, without a further step. With one
        // request seen and one made, the loop steps until the count is 2, and 2 is then remembered
        // for the next call.
        for (int32_t i = 0; i < limit && talk->m_talkRequests == seenRequests; ++i) Frame();
        if (talk->m_talkRequests == seenRequests) return false;
        seenRequests = talk->m_talkRequests;
        // A wrong speaker or number fails the test without changing the result, which depends on
        // the variant alone.
        EXPECT_EQ(talk->m_lastTalk.speaker, kBowlingTalkId);
        EXPECT_EQ(talk->m_lastTalk.number, 17);
        return talk->m_lastTalk.variant == variant;
    }
    // The talk ends with `answer` chosen.
    static void Answer(int32_t answer) { CScenarioState::SetCounter(0, answer); }
    int32_t SubState() { return M()->sequences->subState; }
    // Steps the player set-up until its sub-state is `s` (at most limit frames).
    bool RunToSubState(int32_t s, int32_t limit = 10) {
        // Reads the manager without a null check, so it needs a RunUntil that has succeeded before
        // it.
        for (int32_t i = 0; i < limit && SubState() != s; ++i) Frame();
        return SubState() == s;
    }

    std::unique_ptr<CSaveData> save;
    CSaveData* savedSave = nullptr;
    CActionManager manager;
    CActionManager* savedManager = nullptr;
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = nullptr;
    InputKeyboard keyboard{0};
    InputKeyboard* savedKeyboard = nullptr;
    std::vector<uint8_t> image;
    CCCC* talk = nullptr;
    // Value of the conversation's request counter up to which Asked has already reported.
    int32_t seenRequests = 0;
    std::unique_ptr<zelk_test::BowlingGame> game;
};

TEST_F(BowlingTalks, ThePracticeQuestionDecidesWhetherAPracticeThrowComesFirst) {
    struct Case {
        int32_t answer;
        int32_t practice;  // practice pending after the answer
        int32_t next;
    };
    // Answer 1 leaves a practice throw pending and goes straight to the game start; answer 2 goes
    // to the player set-up with none pending.
    const Case cases[] = {{1, 1, Seq_GameStart}, {2, 0, Seq_PlayerSetup}};
    for (const Case& c : cases) {
        // gtest has already run SetUp once, so each case first closes the one before it; gtest's
        // own TearDown closes the last.
        TearDown();
        SetUp();
        Start();
        ASSERT_TRUE(RunUntil(Seq_PracticeAsk)) << c.answer;
        ASSERT_TRUE(Asked(4)) << c.answer;
        for (int32_t i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(game->Seq(), Seq_PracticeAsk) << "no answer yet: the question stays";
        Answer(c.answer);
        Frame();
        EXPECT_EQ(M()->sequences->GetNext(), c.next) << c.answer;
        EXPECT_EQ(M()->practicePending, c.practice) << c.answer;
        EXPECT_EQ(M()->practiceAnswered, 1);
        EXPECT_EQ(M()->talkDue, 1);
        EXPECT_EQ(CScenarioState::GetCounter(0), 0) << "the answer is taken once";
        // Set after either answer, so it does not tell which one was chosen.
        EXPECT_EQ(CScenarioState::TestNamedFlag(503, 1), 1);
    }
}

TEST_F(BowlingTalks, AStoryThatSettledThePracticeAsksNoQuestion) {
    CScenarioState::SetNamedFlag(3, 1);
    CScenarioState::SetNamedFlag(520, 1);  // left from an earlier match the opponent led
    Start();
    ASSERT_TRUE(RunUntil(Seq_Load));
    EXPECT_EQ(CScenarioState::TestNamedFlag(520, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(571, 1), 1);
    ASSERT_TRUE(RunUntil(Seq_PracticeAsk));
    const int32_t before = talk->m_talkRequests;
    // With flag 3 set the question's sequence is still entered, but one frame moves it on to the
    // player set-up without a new talk request.
    Frame();
    EXPECT_EQ(M()->sequences->GetNext(), Seq_PlayerSetup);
    EXPECT_EQ(talk->m_talkRequests, before);
}

TEST_F(BowlingTalks, OnePlayerTakesAPadAndChoosesTheFrames) {
    Start();
    ASSERT_TRUE(RunUntil(Seq_PracticeAsk));
    ASSERT_TRUE(Asked(4));
    Answer(2);  // no practice
    ASSERT_TRUE(RunUntil(Seq_PlayerSetup, 5));
    ASSERT_TRUE(Asked(0));
    Answer(1);
    // One player goes through sub-state 8, where the pad set-up runs, to 9, which waits for the
    // pad, and then to 3, which asks for the number of frames.
    ASSERT_TRUE(RunToSubState(8));
    EXPECT_EQ(keyboard.m_padSetupRunning, 1);
    EXPECT_EQ(M()->playerCount, 1);
    ASSERT_TRUE(Asked(3)) << "the pad prompt";
    EXPECT_EQ(GetTalkParamA(), 1);
    EXPECT_EQ(GetTalkParamB(), 0);
    EXPECT_EQ(SubState(), 9);
    EXPECT_EQ(keyboard.m_assigningPlayer, 0);
    for (int32_t i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(SubState(), 9) << "waits for the pad";
    // The test ends the assignment itself, which is what sub-state 9 was waiting for.
    keyboard.EndPadAssign();
    ASSERT_TRUE(RunToSubState(3, 2));
    EXPECT_EQ(GetTalkParamA(), 0);
    EXPECT_EQ(keyboard.m_padSetupRunning, 0);
    EXPECT_EQ(status.m_twoPlayerMode, 1) << "the assignment is done";
    ASSERT_TRUE(Asked(1)) << "how many frames";
    Answer(2);
    Frame();
    EXPECT_EQ(M()->sequences->GetNext(), Seq_GameStart);
    EXPECT_EQ(M()->framesPerGame, 10);
    EXPECT_EQ(M()->twoPlayersSetUp, 1);
    // A single player still ends with m_twoPlayerMode and twoPlayersSetUp at 1; m_twoPlayerGame is
    // the value that tells the two kinds of game apart.
    EXPECT_EQ(keyboard.m_twoPlayerGame, 0);
}

TEST_F(BowlingTalks, TwoPlayersNeedTwoPadsAndAssignBothInTurn) {
    CScenarioState::SetNamedFlag(3, 1);  // no practice question
    Start();
    ASSERT_TRUE(RunUntil(Seq_PlayerSetup));
    ASSERT_TRUE(Asked(0));
    Answer(2);
    ASSERT_TRUE(RunToSubState(1)) << "one pad only: the second player is refused";
    ASSERT_TRUE(Asked(3)) << "the missing-pad notice";
    ASSERT_TRUE(RunToSubState(0, 3));
    status.m_connectedDeviceCount = 2;
    // Any value other than -1 would serve: it makes the reset to -1 visible when the assignment
    // begins.
    keyboard.m_playerPadState[0] = keyboard.m_playerPadState[1] = 5;
    ASSERT_TRUE(Asked(0)) << "asked again";
    Answer(2);
    // With two pads the path is 4 and 5 for the first player, 7 for the second, then 3 for the
    // frames question.
    ASSERT_TRUE(RunToSubState(4));
    EXPECT_EQ(keyboard.m_twoPlayerGame, 1);
    EXPECT_EQ(keyboard.m_playerPadState[1], -1);
    ASSERT_TRUE(Asked(3));
    EXPECT_EQ(SubState(), 5);
    EXPECT_EQ(keyboard.m_assigningPlayer, 0);
    keyboard.EndPadAssign();
    ASSERT_TRUE(Asked(3)) << "the second player's pad prompt";
    EXPECT_EQ(GetTalkParamA(), 0);
    EXPECT_EQ(GetTalkParamB(), 1);
    EXPECT_EQ(SubState(), 7);
    EXPECT_EQ(keyboard.m_assigningPlayer, 1);
    keyboard.EndPadAssign();
    ASSERT_TRUE(RunToSubState(3, 2));
    EXPECT_EQ(status.m_twoPlayerMode, 1);
    M()->Shutdown();  // leaving clears the pad state for the rest of the game
    EXPECT_EQ(status.m_twoPlayerMode, 0);
    EXPECT_EQ(keyboard.m_twoPlayerGame, 0);
    EXPECT_EQ(keyboard.m_playerPadState[0], -1);
}

TEST_F(BowlingTalks, PlayersWhoSetUpBeforeAreAskedForAnotherGame) {
    struct Case {
        int32_t answer;
        int32_t subState;  // -1: left the set-up
        int32_t next;
    };
    // Answer 1 goes on to the frames question, 2 leaves the game, and 3 stands for any other
    // answer, which stays in the set-up and asks again.
    const Case cases[] = {{1, 3, 0}, {2, -1, Seq_Exit}, {3, 2, 0}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        CScenarioState::SetNamedFlag(3, 1);  // no practice question
        Start();
        ASSERT_TRUE(RunUntil(Seq_PracticeAsk));
        // Set by hand in place of an earlier set-up, before the player set-up runs, so that it
        // asks variant 2 instead of variant 0.
        M()->twoPlayersSetUp = 1;
        ASSERT_TRUE(RunUntil(Seq_PlayerSetup, 3));
        ASSERT_TRUE(Asked(2)) << c.answer;
        Answer(c.answer);
        Frame();
        if (c.subState >= 0) { EXPECT_EQ(SubState(), c.subState) << c.answer; }
        EXPECT_EQ(M()->sequences->GetNext(), c.next) << c.answer;
        if (c.answer == 3) { EXPECT_TRUE(Asked(2)) << "any other answer asks again"; }
        if (c.next == Seq_Exit) {
            for (int32_t i = 0; i < 300 && M()->minigameEnded == 0; ++i) Frame();
            EXPECT_EQ(M()->minigameEnded, 1);
            EXPECT_EQ(CScenarioState::TestNamedFlag(517, 1), 1) << "the story learns the game was left";
        }
    }
}

TEST_F(BowlingTalks, TheGameStartsOnceTheTalkControllerHasSettled) {
    struct Case {
        int32_t state;
        bool ready;
    };
    const Case cases[] = {{kCCCCStateIdle, false}, {kCCCCStateBuildFirst, false}, {kCCCCStateBuilt, true},
                          {kCCCCStateReady, true}, {kCCCCStateClosed, false}};
    Start();
    // No frame runs in this loop, so IsReady is judged for each state while the game has yet to
    // make its manager.
    for (const Case& c : cases) {
        talk->state = c.state;
        EXPECT_EQ(game->action.IsReady(), c.ready) << c.state;
    }
    talk->state = kCCCCStateBuildFirst;
    Frame();
    EXPECT_EQ(M(), nullptr) << "no game while the talks are still being built";
    talk->state = kCCCCStateReady;
    Frame();
    EXPECT_NE(M(), nullptr);
}

}  // namespace
