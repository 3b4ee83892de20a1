// The system-sound manager's start-up steps and listener, and the environment sounds: weather loop, line
// emitters, the roaming distant sound of the city district and the ambient SE level.
#include "src/action/action_soundsys_manager.h"

#include <cmath>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/action/sound_helpers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/file/file_plain.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"

namespace {
namespace sys_sound {

constexpr int32_t kStreamRangeManagerId = 119;
constexpr int32_t kCameraManagerId = 116;
constexpr int32_t kStageActionId = 7;
constexpr int32_t kSoundHeapCategory = 7;
constexpr uint32_t kWeatherSheet = 1081;
constexpr uint32_t kDistrictSheet = 1080;
constexpr uint32_t kWorldSoundFlag = 0x100;
constexpr int32_t kEnvironmentCategory = 3;
constexpr uint32_t kDistrictEmitterA = 0x1630043;
constexpr uint32_t kDistrictEmitterB = 0x1630044;
constexpr int32_t kRoamingFrames = 480;
constexpr float kPi = 3.14159265358979f;

// Handles are kept signed with -1 for none, while the cue calls take them unsigned. This hands
// over the member's own storage, so a call can write the handle in place; U passes only the value,
// -1 becoming 0xFFFFFFFF.
uint32_t* Out(int32_t* handle) { return reinterpret_cast<uint32_t*>(handle); }
uint32_t U(int32_t handle) { return static_cast<uint32_t>(handle); }

// The action is looked up anew on each call, and the cast gives null when it is absent or of
// another type, so callers test the result before using it.
CActSndstreamRangeManager* RangeManager() {
    return dynamic_cast<CActSndstreamRangeManager*>(GetActionById(kStreamRangeManagerId));
}

// A missing music manager counts as not started, which holds back both the line emitters and the
// start of the weather loop in CSndEnvironment::Update.
bool BgmStarted() {
    CActionSoundBGMManager* bgm = GetBgmManager();
    return bgm != nullptr && bgm->m_started != 0;
}

// A rate of 60 gives 30 frames; the fraction of an odd rate is dropped, so 25 gives 12. Without an
// action manager 60 is assumed.
int32_t HalfSecondFrames() {
    const float fps = g_pActionManager != nullptr ? static_cast<float>(g_pActionManager->m_framesPerSecond) : 60.0f;
    return static_cast<int32_t>(fps * 0.5f);
}

// Without a player it answers false and leaves the buffer unwritten, so a caller must not read it
// then.
bool PlayerPosition(float* out) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return false;
    out[0] = player->m_position.x;
    out[1] = player->m_position.y;
    out[2] = player->m_position.z;
    out[3] = 0.0f;
    return true;
}

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float Distance3(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Length3(d);
}

void Copy4(float* out, const float* in) {
    for (int i = 0; i < 4; ++i) out[i] = in[i];
}

// Both volumes start at 100, so without a range manager the answer is 100, which the filter
// formulas of the district and the interior turn into 0.
float FirstRangeVolume() {
    int32_t first = 100, second = 100;
    if (CActSndstreamRangeManager* range = RangeManager()) range->GetVolumes(&first, &second);
    return static_cast<float>(first);
}

}  // namespace sys_sound
}  // namespace

CActionSoundSysManager* GetSoundSysManager() {
    return dynamic_cast<CActionSoundSysManager*>(GetActionById(kSoundSysManagerActionId));
}

// ---- the manager

CActionSoundSysManager::CActionSoundSysManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // It steps under a popup and the pause menu too: sound goes on while the world holds.
    m_modeMask |= 1u << 3 | 1u << 4;
}

void CActionSoundSysManager::Update() {
    // The environment steps in every start-up state, as it makes its own sheet and music tests. It
    // runs before PlaceListener, so the line emitters read the listener front of the previous
    // update.
    m_environment.Update();
    switch (m_startupState) {
        case 0:
            m_startupState = 1;  // the platform is always ready
            break;
        case 1: {
            const CFileCuesheetTable* table = g_pCuesheetTableLoader;
            // A table that finished loading with another result leaves the state at 1, and the
            // test is simply made again next update. The slots are reserved before sheet 1 is
            // requested.
            if (table != nullptr && table->IsLoaded() && table->result == 1) {
                ReserveSystemSeSlots();
                snd_cue::LoadSheet(1, nullptr, 1, 0);
                m_startupState = 2;
            }
            break;
        }
        case 2:
            if (snd_cue::IsSheetReady(1) != 0) m_startupState = 3;
            break;
        default:
            break;
    }
    PlaceListener();
}

