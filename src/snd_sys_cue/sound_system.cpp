// Start-up, teardown and the frame step of the sound system.
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_adx2/snd_sys_adx2.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/cuesheet_file.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "src/sofdec_player/sofdec_player.h"
#include "src/sound/sound_story_phase.h"
#include "src/action/action_sound_bgm_manager.h"

namespace {
namespace sound_system {

// A fade whose step per frame is no larger than this is applied at once.
constexpr float kFadeEpsilon = 1.1920929e-7f;
constexpr float kVolumeFactorB = 0.8f;

// The start-up's memory descriptor. The two work blocks it names are not reserved: nothing reads them.
struct MemoryDescriptor {
    uint32_t soundBytes = 11636736;
    uint32_t debugBytes = 10485760;
    uint32_t number = 6660096;
    void* soundBlock = nullptr;
    void* debugBlock = nullptr;
};
MemoryDescriptor s_memory;

// Leaves the listener at zero except for its axes: it faces along negative z with y up.
void ResetListener(snd_cue::ListenerRecord& l) {
    l = snd_cue::ListenerRecord{};
    l.front[2] = -1.0f;
    l.up[1] = 1.0f;
}

}  // namespace sound_system
}  // namespace

namespace snd_cue {

int32_t Initialize() {
    CoreRecord& core = Core();
    // Stays 0 until everything below is built, so an Update in between would stop before it
    // touches voices or sheet slots.
    core.initialised = 0;
    core.slotsSuspended = 0;
    snd_sys_adx2::InitializeKit();
    core.volumes.factorB = sound_system::kVolumeFactorB;
    core.fade.current = core.fade.target = 1.0f;
    core.fade.step = 0.0f;
    core.fade.framesLeft = 0;
    ResetDeferredQueue();
    snd_sys_port::BuildSlots();
    core.serial = 0;
    snd_sys_cue::BuildVoices();
    sound_system::ResetListener(core.listener);
    snd_sys_adx2::ResetDeviceWatch();
    core.initialised = 1;
    return 1;
}

void Finalize() {
    // Teardown runs from users to providers: players first, then the sheets they play from, the
    // file objects, and the kit last.
    for (int32_t i = 0; i < snd_sys_cue::kVoiceCount; ++i) snd_sys_cue::GetVoice(i)->DestroyPlayer();
    // Every slot's memory goes with the sound system, reserved group slots' blocks included.
    snd_sys_port::cuesheet_port* s = snd_sys_port::ActiveSlots().head;
    while (s != nullptr) {
        // Taken before the slot may move to the free list, which changes its links. The group
        // below is likewise read before Release.
        snd_sys_port::cuesheet_port* next = s->m_next;
        const bool other = s->m_group == kSheetGroupOther;
        s->Release(1);
        s->FreeMemory();
        if (other) snd_sys_port::MoveToFree(s);
        s = next;
    }
    // The same heap category is pushed when StartUpSoundCore creates these objects; each push
    // needs its pop.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i) {
        snd_sys_port::cuesheet_port* slot = snd_sys_port::GetSlot(i);
        delete slot->m_file;
        // The null lets a later StartUpSoundCore create a fresh file object for this slot.
        slot->m_file = nullptr;
    }
    vqd::heap_pop_category();
    ClearFocusPauseList();
    snd_sys_adx2::FinalizeKit();
}

void CreateVoicePools() { snd_sys_adx2::CreateVoicePools(); }

