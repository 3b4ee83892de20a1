/*
 * Drives one sound kit player per stream: PolicyADX2T wraps the player, and stream_port adds a
 * state machine with fades and pauses on top. Requests such as Stop, SetVolume and Pause set the
 * state, target, step and frame count; Update advances them once per call and hands the volume to
 * ApplyVolume, which turns it into an attenuation for the kit. A stream starts through Play, or
 * through Prepare followed by StartPrepared. A stopped port first becomes kPortFinished and turns
 * idle in the next Update, so a port that is not updated does not come free.
 */
#include "src/snd_stream_port_adx2/stream_port.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "platform/sound/kit.h"
#include "src/action/action_manager.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_archive.h"
#include "src/snd_stream_port_adx2/stream_file_source.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace stream_port_impl {

constexpr const char* kSourceName = "src/snd_stream_port_adx2";
constexpr int kWorkAllocLine = 91;
constexpr int32_t kPlayerSettingLatency = 177;
constexpr int32_t kDataFormatAdx = 1;
constexpr int32_t kPortChannels = 6;
constexpr int32_t kModeFlagSet = -3;
constexpr int32_t kModeFlagClear = -2;
constexpr int32_t kSilentAttenuation = -960;
// Attenuation units per factor of ten in amplitude. A factor of two is 332.2 * 0.30103, or about
// 100 units, so -100 means half the amplitude.
constexpr float kAttenuationPerDecade = 332.2f;
constexpr float kLog10E = 0.4342945f;
constexpr float kSilentLevel = 0.002f;
// Measured on the 0 to 100 volume scale: a fade-in or a fade to stop ends early once it is this
// close to its target.
constexpr float kSnapDistance = 5.0f;
constexpr uint32_t kKitNameChars = 256;
constexpr int32_t kCutsceneActionId = 36;
constexpr int32_t kMovieActionId = 61;
constexpr int32_t kVoiceCategory = 16;
constexpr size_t kMusicStreamVolume = 0;  // the stream volume that is not the movie's
constexpr size_t kMovieStreamVolume = 1;

// Fade lengths below zero are taken as no fade (a negative count would never run out).
int32_t Frames(int32_t frames) { return frames < 0 ? 0 : frames; }

}  // namespace stream_port_impl
}  // namespace

// ---- PolicyADX2T

PolicyADX2T::~PolicyADX2T() { DestroyPlayer(); }

// A second call keeps the existing player and returns 1. Failure leaves no player and no work area
// behind, so Create can be called again.
int32_t PolicyADX2T::Create(int32_t /*group*/, int32_t /*portCount*/, int32_t /*configuration*/) {
    using namespace stream_port_impl;
    if (m_player != nullptr) return 1;
    InstallStreamFileSource();
    plat::sound::player_config config;
    config.voice_allocation = 0;
    config.max_path_strings = 512;
    config.max_path_length = 512;
    config.options[0] = 1;
    config.options[1] = 1;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    const int32_t bytes = plat::sound::player_work_size(config);
    // A size of zero or less gives no work area and then no player, so every failure meets in the
    // one check after the heap category is popped.
    m_work = bytes > 0 ? vqd::heap_alloc_aligned_tagged(static_cast<size_t>(bytes), 16, kSourceName, kWorkAllocLine)
                       : nullptr;
    if (m_work != nullptr) m_player = plat::sound::create_player(config, m_work, bytes);
    if (m_player != nullptr) {
        plat::sound::player_set_setting(m_player, kPlayerSettingLatency, 0);
        plat::sound::player_set_data_format(m_player, kDataFormatAdx);
        plat::sound::player_set_channel_count(m_player, kPortChannels);
    }
    vqd::heap_pop_category();
    if (m_player == nullptr) {
        // No work area or no kit player: the port cannot be used, and says so.
        if (m_work != nullptr) vqd::heap_free(m_work);
        m_work = nullptr;
        return 0;
    }
    // The kit keeps the address of m_level, so this object must stay where it is until
    // DestroyPlayer clears the callback.
    plat::sound::player_set_sample_callback(m_player, &PolicyADX2T::LevelCallback, &m_level);
    m_created = 1;
    return 1;
}

