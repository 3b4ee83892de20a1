/*
 * Exercises the decisions behind a talk starting: area tests, the draw of encounter messages, idle
 * and player state times, the on-screen test and the talk conditions. Most tests run a table of
 * cases through one function. The pure area checks work on hand-built talks, while the others
 * share a fixture whose conversation carries state from call to call (usage bits, idle count,
 * state times, dirty mark), so the order of steps inside those tests matters. Settings kept in
 * globals are put back by the fixture or by the test that changed them.
 */
#include "src/msg/talk_trigger.h"

#include "src/action/action_dispose_manager.h"
#include "src/action/action_random_encount.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/item_inventory.h"
#include "src/mission/mission_flags.h"
#include "tests/support/random15_pin.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_popup.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/fighter_slots.h"

namespace {

// Fills only the fields the area test needs and leaves the rest zero. The cases below show what
// byte13 carries: 0x20 makes the area a box, 0x10 inverts it and 0x40 makes the talk one-shot. The
// default byte14 of 1 gives an ordinary area, and 4 one that always counts as inside.
SMsgTalk AreaTalk(uint8_t range, uint8_t second, uint8_t byte13, uint8_t byte14 = 1) {
    SMsgTalk t{};
    t.number10 = range;
    t.number11 = second;
    t.fields[1] = byte13;
    t.fields[2] = byte14;
    return t;
}

TEST(TalkTriggerArea, CirclesBoxesAndTheInvertedArea) {
    struct Case {
        const char* name;
        uint8_t range, second, byte13;
        float x, z;
        int32_t inside;
    };
    // Range 8: a circle of radius 2 around the centre; a box 2 wide and (second 4) 1 deep.
    const Case cases[] = {
        {"circle in", 8, 0, 0, 0.0f, 1.9f, 1},
        {"circle out", 8, 0, 0, 0.0f, 2.1f, 0},
        {"circle moved forward", 8, 50, 0, 0.0f, 2.9f, 1},  // the centre moves 1 ahead
        {"box in", 8, 4, 0x20, 0.9f, 0.4f, 1},
        {"box too deep", 8, 4, 0x20, 0.0f, 0.6f, 0},
        {"box too wide", 8, 4, 0x20, 1.1f, 0.0f, 0},
        {"inverted inside", 8, 0, 0x10, 0.0f, 1.0f, 0},
        {"inverted outside", 8, 0, 0x10, 0.0f, 3.0f, 1},
        {"range 0", 0, 0, 0, 50.0f, 50.0f, 1},
    };
    // The caller supplies the squared distance: 1.9 gives 3.61, under the 4 of radius 2, and 2.1
    // gives 4.41. The moved circle holds z = 2.9 because that is 1.9 from its centre at z = 1. The
    // box reaches 1 to each side and 0.5 forward and back, hence 0.9 and 0.4 inside. The -1 means
    // no earlier talk holds the trigger, so distance sets no limit.
    for (const Case& c : cases) {
        SMsgTalk t = AreaTalk(c.range, c.second, c.byte13);
        const float rel[3] = {c.x, 0.0f, c.z};
        EXPECT_EQ(TestTriggerArea(&t, rel, 0, c.x * c.x + c.z * c.z, -1.0f, 1.0f, 0), c.inside) << c.name;
    }
    // Always inside, and the distance limit.
    SMsgTalk always = AreaTalk(8, 0, 0, 4);
    // 30 away is a squared distance of 900, beyond both the radius and the holder's limit of 1. An
    // always-inside talk must pass in spite of both.
    const float far[3] = {0.0f, 0.0f, 30.0f};
    EXPECT_EQ(TestTriggerArea(&always, far, 0, 900.0f, 1.0f, 1.0f, 0), 1);
    SMsgTalk near = AreaTalk(8, 0, 0);
    const float one[3] = {0.0f, 0.0f, 1.0f};
    // The squared distance 1 equals the holder's 1, so a tie leaves the earlier holder in place.
    EXPECT_EQ(TestTriggerArea(&near, one, 0, 1.0f, 1.0f, 1.0f, 0), 0);  // not nearer than the last holder
    // A larger scale (item 905) reaches twice as far.
    const float three[3] = {0.0f, 0.0f, 3.0f};
    // Distance 3 squares to 9: outside radius 2 (4), but inside the doubled radius 4 (16).
    EXPECT_EQ(TestTriggerArea(&near, three, 0, 9.0f, -1.0f, 1.0f, 0), 0);
    EXPECT_EQ(TestTriggerArea(&near, three, 0, 9.0f, -1.0f, EncounterRangeScale(true, false, true), 0), 1);
    // Only the third flag alone gives the full range here. With the second flag set as well, or
    // with no flag at all, the range is halved.
    EXPECT_FLOAT_EQ(EncounterRangeScale(false, true, true), 0.5f);
    EXPECT_FLOAT_EQ(EncounterRangeScale(false, false, false), 0.5f);
    EXPECT_FLOAT_EQ(EncounterRangeScale(false, false, true), 1.0f);
}

TEST(TalkTriggerArea, AOneShotTalkTriggersOnceUntilTheAreaIsLeft) {
    // One talk serves the whole path, since what is tested is its behaviour across calls. Step 0
    // fires, steps 1 and 2 are refused while still inside, step 3 (distance 5, radius 2) leaves
    // and re-arms it, and step 5 fires once more.
    SMsgTalk t = AreaTalk(8, 0, 0x40);
    const float in[3] = {0.0f, 0.0f, 1.0f}, out[3] = {0.0f, 0.0f, 5.0f};
    const float* path[] = {in, in, in, out, out, in, in};
    const int32_t expected[] = {1, 0, 0, 0, 0, 1, 0};
    for (size_t i = 0; i < 7; ++i) {
        const float d = path[i][2] * path[i][2];
        EXPECT_EQ(TestTriggerArea(&t, path[i], 0, d, -1.0f, 1.0f, 0), expected[i]) << i;
    }
}

class TalkTriggerWorld : public msg_test::MsgWorld {
protected:
    void TearDown() override {
        // The tests overwrite this global to switch free roam on and off, so all its bits are set
        // again before the next test runs.
        MissionAttributeStandIn = 0xFFFFFFFFu;
        MsgWorld::TearDown();
    }
    // Writes the categories as file bytes, converts them in place and hands them to the
    // conversation. Each load also carries one parameter, number 7 with value 2.5, which the
    // parameter lookup is checked against.
    void LoadEncounters(const std::vector<std::vector<zelk_test::EncountListSpec>>& categories) {
        const std::string s = zelk_test::write_pac_encount(categories, {{7, 2.5f}});
        bytes.assign(s.begin(), s.end());
        ASSERT_TRUE(ConvertCCCEncount(bytes.data(), bytes.size()));
        conversation->StoreEncount(reinterpret_cast<SCCCEncount*>(bytes.data()));
    }
    // Holds the converted encounter data. As a fixture member it outlives LoadEncounters and is
    // destroyed only after TearDown; a second load overwrites it, so pointers into the earlier
    // data must not be kept.
    std::vector<uint8_t> bytes;
};

zelk_test::MsgImageSpec Message() { return zelk_test::one_talk_image({{"hey", -1, {}, false}}); }

TEST_F(TalkTriggerWorld, EncounterVariantsRunThroughEveryMessageThenRepeatWithoutResetting) {
    LoadEncounters({{{true, {Message(), Message()}}, {true, {Message()}}}});
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 3; ++i) {
        const EncountVariant v = PickEncountVariant(*conversation, 0);
        // Slots 0 and 1 count the two messages of list 0, slot 2 the only message of list 1. Three
        // draws over three fresh messages must give one each, whatever the random numbers are.
        ++seen[v.list == 0 ? v.message : 2];
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1}));  // each message once
    const SCCCEncountList* l0 = conversation->encountData->Category(0)->List(0);
    EXPECT_TRUE(l0->Used(0) && l0->Used(1));
    for (int i = 0; i < 10; ++i) {
        const EncountVariant v = PickEncountVariant(*conversation, 0);
        EXPECT_LT(v.list, 2);
    }
    EXPECT_TRUE(l0->Used(0) && l0->Used(1));  // repeats leave the usage bits as they are
    ResetEncountUsage(*conversation);
    EXPECT_FALSE(l0->Used(0) || l0->Used(1));
    EXPECT_FLOAT_EQ(GetEncountParam(*conversation, 7), 2.5f);
    EXPECT_FLOAT_EQ(GetEncountParam(*conversation, 8), 0.0f);
    // With one category of two lists, 3 wraps to 0 and 5 to 1. The message has to be wrapped by
    // the count of the list so found, which turns 7 into 0.
    uint32_t c = 3, l = 5, m = 7;
    EXPECT_EQ(WrapEncountIndex(*conversation, &c, &l, &m), 7);  // list 1 holds one message
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(l, 1u);
    EXPECT_EQ(m, 0u);
}

