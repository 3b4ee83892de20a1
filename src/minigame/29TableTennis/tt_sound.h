// The table-tennis sounds: anti-repeat cue pickers, the music stream and its muffle in the first-person
// view, cues delayed by some steps, the single cues of the match's events and character voices by situation.
#pragma once

#include <cstdint>
#include <functional>
#include <list>

constexpr uint32_t kTTennisEffectSheet = 1187;
constexpr int32_t kTTennisNoVoiceBank = 16;
constexpr int32_t kTTennisNoSituation = 24;

constexpr uint32_t TTennisCue(uint32_t sheet, uint32_t cue) { return sheet << 16 | cue; }

struct MGTTennisCuePicker {
    uint32_t count = 0;
    int32_t* weights = nullptr;
    const uint32_t* cues = nullptr;
};

struct MGTTennisDelayedCue {
    uint32_t cue = 0;
    float delay = 0.0f;
    int32_t positioned = 0;
    float position[4] = {};
};

enum TTennisPickerKind : int32_t {
    kTTennisPickRacket,
    kTTennisPickSoftBounce,
    kTTennisPickHardBounce,
    kTTennisPickSwingSide1,
    kTTennisPickStrokeSide1,
    kTTennisPickSwingSide0,
    kTTennisPickStrokeSide0,
    kTTennisPickFreeBounce,
    kTTennisPickerCount,
};

class MGTTennisSound {
public:
    // What actually starts a cue: a position or null, a volume below 0 for the cue's own; returns the
    // sound's handle. The sound system by default.
    using PlayFunction = std::function<uint32_t(uint32_t cue, const float* position, float volume)>;

    MGTTennisSound();
    ~MGTTennisSound();
    MGTTennisSound(const MGTTennisSound&) = delete;
    MGTTennisSound& operator=(const MGTTennisSound&) = delete;

    uint32_t Pick(int32_t picker);
    void PlayBgm(int32_t n);
    void StopBgm(int32_t frames);
    uint32_t PlayPickedAt(int32_t picker, const float* position);
    uint32_t PlayPickedAtWithVolume(int32_t picker, const float* position, float volume);
    void PlayRacketAt(const float* position) { PlayPickedAt(kTTennisPickRacket, position); }
    void PlayBounceAt(const float* position, float volume) { PlayPickedAtWithVolume(kTTennisPickFreeBounce, position, volume); }
    void PlayTableBounceAt(const float* position, float speed) {
        PlayPickedAt(speed < 6.0f ? kTTennisPickSoftBounce : kTTennisPickHardBounce, position);
    }
    void PlayStrokeAt(int32_t side, const float* position) {
        PlayPickedAt(side == 1 ? kTTennisPickStrokeSide1 : kTTennisPickStrokeSide0, position);
    }
    bool QueueSwingAt(int32_t side, const float* position, float delay);
    bool QueueCue(uint32_t cue, float delay);
    bool QueueCueAt(uint32_t cue, const float* position, float delay);
    // A line of the bank for the situation at the position; the sound behind handle is stopped first and
    // the new one's handle written there. False when the bank has no line for it.
    bool PlayVoice(int32_t bank, int32_t situation, const float* position, uint32_t* handle);
    void Muffle();
    void EndMuffle();
    void Update(float dt);

    void PlayGameOverJingle() { Play(TTennisCue(2, 56), nullptr); }
    void PlayPointJingle() { Play(TTennisCue(1, 10), nullptr); }
    void PlayViewOn() { Play(TTennisCue(1, 13), nullptr); }
    void PlayViewOff() { Play(TTennisCue(1, 14), nullptr); }
    void PlayServeGaugeStart() { Play(TTennisCue(1, 17), nullptr); }
    void PlayServeGaugeStop() { Play(TTennisCue(1, 42), nullptr); }
    void PlaySwingStart() { Play(TTennisCue(1, 30), nullptr); }
    void PlayHeatFull(int32_t side) { Play(TTennisCue(kTTennisEffectSheet, side == 1 ? 16 : 15), nullptr); }
    void PlayServeHitAt(int32_t side, const float* position) {
        Play(TTennisCue(kTTennisEffectSheet, side == 1 ? 1 : 0), position);
    }

    int32_t muffled = 0;
    MGTTennisCuePicker pickers[kTTennisPickerCount];
    uint32_t bgm = 0xFFFFFFFFu;
    std::list<MGTTennisDelayedCue> delayed;
    PlayFunction play;
    // Stops a sound by handle (the sound system by default).
    std::function<void(uint32_t handle)> stop;

private:
    uint32_t Play(uint32_t cue, const float* position, float volume = -1.0f);
    int32_t weights_[24] = {};  // the eight pickers hold 24 cues together
};

// The voice lines of a bank: cue and the situations it may be used in (bit s for situation s).
struct TTennisVoiceEntry {
    uint32_t cue;
    uint32_t situations;
};
struct TTennisVoiceRow {
    uint32_t count;
    const TTennisVoiceEntry* entries;
};
constexpr int32_t kTTennisVoiceBanks = 15;
const TTennisVoiceRow& GetTTennisVoiceRow(int32_t bank);
