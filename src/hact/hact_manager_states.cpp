// The heat-action manager's load, set-up, play, close and finish states: one heat action from its archive
// request to the hand-back of the fighters and the camera.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"

#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/sound_helpers.h"
#include "src/camera/camera_manager.h"
#include "src/effect/blood_manager.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/track_manager.h"
#include "src/fighter/fighter.h"
#include "src/file/file_base.h"
#include "src/file/file_hact.h"
#include "src/file/file_archive_kinds.h"
#include "src/file/file_hact_archive.h"
#include "src/action/action_soundsys_manager.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/team_wall.h"
#include "src/hact/hact_counter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/human_render.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_search.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_table.h"
#include "src/hud/press_notice.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/motion/human_motion.h"
#include "src/msg/scenario_state.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/file/file_stream_preload_list.h"
#include "src/action/action_sound_bgm_manager.h"

namespace {
namespace hact_manager_states {

constexpr float kClockStartFrame = -1.1920929e-7f;
constexpr uint32_t kClearedOnLoad = (1u << 16) | (1u << 19) | (1u << 20) | (1u << 21) | (1u << 30);
constexpr uint32_t kKind6Playing = 1u << 13;
// The stream that plays through a heat action whose row has the stage-switches flag.
constexpr const char* kHeatStreamPath = "data/sound/stream/tenkeibgm_nounai.adx";
constexpr int32_t kHeatStreamVolume = 100;
constexpr int32_t kHeatStreamFadeOut = 10;
constexpr int32_t kStreamSwitchFrames = 10;
constexpr uint32_t kSoundHeap = 7;
// The particle sources of a heat action's archive: their owner group (unloaded after the heat action) and heap.
constexpr uint8_t kParticleOwner = 15;
constexpr uint32_t kParticleHeap = 9;

// The stream system is between two configurations. Without a running stream system there is nothing to
// wait for, so a game without streams still plays its heat actions.
bool StreamsSwitching() {
    const int32_t state = snd_stream::State().state;
    return state == snd_stream::kInitializing || state == snd_stream::kFinalizing;
}

bool EntryHasStream(const CHActPlayData* play) {
    const HActEntry* entry = play != nullptr ? play->GetEntry() : nullptr;
    return entry != nullptr && (entry->flags & kHActEntryStageSwitches) != 0;
}

template <typename Fn>
void ForEachModule(CActionHActManager* manager, Fn&& fn) {
    for (CHActInterface* m = manager->GetFirstInterface(); m != nullptr; m = m->next) {
        auto* module = dynamic_cast<CHActInterfaceFighter*>(m);
        if (module != nullptr) fn(module);
    }
}

// Swaps a big-endian buffer of u32 words in place (whole words only).
void SwapWords(uint8_t* data, uint32_t size) {
    for (uint32_t i = 0; i + 4 <= size; i += 4) {
        const uint8_t a = data[i], b = data[i + 1];
        data[i] = data[i + 3];
        data[i + 1] = data[i + 2];
        data[i + 2] = b;
        data[i + 3] = a;
    }
}

}  // namespace hact_manager_states
}  // namespace

// ---- Helpers ----

bool CActionHActManager::CutPassed() const {
    const uint32_t* cuts = nullptr;
    uint32_t count = 0;
    GetCutList(&cuts, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const float m = static_cast<float>(cuts[i]) * 0.1f;
        if (m_clockPrevious < m && m <= m_clockCurrent) return true;
    }
    return false;
}

bool CActionHActManager::IsCutFrame(float x) const {
    if (std::floor(x) == x) return false;
    const uint32_t* cuts = nullptr;
    uint32_t count = 0;
    GetCutList(&cuts, &count);
    for (uint32_t i = 0; i < count; ++i)
        if (std::round(static_cast<float>(cuts[i]) * 0.1f) == std::ceil(x)) return true;
    return false;
}