// Of the first five lists, the one with the smallest used share among those with a fresh message wins (ties
// keep the earlier list), and its fresh message number (x >> 3) mod (fresh count) is taken and marked used.
// With every list used up, one of lists 0, 1, 2 and 4 is drawn as candidates[(x >> 3) mod n] and its
// message as (x' >> 3) mod (its count) from a second draw, leaving the usage bits as they are.
TEST_F(TalkTriggerWorld, EncounterVariantsFollowTheUsedSharesAndTheirDraws) {
    auto list = [](size_t messages) { return zelk_test::EncountListSpec{true, std::vector<zelk_test::MsgImageSpec>(messages, Message())}; };
    // Sets usage bits directly, so each block starts from known shares without spending draws.
    auto use = [this](uint32_t l, uint32_t k) { conversation->encountData->Category(0)->List(l)->SetUsed(k); };
    {
        SCOPED_TRACE("the fifth list");
        LoadEncounters({{list(1), list(1), list(1), list(1), list(3)}});
        for (uint32_t l = 0; l < 4; ++l) use(l, 0);
        // With lists 0 to 3 used up, only list 4 has fresh messages. The two remainders differ on
        // purpose: a shift by 2 instead of 3 would pick message 1 and fail the check.
        zelk_test::Random15Pin pin(0);  // x = 127: (x >> 3) mod 3 = 0, (x >> 2) mod 3 = 1
        const EncountVariant v = PickEncountVariant(*conversation, 0);
        EXPECT_EQ(v.list, 4);
        EXPECT_EQ(v.message, 0);
        EXPECT_TRUE(conversation->encountData->Category(0)->List(4)->Used(0));
    }
    {
        SCOPED_TRACE("the smallest used share, ties to the earlier list");
        LoadEncounters({{list(2), list(3), list(3)}});
        use(0, 0);  // 1 of 2
        use(1, 1);  // 1 of 3
        use(2, 2);  // 1 of 3
        // The drawn number indexes the fresh messages only, so index 1 means message 2; message 1
        // is already used and is skipped.
        zelk_test::Random15Pin pin(0);  // x = 127: fresh message (x >> 3) mod 2 = 1 of messages 0 and 2
        const EncountVariant v = PickEncountVariant(*conversation, 0);
        EXPECT_EQ(v.list, 1);
        EXPECT_EQ(v.message, 2);
    }
    {
        SCOPED_TRACE("every list used up");
        LoadEncounters({{list(2), list(2), list(2), list(2), list(2)}});
        for (uint32_t l = 0; l < 5; ++l) use(l, 0), use(l, 1);
        // 143 mod 4 is 3, and the fourth candidate is list 4, because list 3 is left out of
        // repeats.
        zelk_test::Random15Pin pin(12);  // x = 1147: candidates[143 mod 4] = list 4; x' = 32086: 4010 mod 2 = 0
        const EncountVariant v = PickEncountVariant(*conversation, 0);
        EXPECT_EQ(v.list, 4);
        EXPECT_EQ(v.message, 0);
        for (uint32_t l = 0; l < 5; ++l) {
            const SCCCEncountList* used = conversation->encountData->Category(0)->List(l);
            EXPECT_TRUE(used->Used(0) && used->Used(1)) << l;
        }
    }
}

