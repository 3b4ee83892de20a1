// The conversation action's talk services frame by frame: the entity-switch cooldown, the HUD hiding, the
// switches reaching the entity managers, the smoking break's light, a cancelled talk, the encounter ticker,
// the fade back, the detector cue, the talk light and the battle caption.
#include <cmath>
#include <memory>

#include "src/camera/camera_manager.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "src/effect/body_effect_modules.h"
#include "src/entity/entity_management_method.h"
#include "src/entity/safety_range.h"
#include "src/msg/msg_camera.h"
#include "src/hud/press_notice.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/light_manager/light_manager.h"
#include "src/msg/talk_event.h"
#include "src/motion/talk_module.h"
#include "src/msg/file_ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play_tel.h"
#include "src/msg/talk_state.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/src/msg/commanded_player.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/loadout_save.h"
#include "tests/support/cse_projects.h"
#include "tests/support/hud_layout_writer.h"
#include "tests/support/caption_record_writer.h"
#include "src/hud/start_caption.h"
#include "src/wanderer/turn_chips.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "tests/support/scenario_state_writer.h"
#include "src/msg/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_tables.h"
#include "src/msg/placement_set.h"
#include "src/fighter/fighter.h"
#include "src/action/action_manager.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_result.h"
#include "src/action/screen_fade.h"
#include "src/action/action_encount_mission.h"
#include "src/action/action_fighter_manager.h"
#include "src/file/file_manager.h"
#include "tests/support/stream_fixture.h"
#include "tests/support/bare_conversation.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/mission/scenario_manager.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/recording_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"

namespace {
using msg_test::ConversationAction;
}  // namespace

namespace {

// Applied switches hold talk requests off for ten frames of the conversation's update.
TEST_F(ConversationAction, TheSwitchCooldownLastsTenFrames) {
    stage->m_stageId = 200;
    conversation->StartArea(1);
    conversation->talksEnabled = 1;
    Frame();
    ASSERT_EQ(conversation->state, kCCCCStateReady);
    conversation->switchTrigger = 1;
    Frame();
    EXPECT_EQ(conversation->switchTrigger, 0);
    EXPECT_EQ(conversation->switchCooldown, 10);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(conversation->switchCooldown, 5) << "counted down once a frame";
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(conversation->switchCooldown, 0);
}

}  // namespace

namespace {
// A player whose own test lets a smoking break light up in full.
class SmokeReadyPlayer final : public Fighter {
public:
    int32_t IsSmokeReady() const override { return 1; }
    int32_t TranslatorCommand(int32_t /*index*/, const void* /*parameters*/) override { return 1; }
};

TEST_F(ConversationAction, ATalkHidesTheHudFromItsAttributePhaseToItsEndWithoutUndoingTheActionManagersHiding) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    AddPerson(0x00000501);
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(Talks(1), bytes);
    ASSERT_NE(image, nullptr);
    struct Case {
        const char* name;
        int32_t managerHides;   // the action manager's own hiding held across the talk
        int32_t managerShowsMid;  // the action manager ends its own hiding while the talk runs
    };
    for (const Case& c : {Case{"the talk alone", 0, 0}, Case{"the action manager hides too", 1, 0},
                          Case{"the action manager stops hiding during the talk", 1, 1}}) {
        if (c.managerHides != 0) g_pActionManager->AddHudHide(1);
        MissionAttributeStandIn = 0;  // the set-up runs at once
        ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1) << c.name;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        EXPECT_TRUE(IsFighterManagerLocked()) << c.name;
        if (c.managerShowsMid != 0) {
            g_pActionManager->AddHudHide(0);
            EXPECT_TRUE(IsFighterManagerLocked()) << c.name << ": the talk still hides the HUD";
            conversation->EndTalk();
            EXPECT_FALSE(IsFighterManagerLocked()) << c.name;
            EXPECT_EQ(conversation->hudHideCount, 0) << c.name;
            continue;
        }
        conversation->EndTalk();
        EXPECT_EQ(IsFighterManagerLocked(), c.managerHides != 0) << c.name;
        EXPECT_EQ(conversation->hudHideCount, 0) << c.name;
        if (c.managerHides != 0) g_pActionManager->AddHudHide(0);
        EXPECT_FALSE(IsFighterManagerLocked()) << c.name;
    }
}

// A child manager that records which entity ids it is asked to bring in line, and its whole-list calls.
struct SwitchCall {
    int32_t manager, slot;
    uint32_t id;
    int32_t flag;
    bool operator==(const SwitchCall&) const = default;
};
std::vector<SwitchCall> g_switchCalls;
class SwitchRecordingManager final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    void SyncById(uint32_t id, int32_t flag) override { g_switchCalls.push_back({GetId(), 34, id, flag}); }
    void SyncAll(int32_t flag) override { g_switchCalls.push_back({GetId(), 35, 0, flag}); }
    void SyncDeletions(int32_t flag) override { g_switchCalls.push_back({GetId(), 36, 0, flag}); }
};

