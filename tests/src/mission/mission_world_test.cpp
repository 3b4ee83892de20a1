/*
 * Drives the mission command's world steps (leave, enter, arrive, start, place the player, reset)
 * one at a time and checks what they leave behind in the map, fighter, placement, talk, cloth and
 * light managers. A case usually puts known values into those managers, fills the mission
 * manager's one shared switch record through Switch, calls one step, then reads the managers back.
 * The record and the managers outlive a single call, so loops set their starting values again on
 * each pass, and some tests put borrowed mission or stack values back at the end. BattlePlacement
 * adds a battle with an adopted disposition, which the placement tests need before the player is
 * placed.
 */
#include <gtest/gtest.h>

#include "src/file/file_enemy_dispose.h"
#include "tests/support/enemy_dispose_fixture.h"

#include <cstring>
#include <string>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_visible_manager.h"
#include "src/action/screen_fade.h"
#include "src/cloth_action.h"
#include "src/cloth_human.h"
#include "src/colosseum/colosseum_select.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/fighter/name_key.h"
#include "src/fighter/stalker_manager.h"
#include "src/file/file_wdraccessory.h"
#include "src/hud/start_caption.h"
#include "src/human_preload.h"
#include "src/light_manager/light_manager.h"
#include "src/map/action_map.h"
#include "src/minigame/minigame_base.h"
#include "src/ptc/ptc_manager.h"
#include "src/menu/action_item.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_stack.h"
#include "src/msg/ccc.h"
#include "src/scene/scene_settings.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/caption_record_writer.h"
#include "tests/support/fighter_slots.h"

namespace {

// Base of the world tests. It relies on the mission fixture having built a main mission, whose
// command is the object under test, and it creates further managers on demand, so a test holds
// just the ones it asked for.
class WorldSwitch : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        command = Manager().m_mainMission->m_command;
        ASSERT_NE(command, nullptr);
    }
    template <class T>
    T* Make(int32_t id) {
        // A live action of the wanted type is reused, so calling this twice for one id gives the
        // same object. Otherwise one is created with action 0 as the second argument. The cast
        // gives null when the created action is not a T, which is why callers assert on the
        // result.
        if (auto* live = dynamic_cast<T*>(GetActionById(id))) return live;
        return dynamic_cast<T*>(CreateAction(id, GetActionById(0)));
    }
    // A switch from one stage to another with the given change flags.
    CMissionParam& Switch(int32_t from, int32_t to, uint32_t changes) {
        // The record is the manager's own, not a fresh one: just the two stage ids and the change
        // flags are overwritten. Attributes, types and the player model key keep what an earlier
        // call or test step wrote, and a reference returned before sees the values of every later
        // Switch.
        CMissionParam& record = *Manager().m_param;
        record.m_outgoing.stageId = from;
        record.m_incoming.stageId = to;
        record.m_changes = changes;
        return record;
    }
    // A disposition of three records handed to the placement manager: the player, an enemy of group 0 and
    // one of group 1.
    static void AdoptThreeRecordDisposition(CActionDisposeManager* placements) {
        zelk_test::DisposeFileSpec spec;
        // Record 0 is left at its defaults and serves as the player. Record 1 keeps the default
        // wave and so belongs to group 0, while record 2 is moved to wave 1 and must stay out when
        // the first group is brought in.
        spec.records.resize(3);
        spec.records[1].bytes92[2] = kRoleEnemy;  // side
        spec.records[2].bytes92[2] = kRoleEnemy;
        spec.records[2].wave = 1;                  // a later group
        placements->AdoptFile(zelk_test::load_enemy_dispose(spec));
    }
    // The talk data, made (without its child managers) when the world has none yet.
    CCCC* Talk() {
        if (auto* live = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) return live;
        return zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, GetActionById(0)); });
    }
    CMissionCommand* command = nullptr;
};

TEST_F(WorldSwitch, LeavingReferencesTheIncomingMapReleasesTheOutgoingOneAndCountsStageChanges) {
    auto* map = Make<CActionMap>(kActionMapId);
    auto* encounters = Make<CActionRandomEncount>(kRandomEncountActionId);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(encounters, nullptr);
    // Cleared first, so that the bit seen later can only have been set by the LeaveWorld calls
    // below.
    encounters->flags &= ~CActionRandomEncount::kRefreshBit;

    map->EnterStage(3);  // the outgoing stage's map is held
    CMissionParam& record = Switch(3, 8, 0);
    command->LeaveWorld(&record);
    // The new map gains its reference and the old one drops from 1 to 0, so exactly one stage
    // stays held after the switch.
    EXPECT_EQ(map->StageRefs(8), 1);
    EXPECT_EQ(map->StageRefs(3), 0) << "the outgoing stage's map information is let go";
    EXPECT_EQ(map->currentStage, 8);

    // A switch on the same stage keeps its map and is no stage change.
    Switch(8, 8, 0);
    command->LeaveWorld(&record);
    EXPECT_EQ(map->StageRefs(8), 1);
    // Still 1: the switch from 3 to 8 was counted, the one from 8 to 8 was not.
    EXPECT_EQ(encounters->m_stageChanges, 1);

    // Four more stage changes make five: the encounters are asked to restart and count from 0 again.
    for (int32_t i = 0; i < 3; ++i) {
        // Stages 0 to 20, 1 to 21 and 2 to 22 bring the count from 1 to 4, one short of the
        // restart, so the refresh bit must still be clear after the loop.
        Switch(i, i + 20, 0);
        command->LeaveWorld(&record);
    }
    EXPECT_EQ(encounters->flags & CActionRandomEncount::kRefreshBit, 0u);
    Switch(40, 41, 0);
    command->LeaveWorld(&record);
    EXPECT_NE(encounters->flags & CActionRandomEncount::kRefreshBit, 0u);
    EXPECT_EQ(encounters->m_stageChanges, 0);
}

