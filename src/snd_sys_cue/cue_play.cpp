// Cue playback through sound handles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_adx2/snd_sys_adx2.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/sound_category.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"

namespace snd_cue {

namespace {
namespace cue_play {

using snd_sys_cue::voice;

constexpr uint32_t kFocusKeptSheet = 1;
// The high half is the sheet and the low half the cue: 0x10012 is cue 0x12 of sheet 1, the one cue
// of the kept sheet that PauseForFocus still pauses.
constexpr uint32_t kFocusPausedSystemCue = 0x10012;
// The smallest normal float; below it SetRelativeDistance has no usable direction and leaves the
// pan angle at 0.
constexpr float kTinyDistance = 1.1754944e-38f;

// Holds cue ids, not handles. Null until the first PauseForFocus and again after
// ClearFocusPauseList.
std::vector<uint32_t>* s_focusList = nullptr;

// Positional plays wait while a device popup (output device lost or changed) is up.
bool DevicePopupUp() {
    return GetActionById(snd_sys_adx2::kDeviceLostPopupId) != nullptr ||
           GetActionById(snd_sys_adx2::kDeviceRatePopupId) != nullptr;
}

bool GuardedCuePlaying(uint32_t cueId) {
    for (const voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
        if (v->m_cueId == cueId && v->m_restartGuard > 0) return true;
    return false;
}

// The no-guard flag lifts only the restart guard; a device popup refuses the play whatever the
// flags say.
bool PositionalPlayAllowed(uint32_t cueId, uint32_t flags) {
    if (DevicePopupUp()) return false;
    return (flags & snd_sys_cue::kVoiceNoRestartGuard) != 0 || !GuardedCuePlaying(cueId);
}

// The next pointer is read before fn runs, so fn may take the voice off the list. A voice whose
// handle does not resolve back to itself is passed over.
template <typename Fn>
void ForValidActive(Fn fn) {
    voice* v = snd_sys_cue::ActiveVoices().head;
    while (v != nullptr) {
        voice* next = v->m_next;
        if (snd_sys_cue::FindValidVoice(v->m_handle) == v) fn(v);
        v = next;
    }
}

// Only the value 1 pauses; anything else resumes. On resume a held voice loses its paused flag but
// its player is not released, because the hold is a separate reason to stay paused.
void PauseVoice(voice* v, int32_t pause) {
    if (pause == 1) {
        v->m_flags |= snd_sys_cue::kVoicePaused;
        plat::sound::player_pause(v->m_player, true);
        return;
    }
    v->m_flags &= ~snd_sys_cue::kVoicePaused;
    if ((v->m_flags & snd_sys_cue::kVoiceHeld) == 0) plat::sound::player_pause(v->m_player, false);
}

bool InFocusList(uint32_t cueId) {
    return s_focusList != nullptr && std::find(s_focusList->begin(), s_focusList->end(), cueId) != s_focusList->end();
}

}  // namespace cue_play
}  // namespace

// Finds the sheet slot from the cue id's high 16 bits, starts the first free voice on it and
// builds the handle. *out is untouched when the core is not initialised or the cue is 0; a later
// failure leaves kNoHandle in it.
int32_t Play(uint32_t cueId, uint32_t* out, uint32_t flags, int32_t category) {
    if (Core().initialised == 0 || cueId == 0) return 0;
    if (out != nullptr) *out = kNoHandle;
    snd_sys_port::cuesheet_port* slot = FindValidSlot(cueId >> 16);
    const int32_t resolved = GetActionById(kSoundSysManagerActionId) != nullptr
                                 ? ResolveSoundCategory(category, cueId)
                                 : kSoundCategoryAuto;
    // Only looked at here: the voice is not moved to the active list until MoveVoiceToActive at
    // the end, after Start has succeeded.
    snd_sys_cue::voice* v = snd_sys_cue::FreeVoices().head;
    if (slot == nullptr || v == nullptr) return 0;
    if (v->Start(slot->m_sheetHandle, cueId, resolved) == 0) return 0;
    // Voice index in the low 8 bits, serial in bits 8-15, slot index from bit 16: voice 5, serial
    // 0x2A and slot 3 give 0x32A05. The serial tells successive plays on one voice apart until it
    // wraps, and is taken only once Start has succeeded.
    const uint32_t handle = v->m_voiceIndex | TakeSerial() << 8 | static_cast<uint32_t>(slot->m_slotIndex) << 16;
    if (out != nullptr) *out = handle;
    v->m_handle = handle;
    v->m_flags |= flags;
    // Persistent voices survive a StopAll that does not ask for them.
    if (slot->m_group == kSheetGroupAdvcm) v->m_flags |= snd_sys_cue::kVoicePersistent;
    if (slot->m_group == kSheetGroupComon) v->m_flags |= snd_sys_cue::kVoiceNoFade;
    // A play asked for paused starts paused in the kit.
    if (flags & snd_sys_cue::kVoicePaused) plat::sound::player_pause(v->m_player, true);
    snd_sys_cue::MoveVoiceToActive(v);
    return 1;
}

// A refusal by the popup or the restart guard leaves *out as it was. Playing into a local handle
// lets the emitter be applied even when the caller passes no out.
int32_t PlayWithEmitter(uint32_t cueId, const Emitter* emitter, uint32_t* out, uint32_t flags, int32_t category) {
    if (!cue_play::PositionalPlayAllowed(cueId, flags)) return 0;
    uint32_t handle = kNoHandle;
    if (Play(cueId, &handle, flags, category) == 0) {
        if (out != nullptr && Core().initialised != 0 && cueId != 0) *out = kNoHandle;
        return 0;
    }
    if (out != nullptr) *out = handle;
    if (emitter != nullptr) SetEmitter(handle, emitter);
    return 1;
}

// The position must hold four floats, since SetPosition copies four.
int32_t PlayAtPosition(uint32_t cueId, const float* position, uint32_t* out, uint32_t flags, int32_t category) {
    if (!cue_play::PositionalPlayAllowed(cueId, flags)) return 0;
    uint32_t handle = kNoHandle;
    if (Play(cueId, &handle, flags, category) == 0) {
        if (out != nullptr && Core().initialised != 0 && cueId != 0) *out = kNoHandle;
        return 0;
    }
    if (out != nullptr) *out = handle;
    if (position != nullptr) SetPosition(handle, position);
    return 1;
}

int32_t PlayGated(uint32_t cueId, uint32_t* out, uint32_t flags, int32_t category) {
    if (ArenaSoundGate != 0) return 0;
    return Play(cueId, out, flags, category);
}

int32_t PlayWithVolume(uint32_t cueId, float volume, uint32_t* out) {
    uint32_t handle = kNoHandle;
    const int32_t played = Play(cueId, &handle, 0, kSoundCategoryAuto);
    // After a failed play the local handle is kNoHandle, so this writes what Play itself would
    // have written to out.
    if (out != nullptr && (played != 0 || (Core().initialised != 0 && cueId != 0))) *out = handle;
    if (snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle)) v->m_volume = volume;
    return played;
}

// The position is taken on each successful call; velocity and ranges whose emitter flag is not set
// keep the values the voice already had.
int32_t SetEmitter(uint32_t handle, const Emitter* emitter) {
    snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr || emitter == nullptr) return 0;
    v->m_flags |= snd_sys_cue::kVoicePositioned;
    std::copy(emitter->position, emitter->position + 4, v->m_position);
    if (emitter->flags & kEmitterVelocity) {
        std::copy(emitter->velocity, emitter->velocity + 4, v->m_velocity);
        v->m_flags |= snd_sys_cue::kVoiceDoppler;
    }
    if (emitter->flags & kEmitterRanges) {
        v->m_innerDistance = emitter->innerDistance;
        v->m_maxPanVolume = emitter->maxPanVolume;
        v->m_outerDistance = emitter->outerDistance;
        v->m_minPanVolume = emitter->minPanVolume;
    }
    return 1;
}