// The order matters: the callback is cleared while m_level still exists, and the work area is
// freed last because the player was created inside it. Both pointers become null, so the second
// call from the policy's own destructor does nothing.
void PolicyADX2T::DestroyPlayer() {
    m_created = 0;
    if (m_player != nullptr) {
        plat::sound::player_stop_now(m_player);
        plat::sound::player_clear_callback(m_player);
        plat::sound::destroy_player(m_player);
        m_player = nullptr;
    }
    if (m_work != nullptr) {
        vqd::heap_free(m_work);
        m_work = nullptr;
    }
}

void PolicyADX2T::SetFileAndStart(const char* name) {
    if (m_player == nullptr || name == nullptr) return;
    char base[vqd::kPathChars];
    vqd::path_get_part(base, sizeof base, name, vqd::kPathNoExtension);
    char path[vqd::kPathChars];
    const int n = std::snprintf(path, sizeof path, "%s.adx", base);
    if (n < 0 || n >= static_cast<int>(sizeof path)) path[0] = '\0';  // a cut path would name another file
    // Both words have five letters, so the text is replaced in place without moving the rest:
    // "/bin/sound/a.adx" becomes "/bin/snda2/a.adx".
    ReplaceSameLengthText(path, "sound", "snda2");
    // The kit takes the path as it is: this platform has no short path form to convert to.
    plat::sound::player_set_file(m_player, path);
    m_playbackId = plat::sound::player_start(m_player);
    // A new playback starts silent. ApplyVolume raises it, either in the next Update or in
    // StartPrepared, so the stream is not heard at the volume of the one before.
    plat::sound::player_set_volume(m_player, 0.0f);
    plat::sound::player_update(m_player);
    m_level.store(0.0f, std::memory_order_relaxed);
}

void PolicyADX2T::PauseKit(int32_t flag) {
    if (m_player != nullptr) plat::sound::player_pause(m_player, flag != 0);
}

void PolicyADX2T::StopKit() {
    if (m_player != nullptr) plat::sound::player_stop(m_player);
}

void PolicyADX2T::UpdateKit() {
    if (m_player != nullptr) plat::sound::player_update(m_player);
}

int32_t PolicyADX2T::GetKitStatus() const {
    // Having no player reads as stopped, which lets stream_port::Update free the port instead of
    // waiting for a start.
    return m_player != nullptr ? plat::sound::player_status(m_player) : plat::sound::kStopped;
}

int32_t PolicyADX2T::GetPlayerStatus() const {
    // Callers get this class's own numbers, not the kit's, and 0 for any kit status not listed.
    switch (GetKitStatus()) {
        case plat::sound::kStopped: return 3;
        case plat::sound::kPrep: return 1;
        case plat::sound::kPlaying: return 2;
        case plat::sound::kPlayEnd: return 4;
        default: return 0;
    }
}

bool PolicyADX2T::IsKitPlaying() const { return GetKitStatus() == plat::sound::kPlaying; }
bool PolicyADX2T::IsPlayEnd() const { return GetKitStatus() == plat::sound::kPlayEnd; }
bool PolicyADX2T::IsKitPaused() const { return m_player != nullptr && plat::sound::player_is_paused(m_player); }

void PolicyADX2T::SetAttenuation(int32_t attenuation) {
    if (m_player == nullptr) return;
    // The inverse of LevelToAttenuation: the exponent is attenuation / 332.2, so 0 gives 1.0, -100
    // gives about 0.5 and -332 about 0.1. From -960 down the volume is exactly 0.
    const float volume = attenuation > stream_port_impl::kSilentAttenuation
                             ? std::pow(10.0f, static_cast<float>(attenuation) / 33.22f / 10.0f)
                             : 0.0f;
    plat::sound::player_set_volume(m_player, volume);
    plat::sound::player_update(m_player);
}

// Maps 24 Hz to 24000 Hz onto 0 to 1 on a logarithmic scale. The range spans three decades, so 240
// Hz gives (2.38 - 1.38) / 3, about 0.33. The first clamp also keeps zero and negative input away
// from log10.
float PolicyADX2T::FrequencyToCutoff(float hz) {
    const float clamped = std::clamp(hz, 24.0f, 24000.0f);
    const float value = std::clamp(std::log10(clamped), 1.3802112f, 4.3802114f);
    return (value - 1.3802112f) / 3.0f;
}

void PolicyADX2T::SetBandPass(float lowHz, float highHz) {
    if (m_player != nullptr) plat::sound::player_set_band_pass(m_player, FrequencyToCutoff(lowHz), FrequencyToCutoff(highHz));
}

