/*
 * Plays cues through a fixed pool of voices kept in two intrusive lists, free and active.
 * BuildVoices must run first. Start then binds a voice to a cue of a valid sheet slot, and Update,
 * run once a frame, turns position, velocity and category into pan, attenuation, pitch and volume
 * on the kit player. Start leaves the voice's handle and list membership to its caller.
 * ReleaseVoicesOfSheet destroys the players that use a sheet, and a later Start creates them
 * again.
 */
#include "src/snd_sys_cue/voice.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/sound_category.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace snd_sys_cue {

namespace {
namespace cue_voice {

constexpr const char* kSource = "voice.cpp";
constexpr float kTinyDistance = 1.1754944e-38f;
constexpr float kAngleUnitDegrees = 0.0054931640625f;  // 360 / 65536
constexpr float kSoundSpeed = 5.6666665f;              // units a frame
constexpr float kMinVelocity = 0.001f;
constexpr float kMinPitchRatio = 1.1920929e-7f;
constexpr float kMaxOutputVolume = 3.0f;
constexpr int32_t kAisacNameMax = 255;

// The entries must be upper case: FindAisacName folds a sheet's control name to upper case before
// it compares, so a lower-case entry would never match. The position in the table is the index
// passed to GetAisacName.
constexpr const char* kAisacNames[kAisacNameCount] = {
    "DISTANCE",       "ZOZORIR",         "FILTER",      "VOLUME",     "HACT_P_VOICE",    "HACT_CAB_VOICE",
    "ROCK_FILTER",    "CHAINSAW",        "BOAT_SPEED",  "SPLASH_VOLUME", "HACT_ARM_VOLUME", "METRO_DISTANCE",
};

voice s_voices[kVoiceCount];
VoiceList s_activeVoices;
VoiceList s_freeVoices;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The 16-bit angle of a direction over its x and z.
int32_t AngleXZ(const float* u) { return vqd::math_atan2_angle16(u[2], u[0]); }

}  // namespace cue_voice
}  // namespace

const char* GetAisacName(int32_t index) {
    return index >= 0 && index < kAisacNameCount ? cue_voice::kAisacNames[index] : nullptr;
}

// The links live in the voice itself, so a voice can be in one list at a time and must be out of
// the other before this call.
void VoiceList::PushBack(voice* v) {
    v->m_prev = tail;
    v->m_next = nullptr;
    if (tail != nullptr)
        tail->m_next = v;
    else
        head = v;
    tail = v;
    ++count;
}

// The voice must be in this very list, because head or tail is rewritten from its links when it
// stands at an end. Both links are cleared, so a caller walking the list has to read m_next before
// removing.
void VoiceList::Remove(voice* v) {
    if (v->m_prev != nullptr)
        v->m_prev->m_next = v->m_next;
    else
        head = v->m_next;
    if (v->m_next != nullptr)
        v->m_next->m_prev = v->m_prev;
    else
        tail = v->m_prev;
    v->m_prev = v->m_next = nullptr;
    --count;
}

voice* GetVoice(int32_t index) { return index >= 0 && index < kVoiceCount ? &cue_voice::s_voices[index] : nullptr; }
VoiceList& ActiveVoices() { return cue_voice::s_activeVoices; }
VoiceList& FreeVoices() { return cue_voice::s_freeVoices; }

void BuildVoices() {
    cue_voice::s_activeVoices = VoiceList{};
    cue_voice::s_freeVoices = VoiceList{};
    for (int32_t i = 0; i < kVoiceCount; ++i) {
        voice& v = cue_voice::s_voices[i];
        v = voice{};
        v.m_voiceIndex = static_cast<uint32_t>(i);
        // A failed create is tolerated here, because Start calls CreatePlayer again.
        v.CreatePlayer();
        cue_voice::s_freeVoices.PushBack(&v);
    }
}

// m_active records which list holds the voice, so a repeated call does nothing instead of
// unlinking from the wrong list.
void MoveVoiceToActive(voice* v) {
    if (v->m_active) return;
    cue_voice::s_freeVoices.Remove(v);
    cue_voice::s_activeVoices.PushBack(v);
    v->m_active = true;
}

void MoveVoiceToFree(voice* v) {
    if (!v->m_active) return;
    cue_voice::s_activeVoices.Remove(v);
    cue_voice::s_freeVoices.PushBack(v);
    v->m_active = false;
}

void ReleaseVoicesOfSheet(uint32_t sheetHandle) {
    voice* v = cue_voice::s_activeVoices.head;
    while (v != nullptr) {
        // Read before the move: PushBack leaves m_next null, so the walk would otherwise end after
        // the first match.
        voice* next = v->m_next;
        if (v->m_sheetHandle == sheetHandle) {
            v->DestroyPlayer();
            MoveVoiceToFree(v);
        }
        v = next;
    }
}

// The low byte of a handle is the voice index, and values from 32 up find no voice. The whole
// handle must match as well, so an old handle stops working once the voice carries another one. A
// voice whose playback has ended is refused even while it is still in the active list.
voice* FindValidVoice(uint32_t handle) {
    if (handle == 0xFFFFFFFFu) return nullptr;
    voice* v = GetVoice(static_cast<int32_t>(handle & 0xFFu));
    if (v == nullptr || v->m_handle != handle || !v->m_active || !v->IsBusy()) return nullptr;
    return v;
}