TEST_F(WorldSwitch, TheMapIsToldOfEnteringAndLeavingOnlyAcrossFieldsAndEvents) {
    auto* map = Make<CActionMap>(kActionMapId);
    ASSERT_NE(map, nullptr);
    // One switch with its expected effect on both notifications. The two results are independent:
    // going into an event releases without loading, and coming out of a minigame loads without
    // releasing.
    struct Case {
        const char* what;
        int32_t from, to;
        uint32_t outAttributes, inAttributes;
        int32_t outType, inType;
        bool released;  // NotifyMapEntering lets the outgoing stage's map go
        bool loaded;    // NotifyMapLeaving loads the incoming one (else refreshes the icons)
    };
    const Case cases[] = {
        {"same field", 5, 5, MISSION_ATTR_ADVENTURE, MISSION_ATTR_ADVENTURE, 300, 300, false, false},
        {"another stage", 5, 6, MISSION_ATTR_ADVENTURE, MISSION_ATTR_ADVENTURE, 300, 300, true, true},
        {"into an event", 5, 5, MISSION_ATTR_ADVENTURE, MISSION_ATTR_EVENT, 300, 300, true, false},
        {"out of a minigame", 5, 5, MISSION_ATTR_MINIGAME, MISSION_ATTR_ADVENTURE, 300, 300, false, true},
        {"escape back to the field", 5, 5, MISSION_ATTR_ADVENTURE, MISSION_ATTR_ADVENTURE, 304, 300, true, true},
    };
    for (const Case& c : cases) {
        // The stage table and the icon counter carry over between rows, so both are emptied. The
        // counter is not cleared again before NotifyMapLeaving, so its expected 0 or 1 covers both
        // notifications.
        map->stages.clear();
        map->iconRefreshes = 0;
        map->EnterStage(c.from);
        CMissionParam& record = Switch(c.from, c.to, 0);
        record.m_outgoing.attributes = c.outAttributes;
        record.m_incoming.attributes = c.inAttributes;
        record.m_outgoing.type = c.outType;
        record.m_incoming.type = c.inType;
        command->NotifyMapEntering(&record);
        EXPECT_EQ(map->StageRefs(c.from) == 0, c.released) << c.what;
        // The first notification may have released the outgoing map. Rebuilding the same single
        // reference lets the second one be judged from a known start, whatever the first did.
        map->stages.clear();
        map->EnterStage(c.from);
        // When both stages are 5 the reference just taken makes this 1, and a load raises it to 2.
        // For 5 to 6 it is 0 and a load makes it 1. Comparing with the earlier count covers both.
        const int32_t before = map->StageRefs(c.to);
        command->NotifyMapLeaving(&record);
        EXPECT_EQ(map->StageRefs(c.to), before + (c.loaded ? 1 : 0)) << c.what;
        EXPECT_EQ(map->iconRefreshes, c.loaded ? 0 : 1) << c.what;
    }
}

TEST_F(WorldSwitch, ArrivingClearsTheReadyFlagAndReappliesTheEquipmentOfARebuiltWorld) {
    auto* item = Make<CActionItem>(kItemActionId);
    CCCC* talk = Talk();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(talk, nullptr);
    for (uint32_t changes : {0u, kChangeRebuild}) {
        // All three values start opposite to what arriving should leave, so a step that did
        // nothing would show. The ready flag and the talk's resume are expected to change on both
        // passes, the equipment flag just with the rebuild flag.
        item->m_flags &= ~CActionItem::kFlagReapplyEquipment;
        talk->worldResume = 0;
        g_worldReady = 1;
        CMissionParam& record = Switch(1, 2, changes);
        command->ArriveWorld(&record);
        EXPECT_EQ(g_worldReady, 0);
        EXPECT_EQ((item->m_flags & CActionItem::kFlagReapplyEquipment) != 0, changes != 0) << changes;
        EXPECT_EQ(talk->worldResume, 1) << "the talk data resumes, " << changes;
    }
}