int32_t SetPosition(uint32_t handle, const float* position) {
    snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr || position == nullptr) return 0;
    v->m_flags |= snd_sys_cue::kVoicePositioned;
    std::copy(position, position + 4, v->m_position);
    return 1;
}

int32_t SetRelativeDistance(uint32_t handle, const float* position, const ReferenceFrame* frame, int32_t includeHeight) {
    snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr || position == nullptr || frame == nullptr) return 0;
    v->m_flags &= ~snd_sys_cue::kVoicePositioned;
    const float d3[3] = {position[0] - frame->position[0], includeHeight != 0 ? position[1] - frame->position[1] : 0.0f,
                         position[2] - frame->position[2]};
    const float d = std::sqrt(d3[0] * d3[0] + d3[1] * d3[1] + d3[2] * d3[2]);
    float angle = 0.0f;
    if (d >= cue_play::kTinyDistance) {
        // The 16-bit result wraps, so the bearing relative to the front stays within one turn:
        // 0x1000 minus 0x3000 is 0xE000, which the factor 360/65536 turns into 315 degrees.
        const uint16_t a = static_cast<uint16_t>(vqd::math_atan2_angle16(d3[2], d3[0]) -
                                                 vqd::math_atan2_angle16(frame->front[2], frame->front[0]));
        angle = static_cast<float>(a) * 0.0054931640625f;
    }
    // An empty range attenuates nothing.
    const float range = frame->farDistance - frame->nearDistance;
    const float clamped = std::min(std::max(d, frame->nearDistance), frame->farDistance);
    const float t = range > 0.0f ? (clamped - frame->nearDistance) / range : 0.0f;
    // With near 10, far 110 and d 60, t is 0.5. The ceiling sets the least value and the floor the
    // greatest: 90 and 20 percent keep it between 0.1 and 0.8, so at d 110 the result is 0.8
    // instead of 1.
    const float value = std::min(std::max(t, 1.0f - frame->ceilingPercent / 100.0f), 1.0f - frame->floorPercent / 100.0f);
    v->ApplyDistance(value);
    plat::sound::player_set_pan_angle(v->m_player, angle);
    return 1;
}