void CActionHActManager::GetCutList(const uint32_t** cuts, uint32_t* count) const {
    *cuts = nullptr;
    *count = 0;
    if (m_cutData == nullptr || m_cutData->result != 1 || m_cutData->buffer == nullptr) return;
    *cuts = static_cast<const uint32_t*>(m_cutData->buffer);
    *count = m_cutData->size / 4;
}

void CActionHActManager::UpdateSpeedMusic() {
    CActionSoundBGMManager* bgm = GetBgmManager();
    if (bgm == nullptr || m_playData == nullptr) return;
    const HActEntry* entry = m_playData->GetEntry();
    if (entry == nullptr || (entry->flags & 0x400000u) != 0) return;
    // The factors are relative to the normal speed (1.0): speed x fps / 30.
    const float fps = m_playData->framesPerSecond > 0.0f ? m_playData->framesPerSecond : 60.0f;
    const float p = m_playData->previousSpeed * fps / 30.0f, c = m_playData->speed * fps / 30.0f;
    // The music's slowed mode is its reverb: switched on as the play slows, following the rate while it stays
    // slow, and off again at normal speed.
    if (p >= 1.0f && c < 1.0f) {
        m_musicSlowed = 1;
        m_musicFactor = c;
        ++m_musicSlowSwitches;
        bgm->BeginReverb();
        bgm->SetReverbAmount(c);
    } else if (p < 1.0f && c < 1.0f) {
        m_musicFactor = c;
        bgm->SetReverbAmount(c);
    } else if (p < 1.0f && c >= 1.0f) {
        m_musicSlowed = 0;
        m_musicFactor = 1.0f;
        ++m_musicNormalSwitches;
        bgm->EndReverb();
    }
}

void CActionHActManager::DestroyPlayData() {
    delete m_playData;
    m_playData = nullptr;
}

// ---- State 1: load ----

void CActionHActManager::EnterLoadState() {
    const HActEntry* entry = m_resources != nullptr ? m_resources->GetEntry(m_entryIndex) : nullptr;
    if (entry != nullptr) m_resources->RequestArchive(entry->archiveNo);
    // The whole clock starts again: a next frame left at the end of the heat action before would have this
    // one past its end at once.
    m_clockCurrent = m_clockNext = 0.0f;
    m_clockPrevious = hact_manager_states::kClockStartFrame;
    m_flags &= ~hact_manager_states::kClearedOnLoad;
    m_chainName[0] = '\0';
    // A camera a chained heat action left running stays the camera manager's; its record is about to go.
    DetachCamera();
    m_seamlessExit = 0;
    hact_manager_states::ForEachModule(this, [](CHActInterfaceFighter* module) {
        if (module->setup == nullptr) return;
        module->setup->entry = -1;
        module->setup->flags = 0;
        module->setup->stateWord = 1;
    });
    DestroyPlayData();
    // The play data lives only as long as the heat action: it comes from the temporary heap.
    const bool pushed = vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0) != vqd::kHeapFail;
    m_playData = new CHActPlayData(static_cast<uint32_t>(m_entryIndex), m_actorSlots, this);
    if (pushed) vqd::heap_pop_category();
    if (entry != nullptr && entry->kind == 6) m_flags |= hact_manager_states::kKind6Playing;
    else m_flags &= ~hact_manager_states::kKind6Playing;
    m_playData->ResetFighters();
    NotifyAllFighters();
}

void CActionHActManager::UpdateLoadState() {
    RefreshFighters();
    const HActEntry* entry = m_playData != nullptr ? m_playData->GetEntry() : nullptr;
    // Without a row there is nothing to wait for: the set-up finds an empty heat action and plays it out.
    if (entry == nullptr || m_resources == nullptr || m_resources->IsArchiveLoaded(entry->archiveNo) != 0)
        m_nextState = eHActSetup;
}

// ---- State 2: set-up ----

