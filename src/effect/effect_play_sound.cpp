/*
 * Plays the sound-effect and music elements of a timeline. Both classes answer IsActive with true,
 * so Update also runs outside the window and does the stopping itself. Each compares the window's
 * start with m_lastTime, the time of its previous completed Update, to notice that the start was
 * crossed even when no frame falls on it. The sound effect then plays a cue and moves it with the
 * current matrix. The music element starts a preloaded stream, or takes over one found by name in
 * Setup, and drives its volume along a curve.
 */
#include "src/effect/effect_play_sound.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/snd_auth_sync_controler.h"
#include "src/action/sound_helpers.h"
#include "src/human.h"
#include "src/effect/effect_play_kinds.h"
#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace effect_play_sound {

constexpr int32_t kSeType = 3;
constexpr int32_t kBgmType = 11;
constexpr uint32_t kSeHeadBytes = 16;
constexpr uint32_t kBgmHeadBytes = 28;
constexpr int32_t kPositionControl = 1;  // "ZOZORIR"
constexpr int32_t kPlayerVoiceControl = 4;   // "HACT_P_VOICE"
constexpr int32_t kHostessVoiceControl = 5;  // "HACT_CAB_VOICE"
constexpr int32_t kWeaponVolumeControl = 10;  // "HACT_ARM_VOLUME"
constexpr uint32_t kEmitterMode = 9;
// Times are read as integers, so a span is either 0 or at least 1; this only singles out a window
// whose start and end coincide.
constexpr float kWindowEpsilon = 1.1920929e-7f;
constexpr int32_t kBgmEndFade = 5;

// Copies the bytes out, so the offset need not be aligned.
int32_t Int(const uint8_t* p, uint32_t offset) {
    int32_t v = 0;
    std::memcpy(&v, p + offset, 4);
    return v;
}
uint32_t Word(const uint8_t* p, uint32_t offset) { return uint32_t(Int(p, offset)); }
float Float(const uint8_t* p, uint32_t offset) {
    float v = 0.0f;
    std::memcpy(&v, p + offset, 4);
    return v;
}

// The translation of the calling thread's current matrix (row 3), the origin without one.
void CurrentPosition(float out[3]) {
    const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    const float* m = stack != nullptr ? stack->top : nullptr;
    for (int i = 0; i < 3; ++i) out[i] = m != nullptr ? m[12 + i] : 0.0f;
}

// The handle is checked for validity first, so IsActive is asked only about a valid one.
bool StreamHeld(uint32_t handle) { return snd_stream::IsValidHandle(handle) && snd_stream::IsActive(handle); }

// The cut-scene follows its own sound stream: the music then belongs to it.
bool SoundSyncRunning() { return GetAuthSyncControler().m_enabled != 0; }

}  // namespace effect_play_sound
}  // namespace

// ---- sound effect

bool CEffectPlaySE::Setup(const uint8_t* block, uint32_t size) {
    using namespace effect_play_sound;
    if (block == nullptr || size < kSeHeadBytes) return false;
    const uint32_t flags = Word(block, 12);
    const uint32_t emitterBytes = (flags & kEffectSeEmitterGiven) != 0 ? 16 : 0;
    // The shortest block is 20 bytes (16 + 4), or 36 when the emitter values are given.
    if (size < kSeHeadBytes + emitterBytes + 4) return false;
    m_times[0] = float(Int(block, 0));
    m_times[1] = float(Int(block, 4));
    m_cueId = Word(block, 8);
    // The position bit is dropped from the stored flags because Update sets it after asking the
    // playing cue itself.
    m_flags = flags & ~kEffectSeHasPosition;
    // Without given values the member's defaults stay: 4, 1, 40 and 0.01.
    if (emitterBytes != 0)
        for (int i = 0; i < 4; ++i) m_emitter[i] = Float(block, kSeHeadBytes + 4 * uint32_t(i));
    m_voiceOwner = Word(block, kSeHeadBytes + emitterBytes);
    return true;
}