void CActionSoundSysManager::PlaceListener() {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(sys_sound::kCameraManagerId));
    CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr;
    // Without a camera the listener keeps its last placement, in player mode too, because the up
    // vector comes from the camera in both modes.
    if (camera == nullptr) return;
    snd_cue::ListenerRecord& listener = snd_cue::Core().listener;
    float position[4], front[4];
    if (m_listenerMode == 0) {
        for (int i = 0; i < 3; ++i) front[i] = camera->m_target[i] - camera->m_eye[i];
        front[3] = 0.0f;
        const float length = sys_sound::Length3(front);
        // The listener sits the camera's listener distance (its distance to its target) along its view.
        const float distance = length;
        // As the distance equals the length, the result is the camera's target: eye (0, 2, 0) and
        // target (0, 2, 5) give (0, 2, 5). The length test avoids a division by zero when eye and
        // target coincide; the listener then sits at the eye.
        for (int i = 0; i < 3; ++i) position[i] = camera->m_eye[i] + (length > 0.0f ? front[i] / length : 0.0f) * distance;
        position[3] = 0.0f;
    } else {
        Fighter* player = GetPlayerFighter();
        if (player == nullptr) return;
        // A full turn is 65536 steps and the mask wraps larger or negative angles into it. For
        // example 0x4000 is a quarter turn, giving the front (1, 0, 0), while angle 0 faces along
        // +z.
        const float angle = static_cast<float>(player->m_angle & 0xFFFF) * (2.0f * sys_sound::kPi / 65536.0f);
        front[0] = std::sin(angle);
        front[1] = 0.0f;
        front[2] = std::cos(angle);
        front[3] = 0.0f;
        sys_sound::PlayerPosition(position);
    }
    // The old position must be saved before the next line overwrites it, or both would hold the
    // new one.
    sys_sound::Copy4(listener.previousPosition, listener.position);
    sys_sound::Copy4(listener.position, position);
    sys_sound::Copy4(listener.front, front);
    sys_sound::Copy4(listener.up, camera->m_up);
}

void ReserveSystemSeSlots() {
    snd_cue::ReserveSheetSlot(1, 0, 614400);
    snd_cue::ReserveSheetSlot(2, 0, 614400);
    snd_cue::ReserveSheetSlot(4, 0, 1024000);
}

// Besides silencing the loop at once, the flag keeps UpdateDistrict from starting new volume
// targets and makes a weather loop that begins while muted begin at 0.
void MuteEnvironmentSound() {
    CActionSoundSysManager* sys = GetSoundSysManager();
    if (sys == nullptr) return;
    sys->m_muteFlag = 1;
    if (CActSndstreamRangeManager* range = sys_sound::RangeManager()) range->DisableFirst();
    sys->m_environment.m_loopVolume.Start(0.0f, 0);
}

// The loop goes back to 0.5 whatever it was before the mute. In the district, with the loop
// playing and a range manager present, UpdateDistrict then takes over with targets from the
// player's surroundings.
void UnmuteEnvironmentSound() {
    CActionSoundSysManager* sys = GetSoundSysManager();
    if (sys == nullptr) return;
    if (CActSndstreamRangeManager* range = sys_sound::RangeManager()) range->SetEnabled(1, 1);
    sys->m_environment.m_loopVolume.Start(0.5f, 0);
    sys->m_muteFlag = 0;
}

void FadeEnvironmentLoopIn() {
    if (CActionSoundSysManager* sys = GetSoundSysManager()) sys->m_environment.m_loopVolume.Start(0.5f, 180);
}

// The height used is the player's, not the sound's, so the position has no effect. At y = -2 the
// gain is 0.75; from ground level up, or without a player, it is 1. It replaces any volume set on
// the sound earlier.
void ApplyHeightAttenuation(uint32_t handle, const float* /*position*/) {
    float player[4];
    float gain = 1.0f;
    if (sys_sound::PlayerPosition(player)) gain = std::fmin(std::fmax(1.0f + player[1] / 8.0f, 0.0f), 1.0f);
    snd_cue::SetVolume(handle, gain);
}