void CActionHActManager::EnterSetupState() {
    if (m_playData == nullptr) return;
    CHActPlayData& play = *m_playData;
    const int32_t archiveNo = play.GetArchiveNo();
    char folder[64];  // "data/hact/hact_all/" and the number
    FormatHActArchivePath(folder, sizeof folder, archiveNo);
    HActArchiveSlot* slot = play.GetArchive();
    // The cached archive mounts itself again when it was let go of since it loaded.
    if (slot != nullptr && slot->loader != nullptr && slot->loader->mountHandle == 0) slot->loader->OnMounted();
    char path[260];
    std::snprintf(path, sizeof path, "%s/hact_tev.bin", folder);
    delete play.eventFile;
    play.eventFile = new CFileHActTev(path, 12);
    play.eventFile->WaitLoaded();
    if (play.eventFile->data != nullptr) play.SetEventData(play.eventFile->data, play.eventFile->size);

    if (slot != nullptr && slot->loader != nullptr && slot->loader->HasParticles()) {
        // The particle sources register themselves as the pack loads; the loader has done its work then.
        std::snprintf(path, sizeof path, "%s/ptc.par", folder);
        auto* particles = new CFileArchivePtc(hact_manager_states::kParticleOwner, path,
                                              hact_manager_states::kParticleHeap, nullptr, kFileLoadAlloc);
        particles->WaitLoaded();
        delete particles;
    }
    if (slot != nullptr && slot->loader != nullptr && slot->loader->HasCutData()) {
        std::snprintf(path, sizeof path, "%s/cutdata.bin", folder);
        delete m_cutData;
        m_cutData = new CFileBase(path, 12, kFileLoadAlloc, 0);
        m_cutData->WaitLoaded();
        if (m_cutData->result == 1 && m_cutData->buffer != nullptr)
            hact_manager_states::SwapWords(static_cast<uint8_t*>(m_cutData->buffer), m_cutData->size);
    }
    GetCutList(&play.cutList, &play.cutCount);
    play.noSkip = m_noSkip;

    play.SuppressParticles();
    play.RememberFighterPlaces();
    play.PlaceOrigin();
    play.FlagBystandersInArea();
    play.SetBystandersActive(0);
    play.DisableWanderersInArea();
    play.SetMotionEffectFlags();
    play.SetInterfaceStates();
    play.PrepareActorWeapons();
    play.CollectAreaObjects();
    play.UseRangeObject();
    play.HideListedObjects();
    play.ParkOtherObjects();
    play.SwitchStagePart(0);
    play.SetActorsBusy(0);
    play.SetLightOverride(1);
    play.CreateSkipPrompt();
    play.HideHud();
    // The player lets go of the object it is linked to: it goes to the weapons lying in the world.
    if (Fighter* player = GetPlayerFighter(); player != nullptr && (player->stateFlags & kStateFlagCarriedRelease) != 0) {
        player->ReleaseCarriedObject(1, 0, 0);
        player->stateFlags &= ~kStateFlagCarriedRelease;
    }
    play.CreateSets();
    // The heat action's sound sheets load with its sets; the set-up waits for them too.
    uint32_t sheetCount = 0;
    const uint32_t* sheets = play.GetTev().SoundList(&sheetCount);
    LoadSheetList(sheets, int32_t(sheetCount));
    StartStreamPreload();
    // The special wall of the street fights moves to where the heat action plays.
    if (CActionTeam* teams = GetTeamAction())
        if (TeamSPWall* wall = teams->GetTeam<TeamSPWall>(0)) wall->SetTarget(play.originMatrix);
}