// out must point to a snd_cue::Emitter. The position is read from the calling thread's matrix at
// this moment, so the result is good for the current frame only and is rebuilt on each Update.
void CEffectPlaySE::MakeEmitter(void* out) const {
    snd_cue::Emitter& e = *static_cast<snd_cue::Emitter*>(out);
    std::memset(&e, 0, sizeof e);
    effect_play_sound::CurrentPosition(e.position);
    e.position[3] = 1.0f;
    e.innerDistance = m_emitter[0];
    e.maxPanVolume = m_emitter[1];
    e.outerDistance = m_emitter[2];
    e.minPanVolume = m_emitter[3];
    e.flags = effect_play_sound::kEmitterMode;
}

int32_t CEffectPlaySE::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    using namespace effect_play_sound;
    const float start = m_times[0], end = m_times[1];
    // Both ends belong to the window here, unlike the music element, which leaves at end. A cue
    // with the keep flag plays on outside, but its emitter is no longer moved.
    if (t < start || t > end) {
        // The end frame itself is inside the window.
        if (snd_cue::IsPlaying(&m_handle) != 0 && (m_flags & kEffectSeKeep) == 0) {
            snd_cue::Stop(m_handle, 0);
            m_handle = snd_cue::kNoHandle;
        }
    } else {
        // Fires when the start was passed since the last call: with start 10, a step from 8 to 12
        // plays the cue, and the next call sees m_lastTime 12 and does not. m_lastTime begins at
        // -1, so a start of 0 fires too. The equality test covers a jump back that lands exactly
        // on the start.
        if (t == start || start > m_lastTime) {
            snd_cue::Emitter emitter;
            MakeEmitter(&emitter);
            CActionSoundSysManager* voices = GetSoundSysManager();
            if (m_ownerHuman != nullptr && (m_cueId >> 16) == 0) {
                // A cue of sheet 0 is the owner human's own line, in the variant of its voice kind.
                if (voices != nullptr)
                    PlayCharacterVoice(voices, Human::GetVoiceKind(m_ownerHuman), int32_t(m_cueId & 0xFFFFu),
                                       emitter.position, &m_handle, 0);
            } else {
                uint32_t options = 0;
                if ((m_flags & kEffectSeOption20) != 0) options |= 0x20;
                if ((m_flags & kEffectSeOption40) != 0) options |= 0x40;
                const int32_t precedence = IsMissionFlagBit30() != 0 ? 10 : 11;
                snd_cue::PlayWithEmitter(m_cueId, &emitter, &m_handle, options, precedence);
                if (voices != nullptr && snd_cue::IsPlaying(&m_handle) != 0) {
                    // The heat action's voice and weapon levels, where the cue listens to them.
                    const struct {
                        int32_t control;
                        float value;
                    } levels[] = {{kPlayerVoiceControl, GetPlayerVoiceAisac(voices)},
                                  {kHostessVoiceControl, GetHostessVoiceAisac(voices)},
                                  {kWeaponVolumeControl, GetHeldWeaponAisac(voices)}};
                    // A level is set only on a cue that has the control, so other cues are left as
                    // they are.
                    for (const auto& level : levels)
                        if (snd_cue::HasAisac(m_handle, level.control) != 0)
                            snd_cue::SetAisac(m_handle, level.control, level.value);
                }
            }
            // Asked once per start and remembered in m_flags, for character voices as well as
            // plain cues, so the per-frame code below need not ask again.
            if (snd_cue::IsPlaying(&m_handle) != 0 && snd_cue::HasAisac(m_handle, kPositionControl) != 0)
                m_flags |= kEffectSeHasPosition;
        }
        if (snd_cue::IsPlaying(&m_handle) != 0) {
            const int32_t status = snd_cue::GetStatus(m_handle);
            // In these two states the emitter is refreshed; in any other the cue is stopped and
            // its handle forgotten, so later frames skip this block.
            if (status == 1 || status == 2) {
                snd_cue::Emitter emitter;
                MakeEmitter(&emitter);
                snd_cue::SetEmitter(m_handle, &emitter);
                if ((m_flags & kEffectSeHasPosition) != 0) {
                    const float span = end - start;
                    // The control runs from 0 to 1 over the window: with start 10 and end 20, time
                    // 15 gives 0.5. A window of no length gives 0 instead of dividing by zero.
                    snd_cue::SetAisac(m_handle, kPositionControl, span > kWindowEpsilon ? (t - start) / span : 0.0f);
                }
            } else {
                snd_cue::Stop(m_handle, 1);
                m_handle = snd_cue::kNoHandle;
            }
        }
    }
    // Stored outside the window too, so moving back before the start arms the cue again.
    m_lastTime = t;
    return 0;
}

