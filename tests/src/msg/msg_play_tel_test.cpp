// The phone, radio, sentence and smoking players: the ring step's waits, the call modes, the side switch
// and its kept text, the caller pictures, the sentence's choice and the smoking text's close.
#include <gtest/gtest.h>

#include "src/motion/talk_module.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "src/cse/layout.h"
#include "src/msg/action_cellular.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play_tel.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/human.h"
#include "src/msg/system_event.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/talk_window_layout.h"

namespace {

using zelk_test::MsgEventSpec;
using zelk_test::MsgStepSpec;

MsgEventSpec EndCondition(uint8_t kind, uint16_t value, uint16_t at) {
    MsgEventSpec e;
    e.kind = 1;
    e.code = 1;
    e.a = kind;
    e.x = value;
    e.at = at;
    return e;
}

// A presentation setting (kind 2): code 7 names the speaker (x: talk name), code 8 sets the window style (a).
MsgEventSpec TelSetting(uint8_t code, uint8_t a, uint16_t x = 0) {
    MsgEventSpec e;
    e.kind = 2;
    e.code = code;
    e.a = a;
    e.x = x;
    return e;
}

MsgEventSpec SystemEvent(uint32_t z, uint16_t at = 0) {
    MsgEventSpec e;
    e.kind = 3;
    e.code = 1;
    e.z = z;
    e.at = at;
    return e;
}

class MsgPlayTelTest : public msg_test::MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        icon = dynamic_cast<CActionCellular*>(CreateAction(kCellularActionId, nullptr));
        ASSERT_NE(icon, nullptr);
    }
    // A phone call of the payload (picture, start side, call mode) playing the steps.
    CMsgPlayTel* Call(const std::vector<MsgStepSpec>& steps, uint8_t mode, uint8_t startSide = 1) {
        WriteScript(0x500, zelk_test::write_msg_image(zelk_test::one_talk_image(steps)));
        const uint8_t payload[8] = {3, 0, startSide, mode};
        auto* p = new CMsgPlayTel(0x500, 0, payload);
        conversation->talkPlayer = p;
        conversation->talkKind = 4;
        return p;
    }
    void TearDown() override {
        manager.DestroyAll();
        layouts.reset();
        MsgWorld::TearDown();
    }
    // The talk window with its layout loaded and built.
    void BuildWindowLayout() {
        layouts.emplace(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_window_talk", zelk_test::TalkWindowLayout()}});
        delete window->layout;
        window->layout = new CCSEObjAll("pjs_window_talk", 1);
        zelk_test::CseProjects::Pump();
        window->PostUpdate();
        ASSERT_EQ(window->built, 1);
    }
    // The window's update starts the frame's opening; then the layout's steady animation follows it.
    void FinishOpening() {
        window->PostUpdate();
        const int32_t frame = CActionMessage::FrameObjectOfStyle(window->style);
        window->layout->GetObj(frame < 0 ? 0 : frame)->SetAnim(1, 0);
    }
    // The texts of the font's prints since print `from` (at most the last eight), with their x.
    std::vector<std::pair<std::string, int32_t>> PrintsSince(int32_t from) const {
        std::vector<std::pair<std::string, int32_t>> out;
        for (int32_t n = std::max(from, font.m_prints - 8); n < font.m_prints; ++n)
            out.emplace_back(font.m_recent[n % 8].text, font.m_recent[n % 8].x);
        return out;
    }
    bool Printed(int32_t from, const std::string& text, int32_t x) const {
        for (const auto& [t, at] : PrintsSince(from))
            if (t == text && at == x) return true;
        return false;
    }
    std::optional<zelk_test::CseProjects> layouts;
    // Frames until the player leaves its current step (or the limit).
    int32_t FramesOnStep(CMsgPlay* p, int32_t limit = 2000) {
        const int32_t step = p->stepIndex;
        for (int32_t i = 1; i <= limit; ++i) {
            Frame();
            if (Finished(p) || p->stepIndex != step) return i;
        }
        return -1;
    }
    CActionCellular* icon = nullptr;
};

TEST_F(MsgPlayTelTest, ARingStepWaitsNineHundredFramesOrItsEndValue) {
    struct Case {
        uint16_t value;
        uint32_t speed;
        int32_t frames;
    } cases[] = {
        {0, 1, 900},
        {60, 2, 60},  // the end timer counts whole frames at speed 2
    };
    for (const Case& c : cases) {
        manager.m_gameSpeed = c.speed;
        CMsgPlayTel* p = Call({MsgStepSpec{"ring", -1, {EndCondition(11, c.value, 0)}}, MsgStepSpec{"hello", -1, {}}}, 0);
        ASSERT_TRUE(RunUntil(p, 6));
        EXPECT_EQ(p->ringStarted, 1);
        const int32_t n = FramesOnStep(p);
        EXPECT_NEAR(n, c.frames, 2) << c.value;
        EXPECT_EQ(p->twoWindows, 1);
        conversation->talkPlayer = nullptr;
        delete p;
    }
    manager.m_gameSpeed = 1;
}

