// The input side of a heat-action button prompt: a lead-in, then a window in which one of four face buttons
// must be pressed once (normal mode) or a number of times (mash mode). It owns an input listener on input
// slot 0 and posts the on-screen prompt to the press-button notice action. The button effect and the
// counter action drive it once per game frame.
#pragma once

#include <cstdint>

class CSIXAXISListener;

// Sound cues of the prompt (sheet 1).
constexpr uint32_t kHActCueButtonStart = 0x1001C;
constexpr uint32_t kHActCueButtonFailure = 0x1001D;
constexpr uint32_t kHActCueButtonSuccess = 0x1001E;
constexpr uint32_t kHActCueButtonSuccessKind6 = 0x10026;
constexpr int32_t kHActCueCategory = 18;

// Press-button notice kinds the prompt posts.
constexpr int32_t kPressNoticeMashEnd = 9;
constexpr int32_t kPressNoticeStart = 10;
constexpr int32_t kPressNoticeMashStart = 2;
constexpr int32_t kPressNoticeWindow = 11;
constexpr int32_t kPressNoticeMashWindow = 7;
constexpr int32_t kPressNoticeSuccess = 12;
constexpr int32_t kPressNoticeFailure = 13;
constexpr float kPressNoticeMashWindowValue = 900.0f;

// The pad bits of buttons 0..3, and the order in which a frame's presses are looked at.
constexpr uint32_t kHActButtonBits[4] = {0x2, 0x1, 0x4, 0x8};
constexpr uint32_t kHActButtonReadOrder[4] = {0x2, 0x4, 0x8, 0x1};

// Plays a heat-action cue with no handle (emitter none, category 18).
void HActPlayCue(uint32_t cue);

class HActButtonInput {
public:
    enum State : int32_t { kNeverStarted = 0, kLeadIn = 1, kWindowOpen = 2, kDecided = 3 };
    enum Result : int32_t { kNone = 0, kSuccess = 1, kFailure = 2 };

    // Clears every field, expects button 1, success cue 0x1001E, and attaches a new listener (no device,
    // all eight low flag bits) to input slot 0 at priority row 7.
    HActButtonInput();
    // Clears the press-button notices while the prompt is active, then deletes the listener.
    virtual ~HActButtonInput();
    HActButtonInput(const HActButtonInput&) = delete;
    HActButtonInput& operator=(const HActButtonInput&) = delete;

    // Starts the lead-in (nothing while already in it) and posts the start notice.
    void Start();
    void OpenWindow();
    // One game frame.
    void Update();
    // 1 the expected button is the first of this frame's presses (order 0x2, 0x4, 0x8, 0x1), 2 another one,
    // 0 none of the four.
    int32_t ReadButton();

    CSIXAXISListener* listener = nullptr;
    uint32_t frame = 0;
    uint32_t leadIn = 0;
    uint32_t windowEnd = 0;
    int32_t state = kNeverStarted;
    int32_t result = kNone;
    int32_t button = 1;
    uint32_t requiredPresses = 0;
    uint32_t presses = 0;
    int32_t active = 0;
    int32_t mash = 0;
    int32_t mashSuccessSound = 0;
    int32_t noticeShown = 0;
    uint32_t successCue = kHActCueButtonSuccess;

    // The cue this prompt last asked for (0 none), for whoever checks the prompt's sound.
    uint32_t lastCue = 0;

private:
    void Fail();
    void PlayCue(uint32_t cue);
};