// ---- music

CEffectPlayBGM::~CEffectPlayBGM() {
    using namespace effect_play_sound;
    // A stream marked keep survives its window but is still faded out here. With keep at 0, modes
    // 1 and 2 leave it playing after the element is gone. A stream already stopping is not stopped
    // a second time.
    if ((m_keep != 0 || m_mode == kEffectBgmStartStop || m_mode == kEffectBgmAdoptStop) && StreamHeld(m_handle) &&
        !snd_stream::IsStopping(m_handle))
        snd_stream::Stop(m_handle, kBgmEndFade);
    CEffectPlayBGM::Stop();
}

bool CEffectPlayBGM::Setup(const uint8_t* block, uint32_t size) {
    using namespace effect_play_sound;
    if (block == nullptr || size < kBgmHeadBytes) return false;
    const uint32_t nameSize = Word(block, 16);
    const uint32_t count = Word(block, 24);
    // The points and the name must lie in the block, and the name fits its field (its last byte is made the
    // terminator).
    if (uint64_t(count) * 8 > size - kBgmHeadBytes) return false;
    const uint32_t nameAt = kBgmHeadBytes + count * 8;
    // nameAt cannot exceed size after the check above, so the subtraction does not wrap.
    if (nameSize > size - nameAt || nameSize > kEffectBgmNameBytes) return false;
    m_times[0] = float(Int(block, 0));
    m_times[1] = float(Int(block, 4));
    m_preloadId = Word(block, 8);
    m_keep = Word(block, 12);
    m_nameSize = nameSize;
    m_mode = Word(block, 20);
    m_pointCount = count;
    if (count > 0) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
        m_points = static_cast<float*>(vqd::heap_alloc_tagged(size_t(count) * 8, "src/effect/effect_play_bgm", 93));
        vqd::heap_pop_category();
        // Without memory the element still works, only without a volume curve.
        if (m_points == nullptr) {
            m_pointCount = 0;
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                m_points[2 * i] = float(Int(block, kBgmHeadBytes + 8 * i));
                m_points[2 * i + 1] = float(Int(block, kBgmHeadBytes + 8 * i + 4));
            }
        }
    }
    std::memset(m_name, 0, sizeof m_name);
    std::memcpy(m_name, block + nameAt, nameSize);
    // The name is stored as big-endian words, so its bytes are put in order before it is searched
    // for or compared.
    ReverseEffectTextWords(m_name, nameSize);
    m_name[kEffectBgmNameBytes - 1] = '\0';  // a full field still ends in it
    if (m_mode == kEffectBgmAdopt || m_mode == kEffectBgmAdoptStop) {
        // The stream to adopt is looked up here, so it has to exist by the time of Setup. Finding
        // none is reported but does not fail the element.
        m_handle = snd_stream::FindByName(m_name);
        if (!snd_stream::IsValidHandle(m_handle)) std::fprintf(stderr, "music element: no stream playing \"%s\"\n", m_name);
    }
    return true;
}

// Frees the curve only and leaves the stream alone. The pointer is cleared because the destructor
// calls this again after an earlier Stop.
void CEffectPlayBGM::Stop() {
    if (m_points != nullptr) vqd::heap_free(m_points);
    m_points = nullptr;
    m_pointCount = 0;
}

