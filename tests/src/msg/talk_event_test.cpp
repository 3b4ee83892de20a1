// Talk events: the handler table and its bounds, preparing and releasing a talk (the preselected scenario
// and mission command 12), applying a talk at once, items, health, the status flags, and the staging codes
// (walk extensions, looks, talk motions, gestures, the hidden list).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_dispose_manager.h"
#include "src/action/screen_fade.h"
#include "src/mission/battle_result.h"
#include "src/entity/entity.h"
#include "src/entity/translator.h"
#include "src/motion/look_solver.h"
#include "src/file/gesture_names.h"
#include "src/motion/motion_tables.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/language_index.h"
#include "src/msg/talk_event.h"
#include "src/effect/effect_event_play.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/msg/talk_state.h"
#include "src/mission/mission_flags.h"
#include "src/action/action_common_popup.h"
#include "src/hud/gauge.h"
#include "src/hud/hud_misc.h"
#include "src/hud/hud_timer.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/02CabaIkusei/mini02_caba_ikusei.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/effect/entity_module.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/talk_module.h"
#include "src/action/action_encount_preload.h"
#include "src/effect/screen_effect_manager.h"
#include "src/stage/stage_warp.h"
#include "src/action/act_arms_dispose.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human_hands.h"
#include "src/msg/placement_set.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/chase/chase_screens.h"
#include "src/hact/hact_manager.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/own_talk_emotion.h"

namespace {

using zelk_test::MsgEventSpec;
using zelk_test::MsgImageSpec;
using zelk_test::MsgStepSpec;

MsgEventSpec Talk3(uint8_t code, uint8_t a = 0, uint16_t x = 0, uint16_t y = 0, uint32_t z = 0) {
    MsgEventSpec e;
    e.kind = 3;
    e.code = code;
    e.a = a;
    e.x = x;
    e.y = y;
    e.z = z;
    return e;
}

MsgEventSpec FlagSet(uint16_t group, uint16_t bit, uint8_t value = 1) {
    MsgEventSpec e;
    e.kind = 1;
    e.code = 5;
    e.a = value;
    e.x = group;
    e.y = bit;
    return e;
}

class TalkEventTest : public msg_test::MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        g_pScenarioManager = &scenarios;
        g_TalkEvents = TalkEventGlobals{};
        g_TalkStagingRecord = TalkStagingRecord{};
        g_TalkParticipantCalls = TalkParticipantCalls{};
        g_TalkLastCommand = TalkCommandRecord{};
        TalkEntityLookupStandIn = &Lookup;
        s_entities.clear();
    }
    void TearDown() override {
        conversation->talkContextSet = nullptr;
        TalkEntityLookupStandIn = nullptr;
        g_pScenarioManager = nullptr;
        s_entities.clear();
        // The fade codes start the screen fade; later tests expect a quiet screen.
        ScreenFadeReset();
        ScreenFadeSetPriority(kScreenFadeDefaultPriority);
        MsgWorld::TearDown();
    }
    static Entity* Lookup(int32_t id) {
        for (auto& [n, e] : s_entities)
            if (n == id) return e;
        return nullptr;
    }
    // Makes the image the talk context and answers its first talk.
    SMsgTalk* Bind(const MsgImageSpec& spec) {
        const std::string bytes = zelk_test::write_msg_image(spec);
        buffer.assign(bytes.begin(), bytes.end());
        EXPECT_TRUE(ConvertMsgImage(buffer.data(), buffer.size(), true));
        auto* image = reinterpret_cast<SMsgHeader*>(buffer.data());
        conversation->talkContextSet = image;
        return image->Message(0)->Talk(0);
    }
    SMsgInstr* Event(SMsgTalk* talk, int32_t step, int32_t i) { return &talk->Step(step)->Events()[i]; }

    CScenarioManager scenarios;
    std::vector<uint8_t> buffer;
    static inline std::vector<std::pair<int32_t, Entity*>> s_entities;
};

TEST_F(TalkEventTest, TheTableHasAHandlerForEveryCodeAndLargerCodesDoNothing) {
    for (int32_t code = 0; code < kTalkEventCodes; ++code) EXPECT_NE(TalkEventHandlers[code], nullptr) << code;
    SMsgInstr e{};
    e.kind = 3;
    for (int32_t code : {84, 200, 255}) {
        e.code = uint8_t(code);
        conversation->DispatchTalkEvent(nullptr, &e);  // no handler past the table: nothing runs
    }
    e.code = 1;
    e.z = 2;  // system event 2 through code 1
    conversation->DispatchTalkEvent(nullptr, &e);
    EXPECT_EQ(conversation->fadeBlock, 1);
}

int32_t CountRequests(int32_t n) {
    int32_t count = 0;
    for (int32_t r : g_MissionCommandRequests) count += r == n ? 1 : 0;
    return count;
}

TEST_F(TalkEventTest, PreparingPreselectsTheOneScenarioTheFlagsLeadToAndReleaseAsksForCommand12) {
    scenarios.m_flagScenarios[{3, 4}] = 0x10002;
    scenarios.m_flagScenarios[{3, 5}] = 0x10003;
    struct Case {
        const char* name;
        std::vector<MsgEventSpec> events;
        int32_t goneTo;       // -1: no scenario sent
        int32_t command12;
    } cases[] = {
        {"one scenario", {FlagSet(3, 4)}, 0x10002, 1},
        {"the same twice", {FlagSet(3, 4), FlagSet(3, 4)}, 0x10002, 1},
        {"two scenarios", {FlagSet(3, 4), FlagSet(3, 5)}, -1, 0},
        {"a cleared flag does not count", {FlagSet(3, 4, 0)}, -1, 0},
        {"a battle ending at 403", {FlagSet(3, 4), Talk3(3, 0, 403)}, -1, 0},
        {"system event 39 after it", {FlagSet(3, 4), Talk3(3, 0, 1), Talk3(1, 0, 0, 0, 39)}, -1, 0},
        {"a later battle overrides 39", {FlagSet(3, 4), Talk3(1, 0, 0, 0, 39), Talk3(58, 0, 1)}, 0x10002, 1},
    };
    for (const Case& c : cases) {
        g_MissionCommandRequests.clear();
        scenarios.SetOverrideScenario(-1);
        SMsgTalk* talk = Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, c.events}}));
        PrepareTalkEvents(talk);
        EXPECT_EQ(CountRequests(11), c.goneTo == -1 ? 0 : 1) << c.name;
        if (c.goneTo != -1) { EXPECT_EQ(scenarios.GetOverride(), c.goneTo) << c.name; }
        ReleaseTalkEvents(talk);
        EXPECT_EQ(CountRequests(12), c.command12) << c.name;
        EXPECT_EQ(g_TalkEvents.scenarioPreselected, 0);
    }
}