// ---- the environment

CSndEnvironment::CSndEnvironment() { m_ambientLevel.current = 1.0f; }

bool CSndEnvironment::AddLineEmitter(const SndLineEmitter& emitter) {
    if (m_emitterCount >= kMaxLineEmitters) {
        vqd::debug_print("line emitter list full (%d): emitter refused\n", kMaxLineEmitters);
        return false;
    }
    // The list holds its own copy, so the caller's emitter may go out of scope. The handle is
    // copied with it and should still be -1, since UpdateLineEmitter manages it from here on.
    m_emitters[m_emitterCount++] = emitter;
    return true;
}

void CSndEnvironment::Reset() {
    // An emitter's sound is stopped with it: once the list forgets its handle nothing else could.
    for (int32_t i = 0; i < m_emitterCount; ++i) {
        snd_cue::Stop(sys_sound::U(m_emitters[i].handle), 0);
        m_emitters[i].handle = -1;
    }
    m_emitterCount = 0;
    snd_cue::Stop(sys_sound::U(m_roamingHandle), 0);
    snd_cue::Stop(sys_sound::U(m_loopHandle), 0);
    m_roamingHandle = -1;
    m_loopHandle = -1;
}

void CActionSoundSysManager::StopAmbientStreams() { m_environment.Reset(); }

void CSndEnvironment::SetupMission(int32_t weatherKind, int32_t /*unused*/) {
    // Category pushed here is popped on the last line; an early return added in between would
    // leave it on the stack.
    vqd::heap_push_category(sys_sound::kSoundHeapCategory, 0);
    const int32_t stage = CMissionStack::GetStageId();
    if (stage == 0) {
        // A mission set-up again in the district keeps the one emitter of this entity pair.
        bool present = false;
        for (int32_t i = 0; i < m_emitterCount; ++i)
            if (m_emitters[i].fromEntities != 0 && m_emitters[i].entityA == sys_sound::kDistrictEmitterA &&
                m_emitters[i].entityB == sys_sound::kDistrictEmitterB)
                present = true;
        if (!present) {
            SndLineEmitter e;
            e.fromEntities = 1;
            e.entityA = sys_sound::kDistrictEmitterA;
            e.entityB = sys_sound::kDistrictEmitterB;
            // The sheet number goes in the high 16 bits and the cue in the low ones: 1080 is
            // 0x438, so weather kind 1 gives 0x04380008 and the others 0x04380003.
            e.cueId = sys_sound::kDistrictSheet << 16 | (weatherKind == 1 ? 8u : 3u);
            e.radius = 27.0f;
            AddLineEmitter(e);
        }
        m_loopFilter.Start(0.0f, 0);
    } else {
        m_loopFilter.Start(1.0f, 0);
    }
    CActionSoundBGMManager* bgm = GetBgmManager();
    // During ADX battle music the world sounds start at half level; a missing music manager means
    // full level.
    m_ambientLevel.Start(bgm != nullptr && bgm->m_adxBattleMusic != 0 ? 0.5f : 1.0f, 0);
    m_reverbStage = (stage == 35 || stage == 36 || stage == 60 || stage == 79) ? 1 : 0;
    m_weatherKind = weatherKind;
    vqd::heap_pop_category();
}

// Lowers the loop and the master volume until RestoreLoop brings them back. The two calls belong
// in pairs: a second duck without a restore would save the already lowered level as the one to
// return to.
void CSndEnvironment::DuckLoop(int32_t silence) {
    // With a fade under way its target is saved rather than the value of the moment, so a duck in
    // mid-fade later returns to where the fade was heading.
    m_savedLoopVolume = m_loopVolume.frames >= 0 ? m_loopVolume.target : m_loopVolume.current;
    if (silence != 0) {
        m_loopVolume.Start(0.0f, 0);
        // The loop was just set to 0, so a fixed 0.5 is saved; otherwise the fade below and
        // RestoreLoop would both work from whatever level the loop happened to have.
        m_savedLoopVolume = 0.5f;
        SetMasterVolumeFade(0.0f, 0);
    }
    CActionSoundBGMManager* bgm = GetBgmManager();
    const float duck = bgm != nullptr ? bgm->m_duckFactor : 1.0f;
    m_loopVolume.Start(duck * m_savedLoopVolume, 10);
    // The master goes lower, to 0.1 instead of 0.3, only when music is both requested and has a
    // kept name.
    const bool music = bgm != nullptr && bgm->m_musicRequested != 0 && bgm->m_keptMusicName[0] != '\0';
    SetMasterVolumeFade(music ? 0.1f : 0.3f, sys_sound::HalfSecondFrames());
}