// A player kept through a switch inside the world arrives without the re-entry of the state he was in; a
// new world leaves the player as it finds him.
TEST_F(WorldSwitch, ArrivingInTheSameWorldDropsThePlayersPendingReentry) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    ASSERT_EQ(GetPlayerFighter(), &player);
    for (uint32_t changes : {kChangeAttributes, kChangeWorld}) {
        // Requested anew on each pass, because the first arrival, with kChangeAttributes, is
        // expected to clear it. The second, with kChangeWorld, must leave it set.
        player.RequestReenter();
        command->ArriveWorld(&Switch(1, 2, changes));
        EXPECT_EQ((player.stateFlags & kStateFlagReenter) != 0, changes == kChangeWorld) << std::hex << changes;
    }
    // The slots point at a local fighter, so they are reset before it goes out of scope.
    slots.Reset();
}

TEST_F(WorldSwitch, StartingFadesInUnlessATalkHoldsTheFadeUntilItsCaptionEnds) {
    CCCC* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk == nullptr) talk = Make<CCCC>(kCCCCActionId);
    ASSERT_NE(talk, nullptr);
    auto* caption = Make<CActionStartCaption>(kStartCaptionActionId);
    ASSERT_NE(caption, nullptr);
    const std::string file = zelk_test::write_caption_records({BattleCaptionRecord{7, 0, "c7", "text", "tex"}});
    ASSERT_TRUE(caption->LoadRecords(file.data(), file.size()));
    ASSERT_TRUE(caption->ShowById(7, 0));  // a caption is showing
    struct Case {
        int32_t hold0, hold1;
        bool captionDone;
        bool fades;
    };
    // The fade is held back just when both hold words are set and the caption is still showing; 1
    // and 0 is not enough. The row with the finished caption has to come last, because Hide is not
    // undone for later rows.
    for (const Case& c : {Case{0, 0, false, true}, Case{1, 0, false, true}, Case{1, 1, false, false}, Case{1, 1, true, true}}) {
        if (c.captionDone) caption->Hide();
        talk->fadeHold[0] = c.hold0;
        talk->fadeHold[1] = c.hold1;
        ScreenFadeReset();
        // Alpha and target both start at 1, so a target of 0 afterwards means that StartWorld
        // asked for the fade in. The check reads the target, not the alpha, since no frame is run
        // here.
        ScreenFadeSetAlpha(1.0f);
        g_ScreenFade.target = 1.0f;
        CMissionParam& record = Switch(1, 1, 0);
        command->StartWorld(&record);
        EXPECT_EQ(g_ScreenFade.target == 0.0f, c.fades) << c.hold0 << c.hold1 << c.captionDone;
    }
    // The talk action is found by id and is not owned by this test, so the holds are put back to 0
    // rather than left to stop a later fade.
    talk->fadeHold[0] = talk->fadeHold[1] = 0;
}

TEST_F(WorldSwitch, StartingResetsEveryClothSetSoItsFirstFrameStartsFromRest) {
    auto* cloth = Make<CActionCloth>(kClothActionId);
    ASSERT_NE(cloth, nullptr);
    {
        // Constructing a cloth human is enough to register it with the cloth action, and its
        // destruction takes it out again. The inner block ends both lifetimes so that the count
        // can be checked to return to 0.
        CClothHuman first, second;
        ASSERT_EQ(cloth->SetCount(), 2u);
        first.m_reset = second.m_reset = 0;
        first.m_warmup = second.m_warmup = 0;
        CMissionParam& record = Switch(1, 1, 0);
        command->StartWorld(&record);
        EXPECT_EQ(first.m_reset, 1u);
        EXPECT_EQ(second.m_reset, 1u);
        // Starting resets the cloth; warming it up is for the hand-over of control.
        EXPECT_EQ(first.m_warmup, 0);
    }
    EXPECT_EQ(cloth->SetCount(), 0u);
}

TEST_F(WorldSwitch, EnteringARebuiltWorldForgetsTheItemSelectionAndTheStalkersAndAppliesTheAccessories) {
    auto* item = Make<CActionItem>(kItemActionId);
    auto* stalkers = Make<CActStalkerManager>(kStalkerManagerActionId);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(stalkers, nullptr);
    // A local object stands behind the global pointer, which is why the pointer is set back to
    // null before the function ends.
    CFileWdraccessory accessories("data/boot/wdraccessory.bin", 2, 0);
    g_pFileWdraccessory = &accessories;
    CMissionStack::SetStageId(12);
    for (uint32_t changes : {0u, kChangeRebuild}) {
        // The starting selection 4 and flag 1 must survive the pass without changes. With the
        // rebuild flag they become -1 and 0. The accessories are expected for stage 12 on both
        // passes, so applying them does not hang on that flag.
        item->m_selection = 4;
        stalkers->stalkerFlag = 1;
        CMissionParam& record = Switch(3, 12, changes);
        command->EnterWorld(&record);
        EXPECT_EQ(item->m_selection == -1, changes != 0) << changes;
        EXPECT_EQ(stalkers->stalkerFlag, changes != 0 ? 0u : 1u) << changes;
        EXPECT_EQ(accessories.appliedStage, 12);
    }
    g_pFileWdraccessory = nullptr;
}