// The message player prepares its talk when it binds it and releases it when it goes: a talk leading to one
// scenario sends the manager there as it starts and, ending without taking the scene, gives it up.
TEST_F(TalkEventTest, TheMessagePlayerPreparesItsTalkWhenItBindsItAndReleasesItWhenItGoes) {
    scenarios.m_flagScenarios[{3, 4}] = 0x10002;
    struct Case {
        const char* name;
        std::vector<MsgEventSpec> events;
        int32_t command12;
    } cases[] = {
        {"the talk ends as a talk", {FlagSet(3, 4)}, 1},
        {"the talk starts scenario 7", {FlagSet(3, 4), Talk3(4, 0, 0, 7)}, 0},
    };
    for (const Case& c : cases) {
        g_MissionCommandRequests.clear();
        scenarios.SetOverrideScenario(-1);
        CMsgPlay* p = Start(zelk_test::one_talk_image({MsgStepSpec{"line", -1, c.events}}));
        ASSERT_TRUE(RunUntil(p, 6)) << c.name;
        EXPECT_EQ(scenarios.GetOverride(), 0x10002) << c.name;
        EXPECT_EQ(CountRequests(11), 1) << c.name;
        EXPECT_EQ(g_TalkEvents.scenarioPreselected, 1) << c.name;
        for (int32_t i = 0; i < 400 && !Finished(p); ++i) {
            if (p->state == 6 && p->revealed >= p->total && i % 3 == 0) Confirm();
            else Frame();
        }
        ASSERT_TRUE(Finished(p)) << c.name;
        EXPECT_EQ(CountRequests(12), c.command12) << c.name;
        EXPECT_EQ(g_TalkEvents.scenarioPreselected, 0) << c.name;
    }
}

TEST_F(TalkEventTest, ABattleOrSceneDuringThePreselectedTalkTakesItsScene) {
    scenarios.m_flagScenarios[{3, 4}] = 0x10002;
    g_MissionCommandRequests.clear();
    CMission mission;
    mission.m_state = eMissionRunning;
    CMission* saved = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    SMsgTalk* talk = Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, {FlagSet(3, 4), Talk3(4, 0, 0, 7)}}}));
    PrepareTalkEvents(talk);
    ASSERT_EQ(g_TalkEvents.scenarioPreselected, 1);
    DispatchTalkEvent(Event(talk, 0, 1));
    EXPECT_EQ(g_TalkEvents.sceneTaken, 1);
    EXPECT_EQ(mission.m_state, 5) << "player start 7 placed: the mission starts again there";
    mission.m_state = eMissionRunning;
    ReleaseTalkEvents(talk);
    EXPECT_EQ(CountRequests(12), 0);
    // Code 4 and code 5 with y = 0xFFFF do nothing.
    SMsgInstr none{};
    none.kind = 3;
    none.y = 0xFFFF;
    for (uint8_t code : {uint8_t(4), uint8_t(5)}) {
        none.code = code;
        DispatchTalkEvent(&none);
    }
    EXPECT_EQ(mission.m_state, eMissionRunning);
    CurrentMissionStandIn = saved;
    EXPECT_EQ(GetActionById(38), nullptr);
}

TEST_F(TalkEventTest, ApplyingATalkFlushesItsFlagsUnlessItLeadsIntoABattleOrScene) {
    struct Case {
        MsgEventSpec last;
        bool flushed;
    } cases[] = {
        {Talk3(82, 1), true},
        {Talk3(3, 0, 1), false},
        {Talk3(4, 0, 0, 0xFFFF), false},
        {Talk3(5, 0, 0, 0xFFFF), false},
        {Talk3(58, 0, 3), false},
        {Talk3(58, 0, 7), true},
    };
    for (const Case& c : cases) {
        CScenarioState::s_queued = 0;
        SMsgTalk* talk = Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, {FlagSet(2, 9), c.last}}}));
        ApplyStepEffects(talk, 1);
        EXPECT_EQ(CScenarioState::s_queued == 0, c.flushed) << int(c.last.code) << " x " << c.last.x;
        ReleaseTalkEvents(talk);
    }
}

TEST_F(TalkEventTest, ItemsAreTakenUnitByUnitAndAFullBagParksGiftsWhileAShopIsOpen) {
    SMsgInstr give{};
    give.kind = 3;
    give.code = 39;
    give.x = 500;
    give.a = 3;
    DispatchTalkEvent(&give);
    int32_t held = 0;
    for (int32_t i = 0; i < 20; ++i) held += save.GetInventoryItem(0, i) == 500 ? 1 : 0;
    EXPECT_EQ(held, 3);
    give.a = uint8_t(int8_t(-2));
    DispatchTalkEvent(&give);
    held = 0;
    for (int32_t i = 0; i < 20; ++i) held += save.GetInventoryItem(0, i) == 500 ? 1 : 0;
    EXPECT_EQ(held, 1);
    EXPECT_NE(std::strstr(g_TalkNoticeText, "\xE5\xA4\xB1"), nullptr);  // the "lost" text
    // Fill the bag, open a shop: every further gift waits, the seventeenth is dropped.
    give.a = 19;
    DispatchTalkEvent(&give);
    conversation->OpenShop(0, 1);
    give.x = 600;
    give.a = 17;
    DispatchTalkEvent(&give);
    int32_t waiting = 0;
    for (uint16_t g : conversation->pendingGifts) waiting += g == 600 ? 1 : 0;
    EXPECT_EQ(waiting, 16);
    // Without a shop the send or throw window opens for the item.
    conversation->CloseShop();
    std::memset(conversation->pendingGifts, 0, sizeof conversation->pendingGifts);
    give.a = 1;
    DispatchTalkEvent(&give);
    EXPECT_NE(conversation->shopWindow, nullptr);
    EXPECT_TRUE(conversation->shopKind == 5 || conversation->shopKind == 6);
    EXPECT_EQ(conversation->shopNumber, 600);
}

// Taking an item takes one unit per round: a stack keeps the rest; the entry that empties is unequipped.
TEST_F(TalkEventTest, TakingAnItemTakesOneUnitOfAStackAndUnequipsTheEmptiedEntry) {
    InventoryEntry* stack = save.GetInventoryEntry(0, 2, 0, 4);
    ASSERT_NE(stack, nullptr);
    save.SetInventoryEntry(stack, 700, 0, 0);
    stack->SetCount(5);
    ASSERT_EQ(save.SetEquipSlot(1, stack, 4), 1);
    SMsgInstr take{};
    take.kind = 3;
    take.code = 39;
    take.x = 700;
    take.a = uint8_t(int8_t(-1));
    DispatchTalkEvent(&take);
    EXPECT_EQ(stack->item, 700);
    EXPECT_EQ(stack->count, 4) << "one unit of the five is taken";
    EXPECT_EQ(save.GetProtagonistEquip(1, 4), stack);
    take.a = uint8_t(int8_t(-4));
    DispatchTalkEvent(&take);
    EXPECT_EQ(stack->item, 0);
    EXPECT_NE(save.GetProtagonistEquip(1, 4), stack) << "the emptied entry is no longer equipped";
}

TEST_F(TalkEventTest, TheHealthChangeKeepsOneHealthAndDrawsItsSpreadAroundThePercentage) {
    struct Case {
        int32_t health, maxHealth, p, s, random, change;
    } cases[] = {
        {1000, 1000, -100, 0, 0, -999},   // full health, -100 %: 1 left
        {1000, 1000, -50, 0, 0, -500},
        {400, 1000, 30, 0, 0, 300},
        {1000, 1000, -100, 10, 0, -999},  // -110 clamps to -100
        {1000, 1000, 0, 10, 19, 90},      // 0 + 19 - 10 = 9 %... of 1000
        {1000, 1000, 200, 0, 0, 1000},    // the percentage clamps to 100
    };
    for (const Case& c : cases)
        EXPECT_EQ(TalkHealthChange(c.health, c.maxHealth, c.p, c.s, c.random), c.change)
            << c.p << " " << c.s << " " << c.random;
    // The drawn percentage spans p - s to p + s - 1.
    for (int32_t r : {0, 7, 19, 20, 32767}) {
        const int32_t change = TalkHealthChange(1000000, 1000, 50, 10, r);
        EXPECT_GE(change, 400);
        EXPECT_LE(change, 590);
    }
}

