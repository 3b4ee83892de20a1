/*
 * Forwards the karaoke game's sound requests to the cue and stream systems, and keeps their
 * unsigned handles as signed integers. A stream is prepared from its path first, and the handle
 * that comes back is then used to start, query, fade and stop it. A failed preparation yields
 * kKaraokeNoStream, which the stream methods turn into no action, false or zero. Callers reach the
 * port through KaraokeSound(), which prefers an installed replacement over the built-in one.
 */
#include "src/minigame/06Karaoke/karaoke_sound.h"

#include <cstring>

#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace mng_karaoke {

namespace {
KaraokeSoundPort g_karaokeRealSound;
KaraokeSoundPort* g_karaokeSound = nullptr;
constexpr int32_t kKaraokeStreamCategory = 0;

uint32_t StreamHandle(int32_t stream) { return static_cast<uint32_t>(stream); }
// The room's ambience is an interleaved stream; the songs are plain ones.
bool IsInterleaved(const char* path) {
    const size_t n = std::strlen(path);
    // The length test keeps the pointer from stepping before the start of a short path. The
    // comparison is case-sensitive.
    return n >= 4 && std::strcmp(path + n - 4, ".aix") == 0;
}
}  // namespace

void KaraokeSoundPort::PlayCue(uint32_t cueId, int32_t* handle) {
    // Preset so that the caller gets a defined "no handle" value even if Play writes nothing.
    uint32_t out = snd_cue::kNoHandle;
    snd_cue::Play(cueId, handle != nullptr ? &out : nullptr, 0, 0);
    if (handle != nullptr) *handle = static_cast<int32_t>(out);
}
void KaraokeSoundPort::StopCue(int32_t handle) { snd_cue::Stop(static_cast<uint32_t>(handle), 1); }
bool KaraokeSoundPort::IsCuePlaying(int32_t handle) {
    const uint32_t h = static_cast<uint32_t>(handle);
    // -1 is rejected before the cue system is asked, which takes the handle by address.
    return handle != -1 && snd_cue::IsPlaying(&h) != 0;
}
int32_t KaraokeSoundPort::PrepareStream(const char* path) {
    const uint32_t h = IsInterleaved(path) ? snd_stream::PrepareAix(path, 0, kKaraokeStreamCategory, 0, 0)
                                           : snd_stream::PrepareAdx(path, kKaraokeStreamCategory, 0);
    return snd_stream::IsValidHandle(h) ? static_cast<int32_t>(h) : kKaraokeNoStream;
}
void KaraokeSoundPort::StartStream(int32_t stream, int32_t volume, int32_t frames) {
    if (stream == kKaraokeNoStream) return;
    // The handle does not tell which kind of stream it is, so the plain start is tried first and
    // the interleaved one follows when that returns 0.
    if (snd_stream::StartPreparedAdx(StreamHandle(stream), frames, volume) == 0)
        snd_stream::StartPreparedAix(StreamHandle(stream), frames, volume);
}
void KaraokeSoundPort::StopStream(int32_t stream, int32_t frames) {
    if (stream != kKaraokeNoStream) snd_stream::Stop(StreamHandle(stream), frames);
}
bool KaraokeSoundPort::IsStreamValid(int32_t stream) {
    return stream != kKaraokeNoStream && snd_stream::IsValidHandle(StreamHandle(stream));
}
bool KaraokeSoundPort::IsStreamStarted(int32_t stream) {
    return stream != kKaraokeNoStream && snd_stream::IsStarted(StreamHandle(stream));
}
bool KaraokeSoundPort::IsStreamPlaying(int32_t stream) {
    return stream != kKaraokeNoStream && snd_stream::IsPlaying(StreamHandle(stream));
}
float KaraokeSoundPort::StreamSeconds(int32_t stream) {
    // Without a stream the time reads 0, the same as at the start of a song, so the value alone
    // does not show that one is running.
    return stream != kKaraokeNoStream ? snd_stream::GetTimeSeconds(StreamHandle(stream)) : 0.0f;
}
float KaraokeSoundPort::StreamLengthFrames(int32_t stream) {
    return stream != kKaraokeNoStream ? snd_stream::GetLengthFrames(StreamHandle(stream)) : 0.0f;
}
int32_t KaraokeSoundPort::StreamVolume(int32_t stream) {
    return stream != kKaraokeNoStream ? snd_stream::GetVolume(StreamHandle(stream)) : 0;
}
void KaraokeSoundPort::SetStreamVolume(int32_t stream, int32_t volume, int32_t frames) {
    if (stream != kKaraokeNoStream) snd_stream::SetVolume(StreamHandle(stream), volume, frames);
}

bool KaraokeSoundPort::LoadSheet(uint32_t sheet) { return snd_cue::LoadSheet(sheet, nullptr, 1, 0) != 0; }
void KaraokeSoundPort::ReleaseSheet(uint32_t sheet) { snd_cue::ReleaseSheet(sheet, 0, 0); }
bool KaraokeSoundPort::IsSheetLoaded(uint32_t sheet) { return snd_cue::IsSheetReady(sheet) != 0; }

KaraokeSoundPort& KaraokeSound() { return g_karaokeSound != nullptr ? *g_karaokeSound : g_karaokeRealSound; }
// Keeps just the pointer, so the port must outlive its use here; null brings back the built-in
// one.
void SetKaraokeSoundPort(KaraokeSoundPort* port) { g_karaokeSound = port; }

}  // namespace mng_karaoke