TEST_F(ConversationAction, AnEntitySwitchReachesTheWorldsEntityManagersOnTheFrameItsBitIsRaised) {
    stage->m_stageId = 200;
    conversation->StartArea(1);
    conversation->talksEnabled = 1;
    Frame();
    ASSERT_EQ(conversation->state, kCCCCStateReady);
    // The world's managers are recording ones of the same ids (167 stands for one outside the table).
    while (CActionBase* child = conversation->GetFirstChild()) child->DestroyNow();
    for (int32_t id : {28, 29, 30, 31, 32, 35, 40, 112, 160, 167}) new SwitchRecordingManager(id, 10, 2, kCCCCActionId);
    struct Case {
        int32_t id, option;
        std::vector<SwitchCall> want;
    };
    const uint32_t one = 0x06000123u;
    const Case cases[] = {
        {int32_t(one), 0, {{30, 34, one, 0}, {29, 34, one, 0}, {28, 34, one, 0}, {112, 34, one, 0}, {31, 34, one, 1},
                           {32, 34, one, 1}, {35, 34, one, 1}, {40, 34, one, 1}, {160, 34, one, 1}, {167, 34, one, 1}}},
        {int32_t(one), 1, {{30, 34, one, 0}, {29, 34, one, 0}, {28, 34, one, 0}, {112, 34, one, 0}, {31, 34, one, 0},
                           {32, 34, one, 0}, {35, 34, one, 0}, {40, 34, one, 0}, {160, 34, one, 0}, {167, 34, one, 0}}},
        {-1, 0, {{160, 35, 0, 1}, {30, 36, 0, 0}, {29, 36, 0, 0}, {28, 36, 0, 0}, {28, 35, 0, 0}, {29, 35, 0, 0},
                 {30, 35, 0, 0}, {112, 35, 0, 0}, {40, 35, 0, 1}, {31, 35, 0, 1}, {32, 35, 0, 1}, {35, 35, 0, 1}}},
    };
    for (const Case& c : cases) {
        g_switchCalls.clear();
        conversation->AddEntitySwitch(3, c.id, c.option);
        Frame();
        EXPECT_TRUE(g_switchCalls.empty()) << "bit 3 not raised yet: " << c.id;
        conversation->switchTrigger = 1u << 3;
        Frame();
        EXPECT_EQ(g_switchCalls, c.want) << c.id << " option " << c.option;
        EXPECT_EQ(conversation->switchCount, 0u) << "applied, the list is cleared";
    }
    g_switchCalls.clear();
}

TEST_F(ConversationAction, ASmokingBreakLightsUpInFullOnlyWhereNobodyStandsAndThePlayersOwnTestAgrees) {
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    struct Case {
        const char* name;
        bool ready;
        bool crowded;
        int32_t result;
    };
    for (const Case& c : {Case{"ready, free spot", true, false, 6}, Case{"not ready, free spot", false, false, 5},
                          Case{"ready, somebody there", true, true, 2}}) {
        SmokeReadyPlayer ready;
        CommandedPlayer plain;
        Fighter* player = c.ready ? static_cast<Fighter*>(&ready) : &plain;
        zelk_test::TestFighterSlots slots;
        slots.SetPlayer(player);
        auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        // The player stands at the origin among the registered people; a crowded spot has one more there.
        player->SetIdFromValue(0x01000001u);
        registry.RegisterId(player);
        player->SetSpatialKey(HashGridCellOfPosition(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f}));
        registry.SpatialInsert(player);
        Human* standing = c.crowded ? AddPerson(0x06000777u) : nullptr;
        if (standing != nullptr) {
            standing->SetPosition(EntityVec4{0.5f, 0.0f, 0.0f, 1.0f});
            standing->SetSpatialKey(HashGridCellOfPosition(EntityVec4{0.5f, 0.0f, 0.0f, 1.0f}));
            registry.SpatialInsert(standing);
        }
        conversation->OpenSmokingTalk();
        EXPECT_EQ(conversation->smokeResult, c.result) << c.name;
        conversation->EndTalk();
        wanderers->DestroyNow();
        registry.SpatialRemove(player);
        registry.UnregisterId(player);
        if (standing != nullptr) {
            registry.SpatialRemove(standing);
            registry.UnregisterId(standing);
        }
    }
}

TEST_F(ConversationAction, CancellingTheRunningTalkOfOneMessageRaisesTheCancelledTalkFlag) {
    for (uint32_t uid : {0x010200EFu, 0x00000501u}) {
        ClearTalkResultFlagA();
        conversation->talkPlayer = new CMsgPlay(uid, 0);
        conversation->talkKind = kTalkKindConversation;
        conversation->talkPlayer->state = 2;
        conversation->CancelTalk(int32_t(uid));
        EXPECT_EQ(conversation->talkPlayer, nullptr) << "past state 1 the talk ends at once";
        EXPECT_EQ(GetTalkResultFlagA() != 0, uid == 0x010200EFu) << std::hex << uid;
    }
    ClearTalkResultFlagA();
}

TEST_F(ConversationAction, TheTalkTeardownAndASmokingBreakCloseTheEncounterTickerButKeepWhatItShowed) {
    auto* encounter = new CActionEncountMission(140, 14, 2, kActionNoParent);
    for (int pass = 0; pass < 2; ++pass) {
        encounter->ShowText("Tester ahead", 0, 2);
        ASSERT_NE(encounter->title, nullptr);
        if (pass == 0) conversation->TearDownTalk();
        else conversation->OpenSmokingTalk();
        EXPECT_EQ(encounter->title, nullptr) << pass;
        EXPECT_STREQ(encounter->pendingText, "Tester ahead") << pass;
        conversation->EndTalk();
    }
    encounter->DestroyNow();
}

