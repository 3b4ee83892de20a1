/*
 * Plays a cut-scene's sound stream and derives the scene time from its play position. Setup stores
 * the scene id and leaves the controller disabled; m_enabled must be set afterwards, or Play,
 * Start, Stop and Pause do nothing and both time functions return 0. Play then prepares the stream
 * and Start sets it going. GetSyncTime is meant to be called as the scene advances, since it
 * compares each result with the last one to smooth the clock and notice a stall.
 */
#include "src/action/snd_auth_sync_controler.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/system/time.h"
#include "port/frame_stamp.h"
#include "src/action/action_manager.h"
#include "src/snd_stream_port_adx2/snd_stream.h"

namespace {
namespace snd_auth_sync {

constexpr int32_t kStreamCategory = 6;
constexpr uint32_t kFileNameCapacity = 272;
// More than this many unchanged results in a row make GetSyncTime answer -1.
constexpr uint32_t kStallLimit = 180;

struct FixedStream {
    const char* sceneId;
    const char* file;
};
constexpr FixedStream kFixedStreams[] = {
    {"A0020", "data/sound/stream/hact/0015_A0020_s1000_sekimon_w.aix"},
    {"A0351", "data/sound/stream/hact/6385_A0350_s1025_fight_with_ruskel.aix"},
    {"B0191", "data/sound/stream/hact/6390_B0190_s2016_fight_with_hodan.aix"},
    {"B0381", "data/sound/stream/hact/6395_B0380_s2035_fight_with_otsuge.aix"},
    {"C0191", "data/sound/stream/hact/6400_C0190_s3018_fight_with_bramel.aix"},
    {"D0171", "data/sound/stream/hact/6380_D0170_s4016_fight_with_minegawa_and_sekimon.aix"},
    {"D0321", "data/sound/stream/hact/6405_D0320_s5007_sekimon_fights_with_ostrik.aix"},
    {"D0331", "data/sound/stream/hact/6410_D0330_s5008_torigai_fights_with_fennick.aix"},
    {"D0341", "data/sound/stream/hact/6990_D0340_s5009_hodan_fights_with_pelloc.aix"},
    {"D0351", "data/sound/stream/hact/6350_D0350_s5010_minegawa_fights_with_harlow.aix"},
};

uint32_t ElapsedSinceFrameStart() {
    const int64_t delta = vqd::time_counter() - *GetFrameStartStamp();
    // A frame stamp later than the current counter gives 0, as the unsigned conversion would turn
    // a negative difference into a huge time.
    return delta > 0 ? vqd::time_ticks_to_nsec(static_cast<uint64_t>(delta)) : 0;
}

CSndAuthSyncControler::FrameElapsedSource g_elapsedSource = &ElapsedSinceFrameStart;

CSndAuthSyncControler g_controler;

}  // namespace snd_auth_sync
}  // namespace

CSndAuthSyncControler& GetAuthSyncControler() { return snd_auth_sync::g_controler; }

CSndAuthSyncControler::~CSndAuthSyncControler() {
    if (snd_stream::IsValidHandle(m_handle)) snd_stream::Stop(m_handle, 0);
}

void CSndAuthSyncControler::SetFrameElapsedSource(FrameElapsedSource source) {
    // Null restores the default source, so GetSyncTime can call the pointer without a check.
    snd_auth_sync::g_elapsedSource = source != nullptr ? source : &snd_auth_sync::ElapsedSinceFrameStart;
}

bool CSndAuthSyncControler::StreamFileForScene(const char* sceneId, char* out, uint32_t capacity) {
    const char* id = sceneId != nullptr ? sceneId : "";
    // The fixed table is searched first. Another id such as "A0010" gives
    // "data/auth/A0010/A0010.aix". snprintf reports the full length, so a cut name is recognised
    // and refused.
    for (const snd_auth_sync::FixedStream& f : snd_auth_sync::kFixedStreams)
        if (std::strcmp(id, f.sceneId) == 0) return std::snprintf(out, capacity, "%s", f.file) < int(capacity);
    const int n = std::snprintf(out, capacity, "data/auth/%s/%s.aix", id, id);
    return n >= 0 && static_cast<uint32_t>(n) < capacity;
}

// Does not stop or forget an earlier stream: m_handle stays as it was until Play replaces it.
// Reset is the call that stops one.
void CSndAuthSyncControler::Setup(void* owner, const char* sceneId) {
    m_clockMode = 1;
    m_enabled = 0;
    // The id is kept within its field; a longer one names no stream.
    const char* id = sceneId != nullptr ? sceneId : "";
    if (std::strlen(id) >= sizeof m_sceneId) id = "";
    std::snprintf(m_sceneId, sizeof m_sceneId, "%s", id);
    m_lastTime = 0.0f;
    m_stallCount = 0;
    m_owner = owner;
}