TEST_F(MsgPlayTelTest, RingingRepeatsEveryHundredEightyFramesUntilAnswered) {
    CMsgPlayTel* p = Call({MsgStepSpec{"ring", -1, {EndCondition(11, 0, 4)}}, MsgStepSpec{"hello", -1, {}}}, 0);
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_EQ(p->ringPlays, 1);
    EXPECT_EQ(icon->m_animPlays[0], 1);
    for (int32_t i = 0; i < 360; ++i) Frame();
    EXPECT_EQ(p->ringPlays, 3);
    EXPECT_EQ(icon->m_animPlays[2], 3);
    p->NotifyFirst(0);  // the speaker's talk module: the phone is taken (its first notice, with 0)
    EXPECT_EQ(p->ringOver, 1);
    EXPECT_EQ(icon->m_animPlays[3], 1);
    EXPECT_EQ(FramesOnStep(p), 1);  // the ring step ends at once once answered
    for (int32_t i = 0; i < 360; ++i) Frame();
    EXPECT_EQ(p->ringPlays, 3);
}

TEST_F(MsgPlayTelTest, CallModesConnectAtOnceOrPlayTheToneWithoutTheIcon) {
    CMsgPlayTel* connected = Call({MsgStepSpec{"ring", -1, {EndCondition(11, 0, 0)}}, MsgStepSpec{"x", -1, {}}}, 1, 0);
    EXPECT_EQ(connected->twoWindows, 1);
    EXPECT_EQ(connected->side, 1);
    EXPECT_EQ(connected->rightOpened, 1);
    ASSERT_TRUE(RunUntil(connected, 6));
    EXPECT_EQ(connected->ringPlays, 0);
    EXPECT_LE(FramesOnStep(connected), 2);  // no wait for the reader
    conversation->talkPlayer = nullptr;
    delete connected;
    const int32_t anim3 = icon->m_animPlays[3];
    CMsgPlayTel* tone = Call({MsgStepSpec{"ring", -1, {EndCondition(11, 30, 4)}}, MsgStepSpec{"x", -1, {}}}, 2);
    ASSERT_TRUE(RunUntil(tone, 6));
    EXPECT_EQ(tone->ringPlays, 1);
    EXPECT_EQ(icon->m_animPlays[0], 0);
    FramesOnStep(tone);
    EXPECT_EQ(tone->ringOver, 1);  // every step end stops the ring in this mode
    conversation->talkPlayer = nullptr;
    delete tone;
    EXPECT_EQ(icon->m_animPlays[3], anim3);
}

TEST_F(MsgPlayTelTest, ASideSwitchWaitsForTheStepEndAndKeepsTheOldText) {
    BuildWindowLayout();
    CMsgPlayTel* p = Call({MsgStepSpec{"left words", -1, {SystemEvent(12, 0)}}, MsgStepSpec{"right words", -1, {}}}, 1, 1);
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_EQ(p->side, 0);
    EXPECT_EQ(conversation->GetPhoneTalkSide(), 0);
    for (int32_t i = 0; i < 3 && p->pendingSide == -1; ++i) Frame();
    EXPECT_EQ(p->pendingSide, 1);
    EXPECT_EQ(p->side, 0);  // not before the step ends
    EXPECT_EQ(conversation->GetPhoneTalkSide(), 1) << "the talk's side is the pending one first";
    for (int32_t i = 0; i < 400 && p->stepIndex == 0; ++i) Confirm();
    ASSERT_EQ(p->stepIndex, 1);
    EXPECT_EQ(p->side, 1);
    EXPECT_EQ(conversation->GetPhoneTalkSide(), 1);
    EXPECT_STREQ(p->keptText, "left words");
    EXPECT_EQ(window->m_commandCounts[kSecondWindowOpen], 1);
    ASSERT_TRUE(RunUntil(p, 6));
    FinishOpening();
    p->Draw();
    EXPECT_STREQ(p->drawnLeft, "left words");
    EXPECT_EQ(p->drawnLeftAlpha, 128);
    EXPECT_EQ(p->drawnRightAlpha, 255);
}

