// The cue sheets, cues and music streams of the quiz, through one layer that tests can replace; the
// default is the game's cue system and stream port.
#pragma once

#include <cstdint>

namespace mng_quelbo {

constexpr int32_t kQuelboSoundCategory = 18;
constexpr uint32_t kNoQuelboSound = 0xFFFFFFFFu;

class CQuelboSoundLayer {
public:
    virtual ~CQuelboSoundLayer() = default;
    virtual void LoadSheet(uint32_t sheet);
    virtual void ReleaseSheet(uint32_t sheet);
    // True once the sheet has loaded, and for sheet 0 or -1 and a sheet the sheet table does not know.
    virtual bool IsSheetAvailable(uint32_t sheet);
    // The cue's handle, or kNoQuelboSound.
    virtual uint32_t PlayCue(uint32_t cue);
    virtual int32_t CueStatus(uint32_t handle);
    // Stops a cue that was played with its handle kept.
    virtual void StopCue(uint32_t handle);
    virtual uint32_t PlayStream(const char* path);
    virtual void StopStream(uint32_t handle, int32_t frames);
    virtual void SetStreamVolume(uint32_t handle, int32_t volume, int32_t frames);
    virtual bool IsStreamPlaying(uint32_t handle);

    // The layer in use: the system one unless a test put its own in.
    static CQuelboSoundLayer& Get();
    static void Use(CQuelboSoundLayer* layer);
};

constexpr uint32_t QuelboCue(uint32_t sheet, uint32_t cue) { return sheet << 16 | cue; }

}  // namespace mng_quelbo