TEST_F(TalkEventTest, TheStatusFlagsFollowTheRowsAndLeaveTheHooksAsTheyWere) {
    CScenarioState::s_namedPairs[1612] = ScenarioFlagRef{20, 0};
    CScenarioState::SetFlag(20, 3, 1);
    CScenarioState::SetFlag(20, 9, 1);
    SMsgInstr e{};
    e.kind = 3;
    e.code = 81;
    e.a = 0;
    MissionAttributeStandIn = 0;
    ProtagonistStandIn = 0;
    CScenarioState::SetNamedFlag(147, 1);
    DispatchTalkEvent(&e);
    // Protagonist 0, column 0: bit 9 (named flag 147 set) stays, bit 3 (protagonist 1) goes; bit 2 needs flag 3.
    EXPECT_EQ(CScenarioState::TestFlag(20, 9, 1), 1);
    EXPECT_EQ(CScenarioState::TestFlag(20, 3, 1), 0);
    EXPECT_EQ(CScenarioState::TestFlag(20, 2, 1), 0);
    e.a = 9;  // past the table's columns: every bit is only cleared
    DispatchTalkEvent(&e);
    EXPECT_EQ(CScenarioState::TestFlag(20, 9, 1), 0);
    CScenarioState::s_namedPairs[1612] = ScenarioFlagRef{};
    CScenarioState::SetNamedFlag(147, 0);
}

TEST_F(TalkEventTest, AWalkMarksItsExtensionDoneEvenWhenNothingResolvesAndNeedsOne) {
    MsgEventSpec walk = Talk3(14, 2, 0, 0, 77);
    walk.wide = true;
    walk.wideValue = 78;
    MsgEventSpec ext = Talk3(0, 4);
    ext.t = 20;
    ext.wide = true;
    ext.wideValue = 0xFFFFFFFFu;
    SMsgTalk* talk = Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, {walk, ext}}, MsgStepSpec{"y", -1, {walk}}}));
    SMsgInstr* w = Event(talk, 0, 0);
    DispatchTalkEvent(w);
    EXPECT_TRUE(Event(talk, 0, 1)->Done());
    EXPECT_EQ(g_TalkLastCommand.calls, 0);
    // With both entities: the mover walks f / 50 toward the target's facing side, the extension's -1 takes
    // the target's id.
    Entity mover, target;
    mover.SetPosition(EntityVec4{5, 0, 0, 0});
    target.SetPosition(EntityVec4{1, 0, 0, 0});
    s_entities = {{77, &mover}, {78, &target}};
    w->t = 0;
    w->f = 100;
    Event(talk, 0, 1)->SetDone(false);
    DispatchTalkEvent(w);
    ASSERT_EQ(g_TalkLastCommand.calls, 1);
    EXPECT_EQ(g_TalkLastCommand.command, 53);
    float destination[3];
    std::memcpy(destination, g_TalkLastCommand.block.bytes, 12);
    EXPECT_FLOAT_EQ(destination[0], 3.0f);
    int32_t face = 0, pace = 0;
    std::memcpy(&pace, g_TalkLastCommand.block.bytes + 16, 4);
    std::memcpy(&face, g_TalkLastCommand.block.bytes + 20, 4);
    EXPECT_EQ(pace, 5);
    EXPECT_EQ(face, 78);
    // The last event of a step has no extension: nothing happens.
    DispatchTalkEvent(Event(talk, 1, 0));
    EXPECT_EQ(g_TalkLastCommand.calls, 1);
}

// The walk's face target is a talk id: the mover's move chip faces the entity the talk knows by that id,
// which need not be the registry's entity of that number; a walk whose face word (+24) is 0 faces nobody.
TEST_F(TalkEventTest, AWalkFacesTheTalkEntityOfItsTargetId) {
    AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
    Human mover;
    mover.SetTranslator(new WandererTranslator(&mover));
    Entity target;
    mover.SetPosition(EntityVec4{5, 0, 0, 0});
    target.SetPosition(EntityVec4{1, 0, 0, 0});
    s_entities = {{77, &mover}, {78, &target}};
    MsgEventSpec walk = Talk3(14, 0, 0, 0, 77);
    walk.wide = true;
    walk.wideValue = 78;
    MsgEventSpec ext = Talk3(0, 4);
    ext.wide = true;
    ext.wideValue = 78;
    SMsgTalk* talk = Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, {walk, ext}}}));
    struct Case {
        uint8_t face;
        Entity* faced;
    };
    for (const Case& c : {Case{1, &target}, Case{0, nullptr}}) {
        SMsgInstr* w = Event(talk, 0, 0);
        w->a = c.face;
        Event(talk, 0, 1)->SetDone(false);
        DispatchTalkEvent(w);
        auto* t = static_cast<WandererTranslator*>(mover.GetTranslator());
        auto* move = dynamic_cast<AIChip_MoveToEntity*>(t->Root());
        ASSERT_NE(move, nullptr) << int(c.face);
        EXPECT_EQ(move->m_faceTarget.get(), c.faced) << int(c.face);
        t->Release();
    }
    AIChipRunner::SetCurrentOwner(nullptr);
}

// A person whose motion the staging can drive: a motion part and the active flag.
struct LoadedPerson {
    Human human;
    LoadedPerson() {
        human.m_motion = new Motion::HumanMotion(&human, 0);
        human.SetFlags(human.GetFlags() | kEntityFlagActive);
    }
    ~LoadedPerson() {
        // A talk module the staging gave the person stops against the motion: it goes first.
        while (EntityModule* module = human.RemoveModuleByName(kTalkModuleName)) delete module;
        delete human.m_motion;
        human.m_motion = nullptr;
    }
};