// In a connected call each window shows its own side: the speaking side's text types out in its window while
// the other window keeps its side's last text, dimmed; the main window's name plate and the phone panel's
// caller line name the two speakers. Nothing is drawn before the window has fully opened, and a talk that
// turned into the event mode shows the automatic-play hint.
TEST_F(MsgPlayTelTest, AConnectedCallDrawsBothSidesWithTheirNamesOnceTheWindowIsFullyOpen) {
    BuildWindowLayout();
    conversation->m_talkNames[3] = "Tester";
    conversation->m_talkNames[4] = "Caller";
    CMsgPlayTel* p = Call({MsgStepSpec{"left words", -1, {TelSetting(7, 0, 3), SystemEvent(12, 0)}},
                           MsgStepSpec{"right words", -1, {TelSetting(7, 0, 4)}}},
                          1, 1);
    // Where the window puts each text (style 0): text node 10 and name node 4 of the main window and its
    // name plate, caption node 7 and caller-name node 8 of the phone panel.
    const int32_t mainText = 100, mainName = 140, secondText = 270, secondName = 280;
    ASSERT_TRUE(RunUntil(p, 6));
    ASSERT_EQ(p->side, 0);
    window->PostUpdate();  // the frame starts opening
    int32_t from = font.m_prints;
    p->Draw();
    EXPECT_EQ(font.m_prints, from) << "nothing while the frame still opens";
    FinishOpening();
    from = font.m_prints;
    p->Draw();
    EXPECT_TRUE(Printed(from, "Tester", mainName));
    EXPECT_FALSE(Printed(from, "left words", mainText)) << "the text types out, it does not appear whole";
    manager.m_gameMode = 15;  // the talk turned into the event mode after it began
    from = font.m_prints;
    p->Draw();
    manager.m_gameMode = 0;
    bool hint = false;
    for (const auto& [text, x] : PrintsSince(from))
        for (const char* label : g_MsgAutoPlayLabels)
            hint = hint || (label != nullptr && std::string(label).substr(0, text.size()) == text && !text.empty());
    EXPECT_TRUE(hint) << "the automatic-play hint";
    for (int32_t i = 0; i < 120; ++i) Frame();
    from = font.m_prints;
    p->Draw();
    EXPECT_TRUE(Printed(from, "left words", mainText));

    for (int32_t i = 0; i < 400 && p->stepIndex == 0; ++i) Confirm();
    ASSERT_EQ(p->stepIndex, 1);
    ASSERT_TRUE(RunUntil(p, 6));
    for (int32_t i = 0; i < 120; ++i) Frame();
    FinishOpening();
    from = font.m_prints;
    p->Draw();
    EXPECT_TRUE(Printed(from, "left words", mainText)) << "the main window keeps its side's text";
    EXPECT_TRUE(Printed(from, "Tester", mainName));
    EXPECT_TRUE(Printed(from, "right words", secondText)) << "the second side speaks in the phone panel";
    EXPECT_TRUE(Printed(from, "Caller", secondName));
    EXPECT_EQ(p->drawnLeftAlpha, 128);
    EXPECT_EQ(p->drawnRightAlpha, 255);
}

// A step that closes the talk window (window style 0) in a connected call closes the second window as well:
// it does not stay on screen, and opening again does not stack its count.
TEST_F(MsgPlayTelTest, AStepThatClosesTheWindowClosesTheSecondWindowToo) {
    CMsgPlayTel* p = Call({MsgStepSpec{"left", -1, {SystemEvent(12, 0)}}, MsgStepSpec{"right", -1, {}},
                           MsgStepSpec{"aside", -1, {TelSetting(8, 0)}}, MsgStepSpec{"back", -1, {TelSetting(8, 1)}}},
                          1, 1);
    ASSERT_TRUE(RunUntil(p, 6));
    for (int32_t i = 0; i < 400 && p->stepIndex == 0; ++i) Confirm();
    ASSERT_EQ(p->stepIndex, 1);
    EXPECT_EQ(window->IsPhonePanelOpen(), 1);
    for (int32_t i = 0; i < 400 && p->stepIndex == 1; ++i) Confirm();
    ASSERT_EQ(p->stepIndex, 2);
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_EQ(window->IsOpen(), 0);
    EXPECT_EQ(window->IsPhonePanelOpen(), 0);
    for (int32_t i = 0; i < 400 && p->stepIndex == 2; ++i) Confirm();
    ASSERT_EQ(p->stepIndex, 3);
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_EQ(window->phoneCount, 1) << "opened once again, not twice";
}