TEST_F(ConversationAction, AStoryTalkThatFadedTheScreenGivesItBackClearOverSixtyFrames) {
    stage->m_stageId = 200;
    conversation->StartArea(1);
    conversation->talksEnabled = 1;
    Frame();
    ASSERT_EQ(conversation->state, kCCCCStateReady);
    struct Case {
        const char* name;
        uint32_t attributes;
        int32_t fadeBlock;
        bool fades;
    };
    for (const Case& c : {Case{"story talk", 1u << 31, 0, true}, Case{"free roam", 0, 0, false},
                          Case{"the script holds the fade", 1u << 30, 1, false}}) {
        ScreenFadeReset();
        ScreenFadeSetAlpha(1.0f);  // the talk left the screen dark
        MissionAttributeStandIn = c.attributes;
        conversation->fadeBlock = c.fadeBlock;
        conversation->talkFadeLevel = 1.0f;
        conversation->talkFadeFrames = 0.0f;
        conversation->EndTalk();
        EXPECT_EQ(ScreenFadeIsActive(), c.fades) << c.name;
        EXPECT_EQ(conversation->talkFadeFrames, c.fades ? 60.0f : 0.0f) << c.name;
        if (c.fades) {
            EXPECT_EQ(conversation->talkFadeLevel, 0.0f);
            Frame();
            EXPECT_LT(conversation->talkFadeFrames, 60.0f) << "counted down by the frame step";
        }
        conversation->fadeBlock = 0;
        conversation->talkFadeLevel = 0.0f;
        conversation->talkFadeFrames = 0.0f;
    }
    MissionAttributeStandIn = 0xFFFFFFFFu;
    ScreenFadeReset();
}
}  // namespace

namespace {
TEST_F(ConversationAction, TheDetectorCueCountsWhileTheMissionRunsNormallyAndRestsWhileItFinishes) {
    stage->m_stageId = 200;
    conversation->StartArea(1);
    conversation->talksEnabled = 1;
    Frame();
    Frame();
    ASSERT_EQ(conversation->state, kCCCCStateReady);
    conversation->talkDbDirty = 0;  // the lists were evaluated: talks may start
    ASSERT_TRUE(conversation->CanStartTalk());
    zelk_test::LoadoutSave save;
    save.Equip(0, 926);
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    Human* target = AddPerson(0x06000321u);
    target->SetPosition(EntityVec4{2.0f, 0.0f, 0.0f, 1.0f});
    conversation->detectorTargetIds[0] = 0x06000321u;
    for (int32_t finishing : {0, 1}) {
        MissionFinishingStandIn = finishing;
        conversation->detectorFlags[0] = 1;
        conversation->detectorTimer = 0.0f;
        conversation->UpdateDetectorCue();
        EXPECT_EQ(conversation->detectorTimer > 0.0f, finishing == 0) << "finishing " << finishing;
    }
    MissionFinishingStandIn = 0;
    conversation->detectorTargetIds[0] = 0;
    conversation->detectorFlags[0] = 0;
}
}  // namespace

namespace {
TEST_F(ConversationAction, TheEndOfATalkSwitchesOffTheLightItsCameraShoneOnItsPeople) {
    auto* lights = new CActLightManager(kLightManagerActionId, 11, 6, kActionNoParent);
    const float eye[3] = {0.0f, 1.6f, -2.0f}, target[3] = {0.0f, 1.4f, 0.0f};
    lights->SetCharaOverrideLight(eye, target, 0.8f);
    auto anyOn = [lights] {
        for (int32_t on : lights->overrideOn)
            if (on != 0) return true;
        return false;
    };
    ASSERT_TRUE(anyOn());
    conversation->EndTalk();
    EXPECT_FALSE(anyOn());
    lights->DestroyNow();
}
}  // namespace

namespace {
TEST_F(ConversationAction, NoTalkStartsWhileTheBattleCaptionPlays) {
    stage->m_stageId = 200;
    conversation->StartArea(1);
    conversation->talksEnabled = 1;
    Frame();
    Frame();
    ASSERT_EQ(conversation->state, kCCCCStateReady);
    conversation->talkDbDirty = 0;  // the lists were evaluated: talks may start
    ASSERT_TRUE(conversation->CanStartTalk());
    zelk_test::CseProjects projects{zelk_test::HudProjectSpecs()};
    auto* caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, nullptr));
    ASSERT_NE(caption, nullptr);
    const std::string file = zelk_test::write_caption_records({{0, 0, "battle", "Fight", "cap_battle"}});
    ASSERT_TRUE(caption->LoadRecords(file.data(), file.size()));
    caption->Start(0);
    for (int i = 0; i < 3 && IsStartCaptionPlaying() == 0; ++i) {
        zelk_test::CseProjects::Pump();
        caption->Update();
        zelk_test::CseProjects::Frames(1);
    }
    ASSERT_EQ(IsStartCaptionPlaying(), 1);
    EXPECT_FALSE(conversation->CanStartTalk());
    EXPECT_TRUE(conversation->CanStartTalkAnyState()) << "the any-state test leaves the caption out";
    caption->DestroyNow();
    EXPECT_TRUE(conversation->CanStartTalk());
}
}  // namespace