void Update() {
    MovieKitStep();
    CoreRecord& core = Core();
    // The last frame assigns the target itself, so rounding errors in the added steps cannot
    // remain. From 1 to 0 in four frames the values are 0.75, 0.5, 0.25 and 0.
    if (core.fade.framesLeft > 0) {
        if (--core.fade.framesLeft == 0)
            core.fade.current = core.fade.target;
        else
            core.fade.current += core.fade.step;
    }
    if (core.initialised == 0) return;

    float reverb = 0.0f;
    // Tested before the lookup; with no action manager, no BGM manager or reverb switched off, the
    // level stays 0.
    if (g_pActionManager != nullptr) {
        if (auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId)))
            if (bgm->m_reverbEnabled != 0) reverb = bgm->m_reverbLevel;
    }
    snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head;
    while (v != nullptr) {
        // Read first because MoveVoiceToFree takes the voice out of the active list.
        snd_sys_cue::voice* next = v->m_next;
        if (v->m_player != nullptr) {
            // A send level given through SetBusSend stays; the others follow the reverb.
            const float send = v->m_busSend >= 0.0f ? v->m_busSend : v->m_category == 0 ? 0.0f : reverb;
            // A negative m_busSend means that no level of its own was set; category 0 then stays
            // dry whatever the reverb level.
            plat::sound::player_set_bus_send(v->m_player, "BUS1", send);
        }
        v->Update();
        // Asked after the voice's own update. A voice without a player counts as stopped, so it is
        // freed here too.
        const int32_t status = v->m_player != nullptr ? plat::sound::player_status(v->m_player) : plat::sound::kStopped;
        // A failed player is halted before its voice returns to the free list for reuse.
        if (status == plat::sound::kError) plat::sound::player_stop_now(v->m_player);
        if (status == plat::sound::kStopped || status == plat::sound::kPlayEnd || status == plat::sound::kError)
            snd_sys_cue::MoveVoiceToFree(v);
        v = next;
    }
    StepSheetSlots();
    snd_sys_adx2::WatchOutputDevice();
}

void SuspendSheetLoading() { SuspendSheetSlots(); }

// Voices stay in the active list here, so the walk can follow m_next directly. The voice pools go
// last, once sounds and streams have been told to stop.
void StopEverything() {
    for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
        if (v->m_player != nullptr) plat::sound::player_stop_now(v->m_player);
    snd_stream::StopAllIfRunning();
    snd_sys_adx2::DestroyVoicePools();
}

float GetVolumeFactorA() { return Core().volumes.factorA; }
float GetVolumeFactorB() { return Core().volumes.factorB; }

}  // namespace snd_cue

int32_t StartUpSoundCore() {
    // Must come first: it builds the slots that the loop below fills.
    snd_cue::Initialize();
    // The movie kit reads its files through the engine's file layer, as the stream ports do.
    InstallMovieFileSource();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i) {
        snd_sys_port::cuesheet_port* slot = snd_sys_port::GetSlot(i);
        if (slot->m_file == nullptr) slot->m_file = new snd_sys_cuesheet_file_vosk;
    }
    vqd::heap_pop_category();
    // The flag names of the story windows the sound managers ask by name.
    LoadStoryWindowNames();
    return 1;
}

// Call snd_cue::StopEverything beforehand, since this destroys the players and closes the kit.
void ShutdownSoundMemory() {
    snd_cue::Finalize();
    vqd::heap_free(sound_system::s_memory.soundBlock);
    sound_system::s_memory.soundBlock = nullptr;
    vqd::heap_free(sound_system::s_memory.debugBlock);
    sound_system::s_memory.debugBlock = nullptr;
}

void SetMasterVolumeFade(float target, int32_t frames) {
    snd_cue::MasterFade& fade = snd_cue::Core().fade;
    if (frames > 0) {
        // Starts from the current level, so a new fade during a running one continues without a
        // jump. From 1 to 0 in 60 frames the step is about -0.0167.
        const float step = (target - fade.current) / static_cast<float>(frames);
        fade.step = step;
        if (std::fabs(step) > sound_system::kFadeEpsilon) {
            fade.framesLeft = frames;
            fade.target = target;
            return;
        }
    }
    // Reached with no frames or a negligible step; clearing framesLeft also cancels a fade in
    // progress.
    fade.current = target;
    fade.framesLeft = 0;
}

int32_t ReplaceSameLengthText(char* text, const char* from, const char* to) {
    if (text == nullptr || from == nullptr || to == nullptr) return -1;
    const size_t length = std::strlen(from);
    // An empty search text would match at the same place forever, so it is refused.
    if (length != std::strlen(to) || length == 0) return -1;
    int32_t count = 0;
    // The search resumes behind the replaced text, so replacements are not scanned again: "aaa"
    // with "aa" to "bb" gives "bba" and 1. Equal lengths leave the terminator in place.
    for (char* at = std::strstr(text, from); at != nullptr; at = std::strstr(at + length, from)) {
        std::memcpy(at, to, length);
        ++count;
    }
    return count;
}