TEST_F(WorldSwitch, ANewStageTakesTheLightsItsScenarioNames) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) lights = Make<CActLightManager>(kLightManagerActionId);
    ASSERT_NE(lights, nullptr);
    CScenarioManager::Scenario s;
    scenarios->m_groups.push_back(CScenarioManager::Group{3, 0, {s}});
    // A scenario id carries its group in the upper 16 bits and the index within the group in the
    // lower 16, so 3 << 16 is the first scenario of group 3.
    scenarios->m_currentScenario = 3u << 16;
    struct Case {
        int32_t word;
        int32_t low, high;
    };
    // The word packs two signed 16-bit halves. (4 << 16) | 9 gives 9 for the low half and 4 for
    // the high half; -1 has all bits set, so both halves must come out as -1 and not as 65535.
    for (const Case& c : {Case{(4 << 16) | 9, 9, 4}, Case{-1, -1, -1}}) {
        // The group holds its own copy of the scenario, so the word is changed there; changing s
        // after the push would have no effect.
        scenarios->m_groups.back().scenarios[0].ints[14] = c.word;
        Switch(1, 2, kChangeWorld);
        command->SetupStageForMission(2);
        EXPECT_EQ(lights->stageOverridePair[0], c.low) << c.word;
        EXPECT_EQ(lights->stageOverridePair[1], c.high) << c.word;
    }
}

TEST_F(WorldSwitch, ARebuiltWorldQueuesThePlayerFromItsTemplateAtTheStacksPlace) {
    auto* fighters = Make<CActionFighterManager>(kFighterManagerActionId);
    ASSERT_NE(fighters, nullptr);
    CScenarioManager::Scenario s;
    s.texts[32] = "UP";
    s.texts[33] = "wpn0123456";
    scenarios->m_groups.push_back(CScenarioManager::Group{4, 0, {s}});
    // This test names its scenario through the stack's id, not through the scenario manager's
    // current one as the battle tests do.
    CMissionStack::SetScenarioId(4u << 16);
    const float saved[4] = {1.0f, 2.0f, 3.0f, 0.0f};
    CMissionStack::SetSavedPosition(saved);
    CMissionStack::SetSavedHeading(0x4000);
    CMissionParam& record = Switch(1, 2, kChangeRebuild | kChangeSwitch);
    MakeNameKey(record.m_incoming.playerModelKey, "c_cm_player");
    const uint32_t pendingBefore = fighters->pendingMask;
    // With no position and heading 0 passed in, the place must come from the stack: x 1, z 3 and
    // heading 0x4000 are checked below.
    command->PlacePlayerForMission(nullptr, 0);
    // Bits that were already pending are masked out, leaving just the slots this call queued.
    const uint32_t queued = fighters->pendingMask & ~pendingBefore;
    ASSERT_NE(queued, 0u);
    // Slot 0 is the highest bit of the mask: slot 0 is 0x80000000 and slot 2 is 0x20000000. The
    // search ends because queued was asserted to be non-zero; with 0 the shift count would run
    // below zero.
    int32_t slot = 0;
    while (((queued >> (31 - slot)) & 1u) == 0) ++slot;
    // While the slot is pending, its entry is read as the spawn record and not as a finished
    // fighter.
    const auto* spawn = static_cast<const FighterSpawnRecord*>(fighters->fighters[slot]);
    ASSERT_NE(spawn, nullptr);
    EXPECT_STREQ(spawn->displayName, "\x96\xBC\x96\xB3\x82\xB5");
    EXPECT_EQ(std::memcmp(spawn->modelKey, record.m_incoming.playerModelKey, 32), 0);
    EXPECT_STREQ(spawn->eventMotionName, "eMID_NONE");
    // The scenario's label has ten characters and seven of them arrive, so a longer label is
    // shortened rather than written past its field.
    EXPECT_STREQ(spawn->subName, "wpn0123") << "the label is cut to the record's field";
    EXPECT_EQ(spawn->group, 0xFF);
    EXPECT_EQ(spawn->position[0], 1.0f);
    EXPECT_EQ(spawn->position[2], 3.0f);
    EXPECT_EQ(spawn->heading, 0x4000);
    EXPECT_EQ(spawn->baseValueA, 300);
    EXPECT_EQ(spawn->baseValueB, 100);
    EXPECT_EQ(spawn->height, 185);
    EXPECT_EQ(spawn->role, kRolePlayer);
    EXPECT_EQ(spawn->classValue, 1);
    EXPECT_EQ(spawn->level, 10);
    EXPECT_EQ(spawn->kind, 1);
    EXPECT_EQ(spawn->byte97, 0xFF);
}