TEST_F(TalkTriggerWorld, FourHundredTwentyIdleUnitsInFreeRoamStartTheSmokingTalk) {
    MissionAttributeStandIn = 0x80000000u;  // free roam
    for (int i = 0; i < 419; ++i) ASSERT_EQ(CheckIdleTalk(*conversation, false, 1.0f), 0) << i;
    // Without this restart, the first call of the next loop would be the 420th unit and open the
    // talk too early.
    EXPECT_EQ(CheckIdleTalk(*conversation, true, 1.0f), 0);  // input restarts the count
    EXPECT_FLOAT_EQ(conversation->idleTime, 0.0f);
    for (int i = 0; i < 419; ++i) ASSERT_EQ(CheckIdleTalk(*conversation, false, 1.0f), 0);
    EXPECT_EQ(CheckIdleTalk(*conversation, false, 1.0f), 1);
    EXPECT_EQ(conversation->talkKind, kTalkKindSmoking);
    EXPECT_NE(conversation->talkPlayer, nullptr);
    conversation->EndTalk();
    // Outside free roam the count never grows.
    MissionAttributeStandIn = 0x40000000u;
    // 500 calls go well past the limit of 420, so a count that still grew would show up as a 1.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(CheckIdleTalk(*conversation, false, 1.0f), 0);
}

