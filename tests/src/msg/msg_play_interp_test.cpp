/*
 * Runs single talk instructions through the interpreter, mostly without playing a talk, and checks
 * the step each one proposes and what it changes in counters, flags, timers, money and items.
 * Instr builds an instruction from its operands, and Proposed clears the player's next step, runs
 * the instruction and returns the result. That clearing matters because the first proposal of a
 * step wins: tests of a late proposal set nextStep themselves and call the interpreter directly.
 * Much of the state read is global, so each test puts its values in place first and the fixture,
 * or the test itself, restores them.
 */
#include "src/hud/money_board.h"
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <cstring>

#include "src/file/file_item.h"
#include "src/item_inventory.h"
#include "src/menu/item_queries.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/src/msg/msg_fixture.h"

namespace {

using msg_test::MsgWorld;

// Operands not given stay 0, and their meaning depends on the code. Most two-way tests jump to t
// when they hold and to f when they don't, but codes 30, 31 and 42 have their two targets in a and
// t.
SMsgInstr Instr(uint8_t code, uint16_t x = 0, uint16_t y = 0, uint8_t a = 0, uint8_t t = 0, uint8_t f = 0, uint32_t z = 0) {
    SMsgInstr in{};
    in.kind = 1;
    in.code = code;
    in.x = x;
    in.y = y;
    in.a = a;
    in.t = t;
    in.f = f;
    in.z = z;
    return in;
}

// Some codes read z as a float, so the bits are copied unchanged: 50.0f becomes 0x42480000, where
// a plain conversion would give 50.
uint32_t FloatBits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

class MsgInterp : public MsgWorld {
protected:
    // The tests assume protagonist 0 unless they pick another, so the value found is kept for
    // TearDown.
    void SetUp() override {
        MsgWorld::SetUp();
        savedProtagonist = ProtagonistStandIn;
        ProtagonistStandIn = 0;
    }
    // Time of day, weather and the protagonist records are process-wide; a test that leaves them
    // changed would alter the branches of the next one.
    void TearDown() override {
        ProtagonistStandIn = savedProtagonist;
        CProtagonistRecord::ResetAll();
        g_GameTimeOfDay = 1;
        g_GameWeather = 0;
        MsgWorld::TearDown();
    }
    int32_t savedProtagonist = 0;
    // The step the instruction proposes on a fresh step.
    uint8_t Proposed(SMsgInstr in) {
        // Without this an earlier proposal would stay in place and hide the one under test.
        player.nextStep = kMsgNoStep;
        RunMsgInstruction(&player, &in);
        return player.nextStep;
    }
    CMsgPlay player;
};

TEST_F(MsgInterp, TheFirstProposalOfAStepWinsAndOperand255ProposesNothing) {
    // The last one is a flag test with both targets 255, so whichever way it goes nothing is
    // proposed and the later jump to 7 is still free to win.
    SMsgInstr jump7 = Instr(4, 0, 0, 7), jump9 = Instr(4, 0, 0, 9), none = Instr(7, 1, 2, 1, 255, 255);
    player.nextStep = kMsgNoStep;
    RunMsgInstruction(&player, &none);
    EXPECT_EQ(player.nextStep, kMsgNoStep);
    RunMsgInstruction(&player, &jump7);
    RunMsgInstruction(&player, &jump9);
    EXPECT_EQ(player.nextStep, 7);
    EXPECT_EQ(Proposed(Instr(3)), kMsgEndStep);
}

TEST_F(MsgInterp, ComparesCountersUnsignedAndArithmeticIsSixteenBit) {
    // Stored as 65535; compared as signed it would be -1 and the test against 10 would fail.
    CScenarioState::SetCounter(5, -1);  // 65535
    EXPECT_EQ(Proposed(Instr(15, 5, 10, 0, 3)), 3) << "65535 > 10";
    EXPECT_EQ(Proposed(Instr(15, 5, 10, 5, 3)), kMsgNoStep) << "relation 5 continues";
    CScenarioState::SetCounter(6, 4);
    // Adding 65535 in sixteen bits takes one away: 4 + 65535 = 65539, which wraps to 3.
    SMsgInstr down = Instr(14, 6, 65535);
    RunMsgInstruction(&player, &down);
    EXPECT_EQ(CScenarioState::GetCounter(6), 3);
    SMsgInstr far = Instr(13, 600, 9);  // counter index past the table
    RunMsgInstruction(&player, &far);
    SMsgInstr timer = Instr(12, 200, 5);  // timer past 128
    RunMsgInstruction(&player, &timer);
    // The timers live in a loaded story state.
    auto save = std::make_unique<CSaveData>();
    // The story state is built against a save of its own, which hides the fixture's member of the
    // same name. The state is destroyed while that save is still the current one, and only then is
    // the old pointer put back.
    CSaveData* savedData = g_pSaveData;
    g_pSaveData = save.get();
    zelk_test::ScenarioStateDesc desc;
    desc.timers = {{"T0"}, {"T1"}, {"T2"}, {"T3"}};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    SMsgInstr add = Instr(12, 3, 65535);
    // Unlike the counters, a timer does not wrap at sixteen bits: 1 + 65535 = 65536.
    CScenarioState::SetValue32(3, 1);
    RunMsgInstruction(&player, &add);
    EXPECT_EQ(CScenarioState::GetValue32(3), 65536u);
    CScenarioState::Destroy();
    g_pSaveData = savedData;
}

TEST_F(MsgInterp, QueuesToggledFlags) {
    CScenarioState::SetFlag(2, 3, true);
    // Operand a = 2 asks for a toggle. The new value is worked out when the instruction is queued,
    // so the set flag 3 queues a 0 and the clear flag 4 queues a 1; code 6 then applies both.
    SMsgInstr toggleSet = Instr(5, 2, 3, 2), toggleClear = Instr(5, 2, 4, 2);
    RunMsgInstruction(&player, &toggleSet);
    RunMsgInstruction(&player, &toggleClear);
    ASSERT_EQ(CScenarioState::QueuedCount(), 2);
    EXPECT_EQ(CScenarioState::s_queue[0].value, 0);
    EXPECT_EQ(CScenarioState::s_queue[1].value, 1);
    SMsgInstr flush = Instr(6);
    RunMsgInstruction(&player, &flush);
    EXPECT_EQ(CScenarioState::TestFlag(2, 3, 0), 1);
    EXPECT_EQ(CScenarioState::TestFlag(2, 4, 1), 1);
}

TEST_F(MsgInterp, ProtagonistBranchAndRandomSteps) {
    const std::string bytes = zelk_test::write_msg_image(zelk_test::one_talk_image(
        {{"a", -1, {}}, {"b", -1, {}}, {"c", -1, {}}, {"d", -1, {}}, {"e", -1, {}}}));
    std::string image = bytes;
    // The image is converted in place, and the talk taken from it points into the string. The
    // string must therefore stay unchanged while the player uses the talk.
    ASSERT_TRUE(ConvertMsgImage(image.data(), image.size(), true));
    player.talk = reinterpret_cast<SMsgHeader*>(image.data())->Message(0)->Talk(0);
    player.stepIndex = 2;
    ProtagonistStandIn = 3;
    EXPECT_EQ(Proposed(Instr(33)), kMsgEndStep) << "2 + 1 + 3 >= 5 steps";
    EXPECT_EQ(player.resumeStep, kMsgEndStep);
    ProtagonistStandIn = 1;
    // 0 + 1 + 1 = 2, inside the five steps, so the branch jumps instead of ending the talk.
    player.stepIndex = 0;
    EXPECT_EQ(Proposed(Instr(33)), 2);
    // The player is a member and outlives the image, so it must not keep a pointer into it.
    player.talk = nullptr;

    g_Random15State = 77;
    EXPECT_EQ(Proposed(Instr(34, 0, 0, 6, 6)), 6) << "a = t";
    EXPECT_NE(g_Random15State, 77u) << "the generator advanced";
    EXPECT_EQ(Proposed(Instr(34, 0, 0, 6, 2)), 6) << "t below a: no division by zero, the low end";
    // Both ends are allowed results; twenty draws look for one that leaves 3 to 5.
    for (int i = 0; i < 20; ++i) {
        const uint8_t s = Proposed(Instr(34, 0, 0, 3, 5));
        EXPECT_GE(s, 3);
        EXPECT_LE(s, 5);
    }
}

TEST_F(MsgInterp, WorldTimeWeatherAndLevelTests) {
    struct Case {
        int time, weather;
        SMsgInstr in;
        uint8_t want;
    };
    // The time and weather operands are bit masks indexed by the current value: time 2 looks at
    // bit 2, so mask 4 holds and mask 3 (bits 0 and 1) does not. Weather 1 likewise needs mask 2.
    // Code 42 takes a when its relation holds and t otherwise.
    const Case cases[] = {
        {2, 0, Instr(40, 0, 0, 4, 10, 11), 10},
        {2, 0, Instr(40, 0, 0, 3, 10, 11), 11},
        {7, 0, Instr(40, 0, 0, 0, 10, 11), 10},  // time past 3 takes t
        {1, 1, Instr(41, 0, 0, 2, 10, 11), 10},
        {1, 2, Instr(41, 0, 0, 1, 10, 11), 11},
        {1, 0, Instr(42, 5, 0, 20, 21, 0, 1), 21},  // relation 5: t
        {1, 0, Instr(42, 2, 0, 20, 21, 0, 0), 20},  // level 0 == 0
    };
    for (const Case& c : cases) {
        g_GameTimeOfDay = c.time;
        g_GameWeather = c.weather;
        EXPECT_EQ(Proposed(c.in), c.want) << int(c.in.code) << " " << c.time << " " << int(c.in.a);
    }
}

TEST_F(MsgInterp, PaysAndConsumesOnlyWhenItsOwnProposalIsTaken) {
    // The board has to exist for the payment to be shown, and it must be at rest first, or the
    // later check would prove nothing.
    auto* board = new CActionBoard(kBoardActionId, 11, 2, kActionNoParent);
    save.AddCounter(0, 0, 500);
    ASSERT_FALSE(IsMoneyBoardAnimating());
    SMsgInstr pay = Instr(24, 0, 1, 1, 4, 5, 300);  // money >= 300: t, pay
    player.nextStep = kMsgNoStep;
    RunMsgInstruction(&player, &pay);
    EXPECT_EQ(player.nextStep, 4);
    EXPECT_EQ(save.GetCounter(0, 0), 200);
    EXPECT_TRUE(IsMoneyBoardAnimating()) << "the payment shows on the money board";
    board->DestroyNow();
    SMsgInstr again = Instr(24, 0, 3, 1, 6, 7, 100);  // passes again but the step already has a proposal
    RunMsgInstruction(&player, &again);
    EXPECT_EQ(player.nextStep, 4);
    EXPECT_EQ(save.GetCounter(0, 0), 200) << "a second passing test neither jumps nor pays";

    ASSERT_NE(AddInventoryItem(0, 0, 42, 0, 0, 3, 4), nullptr);
    // Asks to consume as well, but the test fails, so all three items stay. The next line takes
    // two of them, which leaves the one counted below.
    EXPECT_EQ(Proposed(Instr(25, 42, 4, 1, 8, 9)), 9) << "fewer than asked";
    EXPECT_EQ(Proposed(Instr(25, 42, 2, 1, 8, 9)), 8);
    EXPECT_EQ(CountItemInList(0, 42), 1);
}

TEST_F(MsgInterp, RefusesOperandsPastTheirTablesAndZeroMaximumHealth) {
    // Code 29 compares x with the result slot named by t and jumps to a. Slots 0 to 2 exist, so 3
    // must be refused before the array is read.
    conversation->resultSlots[2] = 7;
    EXPECT_EQ(Proposed(Instr(29, 7, 0, 12, 2)), 12);
    EXPECT_EQ(Proposed(Instr(29, 0, 0, 12, 3)), kMsgNoStep) << "result slot 3 does not exist";
    FighterStatusRecord* r = CProtagonistRecord::Get(0);
    r->hp = 50;
    // A maximum of 0 cannot be divided by, so health counts as full and the test against 50 goes
    // to a.
    r->maxHp = 0;
    EXPECT_EQ(Proposed(Instr(30, 0, 0, 13, 14, 0, FloatBits(50.0f))), 13) << "no maximum: full health";
    r->maxHp = 200;
    EXPECT_EQ(Proposed(Instr(30, 0, 0, 13, 14, 0, FloatBits(50.0f))), 14) << "25 % < 50";
    // The threshold is 0, which an empty record would meet, so only the refusal of the index
    // explains the jump to f.
    EXPECT_EQ(Proposed(Instr(36, 0, 0, 45, 1, 2, 0)), 2) << "record 45 does not exist";
}

// Each test proposes its own branch, at the edges of its comparison.
TEST_F(MsgInterp, EachTestProposesItsBranchAtTheEdgesOfItsComparison) {
    // Every value sits exactly on an edge that the table tries from both sides: counter 10, health
    // 100 of 200, the meter at half its maximum, record 4 at 70.
    CScenarioState::SetCounter(5, 10);
    CScenarioState::SetFlag(2, 3, true);
    ASSERT_NE(AddInventoryItem(3, 0, 43, 0, 0, 1, 4), nullptr);  // held only in list 3
    conversation->m_shopState = 3;
    FighterStatusRecord* r = CProtagonistRecord::Get(0);
    r->hp = 100;
    r->maxHp = 200;
    r->meter = kProtagonistMeterMax / 2;
    SetRecordValue(4, 70);
    struct Case {
        const char* what;
        SMsgInstr in;
        uint8_t want;
    };
    // Relations 0 to 4 are >, >=, ==, <= and <. For shop states the operand counts down from the
    // top: 65534 asks for state 3 and 65535 for state 2. Health and meter jump to a at the exact
    // edge and to t only when the threshold is above the current value.
    const Case cases[] = {
        {"counter 10 > 10", Instr(15, 5, 10, 0, 3), kMsgNoStep},
        {"counter 10 >= 10", Instr(15, 5, 10, 1, 3), 3},
        {"counter 10 == 10", Instr(15, 5, 10, 2, 3), 3},
        {"counter 10 <= 10", Instr(15, 5, 10, 3, 3), 3},
        {"counter 10 < 10", Instr(15, 5, 10, 4, 3), kMsgNoStep},
        {"counter 10 < 11", Instr(15, 5, 11, 4, 3), 3},
        {"flag set, expected set", Instr(7, 2, 3, 1, 10, 11), 10},
        {"flag set, expected clear", Instr(7, 2, 3, 0, 10, 11), 11},
        {"item in list 3", Instr(26, 43, 0, 7, 8), 7},
        {"item held nowhere", Instr(26, 44, 0, 7, 8), 8},
        {"shop state 3", Instr(28, 65534, 0, 12), 12},
        {"shop state 2", Instr(28, 65535, 0, 12), kMsgNoStep},
        {"health 50 % < 50", Instr(30, 0, 0, 13, 14, 0, FloatBits(50.0f)), 13},
        {"health 50 % < 51", Instr(30, 0, 0, 13, 14, 0, FloatBits(51.0f)), 14},
        {"meter 500 > 500", Instr(31, 0, 0, 13, 14, 0, FloatBits(0.5f)), 13},
        {"meter 501 > 500", Instr(31, 0, 0, 13, 14, 0, FloatBits(0.501f)), 14},
        {"protagonist 0", Instr(32, 0, 0, 0, 5, 6), 5},
        {"protagonist not 1", Instr(32, 0, 0, 1, 5, 6), 6},
        {"record 70 >= 70", Instr(36, 0, 0, 4, 1, 2, 70), 1},
        {"record 70 >= 71", Instr(36, 0, 0, 4, 1, 2, 71), 2},
        {"record 40 does not exist", Instr(36, 0, 0, 40, 1, 2, 0), 2},
        {"level 0 < 1", Instr(42, 4, 0, 20, 21, 0, 1), 20},
    };
    for (const Case& c : cases) EXPECT_EQ(Proposed(c.in), c.want) << c.what;
    // 3 is the highest time that is looked up in the mask; later ones take t whatever the mask
    // says.
    g_GameTimeOfDay = 3;
    EXPECT_EQ(Proposed(Instr(40, 0, 0, 7, 10, 11)), 11) << "time 3 reads bit 3 of the mask";
    EXPECT_EQ(Proposed(Instr(40, 0, 0, 8, 10, 11)), 10);
}

TEST_F(MsgInterp, FreeSlotsCountListTwoUnlessAskedNotTo) {
    const uint16_t free0 = uint16_t(CountEmptyInventorySlots(0)), free2 = uint16_t(CountEmptyInventorySlots(2));
    // With no free slot in list 2, one more than list 0 holds would be too much either way and the
    // two cases below could not differ.
    ASSERT_GT(free2, 0);
    // Code 27 jumps to t when there is too little room and to f when there is enough. With 20
    // slots free in list 0 and 5 in list 2, a request for 21 fits in both together but not in list
    // 0 alone.
    EXPECT_EQ(Proposed(Instr(27, uint16_t(free0 + 1), 0, 0, 10, 11)), 11) << "list 2 counts: enough room";
    EXPECT_EQ(Proposed(Instr(27, uint16_t(free0 + 1), 0, 1, 10, 11)), 10) << "list 0 alone: too little";
    EXPECT_EQ(Proposed(Instr(27, uint16_t(free0 + free2), 0, 0, 10, 11)), 11) << "exactly enough";
}

TEST_F(MsgInterp, AProposalTakenLateNeitherPaysNorConsumes) {
    save.AddCounter(0, 0, 100);
    EXPECT_EQ(Proposed(Instr(24, 0, 4, 0, 4, 5, 200)), 4) << "money 100 < 200";
    // The preset step makes the payment's own test, 100 >= 50, pass without its proposal being
    // taken, so the money must stay at 100.
    player.nextStep = 3;  // this step already goes elsewhere
    SMsgInstr pay = Instr(24, 0, 1, 1, 6, 7, 50);
    RunMsgInstruction(&player, &pay);
    EXPECT_EQ(player.nextStep, 3);
    EXPECT_EQ(save.GetCounter(0, 0), 100);
    ASSERT_NE(AddInventoryItem(0, 0, 42, 0, 0, 3, 4), nullptr);
    // Operand a = 0 only counts, so the three items are still there for the consuming instruction
    // that follows.
    EXPECT_EQ(Proposed(Instr(25, 42, 3, 0, 8, 9)), 8) << "three held, three asked";
    SMsgInstr consume = Instr(25, 42, 1, 1, 8, 9);
    player.nextStep = 3;
    RunMsgInstruction(&player, &consume);
    EXPECT_EQ(CountItemInList(0, 42), 3);
}

// A valuable item (its valuable column set) is counted and taken from list 3, any other from list 0.
TEST_F(MsgInterp, AValuableItemIsCountedAndTakenFromListThree) {
    // A table of 100 rows with only the valuable column of row 45 filled, so item 45 alone is
    // valuable.
    std::vector<const char*> texts(100 * CFileItem::kTextColumnsStandIn, nullptr);
    texts[45 * CFileItem::kTextColumnsStandIn + kItemColValuable] = "1";
    CFileItem itemTable{"item.bin", 0, 2};
    CFileItem::TextsStandIn = texts.data();
    CFileItem::TextRowsStandIn = 100;
    g_pFileItem = &itemTable;
    // List 3 gets two and list 0 gets one. Asking for two empties list 3 and leaves list 0 alone,
    // which shows both where the count came from and where the items were taken.
    ASSERT_NE(AddInventoryItem(3, 0, 45, 0, 0, 2, 4), nullptr);
    ASSERT_NE(AddInventoryItem(0, 0, 45, 0, 0, 1, 4), nullptr);
    EXPECT_EQ(Proposed(Instr(25, 45, 2, 1, 8, 9)), 8);
    EXPECT_EQ(CountItemInList(3, 45), 0);
    EXPECT_EQ(CountItemInList(0, 45), 1);
    // The table and its texts are locals, so the global pointers are cleared before they go out of
    // scope.
    g_pFileItem = nullptr;
    CFileItem::TextsStandIn = nullptr;
    CFileItem::TextRowsStandIn = 0;
}

TEST_F(MsgInterp, TheProtagonistBranchResumesFiveStepsOnAndTheRandomStepDrawsBitsEightToFourteen) {
    std::string image = zelk_test::write_msg_image(zelk_test::one_talk_image(
        {{"a", -1, {}}, {"b", -1, {}}, {"c", -1, {}}, {"d", -1, {}}, {"e", -1, {}}}));
    ASSERT_TRUE(ConvertMsgImage(image.data(), image.size(), true));
    player.talk = reinterpret_cast<SMsgHeader*>(image.data())->Message(0)->Talk(0);
    // The smallest sum that is already past the end: steps run from 0 to 4 and the target would be
    // 5.
    player.stepIndex = 1;
    ProtagonistStandIn = 3;
    EXPECT_EQ(Proposed(Instr(33)), kMsgEndStep) << "1 + 1 + 3 = 5 steps";
    player.stepIndex = 0;
    ProtagonistStandIn = 0;
    EXPECT_EQ(Proposed(Instr(33)), 1);
    EXPECT_EQ(player.resumeStep, kMsgEndStep) << "0 + 5 is past the last step";
    player.talk = nullptr;
    // The low bits of the same draw would not be zero, since 212 & 0x7F = 84, so a result of 0
    // shows that the upper bits are used.
    g_Random15State = 1;  // x = 212: (212 >> 8) & 0x7F = 0
    EXPECT_EQ(Proposed(Instr(34, 0, 0, 0, 9)), 0);
}

TEST_F(MsgInterp, TimerZeroingRestartsTheTimerFromNothing) {
    auto data = std::make_unique<CSaveData>();
    CSaveData* savedData = g_pSaveData;
    g_pSaveData = data.get();
    zelk_test::ScenarioStateDesc desc;
    desc.timers = {{"T0"}, {"T1"}, {"T2"}, {"T3"}};
    std::vector<uint8_t> state = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(state.data(), uint32_t(state.size())), nullptr);
    CScenarioState::SetValue32(3, 500);
    SMsgInstr restart = Instr(8, 3);
    RunMsgInstruction(&player, &restart);
    // Only a drop below 500 is asked for, which leaves room for a timer that has already moved on
    // since its restart.
    EXPECT_LT(CScenarioState::GetValue32(3), 500u);
    CScenarioState::Destroy();
    g_pSaveData = savedData;
}