void PolicyADX2T::SetMode(int32_t flag) {
    if (m_player != nullptr)
        plat::sound::player_set_mode(m_player, flag != 0 ? stream_port_impl::kModeFlagSet : stream_port_impl::kModeFlagClear);
}

int32_t PolicyADX2T::TakePeakLevel() {
    // Reading resets the level, so two readers would take it from each other. Each callback
    // overwrites the value, so this is the level of the latest block and not the highest since the
    // last read. A level of 0.5 returns 16384.
    const float level = m_level.exchange(0.0f, std::memory_order_relaxed);
    return static_cast<int32_t>(level * 32768.0f);
}

int64_t PolicyADX2T::GetTimeSamples() const {
    const int64_t ms = plat::sound::playback_time_ms(m_playbackId);
    // Counts in 48 kHz samples whatever the rate of the stream. Multiplying first keeps short
    // times exact: 1 ms gives 48, where dividing first would give 0.
    return ms * 48000 / 1000;
}

int64_t PolicyADX2T::GetLengthSamples() const {
    plat::sound::playback_format format;
    if (!plat::sound::playback_get_format(m_playbackId, &format)) return -1;
    return format.samples;
}

int32_t PolicyADX2T::LevelToAttenuation(float level) {
    using namespace stream_port_impl;
    // Keeps zero and negative levels away from log10. A level of 0.5 gives -100 and one just above
    // 0.002 about -896, so the result jumps from there to -960. Levels above 1 are held at 0.
    if (level <= kSilentLevel) return kSilentAttenuation;
    const float e = std::trunc(std::log10(level) * kAttenuationPerDecade);
    return static_cast<int32_t>(std::clamp(e, static_cast<float>(kSilentAttenuation), 0.0f));
}

int32_t PolicyADX2T::GetPlaybackLevel() const {
    return LevelToAttenuation(plat::sound::playback_level(m_playbackId));
}

float PolicyADX2T::GetPlaySeconds96k() const {
    return static_cast<float>(plat::sound::playback_sample_count_96k(m_playbackId)) / 96000.0f;
}

void PolicyADX2T::LevelCallback(void* user, uint32_t format, uint32_t channels, uint32_t samples,
                                int16_t* const* data) {
    auto* word = static_cast<std::atomic<float>*>(user);
    if (word == nullptr) return;
    float level = 0.0f;
    // Format 0 reads the channel data as 16-bit integers and format 1 reads the same pointers as
    // floats. Null data or another format stores 0. The store and the exchange in TakePeakLevel
    // are atomic, so they may run on different threads.
    if (data != nullptr && format == 0) {
        int32_t peak = 0;
        for (uint32_t c = 0; c < channels; ++c)
            if (data[c] != nullptr)
                for (uint32_t i = 0; i < samples; ++i) peak = std::max<int32_t>(peak, data[c][i]);
        level = static_cast<float>(peak) * (1.0f / 32768.0f);
    } else if (data != nullptr && format == 1) {
        for (uint32_t c = 0; c < channels; ++c) {
            const auto* f = reinterpret_cast<const float*>(data[c]);
            if (f != nullptr)
                for (uint32_t i = 0; i < samples; ++i) level = std::max(level, f[i]);
        }
    }
    word->store(level, std::memory_order_relaxed);
}

// ---- stream_port

template <class Policy>
stream_port<Policy>::stream_port() = default;

template <class Policy>
stream_port<Policy>::~stream_port() {
    Policy::DestroyPlayer();
}

template <class Policy>
int32_t stream_port<Policy>::Create(int32_t group, int32_t portCount, int32_t configuration) {
    // The port keeps its group: the stream system's claims choose ports by it.
    m_group = group;
    return Policy::Create(group, portCount, configuration);
}

template <class Policy>
void stream_port<Policy>::SetName(const char* name) {
    std::snprintf(m_name, sizeof m_name, "%s", name != nullptr ? name : "");
}

template <class Policy>
void stream_port<Policy>::SetStartParam(int32_t value) {
    m_startParamPending = 1;
    m_startParam = value;
}