int32_t SetVolume(uint32_t handle, float volume) {
    snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr) return 0;
    v->m_volume = volume;
    return 1;
}

void ApplySeVolumeToAll() {
    cue_play::ForValidActive([](snd_sys_cue::voice* v) { v->ApplyVolume(); });
}

int32_t SetAisac(uint32_t handle, int32_t index, float value) {
    snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr) return 0;
    const char* name = v->FindAisacName(index);
    if (name == nullptr) return 0;
    plat::sound::player_set_aisac(v->m_player, name, value);
    return 1;
}

int32_t HasAisac(uint32_t handle, int32_t index) {
    const snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    return v != nullptr && v->FindAisacName(index) != nullptr ? 1 : 0;
}

// A result of 1 means only that the handle is valid: a negative level or a bus other than 0 is
// ignored and still returns 1. Bus 0 here is the kit's bus named BUS1.
int32_t SetBusSend(uint32_t handle, int32_t bus, float level) {
    snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr) return 0;
    if (level >= 0.0f && bus == 0) {
        v->m_busSend = level;
        plat::sound::player_set_bus_send(v->m_player, "BUS1", level);
    }
    return 1;
}

// Only the player is told to stop; this function does not take the voice off the active list.
int32_t Stop(uint32_t handle, int32_t immediate) {
    snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr) return 0;
    if (immediate != 0)
        plat::sound::player_stop_now(v->m_player);
    else
        plat::sound::player_stop(v->m_player);
    return 1;
}

