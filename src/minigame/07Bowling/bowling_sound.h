// The bowling sound manager: the game's numbered sound effects and the bowlers' voices by character and
// voice kind, each on a handle of its own so that one sound never starts twice at once. Every bowling
// class reaches it through its singleton slot.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_unify.h"

namespace mng_bowling {

constexpr int32_t kBowlingSeCount = 32;
constexpr int32_t kBowlingVoiceKinds = 7;
constexpr int32_t kBowlingVoiceCharacters = 19;
constexpr uint32_t kBowlingSheet = 144;
constexpr int32_t kBowlingSoundCategory = 18;
// The minigame music kind of the alley.
constexpr int32_t kBowlingMusicKind = 209;

// The cue layer the manager plays through; the default is the game's cue system.
class CBowlingCueLayer {
public:
    virtual ~CBowlingCueLayer() = default;
    virtual int32_t Play(uint32_t cueId, uint32_t* handle) = 0;
    virtual int32_t GetStatus(uint32_t handle) = 0;
    virtual void Stop(uint32_t handle) = 0;
    virtual void LoadSheet(uint32_t sheet) = 0;
    virtual void ReleaseSheet(uint32_t sheet) = 0;
    // The game's cue system.
    static CBowlingCueLayer& System();
};

class CBowlingSoundManager {
public:
    static constexpr int32_t kStatusPlaying = 2;

    // Loads the bowling sheet, starts the alley's music and takes the singleton slot; the destructor stops
    // that music again.
    explicit CBowlingSoundManager(CBowlingCueLayer* layer = nullptr);
    virtual ~CBowlingSoundManager();
    CBowlingSoundManager(const CBowlingSoundManager&) = delete;
    CBowlingSoundManager& operator=(const CBowlingSoundManager&) = delete;

    // The manager of the running game, or null.
    static CBowlingSoundManager* Get() { return static_cast<CBowlingSoundManager*>(UnifySlot(kUnifySoundManager)); }
    static void Set(CBowlingSoundManager* manager) { UnifySlot(kUnifySoundManager) = manager; }

    // The cue id of effect n (0 for n outside the table).
    static uint32_t EffectCue(int32_t n);
    // The voice cue of (character, kind), or -1 for none. Characters 6 and 7 pick one of two throw cues at
    // random.
    static int64_t GetVoiceCue(int32_t character, int32_t kind);
    // The two voice sheets of a character (0 = none).
    static void VoiceSheets(int32_t character, uint32_t sheets[2]);

    // Starts effect n unless it still plays; the cue layer's answer, 0 when nothing started.
    int32_t PlaySe(int32_t n);
    bool IsSePlaying(int32_t n) const;
    void StopSe(int32_t n);
    void StopAllSe();

    void PlayVoice(int32_t character, int32_t kind);
    void StopVoice(int32_t character, int32_t kind);
    // One reference of each voice sheet of the character (and of sheet 0 for character 6). The manager
    // counts what it loaded: a release without a load does nothing, and the destructor lets go of every
    // reference still held (the bowlers may outlive it).
    void LoadVoiceSheets(int32_t character);
    void ReleaseVoiceSheets(int32_t character);

    bool IsReady() const { return true; }
    void Update() {}

    uint32_t seHandles[kBowlingSeCount];
    uint32_t voiceHandles[kBowlingVoiceCharacters][kBowlingVoiceKinds];
    int32_t voiceSheetLoads[kBowlingVoiceCharacters] = {};

private:
    bool Playing(uint32_t handle) const;
    CBowlingCueLayer* cues;
};

}  // namespace mng_bowling