void CSndEnvironment::RestoreLoop() {
    m_loopVolume.Start(m_savedLoopVolume, 10);
    SetMasterVolumeFade(1.0f, sys_sound::HalfSecondFrames());
}

void CSndEnvironment::Update() {
    const int32_t stage = CMissionStack::GetStageId();
    const bool started = sys_sound::BgmStarted();
    if (started)
        for (int32_t i = 0; i < m_emitterCount; ++i) UpdateLineEmitter(m_emitters[i]);
    // The test is made every update, so a loop that has ended or been stopped is started again as
    // long as the weather, stage, music and sheet conditions hold.
    if (m_weatherKind == 1 && IsStageWithoutWeather(stage) == 0 && started &&
        snd_cue::IsPlaying(sys_sound::Out(&m_loopHandle)) == 0 && snd_cue::IsSheetReady(sys_sound::kWeatherSheet) != 0) {
        snd_cue::Play(sys_sound::kWeatherSheet << 16, sys_sound::Out(&m_loopHandle), 0, sys_sound::kEnvironmentCategory);
        CActionSoundSysManager* sys = GetSoundSysManager();
        if (sys != nullptr && sys->m_muteFlag != 0) {
            m_loopFilter.Start(0.0f, 0);
            m_loopVolume.Start(0.0f, 0);
        } else {
            // Starting level by stage: 0.5 in the district (stage 0), 0.27 in stage 91 and 0.4
            // elsewhere.
            m_loopVolume.Start(stage == 0 ? 0.5f : stage == 91 ? 0.27f : 0.4f, 0);
        }
    }
    CActionSoundBGMManager* bgm = GetBgmManager();
    if (bgm != nullptr && bgm->m_adxBattleMusic != 0) m_ambientLevel.Start(0.5f, 15);
    // The fades step once per update and then feed the loop's controls 3 and 2. The district and
    // interior steps below set new targets after that, so those reach the sound in the next
    // update.
    m_loopVolume.Update();
    m_loopFilter.Update();
    m_ambientLevel.Update();
    snd_cue::SetAisac(sys_sound::U(m_loopHandle), 3, m_loopVolume.current);
    snd_cue::SetAisac(sys_sound::U(m_loopHandle), 2, m_loopFilter.current);
    if (stage == 0)
        UpdateDistrict();
    else if (stage == 32 || stage == 33)
        UpdateInterior();
}