TEST_F(MsgPlayTelTest, CallerPicturesLoadOncePerIdStopAtSixteenAndIgnoreUnknownIds) {
    CMsgPlayTel* p = Call({MsgStepSpec{"x", -1, {}}}, 1);
    EXPECT_EQ(p->pictureCount, 2);  // "off" and the caller's
    EXPECT_EQ(p->pictures[0].id, uint32_t(kCallerPictureOff));
    // The talk window draws the shown picture from the player's own loader slot.
    EXPECT_EQ(window->portrait, &p->pictures[1].loader);
    p->LoadCallerPicture(kCallerPictureOff);
    EXPECT_EQ(window->portrait, &p->pictures[0].loader);
    p->LoadCallerPicture(3);
    EXPECT_EQ(p->pictureCount, 2);
    EXPECT_EQ(p->shownPicture, 3);
    EXPECT_EQ(window->portrait, &p->pictures[1].loader);
    p->LoadCallerPicture(58);
    p->LoadCallerPicture(-4);
    EXPECT_EQ(p->pictureCount, 2);
    for (int32_t id = 10; id < 40; ++id) p->LoadCallerPicture(id);
    EXPECT_EQ(p->pictureCount, kCallerPictureSlots);
    // Talk event 65 reaches the running call.
    SMsgInstr e{};
    e.kind = 3;
    e.code = 65;
    e.a = 10;
    conversation->DispatchTalkEvent(nullptr, &e);
    EXPECT_EQ(p->shownPicture, 10);
    // The call's end leaves the talk window no slot of its loaders to draw from.
    conversation->talkPlayer = nullptr;
    delete p;
    EXPECT_EQ(window->portrait, nullptr);
}