// Entering a world that keeps its player refreshes the player's equipment instead of rebuilding him.
TEST_F(WorldSwitch, AWorldThatKeepsItsPlayerRefreshesHisEquipmentInsteadOfRebuildingHim) {
    auto* fighters = Make<CActionFighterManager>(kFighterManagerActionId);
    ASSERT_NE(fighters, nullptr);
    struct Case {
        uint32_t changes;
        int32_t refreshed;
    };
    for (const Case& c : {Case{kChangeRebuild, 0}, Case{kChangeSwitch, 1}}) {
        // Set back to 0 for each row, so the 1 of the kChangeSwitch row comes from its own call.
        fighters->playerRefreshRequested = 0;
        Switch(1, 2, c.changes);
        command->FlagPlayerRebuild();
        EXPECT_EQ(fighters->playerRefreshRequested, c.refreshed) << c.changes;
    }
}

TEST_F(WorldSwitch, ABattlesPlayerSlotStandsWhereGivenOrWhereTheStackKeepsItForAFieldScenario) {
    auto* fighters = Make<CActionFighterManager>(kFighterManagerActionId);
    auto* placements = Make<CActionDisposeManager>(kDisposeManagerActionId);
    ASSERT_NE(fighters, nullptr);
    ASSERT_NE(placements, nullptr);
    CMission* mission = Manager().m_mainMission;
    const uint32_t attributes = mission->m_desc.attributes;
    // The mission is borrowed from the fixture: it is turned into a battle for this test, and the
    // saved attributes are written back at the end.
    mission->m_desc.attributes = MISSION_ATTR_BATTLE;
    mission->m_desc.protagonist = 2;
    mission->m_stateFlags = 0;
    CScenarioManager::Scenario field;
    field.kind = 1;
    field.ints = {{28, 0}, {35, 1}, {40, 1}};
    // Index 0 is a plain scenario and index 1 the field one, so the two cases below differ just in
    // the low half of the scenario id.
    scenarios->m_groups.push_back(CScenarioManager::Group{6, 0, {CScenarioManager::Scenario{}, field}});
    const float given[4] = {5.0f, 0.0f, 6.0f, 0.0f};
    const float saved[4] = {-2.0f, 0.0f, -3.0f, 0.0f};
    CMissionStack::SetSavedPosition(saved);
    CMissionStack::SetSavedHeading(0x2000);
    struct Case {
        const char* what;
        uint32_t scenario;
        float x;
        uint16_t heading;
    };
    // The same place and heading are passed in both times. Scenario 6 << 16 uses them, giving x 5
    // and heading 0x1000. Scenario (6 << 16) | 1 ignores them and takes the stack's x -2 and
    // heading 0x2000.
    for (const Case& c : {Case{"a battle of its own", 6u << 16, 5.0f, 0x1000}, Case{"a field scenario", (6u << 16) | 1, -2.0f, 0x2000}}) {
        scenarios->m_currentScenario = c.scenario;
        CMissionParam& record = Switch(1, 2, kChangeRebuild);
        MakeNameKey(record.m_incoming.playerModelKey, "c_cm_fighter");
        const uint32_t pendingBefore = fighters->pendingMask;
        command->PlacePlayerForMission(given, 0x1000);
        EXPECT_EQ(placements->playerSlot.style, 1) << c.what;
        // 9 plus the protagonist number 2 set above.
        EXPECT_EQ(placements->playerSlot.costume, 11) << c.what;
        const uint32_t queued = fighters->pendingMask & ~pendingBefore;
        ASSERT_NE(queued, 0u) << c.what;
        int32_t slot = 0;
        while (((queued >> (31 - slot)) & 1u) == 0) ++slot;
        const auto* spawn = static_cast<const FighterSpawnRecord*>(fighters->fighters[slot]);
        EXPECT_EQ(spawn->position[0], c.x) << c.what;
        EXPECT_EQ(spawn->heading, c.heading) << c.what;
        EXPECT_EQ(std::memcmp(spawn->modelKey, record.m_incoming.playerModelKey, 32), 0) << c.what;
    }
    // The player slot's costume is the protagonist's own: 9 for the first, 9 + n for the others.
    for (int32_t p = 0; p < 4; ++p) {
        mission->m_desc.protagonist = p;
        command->PlacePlayerForMission(given, 0x1000);
        EXPECT_EQ(placements->playerSlot.costume, 9 + p) << p;
    }
    mission->m_desc.attributes = attributes;
}

// A battle mission of scenario group 7 with a three-record disposition handed to the placement manager.
class BattlePlacement : public WorldSwitch {
protected:
    void SetUp() override {
        WorldSwitch::SetUp();
        fighters = Make<CActionFighterManager>(kFighterManagerActionId);
        placements = Make<CActionDisposeManager>(kDisposeManagerActionId);
        ASSERT_NE(fighters, nullptr);
        ASSERT_NE(placements, nullptr);
        // Handed over before a test places the player, because placing is what brings in the
        // enemies of this disposition.
        AdoptThreeRecordDisposition(placements);
        mission = Manager().m_mainMission;
        attributes = mission->m_desc.attributes;
        mission->m_desc.attributes = MISSION_ATTR_BATTLE;
        mission->m_stateFlags = 0;
        scenarios->m_groups.push_back(CScenarioManager::Group{7, 0, {CScenarioManager::Scenario{}}});
        scenarios->m_currentScenario = 7u << 16;
    }
    void TearDown() override {
        // mission is still null when an assertion in SetUp returned early; the attributes were not
        // saved then and must not be written back. This runs before the base fixture is torn down.
        if (mission != nullptr) mission->m_desc.attributes = attributes;
        WorldSwitch::TearDown();
    }
    CActionFighterManager* fighters = nullptr;
    CActionDisposeManager* placements = nullptr;
    CMission* mission = nullptr;
    uint32_t attributes = 0;
};