TEST_F(TalkEventTest, LooksReleaseOrEngageAndTargetsCarryTheirTurnModes) {
    LoadedPerson person;
    Entity thing;  // no human: code 24 does nothing with it
    s_entities = {{9, &person.human}, {10, &thing}};
    StartUid(0x42);
    struct Case {
        uint8_t a, t;
        int32_t releases, engages, targets, targetId, turnMode;
    } cases[] = {
        {3, 4, 1, 0, 1, -1, 5},
        {3, 9, 0, 1, 0, 0, 0},
        {3, 2, 0, 0, 1, -2, 3},
        {1, 2, 0, 0, 1, -2, 1},  // z is a participant by now
        {7, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_TalkStagingRecord = TalkStagingRecord{};
        g_TalkParticipantCalls = TalkParticipantCalls{};
        SMsgInstr e{};
        e.kind = 3;
        e.code = 24;
        e.a = c.a;
        e.t = c.t;
        e.z = 9;
        DispatchTalkEvent(&e);
        EXPECT_EQ(g_TalkStagingRecord.lookReleases, c.releases) << int(c.a) << "/" << int(c.t);
        EXPECT_EQ(g_TalkStagingRecord.lookEngages, c.engages) << int(c.a) << "/" << int(c.t);
        EXPECT_EQ(g_TalkParticipantCalls.targetCalls, c.targets) << int(c.a) << "/" << int(c.t);
        if (c.targets != 0) {
            EXPECT_EQ(g_TalkParticipantCalls.target.targetId, c.targetId);
            EXPECT_EQ(g_TalkParticipantCalls.target.turnMode, c.turnMode);
        }
    }
    EXPECT_TRUE(conversation->IsTalkParticipant(9));
    g_TalkParticipantCalls = TalkParticipantCalls{};
    SMsgInstr notHuman{};
    notHuman.kind = 3;
    notHuman.code = 24;
    notHuman.a = 3;
    notHuman.t = 2;
    notHuman.z = 10;
    DispatchTalkEvent(&notHuman);
    EXPECT_EQ(g_TalkParticipantCalls.targetCalls, 0);
    EXPECT_FALSE(conversation->IsTalkParticipant(10));
}

TEST_F(TalkEventTest, TalkMotionNamesGetTheirPrefixOnceAndUnknownGesturesPlay95) {
    char out[96];
    FormatTalkMotionName(out, sizeof out, "ADV/nod");
    EXPECT_STREQ(out, "ADV/nod");
    FormatTalkMotionName(out, sizeof out, "nod");
    EXPECT_STREQ(out, "ADV/nod");
    char small[8];
    FormatTalkMotionName(small, sizeof small, "a_very_long_motion");
    EXPECT_EQ(std::strlen(small), 7u);
    Entity human;
    s_entities = {{9, &human}};
    MsgImageSpec spec = zelk_test::one_talk_image({MsgStepSpec{"x", -1, {}}});
    spec.names = {"bow", Motion::ActionSetKeyName(12)};  // an unknown name and the name of key 12
    Bind(spec);
    SMsgInstr e{};
    e.kind = 3;
    e.code = 10;
    e.z = 9;
    e.x = 0;
    DispatchTalkEvent(&e);
    EXPECT_EQ(g_TalkStagingRecord.gesture, 95);
    e.x = 1;
    e.t = 2;
    DispatchTalkEvent(&e);
    EXPECT_EQ(g_TalkStagingRecord.gesture, 12);
    EXPECT_EQ(g_TalkStagingRecord.gestureBlend, 6);
    EXPECT_EQ(AIChipRunner::CurrentOwnerEntity(), &human) << "the gesturing person owns the AI chips";
    AIChipRunner::SetCurrentOwner(nullptr);
}

TEST_F(TalkEventTest, TheHiddenListKeepsEightEntriesAndFadesClampToOneFrame) {
    Entity human;
    s_entities = {{9, &human}};
    SMsgInstr e{};
    e.kind = 3;
    e.code = 17;
    e.t = 1;
    e.z = 9;
    for (int32_t i = 0; i < 9; ++i) DispatchTalkEvent(&e);
    EXPECT_EQ(conversation->hiddenCount, 8u);
    SMsgInstr fade{};
    fade.kind = 3;
    fade.code = 37;
    fade.z = 0;
    DispatchTalkEvent(&fade);
    EXPECT_FLOAT_EQ(conversation->talkFadeFrames, 1.0f);
    EXPECT_FLOAT_EQ(conversation->talkFadeLevel, 0.0f);
    fade.code = 36;
    const float frames = 12.7f;
    std::memcpy(&fade.z, &frames, 4);
    DispatchTalkEvent(&fade);
    EXPECT_FLOAT_EQ(conversation->talkFadeFrames, 12.0f);
    EXPECT_FLOAT_EQ(conversation->talkFadeLevel, 1.0f);
}

TEST_F(TalkEventTest, ShopCodesOpenTheirKindsWithPackedNumbers) {
    struct Case {
        uint8_t code, a, t, f;
        uint16_t x;
        int32_t kind, number;
    } cases[] = {
        {54, 7, 0, 0, 12, 0, 12},
        {54, 2, 0, 0, 3, 2, 3},
        {55, 1, 0, 0, 5, 3, 0x10005},
        {56, 1, 2, 3, 0, 4, 0x10203},
    };
    for (const Case& c : cases) {
        conversation->CloseShop();
        SMsgInstr e{};
        e.kind = 3;
        e.code = c.code;
        e.a = c.a;
        e.t = c.t;
        e.f = c.f;
        e.x = c.x;
        DispatchTalkEvent(&e);
        EXPECT_EQ(conversation->shopKind, c.kind) << int(c.code);
        EXPECT_EQ(conversation->shopNumber, c.number) << int(c.code);
    }
}

}  // namespace

TEST_F(TalkEventTest, SoundAndEffectCodesReachTheirManagers) {
    SMsgInstr e{};
    e.kind = 3;
    e.code = 53;
    e.a = 0;
    conversation->soundSysFlag = 1;
    DispatchTalkEvent(&e);
    EXPECT_EQ(conversation->soundSysFlag, 0) << "code 53 switches the talk's sound system";
    auto* effects = dynamic_cast<CActEffectEventPlay*>(CreateAction(kEffectEventPlayActionId, nullptr));
    ASSERT_NE(effects, nullptr);
    for (uint8_t a : {0, 1}) {
        e = SMsgInstr{};
        e.kind = 3;
        e.code = 72;
        e.a = a;
        DispatchTalkEvent(&e);
        EXPECT_TRUE(effects->IsActive(a == 0 ? 25 : 26)) << int(a);
    }
}

// A controller that notes how each command reached it: replacing (Set), in front (Push) or queued (Append).
struct NotedController : translator {
    bool Set(int32_t command, const void* parameters) override { return Note('S', command, parameters); }
    bool Push(int32_t command, const void* parameters) override { return Note('P', command, parameters); }
    bool Append(int32_t command, const void* parameters) override { return Note('A', command, parameters); }
    bool Note(char how, int32_t command, const void* parameters) {
        calls += how;
        lastCommand = command;
        if (parameters != nullptr) std::memcpy(values, parameters, sizeof values);
        return true;
    }
    std::string calls;
    int32_t lastCommand = -1;
    int32_t values[3] = {};
};

TEST_F(TalkEventTest, CodeThirteenMakesThePersonTheChipOwnerAndQueuesItsControllerCommand) {
    Entity other, human;
    auto* controller = new NotedController;
    human.SetTranslator(controller);  // the entity deletes it
    s_entities = {{9, &human}};
    AIChipRunner::SetCurrentOwner(&other);
    SMsgInstr e{};
    e.kind = 3;
    e.code = 13;
    e.z = 9;
    e.x = 4;
    e.y = 5;
    e.a = 6;
    DispatchTalkEvent(&e);
    EXPECT_EQ(AIChipRunner::CurrentOwnerEntity(), &human);
    // The command waits behind what the person does now; it does not replace it.
    EXPECT_EQ(controller->calls, "A");
    EXPECT_EQ(controller->lastCommand, 8);
    EXPECT_EQ(controller->values[0], 4);
    EXPECT_EQ(controller->values[1], 5);
    EXPECT_EQ(controller->values[2], 6);
    e.z = 77;  // resolves to nobody
    DispatchTalkEvent(&e);
    EXPECT_EQ(controller->calls, "A");
    AIChipRunner::SetCurrentOwner(nullptr);
}