Entity* g_interpNear = nullptr;
Entity* g_interpFar = nullptr;
// A plain function can't capture the test's entities, so it reaches them through the two globals.
// Any other id finds nobody.
Entity* InterpLookup(int32_t id) { return id == 0x20 ? g_interpNear : id == 0x10030 ? g_interpFar : nullptr; }

// The distance test takes the participant named by z and the one named by the wide value at +8, and holds
// while half the operand a reaches the distance between them.
TEST_F(MsgInterp, TheDistanceTestReachesHalfItsOperandBetweenTheTwoParticipants) {
    Entity near, far;
    near.SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
    far.SetPositionRaw({3.0f, 4.0f, 0.0f, 1.0f});  // 5 apart
    g_interpNear = &near;
    g_interpFar = &far;
    const TalkEntityLookup saved = TalkEntityLookupStandIn;
    TalkEntityLookupStandIn = &InterpLookup;
    auto test = [](uint8_t reach) {
        SMsgInstr in = Instr(38, 0, 0, reach, 10, 11, 0x20);
        in.bits |= 2;  // wide: +8 holds one 32-bit talk id
        // Too large for sixteen bits on purpose: cut to its low half it would be 0x30, which the
        // lookup does not know. The copy fills x and the two bytes after it.
        const uint32_t second = 0x10030;
        std::memcpy(&in.x, &second, 4);
        return in;
    };
    EXPECT_EQ(Proposed(test(10)), 10) << "5 reaches 5";
    EXPECT_EQ(Proposed(test(9)), 11) << "4.5 falls short";
    // A missing participant is neither near nor far, so not even the target for a failed test, 11,
    // is proposed.
    g_interpFar = nullptr;
    EXPECT_EQ(Proposed(test(10)), kMsgNoStep) << "a participant missing: continue";
    TalkEntityLookupStandIn = saved;
}