void CActionHActManager::StartStreamPreload() {
    m_streamPreloadStarted = 0;
    if (m_playData == nullptr) return;
    if (m_playData->GetTev().HeaderWord(kTevWordPreloadList) != 0) {
        char folder[64];
        FormatHActArchivePath(folder, sizeof folder, m_playData->GetArchiveNo());
        char path[260];
        std::snprintf(path, sizeof path, "%s/preload_list_bgm.bin", folder);
        StreamPreloadPlayers& players = GetStreamPreloadPlayers();
        auto* list = new CFileStreamPreloadList(path, players.Bgm().GetList(), hact_manager_states::kSoundHeap,
                                                kFileLoadAlloc);
        list->WaitLoaded();
        delete list;
    }
    if (m_streamSwitched != 0) return;
    const HActEntry* entry = m_playData->GetEntry();
    if (entry == nullptr) return;
    // The sound system may keep its streams for this heat action.
    if (const CActionSoundSysManager* sound = GetSoundSysManager(); sound != nullptr && sound->m_hactKeepStreams != 0)
        return;
    if (entry->kind == 6 || (entry->flags & kHActEntryPreloadStreams) != 0) {
        if (snd_stream::SwitchConfig(snd_stream::kConfigTenkei, hact_manager_states::kStreamSwitchFrames) != 0) {
            m_streamSwitched = 1;
            m_streamPreloadPending = 1;
            // A kind-6 heat action fades the master volume out over the switch; it comes back when the heat
            // action gives its streams back (only a switch that happened is given back, so only then).
            if (entry->kind == 6) SetMasterVolumeFade(0.0f, hact_manager_states::kStreamSwitchFrames);
        }
    }
}

void CActionHActManager::UpdateSetupState() {
    if (m_playData == nullptr) {
        m_nextState = eHActPlay;
        return;
    }
    const bool ready = m_playData->IsReady();
    RefreshFighters();
    const bool announced = m_playData->GetTev().HeaderWord(kTevWordPreloadList) != 0;
    bool loaded = false;
    if (m_streamPreloadStarted != 0) {
        loaded = m_streamSwitched != 0 && announced ? GetStreamPreloadPlayers().Bgm().IsFilled() : true;
    } else if (!hact_manager_states::StreamsSwitching() && IsSheetListReady() != 0) {
        // The preload waits for the stream system to settle and for the sound system's sheets; the sound
        // system gets at least one frame before the heat action starts.
        if (m_streamSwitched != 0 && announced) GetStreamPreloadPlayers().Start();
        m_streamPreloadStarted = 1;
    }
    if (ready && loaded) {
        if (m_camera == nullptr) CreateCamera();
        if (hact_manager_states::EntryHasStream(m_playData))
            m_streamHandle = int32_t(snd_stream::PlayAdxFade(hact_manager_states::kHeatStreamPath, 0,
                                                             hact_manager_states::kHeatStreamVolume, kBgmCategoryHeat, 0));
        m_nextState = eHActPlay;
    }
}

// ---- State 3: play ----

void CActionHActManager::EnterPlayState() {
    // The bodies jump into the heat action's placement: their ground dust samples afresh.
    ResetGroundPtcGens();
    m_flags &= ~((1u << 18) | (1u << 21));
    // A chained heat action starts without the conditions the one before it raised.
    m_conditionFlags = 0;
    m_pendingConditionFlags = 0;
    m_clockCurrent = m_clockNext = 0.0f;
    m_clockPrevious = hact_manager_states::kClockStartFrame;
    if (m_playData != nullptr) {
        m_playData->ResetActorCloth();
        m_playData->RefreshActorDraws();
    }
    // The heat action starts without the ribbons of the fight before it.
    if (CActTrackManager* tracks = GetTrackManager()) tracks->KillAllTracks();
    ReleasePause();
    if (m_playData != nullptr) m_playData->Start();
}

void CActionHActManager::UpdatePlayState() {
    if (m_playData == nullptr) {
        m_nextState = eHActClose;
        return;
    }
    m_playData->finishBattlePresent = IsFinishBattleEffectPresent();
    m_playData->Update();
    m_prompt.Update();
    m_tutorial.Update();
    // The music bends to the play speed only in missions whose attribute word carries bit 30.
    if (IsMissionFlagBit30() != 0) UpdateSpeedMusic();
    if (CutPassed()) m_playData->ResetActorCloth();
    if (m_playData->IsPastEnd(m_clockNext)) {
        if (m_seamlessExit == 0) TakePause();
        m_nextState = eHActClose;
    }
}