namespace {

SMsgInstr Event3(uint8_t code, uint8_t a = 0, uint8_t t = 0, uint8_t f = 0, uint16_t x = 0, uint16_t y = 0,
                 uint32_t z = 0) {
    SMsgInstr e{};
    e.kind = 3;
    e.code = code;
    e.a = a;
    e.t = t;
    e.f = f;
    e.x = x;
    e.y = y;
    e.z = z;
    return e;
}

// A head look that counts the times it was let go.
struct CountedHeadLook : Motion::ILookSolver {
    void Release() override { ++releases; }
    int32_t releases = 0;
};

// The look events aim from the person's neck, not from the feet; the release lets the head look solver go.
TEST_F(TalkEventTest, LooksAimFromTheNeckAndAReleaseLetsTheHeadLookGo) {
    struct RestoreServices {
        HumanMotionServices saved = g_HumanMotionServices;
        ~RestoreServices() { g_HumanMotionServices = saved; }
    } restore;
    // The neck (bone 7) stands at (0.5, 1.45, -0.25); the person's feet are at the origin.
    g_HumanMotionServices.boneWorldPosition = [](Motion::HumanMotion*, int32_t bone, float out[4]) {
        if (bone != 7) return false;
        out[0] = 0.5f, out[1] = 1.45f, out[2] = -0.25f, out[3] = 1.0f;
        return true;
    };
    LoadedPerson person;
    person.human.m_neckBone = 7;
    auto* head = new CountedHeadLook;
    delete person.human.m_motion->lookSolvers[1];
    person.human.m_motion->lookSolvers[1] = head;  // the motion deletes it
    s_entities = {{9, &person.human}};
    StartUid(0x42);

    SMsgInstr look = Event3(24, 4, 4, 0, 0, 0, 9);  // a 4: the drawn look toward the straight-ahead grid point
    DispatchTalkEvent(&look);
    const TalkParticipant* p = conversation->FindTalkParticipant(9);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->drawLookOn, 1);
    EXPECT_NEAR(p->drawLookPoint[0], 0.5f, 1e-4f);
    EXPECT_NEAR(p->drawLookPoint[1], 1.55f, 1e-4f);  // the neck, 0.1 higher
    EXPECT_NEAR(p->drawLookPoint[2], -0.25f + 1.2f, 1e-4f);

    SMsgInstr release = Event3(24, 3, 4, 0, 0, 0, 9);
    DispatchTalkEvent(&release);
    EXPECT_EQ(head->releases, 1);
    EXPECT_EQ(p->turnMode, 5);
    SMsgInstr turn = Event3(24, 3, 2, 0, 0, 0, 9);  // any other look keeps the head look
    DispatchTalkEvent(&turn);
    EXPECT_EQ(head->releases, 1);
}

TEST_F(TalkEventTest, TheTimeLimitIsShownAndStartedAndAShownOneRemovedByTZero) {
    SMsgInstr start = Event3(61, 7, 1, 3, 2, 0, 600);
    DispatchTalkEvent(&start);
    auto* limit = dynamic_cast<CActionTimeLimit*>(GetActionById(kTimeLimitActionId));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->GetParent(), GetActionById(1));
    EXPECT_TRUE(limit->IsRunning());
    EXPECT_EQ(limit->GetFramesLeft(), 600);
    // The start takes all five values: run t, style x, a, f and the time z.
    EXPECT_EQ(limit->GetStyle(), 2);
    EXPECT_EQ(limit->GetStartValueA(), 7);
    EXPECT_EQ(limit->GetStartValueF(), 3);
    SMsgInstr remove = Event3(61);
    DispatchTalkEvent(&remove);
    EXPECT_NE(limit->GetFlags() & kActionFlagKilled, 0u);
}

// Codes 40, 41 and 43 show the gauges for a while: the gauge view is made under the mission action, and a
// later one starts its count again so that the gauges hide 180 frames after the last.
TEST_F(TalkEventTest, TheGaugeCodesMakeTheGaugeViewOrRestartItsCount) {
    auto* gauges = dynamic_cast<CActionGaugeManager*>(CreateAction(kGaugeManagerActionId, nullptr));
    ASSERT_NE(gauges, nullptr);
    for (uint8_t code : {40, 41, 43}) {
        gauges->ShowGaugeManager(0, 0);
        SMsgInstr first = Event3(code, 9);
        DispatchTalkEvent(&first);
        auto* view = dynamic_cast<CActionGaugeView*>(GetActionById(kGaugeViewActionId));
        ASSERT_NE(view, nullptr) << int(code);
        EXPECT_EQ(view->GetParent(), GetActionById(kGaugeViewParentId)) << int(code);
        view->Update();
        EXPECT_TRUE(gauges->IsShown()) << "the view shows the gauges, code " << int(code);
        for (int i = 0; i < 49; ++i) view->Update();
        ASSERT_EQ(view->GetFrames(), 50) << int(code);
        SMsgInstr again = Event3(code, 9);
        DispatchTalkEvent(&again);
        EXPECT_EQ(GetActionById(kGaugeViewActionId), view) << int(code);
        EXPECT_EQ(view->GetFrames(), 0) << int(code);
        // Once the count has run out the gauges are gone; the next code brings them back for another count.
        for (int i = 0; i < kGaugeViewHideFrames; ++i) view->Update();
        ASSERT_FALSE(gauges->IsShown()) << int(code);
        SMsgInstr later = Event3(code, 9);
        DispatchTalkEvent(&later);
        view->Update();
        EXPECT_TRUE(gauges->IsShown()) << "a restarted count shows the gauges again, code " << int(code);
        view->DestroyNow();
    }
}

TEST_F(TalkEventTest, TheCabaretCommandChangesTheFlaggedHostessAffectionWithinItsMaximum) {
    // Sub-command 11 in a, the signed step in t; hostess 1's current-hostess flag is slot 202.
    CScenarioState::SetNamedFlag(202, 1);
    uint8_t* record = GetHostessRecordBytes(1);
    ASSERT_NE(record, nullptr);
    record[0] = 10;
    record[1] = 40;
    SMsgInstr up = Event3(62, 11, 50), down = Event3(62, 11, uint8_t(-15));
    DispatchTalkEvent(&up);
    EXPECT_EQ(record[0], 40);
    DispatchTalkEvent(&down);
    EXPECT_EQ(record[0], 25);
    CScenarioState::SetNamedFlag(202, 0);
    DispatchTalkEvent(&up);
    EXPECT_EQ(record[0], 25);
}

TEST_F(TalkEventTest, MinigameValuesReachTheKaraokeAnswerAndTheClubTrainingRecord) {
    SMsgInstr answer = Event3(66, 0, 3);
    DispatchTalkEvent(&answer);  // no karaoke game: nothing
    auto* karaoke = new mng_karaoke::MiniGameKaraoke();
    DispatchTalkEvent(&answer);
    EXPECT_EQ(karaoke->menuChoice, 3);
    SMsgInstr other = Event3(66, 1, 5);
    DispatchTalkEvent(&other);
    EXPECT_EQ(karaoke->menuChoice, 3) << "only a = 0 answers";
    mng_karaoke::MiniGameKaraoke::DeleteInstance(&karaoke);

    SMsgInstr value = Event3(69, 0, 0, 0, 0, 0, 0x12345);
    DispatchTalkEvent(&value);
    EXPECT_EQ(g_CabaikuTalkValue, 0x12345);
    g_CabaikuTalkValue = 0;
}