void CSndEnvironment::UpdateLineEmitter(SndLineEmitter& e) {
    if (e.fromEntities != 0 && e.lookedUp == 0) {
        Entity* a = g_pEntityManager != nullptr ? g_pEntityManager->FindById(e.entityA) : nullptr;
        Entity* b = g_pEntityManager != nullptr ? g_pEntityManager->FindById(e.entityB) : nullptr;
        // The look-up is repeated each update until both entities exist. After that the end points
        // are fixed, and later movement of the entities is not followed.
        if (a == nullptr || b == nullptr) return;
        EntityVec4 va, vb;
        a->GetPosition(&va);
        b->GetPosition(&vb);
        const float pa[4] = {va.x, va.y, va.z, 0.0f};
        const float pb[4] = {vb.x, vb.y, vb.z, 0.0f};
        sys_sound::Copy4(e.a, pa);
        sys_sound::Copy4(e.b, pb);
        e.lookedUp = 1;
    }
    float p[4];
    if (!sys_sound::PlayerPosition(p)) return;
    // The nearest point Q of the segment: the projection of P, clamped to the segment's ends.
    const float ab[3] = {e.b[0] - e.a[0], e.b[1] - e.a[1], e.b[2] - e.a[2]};
    const float ap[3] = {p[0] - e.a[0], p[1] - e.a[1], p[2] - e.a[2]};
    const float lengthSquared = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // A segment of no length gives t = 0, so its single point a is used and nothing is divided by
    // zero.
    float t = lengthSquared > 0.0f ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / lengthSquared : 0.0f;
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    float q[4] = {e.a[0] + t * ab[0], e.a[1] + t * ab[1], e.a[2] + t * ab[2], 0.0f};
    // Copying the end avoids the rounding of a + t * ab, so the distance comparison with b below
    // can match exactly.
    if (t >= 1.0f) sys_sound::Copy4(q, e.b);
    const float d = sys_sound::Distance3(q, p);
    const float* s;
    // Take a segment from (0, 0, 0) to (100, 0, 0) with radius 27. A player at (50, 0, 20) hears
    // it at (50, 0, 0). At (-40, 0, 0) the nearest point is the end a, which is kept though 40
    // away. At (50, 0, 30) the player is out of reach alongside it, and the sound stops.
    if (d <= e.radius)
        s = q;
    else if (d >= sys_sound::Distance3(p, e.a))
        s = e.a;
    else if (d >= sys_sound::Distance3(p, e.b))
        s = e.b;
    else {
        snd_cue::Stop(sys_sound::U(e.handle), 0);
        e.handle = -1;
        return;
    }
    float sound[4] = {s[0], s[1], s[2], 0.0f};
    if (snd_cue::IsPlaying(sys_sound::Out(&e.handle)) == 0) {
        snd_cue::PlayAtPosition(e.cueId, sound, sys_sound::Out(&e.handle), sys_sound::kWorldSoundFlag,
                                sys_sound::kEnvironmentCategory);
        // Started silent because distance and height gain are applied only by the other branch;
        // the next update that finds it playing brings it up.
        snd_cue::SetVolume(sys_sound::U(e.handle), 0.0f);
    } else {
        snd_cue::ReferenceFrame frame{};
        // Distance is measured from the player but direction from the listener's front, so the
        // sound pans with the view while its loudness follows the character.
        sys_sound::Copy4(frame.position, p);
        sys_sound::Copy4(frame.front, snd_cue::Core().listener.front);
        frame.farDistance = e.radius;
        frame.nearDistance = 0.0f;
        frame.ceilingPercent = 100.0f;
        frame.floorPercent = 0.0f;
        snd_cue::SetRelativeDistance(sys_sound::U(e.handle), sound, &frame, 1);
        ApplyHeightAttenuation(sys_sound::U(e.handle), sound);
    }
}