void CActionHActManager::PostUpdatePlayState() {
    if (m_playData != nullptr && m_active != 0) m_playData->UpdateElements();
}

// ---- State 4: close ----

void CActionHActManager::EnterCloseState() {
    m_musicSlowed = 0;
    m_musicFactor = 1.0f;
    if (CActionSoundBGMManager* bgm = GetBgmManager()) {
        bgm->EndReverb();
        bgm->EndHActMusic();
    }
    ReleaseSheetList();
    if (m_playData != nullptr && m_playData->GetTev().HeaderWord(kTevWordPreloadList) != 0)
        GetStreamPreloadPlayers().Clear();
    // The streams go back to the configuration the heat action replaced.
    if (m_streamPreloadPending != 0 && (m_flags & kHActFlagChain) == 0) {
        const snd_stream::SystemState& streams = snd_stream::State();
        if (streams.rememberedConfig != 0 && streams.currentConfig != 0)
            snd_stream::RestoreConfig(hact_manager_states::kStreamSwitchFrames);
        // The master volume a kind-6 heat action faded out comes back with the streams.
        const HActEntry* entry = m_playData != nullptr ? m_playData->GetEntry() : nullptr;
        if (entry != nullptr && entry->kind == 6) SetMasterVolumeFade(1.0f, hact_manager_states::kStreamSwitchFrames);
    }
    // The heat action's own stream fades out when it still runs.
    if (hact_manager_states::EntryHasStream(m_playData) && m_streamHandle != -1) {
        const uint32_t handle = static_cast<uint32_t>(m_streamHandle);
        if (snd_stream::IsActive(handle)) snd_stream::Stop(handle, hact_manager_states::kHeatStreamFadeOut);
        m_streamHandle = -1;
    }
    const uint32_t count = m_resources != nullptr ? m_resources->GetEntryCount() : 0;
    if (m_entryIndex >= 0 && static_cast<uint32_t>(m_entryIndex) < count) {
        if (m_playedBits != nullptr && static_cast<uint32_t>(m_entryIndex) / 32 < m_playedWords)
            m_playedBits[m_entryIndex / 32] |= 1u << (m_entryIndex % 32);
        const int32_t entry = m_entryIndex;
        hact_manager_states::ForEachModule(this, [entry](CHActInterfaceFighter* module) {
            if (Fighter* f = module->GetFighter()) f->OnHActPlayed(entry);
        });
    }
}

void CActionHActManager::UpdateCloseState() {
    // The fighters keep their heat-action hook while the close waits for the streams to come back.
    if (m_playData != nullptr && m_seamlessExit == 0 && !IsFinishBattleEffectPresent()) RefreshFighters();
    if (m_streamPreloadPending != 0 && (m_flags & kHActFlagChain) == 0) {
        if (hact_manager_states::StreamsSwitching()) return;
        m_streamPreloadPending = 0;
        m_streamSwitched = 0;
    }
    // While the game runs, the actors whose human sets are not shown (fighters and the humans the heat
    // action made) keep their heat-action hook.
    if (m_playData != nullptr && (m_flags & kHActFlagPaused) == 0)
        for (uint32_t i = 0; i < m_playData->GetSetCount(HActSetKind::kHuman); ++i) {
            auto* set = dynamic_cast<CHActHumanSet*>(m_playData->GetSet(HActSetKind::kHuman, i));
            if (set != nullptr && !set->IsVisible()) set->RunActorHook();
        }
    if (m_playData != nullptr && (m_playData->flags & (1u << 28)) != 0) return;
    if (IsFinishBattleEffectPresent()) return;
    if (m_endFlagName[0] == '\0') {
        m_nextState = eHActFinish;
        return;
    }
    if ((m_flags & kHActFlagEndFlagApplied) == 0) {
        m_flags |= kHActFlagEndFlagApplied;
        // The end flag goes through the story's queue, and the scenario step it triggers becomes the story's
        // current step as a set flag makes it: not as an override, so a running encounter fight keeps its
        // preparations. A flag the story has already set changes nothing: its step is behind the story.
        int32_t group = -1, bit = -1;
        if (CScenarioState::FindGroupByName(m_endFlagName, &group, &bit) && CScenarioState::TestFlag(group, bit, 1) == 0) {
            CScenarioState::QueueFlag(group, bit, 1);
            if (g_pScenarioManager != nullptr) g_pScenarioManager->OnFlagSet(group, bit);
        }
        m_endFlagName[0] = '\0';
    }
}