namespace {
// The end of a talk that leads into an encounter scenario's fight: the player leaves the talk ready for it and
// his face is let go, even though the talk's events hold the scene; in a mission fight his hands' things
// take their poses again. Any other talk that holds the scene keeps the face held.
TEST_F(ConversationAction, AnEncounterScenariosTalkLetsThePlayersFaceGoAtItsEnd) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    auto* emotion = EnsureEntityModule<HumanTalkEmotion>(&player, kHumanTalkEmotionName);
    ASSERT_NE(emotion, nullptr);
    AddPerson(0x00000501);
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(Talks(1), bytes);
    ASSERT_NE(image, nullptr);
    CScenarioManager scenarios;
    CScenarioManager* savedScenarios = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    struct Case {
        const char* name;
        int32_t p35;         // 1: an encounter scenario (kind 1, parameter 28 is 1)
        uint32_t attributes;  // the mission's attribute word while the talk ends
        bool faceFree;
        uint32_t handRefreshes;
    };
    const Case cases[] = {{"an encounter scenario", 1, 0, true, 0},
                          {"an encounter scenario in a mission fight", 1, 1u << 30, true, 1},
                          {"an ordinary scenario", 0, 0, false, 0}};
    for (const Case& c : cases) {
        CScenarioManager::Group group;
        group.scenarios.resize(1);
        group.scenarios[0].kind = 1;
        group.scenarios[0].ints = {{28, 1}, {35, c.p35}};
        scenarios.m_groups = {group};
        scenarios.m_currentScenario = 0;
        player.handRefreshes[0] = player.handRefreshes[1] = 0;
        MissionAttributeStandIn = 0;  // the set-up runs at once
        ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1) << c.name;
        ASSERT_NE(conversation->talkPlayer, nullptr);
        ASSERT_NE(emotion->flags & HumanTalkEmotion::kHold, 0u) << c.name << ": the talk holds his face";
        ASSERT_TRUE(player.IsInTalkState()) << c.name;
        conversation->talkPlayer->holdFlagsA = 1;  // the talk's events led into a battle
        MissionAttributeStandIn = c.attributes;
        conversation->EndTalk();
        EXPECT_EQ((emotion->flags & HumanTalkEmotion::kHold) == 0, c.faceFree) << c.name;
        EXPECT_FALSE(player.IsInTalkState()) << c.name;
        EXPECT_EQ(player.talkReturnState, 1) << c.name << ": not stood down";
        EXPECT_EQ(player.handRefreshes[0], c.handRefreshes) << c.name;
        EXPECT_EQ(player.handRefreshes[1], c.handRefreshes) << c.name;
        emotion->SetHold(false);
    }
    MissionAttributeStandIn = 0xFFFFFFFFu;
    g_pScenarioManager = savedScenarios;
    RemoveEntityModule(&player, kHumanTalkEmotionName);
}

// The end of a talk gives the player the action set of his stance back (a heavy build on motion bank 23 walks
// in set 14), whatever the talk set in its pose; only a talk that leads into an encounter scenario's fight
// puts his motion's ground adjustment on the fine step.
TEST_F(ConversationAction, ATalksEndGivesThePlayerHisStancesSetAndAFightsTalkTheFineGroundStep) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    player.m_motion = new Motion::HumanMotion(&player, 23);
    MotionModule module;
    module.Attach(&player, player.m_motion);
    if (player.m_humanDraw == nullptr) player.m_humanDraw = new CHumanDraw();  // the fighter may have made one
    player.m_humanDraw->m_flags |= 0x20000;  // a heavy build
    uint8_t key[32] = {};
    AttachEntityModule(&player, key, kMotionModuleName, &module);
    AddPerson(0x00000501);
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(Talks(1), bytes);
    ASSERT_NE(image, nullptr);
    CScenarioManager scenarios;
    CScenarioManager* savedScenarios = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    struct Case {
        const char* name;
        int32_t p35;  // 1: an encounter scenario (kind 1, parameter 28 is 1)
        bool fineStep;
    };
    for (const Case& c : {Case{"an ordinary scenario", 0, false}, Case{"an encounter scenario", 1, true}}) {
        CScenarioManager::Group group;
        group.scenarios.resize(1);
        group.scenarios[0].kind = 1;
        group.scenarios[0].ints = {{28, 1}, {35, c.p35}};
        scenarios.m_groups = {group};
        scenarios.m_currentScenario = 0;
        player.m_motion->optionFlags = 0;
        MissionAttributeStandIn = 0;  // the set-up runs at once
        ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1) << c.name;
        ASSERT_TRUE(player.IsInTalkState()) << c.name;
        player.m_motion->actionSet = 7;  // the talk's own set
        conversation->EndTalk();
        EXPECT_EQ(player.m_motion->actionSet, 14) << c.name;
        EXPECT_EQ((player.m_motion->optionFlags & Motion::kOptionGroundAdjustFine) != 0, c.fineStep) << c.name;
    }
    MissionAttributeStandIn = 0xFFFFFFFFu;
    g_pScenarioManager = savedScenarios;
    player.Modules().erase(&module.m_node);
    delete player.m_motion;
    player.m_motion = nullptr;
}