// The buffer must hold kKitNameChars characters, since its size is not passed; longer names are
// cut and null gives an empty name.
template <class Policy>
void stream_port<Policy>::BuildName(char* out, const char* name) const {
    std::snprintf(out, stream_port_impl::kKitNameChars, "%s", name != nullptr ? name : "");
}

template <class Policy>
void stream_port<Policy>::Prepare(const char* name, int32_t category, int32_t /*raw*/) {
    // Paused before the start, so the player can load without being heard. HoldFlag then stops the
    // resume paths of Pause and SystemPause from releasing it before StartPrepared does.
    Policy::PauseKit(1);
    char kitName[stream_port_impl::kKitNameChars];
    BuildName(kitName, name);
    Policy::SetFileAndStart(kitName);
    m_state = kPortPreparing;
    m_category = category;
    SetFlags(HoldFlag);
}

// The fade aims at the port's present volume, and StopNow sets that to 0, so a port used again
// needs SetVolume before Play to be heard. The category is not set here either.
template <class Policy>
void stream_port<Policy>::Play(const char* name, int32_t frames, int32_t /*raw*/) {
    if (m_state != kPortIdle) {
        Policy::StopKit();
        m_state = kPortPreparing;
    }
    FadeIn(frames);
    char kitName[stream_port_impl::kKitNameChars];
    BuildName(kitName, name);
    m_startParamPending = 0;
    m_startParam = 0;
    Policy::PauseKit(0);
    Policy::SetFileAndStart(kitName);
}

template <class Policy>
void stream_port<Policy>::PlayData(const void* /*data*/, int32_t frames) {
    if (m_state != kPortIdle) {
        Policy::StopKit();
        m_state = kPortPreparing;
    }
    FadeIn(frames);
    m_startParamPending = 0;
    m_startParam = 0;
    Policy::PauseKit(0);
}

template <class Policy>
void stream_port<Policy>::StartPrepared(int32_t frames) {
    // Sets the volume before the kit resumes, so with a fade the first sound is already at 0.
    FadeIn(frames);
    Policy::PauseKit(0);
    ClearFlags(HoldFlag);
    m_startParamPending = 0;
    m_startParam = 0;
}

template <class Policy>
void stream_port<Policy>::FadeIn(int32_t frames) {
    frames = stream_port_impl::Frames(frames);
    if (frames != 0) {
        // The present volume becomes the target and the fade starts from 0. With a volume of 80
        // and 40 frames, the step is 2 per frame.
        m_target = m_current;
        m_current = 0.0f;
        m_step = m_target / static_cast<float>(frames);
        m_state = kPortFadingIn;
        m_framesLeft = frames;
        ApplyVolume(0.0f);
    } else {
        m_state = kPortPlaying;
        m_framesLeft = 0;
        m_step = 0.0f;
        m_target = m_current;
        ApplyVolume(m_current);
    }
}

template <class Policy>
void stream_port<Policy>::StopNow() {
    // Not idle yet: handle, name and category stay readable until the next Update calls ToIdle.
    m_state = kPortFinished;
    m_current = 0.0f;
    Policy::StopKit();
}

template <class Policy>
void stream_port<Policy>::ToIdle() {
    m_state = kPortIdle;
    m_handle = kStreamNoHandle;
    m_name[0] = '\0';
    m_category = snd_stream::kIdleCategory;
}

template <class Policy>
void stream_port<Policy>::Stop(int32_t frames) {
    frames = stream_port_impl::Frames(frames);
    m_target = 0.0f;
    if (frames != 0) {
        // The step is negative: from volume 60 over 30 frames it is -2 per frame.
        m_step = (0.0f - m_current) / static_cast<float>(frames);
        m_state = kPortFadingOutToStop;
        m_framesLeft = frames;
    } else {
        StopNow();
    }
}

