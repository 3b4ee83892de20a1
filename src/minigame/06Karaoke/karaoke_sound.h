// The sound the karaoke game uses, in one place: cue sheets, hit and hold cues through the sound core, and
// the backing, vocal and ambience streams through the stream system. The song clock is the backing stream's playback
// time. Tests put a port of their own in front (a stream whose clock they set, that can fail to start).
#pragma once

#include <cstdint>

namespace mng_karaoke {

constexpr int32_t kKaraokeNoStream = -1;

class KaraokeSoundPort {
public:
    virtual ~KaraokeSoundPort() = default;
    // A cue with no handle (handle null) or one kept in *handle; -1 there when it did not start.
    virtual void PlayCue(uint32_t cueId, int32_t* handle);
    virtual void StopCue(int32_t handle);
    virtual bool IsCuePlaying(int32_t handle);
    // A stream prepared on a free port (-1 when none could be taken), then started at a volume.
    virtual int32_t PrepareStream(const char* path);
    virtual void StartStream(int32_t stream, int32_t volume, int32_t frames);
    virtual void StopStream(int32_t stream, int32_t frames);
    virtual bool IsStreamValid(int32_t stream);
    virtual bool IsStreamStarted(int32_t stream);
    // The stream's data is buffered and its voice runs: true for a prepared stream once it can start at once.
    virtual bool IsStreamPlaying(int32_t stream);
    // Playback time in seconds.
    virtual float StreamSeconds(int32_t stream);
    virtual float StreamLengthFrames(int32_t stream);
    virtual int32_t StreamVolume(int32_t stream);
    virtual void SetStreamVolume(int32_t stream, int32_t volume, int32_t frames);
    // Cue sheets by sheet id: a load answers false when the sheet cannot be had at all (nothing to wait for).
    virtual bool LoadSheet(uint32_t sheet);
    virtual void ReleaseSheet(uint32_t sheet);
    virtual bool IsSheetLoaded(uint32_t sheet);
};

// The port in use: the real one unless a test has set its own (null restores the real one).
KaraokeSoundPort& KaraokeSound();
void SetKaraokeSoundPort(KaraokeSoundPort* port);

}  // namespace mng_karaoke