bool voice::CreatePlayer() {
    if (m_player != nullptr) return true;
    plat::sound::player_config config;
    config.voice_allocation = 0;
    config.max_path_strings = 1;
    config.max_path_length = 0;
    config.options[0] = 1;
    config.options[1] = 0;
    const int32_t size = plat::sound::player_work_size(config);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    // The player is built in this block, so the block must outlast m_player.
    m_playerWork = size > 0 ? vqd::heap_alloc_tagged_alt(static_cast<size_t>(size), cue_voice::kSource, __LINE__) : nullptr;
    vqd::heap_pop_category();
    if (m_playerWork == nullptr) return false;
    m_player = plat::sound::create_player(config, m_playerWork, size);
    if (m_player == nullptr) {
        vqd::heap_free(m_playerWork);
        m_playerWork = nullptr;
        return false;
    }
    plat::sound::player_set_setting(m_player, 177, 0);
    return true;
}

bool voice::IsBusy() const {
    if (m_player == nullptr) return false;
    const int32_t status = plat::sound::player_status(m_player);
    return status != plat::sound::kStopped && status != plat::sound::kPlayEnd;
}

// Returns 1 once the cue is started, or 0 when the slot is not valid or no player can be made. The
// low byte of the sheet handle is the slot index, and only the low 16 bits of the cue id go to the
// kit as the cue number. Flags for placement, Doppler or fading must be set after this call,
// because it clears m_flags.
int32_t voice::Start(uint32_t sheetHandle, uint32_t cueId, int32_t category) {
    const snd_sys_port::cuesheet_port* slot = snd_sys_port::GetSlot(static_cast<int32_t>(sheetHandle & 0xFFu));
    if (slot == nullptr || slot->m_state != snd_sys_port::kSlotValid) return 0;
    m_innerDistance = 4.0f;
    m_maxPanVolume = 1.0f;
    m_outerDistance = 40.0f;
    m_minPanVolume = 0.01f;
    if (!CreatePlayer()) return 0;
    m_cueId = cueId;
    m_sheetHandle = sheetHandle;
    m_volume = 1.0f;
    m_flags = 0;
    m_category = category;
    m_restartGuard = kVoiceRestartGuard;
    m_busSend = -1.0f;
    plat::sound::player_stop_now(m_player);
    plat::sound::player_set_cue(m_player, slot->m_acb, cueId & 0xFFFFu);
    m_playbackId = plat::sound::player_start(m_player);
    plat::sound::player_set_pan_angle(m_player, 0.0f);
    plat::sound::player_set_interior_distance(m_player, 1.0f);
    plat::sound::player_set_pan_volume(m_player, m_volume);
    ApplyVolume();
    return 1;
}

// Fading needs kVoiceFaded without kVoiceNoFade; otherwise the fade factor stays 1. The product is
// clamped to 0-3, so factors above 1 can amplify, but only up to 3.
void voice::ApplyVolume() {
    const snd_cue::CoreRecord& core = snd_cue::Core();
    // The voice's own volume is part of the product (the SE volume setting comes in once).
    const float v = core.volumes.factorA * core.volumes.factorB * GetSoundCategoryVolume(m_category) *
                    g_MasterVolumeFactor * core.volumes.se * m_volume;
    float f = 1.0f;
    if ((m_flags & kVoiceFaded) != 0 && (m_flags & kVoiceNoFade) == 0) {
        f = core.fade.current;
        if (auto* manager = dynamic_cast<CActionSoundSysManager*>(GetActionById(kSoundSysManagerActionId)))
            f *= manager->GetAmbientLevel();
    }
    m_outputVolume = cue_voice::Clamp(v * f, 0.0f, cue_voice::kMaxOutputVolume);
    if (m_player != nullptr) plat::sound::player_set_volume(m_player, m_outputVolume);
}

// t runs from 0 at the inner distance to 1 at the outer one. A cue with a DISTANCE control gets t
// and shapes its own falloff, and the pan volume is left alone. Otherwise the falloff is linear:
// with the default limits t = 0.5 gives 0.5, and t = 1 gives 0.01 rather than silence.
void voice::ApplyDistance(float t) {
    if (FindAisacName(0) != nullptr) {
        plat::sound::player_set_aisac(m_player, FindAisacName(0), t);
        return;
    }
    plat::sound::player_set_pan_volume(m_player, cue_voice::Clamp(1.0f - t, m_minPanVolume, m_maxPanVolume));
}