TEST_F(MsgPlayTelTest, ASentenceWithTwoChoicesOpensThemOnceTheWindowIsOpenAndStoresTheIndex) {
    const char* choices[2] = {"yes", "no"};
    int32_t result = -1;
    SentenceRequest r;
    r.text = "Take it?";
    r.choiceCount = 2;
    r.choiceTexts = choices;
    r.result = &result;
    BuildWindowLayout();
    auto* p = new CMsgPlaySentence(r);
    conversation->talkPlayer = p;
    conversation->talkKind = 6;
    // While the window's frame still opens the choice waits; it follows, without a press, once it is open.
    for (int32_t i = 0; i < 60 && window->IsOpen() == 0; ++i) Frame();
    ASSERT_EQ(window->IsOpen(), 1);
    window->PostUpdate();
    for (int32_t i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(conversation->m_choice, nullptr);
    FinishOpening();
    for (int32_t i = 0; i < 5 && conversation->m_choice == nullptr; ++i) Frame();
    ASSERT_NE(conversation->m_choice, nullptr);
    EXPECT_EQ(conversation->m_choice->m_request.count, 2);
    EXPECT_EQ(window->m_commandCounts[eMessagePageEndOn], 0);
    conversation->m_choice->m_request.callback(1, 0, nullptr);
    EXPECT_EQ(result, 1);
    conversation->CloseChoice();
    conversation->talkPlayer = nullptr;
    delete p;
    // Without a text the player ends at once.
    SentenceRequest none;
    auto* q = new CMsgPlaySentence(none);
    conversation->talkPlayer = q;
    for (int32_t i = 0; i < 4 && !Finished(q); ++i) Frame();
    EXPECT_TRUE(Finished(q));
}

TEST_F(MsgPlayTelTest, TheSmokingTextWaitsForItsFinishAndClosesOnce) {
    g_ObjectiveTextSource = [] { return "Go to <Sign:1> the park"; };
    auto* p = new CMsgPlaySmoking();
    conversation->talkPlayer = p;
    conversation->talkKind = 3;
    ASSERT_TRUE(RunUntil(p, 6));
    EXPECT_EQ(p->endCondition->at, CountChars("Go to \xE3\x80\x80 the park"));
    for (int32_t i = 0; i < 300; ++i) Frame();
    EXPECT_FALSE(Finished(p));
    p->CloseText();
    const int32_t resets = window->m_commandCounts[eMessageReset];
    p->CloseText();
    EXPECT_EQ(window->m_commandCounts[eMessageReset], resets);
    p->Finish();
    for (int32_t i = 0; i < 30 && !Finished(p); ++i) Frame();
    EXPECT_TRUE(Finished(p));
    g_ObjectiveTextSource = CurrentObjectiveText;
    EXPECT_EQ(CurrentObjectiveText(), nullptr) << "no explanation file: no objective";
}

TEST_F(MsgPlayTelTest, TheSmokingChipsNoticesCloseTheTextAndFinishTheRunningSmokingTalk) {
    g_ObjectiveTextSource = [] { return "Go to the park"; };
    auto* p = new CMsgPlaySmoking();
    conversation->talkPlayer = p;
    conversation->talkKind = 3;
    ASSERT_TRUE(RunUntil(p, 6));
    const int32_t resets = window->m_commandCounts[eMessageReset];
    GetStalkerChipHooks().gestureDone();  // the smoker's gesture is done: the text closes
    EXPECT_GT(window->m_commandCounts[eMessageReset], resets);
    EXPECT_FALSE(Finished(p));
    GetStalkerChipHooks().smokerDone();
    for (int32_t i = 0; i < 30 && !Finished(p); ++i) Frame();
    EXPECT_TRUE(Finished(p));
    g_ObjectiveTextSource = CurrentObjectiveText;
}

// A talk module that talks until the test says it stopped.
class BreakSmokerTalk : public TalkModule {
public:
    int32_t IsIdle() override { return talking ? 0 : 1; }
    bool talking = true;
};
std::vector<int32_t> g_breakGestures;

// A smoking break opened by the conversation action whose text has closed is finishing: the smoker puts out
// its cigarette and tells the break, which still runs, then waits for its talk module; its end closes the
// break.
TEST_F(MsgPlayTelTest, TheSmokerEndsItsGestureWhileTheSmokingBreakIsFinishingAndThenClosesIt) {
    g_ObjectiveTextSource = [] { return "Go to the park"; };
    conversation->OpenSmokingTalk();
    auto* p = dynamic_cast<CMsgPlaySmoking*>(conversation->talkPlayer);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(RunUntil(p, 6));
    GetStalkerChipHooks().hasKey = [](Human*, int32_t) { return 1; };
    g_breakGestures.clear();
    GetStalkerChipHooks().playGesture = [](Human*, int32_t key) { g_breakGestures.push_back(key); };
    Human smoker;
    BreakSmokerTalk talk;
    uint8_t key[32] = {};
    AttachEntityModule(&smoker, key, kTalkModuleName, &talk);
    AIChipRunner::SetCurrentOwner(&smoker);
    auto* chip = static_cast<AIChip_TalkSmoking*>(CreateAIChipTalkSmoking());
    ASSERT_NE(chip, nullptr);
    chip->Begin(5);
    AIChip* slot = chip;
    auto frame = [&] {
        Frame();
        AIChipRunner::SetCurrentOwner(&smoker);
        AIChipRunner::Step(&slot);
    };
    for (int32_t i = 0; i < 5; ++i) frame();
    EXPECT_EQ(g_breakGestures, (std::vector<int32_t>{314})) << "smoking (type 5)";
    p->CloseText();  // the break's text closes: the break waits only for the smoker now
    frame();
    EXPECT_EQ(g_breakGestures, (std::vector<int32_t>{314, 311})) << "put out at once, not after the break";
    ASSERT_EQ(conversation->talkPlayer, p);
    for (int32_t i = 0; i < 20; ++i) frame();
    EXPECT_NE(slot, nullptr) << "the smoker's talk module still talks";
    EXPECT_EQ(conversation->talkPlayer, p);
    talk.talking = false;
    for (int32_t i = 0; i < 30 && !Finished(p); ++i) frame();
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(Finished(p)) << "the smoker's end closes the break";
    EXPECT_EQ(g_breakGestures.size(), 2u);
    AIChipRunner::ReleaseTree(&slot);
    AIChipRunner::SetCurrentOwner(nullptr);
    smoker.Modules().erase(&talk.m_node);
    GetStalkerChipHooks() = StalkerChipHooks{};
    g_ObjectiveTextSource = CurrentObjectiveText;
}

}  // namespace

namespace {

// The speaker's talk module hands the phone events on as the player's notices; a phone talk in a call state
// takes them as the phone taken (its ring ends) and put away.
TEST_F(MsgPlayTelTest, ThePhoneEventsOfTheTalkModuleAnswerTheRing) {
    CMsgPlayTel* p = Call({MsgStepSpec{"ring", -1, {EndCondition(11, 0, 4)}}, MsgStepSpec{"hello", -1, {}}}, 0);
    ASSERT_NE(p, nullptr);
    for (int32_t state : {4, 5}) {
        p->ringOver = 0;
        p->state = state;  // the talk module passes events only in the call states
        AdvTalkModule::PassPhoneEvent(p, 0x30023);
        EXPECT_EQ(p->ringOver, 1) << state;
    }
}

}  // namespace