void CSndEnvironment::UpdateDistrict() {
    float p[4];
    CActionSoundSysManager* sys = GetSoundSysManager();
    CActionSoundBGMManager* bgm = GetBgmManager();
    // While any of these holds, the whole step is skipped: the loop keeps its last targets and the
    // roaming sound's state, counter and position stand still.
    if (!sys_sound::PlayerPosition(p) || (sys != nullptr && sys->m_muteFlag != 0) ||
        (bgm != nullptr && bgm->m_started == 0) || IsHActActive())
        return;
    if (snd_cue::IsPlaying(sys_sound::Out(&m_loopHandle)) != 0) {
        if (sys_sound::RangeManager() != nullptr) {
            const float v = sys_sound::FirstRangeVolume();
            // The first range volume pulls the filter down: 0 gives 0.75, 40 gives 0.45 and 100
            // gives 0.
            float filter = 0.75f - std::fabs(v / 100.0f) * 0.75f;
            float volume = 0.5f;
            auto* stage = dynamic_cast<CActionStage*>(GetActionById(sys_sound::kStageActionId));
            if (stage != nullptr && stage->QueryRangeCheck(p) == 0) {
                // The count starts at 1 for the player's own spot, which has just answered 0; the
                // eight probes 3 units around it can raise it to 9.
                int32_t k = 1;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dz = -1; dz <= 1; ++dz) {
                        if (dx == 0 && dz == 0) continue;
                        const float probe[4] = {p[0] + 3.0f * static_cast<float>(dx), p[1],
                                                p[2] + 3.0f * static_cast<float>(dz), 0.0f};
                        if (stage->QueryRangeCheck(probe) == 0) ++k;
                    }
                const float j = static_cast<float>(k) / 9.0f;
                // With all nine spots counted j is 1, so the filter is at least 0.4225 and the
                // volume 0.3. With only the player's own spot j is 1/9 and the volume stays at its
                // cap of 0.5; it first drops at seven spots, to about 0.46.
                filter = std::fmax((j * 0.65f) * (j * 0.65f), filter);
                volume = std::fmin((1.0f - j) * 0.7f + 0.3f, 0.5f);
            }
            m_loopFilter.Start(filter, 5);
            m_loopVolume.Start(volume, 5);
        }
        const float origin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ApplyHeightAttenuation(sys_sound::U(m_loopHandle), origin);
    }
    switch (m_roamingState) {
        case 0: {
            // The pause root lives on between openings: the counter stops only while the menu is up.
            if (!IsPauseMenuOpen()) ++m_roamingCounter;
            const int32_t x = Random15();
            // The remainder is at most 1799, so the sound cannot start before the counter reaches
            // 7202; the random part varies the wait from one pass to the next.
            if (x % 1800 + m_roamingCounter > 9000) m_roamingState = 1;
            break;
        }
        case 1: {
            const int32_t x1 = Random15();
            const int32_t x2 = Random15();
            // The path starts and ends 400 to 420 units from the player, and 0x1555 of 65536 steps
            // is about 30 degrees between the two. At 400 units that is a straight line of about
            // 207 units, or 0.43 per update, staying at least 386 from where the player stood.
            const float distance = static_cast<float>(x2) / 32767.0f * 20.0f + 400.0f;
            const float turn = 2.0f * sys_sound::kPi / 65536.0f;
            const float h0 = static_cast<float>(x1) * turn;
            const float h1 = static_cast<float>(x1 + 0x1555) * turn;
            const float start[4] = {p[0] + std::cos(h0) * distance, p[1], p[2] + std::sin(h0) * distance, 0.0f};
            const float end[4] = {p[0] + std::cos(h1) * distance, p[1], p[2] + std::sin(h1) * distance, 0.0f};
            for (int i = 0; i < 4; ++i) {
                m_roamingPosition[i] = start[i];
                m_roamingVelocity[i] = (end[i] - start[i]) / static_cast<float>(sys_sound::kRoamingFrames);
            }
            const uint32_t cue = sys_sound::kDistrictSheet << 16 | static_cast<uint32_t>(Random15() % 3);
            snd_cue::PlayAtPosition(cue, m_roamingPosition, sys_sound::Out(&m_roamingHandle), sys_sound::kWorldSoundFlag,
                                    sys_sound::kEnvironmentCategory);
            snd_cue::Emitter emitter{};
            sys_sound::Copy4(emitter.position, m_roamingPosition);
            emitter.innerDistance = 10.0f;
            emitter.maxPanVolume = 1.0f;
            // The outer distance lies beyond the 420 units at which the path can start, so the
            // sound is within range from its first frame.
            emitter.outerDistance = 460.0f;
            emitter.minPanVolume = 0.0f;
            emitter.flags = 1u | snd_cue::kEmitterRanges;
            snd_cue::SetEmitter(sys_sound::U(m_roamingHandle), &emitter);
            m_roamingState = 2;
            m_roamingFrames = 0;
            break;
        }
        default:
            if (m_roamingFrames > sys_sound::kRoamingFrames) {
                snd_cue::Stop(sys_sound::U(m_roamingHandle), 0);
                m_roamingHandle = -1;
                m_roamingState = 0;
                m_roamingCounter = 0;
            } else {
                for (int i = 0; i < 4; ++i) m_roamingPosition[i] += m_roamingVelocity[i];
                snd_cue::Emitter emitter{};
                sys_sound::Copy4(emitter.position, m_roamingPosition);
                sys_sound::Copy4(emitter.velocity, m_roamingVelocity);
                // Only position and velocity are sent while it moves; the ranges were given once
                // at the start.
                emitter.flags = 1u | snd_cue::kEmitterVelocity;
                snd_cue::SetEmitter(sys_sound::U(m_roamingHandle), &emitter);
                ++m_roamingFrames;
                ApplyHeightAttenuation(sys_sound::U(m_roamingHandle), m_roamingPosition);
            }
            break;
    }
}

void CSndEnvironment::UpdateInterior() {
    if (snd_cue::IsPlaying(sys_sound::Out(&m_loopHandle)) == 0 || sys_sound::RangeManager() == nullptr) return;
    const float v = sys_sound::FirstRangeVolume();
    // Same form as the district's filter but from 0.9 and without probes: a range volume of 40
    // gives 0.54. The loop volume is left alone here.
    m_loopFilter.Start(0.9f - std::fabs(v / 100.0f) * 0.9f, 5);
}