int32_t StopAll(int32_t immediate, int32_t includePersistent) {
    cue_play::ForValidActive([&](snd_sys_cue::voice* v) {
        if ((v->m_flags & snd_sys_cue::kVoicePersistent) != 0 && includePersistent == 0) return;
        Stop(v->m_handle, immediate);
    });
    return 1;
}

int32_t Pause(int32_t pause, uint32_t handle) {
    snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr) return 0;
    cue_play::PauseVoice(v, pause);
    return 1;
}

int32_t PauseAll(int32_t pause) {
    cue_play::ForValidActive([pause](snd_sys_cue::voice* v) { cue_play::PauseVoice(v, pause); });
    return 1;
}

void PauseForFocus(int32_t pause) {
    if (cue_play::s_focusList == nullptr) cue_play::s_focusList = new std::vector<uint32_t>;
    std::vector<uint32_t>& list = *cue_play::s_focusList;
    for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) {
        if ((v->m_cueId >> 16) == cue_play::kFocusKeptSheet && v->m_cueId != cue_play::kFocusPausedSystemCue) continue;
        if (v->m_player == nullptr) continue;
        const bool listed = cue_play::InFocusList(v->m_cueId);
        const bool paused = (v->m_flags & snd_sys_cue::kVoicePaused) != 0;
        if (pause == 1) {
            // A voice that is already paused adds no id. The resume branch needs a listed id, so
            // with no other voice listing its cue an ordinary pause outlasts the focus change.
            if (listed || paused) continue;
            v->m_flags |= snd_sys_cue::kVoicePaused;
            plat::sound::player_pause(v->m_player, true);
            list.push_back(v->m_cueId);
        } else if (listed && paused) {
            v->m_flags &= ~snd_sys_cue::kVoicePaused;
            if (v->m_flags & snd_sys_cue::kVoiceHeld) continue;
            plat::sound::player_pause(v->m_player, false);
            list.erase(std::remove(list.begin(), list.end(), v->m_cueId), list.end());
        }
    }
}

// Voices paused for focus are not resumed here: their ids are dropped, and a later
// PauseForFocus(0) starts from an empty list.
void ClearFocusPauseList() {
    delete cue_play::s_focusList;
    cue_play::s_focusList = nullptr;
}

int32_t GetFocusPauseCount() {
    return cue_play::s_focusList != nullptr ? static_cast<int32_t>(cue_play::s_focusList->size()) : 0;
}

void DestroyAllPlayers() {
    // Walks by index, so free voices are covered as well as active ones.
    for (int32_t i = 0; i < snd_sys_cue::kVoiceCount; ++i) snd_sys_cue::GetVoice(i)->DestroyPlayer();
}

int32_t GetStatus(uint32_t handle) {
    const snd_sys_cue::voice* v = snd_sys_cue::FindValidVoice(handle);
    if (v == nullptr) return 0;
    const int32_t status = plat::sound::player_status(v->m_player);
    // An invalid handle gives 0 above, while the kit's error status gives -1.
    return status == plat::sound::kError ? -1 : status;
}

// A null pointer and kNoHandle both count as not playing.
int32_t IsPlaying(const uint32_t* handle) {
    return handle != nullptr && *handle != kNoHandle && IsHandleBusy(*handle) != 0 ? 1 : 0;
}

int32_t IsHandleBusy(uint32_t handle) {
    // The whole handle is compared, so an older handle to a reused voice does not match while its
    // serial or slot differs.
    for (const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
        if (v->m_handle == handle && v->IsBusy()) return 1;
    return 0;
}

int32_t IsPaused(uint32_t handle) {
    const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(static_cast<int32_t>(handle & 0xFFu));
    return v != nullptr && (v->m_flags & snd_sys_cue::kVoicePaused) != 0 ? 1 : 0;
}

}  // namespace snd_cue