TEST_F(MsgInterp, DoesNothingWithoutTheConversationAction) {
    // Destroys the conversation with all other actions, so the fixture's pointer to it is cleared
    // as well. The jump used here would otherwise propose step 3.
    manager.DestroyAll();
    conversation = nullptr;
    EXPECT_EQ(Proposed(Instr(4, 0, 0, 3)), kMsgNoStep);
}

TEST_F(MsgInterp, OpcodesAboveFortyThreeDoNothingTheCabaretCommandIsATalkEvent) {
    // The cabaret command is talk event 62; as an instruction of the interpreter it changes nothing.
    CScenarioState::SetNamedFlag(202, 1);
    uint8_t* record = GetHostessRecordBytes(1);
    ASSERT_NE(record, nullptr);
    // Known values in the record, so that a command that did run would show as a change of its
    // first byte.
    record[0] = 10;
    record[1] = 40;
    // Covers the first code past 43, the event's own number 62 and 255, the highest value a code
    // can have.
    for (uint8_t code : {uint8_t(44), uint8_t(54), uint8_t(62), uint8_t(255)})
        EXPECT_EQ(Proposed(Instr(code, 0, 0, 11, 50)), kMsgNoStep) << int(code);
    EXPECT_EQ(record[0], 10);
    CScenarioState::SetNamedFlag(202, 0);
}

}  // namespace
