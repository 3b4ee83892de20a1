/*
 * Opens the money input through the talk event that starts it, then plays the part of the bet
 * window by writing its value and its decided flag directly. The flow is event, input action, bet
 * window, then a record value and result slot 0. Other tests watch what the input holds back while
 * it lives, namely the running talk, the game mode and speed and the music ducking, and check that
 * destroying it gives them back.
 */
#include "src/msg/msg_money_input.h"

#include <gtest/gtest.h>

#include "src/action/action_sound_bgm_manager.h"
#include "src/minigame/minigame_bet.h"
#include "tests/src/msg/msg_fixture.h"

namespace {

using msg_test::MsgWorld;

class MoneyInput : public MsgWorld {
protected:
    // The record values are process-wide and the flag lives in the story tables, so both are
    // cleared before the base tear-down puts those tables back.
    void TearDown() override {
        for (int32_t& v : g_SaveRecordValues) v = 0;
        CScenarioState::SetNamedFlag(kMoneyInputKeepFlag, 0);
        MsgWorld::TearDown();
    }
    // The money input a talk event of code 60 opens.
    CMsgMoneyInput* Open(int32_t record, int32_t amount) {
        SMsgInstr event{};
        event.kind = 3;
        event.code = 60;
        event.a = uint8_t(record);
        event.z = uint32_t(amount);
        conversation->DispatchTalkEvent(nullptr, &event);
        return dynamic_cast<CMsgMoneyInput*>(GetActionById(kMsgMoneyInputActionId));
    }
    CActionMinigameBet* Bet() { return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId)); }
};

// With 5000 held and an amount of 3000, record 0 drops to 0 first, so the limit is the full 3000.
TEST_F(MoneyInput, RecordZeroAtTheAmountIsEmptiedBeforeTheWindowOpens) {
    SetRecordValue(0, 5000);
    ASSERT_NE(Open(0, 3000), nullptr);
    EXPECT_EQ(GetRecordValue(0), 0);
    ASSERT_NE(Bet(), nullptr);
    EXPECT_EQ(Bet()->m_limit, 3000);
    EXPECT_STREQ(Bet()->m_labels[1], g_MoneyInputLabels[1]);
}

TEST_F(MoneyInput, TheLimitIsWhatIsLeftUpToTheAmount) {
    struct Case {
        int32_t record, held, amount, limit;
        bool keepFlag;
    };
    // The limit is the amount less what is held: 3000 - 1000 = 2000. A record already past the
    // amount does not give 3000 - 5000 = -2000 but the amount itself.
    const Case cases[] = {
        {3, 1000, 3000, 2000, false},
        {3, 5000, 3000, 3000, false},  // above the amount: the amount itself
        {0, 5000, 3000, 3000, true},   // flag 1298 set: record 0 is kept
    };
    for (const Case& c : cases) {
        SetRecordValue(c.record, c.held);
        CScenarioState::SetNamedFlag(kMoneyInputKeepFlag, c.keepFlag ? 1 : 0);
        CMsgMoneyInput* input = Open(c.record, c.amount);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(Bet()->m_limit, c.limit) << c.record << " " << c.held;
        EXPECT_EQ(GetRecordValue(c.record), c.held);
        // Both actions must go before the next case, because Open and Bet find theirs by id.
        manager.DestroyAction(Bet());
        manager.DestroyAction(input);
    }
}

TEST_F(MoneyInput, TheEnteredAmountGoesToTheRecordAndResultSlotZero) {
    struct Case {
        int32_t entered;
        int32_t want;
        uint16_t slot;
    };
    // Entering 700 on top of 200 leaves 900 and answers 1; entering 0 leaves 200 and answers 0.
    const Case cases[] = {{700, 900, 1}, {0, 200, 0}};
    for (const Case& c : cases) {
        SetRecordValue(4, 200);
        // 9 is neither answer, so a slot that was not written shows up.
        conversation->resultSlots[0] = 9;
        CMsgMoneyInput* input = Open(4, 1000);
        ASSERT_NE(input, nullptr);
        input->Update();
        EXPECT_EQ(GetRecordValue(4), 200) << "nothing before the window decides";
        Bet()->m_value = c.entered;
        Bet()->m_betFlags |= kMinigameBetDecided;
        input->Update();
        EXPECT_EQ(GetRecordValue(4), c.want);
        EXPECT_EQ(conversation->resultSlots[0], c.slot);
        EXPECT_EQ(Bet()->m_betFlags & kMinigameBetOpen, 0u);  // closed once read
        EXPECT_NE(input->GetFlags() & kActionFlagKilled, 0u);
        manager.DestroyAction(Bet());
        manager.DestroyAction(input);
    }
}

// The money input puts the game in menu mode (12) at normal speed while it is open; once it goes the game has
// the mode and the speed it had before. The manager's own speed and mode steps apply the requests.
TEST_F(MoneyInput, EntersMenuModeWhileOpenAndGivesModeAndSpeedBack) {
    const uint32_t modeBefore = manager.m_gameMode, speedBefore = manager.m_gameSpeed;
    auto managerStep = [&] {
        manager.UpdateGameSpeed();
        manager.UpdateGameModes();
    };
    CMsgMoneyInput* input = Open(2, 100);
    ASSERT_NE(input, nullptr);
    managerStep();
    EXPECT_EQ(manager.m_gameMode, 12u);
    EXPECT_EQ(manager.m_gameSpeed, 1u);
    manager.DestroyAction(input);
    managerStep();
    EXPECT_EQ(manager.m_gameMode, modeBefore);
    EXPECT_EQ(manager.m_gameSpeed, speedBefore);
}

// The talk is first run to state 6, so that the drop of active to 0 comes from the input and not
// from a player still loading.
TEST_F(MoneyInput, HoldsTheTalkWhileOpen) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"x", -1, {}}}));
    ASSERT_TRUE(RunUntil(p, 6));
    CMsgMoneyInput* input = Open(2, 100);
    EXPECT_EQ(p->active, 0);
    manager.DestroyAction(input);
    EXPECT_EQ(p->active, 1);
}

TEST_F(MoneyInput, AConversationStartedWhileTheAmountIsEnteredLeavesTheMusicUnducked) {
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(bgm, nullptr);
    CMsgMoneyInput* input = Open(2, 100);
    ASSERT_NE(input, nullptr);
    // The deferral is raised by opening the input; a duck begun meanwhile is only noted in
    // m_duckDeferred and does not apply.
    EXPECT_EQ(bgm->m_duckDeferral, 1);
    bgm->BeginTalkDuck();
    EXPECT_EQ(bgm->m_duckingApplies, 0);
    EXPECT_EQ(bgm->m_duckDeferred, 1);
    manager.DestroyAction(input);
    EXPECT_EQ(bgm->m_duckDeferral, 0) << "the window's end lifts the deferral";
}

}  // namespace