void CSndAuthSyncControler::Play(int32_t) {
    if (m_enabled == 0) return;
    char file[snd_auth_sync::kFileNameCapacity];
    if (m_sceneId[0] == '\0' || !StreamFileForScene(m_sceneId, file, sizeof file)) {
        // An invalid handle replaces any earlier one, so later calls do not act on the previous
        // scene's stream.
        m_handle = 0xFFFFFFFFu;
        return;
    }
    m_handle = snd_stream::PrepareAix(file, 0, snd_auth_sync::kStreamCategory, 0, 0);
}

void CSndAuthSyncControler::Start() {
    if (m_enabled != 0) StartStream();
}

// Unlike Start, this does not look at m_enabled.
void CSndAuthSyncControler::StartStream() { snd_stream::StartPreparedAix(m_handle, 0, 100); }

void CSndAuthSyncControler::Stop(int32_t frames) {
    if (m_enabled != 0) snd_stream::Stop(m_handle, frames);
}

void CSndAuthSyncControler::Pause(int32_t flag) {
    if (m_enabled != 0) snd_stream::Pause(m_handle, flag, 0);
}

bool CSndAuthSyncControler::IsPaused() const { return snd_stream::IsPaused(m_handle); }
bool CSndAuthSyncControler::IsStarted() const { return snd_stream::IsStarted(m_handle); }
bool CSndAuthSyncControler::IsPlaying() const { return snd_stream::IsPlaying(m_handle); }

float CSndAuthSyncControler::GetStreamTime() const {
    if (m_enabled == 0) return 0.0f;
    const int64_t samples = snd_stream::GetTimeSamples(m_handle);
    // Samples at 48000 per second become 30-per-second frames: 1600 samples are one frame. A
    // negative position is passed on as -1.
    return samples < 0 ? -1.0f : static_cast<float>(samples) * 30.0f / 48000.0f;
}

// Changes m_lastTime and m_stallCount, so an extra call within one frame counts as a further
// unchanged result.
float CSndAuthSyncControler::GetSyncTime() {
    if (m_enabled == 0) return 0.0f;
    const float raw = GetStreamTime();
    const bool paused = snd_stream::IsPaused(m_handle);
    const uint32_t ticks = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    float t;
    if (ticks <= 1) {
        // Take back the part of this frame already spent (plus a tenth of a frame) and keep to half frames.
        const uint32_t e = snd_auth_sync::g_elapsedSource();
        // Nanoseconds become milliseconds and then frames. With 8 ms spent the lag is 0.24 + 0.1 =
        // 0.34, so a raw time of 10.0 becomes 9.66 and is rounded to 9.5. The cap keeps one long
        // frame from pulling the clock back by more than a frame.
        float lag = static_cast<float>(e) * 0.000001f * 30.0f / 1000.0f + 0.1f;
        if (lag > 1.0f) lag = 1.0f;
        t = raw - lag;
        if (t < 0.0f) t = 0.0f;
        t = std::nearbyintf(t * 2.0f) * 0.5f;
        // The clock never stands still while the stream has moved on.
        if (!paused && std::fabs(t - m_lastTime) < 0.01f && raw - m_lastTime > 0.01f) t += 0.5f;
    } else {
        // At higher game speeds the stream time is used without lag or rounding, so here a raw -1
        // passes through.
        t = raw;
    }
    // A paused stream is expected to stand still, so pausing neither raises nor clears the stall
    // count.
    if (!paused) {
        if (t >= 0.0f && std::fabs(t - m_lastTime) < 0.01f)
            ++m_stallCount;
        else
            m_stallCount = 0;
        if (m_stallCount > snd_auth_sync::kStallLimit) t = -1.0f;
    }
    m_lastTime = t;
    return t;
}

void CSndAuthSyncControler::Reset() {
    if (snd_stream::IsValidHandle(m_handle)) snd_stream::Stop(m_handle, 0);
    Clear();
}

// Forgets the scene but neither stops the stream nor clears m_handle, which is why Reset stops it
// first.
void CSndAuthSyncControler::Clear() {
    m_clockMode = 1;
    m_enabled = 0;
    m_sceneId[0] = '\0';
    m_owner = nullptr;
    m_lastTime = 0.0f;
    m_stallCount = 0;
}