void voice::Update() {
    if (m_player == nullptr) return;
    if (m_restartGuard > 0) --m_restartGuard;
    if (m_flags & kVoicePositioned) {
        const float* listener = snd_cue::Core().listener.position;
        const float v[3] = {m_position[0] - listener[0], m_position[1] - listener[1], m_position[2] - listener[2]};
        const float d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        float angle = 0.0f;
        // At zero distance there is no direction, so the angle stays 0.
        if (d >= cue_voice::kTinyDistance) {
            // The cast to 16 bits wraps the difference into one turn: 0x1000 - 0xF000 becomes
            // 0x2000, which is 45 degrees.
            const uint16_t a = static_cast<uint16_t>(cue_voice::AngleXZ(v) -
                                                     cue_voice::AngleXZ(snd_cue::Core().listener.front));
            angle = static_cast<float>(a) * cue_voice::kAngleUnitDegrees;
        }
        // An empty attenuation range attenuates nothing.
        const float range = m_outerDistance - m_innerDistance;
        // With the default distances 4 and 40, a voice 22 units away gives (22 - 4) / 36 = 0.5.
        const float t = range > 0.0f ? (cue_voice::Clamp(d, m_innerDistance, m_outerDistance) - m_innerDistance) / range
                                     : 0.0f;
        if (d < m_innerDistance) {
            const float interior = d < 1.0f ? 0.0f : cue_voice::Clamp(d / m_innerDistance, 0.0f, 1.0f);
            plat::sound::player_set_interior_distance(m_player, interior);
        }
        if ((m_flags & kVoiceNoDistance) == 0) ApplyDistance(t);
        if ((m_flags & kVoiceNoPan) == 0) plat::sound::player_set_pan_angle(m_player, angle);
        if (m_flags & kVoiceDoppler) {
            const float speed = std::sqrt(m_velocity[0] * m_velocity[0] + m_velocity[1] * m_velocity[1] +
                                          m_velocity[2] * m_velocity[2]);
            float s = 0.0f;
            // v points from the listener to the voice, so the negated projection makes s positive
            // while the voice approaches. m_velocity has to be in units a frame, like kSoundSpeed.
            // The test on d also keeps the division from meeting zero.
            if (speed > cue_voice::kMinVelocity && d >= cue_voice::kTinyDistance)
                s = -(v[0] * m_velocity[0] + v[1] * m_velocity[1] + v[2] * m_velocity[2]) / d;
            const float denominator = cue_voice::kSoundSpeed - s;
            // At or above the speed of sound the denominator is not positive; the ratio becomes 0
            // and the test below leaves the pitch as it was.
            const float ratio = denominator > 0.0f ? cue_voice::kSoundSpeed / denominator : 0.0f;
            // The factors turn a natural logarithm into octaves and then into cents. Approaching
            // at half the speed of sound gives a ratio of 2 and so about 1200, one octave up; a
            // voice at rest gives 0.
            if (ratio > cue_voice::kMinPitchRatio)
                plat::sound::player_set_pitch(m_player, vqd::math_log(ratio) * 0.4342945f * 1200.0f / 0.301f);
        }
    }
    ApplyVolume();
    plat::sound::player_update(m_player);
    if (plat::sound::playback_status(m_playbackId) == plat::sound::kPlaying) plat::sound::player_refresh(m_player, 2);
}

// The result is the sheet's own spelling of the name, not the table's. The upper half of the cue
// id selects the sheet and the lower half the cue in it.
const char* voice::FindAisacName(int32_t index) const {
    const char* wanted = GetAisacName(index);
    if (wanted == nullptr || m_player == nullptr) return nullptr;
    if (snd_cue::FindCueIndex(m_cueId, nullptr) == 0) return nullptr;
    const snd_sys_port::cuesheet_port* slot = snd_cue::FindValidSlot(m_cueId >> 16);
    if (slot == nullptr) return nullptr;
    const uint32_t cue = m_cueId & 0xFFFFu;
    const int32_t count = plat::sound::cue_sheet_aisac_count(slot->m_acb, cue);
    for (int32_t i = 0; i < count; ++i) {
        const char* name = plat::sound::cue_sheet_aisac_name(slot->m_acb, cue, i);
        if (name == nullptr) continue;
        // Looking one character past the limit is enough to tell that a name would not fit the
        // buffer; such a name is skipped.
        const size_t length = strnlen(name, cue_voice::kAisacNameMax + 1);
        if (length > cue_voice::kAisacNameMax) continue;
        char upper[cue_voice::kAisacNameMax + 1];
        for (size_t k = 0; k <= length; ++k) upper[k] = name[k] >= 'a' && name[k] <= 'z' ? char(name[k] - 32) : name[k];
        if (std::strcmp(upper, wanted) == 0) return name;
    }
    return nullptr;
}

void voice::DestroyPlayer() {
    if (m_player == nullptr) return;
    plat::sound::player_stop_now(m_player);
    for (;;) {
        const int32_t status = plat::sound::player_status(m_player);
        if (status == plat::sound::kStopped || status == plat::sound::kPlayEnd || status == plat::sound::kError) break;
        // Running the kit inside the loop lets the stop make progress while this thread waits
        // here.
        plat::sound::execute_main();
        vqd::sleep(0);
    }
    plat::sound::player_clear_callback(m_player);
    plat::sound::destroy_player(m_player);
    m_player = nullptr;
    vqd::heap_free(m_playerWork);
    m_playerWork = nullptr;
}

}  // namespace snd_sys_cue