// ---- State 5: finish ----

void CActionHActManager::EnterFinishState() {
    // Draw modes 3 and 9 switch the human renderer's shadow layers for the heat action only: nothing else
    // clears the switch, and left on it would keep every later fight's people out of the near shadow map.
    HumanRenderFlags &= ~kHActHumanDrawStateBit;
    if (m_streamPreloadPending != 0 && (m_flags & kHActFlagChain) == 0 &&
        snd_stream::State().state != snd_stream::kInitialized) {
        // A forced end does not wait for the streams' way back (the close asked for it): the master volume
        // comes back at once. Streams already back in their configuration finish their own fade.
        SetMasterVolumeFade(1.0f, 0);
        m_streamSwitched = 0;
    }
    m_streamPreloadPending = 0;
    if (m_playData != nullptr) {
        CHActPlayData& play = *m_playData;
        m_lastCameraIndex = play.cameraIndex;
        // An actor left without its final place resets the blood of the fight.
        if (!play.PlaceActorsAfter()) ClearBlood();
        play.ReleaseRegisteredEffects();
        play.RefreshTalk();
        play.SetBystandersActive(1);
        play.ReleaseWanderers();
        play.UnparkObjects();
        play.RestoreListedObjects();
        play.RestoreAreaObjects();
        play.RestoreActorWeapons();
        play.RestoreStageLights();
        play.SwitchStagePart(1);
        play.SetLightOverride(0);
        play.SetActorsBusy(1);
        play.ShowHud();
        const HActEntry* entry = play.GetEntry();
        if (entry != nullptr && entry->kind == 7) {
            m_flags |= kHActFlagKind7Ended;
            play.NotifyActorsKind7();
        }
        play.GetFollowUpId(&m_followUpValue);
        // A seamless exit keeps the heat-action camera's view for the game camera to take over.
        CCameraBase* camera = (g_pActionCameraManager != nullptr && m_cameraId >= 0)
                                  ? g_pActionCameraManager->FindCamera(m_cameraId)
                                  : nullptr;
        if (m_seamlessExit != 0 && camera != nullptr && camera == m_camera) {
            std::memcpy(m_handOverPosition, camera->m_eye, sizeof m_handOverPosition);
            std::memcpy(m_handOverLookAt, camera->m_target, sizeof m_handOverLookAt);
            m_handOverPending = 1;
        }
        if (g_pActionManager != nullptr)
            if (CActionBase* counter = g_pActionManager->GetById(kHActCounterActionId)) counter->Kill();
        if ((play.flags & kHActPlayClearPress) != 0) ClearPressSlots();
        delete m_cutData;
        m_cutData = nullptr;
        DestroyPlayData();
    }
    // Fighters go back to their recorded places: the final spot when one was recorded, else where they began.
    hact_manager_states::ForEachModule(this, [](CHActInterfaceFighter* module) {
        Fighter* f = module->GetFighter();
        CHActFighterSetup* s = module->setup;
        if (f == nullptr || s == nullptr) return;
        if ((s->flags & CHActFighterSetup::kFlagFinalPosition) != 0) {
            f->m_position.x = s->finalPosition[0];
            f->m_position.y = s->finalPosition[1];
            f->m_position.z = s->finalPosition[2];
        } else if (s->stateWord != 0) {
            f->m_position.x = s->startPosition[0];
            f->m_position.y = s->startPosition[1];
            f->m_position.z = s->startPosition[2];
        }
        if ((s->flags & CHActFighterSetup::kFlagFinalHeading) != 0) f->m_angle = s->finalHeading;
        else if (s->stateWord != 0) f->m_angle = s->startHeading;
        f->OnHActEnd();
    });
    m_leader = -1;
    if ((m_flags & kHActFlagKind7Ended) != 0) {
        // The kind-7 clean-up: the player turns about when the mission is in its state 3. No description says
        // which stage part the mission names for its collision to be restored, so none is.
        m_flags &= ~kHActFlagKind7Ended;
        const CMission* mission = GetCurrentMission();
        if (Fighter* player = GetPlayerFighter(); player != nullptr && mission != nullptr && mission->m_state == 3)
            player->SetAngle((player->GetAngle() - 0x8000) & 0xFFFF);
    }
    if (m_handOverPending != 0) {
        if (CCameraBase* free = g_pActionCameraManager != nullptr ? g_pActionCameraManager->FindFreeCamera() : nullptr) {
            std::memcpy(free->m_eye, m_handOverPosition, sizeof free->m_eye);
            std::memcpy(free->m_target, m_handOverLookAt, sizeof free->m_target);
        }
        m_handOverPending = 0;
    }
    if (m_seamlessExit != 0) {
        // The game camera takes over from the heat action's view: the player is posed once at once.
        if (Fighter* player = GetPlayerFighter(); player != nullptr && player->m_motion != nullptr)
            player->m_motion->EvaluateNow();
    } else {
        RefreshFighters();
    }
    ReleaseCamera();
    // The completion unlock that a script flag can ask for is left out: no description names the script
    // table's flag or its condition.
    ReleaseSheetList();
    // The bodies are back at their own placements: their ground dust samples afresh.
    ResetGroundPtcGens();
    CHActPlayData::RestoreParticles();
}