TEST_F(TalkEventTest, TheNameEntryWritesStoredNameAOfTheGameDataAndRefusesNamesPastThirtyOne) {
    SMsgTalk* talk = Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, {}}}));
    (void)talk;
    SMsgInstr far = Event3(77, 32);
    DispatchTalkEvent(&far);
    EXPECT_EQ(GetActionById(kCommonPopupId), nullptr);
    SMsgInstr entry = Event3(77, 5);
    DispatchTalkEvent(&entry);
    auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(kCommonPopupId));
    ASSERT_NE(popup, nullptr);
    popup->SetEnteredText("Tester");
    popup->Answer(1);
    EXPECT_STREQ(reinterpret_cast<const char*>(save.Section(10) + 80 + 128 * 5), "Tester");
}

}  // namespace

namespace {


// A talk module that keeps what the staging handed it.
class StagingTalkModule : public TalkModule {
public:
    void PlayBankMotion(int32_t motion, uint8_t ground, uint8_t applyNow) override {
        played = motion;
        playGround = ground;
        playNow = applyNow;
    }
    void SetActionSet(int32_t set) override { actionSet = set; }
    int32_t played = -1, actionSet = -1;
    uint8_t playGround = 0, playNow = 0;
};

TEST_F(TalkEventTest, CollisionAndSwayCodesNeedALoadedHumanAndSwitchBothWays) {
    LoadedPerson person;
    Human bare;  // no motion part
    s_entities = {{9, &person.human}, {10, &bare}};
    Motion::HumanMotion* motion = person.human.m_motion;
    motion->collision.SetEnabled(true);
    SMsgInstr off = Event3(18, 0, 0, 0, 0, 0, 9), on = Event3(18, 1, 0, 0, 0, 0, 9);
    DispatchTalkEvent(&off);
    EXPECT_FALSE(motion->collision.IsEnabled());
    EXPECT_TRUE(motion->collision.HasNoGravity());
    DispatchTalkEvent(&on);
    EXPECT_TRUE(motion->collision.IsEnabled());
    EXPECT_FALSE(motion->collision.HasNoGravity());

    SMsgInstr hold = Event3(25, 1, 30, 0, 0, 0, 9), free = Event3(25, 0, 30, 0, 0, 0, 9);
    DispatchTalkEvent(&hold);
    EXPECT_EQ(motion->optionFlags & 0x0C000000u, 0x0C000000u);
    EXPECT_FLOAT_EQ(motion->leanLimit, 0.3f);
    DispatchTalkEvent(&free);
    EXPECT_EQ(motion->optionFlags & 0x0C000000u, 0u);
    EXPECT_FLOAT_EQ(motion->leanLimit, 0.0f);
    SMsgInstr bareHold = Event3(25, 1, 30, 0, 0, 0, 10);
    DispatchTalkEvent(&bareHold);  // not a loaded human: nothing, and nothing breaks
}

// A talk module that counts how often its queued commands were run at once.
class FlushCountingTalkModule final : public TalkModule {
public:
    void Flush() override { ++flushed; }
    int32_t flushed = 0;
};

TEST_F(TalkEventTest, CodeTwentyTwoRunsTheQueuedCommandsOfEveryParticipantThePlayerIncluded) {
    Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, {}}}));
    Entity player, person, bystander;
    s_entities = {{0, &player}, {9, &person}, {12, &bystander}};
    FlushCountingTalkModule playerTalk, personTalk, bystanderTalk;
    uint8_t key[32];
    AttachEntityModule(&player, key, kTalkModuleName, &playerTalk);
    AttachEntityModule(&person, key, kTalkModuleName, &personTalk);
    AttachEntityModule(&bystander, key, kTalkModuleName, &bystanderTalk);
    conversation->participantCount = 2;
    conversation->participants[0].entityId = 0;  // the player
    conversation->participants[1].entityId = 9;
    SMsgInstr all = Event3(22, 0, 0, 0, 0, 0, uint32_t(-1));
    DispatchTalkEvent(&all);
    EXPECT_EQ(playerTalk.flushed, 1);
    EXPECT_EQ(personTalk.flushed, 1);
    EXPECT_EQ(bystanderTalk.flushed, 0) << "not a participant";
    SMsgInstr one = Event3(22, 0, 0, 0, 0, 0, 12);
    DispatchTalkEvent(&one);
    EXPECT_EQ(bystanderTalk.flushed, 1);
    EXPECT_EQ(playerTalk.flushed, 1);
    conversation->participantCount = 0;
    conversation->participants[1].entityId = 0;
    player.Modules().erase(&playerTalk.m_node);
    person.Modules().erase(&personTalk.m_node);
    bystander.Modules().erase(&bystanderTalk.m_node);
}

TEST_F(TalkEventTest, MotionSetCodesHandTheTalksSetToTheTalkModuleAndCode19WaitsOutAFreePlayer) {
    Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, {}}}));
    Entity person;
    s_entities = {{9, &person}};
    StagingTalkModule talk;
    uint8_t key[32];
    AttachEntityModule(&person, key, kTalkModuleName, &talk);
    SMsgInstr play = Event3(19, 0, 1, 1, 0, 0, 9);
    DispatchTalkEvent(&play);
    EXPECT_EQ(talk.played, 0) << "no motion-set file: set 0";
    EXPECT_EQ(talk.playGround, 1);
    EXPECT_EQ(talk.playNow, 1);
    EXPECT_EQ(AIChipRunner::CurrentOwnerEntity(), &person);
    talk.played = -1;
    conversation->playerWasFree = 1;
    DispatchTalkEvent(&play);
    EXPECT_EQ(talk.played, -1);
    conversation->playerWasFree = 0;
    SMsgInstr hand = Event3(20, 0, 0, 0, 0, 0, 9);
    DispatchTalkEvent(&hand);
    EXPECT_EQ(talk.actionSet, 0);
    person.Modules().erase(&talk.m_node);
    AIChipRunner::SetCurrentOwner(nullptr);
}

}  // namespace

namespace {

TEST_F(TalkEventTest, AMailEventAddsTheMailWithItsFlagsOnce) {
    ProtagonistStandIn = 0;
    const int32_t before = save.GetMailCount();
    SMsgInstr mail = Event3(63, 1, 0, 0, 77);
    DispatchTalkEvent(&mail);
    ASSERT_EQ(save.GetMailCount(), before + 1);
    EXPECT_EQ(save.GetMailId(before), 77u);
    EXPECT_NE(save.GetMailFlags(before) & (1u << 26), 0u);
    DispatchTalkEvent(&mail);
    EXPECT_EQ(save.GetMailCount(), before + 1) << "the list holds it already";
}

}  // namespace