// The end of a fight's talk restarts the player's motion out of position mode 1 when he stands in action set
// 2180; in any other set, or after an ordinary talk, his motion is left as it is.
TEST_F(ConversationAction, AFightsTalkEndRestartsThePlayersMotionOutOfPositionModeOneInSet2180) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    player.m_motion = new Motion::HumanMotion(&player, 23);
    AddPerson(0x00000501);
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(Talks(1), bytes);
    ASSERT_NE(image, nullptr);
    CScenarioManager scenarios;
    CScenarioManager* savedScenarios = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    struct Case {
        int32_t p35;  // 1: an encounter scenario (kind 1, parameter 28 is 1)
        int32_t actionSet;
        int32_t positionMode;  // after the end, from 3
        bool restarted;
    };
    for (const Case& c : {Case{1, 2180, 2, true}, Case{1, 2181, 3, false}, Case{0, 2180, 3, false}}) {
        CScenarioManager::Group group;
        group.scenarios.resize(1);
        group.scenarios[0].kind = 1;
        group.scenarios[0].ints = {{28, 1}, {35, c.p35}};
        scenarios.m_groups = {group};
        scenarios.m_currentScenario = 0;
        MissionAttributeStandIn = 0;  // the set-up runs at once
        ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1);
        player.m_motion->actionSet = c.actionSet;
        player.m_motion->SetPositionMode(3);
        player.m_motion->current.id = 40;
        player.m_motion->pendingId = 0;
        player.m_motion->requestFlags = 0;
        conversation->EndTalk();
        EXPECT_EQ(player.m_motion->positionMode, c.positionMode) << c.p35 << " " << c.actionSet;
        EXPECT_EQ(player.m_motion->pendingId == 40 && (player.m_motion->requestFlags & Motion::kRequestCut) != 0, c.restarted)
            << c.p35 << " " << c.actionSet;
    }
    MissionAttributeStandIn = 0xFFFFFFFFu;
    g_pScenarioManager = savedScenarios;
    delete player.m_motion;
    player.m_motion = nullptr;
}

// A heat action's wind-down holds the talks back through the conversation action: its follow-up number picks
// pause hook B (8003, 8004, 31000) or A (any other, not on a seamless exit), and the street encounters wait.
TEST_F(ConversationAction, AHeatActionsWindDownHoldsTheTalksBackByItsFollowUpNumber) {
    struct Case {
        const char* name;
        int32_t archiveNo;
        uint32_t flags;
        int32_t seamless;
        int32_t hookA, hookB;
    };
    const Case cases[] = {{"8003", 8003, kHActEntryFollowUpArchive, 0, 0, 1},
                          {"31000", 31000, kHActEntryFollowUpArchive, 0, 0, 1},
                          {"another number", 9000, kHActEntryFollowUpArchive, 0, 1, 0},
                          {"another number, seamless exit", 9000, kHActEntryFollowUpArchive, 1, 0, 0},
                          {"no follow-up number", 9000, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "tester";
        e.archiveNo = c.archiveNo;
        e.kind = 2;
        e.flags = c.flags;
        spec.entries.push_back(e);
        std::string table = zelk_test::write_hact_table(spec);
        auto* manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, table)) << c.name;
        conversation->encounterDelay = 0.0f;
        manager->m_entryIndex = 0;
        manager->EnterLoadState();
        // The heat action's archive is not there: its load ends (failed) before the heat action winds down.
        if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
        ASSERT_NE(manager->m_playData, nullptr) << c.name;
        manager->m_seamlessExit = c.seamless;
        manager->EnterFinishState();
        manager->m_nextState = eHActFinish;
        manager->UpdateFinishState();
        EXPECT_EQ(manager->m_nextState, eHActIdle) << c.name;
        EXPECT_EQ(conversation->pauseRequestA, c.hookA) << c.name;
        EXPECT_EQ(conversation->pauseRequestB, c.hookB) << c.name;
        EXPECT_EQ(conversation->encounterDelay, 60.0f) << c.name;
        delete manager;
        conversation->ReleasePauseA();
        conversation->ReleasePauseB();
    }
}
}  // namespace