void CActionHActManager::UpdateFinishState() {
    // A chained heat action is searched for like any other (its situation and actors must hold) and, when
    // found, reserved at once: the game stays paused and the archives cached while it loads.
    if ((m_flags & kHActFlagChain) != 0 && m_chainName[0] != '\0' && m_resources != nullptr) {
        CLookForHAct look(m_resources->GetTableView(), m_interfaces, this);
        if (look.RequestChain(m_chainName) != 0) {
            m_nextState = eHActLoad;
            return;
        }
    }
    m_flags &= ~kHActFlagChain;
    m_prompt.Release();
    m_tutorial.Release();
    if (m_keepPause == 0) ReleasePause();
    m_keepPause = 0;
    // The follow-up number holds the talks back behind the heat action: 8003, 8004 and 31000 through the
    // conversation action's pause hook B (kept until a script or the teardown lets it go), any other through
    // hook A (a short hold), which a seamless exit does without. Street encounters wait a second either way.
    if (CCCC* talks = GetCCCC()) {
        if (m_followUpValue == 8003 || m_followUpValue == 8004 || m_followUpValue == 31000) talks->RequestPauseB();
        else if (m_followUpValue != 0 && m_seamlessExit == 0) talks->RequestPauseA();
        talks->encounterDelay = 60.0f;
    }
    m_followUpValue = 0;
    m_noSkip = 0;
    m_nextState = eHActIdle;
    if (IsMissionFlagBit31() && !IsEscapeMissionActive() && !IsPursuitMissionActive() && m_resources != nullptr)
        m_resources->ReleaseAllArchives();
    AllowStageTexturePack();
    m_requestPosition[0] = m_requestPosition[1] = m_requestPosition[2] = 0.0f;
    m_requestHeading = 0;
    if (m_wandererRestore != 0) {
        m_wandererRestore = 0;
        if (auto* wanderers = GetWandererManager())
            wanderers->ResumeAfterHAct();
    }
}