namespace {

TEST_F(TalkEventTest, TheTalksScreenEffectIsReplacedByANewRequestAndEndsOnAZero) {
    CreateScreenEffectManager();
    const float value = 0.5f;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    SMsgInstr start = Event3(46, 1, 0, 0, 30, 0, bits);
    DispatchTalkEvent(&start);
    const int32_t first = g_TalkEvents.screenEffectHandle;
    EXPECT_NE(first, -1);
    DispatchTalkEvent(&start);
    EXPECT_NE(g_TalkEvents.screenEffectHandle, -1);
    SMsgInstr end = Event3(46, 0, 0, 0, 30);
    DispatchTalkEvent(&end);
    EXPECT_EQ(g_TalkEvents.screenEffectHandle, -1);
    DestroyScreenEffectManager();
    DispatchTalkEvent(&start);  // no manager: nothing starts
    EXPECT_EQ(g_TalkEvents.screenEffectHandle, -1);
}

TEST_F(TalkEventTest, TheStageWarpTakesTheWholeEventAndTheSpeakerAndTheBattleItsMode) {
    conversation->talkSpeaker = 0x777;
    SMsgInstr warp = Event3(5, 1, 0, 0, 0, 12);
    DispatchTalkEvent(&warp);
    auto* w = dynamic_cast<CActionStageWarpEx*>(GetActionById(kStageWarpActionId));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::memcmp(w->m_instruction, &warp, 16), 0);
    EXPECT_EQ(w->ScenarioId(), 12);
    EXPECT_EQ(w->m_talkId, 0x777);
    conversation->talkSpeaker = 0;

    SMsgInstr battle = Event3(3, 0, 0, 0, 2);
    DispatchTalkEvent(&battle);
    auto* preload = dynamic_cast<CActionEncountPreload*>(GetActionById(171));
    ASSERT_NE(preload, nullptr);
    EXPECT_EQ(preload->mode, 2);
}

}  // namespace

namespace {
// Code 2 hands the enemy-placement manager its talk command a with t, x and the image's name y.
TEST_F(TalkEventTest, ThePlacementTalkCommandReachesTheEnemyPlacementManager) {
    SMsgTalk* talk = Bind(zelk_test::one_talk_image({MsgStepSpec{"x", -1, {Talk3(2, 2), Talk3(2, 3)}}}));
    g_BattleResult.resultWord = 0;
    DispatchTalkEvent(Event(talk, 0, 0));  // no manager: nothing
    EXPECT_EQ(g_BattleResult.resultWord, 0);
    auto* dispose = new CActionDisposeManager(kDisposeManagerActionId, 11, 6, kActionNoParent);
    struct Case {
        int32_t event;
        int32_t resultWord;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 2}}) {
        DispatchTalkEvent(Event(talk, 0, c.event));
        EXPECT_EQ(g_BattleResult.resultWord, c.resultWord) << c.event;
    }
    dispose->DestroyNow();
    g_BattleResult.resultWord = 0;
}
}  // namespace

#include "src/action/action_sound_bgm_manager.h"
#include "src/msg/msg_camera.h"
#include "src/msg/msg_popup.h"

namespace {

// The newest notice popup of the conversation (null without one).
CMsgPopup* LastNotice(CCCC* c) {
    CMsgPopup* found = nullptr;
    for (const auto& slot : c->popupSlots)
        if (slot.popup != nullptr && slot.popup->IsNotice()) found = slot.popup;
    return found;
}

// Code 39 shows its notice with the value y; code 43 shows the experience from the text table's format, the
// points grouped with commas in English; codes 3 and 4 stop the talk camera following its participants.
TEST_F(TalkEventTest, ItemAndExperienceNoticesTakeTheirValueAndFormatAndSceneEndsStopTheTalkCamera) {
    SMsgInstr give = Event3(39, 0, 0, 1, 15, 0x2000);
    DispatchTalkEvent(&give);
    CMsgPopup* item = LastNotice(conversation);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->request.priority, 0x2000);

    const char* savedFormat = ExperiencePointsFormatText;
    ExperiencePointsFormatText = "EXP %d!";
    const int savedLanguage = g_LanguageIndex;
    g_LanguageIndex = 3;
    SMsgInstr points = Event3(43, 0, 0, 0, 0, 0, 12345);
    DispatchTalkEvent(&points);
    EXPECT_STREQ(g_TalkNoticeText, "EXP 12,345!");
    g_LanguageIndex = savedLanguage;
    ExperiencePointsFormatText = savedFormat;

    CMsgCamera camera;
    CMsgCamera* const savedCamera = conversation->talkCamera;
    conversation->talkCamera = &camera;
    for (uint8_t code : {uint8_t(3), uint8_t(4)}) {
        camera.refreshParticipants = 1;
        SMsgInstr end = Event3(code, 0, 0, 0, 0, 0xFFFE);
        DispatchTalkEvent(&end);
        EXPECT_EQ(camera.refreshParticipants, 0) << int(code);
        if (CActionBase* preload = GetActionById(171)) preload->DestroyNow();
    }
    conversation->talkCamera = savedCamera;
}

}  // namespace

namespace {
namespace held_prop_test {

// Objects made for the held-prop code keep the name key they were asked for.
reactive_object* MakeProp(const uint8_t key[16], const EntityVec4& position, const float*, int32_t mode, int32_t,
                          int32_t, int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    o->request_mode = mode;
    return o;
}

std::string HeldName(const Human& human, int32_t hand) {
    const reactive_object* o = human.GetHands()->GetObjectInHand(hand);
    if (o == nullptr) return "";
    char name[17];
    ReadNameKey16(o->params.key, name);
    return name;
}

// A placement record whose payload (at byte 16) names held objects 1 and 2 in prop slots 1 and 2.
struct HeldPropPlacement {
    std::vector<uint8_t> data = std::vector<uint8_t>(16 + 160, 0);
    PlacementRecord record{};
    HeldPropPlacement(const char* first, const char* second) {
        const int32_t payloadAt = 8;
        std::memcpy(data.data() + 8, &payloadAt, 4);
        Name(1, 100, first);
        Name(2, 120, second);
        record.header = data.data();
        record.extent = data.size();
    }
    void Name(int32_t slot, size_t at, const char* name) {
        uint8_t* payload = data.data() + 16;
        std::memcpy(payload + at, name, std::strlen(name) + 1);
        const int32_t offset = int32_t(at) - int32_t(kHumanPropNameField + 4 * size_t(slot));
        std::memcpy(payload + kHumanPropNameField + 4 * size_t(slot), &offset, 4);
    }
};

}  // namespace held_prop_test
}  // namespace

// Code 28 with t set puts the prop its placement names into the hand: held-object name 1 into hand 0 for a 1,
// name 2 into hand 1 for a 2, after letting go of both hands when that hand already holds something; t 0
// drops the prop of the hand. A person not built from a placement gets nothing.
TEST_F(TalkEventTest, TheHeldPropCodePutsThePlacementsPropIntoTheHandAndDropsIt) {
    using namespace held_prop_test;
    g_ReactiveObjectFactory = &MakeProp;
    ASSERT_NE(new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent), nullptr);
    HeldPropPlacement placement("ACYAM5300", "ACYAM0300");
    Human placed, bare;
    HumanTalkEmotion placedTalk, bareTalk;
    zelk_test::UseTalkEmotion(&placed, &placedTalk);
    zelk_test::UseTalkEmotion(&bare, &bareTalk);
    placed.SetPlacementRecord(&placement.record);
    s_entities = {{9, &placed}, {10, &bare}};
    struct Step {
        uint8_t a, t;
        uint32_t who;
        const char* hand0;
        const char* hand1;
    };
    const Step kSteps[] = {
        {1, 1, 9, "ACYAM5300", ""},           // name 1 into hand 0
        {2, 1, 9, "ACYAM5300", "ACYAM0300"},  // name 2 into hand 1; hand 0 is left alone
        {1, 1, 9, "ACYAM5300", ""},           // hand 0 held: both hands let go, then name 1 again
        {1, 0, 9, "", ""},                    // t 0 drops hand 0's prop
        {3, 1, 9, "", ""},                    // other a: nothing
    };
    for (const Step& s : kSteps) {
        SMsgInstr e = Event3(28, s.a, s.t, 0, 0, 0, s.who);
        DispatchTalkEvent(&e);
        EXPECT_EQ(HeldName(placed, 0), s.hand0) << int(s.a) << "/" << int(s.t);
        EXPECT_EQ(HeldName(placed, 1), s.hand1) << int(s.a) << "/" << int(s.t);
    }
    SMsgInstr bareProp = Event3(28, 1, 1, 0, 0, 0, 10);
    DispatchTalkEvent(&bareProp);
    EXPECT_EQ(bare.GetHands()->GetHeldMask(), 0u) << "no placement, no prop";
    placed.HoldObject(nullptr, 0, 1);
    placed.SetPlacementRecord(nullptr);
    placed.RemoveModuleByName(kHumanTalkEmotionName);
    bare.RemoveModuleByName(kHumanTalkEmotionName);
    g_ReactiveObjectFactory = nullptr;
}