template <class Policy>
void stream_port<Policy>::SetVolume(int32_t volume, int32_t frames) {
    frames = stream_port_impl::Frames(frames);
    const float v = volume < 1 ? 0.0f : static_cast<float>(std::min(volume, 100));
    switch (m_state) {
        case kPortFadingIn:
        case kPortFadingToSaved:
            // A fade that is already raising the volume is bent towards the new target instead of
            // replaced. With frames 0 it keeps its remaining length: at volume 20 with 10 frames
            // left, a new volume of 50 gives a step of 3.
            if (frames > 0) m_framesLeft = frames;
            m_target = v;
            if (m_framesLeft > 0) {
                m_step = (v - m_current) / static_cast<float>(m_framesLeft);
            } else {
                m_step = 0.0f;
                m_current = v;
            }
            return;
        case kPortFadingOutToStop:
        // A port on its way to silence ignores new volumes, so a late SetVolume cannot turn a stop
        // or pause back.
        case kPortFadingOutToPause: return;
        default: break;
    }
    if (frames != 0) {
        m_target = v;
        m_step = (v - m_current) / static_cast<float>(frames);
        m_state = kPortVolumeFading;
        m_framesLeft = frames;
    } else {
        // An immediate volume also cancels a volume fade, which would otherwise overwrite it in
        // the next Update.
        if (m_state == kPortVolumeFading) m_state = kPortPlaying;
        m_target = v;
        ApplyVolume(v);
    }
}

template <class Policy>
void stream_port<Policy>::Pause(int32_t flag, int32_t frames) {
    frames = stream_port_impl::Frames(frames);
    if (flag != 0) {
        if (TestFlags(UserPauseFlag) != 0) return;
        // A second pause during the fade keeps what the first one saved. Saving again would store
        // the fade itself as the state to return to.
        if (m_state != kPortFadingOutToPause) {
            m_savedState = m_state;
            m_savedCurrent = m_current;
            m_savedStep = m_step;
            m_savedTarget = m_target;
            m_savedFramesLeft = m_framesLeft;
        }
        if (frames == 0) {
            Policy::PauseKit(1);
            SetFlags(UserPauseFlag);
            m_state = kPortPaused;
        } else {
            m_step = (0.0f - m_current) / static_cast<float>(frames);
            m_target = 0.0f;
            m_framesLeft = frames;
            // UserPauseFlag is not set until Update ends this fade, which is why the resume check
            // below tests the state as well.
            m_state = kPortFadingOutToPause;
        }
        return;
    }
    // A resume also turns back a pause that is still fading out.
    if (TestFlags(UserPauseFlag) == 0 && m_state != kPortFadingOutToPause) return;
    ClearFlags(UserPauseFlag);
    // The kit resumes only when no other reason to pause is left.
    if (TestFlags(SystemPauseFlag | HoldFlag) == 0) Policy::PauseKit(0);
    if (frames == 0) {
        m_state = m_savedState;
        m_target = m_savedTarget;
        m_framesLeft = m_savedFramesLeft;
        m_step = m_savedStep;
        m_current = m_savedCurrent;
    } else {
        // Fades up to the volume at the time of the pause, after which Update puts the saved state
        // back. A fade-in paused at volume 30 with 25 frames left climbs back to 30 and then goes
        // on with its 25 frames.
        m_target = m_savedCurrent;
        m_step = (m_target - m_current) / static_cast<float>(frames);
        m_framesLeft = frames;
        m_state = kPortFadingToSaved;
    }
}

// The user pause, the system pause and the hold share one kit pause, so the kit is touched only
// when neither of the other two is in force. The port's state stays as it is, and Update returns
// early while the flag is set, which freezes any fade.
template <class Policy>
void stream_port<Policy>::SystemPause(int32_t flag) {
    if (flag != 0) {
        SetFlags(SystemPauseFlag);
        if (TestFlags(UserPauseFlag | HoldFlag) == 0) Policy::PauseKit(1);
    } else {
        ClearFlags(SystemPauseFlag);
        if (TestFlags(UserPauseFlag | HoldFlag) == 0) Policy::PauseKit(0);
    }
}

template <class Policy>
void stream_port<Policy>::ApplyVolume(float volume) {
    using namespace stream_port_impl;
    const float c = snd_stream::GetCategoryVolume(m_category);
    const snd_cue::VolumeSettings& settings = snd_cue::Core().volumes;
    const float master = g_MasterVolumeFactor;
    float u = m_category == kVoiceCategory ? master * settings.se : master * settings.stream[kMusicStreamVolume];
    // While either action exists, every category uses the movie volume, including the voice
    // category chosen above.
    if (GetActionById(kCutsceneActionId) != nullptr || GetActionById(kMovieActionId) != nullptr)
        u = master * settings.stream[kMovieStreamVolume];
    const float out = (u * c) * snd_cue::GetVolumeFactorB() * volume;
    m_outputVolume = out;
    const float f = out / 100.0f;
    int32_t e = kSilentAttenuation;
    if (f > kSilentLevel) {
        // Multiplying the natural logarithm by kLog10E gives log10. Example: volume 100 in
        // category 0 (0.4), with the other factors at 1, gives f = 0.4 and an attenuation of -132.
        const float t = std::trunc(std::log(f) * kLog10E * kAttenuationPerDecade);
        e = static_cast<int32_t>(std::clamp(t, static_cast<float>(kSilentAttenuation), 0.0f));
    }
    Policy::SetAttenuation(e);
    // Keeps the volume without the factors, so fades work on the plain 0 to 100 scale. Since
    // Update applies it again each frame while playing, changed settings are heard without a new
    // SetVolume.
    m_current = volume;
}