namespace {
// A voiced step waits for its line on the voice set the talk opened, through the talk's frame step; without a
// sound output the set has no ports, so the line can never play and lets the step go on the first frame.
TEST_F(ConversationAction, AVoicedStepsLineThatCannotPlayLetsTheStepGoAtOnce) {
    zelk_test::MsgImageSpec spec = Talks(1);
    spec.names = {"set_a/line01"};
    CMsgPlay* p = Start(spec);
    ASSERT_TRUE(RunUntil(p, 6));
    ASSERT_EQ(conversation->talkPlayer, p);
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(spec, bytes);
    ASSERT_NE(image, nullptr);
    conversation->ApplyVoiceAttribute(image, 0);  // the talk's voice set (its attribute 52)
    ASSERT_EQ(conversation->voicesPrepared, 1);
    conversation->StartTalkVoice("bin/sound/voice_adv/set_a/line01.ahx");
    EXPECT_EQ(conversation->m_voicePlaying, 0) << "not playing before the set has it ready";
    EXPECT_EQ(conversation->m_voiceDone, 0);
    Frame();
    ASSERT_EQ(conversation->talkPlayer, p) << "the talk still runs";
    EXPECT_EQ(conversation->m_voicePlaying, 0);
    EXPECT_EQ(conversation->m_voiceDone, 1);
    conversation->EndTalk();
    EXPECT_EQ(conversation->voicesPrepared, 0);
}

// The same line with a sound output: the voice set prepares it, the talk plays it when it is ready, and when
// it has played out the step sees it end (not playing) and then finished.
class ConversationVoice : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/adv_voice_talk/line01.adx", 500);
        snd_stream::Start(snd_stream::kConfigNormal);
        g_pActionManager = &actions;
        conversation = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(conversation, nullptr);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = nullptr;
        StreamTest::TearDown();
    }
    CActionManager actions;
    CCCC* conversation = nullptr;
};

TEST_F(ConversationVoice, ALineIsPlayedWhenItsSetHasItReadyAndEndsTheStepsVoiceWhenItHasPlayedOut) {
    conversation->StartTalkVoices(1, "set_a");
    // The talk started the set's controller: its lines are the set's own stream files.
    CSndADVVoiceTalkControler& voices = GetAdvVoiceTalk();
    conversation->AddTalkVoice("set_a/line01");
    conversation->StartTalkVoice("bin/sound/voice_adv/set_a/line01.ahx");
    int frames = 0;
    for (; frames < 10 && conversation->m_voicePlaying == 0; ++frames) {
        StreamFrames(1);
        conversation->UpdateTalkVoice();
    }
    ASSERT_EQ(conversation->m_voicePlaying, 1) << "the prepared line plays";
    EXPECT_EQ(voices.IsStarted(), 1);
    EXPECT_EQ(conversation->m_voiceDone, 0);
    for (frames = 0; frames < 120 && conversation->m_voicePlaying != 0; ++frames) {
        StreamFrames(1);
        conversation->UpdateTalkVoice();
    }
    EXPECT_EQ(conversation->m_voicePlaying, 0) << "it played out";
    EXPECT_EQ(conversation->m_voiceDone, 0) << "the step reveals its text on this frame";
    conversation->UpdateTalkVoice();
    EXPECT_EQ(conversation->m_voiceDone, 1);
    conversation->StopTalkVoices();
}

// A line whose file is not there never gets ready: it holds its step for 300 frames and then lets it go.
TEST_F(ConversationVoice, ALineThatNeverGetsReadyLetsItsStepGoAfterThreeHundredFrames) {
    conversation->StartTalkVoices(1, "set_a");
    conversation->StartTalkVoice("bin/sound/voice_adv/set_a/missing.ahx");
    int frames = 0;
    for (; frames < 400 && conversation->m_voiceDone == 0; ++frames) {
        EXPECT_EQ(conversation->m_voicePlaying, 0) << frames;
        StreamFrames(1);
        conversation->UpdateTalkVoice();
    }
    EXPECT_EQ(conversation->m_voiceDone, 1);
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 302);
    conversation->StopTalkVoices();
}

// While the line plays, the speaker's mouth follows its loudness: open at a tenth of full level, shut in a
// silence.
TEST_F(ConversationVoice, TheSpeakersMouthFollowsThePlayingLinesLoudness) {
    conversation->StartTalkVoices(1, "set_a");
    CSndADVVoiceTalkControler& voices = GetAdvVoiceTalk();
    conversation->AddTalkVoice("set_a/line01");
    conversation->StartTalkVoice("bin/sound/voice_adv/set_a/line01.ahx");
    for (int i = 0; i < 10 && conversation->m_voicePlaying == 0; ++i) {
        StreamFrames(1);
        conversation->UpdateTalkVoice();
    }
    ASSERT_EQ(conversation->m_voicePlaying, 1);
    CMsgPlay player(0x123, 0);
    player.emotionEnabled = 1;
    struct Case {
        int16_t sample;
        int32_t mouth;
    };
    for (const Case& c : {Case{3277, 1}, Case{0, 0}, Case{16000, 1}}) {
        ASSERT_TRUE(plat::sound::control().feed_samples(voices.GetPort(voices.GetCurrentIndex())->GetKitPlayer(), {{c.sample}}));
        UpdateTypingAndMouth(&player, player.revealed);
        EXPECT_EQ(player.mouthState, c.mouth) << c.sample;
    }
    conversation->StopTalkVoices();
}
}  // namespace

