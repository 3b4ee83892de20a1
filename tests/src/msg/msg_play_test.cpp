/*
 * Runs scripted conversations frame by frame and checks which steps the message player visits,
 * what it draws and which shared state it leaves behind. A test builds a talk image in memory,
 * starts a player on it, runs frames until the player is in state 6, where a step is being read,
 * then feeds it input, timers or busy modules and reads the player's fields. Conversation, window,
 * font and manager come from the fixtures, while scenario counters, text tables and input devices
 * are globals that tests set, some putting the old values back. Loops over several cases end the
 * talk before the next one starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "platform/window/control.h"
#include "src/camera/camera_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/motion/motion_module.h"
#include "src/motion/talk_module.h"
#include "src/msg/msg_camera.h"
#include "src/msg/msg_choice.h"
#include "src/save_data/game_records.h"
#include "src/stage/stage_action.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/msg/conversation_fixture.h"
#include "src/util/letterbox_request.h"
#include "tests/src/msg/msg_fixture.h"

namespace {

using msg_test::MsgWorld;
using zelk_test::MsgEventSpec;
using zelk_test::MsgImageSpec;
using zelk_test::MsgStepSpec;

// Builds an event of kind 1. What a, t, f, x and y mean depends on the code: code 14 reads x as a
// counter and y as the amount to add, while code 1 reads a as the end mode and x as a time. The z
// field is not a parameter, so a test that needs it sets it on the result.
MsgEventSpec Script(uint8_t code, uint8_t a = 0, uint8_t t = 0, uint8_t f = 0, uint16_t x = 0, uint16_t y = 0) {
    MsgEventSpec e;
    e.kind = 1;
    e.code = code;
    e.a = a;
    e.t = t;
    e.f = f;
    e.x = x;
    e.y = y;
    return e;
}
// Builds an event of kind 2 by way of Script, which leaves t and f at 0; a test that needs them,
// such as the one for the text colour, sets them afterwards. The same code number means something
// else here than in Script: code 15 is a counter test there and the no-skip setting here.
MsgEventSpec Setting(uint8_t code, uint8_t a = 0, uint16_t x = 0, uint16_t y = 0) {
    MsgEventSpec e = Script(code, a, 0, 0, x, y);
    e.kind = 2;
    return e;
}

class MsgPlayer : public MsgWorld {
protected:
    // Frames with a confirm press every few frames until the player has finished; the step indices seen.
    std::vector<int32_t> ReadThrough(CMsgPlay* p, int32_t limit = 400) {
        // An index is added only when it differs from the last one, so a step that stays up for
        // many frames appears once and a return to an earlier step appears again. The frame limit
        // keeps a talk that never finishes from hanging the test; the caller then sees a wrong
        // list or an unfinished player.
        std::vector<int32_t> steps;
        for (int32_t i = 0; i < limit && !Finished(p); ++i) {
            if (p->state == 6 && (steps.empty() || steps.back() != p->stepIndex)) steps.push_back(p->stepIndex);
            // Confirm waits until the text is fully revealed, because an earlier press would be
            // spent on skipping the reveal. Pressing on every third pass at most leaves plain
            // frames between two presses.
            if (p->state == 6 && p->revealed >= p->total && i % 3 == 0) Confirm();
            else Frame();
        }
        return steps;
    }
};

TEST_F(MsgPlayer, PlaysEveryStepInOrderAndEnds) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"one", -1, {}}, {"two", -1, {}}, {"three", -1, {}}}));
    EXPECT_EQ(ReadThrough(p), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(Finished(p));
    EXPECT_EQ(conversation->m_talkEnds, 1);
    EXPECT_EQ(window->IsOpen(), 0) << "the talk window is reset at the end";
}

// Code 3 sits on step 0, so "one" is still shown and read, and only then does the talk end,
// without reaching "two".
TEST_F(MsgPlayer, AStepProposingTheEndEndsTheTalkAfterIt) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"one", -1, {Script(3)}}, {"two", -1, {}}}));
    EXPECT_EQ(ReadThrough(p), (std::vector<int32_t>{0}));
    EXPECT_TRUE(Finished(p));
}

// The three steps carry no events, so the jump from 0 to 2 comes from the uid alone.
TEST_F(MsgPlayer, SkipsStepOneForItsUid) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"a", -1, {}}, {"b", -1, {}}, {"c", -1, {}}}), 0xEE0655);
    EXPECT_EQ(ReadThrough(p), (std::vector<int32_t>{0, 2}));
}

// The protagonist branch goes to step index + 1 + protagonist and, from the step it reaches, on to index + 5:
// the resume step is proposed once, on the step after the branch.
TEST_F(MsgPlayer, AProtagonistBranchResumesFiveStepsOnOnce) {
    // With protagonist 0 the branch on step 0 leads to 0 + 1 + 0 = 1, and step 1 resumes at 0 + 5
    // = 5. That step 5 is followed by 6 shows that the resume is not proposed a second time.
    std::vector<MsgStepSpec> steps;
    for (const char* text : {"branch", "first", "second", "third", "fourth", "resumed", "last"}) steps.push_back({text, -1, {}});
    steps[0].events = {Script(33)};
    const int32_t savedProtagonist = ProtagonistStandIn;
    ProtagonistStandIn = 0;
    CMsgPlay* p = Start(zelk_test::one_talk_image(steps));
    EXPECT_EQ(ReadThrough(p), (std::vector<int32_t>{0, 1, 5, 6}));
    EXPECT_TRUE(Finished(p));
    ProtagonistStandIn = savedProtagonist;
}

// A step reached again runs its events again: their done bits are cleared whenever a step is set up.
TEST_F(MsgPlayer, AStepReachedAgainRunsItsEventsAgain) {
    // The counter is global scenario state, so it is set to 0 first. Traced: step 0 makes it 1,
    // step 1 finds 1 below 2 and goes back, step 0 makes it 2, and step 1 lets the talk go on to
    // step 2.
    CScenarioState::SetCounter(9, 0);
    // Step 0 adds one to counter 9; step 1 goes back to step 0 while the counter is below 2.
    CMsgPlay* p = Start(zelk_test::one_talk_image(
        {{"count", -1, {Script(14, 0, 0, 0, 9, 1)}}, {"again?", -1, {Script(15, 4, 0, 0, 9, 2)}}, {"done", -1, {}}}));
    EXPECT_EQ(ReadThrough(p), (std::vector<int32_t>{0, 1, 0, 1, 2}));
    EXPECT_TRUE(Finished(p));
    // The list of steps does not prove the second run by itself: had step 0's event been skipped
    // on the second visit, the counter would have stayed at 1.
    EXPECT_EQ(CScenarioState::GetCounter(9), 2);
}

// The end condition's answer by its mode: 0 wait, 1 wait for the advance input, 2 advance once the end timer
// reaches x, 3 advance now; the default is 2 with a non-zero x, else 1.
TEST_F(MsgPlayer, EndConditionsAnswerByTheirMode) {
    // This player is never started. The fields the end test reads are set by hand, so each mode is
    // checked without frames, text or a loaded file.
    CMsgPlay p;
    const struct {
        const char* what;
        uint8_t mode;
        uint16_t x;
        float timer;
        uint8_t released, ready;
        int32_t want;
    } cases[] = {
        {"mode 0 without x", 0, 0, 0.0f, 0, 1, 1},
        {"mode 0 with x", 0, 5, 0.0f, 0, 1, 2},
        {"mode 1 at x", 1, 5, 5.0f, 0, 1, 1},
        {"mode 1 before x", 1, 5, 4.5f, 0, 1, 0},
        {"mode 2 at x", 2, 5, 5.0f, 0, 1, 3},
        {"mode 4 without a motion", 4, 0, 0.0f, 0, 1, 2},
        {"mode 7 before the participants are ready", 7, 5, 0.0f, 0, 0, 0},
        {"mode 7 once they are", 7, 5, 0.0f, 0, 1, 2},
        {"mode 12 until released", 12, 5, 0.0f, 0, 1, 0},
        {"mode 12 released", 12, 5, 0.0f, 1, 1, 2},
        {"mode 10", 10, 5, 0.0f, 0, 1, 3},
        {"mode 13", 13, 5, 0.0f, 0, 1, 3},
    };
    for (const auto& c : cases) {
        // Modes 1 and 2 show the timer's part: with x = 5, mode 1 answers 0 at 4.5 and 1 at 5.0,
        // and mode 2 answers 3 at 5.0. Modes 10 and 13 answer 3 with the timer still at 0. Mode 4
        // finds no motion to wait for, since z names nobody, and falls to the default, which is 2
        // for a non-zero x.
        SMsgInstr e{};
        e.kind = 1;
        e.code = 1;
        e.a = c.mode;
        e.x = c.x;
        e.z = 0x7777;  // no such participant
        p.endCondition = &e;
        p.endTimer = c.timer;
        p.releaseFlag = c.released;
        conversation->m_participantsReady = c.ready;
        EXPECT_EQ(p.EvaluateEndCondition(), c.want) << c.what;
    }
    // The instruction lived inside the loop body, so the pointer is cleared before the player is
    // destroyed rather than left on a dead local.
    p.endCondition = nullptr;
}

// Three ways to have no talk to play: no file under the uid, a talk index beyond the message's
// talks, and a file whose contents do not pass. In each the player has to finish by itself within
// ten frames, without input, or the conversation would stay stuck on it.
TEST_F(MsgPlayer, AFailedLoadAMissingTalkOrARefusedImageEndsThePlayer) {
    CMsgPlay* p = StartUid(0x55);  // no file
    for (int i = 0; i < 10 && !Finished(p); ++i) Frame();
    EXPECT_TRUE(Finished(p)) << "a load that did not deliver ends the talk";

    CMsgPlay* q = Start(zelk_test::one_talk_image({{"a", -1, {}}}), 0x56, 3);
    for (int i = 0; i < 10 && !Finished(q); ++i) Frame();
    EXPECT_TRUE(Finished(q)) << "talk 3 of a message with one talk";
    EXPECT_EQ(conversation->m_talkStarts, 0);

    std::string bad = zelk_test::write_msg_image(zelk_test::one_talk_image({{"a", -1, {}}}));
    bad[zelk_test::kMsgOffsetAt + 3] = char(0xF1);  // the message offset past the end
    WriteScript(0x57, bad);
    CMsgPlay* r = StartUid(0x57);
    for (int i = 0; i < 10 && !Finished(r); ++i) Frame();
    EXPECT_TRUE(Finished(r)) << "a refused image has no talk";
}

TEST_F(MsgPlayer, AChoiceOnATextStepOpensAfterTheReaderConfirmsAndItsResultPicksTheStep) {
    // The event's y = 7 names the message that holds the options, so it has to equal choice.id
    // below. Each talk of that message is one option, and its code 17 event gives the step to go
    // to: option A leads to 2 and option B to 3.
    MsgImageSpec spec = zelk_test::one_talk_image({{"Which?", -1, {Script(16, 0, 0, 1, 0, 7)}},
                                                   {"never", -1, {}},
                                                   {"took A", -1, {Script(3)}},
                                                   {"took B", -1, {Script(3)}}});
    zelk_test::MsgEntrySpec choice;
    choice.id = 7;
    choice.kind = 1;
    choice.talks.resize(2);
    choice.talks[0].steps = {{"A", -1, {Script(17, 2)}}};
    choice.talks[1].steps = {{"B", -1, {Script(17, 3)}}};
    spec.messages.push_back(choice);
    CMsgPlay* p = Start(spec);
    ASSERT_TRUE(RunUntil(p, 6));
    // Thirty frames are ample for revealing six characters. The choice stays parked in
    // pendingChoice meanwhile, so the question can be read before the options cover it.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NE(p->pendingChoice, nullptr);
    EXPECT_EQ(conversation->m_choice, nullptr) << "not before the confirm";
    Confirm();
    ASSERT_NE(conversation->m_choice, nullptr);
    EXPECT_EQ(g_MsgChoiceOpenCount.load(), 1);
    EXPECT_EQ(p->active, 0) << "the choice takes the talk over";
    EXPECT_STREQ(conversation->m_choice->m_shown[1]->text, "B");
    Press(kMsgChoiceDown);  // cursor to A (from none)
    Press(kMsgChoiceDown);  // to B
    Confirm();
    Frame();
    EXPECT_EQ(conversation->m_choice, nullptr);
    EXPECT_EQ(conversation->choiceResult, 1);
    EXPECT_EQ(p->active, 1);
    EXPECT_EQ(p->nextStep, 3);
    // The player is still on step 0 when the reading starts, so 0 comes first; nextStep = 3 then
    // takes it past "never" and "took A". Step 3 proposes the end, which stops the list there.
    EXPECT_EQ(ReadThrough(p), (std::vector<int32_t>{0, 3})) << "the reader leaves the choice step for the chosen one";
    EXPECT_EQ(g_MsgChoiceOpenCount.load(), 0);
}

TEST_F(MsgPlayer, TheChoiceInstructionsValueSetsWhatTheCancelButtonChooses) {
    struct Case {
        uint8_t cancelMode;
        bool ends;
        int32_t chosen;  // request index the cancel picks
    };
    // The cancel mode travels in the event's t field. Mode 0 gives cancel no option, mode 1 gives
    // it the first (index 0) and mode 2 the last (index 2 of three).
    const Case cases[] = {{0, false, -1}, {1, true, 0}, {2, true, 2}};
    for (const Case& c : cases) {
        // The step has no text, so the choice opens on the next frame and no confirm is needed
        // before the cancel can be tried.
        MsgImageSpec spec = zelk_test::one_talk_image({{"", 0, {Script(16, 0, c.cancelMode, 1, 0, 7)}},
                                                       {"never", -1, {}},
                                                       {"took A", -1, {Script(3)}},
                                                       {"took B", -1, {Script(3)}},
                                                       {"took C", -1, {Script(3)}}});
        zelk_test::MsgEntrySpec choice;
        choice.id = 7;
        choice.kind = 1;
        choice.talks.resize(3);
        choice.talks[0].steps = {{"A", -1, {Script(17, 2)}}};
        choice.talks[1].steps = {{"B", -1, {Script(17, 3)}}};
        choice.talks[2].steps = {{"C", -1, {Script(17, 4)}}};
        spec.messages.push_back(choice);
        CMsgPlay* p = Start(spec);
        ASSERT_TRUE(RunUntil(p, 6)) << int(c.cancelMode);
        Frame();
        ASSERT_NE(conversation->m_choice, nullptr) << int(c.cancelMode);
        // The cursor is put on B, index 1, which no cancel mode picks. The first cancel therefore
        // visibly moves it in modes 1 and 2, and leaves it at 1 in mode 0.
        for (int i = 0; i < 4 && conversation->m_choice->m_cursor != 1; ++i) Press(kMsgChoiceDown);  // B: no end
        ASSERT_EQ(conversation->m_choice->m_cursor, 1) << int(c.cancelMode);
        // The first cancel puts the cursor on the cancel option; a cancel with the cursor already there ends it.
        Press(1u << CancelButtonIndex);
        ASSERT_NE(conversation->m_choice, nullptr) << int(c.cancelMode);
        EXPECT_EQ(conversation->m_choice->m_cursor, c.ends ? c.chosen : 1) << int(c.cancelMode);
        Press(1u << CancelButtonIndex);
        Frame();
        if (!c.ends) {
            EXPECT_NE(conversation->m_choice, nullptr) << "cancel does nothing without a cancel mode";
            EXPECT_EQ(p->nextStep, kMsgNoStep);
        } else {
            EXPECT_EQ(conversation->m_choice, nullptr) << int(c.cancelMode);
            EXPECT_EQ(conversation->choiceResult, c.chosen) << int(c.cancelMode);
            // Options A, B and C lead to steps 2, 3 and 4, so the expected step is the option
            // index plus 2: mode 1 gives 0 + 2 = 2 and mode 2 gives 2 + 2 = 4.
            EXPECT_EQ(p->nextStep, uint8_t(c.chosen + 2)) << "the cancelled-to option's result step";
            EXPECT_EQ(p->active, 1) << int(c.cancelMode);
        }
        // In mode 0 the choice is still open here, so it is closed before the talk ends and the
        // next case starts without one.
        conversation->CloseChoice();
        conversation->EndTalk();
        Frame();
    }
}

TEST_F(MsgPlayer, AQueuedDeferredEventWaitsForTheReaderOnlyOnATextStep) {
    struct Case {
        const char* name;
        bool textStep;
        bool alreadyPending;
        bool dispatched;      // the conversation action got an event this frame
        bool queuedIsPending; // the queued event waits for the reader
    };
    const Case cases[] = {
        {"a step without text runs it at once", false, false, true, false},
        {"a text step holds it for the reader", true, false, false, true},
        {"one already pending runs, the new one is dropped", true, true, true, false},
    };
    for (const Case& c : cases) {
        // The player and the conversation hold bare pointers to these two, and in the text case
        // pendingEvent still points at one after the checks. The talk is therefore ended inside
        // the loop body, while both are alive.
        SMsgInstr queued{}, pending{};
        queued.kind = pending.kind = 3;
        queued.code = pending.code = 1;
        queued.z = pending.z = 116;
        CMsgPlay* p = Start(zelk_test::one_talk_image({{c.textStep ? "read me" : "", c.textStep ? -1 : 0, {}}}));
        ASSERT_TRUE(RunUntil(p, 6)) << c.name;
        Frame();
        // Planted by hand to stand for an event already held for the reader. When the next one
        // arrives, the held event is the one dispatched, the newcomer is not kept, and
        // pendingEvent ends up null.
        if (c.alreadyPending) p->pendingEvent = &pending;
        p->eventQueue[2] = &queued;
        const int32_t before = conversation->m_talkEventCount;
        Frame();  // the conversation action hands the queue over after the player's update
        EXPECT_EQ(p->eventQueue[2], nullptr) << c.name;
        EXPECT_EQ(conversation->m_talkEventCount, before + (c.dispatched ? 1 : 0)) << c.name;
        if (c.dispatched) {
            // The conversation records events in a ring of 16, so the count taken before the
            // frame, modulo 16, is the slot the new one went into.
            EXPECT_EQ(conversation->m_talkEvents[before % 16], c.alreadyPending ? &pending : &queued) << c.name;
        }
        EXPECT_EQ(p->pendingEvent, c.queuedIsPending ? &queued : nullptr) << c.name;
        conversation->EndTalk();
        Frame();
    }
}

// Without text there is nothing for the reader to confirm, so a single frame after the step is up
// is enough to open the choice.
TEST_F(MsgPlayer, AChoiceOnAStepWithoutTextOpensAtOnce) {
    MsgImageSpec spec = zelk_test::one_talk_image({{"", 0, {Script(16, 0, 0, 1, 0, 9)}}});
    zelk_test::MsgEntrySpec choice;
    choice.id = 9;
    choice.kind = 1;
    choice.talks.resize(1);
    choice.talks[0].steps = {{"only", -1, {}}};
    spec.messages.push_back(choice);
    CMsgPlay* p = Start(spec);
    ASSERT_TRUE(RunUntil(p, 6));
    Frame();
    EXPECT_NE(conversation->m_choice, nullptr);
}

TEST_F(MsgPlayer, AWholeTextStyleShowsEverythingAndHoldsTheEndTest) {
    // The setting's a value becomes the window style. With style 2 the text is complete as soon as
    // the step is up, so a confirm has no reveal left to skip and could only mean "next step"; the
    // skip lock keeps that from happening too early.
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"hello there", -1, {Setting(8, 2)}}, {"next", -1, {}}}));
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_EQ(p->windowStyle, 2);
    EXPECT_EQ(p->revealed, p->total);
    EXPECT_GT(p->skipLock, 0.0f);
    Confirm();
    EXPECT_EQ(p->stepIndex, 0) << "the first 6.0 units ignore the end test";
    // At half a unit a frame, the rate the nine-hundred-unit test measures, twelve frames make up
    // the 6.0 units of the lock, so the next confirm gets through.
    for (int i = 0; i < 12; ++i) Frame();
    Confirm();
    EXPECT_EQ(p->stepIndex, 1);
}

TEST_F(MsgPlayer, RevealsTypesAndDrawsTheVisiblePart) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"abcdefgh", -1, {}}}), 0x20221);
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_TRUE(Brix::is_letterbox_requested()) << "a letterbox uid";
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_GT(p->revealed, 0.0f);
    EXPECT_LT(p->revealed, p->total);
    // The revealed amount is fractional and the drawn text is cut at its whole part: at 2.5, for
    // example, "ab" would be drawn. The three frames before have to leave the text partly shown,
    // which the two checks above make sure of.
    const int32_t shown = int32_t(p->revealed);
    EXPECT_EQ(std::string(font.m_lastText), std::string("abcdefgh").substr(0, size_t(shown)));
    EXPECT_GT(p->typingSounds, 0);
    Confirm();  // skips the reveal
    EXPECT_EQ(p->revealed, p->total);
    Frame();
    EXPECT_STREQ(font.m_lastText, "abcdefgh");
    // The letterbox request outlives the player, so it is withdrawn here to keep it out of later
    // tests.
    Brix::clear_letterbox_request();
}

// A step with the no-skip setting keeps revealing its text whatever the reader presses.
TEST_F(MsgPlayer, TheNoSkipSettingKeepsTheRevealGoing) {
    // Sixteen characters leave plenty unrevealed after three frames, so a text that is still
    // incomplete after the press can only mean that the press skipped nothing.
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"abcdefghijklmnop", -1, {Setting(15)}}}), 0x20221);
    ASSERT_TRUE(RunUntil(p, 6));
    for (int i = 0; i < 3; ++i) Frame();
    const float before = p->revealed;
    ASSERT_LT(before, p->total);
    Confirm();
    EXPECT_LT(p->revealed, p->total);
    Brix::clear_letterbox_request();
}

TEST_F(MsgPlayer, TheTypingSoundPlaysForPunctuationButNotForBlanks) {
    struct Case {
        const char* name;
        const char* text;
        bool typed;
    };
    const Case cases[] = {
        {"ideographic commas", "\xE3\x80\x81\xE3\x80\x81\xE3\x80\x81\xE3\x80\x81\xE3\x80\x81\xE3\x80\x81", true},
        {"ideographic full stops", "\xE3\x80\x82\xE3\x80\x82\xE3\x80\x82\xE3\x80\x82\xE3\x80\x82\xE3\x80\x82", true},
        {"ellipses", "\xE2\x80\xA6\xE2\x80\xA6\xE2\x80\xA6\xE2\x80\xA6\xE2\x80\xA6\xE2\x80\xA6", true},
        {"ideographic spaces", "\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80\xE3\x80\x80", false},
        {"spaces", "      ", false},
    };
    for (const Case& c : cases) {
        // Each text is exactly six characters, whatever its size in bytes: the ideographic ones
        // take three bytes each in UTF-8. The 6 given here is that character count.
        CMsgPlay* p = Start(zelk_test::one_talk_image({{c.text, 6, {}}}));
        ASSERT_TRUE(RunUntil(p, 6)) << c.name;
        for (int i = 0; i < 20 && p->revealed < p->total; ++i) Frame();
        EXPECT_EQ(p->typingSounds > 0, c.typed) << c.name;
        conversation->EndTalk();
    }
}

TEST_F(MsgPlayer, AMouseClickOrTheLeftCtrlKeyAdvancesTheTextAsThePadDoes) {
    InputKeyboard keyboard(0);
    InputMouse mouse;
    InputKeyboard* savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
    InputMouse* savedMouse = g_pInputMouse.exchange(&mouse);
    // The globals point at two locals, so they have to be put back on every way out, including the
    // early return of a failed ASSERT. Being declared after the devices, this object is destroyed
    // before them. It also lets go of the Ctrl key, which a failing case could leave held.
    struct Restore {
        InputKeyboard* keyboard;
        InputMouse* mouse;
        ~Restore() {
            plat::window::control().key_up(plat::window::kVkLControl);
            g_pInputKeyboard.store(keyboard);
            g_pInputMouse.store(mouse);
        }
    } restore{savedKeyboard, savedMouse};
    struct Case {
        const char* name;
        int32_t button;  // mouse button clicked, -1 none
        bool ctrl, keyboardActive;
        bool advances, fast;
    };
    // A click advances whichever button it is, but is not "fast". Left Ctrl is both, and counts
    // only while keyboard and mouse are the active device, so a held key does nothing for someone
    // playing with a pad.
    const Case cases[] = {
        {"nothing", -1, false, true, false, false},
        {"left click", 0, false, true, true, false},
        {"right click", 1, false, true, true, false},
        {"left Ctrl with the keyboard active", -1, true, true, true, true},
        {"left Ctrl while a pad is active", -1, true, false, false, false},
    };
    for (const Case& c : cases) {
        CMsgPlay* p = Start(zelk_test::one_talk_image({{"abcdefghijklmnop", -1, {}}}));
        ASSERT_TRUE(RunUntil(p, 6)) << c.name;
        keyboard.SetActiveDevice(c.keyboardActive ? kInputDeviceKeyboardMouse : kInputDeviceGamepad);
        if (c.button >= 0) mouse.m_clicks[c.button] = 1;
        if (c.ctrl) plat::window::control().key_down(plat::window::kVkLControl);
        int32_t fast = 0;
        // CheckAdvance is called directly and then again by the frame that follows, which must
        // still see the same click or key for the reveal to be skipped. Asking therefore must not
        // use the input up.
        EXPECT_EQ(p->CheckAdvance(&fast) != 0, c.advances) << c.name;
        EXPECT_EQ(fast != 0, c.fast) << c.name;
        Frame();
        EXPECT_EQ(p->revealed >= p->total, c.advances) << c.name << ": the reveal is skipped";
        // The click is set by hand and the key is held, so both are taken back here; otherwise the
        // next case would start with input it does not name.
        mouse.m_clicks[0] = mouse.m_clicks[1] = 0;
        plat::window::control().key_up(plat::window::kVkLControl);
        conversation->EndTalk();
    }
}

TEST_F(MsgPlayer, AutomaticPlayInEventModeAdvancesAfterTheCloseDelay) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"a", -1, {}}, {"b", -1, {}}}));
    ASSERT_TRUE(RunUntil(p, 6));
    manager.m_gameMode = 15;  // the mode became 15 after binding
    // Automatic play is switched on through the field rather than the button. From here on nothing
    // is pressed, so a change of step can only come from the player itself, after the close delay
    // has been seen running.
    p->autoPlay = 1;
    bool delayed = false;
    for (int i = 0; i < 400 && p->stepIndex == 0; ++i) {
        Frame();
        delayed = delayed || p->closeDelay > 0.0f;
    }
    EXPECT_TRUE(delayed);
    EXPECT_EQ(p->stepIndex, 1) << "no input needed";
    manager.m_gameMode = 0;
}

TEST_F(MsgPlayer, ASpeakerWithoutANameHidesTheNamePlateAndResetsTheTypingSound) {
    conversation->m_talkNames[3] = "Kaz";
    // Here x = 3 picks the entry of m_talkNames, y = 4 the row of the typing cue table, and z = 5
    // becomes the speaker id. The colour is packed as FF, f, t, a: f = 30 is 1E, t = 20 is 14 and
    // a = 10 is 0A, which gives 0xFF1E140A.
    MsgEventSpec named = Setting(7, 10, 3, 4);
    named.t = 20;
    named.f = 30;
    named.z = 5;
    // An x of 65535 stands for no name. The step then has to drop what the previous speaker left
    // behind: the plate goes, and the typing cue returns to the default.
    MsgEventSpec nobody = Setting(7, 0, 65535, 0);
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"hi", -1, {named}}, {"bye", -1, {nobody}}}));
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_STREQ(p->namePlate, "Kaz");
    EXPECT_EQ(p->typingCue, GetTypingCueTable()[4]);
    EXPECT_EQ(p->textColour, 0xFF1E140Au);
    EXPECT_EQ(p->speakerId, 5);
    EXPECT_GT(window->nameCount, 0);  // the plate is asked for
    // Ten frames let "hi" appear in full, so the confirm moves to the next step instead of
    // completing the text.
    for (int i = 0; i < 10; ++i) Frame();
    Confirm();
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_EQ(p->stepIndex, 1);
    EXPECT_EQ(p->namePlate, nullptr);
    EXPECT_EQ(p->typingCue, kMsgCueTypingDefault);
    EXPECT_EQ(window->nameCount, 0);
}

TEST_F(MsgPlayer, TheNamePlateShowsTheNameAStageNameTraineeRivalOrReplaceWordStandsFor) {
    // The words as the bound text table holds them, put back afterwards.
    struct Word {
        const char** text;
        const char* value;
        const char* saved;
    } words[] = {{&HostessAStageNameText, "A-stage", nullptr}, {&HostessBStageNameText, "B-stage", nullptr},
                 {&HostessCStageNameText, "C-stage", nullptr},   {&ClubTrainingHostessNameText, "trainee-word", nullptr},
                 {&ClubTrainingRivalNameText, "rival-word", nullptr}, {&ClubRivalHostessNameText, "Rivalko", nullptr},
                 {&SubstitutionPrefixText, "replace", nullptr},    {&StrayCatAText, "catA", nullptr},
                 {&StrayCatBText, "catB", nullptr},                {&BabyText, "baby", nullptr},
                 // The names a player never gave: the string table's pet names.
                 {&PetNameTexts[0], "Tama", nullptr},               {&PetNameTexts[1], "Mike", nullptr},
                 {&PetNameTexts[2], "Junior", nullptr}};
    for (Word& w : words) {
        w.saved = *w.text;
        *w.text = w.value;
    }
    // Hostess 1 was given a name of her own and is the one in training.
    const CabaikuGirlRecord girl = GetCabaikuGirlRecord(1);
    ASSERT_TRUE(girl.IsValid());
    // Hostess indexes start at 0, so record 1 belongs to the B stage name. The name is written
    // straight into the save record; with its terminator it takes five bytes, and the eight
    // cleared at the end cover them.
    std::strcpy(reinterpret_cast<char*>(girl.Bytes() + cabaiku_block::kValuesAt + cabaiku_block::kNameAt), "Yuki");
    GetCabaikuTrainingState().SetCurrentHostess(1);
    struct Case {
        const char* speaker;
        const char* shown;
    };
    // Hostesses 0 and 2 have no name of their own and show their defaults. The rival word is also
    // found inside a longer name. After "replace_" the rest picks a pet name, with the first as
    // the fallback for an unknown word, while "replaced_catB" stays as it is because its part
    // before the underscore is not the prefix word.
    const Case cases[] = {
        {"<Name:A-stage>", CabaikuGirlDefaultNames[0]},
        {"<Name:B-stage>", "Yuki"},
        {"<Name:C-stage>", CabaikuGirlDefaultNames[2]},
        {"trainee-word", "Yuki"},
        {"the rival-word", "Rivalko"},
        {"replace_catB", "Mike"},
        {"replace_baby", "Junior"},
        {"replace_nobody", "Tama"},
        {"replaced_catB", "replaced_catB"},
        {"Kaz", "Kaz"},
    };
    for (const Case& c : cases) {
        conversation->m_talkNames[3] = c.speaker;
        CMsgPlay* p = Start(zelk_test::one_talk_image({{"hi", -1, {Setting(7, 0, 3, 0)}}}));
        ASSERT_TRUE(RunUntil(p, 6)) << c.speaker;
        Frame();
        // The substitution is made while drawing: the player keeps the script's text, and only the
        // string handed to the font differs. The plate's name is the last string drawn in a frame
        // here, which is why m_lastText holds it and not "hi".
        EXPECT_STREQ(p->namePlate, c.speaker) << "the plate keeps the script's name";
        EXPECT_STREQ(font.m_lastText, c.shown) << c.speaker;
        conversation->EndTalk();
    }
    std::memset(girl.Bytes() + cabaiku_block::kValuesAt + cabaiku_block::kNameAt, 0, 8);
    GetCabaikuTrainingState().SetCurrentHostess(0);
    for (Word& w : words) *w.text = w.saved;
}

TEST_F(MsgPlayer, AStepWaitsForTheTalkCameraToArriveAndCountsTheWaitTowardsItsEnd) {
    // The talk's own camera, run by the camera manager's frames: a 30-frame move, shown or not.
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    // Another camera to show in the talk camera's place: the manager's own still camera.
    const int32_t otherId = int32_t(cameras->GetStaticCameraId());
    for (const bool shown : {true, false}) {
        // The first step goes on by itself once its end timer reaches 5.
        CMsgPlay* p = Start(zelk_test::one_talk_image({{"a", -1, {Script(1, 2, 0, 0, 5)}}, {"b", -1, {}}}));
        ASSERT_TRUE(RunUntil(p, 6));
        conversation->CreateTalkCamera();
        CMsgCamera* camera = conversation->talkCamera;
        ASSERT_NE(camera, nullptr);
        const float eye[4] = {0.0f, 1.0f, 2.0f, 1.0f}, target[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        camera->AddKey(0, 30.0f, eye, target, 0);
        // The talk camera exists and has its key in both passes; what differs is which camera the
        // manager shows. A camera that is not shown never arrives, so waiting for it would leave
        // the talk stuck.
        cameras->SwitchNow(shown ? conversation->talkCameraId : otherId, 0);
        int32_t frames = 0;
        for (; frames < 120 && p->stepIndex == 0 && !Finished(p); ++frames) {
            cameras->Update();
            Frame();
        }
        if (shown) {
            EXPECT_GE(frames, 29) << "held while the camera is on its way";
            EXPECT_LT(frames, 90) << "and no longer once it has arrived";
        } else {
            EXPECT_LT(frames, 20) << "a talk camera another camera has taken over moves no keys: not waited for";
        }
        conversation->RemoveTalkCamera();
        cameras->Update();
        conversation->EndTalk();
    }
    cameras->DestroyNow();
}

TEST_F(MsgPlayer, TheAutomaticPlayLabelComesFromTheTextTable) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"a line to read", -1, {}}}));
    ASSERT_TRUE(RunUntil(p, 6));
    manager.m_gameMode = 15;
    const char* const saved[3] = {MessageAutoPlayTexts[0], MessageAutoPlayTexts[1], MessageAutoPlayTexts[2]};
    struct Case {
        const char* table[3];
        int32_t shown, play;
        const char* drawn;
    };
    // Entry 0 is the prompt used while autoShown is 0. Once it is 1, autoPlay chooses between
    // entry 1 for on and entry 2 for off.
    const Case cases[] = {
        {{"press R3", "auto on", "auto off"}, 0, 0, "press R3"},
        {{"press R3", "auto on", "auto off"}, 1, 1, "auto on"},
        {{"press R3", "auto on", "auto off"}, 1, 0, "auto off"},
        {{"", "", ""}, 0, 0, g_MsgAutoPlayLabels[0]},  // nothing bound yet: the built-in label
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 3; ++i) MessageAutoPlayTexts[i] = c.table[i];
        p->autoShown = c.shown;
        p->autoPlay = c.play;
        // Draw is called directly, without a frame, so the player's update cannot change the two
        // fields just set. The label is the last string drawn, which is how the font's record
        // shows it.
        conversation->Draw();
        EXPECT_STREQ(font.m_lastText, c.drawn) << c.shown << c.play;
    }
    for (int32_t i = 0; i < 3; ++i) MessageAutoPlayTexts[i] = saved[i];
    manager.m_gameMode = 0;
}

TEST_F(MsgPlayer, QueuedFlagsFlushAtTheEndUnlessHeld) {
    // The event's x = 4, y = 9 and a = 1 come back as the three arguments of TestFlag. The flag is
    // read after the talk has been played to its end, by which time the queue must have been
    // written out.
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"x", -1, {Script(5, 1, 0, 0, 4, 9)}}}));
    ReadThrough(p);
    EXPECT_EQ(CScenarioState::TestFlag(4, 9, 1), 1);
}

}  // namespace

namespace {

TEST_F(MsgPlayer, EncounterLinesLoadFromTheirOwnFiles) {
    char path[256];
    // The path is built from the same three numbers the player gets below, so the file has to be
    // written under it before the player starts loading.
    BuildEncountScriptPath(path, sizeof path, 3, 12, 0x400);
    dir.write(path, zelk_test::write_msg_image(zelk_test::one_talk_image({{"hey", -1, {}}})));
    auto* p = new CMsgPlayEncount(3, 12, 0x400, 0);
    // The player is put into the conversation by hand, along with the matching talk kind, instead
    // of going through Start; from then on the conversation's frames drive it.
    conversation->talkPlayer = p;
    conversation->talkKind = kTalkKindEncount;
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_FALSE(Finished(p));
    EXPECT_STREQ(p->currentStep->Text(), "hey");
}


// A person whose motion module and talk module the end conditions of a step can wait for.
class TalkModuleBusy : public TalkModule {
public:
    // Lets a case decide by a plain flag whether the talk module counts as idle, without a real
    // talk motion behind it.
    int32_t IsIdle() override { return busy ? 0 : 1; }
    bool busy = false;
};
class MsgPlayerWaits : public msg_test::PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before a person is added to a world that is not there.
        if (HasFatalFailure()) return;
        person = AddPerson(kPerson);
        AttachEntityModule(person, motionKey, kMotionModuleName, &motion);
    }
    // The talk module is the person's own only while a case holds it (a participant's is the talk's).
    void AttachTalkModule() {
        AttachEntityModule(person, talkKey, kTalkModuleName, &talkModule);
        talkModuleAttached = true;
    }
    // The flag makes this harmless to call when nothing is attached, which matters because it runs
    // after every case and once more in TearDown; the node must not be erased twice.
    void DetachOwnTalkModule() {
        if (talkModuleAttached) person->Modules().erase(&talkModule.m_node);
        talkModuleAttached = false;
    }
    // The modules are members of the fixture, not owned by the person. They are unlinked before
    // the base class takes the world down, so the person's list never refers to a module that is
    // gone.
    void TearDown() override {
        motion.ClearCommands();
        person->Modules().erase(&motion.m_node);
        DetachOwnTalkModule();
        if (stage != nullptr) stage->DestroyNow();
        stage = nullptr;
        PeopleWorld::TearDown();
    }
    // A step that ends by itself (x = 1) once the end condition of `mode` on the person lets it.
    CMsgPlay* StartWaiting(uint8_t mode) {
        MsgEventSpec end = Script(1, mode, 0, 0, 1);
        end.z = kPerson;
        return Start(zelk_test::one_talk_image({{"a", -1, {end}}, {"b", -1, {}}}));
    }
    static constexpr uint32_t kPerson = 0x101;
    Human* person = nullptr;
    MotionModule motion;
    TalkModuleBusy talkModule;
    bool talkModuleAttached = false;
    uint8_t motionKey[32] = {}, talkKey[32] = {};
    CActionStage* stage = nullptr;
};

TEST_F(MsgPlayerWaits, AStepWaitsForTheMotionsTalkModuleOrStageItsEndConditionNames) {
    struct Case {
        const char* name;
        uint8_t mode;
        std::function<void()> hold, release;
    };
    const Case cases[] = {
        {"3: the person's motion", 3, [&] { motion.PushMotion(1, 0); }, [&] { motion.ClearCommands(); }},
        {"4: the person's motion", 4, [&] { motion.PushMotion(1, 0); }, [&] { motion.ClearCommands(); }},
        {"5: a participant's motion", 5,
         [&] {
             conversation->AddTalkParticipant(int32_t(kPerson));
             motion.PushMotion(1, 0);
         },
         [&] { motion.ClearCommands(); }},
        {"6: the person's talk module", 6,
         [&] {
             AttachTalkModule();
             talkModule.busy = true;
         },
         [&] { talkModule.busy = false; }},
        {"9: the stage's areas", 9, [&] { stage = new CActionStage(7, 2, 2, kActionNoParent); },
         [&] { stage->stageStateFlags |= CActionStage::kStageLoaded; }},
    };
    for (const Case& c : cases) {
        CMsgPlay* p = StartWaiting(c.mode);
        ASSERT_TRUE(RunUntil(p, 6)) << c.name;
        // The hold comes right after the step is up, before the timer can reach x = 1. Sixty
        // frames at half a unit are 30 units, far beyond 1, so a step that is still there is kept
        // by the awaited module or stage and not by the timer.
        c.hold();
        for (int i = 0; i < 60; ++i) Frame();
        EXPECT_EQ(p->stepIndex, 0) << c.name << ": held";
        c.release();
        for (int i = 0; i < 10 && p->stepIndex == 0; ++i) Frame();
        EXPECT_EQ(p->stepIndex, 1) << c.name << ": released, it goes on by itself";
        // Each case undoes whatever any of them may have set up: the attached module, the
        // participant list and the stage. Otherwise a thing left busy could hold the next case's
        // step as well.
        DetachOwnTalkModule();
        conversation->EndTalk();
        conversation->ClearTalkParticipants();
        if (stage != nullptr) stage->DestroyNow();
        stage = nullptr;
    }
}

TEST_F(MsgPlayerWaits, AMotionThatNeverEndsHoldsTheStepForNineHundredUnitsOnly) {
    CMsgPlay* p = StartWaiting(3);
    ASSERT_TRUE(RunUntil(p, 6));
    motion.PushMotion(1, 0);
    int32_t frames = 0;
    // The motion is never released, so only the cap can end the wait. At 0.5 a frame, 900 units
    // are 1800 frames, and the tolerance of 2 units allows 1796 to 1804; the limit of 4000 ends
    // the loop if there is no cap.
    for (; frames < 4000 && p->stepIndex == 0; ++frames) Frame();
    EXPECT_EQ(p->stepIndex, 1);
    EXPECT_NEAR(float(frames) * 0.5f, 900.0f, 2.0f) << "the end timer grows by half a unit a frame here";
}

// The plain people world, without the single person and modules of the waiting tests, since the
// test below needs two participants of its own.
class MsgPlayerPeople : public msg_test::PeopleWorld {};

TEST_F(MsgPlayerPeople, TheAutomaticPlayButtonStartsEveryParticipantsEmotionAndAnyPressStopsIt) {
    Human* people[2] = {AddPerson(0x101), AddPerson(0x102)};
    HumanTalkEmotion* emotions[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        emotions[i] = EnsureEntityModule<HumanTalkEmotion>(people[i], kHumanTalkEmotionName);
        ASSERT_NE(emotions[i], nullptr);
        // The emotion module is in place before the person joins the talk. Both emotions are then
        // checked at rest, so that playing later can be put down to the button.
        conversation->AddTalkParticipant(int32_t(people[i]->GetId()));
    }
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"a rather long line to read", -1, {}}, {"b", -1, {}}}));
    ASSERT_TRUE(RunUntil(p, 6));
    manager.m_gameMode = 15;  // the mode became 15 after binding
    for (HumanTalkEmotion* e : emotions) EXPECT_FALSE(e->IsPlaying()) << "a participant's own emotion rests in a talk";
    // Bit 11 is the automatic play button. The press that stops it again is a different one,
    // kMsgChoiceUp, to show that stopping is not tied to the button that started it.
    Press(1u << 11);
    EXPECT_EQ(p->autoPlay, 1);
    for (HumanTalkEmotion* e : emotions) EXPECT_TRUE(e->IsPlaying()) << "started";
    Press(kMsgChoiceUp);
    EXPECT_EQ(p->autoPlay, 0);
    for (HumanTalkEmotion* e : emotions) EXPECT_FALSE(e->IsPlaying()) << "stopped";
    manager.m_gameMode = 0;
    // The talk is ended and its participants dropped first, so nothing in the conversation still
    // works with the emotions when they are removed.
    conversation->EndTalk();
    conversation->ClearTalkParticipants();
    for (Human* h : people) RemoveEntityModule(h, kHumanTalkEmotionName);  // an entity does not own its modules
}
}  // namespace
