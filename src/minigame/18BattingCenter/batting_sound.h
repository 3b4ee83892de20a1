// The batting centre's sound: the hall's ambience stream, the jingles the rules queue when targets fall,
// the cues of the machine, the bat, the balls and the boards, and the spoken lines of the batter and the
// cheering girl chosen at random by situation. Cue ids are the sheet in the high 16 bits and the cue in
// the low 16. Everything goes out through a small output layer (the cue player and the stream player),
// which a test may replace.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

constexpr uint32_t BattingCueId(uint32_t sheet, uint32_t cue) { return sheet << 16 | cue; }
constexpr const char* kBattingAmbiencePath = "data/sound/stream/amb_battig.aix";
constexpr int32_t kBattingSpeakerCount = 5;

// What the batting sound asks of the sound system.
class MGBattingSoundOut {
public:
    virtual ~MGBattingSoundOut() = default;
    // The handle, or 0 when nothing played.
    virtual uint32_t PlayCue(uint32_t cue);
    virtual uint32_t PlayCueAt(uint32_t cue, const MGBattingVec& at, int32_t* handle);
    // An .aix or .adx stream; 0xFFFFFFFF when it cannot start.
    virtual uint32_t StartStream(const char* path, bool aix);
    virtual bool IsStreamStarted(uint32_t handle);
    virtual int32_t StreamVolume(uint32_t handle);
    virtual void SetStreamVolume(uint32_t handle, int32_t volume, int32_t frames);
    virtual void StopStream(uint32_t handle, int32_t frames);
};

// The cues the game asks for; each names the fixed cue or cue choice played for it.
enum : int32_t {
    kBattingCueStart,       // 2:49, the start of a game
    kBattingCueMachine,     // 665:18 at the machine, its film running
    kBattingCueRelease,     // 665:8 or 665:9 at the path start, the machine's ball leaving
    kBattingCueSwing,       // the common list (665:0) at the batter
    kBattingCueHit,         // the place's list, a judged swing that met the ball
    kBattingCuePass,        // 665:4 at the ball, a judged swing that missed
    kBattingCueBounce,      // 665:7, the loose ball
    kBattingCueFirstBounce, // 665:5 or 665:6, the loose ball's first bounce
    kBattingCueLastBall,    // 2:56, the last ball
    kBattingCuePinup,       // 665:4, a pin-up hit area or the whole pin-up board comes into view
    kBattingCueBoardStop,   // 665:10, a bonus board hitting its stop
    kBattingCueBallInHand,  // 665:10, the pitcher character takes the ball
    kBattingCueResult,      // 1:12, the result panel opens
    kBattingCueRecord,      // 1:17, the result panel's new record
    kBattingCueCount,
};

class MGBattingSound {
public:
    // Jingle flags.
    enum : int32_t { kJinglePanel = 1, kJingleLastPanel = 2, kJingleHomerun = 4 };

    MGBattingSound();
    ~MGBattingSound();
    MGBattingSound(const MGBattingSound&) = delete;
    MGBattingSound& operator=(const MGBattingSound&) = delete;

    void QueueHomerunJingle();
    void QueuePanelJingle(bool last);
    // A line of the speaker for the situation at a place, chosen at random among the speaker's lines for
    // it; false for no speaker (6), no situation (12) or no line. The handle of the line is written.
    bool PlayVoice(int32_t speaker, int32_t situation, const MGBattingVec& at, int32_t* handle);
    // The speaker of the protagonist being played: 1-3 for protagonists 1-3, else 0.
    static int32_t SpeakerOfProtagonist();
    // Starts the hall's ambience; its handle is kept (and written when asked for).
    int32_t PlayAmbience(uint32_t* handle = nullptr);
    void PlayCue(int32_t which, const MGBattingVec& at);
    // Once a frame: the ambience follows the game's time scale, and the queued jingles play.
    void Update();

    static MGBattingSoundOut& DefaultOut();
    MGBattingSoundOut* out = &DefaultOut();
    uint32_t ambience = 0xFFFFFFFFu;
    int32_t placeCount = 0;
    const uint32_t* placeCues = nullptr;
    int32_t jingles = 0;

    // What the game asked for, for its own checks: requests, not sounds.
    int32_t homerunJingles = 0, panelJingles = 0, lastPanelJingles = 0;
    int32_t voices = 0, lastVoice = -1, lastSpeaker = -1;
    int32_t cues = 0, lastCue = -1;
};