TEST_F(TalkTriggerWorld, SettingAnEncounterMessageCopesWithEmptyCategoriesAndLists) {
    // No category at all, then a category whose only list has no messages: the indices wrap to 0.
    for (int round = 0; round < 2; ++round) {
        if (round == 0) LoadEncounters({});
        else LoadEncounters({{{false, {}}}});
        WandererTalkEntry entry;
        entry.SetModeMask(0);
        entry.SetTalkKind(2);
        // All three indices lie beyond the data. Where a count is 0 there is nothing to take a
        // remainder by, so the call has to handle that case itself and leave the entry without an
        // image, yet still make it an encounter member.
        const EncountVariant v{9, 7, 500};
        // Cleared before each call, so that the check sees the mark of that call alone.
        conversation->talkDbDirty = 0;
        SetEncountMessage(*conversation, &entry, 1, &v);
        EXPECT_EQ(entry.ModeMask(), 3) << round;
        EXPECT_EQ(entry.TalkKind(), 0);
        EXPECT_TRUE(entry.IsEncounterMember());
        EXPECT_EQ(entry.image, nullptr);
        EXPECT_EQ(conversation->talkDbDirty, 1u);
        // Turning the message off marks the database dirty only when it had a mode mask to clear.
        conversation->talkDbDirty = 0;
        SetEncountMessage(*conversation, &entry, 0, nullptr);
        EXPECT_EQ(entry.ModeMask(), 0);
        EXPECT_EQ(conversation->talkDbDirty, 1u);
        conversation->talkDbDirty = 0;
        SetEncountMessage(*conversation, &entry, 0, nullptr);
        EXPECT_EQ(conversation->talkDbDirty, 0u);
    }
    // With messages, the variant's message becomes the entry's talk image.
    LoadEncounters({{{true, {Message(), Message()}}}});
    WandererTalkEntry entry;
    const EncountVariant v{0, 0, 3};  // message 3 wraps to 1
    SetEncountMessage(*conversation, &entry, 1, &v);
    EXPECT_EQ(entry.image, conversation->encountData->Category(0)->List(0)->Message(1));
}