// Code 30 with a = 2 sets the key out around the partner's placement (its position and heading), not around
// where the partner stands now.
TEST_F(TalkEventTest, ACameraKeyOfThePartnerFollowsItsPlacementNotWhereItStandsNow) {
    std::vector<uint8_t> data(16 + 16, 0);
    const int32_t payloadAt = 8;  // self-relative from the word at 8: the payload starts at 16
    std::memcpy(data.data() + 8, &payloadAt, 4);
    const float placed[3] = {10.0f, 1.0f, 20.0f};
    std::memcpy(data.data() + 16, placed, sizeof placed);
    const uint16_t quarter = 0x4000;
    std::memcpy(data.data() + 16 + 12, &quarter, 2);
    PlacementRecord record{};
    record.header = data.data();
    record.extent = data.size();
    Entity partner;
    partner.SetPlacementRecord(&record);
    ASSERT_TRUE(partner.HasPlacementRecord());
    EntityVec4 elsewhere;
    elsewhere.x = -5.0f;
    elsewhere.z = -7.0f;
    partner.SetPositionRaw(elsewhere);
    partner.SetAngle(0x8000);
    s_entities = {{9, &partner}};
    conversation->talkSpeaker = 9;  // the talk partner
    MsgImageSpec spec = zelk_test::one_talk_image({MsgStepSpec{"x", -1, {}}});
    const float one = 1.0f, two = 2.0f;
    uint32_t w1, w2;
    std::memcpy(&w1, &one, 4);
    std::memcpy(&w2, &two, 4);
    spec.table = {w1, 0, 0, 30, 0, 0, w2, 0};  // eye (1, 0, 0) with field of view 30, target (0, 0, 2)
    Bind(spec);
    CMsgCamera camera;
    CMsgCamera* const savedCamera = conversation->talkCamera;
    conversation->talkCamera = &camera;
    SMsgInstr key = Event3(30, 2, 0, 0, 0, 1, 0);
    DispatchTalkEvent(&key);
    const CMsgCamera::Key* added = nullptr;
    for (const CMsgCamera::Key& k : camera.keys)
        if (k.order == 1) added = &k;
    ASSERT_NE(added, nullptr);
    // A quarter turn takes +x to -z and +z to +x.
    EXPECT_NEAR(added->eye[0], 10.0f, 1e-4f);
    EXPECT_NEAR(added->eye[1], 1.0f, 1e-4f);
    EXPECT_NEAR(added->eye[2], 19.0f, 1e-4f);
    EXPECT_NEAR(added->target[0], 12.0f, 1e-4f);
    EXPECT_NEAR(added->target[2], 20.0f, 1e-4f);
    EXPECT_EQ(added->fov, 30);
    conversation->talkCamera = savedCamera;
    conversation->talkSpeaker = 0;
    partner.SetPlacementRecord(nullptr);
}

// Code 58 hands the heat action point y's position and the integer heading held in its fourth word.
TEST_F(TalkEventTest, TheHeatActionCodeHandsOnThePointsIntegerHeading) {
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    files->WaitAll();  // the table file is not there; the test's table stands in for it
    zelk_test::HActCsvSpec table;
    zelk_test::HActCsvEntry entry;
    entry.name = "hTalk";
    entry.archiveNo = 77;
    entry.kind = 4;  // requested by name
    zelk_test::HActCsvActor actor;
    actor.AnyKind();
    actor.selector = 3;  // a slot without a fighter
    entry.actors.push_back(actor);
    table.entries.push_back(entry);
    std::string bytes = zelk_test::write_hact_table(table);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, bytes));
    hact->ApplyStateChange();  // idle
    hact->m_flags |= kHActFlagEnabled;
    MsgImageSpec spec = zelk_test::one_talk_image({MsgStepSpec{"x", -1, {}}});
    spec.names = {"hTalk"};
    const float px = 1.5f, py = -2.0f, pz = 3.25f;
    uint32_t wx, wy, wz;
    std::memcpy(&wx, &px, 4);
    std::memcpy(&wy, &py, 4);
    std::memcpy(&wz, &pz, 4);
    spec.table = {0, 0, 0, 0, wx, wy, wz, 0x4000};  // point 1: a quarter turn
    Bind(spec);
    SMsgInstr e = Event3(58, 0, 0, 0, 0, 1, 0);
    DispatchTalkEvent(&e);
    ASSERT_TRUE(hact->IsActiveOrReserved());
    EXPECT_EQ(hact->m_requestHeading, 0x4000);
    EXPECT_EQ(hact->m_requestPosition[0], px);
    EXPECT_EQ(hact->m_requestPosition[1], py);
    EXPECT_EQ(hact->m_requestPosition[2], pz);
    hact->ResetPlayState();
    files->WaitAll();  // the loads the request queued end before the manager goes
}

// Code 68 opens the chase select under the root with the talk's name x; while it is open another name changes
// nothing; "END" closes it and a second "END" finds nothing to close.
TEST_F(TalkEventTest, TheChaseSelectCodeOpensOnceKeepsItsNameAndEndCloses) {
    MsgImageSpec spec = zelk_test::one_talk_image({MsgStepSpec{"x", -1, {}}});
    spec.names = {"RaceA", "RaceB", "END"};
    Bind(spec);
    SMsgInstr open = Event3(68, 0, 0, 0, 0), other = Event3(68, 0, 0, 0, 1), end = Event3(68, 0, 0, 0, 2);
    DispatchTalkEvent(&open);
    auto* select = dynamic_cast<CActionChaseSelect*>(GetActionById(195));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetParent(), GetActionById(0));
    EXPECT_STREQ(select->GetNamePrefix(), "RaceA");
    DispatchTalkEvent(&other);
    EXPECT_EQ(GetActionById(195), select);
    EXPECT_STREQ(select->GetNamePrefix(), "RaceA") << "an open chase select keeps its name";
    DispatchTalkEvent(&end);
    EXPECT_NE(select->GetFlags() & kActionFlagKilled, 0u);
    select->DestroyNow();
    DispatchTalkEvent(&end);
    EXPECT_EQ(GetActionById(195), nullptr);
}