template <class Policy>
void stream_port<Policy>::Update() {
    using namespace stream_port_impl;
    if (TestFlags(SystemPauseFlag) != 0) return;
    // A kit player that stopped or failed under a started (or waiting) stream ends the stream: its port
    // must come free, or a missing file would hold it for ever.
    const int32_t kit = Policy::GetKitStatus();
    const bool kitGone = kit == plat::sound::kStopped || kit < plat::sound::kStopped || kit > plat::sound::kPlayEnd;
    switch (m_state) {
        // Clears leftover hold and pause flags, so the next stream on this port does not start
        // with them.
        case kPortIdle: m_flags = 0; return;
        case kPortPreparing:
            // The kit reports playing even though Prepare paused it; here that means the stream is
            // ready to be released.
            if (kit == plat::sound::kPlaying) {
                m_state = kPortPrepared;
            } else if (kitGone) {
                ToIdle();
            }
            return;
        case kPortPrepared:
            if (kitGone) {
                ToIdle();
            } else if (kit == plat::sound::kPlaying && !Policy::IsKitPaused()) {
                m_state = kPortPlaying;
            }
            return;
        case kPortFinished: ToIdle(); return;
        default: break;
    }
    if (kitGone) {
        StopNow();
        return;
    }
    float v = m_current;
    switch (m_state) {
        case kPortFadingIn: {
            --m_framesLeft;
            v = m_current + m_step;
            // Checks the volume before this frame's step. With target 80, step 2 and 40 frames,
            // the 39th update sees 76 and jumps to 80. A target below 5 is reached in the first
            // update.
            if (m_framesLeft <= 0 || std::fabs(m_current - m_target) < kSnapDistance) {
                v = m_target;
                m_state = kPortPlaying;
                m_framesLeft = 0;
            }
            break;
        }
        case kPortPlaying:
            // The other states do not look for the end of the stream, so one that ends during a
            // fade-in or volume fade is closed once the port is back in kPortPlaying.
            if (kit == plat::sound::kPlayEnd) {
                StopNow();
                return;
            }
            break;
        case kPortFadingOutToStop:
            --m_framesLeft;
            if (m_framesLeft <= 0 || std::fabs(m_current - m_target) < kSnapDistance) {
                m_framesLeft = 0;
                StopNow();
                return;
            }
            v = m_current + m_step;
            break;
        case kPortFadingToSaved:
            --m_framesLeft;
            v = m_current + m_step;
            if (m_framesLeft <= 0) {
                // Puts back everything Pause saved, so a fade that the pause interrupted carries
                // on from the next Update.
                m_state = m_savedState;
                m_target = m_savedTarget;
                m_framesLeft = m_savedFramesLeft;
                m_step = m_savedStep;
                v = m_savedCurrent;
            }
            break;
        case kPortPaused: return;
        case kPortFadingOutToPause:
            --m_framesLeft;
            v = m_current + m_step;
            if (m_framesLeft <= 0) {
                Policy::PauseKit(1);
                m_state = kPortPaused;
                SetFlags(UserPauseFlag);
                // Ends at exactly 0 whatever the rounding of the steps; the volume to return to is
                // kept in m_savedCurrent.
                v = 0.0f;
            }
            break;
        case kPortVolumeFading:
            --m_framesLeft;
            v = m_current + m_step;
            if (m_framesLeft <= 0) {
                v = m_target;
                m_state = kPortPlaying;
            }
            break;
        default: return;
    }
    ApplyVolume(v);
}

// The template bodies live in this source file, so other files can link only against the policies
// instantiated here; a new policy needs its own line.
template class stream_port<PolicyADX2T>;