TEST(AiPopupKinds, AiChipKindsMapToPopupKinds) {
    // The index is the chip kind. Kinds 16, 20, 21, 22 and 24 give -1, which must stay distinct
    // from the 0 of kinds 17 to 19 and 23.
    const int32_t expected[25] = {4, 2, 4, 4, 4, 6, 3, 5, 1, 3, 3, 1, 3, 3, 3, 3, -1, 0, 0, 0, -1, -1, -1, 0, -1};
    for (int32_t k = 0; k < 25; ++k) EXPECT_EQ(AiPopupKind(k), expected[k]) << k;
}

}  // namespace

namespace player_states {
// The query is installed as a plain function pointer and cannot capture anything, so the test sets
// its answers through this array.
bool g_holds[3] = {};
bool Query(Fighter*, int32_t n) { return n >= 0 && n < 3 && g_holds[n]; }
}  // namespace player_states

TEST_F(TalkTriggerWorld, PlayerStateTimesGrowWhileTheStateHoldsAndTalkConditionsReadThemInSeconds) {
    Fighter player;
    // Declared after the player, so it is destroyed first, while the fighter it refers to still
    // exists.
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    // The query is global. The old one is put back in the last line, and the checks in between are
    // EXPECTs, which do not leave the test early.
    const PlayerTalkStateQuery saved = SetPlayerTalkStateQuery(&player_states::Query);
    player_states::g_holds[0] = true;
    player_states::g_holds[1] = false;
    player_states::g_holds[2] = true;
    for (int i = 0; i < 120; ++i) UpdatePlayerStateTimes(*conversation, 1.0f);
    EXPECT_FLOAT_EQ(conversation->playerStateTimes[0], 120.0f);
    EXPECT_FLOAT_EQ(conversation->playerStateTimes[1], 0.0f);
    struct Case {
        int32_t type;
        float amount;
        bool holds;
    };
    // Times are counted in units of 60 to the second: 120 units meet 2.0 s exactly, while 2.1 s
    // would need 126. Type 1 fails even at amount 0, because a state time of 0 does not count as
    // held. Types 5 and 9 pass although 9 s is far more than any state has run.
    const Case cases[] = {
        {0, 2.0f, true},   // two seconds held
        {0, 2.1f, false},  // not yet
        {1, 0.0f, false},  // the state does not hold
        {3, 0.0f, false},  // no first-person view
        {4, 0.0f, false},  // not badly hurt
        {5, 9.0f, true},
        {9, 9.0f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(TestPlayerState(*conversation, c.type, c.amount), c.holds) << c.type << " " << c.amount;
    // A state that stops holding starts from 0 again.
    player_states::g_holds[2] = false;
    UpdatePlayerStateTimes(*conversation, 1.0f);
    EXPECT_FLOAT_EQ(conversation->playerStateTimes[2], 0.0f);
    SetPlayerTalkStateQuery(saved);
}

TEST_F(TalkTriggerWorld, APopupTextKeepsTheSecondsItsCallerGives) {
    struct Case {
        float seconds;
        float expected;
    };
    // "abcdefghij" is 10 bytes: 2 + 0.1 a byte when no time is given.
    for (const Case& c : {Case{2.0f, 2.0f}, Case{4.0f, 4.0f}, Case{-1.0f, 3.0f}}) {
        // A given 2.0 or 4.0 differs from the 3.0 computed for this text, so a caller's time
        // replaced by the computed one would be noticed.
        CMsgPopup* p = conversation->ShowPopupText("abcdefghij", c.seconds, -1, 0);
        ASSERT_NE(p, nullptr) << c.seconds;
        EXPECT_FLOAT_EQ(p->request.duration, c.expected) << c.seconds;
        EXPECT_TRUE(p->IsNotice());
        conversation->CloseAllPopups();
    }
}

TEST_F(TalkTriggerWorld, OnScreenMeansInFrontOfTheCameraAndInsideTheView) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    CCameraBase* camera = cameras->GetCurrentCamera();
    const float eye[4] = {0.0f, 1.0f, 0.0f, 1.0f}, target[4] = {0.0f, 1.0f, 10.0f, 1.0f};
    camera->SetEye(eye);
    camera->SetTarget(target);
    camera->SetFovDegrees(50.0f);
    Entity person;
    struct Case {
        float x, y, z;
        bool seen;
    };
    // The point at x = 3, z = 5 lies about 31 degrees off the axis, more than half of the 50 set.
    // It is seen only because the view is wider than it is high and the angle set is the vertical
    // one.
    const Case cases[] = {
        {0.0f, 1.0f, 5.0f, true},    // straight ahead
        {0.0f, 1.0f, -5.0f, false},  // behind
        {20.0f, 1.0f, 5.0f, false},  // far to the side
        {3.0f, 1.0f, 5.0f, true},    // inside the wide view
    };
    for (const Case& c : cases) {
        person.SetPositionRaw({c.x, c.y, c.z, 1.0f});
        EXPECT_EQ(IsOnScreen(&person, 0.0f, 0), c.seen) << c.x << "," << c.z;
    }
}

// Copies the bytes to the front of a zeroed payload. The list must fit the payload, as the loop
// does not check its length.
SMsgTalkAttr Attr(int32_t code, std::initializer_list<uint8_t> bytes) {
    SMsgTalkAttr a{};
    a.code = code;
    size_t i = 0;
    for (uint8_t b : bytes) a.payload[i++] = b;
    return a;
}
// Stores the word in the machine's own byte order in payload bytes 0 to 3, with any further bytes
// from 4 on: AttrWord(9, 77, {3}) has item 77 in front and the count 3 in byte 4.
SMsgTalkAttr AttrWord(int32_t code, int32_t word, std::initializer_list<uint8_t> after = {}) {
    SMsgTalkAttr a = Attr(code, {});
    std::memcpy(a.payload, &word, 4);
    size_t i = 4;
    for (uint8_t b : after) a.payload[i++] = b;
    return a;
}

TEST_F(TalkTriggerWorld, TalkConditionsOnTheBagHealthAndSystemBits) {
    g_pSaveData->AddInventoryItem(kInventoryBag, 0, 77, 3, 0);
    CProtagonistRecord* r = g_pSaveData->GetProtagonistRecord(4);
    ASSERT_NE(r, nullptr);
    r->maxHealth = 1000;
    r->health = 400;
    std::memset(g_SystemBits, 0, sizeof g_SystemBits);
    SetSystemBit(33);
    // Measured after the item is added, so the cases with this count and one more lie on either
    // side of the limit.
    const int32_t freeSlots = CountEmptyInventorySlots(kInventoryBag);
    ASSERT_GT(freeSlots, 0);
    struct Case {
        const char* name;
        SMsgTalkAttr attr;
        bool passes;
    };
    // Byte 4 selects the test. For code 9 a count of 0 asks that the item is not held, any other
    // count that at least so many are. For code 10, 1 asks for none and 0 for some. For code 12 it
    // is the comparison: 0 greater, 1 at least, 4 less, against 400 of 1000 = 40 per cent.
    const Case cases[] = {
        {"item 77 not held", AttrWord(9, 77), false},
        {"item 78 not held", AttrWord(9, 78), true},
        {"three of item 77", AttrWord(9, 77, {3}), true},
        {"four of item 77", AttrWord(9, 77, {4}), false},
        {"77 held in no list", AttrWord(10, 77, {1}), false},
        {"77 held somewhere", AttrWord(10, 77, {0}), true},
        {"free slots enough", Attr(11, {uint8_t(freeSlots)}), true},
        {"free slots too few", Attr(11, {uint8_t(freeSlots + 1)}), false},
        {"health 40% >= 40", AttrWord(12, 40, {1}), true},
        {"health 40% > 40", AttrWord(12, 40, {0}), false},
        {"health 40% < 50", AttrWord(12, 50, {4}), true},
        {"system bit 33", AttrWord(27, 33), true},
        {"system bit 34", AttrWord(27, 34), false},
        {"player state type 5", Attr(25, {0, 0, 0, 0, 5, 0}), true},
    };
    SMsgTalk talk{};
    for (const Case& c : cases) EXPECT_EQ(TestTalkAttribute(*conversation, nullptr, &talk, c.attr), c.passes) << c.name;
    // The bits are global, so bit 33 must not stay set for later tests.
    std::memset(g_SystemBits, 0, sizeof g_SystemBits);
}

TEST_F(TalkTriggerWorld, EncounterAndEnemyPlacementConditionsAskTheirActions) {
    MissionAttributeStandIn = 0;
    SCCCDisposeRecord leader{0x0C000010u, 0, 0, 0}, other{0x0C000011u, 0, 0, 0};
    WandererTalkEntry leaderEntry, otherEntry;
    leaderEntry.record = &leader;
    otherEntry.record = &other;
    SMsgTalk talk{};
    // Without the encounter action every person passes code 20; without the placement manager code 21 fails.
    EXPECT_TRUE(TestTalkAttribute(*conversation, &otherEntry, &talk, AttrWord(20, 1)));
    // Both checks must come before the actions are created below. The same attribute passes near
    // the end of the test, once the placement manager exists.
    EXPECT_FALSE(TestTalkAttribute(*conversation, &otherEntry, &talk, Attr(21, {3, 2, 0, 0, 0, 0, 0, 0})));

    auto* encounters = new CActionRandomEncount(kRandomEncountActionId, 11, 6, kActionNoParent);
    EncounterSlot* slot = encounters->GetSlot(0);
    ASSERT_NE(slot, nullptr);
    slot->state = kEncounterEngaged;
    // The record's id is what ties a person to the group he leads; the condition finds the group
    // by comparing it with the slot's talkId.
    slot->talkId = int32_t(leader.id);
    // The other person leads a waiting group.
    EncounterSlot* waiting = encounters->GetSlot(1);
    waiting->state = kEncounterWaiting;
    waiting->talkId = int32_t(other.id);
    struct Case {
        const char* name;
        const WandererTalkEntry* entry;
        int32_t value;
        bool passes;
    };
    const Case cases[] = {
        {"the engaged leader is the current person", &leaderEntry, 1, true},
        {"a waiting person is refused", &otherEntry, 1, false},
        {"value 0 wants a waiting person", &otherEntry, 0, true},
        {"value 0 refuses the leader", &leaderEntry, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TestTalkAttribute(*conversation, c.entry, &talk, AttrWord(20, c.value)), c.passes) << c.name;
    waiting->state = kEncounterFought;
    EXPECT_TRUE(TestTalkAttribute(*conversation, &otherEntry, &talk, AttrWord(20, 1))) << "the leader of a fought group passes";
    EXPECT_FALSE(TestTalkAttribute(*conversation, &otherEntry, &talk, AttrWord(20, 0)));
    // With slot 0 free, the first person leads no group, so value 1, which he passed while
    // engaged, now refuses him.
    slot->state = kEncounterFree;
    EXPECT_FALSE(TestTalkAttribute(*conversation, &leaderEntry, &talk, AttrWord(20, 1))) << "no engaged group, no current person";

    // Code 21: type byte, a byte, 16-bit b, 32-bit c, answered by the placement manager (group 2 spawned none).
    auto* dispose = new CActionDisposeManager(kDisposeManagerActionId, 11, 6, kActionNoParent);
    EXPECT_TRUE(TestTalkAttribute(*conversation, &otherEntry, &talk, Attr(21, {3, 2, 0, 0, 0, 0, 0, 0})));
    EXPECT_FALSE(TestTalkAttribute(*conversation, &otherEntry, &talk, Attr(21, {4, 2, 0, 0, 0, 0, 0, 0})));
    dispose->DestroyNow();
    encounters->DestroyNow();
}
