// The conversation action's talks from their opening to their end: the gossip row, the people's visibility at the
// end, the sound system's hold, the start's announcement and a smoker in a talk held for its camera.
#include <cmath>
#include <memory>

#include "src/camera/camera_manager.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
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
#include "src/motion/look_solver.h"
#include "src/motion/motion_tables.h"
#include "src/msg/placement_set.h"
#include "src/fighter/fighter.h"
#include "src/wanderer/interest_manager.h"
#include "src/action/action_manager.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_result.h"
#include "src/action/screen_fade.h"
#include "src/action/action_encount_mission.h"
#include "src/action/action_fighter_manager.h"

using msg_test::ConversationAction;

namespace {
TEST_F(ConversationAction, AGossipTalkHasItsPlayerLoadTheGossipRowItsAttributeNames) {
    AddPerson(0x00000501);
    zelk_test::MsgImageSpec spec = Talks(1);
    spec.messages[0].talks[0].attrs = {{53, {4, 0, 0, 0, 0, 0, 0, 0}}};
    const std::string s = zelk_test::write_msg_image(spec);
    std::vector<uint8_t> bytes(s.begin(), s.end());
    ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
    SMsgTalk* talk = reinterpret_cast<SMsgHeader*>(bytes.data())->Message(0)->Talk(0);
    MissionAttributeStandIn = 0;  // the set-up runs at once
    ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, talk, 0), 1);
    ASSERT_NE(conversation->talkPlayer, nullptr);
    EXPECT_EQ(conversation->talkPlayer->snitchRow, 4);
    EXPECT_NE(conversation->talkPlayer->snitchLoader, nullptr);
    conversation->EndTalk();
    MissionAttributeStandIn = 0xFFFFFFFFu;
}
}  // namespace

namespace {
TEST_F(ConversationAction, TheEndOfATalkGivesThePeopleItsEventsListedTheirVisibility) {
    Human* hidden = AddPerson(0x00000501);
    Human* shown = AddPerson(0x00000502);
    shown->SetHidden(0);
    conversation->hiddenIds[0] = 0x501;
    conversation->hiddenStates[0] = 0;
    conversation->hiddenIds[1] = 0x502;
    conversation->hiddenStates[1] = 1;
    conversation->hiddenCount = 2;
    // A talk that asked for a fuller street gives the street its usual crowd back.
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    wanderers->crowdBoost = 1;
    conversation->EndTalk();
    EXPECT_NE(hidden->GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(shown->GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(conversation->hiddenCount, 0u);
    EXPECT_EQ(wanderers->crowdBoost, 0);
    wanderers->DestroyNow();
}
}  // namespace

namespace {
TEST_F(ConversationAction, TheTalkHoldsTheSoundSystemsSwitchOffFromItsFirstPhaseUntilTheHoldRunsOut) {
    auto* sound = new CActionSoundSysManager(kSoundSysManagerActionId, 11, 6, kActionNoParent);
    SMsgTalk talk{};
    conversation->talkRecord = &talk;
    conversation->soundSysFlag = 1;
    conversation->talkPhase = 1;
    conversation->UpdateTalkPhase();
    EXPECT_EQ(sound->m_footstepEnable, 0);
    EXPECT_EQ(conversation->soundSysFlag, 0);
    conversation->SetSoundSysSwitch(1, 0.0f, 0);
    EXPECT_EQ(sound->m_footstepEnable, 1);
    // The end of a talk switches it off for a hold; an unforced switch-on waits for the hold to run out.
    conversation->SetSoundSysSwitch(0, 8.0f, 1);
    conversation->SetSoundSysSwitch(1, 0.0f, 0);
    EXPECT_EQ(sound->m_footstepEnable, 0);
    conversation->SetSoundSysSwitch(1, 0.0f, 1);
    EXPECT_EQ(sound->m_footstepEnable, 1);
    conversation->talkRecord = nullptr;
    conversation->talkPhase = 0;
    if (conversation->stancePause != 0) {
        manager.PushClearRequest();
        conversation->stancePause = 0;
    }
    sound->DestroyNow();
}
}  // namespace

#include "src/entity/translator.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/encounter_chips.h"

namespace {
// A talk opened from its record records its people in the set-up phases; its player announces the start only
// when it binds the loaded talk, so the loiterers the wanderer manager tells find the speaker among the
// talk's people and only the others go home.
TEST_F(ConversationAction, AnOpenedTalkIsAnnouncedOnceItsPeopleAreRecordedSoOnlyOutsidersStopLoitering) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    player.SetPositionRaw({3.0f, 0.0f, 4.0f, 1.0f});
    Human* speaker = AddPerson(0x00000501);
    Human* outsider = AddPerson(0x00000502);
    auto* wanderers = dynamic_cast<CActionWandererManager*>(GetActionById(kWandererManagerActionId));
    if (wanderers == nullptr) wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    wanderers->Update();  // the conversation action is seen: only later starts count
    AIChip_EncountAround* loiterers[2] = {};
    Human* people[2] = {speaker, outsider};
    for (int i = 0; i < 2; ++i) {
        AIChipRunner::SetCurrentOwner(people[i]);
        loiterers[i] = static_cast<AIChip_EncountAround*>(CreateAIChipEncountAround());
        ASSERT_NE(loiterers[i], nullptr);
        loiterers[i]->Begin(10.0f, nullptr);
        people[i]->StartAIChip(loiterers[i]);
    }
    AIChipRunner::SetCurrentOwner(nullptr);
    const zelk_test::MsgImageSpec spec = Talks(1);
    WriteScript(0x501, zelk_test::write_msg_image(spec));
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(spec, bytes);
    ASSERT_NE(image, nullptr);
    MissionAttributeStandIn = 0;  // the set-up phases run at once
    ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1);
    CMsgPlay* talk = conversation->talkPlayer;
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(conversation->m_talkStarts, 0) << "opened, its script not loaded yet";
    for (int i = 0; i < 10 && conversation->m_talkStarts == 0; ++i) Frame();
    ASSERT_EQ(conversation->m_talkStarts, 1);
    ASSERT_EQ(conversation->talkPlayer, talk);
    EXPECT_TRUE(IsCurrentTalkParticipantEntity(0x501)) << "the speaker was recorded before the start was announced";
    EXPECT_FALSE(IsCurrentTalkParticipantEntity(0x502));
    wanderers->Update();
    EXPECT_EQ(loiterers[0]->m_quit, 0) << "the speaker takes part";
    EXPECT_EQ(loiterers[1]->m_quit, 1);
    conversation->EndTalk();
    MissionAttributeStandIn = 0xFFFFFFFFu;
    for (Human* h : people)
        if (auto* t = dynamic_cast<WandererTranslator*>(h->GetTranslator())) t->Release();
    wanderers->DestroyNow();
}
}  // namespace

