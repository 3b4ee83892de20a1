#include "src/msg/msg_choice.h"

#include <gtest/gtest.h>

#include "src/msg/scenario_state.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/scenario_state_writer.h"

namespace {

using msg_test::MsgWorld;

struct Result {
    int32_t calls = 0;
    int32_t index = -2;
    int32_t timedOut = -1;
};
void Record(int32_t index, int32_t timedOut, void* user) {
    auto* r = static_cast<Result*>(user);
    ++r->calls;
    r->index = index;
    r->timedOut = timedOut;
}

class MsgChoices : public MsgWorld {
protected:
    SMsgChoiceRequest Request(int32_t count) {
        SMsgChoiceRequest r;
        InitChoiceRequest(&r);
        static const char* const kTexts[] = {"zero", "one", "two", "three", "four"};
        for (int32_t i = 0; i < count; ++i) r.options[i].text = kTexts[i % 5];
        r.count = count;
        r.callback = &Record;
        r.user = &result;
        return r;
    }
    Result result;
};

TEST_F(MsgChoices, InitialRequestHasNoTestsAndClosesOnItsResult) {
    SMsgChoiceRequest r;
    InitChoiceRequest(&r);
    EXPECT_EQ(r.options[31].flagGroup, 65535);
    EXPECT_EQ(r.options[0].condition, -1);
    EXPECT_EQ(r.options[0].colour, -1);
    EXPECT_EQ(r.bindToTalk, 1);
    EXPECT_EQ(r.closeOnResult, 1);
    EXPECT_EQ(r.count, 0);
}

TEST_F(MsgChoices, AllOptionsFailingClosesOnTheFirstUpdateWithoutACallback) {
    SMsgChoiceRequest r = Request(2);
    r.options[0].flagGroup = 3;  // flag 3/1 must be set: it is clear
    r.options[0].flagBit = 1;
    r.options[0].expected = 1;
    r.options[1].condition = 4;
    r.options[1].expected = 9;
    ASSERT_NE(conversation->OpenChoice(r), nullptr);
    Frame();
    EXPECT_EQ(conversation->m_choice, nullptr);
    EXPECT_EQ(result.calls, 0);
    EXPECT_EQ(g_MsgChoiceOpenCount.load(), 0);
}

TEST_F(MsgChoices, AnOptionIsShownOnlyWhileItsStoryConditionHasTheExpectedResult) {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "F_ONE"}});
    d.namedFlags.assign(60, {0, 0});
    d.conditions = {{{0, 1, 1}}};  // condition 0: flag (0, 1) set
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    struct Loaded {
        ~Loaded() { CScenarioState::Destroy(); }
    } loaded;
    CScenarioState::SetFlag(0, 1, 1);
    SMsgChoiceRequest r = Request(3);
    r.options[1].condition = 0;
    r.options[1].expected = 1;  // holds
    r.options[2].condition = 0;
    r.options[2].expected = 0;  // fails
    ASSERT_NE(conversation->OpenChoice(r), nullptr);
    Frame();
    ASSERT_NE(conversation->m_choice, nullptr);
    ASSERT_EQ(conversation->m_choice->m_shownCount, 2);
    EXPECT_EQ(conversation->m_choice->m_shownIndex[0], 0);
    EXPECT_EQ(conversation->m_choice->m_shownIndex[1], 1);
}

TEST_F(MsgChoices, CancelModeTwoChoosesTheLastOption) {
    SMsgChoiceRequest r = Request(3);
    r.cancelMode = 2;
    conversation->OpenChoice(r);
    for (int i = 0; i < 3; ++i) Press(kMsgChoiceUp);  // none → first → wraps to the last → middle
    Press(kMsgChoiceDown);  // the last
    EXPECT_EQ(conversation->m_choice->m_cursor, 2);
    Press(1u << CancelButtonIndex);
    Frame();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.index, 2);
    EXPECT_EQ(result.timedOut, 0);
    EXPECT_EQ(conversation->choiceResult, 2);
    EXPECT_EQ(conversation->m_choice, nullptr);
}

TEST_F(MsgChoices, TimesOutWhenTheElapsedTimeReachesTheLimit) {
    SMsgChoiceRequest r = Request(2);
    r.timeLimit = 120.0f;
    conversation->OpenChoice(r);
    for (int i = 0; i < 119; ++i) Frame();
    EXPECT_EQ(conversation->m_choice->m_done, 0);
    EXPECT_EQ(conversation->m_choice->m_cursor, 0) << "the cursor came to the first option after half a second";
    Frame();  // update 120
    ASSERT_NE(conversation->m_choice, nullptr);
    EXPECT_EQ(conversation->m_choice->m_timedOut, 1);
    Frame();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.timedOut, 1);
    EXPECT_EQ(result.index, 0);
}

TEST_F(MsgChoices, ShufflesOptionsAndKeepsASingleOne) {
    SMsgChoiceRequest one = Request(1);
    one.shuffle = 1;
    conversation->OpenChoice(one);
    EXPECT_EQ(conversation->m_choice->m_shownCount, 1);
    EXPECT_EQ(conversation->m_choice->m_shownIndex[0], 0);
    SMsgChoiceRequest five = Request(5);
    five.shuffle = 1;
    conversation->OpenChoice(five);
    int32_t seen = 0;
    for (int32_t i = 0; i < 5; ++i) seen |= 1 << conversation->m_choice->m_shownIndex[i];
    EXPECT_EQ(seen, 31) << "every option once";
}

TEST_F(MsgChoices, BindsThePlayersActiveFlagWhileShown) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"x", -1, {}}}));
    ASSERT_TRUE(RunUntil(p, 6));
    SMsgChoiceRequest r = Request(2);
    conversation->OpenChoice(r);
    EXPECT_EQ(p->active, 0);
    conversation->m_choice->SetShown(0);
    EXPECT_EQ(p->active, 1);
    conversation->m_choice->SetShown(1);
    EXPECT_EQ(p->active, 0);
    conversation->CloseChoice();
    EXPECT_EQ(p->active, 1);
}

TEST_F(MsgChoices, DrawsTheRowsAndTheDescriptionUnderTheCursor) {
    SMsgChoiceRequest r = Request(2);
    r.options[1].description = "about one";
    conversation->OpenChoice(r);
    const int32_t before = font.m_prints;
    Press(kMsgChoiceDown);
    Press(kMsgChoiceDown);
    EXPECT_GT(font.m_prints, before);
    EXPECT_STREQ(font.m_lastText, "about one");
}

}  // namespace