namespace {
// The people of a talk hold still in their motions while they take part: the talk's set-up raises the talk
// bits of the speaker's motion and the end of the talk lowers them again.
TEST_F(ConversationAction, TheSpeakersMotionCarriesTheTalkBitsFromTheSetUpToTheEnd) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    Human* speaker = AddPerson(0x00000501);
    Motion::HumanMotion motion(speaker, 41);
    speaker->m_motion = &motion;
    constexpr uint32_t kTalkBits = (1u << 26) | (1u << 27);
    motion.optionFlags &= ~kTalkBits;
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(Talks(1), bytes);
    ASSERT_NE(image, nullptr);
    MissionAttributeStandIn = 0;  // the set-up runs at once
    ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1);
    MissionAttributeStandIn = 0xFFFFFFFFu;
    ASSERT_TRUE(conversation->IsTalkParticipant(0x501));
    EXPECT_EQ(motion.optionFlags & kTalkBits, kTalkBits);
    conversation->EndTalk();
    EXPECT_FALSE(conversation->IsTalkParticipant(0x501));
    EXPECT_EQ(motion.optionFlags & kTalkBits, 0u);
    speaker->m_motion = nullptr;
}
}  // namespace

namespace {
// A talk that ends a staged street scene (attribute 47 with 1) gives its speaker a clean face: the body-damage
// look the fight left goes. Another talk leaves it.
TEST_F(ConversationAction, TheTalkThatEndsAStagedSceneTakesTheFightOffItsSpeakersFace) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    Human* speaker = AddPerson(0x00000501);
    struct Case {
        const char* name;
        std::vector<zelk_test::MsgAttrSpec> attrs;
        bool lookGone;
    };
    const Case cases[] = {{"the scene's end", {{47, {0, 0, 0, 1, 0, 0, 0, 0}}}, true}, {"an ordinary talk", {}, false}};
    for (const Case& c : cases) {
        ASSERT_NE(EnsureEntityModule<HumanBodyDamage>(speaker, kHumanBodyDamageName), nullptr) << c.name;
        zelk_test::MsgImageSpec spec = Talks(1);
        spec.messages[0].talks[0].attrs = c.attrs;
        std::vector<uint8_t> bytes;
        SMsgHeader* image = Converted(spec, bytes);
        ASSERT_NE(image, nullptr) << c.name;
        MissionAttributeStandIn = 0;  // the set-up runs at once
        ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1) << c.name;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        EXPECT_EQ(FindEntityModule(speaker, kHumanBodyDamageName) == nullptr, c.lookGone) << c.name;
        conversation->EndTalk();
        RemoveEntityModule(speaker, kHumanBodyDamageName);
    }
}
}  // namespace

namespace {
// A talk's camera key attributes, in order: a key (mode 1) queues a move to the image's points; mode 0 puts
// the camera back on its own placement, so the keys queued before it go.
TEST_F(ConversationAction, ACameraKeyOfModeZeroClearsTheKeysQueuedBeforeIt) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    AddPerson(0x00000501);
    const zelk_test::MsgAttrSpec key{43, {1, 0, 0, 30, 0, 0, 0, 1}};  // curve 0, 30 frames, eye point 0, target 1
    const zelk_test::MsgAttrSpec own{43, {0, 0, 0, 0, 0, 0, 0, 0}};
    struct Case {
        const char* name;
        std::vector<zelk_test::MsgAttrSpec> attrs;
        bool keys;
    };
    const Case cases[] = {{"a key", {key}, true}, {"a key, then the camera's own placement", {key, own}, false}};
    for (const Case& c : cases) {
        zelk_test::MsgImageSpec spec = Talks(1);
        spec.messages[0].talks[0].attrs = c.attrs;
        spec.table = {0x40A00000u, 0x3FC00000u, 0x40A00000u, 0, 0, 0x3FC00000u, 0, 0};  // (5, 1.5, 5), (0, 1.5, 0)
        std::vector<uint8_t> bytes;
        SMsgHeader* image = Converted(spec, bytes);
        ASSERT_NE(image, nullptr) << c.name;
        WandererTalkEntry node;  // the speaker's entry: its image holds the points
        node.image = image;
        MissionAttributeStandIn = 0;  // the set-up runs at once
        ASSERT_EQ(conversation->OpenTalk(&node, 0x501, 0, image->Message(0)->Talk(0), 0), 1) << c.name;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        ASSERT_NE(conversation->talkCamera, nullptr) << c.name;
        EXPECT_EQ(conversation->talkCamera->HasKeyPair(), c.keys) << c.name;
        conversation->EndTalk();
        cameras->Update();
    }
}
}  // namespace