// Once the battle's player is placed, the placement manager brings its fighters in: without fighters kept
// from an earlier try, the disposition's first group (not its player record) is asked of the fighter manager,
// once.
TEST_F(BattlePlacement, ABattlesPlacementBringsInTheFirstGroupOfItsDispositionOnce) {
    const auto queued = [&] { return __builtin_popcount(fighters->pendingMask); };
    // The second pass again queues a player but no enemy, so the rise falls from 2 to 1. The enemy
    // of group 1 is in neither number.
    for (int pass = 0; pass < 2; ++pass) {
        Switch(1, 2, kChangeRebuild);
        const int before = queued();
        command->PlacePlayerForMission(nullptr, 0);
        // The player, and on the first pass the one enemy of group 0.
        EXPECT_EQ(queued() - before, pass == 0 ? 2 : 1) << pass;
    }
}

// A fight's end resets the placements: the enemy its disposition brought in leaves the fighter manager with
// the disposition, and the player stays.
TEST_F(BattlePlacement, ResettingThePlacementsTakesTheFightsEnemyAwayAndKeepsThePlayer) {
    Switch(1, 2, kChangeRebuild);
    const uint32_t before = fighters->pendingMask;
    command->PlacePlayerForMission(nullptr, 0);
    const uint32_t queued = fighters->pendingMask & ~before;
    ASSERT_EQ(__builtin_popcount(queued), 2) << "the player and the enemy";
    // The slot table is indexed like the disposition's records, so entry 1 belongs to the enemy of
    // group 0. A negative entry means that the record has no slot.
    const int32_t enemy = placements->GetFighterSlots()[1];
    ASSERT_GE(enemy, 0);
    ASSERT_NE(queued & SlotBit(enemy), 0u);

    command->ResetPlacements();
    EXPECT_EQ(fighters->pendingMask & SlotBit(enemy), 0u) << "the enemy is gone";
    // Masking with queued leaves other fighters' slots out of the comparison; what remains must be
    // exactly the player's bit.
    EXPECT_EQ(fighters->pendingMask & queued, queued & ~SlotBit(enemy)) << "the player stays";
    EXPECT_EQ(placements->GetCurrentFile(), nullptr) << "the disposition is let go";
}

// Placing the player outside a fight lets the story flags choose the battle event again (a stale one is
// dropped); placing it for a fight refreshes the fighters for the battle, which also forgets the objects
// the fighter manager owned.
TEST_F(BattlePlacement, PlacingThePlayerChoosesTheBattleEventOutsideAFightAndRefreshesTheFightersInOne) {
    struct Case {
        const char* what;
        uint32_t attributes;
        uint8_t ownedAfter;
    };
    for (const Case& c : {Case{"outside a fight", MISSION_ATTR_ADVENTURE, 1}, Case{"in a fight", MISSION_ATTR_BATTLE, 0}}) {
        mission->m_desc.attributes = c.attributes;
        // The stale index 7 must become 0 in both rows. The object list, set to one entry, tells
        // them apart: it keeps its entry outside a fight and is emptied in one.
        fighters->battleEventIndex = 7;
        fighters->ownedObjectCount = 0;
        fighters->AddOwnedObject(0x25000001u);
        Switch(1, 2, 0);
        command->PlacePlayerForMission(nullptr, 0);
        EXPECT_EQ(fighters->battleEventIndex, 0) << c.what;
        EXPECT_EQ(fighters->ownedObjectCount, c.ownedAfter) << c.what;
    }
}

