/*
 * Plays a voice stream and a pad vibration as timeline elements, each triggered on entry to its
 * window. The voice element fills its fields in Setup; Update then finds the entry by comparing
 * the start with the last handled time, and asks the shared preload player for the stream. The
 * vibration element keeps one flag, set by Update and cleared by IsActive outside the window, so
 * IsActive must see a time outside before the pattern can fire again.
 */
#include "src/effect/effect_play_voice.h"

#include <cstring>
#include <new>

#include "src/action/snd_auth_sync_controler.h"
#include "src/effect/effect_play_kinds.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/util/pad_vibration.h"

namespace {
namespace effect_play_voice {

constexpr int32_t kVoiceType = 10;
constexpr int32_t kVibrationType = 1048;
constexpr uint32_t kVoiceHeadBytes = 24;
constexpr int32_t kVibrationPrecedence = 2;
constexpr int32_t kVoiceEndFade = 5;

bool StreamHeld(uint32_t handle) { return snd_stream::IsValidHandle(handle) && snd_stream::IsActive(handle); }

}  // namespace effect_play_voice
}  // namespace

// A line still held here, such as one whose keep value let it outlast the window, is faded out;
// one already stopping is left to finish.
CEffectPlayVoice::~CEffectPlayVoice() {
    if (effect_play_voice::StreamHeld(m_handle) && !snd_stream::IsStopping(m_handle))
        snd_stream::Stop(m_handle, effect_play_voice::kVoiceEndFade);
}

bool CEffectPlayVoice::Setup(const uint8_t* block, uint32_t size) {
    using namespace effect_play_voice;
    // Both size checks come before the first write to a member, so a refused block leaves the
    // element unchanged. With size at least 24 the later subtraction cannot wrap: a 40-byte block
    // allows a name of at most 16 bytes.
    if (block == nullptr || size < kVoiceHeadBytes) return false;
    uint32_t nameSize = 0;
    std::memcpy(&nameSize, block + 20, 4);
    // The name, terminator included, must lie in the block and fit its field.
    if (nameSize > size - kVoiceHeadBytes || nameSize > kEffectVoiceNameBytes) return false;
    std::memcpy(&m_times[0], block, 4);
    std::memcpy(&m_times[1], block + 4, 4);
    std::memcpy(&m_preload, block + 8, 4);
    std::memcpy(&m_volume, block + 12, 4);
    std::memcpy(&m_keep, block + 16, 4);
    m_nameSize = nameSize;
    std::memset(m_name, 0, sizeof m_name);
    std::memcpy(m_name, block + kVoiceHeadBytes, nameSize);
    ReverseEffectTextWords(m_name, nameSize);
    m_name[kEffectVoiceNameBytes - 1] = '\0';  // a full field still ends in it
    return true;
}

int32_t CEffectPlayVoice::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    using namespace effect_play_voice;
    // The cut-scene's own sound stream carries its lines.
    if (GetAuthSyncControler().m_enabled != 0) return 0;
    const float start = m_times[0], end = m_times[1];
    if (t < start || t >= end) {
        // With keep set, the line plays on past the window and its handle stays for the next start
        // or the destructor.
        if (StreamHeld(m_handle) && m_keep == 0) {
            snd_stream::Stop(m_handle, 0);
            m_handle = snd_stream::kNoHandle;
        }
    } else if (start > m_lastTime) {
        // With start 2.0, updates at 1.9 and then 2.1 get here; the next at 2.2 finds 2.1 stored
        // and does nothing. An update before 2.0 arms the entry again.
        if (StreamHeld(m_handle)) snd_stream::Stop(m_handle, 0);
        CSndVoicePreloadPlayer& preload = GetStreamPreloadPlayers().Voice();
        const uint32_t found = preload.GetPreloadedHandle(m_name, start, m_preload);
        if (snd_stream::IsPlaying(found)) {
            const int32_t volume = int32_t(float(m_volume) * 0.01f * 100.0f);
            m_handle = preload.PlayEntry(m_name, start, m_preload, 0, volume);
        } else if (m_waitCount <= kEffectVoiceWaitUpdates) {
            ++m_waitCount;
            m_waitTime = t;
            // Returning before m_lastTime is stored keeps the entry condition true, so the next
            // update tries again.
            return 1;
        } else if (snd_stream::IsValidHandle(found)) {
            snd_stream::Stop(found, 0);  // never ready: the line is skipped
        }
    }
    // Giving up also stores the time, so a skipped line is not retried in the same pass.
    m_lastTime = t;
    m_waitTime = -1.0f;
    m_waitCount = 0;
    return 0;
}

bool CEffectPlayVibration::IsActive(float time) {
    if (CEffectPlayCmn::IsActive(time)) return true;
    m_sent = 0;
    return false;
}

int32_t CEffectPlayVibration::Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    // The last value read lies at byte 12, hence the 16 bytes required; shorter data sends nothing
    // and leaves the flag clear.
    if (m_sent != 0 || !HasKind(16)) return 0;
    m_sent = 1;
    RequestPadVibration(KindInt(4), effect_play_voice::kVibrationPrecedence, KindInt(8), KindInt(12), 0);
    return 0;
}

void RegisterEffectPlayVoice() {
    SetEffectPlayCreator(effect_play_voice::kVoiceType, CreateEffectPlayOf<CEffectPlayVoice>);
    SetEffectPlayCreator(effect_play_voice::kVibrationType, CreateEffectPlayOf<CEffectPlayVibration>);
}