#include "src/motion/talk_module.h"
#include "src/wanderer/stalker_chip.h"

namespace {
class HandBackSmokerTalk : public TalkModule {
public:
    int32_t IsIdle() override { return 0; }
};
std::vector<int32_t> g_handBackGestures;

// A finished talk held for one more frame while its camera is handed back is finishing: a passer-by smoking
// in it puts out its cigarette in that frame, not once the talk is gone.
TEST_F(ConversationAction, ASmokerInATalkThatHandsItsCameraBackPutsOutItsCigaretteWhileTheTalkIsHeld) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    GetStalkerChipHooks().hasKey = [](Human*, int32_t) { return 1; };
    g_handBackGestures.clear();
    GetStalkerChipHooks().playGesture = [](Human*, int32_t key) { g_handBackGestures.push_back(key); };
    CMsgPlay* player = StartUid(0x123);
    conversation->talkKind = kTalkKindConversation;
    conversation->talkPhase = 7;
    GetTalkState().msgPlay = player;  // what the conversation action's frame publishes while its talk runs
    conversation->CreateTalkCamera();
    cameras->SwitchNow(conversation->talkCameraId, 0);
    Human smoker;
    HandBackSmokerTalk talk;
    uint8_t key[32] = {};
    AttachEntityModule(&smoker, key, kTalkModuleName, &talk);
    AIChipRunner::SetCurrentOwner(&smoker);
    auto* chip = static_cast<AIChip_TalkSmoking*>(CreateAIChipTalkSmoking());
    ASSERT_NE(chip, nullptr);
    chip->Begin(5);
    AIChip* slot = chip;
    AIChipRunner::Step(&slot);
    EXPECT_EQ(g_handBackGestures, (std::vector<int32_t>{314}));
    player->state = 7;  // the talk's player is done
    Frame();
    ASSERT_EQ(conversation->talkPlayer, player) << "held for the hand-back";
    AIChipRunner::SetCurrentOwner(&smoker);
    AIChipRunner::Step(&slot);
    EXPECT_EQ(g_handBackGestures, (std::vector<int32_t>{314, 311}));
    AIChipRunner::ReleaseTree(&slot);
    AIChipRunner::SetCurrentOwner(nullptr);
    smoker.Modules().erase(&talk.m_node);
    GetStalkerChipHooks() = StalkerChipHooks{};
    Frame();
    EXPECT_EQ(conversation->talkPlayer, nullptr);
    conversation->RemoveTalkCamera();
    cameras->Update();
    cameras->DestroyNow();
}
}  // namespace
