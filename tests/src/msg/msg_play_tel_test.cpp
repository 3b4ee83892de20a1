// The phone, radio, sentence and smoking players: the ring step's waits, the call modes, the side switch
// and its kept text, the caller pictures, the sentence's choice and the smoking text's close.
#include <gtest/gtest.h>

#include "src/motion/talk_module.h"

#include <cstring>
#include <string>

#include "src/msg/action_cellular.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play_tel.h"
#include "src/wanderer/stalker_chip.h"
#include "src/msg/system_event.h"
#include "tests/src/msg/msg_fixture.h"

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
    p->Draw();
    EXPECT_STREQ(p->drawnLeft, "left words");
    EXPECT_EQ(p->drawnLeftAlpha, 128);
    EXPECT_EQ(p->drawnRightAlpha, 255);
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
    auto* p = new CMsgPlaySentence(r);
    conversation->talkPlayer = p;
    conversation->talkKind = 6;
    for (int32_t i = 0; i < 60 && conversation->m_choice == nullptr; ++i) Frame();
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