// m_pointIndex names the point that ends the current segment and never moves back, so x is
// expected to rise from call to call. With points (0, 100), (10, 40) and (20, 0), x = 0 moves it
// to 1 and gives 100; x = 5 gives 100 - 60 * 5 / 10 = 70; x = 10 moves it to 2 and gives 40.
float CEffectPlayBGM::CurveAt(float x) {
    if (m_points == nullptr || m_pointCount == 0) return 0.0f;
    if (x < 0.0f) return m_points[1];
    if (m_pointIndex < m_pointCount && x >= m_points[2 * m_pointIndex]) ++m_pointIndex;
    // Before the first point's time there is no earlier point: the first volume holds.
    if (m_pointIndex == 0) return m_points[1];
    if (m_pointIndex >= m_pointCount) return m_points[2 * (m_pointCount - 1) + 1];
    const float* a = m_points + 2 * (m_pointIndex - 1);
    const float* b = m_points + 2 * m_pointIndex;
    const float span = b[0] - a[0];
    // Two points at the same time form a step: the later volume is taken and no division by zero
    // occurs.
    if (!(span > 0.0f)) return b[1];
    return a[1] + (b[1] - a[1]) * (x - a[0]) / span;
}

int32_t CEffectPlayBGM::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    using namespace effect_play_sound;
    // Returns before m_lastTime is stored, so a start passed meanwhile is still noticed once the
    // sync ends inside the window.
    if (SoundSyncRunning()) return 0;
    const float start = m_times[0], end = m_times[1];
    if (t < start || t >= end) {
        // Only modes 0 and 3 with keep at 0 end their stream with the window.
        if (StreamHeld(m_handle) && m_keep == 0 && (m_mode == kEffectBgmStartStop || m_mode == kEffectBgmAdoptStop)) {
            // Looks the name up again, so the stream stopped is the one found under it now and not
            // necessarily the one adopted in Setup.
            if (m_mode == kEffectBgmAdoptStop) m_handle = snd_stream::FindByName(m_name);
            snd_stream::Stop(m_handle, 0);
            m_handle = snd_stream::kNoHandle;
        }
    } else {
        if ((m_mode == kEffectBgmStartStop || m_mode == kEffectBgmStartOnly) && start > m_lastTime) {
            if (StreamHeld(m_handle)) snd_stream::Stop(m_handle, 0);
            CSndBgmPreloadPlayer& preload = GetStreamPreloadPlayers().Bgm();
            const uint32_t found = preload.GetPreloadedHandle(m_name, start, int32_t(m_preloadId));
            if (!snd_stream::IsPlaying(found)) {
                // After 601 waiting calls (counts 0 to 600) the element gives up. It then falls
                // through to the end, where m_lastTime passes the start, so no further attempt
                // follows in this pass.
                if (m_retryCount > kEffectBgmWaitFrames) {
                    if (snd_stream::IsValidHandle(found)) snd_stream::Stop(found, 0);
                } else {
                    ++m_retryCount;
                    m_retryTime = t;
                    // m_lastTime is deliberately not stored on this path: it stays below start, so
                    // the next call comes back to this branch and asks for the stream again.
                    return 1;
                }
            } else {
                if (m_preloadId == 1) snd_stream::SetMode(found, m_keep == 0 ? 1 : 0);
                // The handle found above served only for the readiness test and the mode; the one
                // PlayEntry returns is kept for volume and stopping.
                m_handle = preload.PlayEntry(m_name, start, int32_t(m_preloadId), 0, 100);
            }
        }
        // The curve is followed through its last segment: the volume is set until the time has passed the
        // last point (a two-point fade would otherwise stop at its first value).
        if (StreamHeld(m_handle) && m_pointCount >= 2 && m_pointIndex < m_pointCount) {
            // The stream takes 0-100, as the curve does: its integer part, without a float round trip through
            // a fraction that would turn a volume of 40 into 39.
            const float volume = CurveAt(t - start);
            // The fraction is cut off: 69.9 sets 69.
            snd_stream::SetVolume(m_handle, int32_t(volume), 0);
        }
    }
    m_lastTime = t;
    // Reached by calls that did not wait, so the next start begins with a full wait allowance.
    m_retryTime = -1.0f;
    m_retryCount = 0;
    return 0;
}

// Ties timeline types 3 and 11 to their classes, so it has to run before elements of these types
// are created.
void RegisterEffectPlaySound() {
    SetEffectPlayCreator(effect_play_sound::kSeType, CreateEffectPlayOf<CEffectPlaySE>);
    SetEffectPlayCreator(effect_play_sound::kBgmType, CreateEffectPlayOf<CEffectPlayBGM>);
}