// The fights of an ultimate challenge follow each other on one stage with one placement set: leaving a fight
// for the next one takes its fighters away but keeps the set, and arriving starts the next fight from the
// set's first member. A switch to another kind of fight, or to another stage, leaves the set alone.
TEST_F(BattlePlacement, TheNextFightOfAChallengeKeepsThePlacementSetAndStartsFromItsFirstMember) {
    // Here kept says that the fight's enemy leaves while the set stays, and restored says that
    // arriving goes back to member 0. The third row has the first without the second: type 409 is
    // enough to clear the fighters, but a return to the first member also needs the same stage.
    struct Case {
        const char* what;
        int32_t incomingType, incomingStage;
        bool kept, restored;
    };
    CMissionParam& record = *Manager().m_param;
    // The incoming type and the saved place are shared with whatever runs next, so both are kept
    // here and written back after the loop.
    const int32_t savedType = record.m_incoming.type;
    float savedPlace[4];
    CMissionStack::GetSavedPosition(savedPlace);
    for (const Case& c : {Case{"the next fight of a challenge", 409, 5, true, true},
                          Case{"another kind of fight", 401, 5, false, false},
                          Case{"a challenge fight on another stage", 409, 6, true, false}}) {
        // Two members, each a player and one enemy of the first group; the second stands nearer the stack's place.
        zelk_test::DisposeFileSpec near, far;
        near.records.resize(2);
        near.records[1].bytes92[2] = kRoleEnemy;
        near.records[0].position = {9.0f, 0.0f, 9.0f, 0.0f};
        // The two members differ just in where their player stands, so the choice between them can
        // rest on distance alone.
        far = near;
        far.records[0].position = {-9.0f, 0.0f, -9.0f, 0.0f};
        placements->Release();  // each case is the first fight of its game
        // The nearer member is deliberately second. From (8, 8) it is about 1.4 away at (9, 9),
        // the other about 24 at (-9, -9). The fight therefore begins with member 1, and a later
        // return to member 0 cannot be mistaken for the choice by distance.
        placements->pack = zelk_test::load_enemy_dispose_pack({far, near}, 1);
        placements->isPack = 1;
        placements->loadRequested = 1;
        const float place[4] = {8.0f, 0.0f, 8.0f, 0.0f};
        CMissionStack::SetSavedPosition(place);
        ASSERT_TRUE(placements->IsDispositionReady(0));
        ASSERT_EQ(placements->GetCurrentFile(), placements->pack->GetMember(1)) << c.what;

        mission->m_stateFlags = 0;
        Switch(5, c.incomingStage, 0);
        // Set after Switch, which writes stages and flags but not the type.
        record.m_incoming.type = c.incomingType;
        command->PlacePlayerForMission(nullptr, 0);
        const int32_t enemy = placements->GetFighterSlots() != nullptr ? placements->GetFighterSlots()[1] : -1;
        ASSERT_GE(enemy, 0) << c.what;
        // The enemy has to be pending here, or its absence after LeaveWorld would prove nothing.
        ASSERT_NE(fighters->pendingMask & SlotBit(enemy), 0u) << c.what;

        // The start sequence runs the world steps.
        mission->m_stateFlags = kMissionSequenceRunning;
        command->LeaveWorld(&record);
        EXPECT_EQ((fighters->pendingMask & SlotBit(enemy)) == 0, c.kept) << c.what << ": the fight's enemy leaves";
        EXPECT_NE(placements->pack, nullptr) << c.what << ": the set stays";
        // Taken after leaving, so the difference below counts just what the arrival brings in: one
        // enemy for the next fight, since the player is not placed again here.
        const uint32_t before = fighters->pendingMask;
        command->ArriveWorld(&record);
        // The switch back to the first member is looked for after this update, not straight after
        // ArriveWorld.
        placements->PostUpdate();
        EXPECT_EQ(placements->GetCurrentFile(), placements->pack->GetMember(c.restored ? 0 : 1)) << c.what;
        EXPECT_EQ(__builtin_popcount(fighters->pendingMask & ~before), c.restored ? 1 : 0)
            << c.what << ": the first member's enemy comes in";
        mission->m_stateFlags = 0;
        // Every slot still pending is asked to go, so fighters of this case do not count in the
        // next one.
        for (int32_t s = 0; s < kFighterSlots; ++s)
            if (fighters->pendingMask & SlotBit(s)) fighters->RequestRemoval(s);
    }
    record.m_incoming.type = savedType;
    CMissionStack::SetSavedPosition(savedPlace);
}

TEST_F(WorldSwitch, TheIncomingPlayerModelIsPreloadedButNotTheStandInModel) {
    CMission* mission = Manager().m_mainMission;
    // The mission is handed the pointer and this test does not delete it. It is let go through
    // DropPreload, after which preload is not read again.
    auto* preload = new CHumanPreload();
    mission->m_preload = preload;
    CMissionParam& record = Switch(1, 2, 0);
    MakeNameKey(record.m_incoming.playerModelKey, "c_cm_player");
    command->PreloadPlayerModel();
    ASSERT_EQ(preload->count, 1u);
    EXPECT_EQ(std::memcmp(preload->keys[0], record.m_incoming.playerModelKey, 32), 0);
    // Same record and same preload, with just the key changed, so a count that stays at 1 shows
    // that the model name decided it.
    MakeNameKey(record.m_incoming.playerModelKey, "c_cm_hodan");
    command->PreloadPlayerModel();
    EXPECT_EQ(preload->count, 1u) << "the stand-in model is never preloaded";
    mission->DropPreload();
    command->PreloadPlayerModel();  // no preload: nothing
}