namespace {
// A person's skeleton in these tests: the neck stands half a metre above the feet.
const Motion::HumanMotion* g_neckOf = nullptr;
bool NeckHalfAMetreUp(Motion::HumanMotion* motion, int32_t, float out[4]) {
    if (motion != g_neckOf) return false;
    const EntityVec4 at = motion->owner->CurrentPosition();
    out[0] = at.x, out[1] = at.y + 0.5f, out[2] = at.z, out[3] = 1.0f;
    return true;
}

// The name over a person hangs from his reference point (his neck), lifted by 0.7 and by its height step; it
// is printed wherever he stands in front of the camera and on the screen, and not for a person behind the
// camera (whose point the projection mirrors onto the screen) or beside the view.
TEST_F(ConversationAction, ATalkMarkerIsDrawnOverThePersonsReferencePointWhenHeIsInView) {
    zelk_test::recording_context rc;
    // A camera at (0, 0, 5) looking at the origin, a right angle wide and high.
    const int32_t rect[4] = {0, 0, 1280, 720};
    vqd::gs_set_viewport(rect);
    vqd::gs_set_perspective_radians(1.57079633f, 0.1f, 1000.0f, 1.0f);
    const float eye[3] = {0, 0, 5}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, target, up);
    vqd::render_transform_block& t = rc.context()->transform;
    t.screen_size_2d = {{1280.0f, 720.0f, 0.0f, 0.0f}};
    t.viewport_origin = {};
    Human* person = AddPerson(0x00000501);
    Motion::HumanMotion motion(person, 41);
    person->m_motion = &motion;
    g_neckOf = &motion;
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneWorldPosition = NeckHalfAMetreUp;
    conversation->markers[0] = CCCC::TalkMarker{0x501, "Kaz", 3.0f, 1.0f, 5};
    conversation->markerCount = 1;
    struct Case {
        const char* name;
        EntityVec4 feet;  // the marker hangs 1.25 above them (neck 0.5, then 0.7 and 0.05)
        bool drawn;
        int32_t x, y;
    } cases[] = {
        {"five metres in front", {0.0f, -1.0f, 0.0f, 1.0f}, true, 640, 342},  // y 0.25 at 5 m: 360 - 360 x 0.05
        {"fifty metres in front, to the right", {25.0f, -1.0f, -45.0f, 1.0f}, true, 960, 358},
        {"five metres behind", {0.0f, -1.0f, 10.0f, 1.0f}, false, 0, 0},
        {"in front but beside the view", {10.0f, -1.0f, 0.0f, 1.0f}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        person->SetPositionRaw(c.feet);
        font.m_lastText[0] = 0;
        const int32_t prints = font.m_prints;
        conversation->Draw();
        if (!c.drawn) {
            EXPECT_EQ(font.m_prints, prints);
            continue;
        }
        EXPECT_STREQ(font.m_lastText, "Kaz");
        EXPECT_NEAR(font.m_lastX, c.x, 1);
        EXPECT_NEAR(font.m_lastY, c.y, 1);
    }
    conversation->markerCount = 0;
    g_HumanMotionServices = saved;
    person->m_motion = nullptr;
    g_neckOf = nullptr;
}

// Tearing the talk side down (here by stopping the area) destroys the balloons without running their ends:
// the talk a balloon showed stays shown.
TEST_F(ConversationAction, StoppingTheAreaDestroysABalloonAndItsTalkStaysShown) {
    AddPerson(0x00000501);
    zelk_test::MsgImageSpec spec = zelk_test::one_talk_image({{"over here", -1, {}}});
    spec.messages[0].talks[0].fields[0] = 1;  // kind 1: a balloon
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(spec, bytes);
    ASSERT_NE(image, nullptr);
    SMsgTalk* talk = image->Message(0)->Talk(0);
    EXPECT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, talk, 0), 0);
    ASSERT_EQ(GetMsgTalkField(talk, 17), 1);
    int32_t open = 0;
    for (const CCCC::PopupSlot& s : conversation->popupSlots) open += s.popup != nullptr ? 1 : 0;
    ASSERT_EQ(open, 1);
    conversation->StopArea();
    for (const CCCC::PopupSlot& s : conversation->popupSlots) EXPECT_EQ(s.popup, nullptr);
    EXPECT_EQ(GetMsgTalkField(talk, 17), 1) << "no end ran";
}
}  // namespace

namespace {
// A person who joins a talk has his motion frozen for it and gets the in-talk placement bit (unless his flag
// 25 keeps that word as it is); when the talk ends his motion freeze is what it was before.
TEST_F(ConversationAction, ATalkFreezesAPersonsMotionAndTheEndGivesBackTheFreezeHeHad) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    constexpr uint32_t kFreeze = 1u << 20, kCopy = 1u << 21, kKeepWord = 1u << 25, kInTalkBit = 1u << 11;
    struct Case {
        uint32_t flags;
        bool inTalkBit;
    };
    const Case cases[] = {{0, true}, {kFreeze, true}, {kKeepWord, false}, {kCopy, true}};
    for (const Case& c : cases) {
        humans.clear();
        Human* speaker = AddPerson(0x00000501);
        speaker->SetFlags(speaker->GetFlags() | c.flags);
        const uint32_t before = speaker->GetFlags();
        zelk_test::MsgImageSpec spec = Talks(1);
        std::vector<uint8_t> bytes;
        SMsgHeader* image = Converted(spec, bytes);
        ASSERT_NE(image, nullptr);
        WandererTalkEntry node;
        node.image = image;
        MissionAttributeStandIn = 0;  // the set-up runs at once
        ASSERT_EQ(conversation->OpenTalk(&node, 0x501, 0, image->Message(0)->Talk(0), 0), 1) << c.flags;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        ASSERT_NE(conversation->FindTalkParticipant(0x501), nullptr) << c.flags;
        EXPECT_NE(speaker->GetFlags() & kFreeze, 0u) << c.flags;
        EXPECT_EQ((speaker->GetFlags() & kCopy) != 0, (c.flags & kFreeze) != 0) << c.flags;
        EXPECT_EQ((speaker->m_placementFlags & kInTalkBit) != 0, c.inTalkBit) << c.flags;
        conversation->EndTalk();
        EXPECT_EQ(speaker->GetFlags() & kFreeze, before & kFreeze) << c.flags;
    }
}
}  // namespace