TEST_F(WorldSwitch, TheWorldResetSkipsOnlyThePreloadStepWithoutACharacterPreload) {
    CMission* mission = Manager().m_mainMission;
    for (bool withPreload : {true, false}) {
        // Each value starts away from its reset value, so a skipped step would show: the condition
        // goes from {1, 2} to {0, 1}, the weather from 1 to 0, the time of day from 2 to 1 and the
        // scale from 0.2 to 1. The second pass expects the same without a preload.
        g_arenaSelectFlag = 1;
        g_SceneSettings.scale = 0.2f;
        GetMissionVal()->fightMode = 2;
        CHumanPreload* preload = nullptr;
        if (withPreload) {
            preload = new CHumanPreload();
            uint8_t key[32];
            CHumanPreload::AddByName(preload, MakeNameKey(key, "c_cm_someone"));
            mission->m_preload = preload;
        }
        g_WorldCondition = WorldConditionRecord{1, 2};
        g_GameWeather = 1;
        g_GameTimeOfDay = 2;
        command->ResetWorldState();
        EXPECT_EQ(g_WorldCondition.first, 0) << withPreload;
        EXPECT_EQ(g_WorldCondition.second, 1) << withPreload;
        EXPECT_EQ(g_GameWeather, 0) << withPreload;
        EXPECT_EQ(g_GameTimeOfDay, 1) << withPreload;
        EXPECT_EQ(g_arenaSelectFlag, 0) << withPreload;
        EXPECT_EQ(g_SceneSettings.scale, 1.0f) << withPreload;
        EXPECT_EQ(GetMissionVal()->fightMode, 0) << withPreload;
        if (withPreload) {
            // Given the entry of the empty name after the one it held.
            ASSERT_EQ(preload->count, 2u);
            const uint8_t empty[32] = {};
            EXPECT_EQ(std::memcmp(preload->keys[1], empty, 32), 0);
            EXPECT_EQ(preload->ObjectCount(), 0u);
        }
        // Also called on the pass that set no preload, so the mission ends each pass without one.
        mission->DropPreload();
    }
}

TEST_F(WorldSwitch, AFullTalkResetResetsTheEffectsKeepingThePlacedParticlesUnlessTheStageChanges) {
    auto* particles = Make<CActionPtcMan>(kActionIdPtcMan);
    ASSERT_NE(particles, nullptr);
    CCCC* talk = Talk();
    ASSERT_NE(talk, nullptr);
    struct Case {
        int32_t full;
        uint32_t changes;
        int32_t killAll, trimmed;
    };
    // A full reset kills all effects when the world changes and otherwise trims them once, even
    // with no change flag at all. A reset that is not full does neither, even with kChangeWorld.
    for (const Case& c : {Case{1, kChangeWorld | kChangeRebuild, 1, 0}, Case{1, kChangeAttributes, 0, 1},
                          Case{1, 0, 0, 1}, Case{0, kChangeWorld, 0, 0}}) {
        Switch(1, 2, c.changes);
        talk->state = kCCCCStateReady;  // a talk area built and running
        // The counters keep growing over the loop, so each row compares against the values just
        // before its own call.
        const int32_t killAll = particles->m_killAllCalls, trimmed = particles->m_ungroupedKills;
        command->ResetTalk(c.full);
        EXPECT_EQ(particles->m_killAllCalls - killAll, c.killAll) << c.full << " " << c.changes;
        EXPECT_EQ(particles->m_ungroupedKills - trimmed, c.trimmed) << c.full << " " << c.changes;
        if (c.full != 0) { EXPECT_EQ(talk->state, kCCCCStateClosed) << c.changes; }
    }
}

TEST_F(WorldSwitch, TheScenarioPlacementIsAskedOfTheScenarioManagerForARealScenario) {
    // A negative id means no scenario, so nothing may reach the scenario manager. The list must
    // still be empty before the real id is tried.
    command->ApplyScenarioPlacement(-1, 1);
    EXPECT_TRUE(scenarios->m_placementsApplied.empty());
    command->ApplyScenarioPlacement(5 << 16, 1);
    ASSERT_EQ(scenarios->m_placementsApplied.size(), 1u);
    // The scenario id and the second argument arrive unchanged as one pair.
    EXPECT_EQ(scenarios->m_placementsApplied[0], std::make_pair(5 << 16, 1));
}

// A minigame whose readiness the test sets by hand. It starts unready, so a comparison that took
// every live action for ready would fail at the first check.
class UnreadyGame final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
    bool IsReady() override { return ready; }
    bool ready = false;
};

TEST_F(WorldSwitch, AnActionsReadinessIsItsOwnWhereItHasOne) {
    const CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    // The comparison receives just the id and is not handed this object, so it must find the game
    // through the id given to the constructor.
    auto* game = new UnreadyGame(kFirstMinigameActionId, 0, 0, 0);
    EXPECT_FALSE(compare.IsActionReady(kFirstMinigameActionId));
    game->ready = true;
    EXPECT_TRUE(compare.IsActionReady(kFirstMinigameActionId));
    ASSERT_NE(Make<CActionMap>(kActionMapId), nullptr);
    EXPECT_TRUE(compare.IsActionReady(kActionMapId)) << "an action without a readiness of its own is ready";
}

}  // namespace
