// The input objects the billiards tasks read instead of the pad: a pad on an input slot, a plain input that
// the tutorial playback records into, and a silent input for the CPU player, all answering the same
// questions (held, pressed, repeating and confirming buttons, the sticks and their recent averages).
#pragma once

#include <cstdint>

class CSIXAXISListener;
struct PadButtonState;

namespace mng_billiard {

class CBilliardInputBase {
public:
    CBilliardInputBase() = default;
    virtual ~CBilliardInputBase() = default;
    CBilliardInputBase(const CBilliardInputBase&) = delete;
    CBilliardInputBase& operator=(const CBilliardInputBase&) = delete;

    virtual uint32_t GetButtons() = 0;
    virtual uint32_t IsPressed(uint32_t mask) = 0;
    virtual uint32_t IsRepeat(uint32_t mask) = 0;
    virtual uint32_t IsHeld(uint32_t mask) = 0;
    virtual float GetLeftX() = 0;
    virtual float GetLeftY() = 0;
    virtual float GetRightX() = 0;
    virtual float GetRightY() = 0;
    virtual float GetLeftXAverage() = 0;
    virtual float GetLeftYAverage() = 0;
    virtual float GetRightXAverage() = 0;
    virtual float GetRightYAverage() = 0;
    virtual bool IsConnected() = 0;
    virtual uint32_t IsDecided(uint32_t mask) = 0;
};

// The repeat rule at the current frame rate: delay 30 and interval 2 frames scaled by frames per second / 60
// (each at least 1). Exposed for the tests and for the roulette game.
int32_t BilliardRepeatDelay();
int32_t BilliardRepeatInterval();

constexpr uint32_t kBilliardHoldFramesMax = 6000;

class CBilliardInput : public CBilliardInputBase {
public:
    // The only writer: the new held bits and stick values of one frame.
    void Record(uint32_t newButtons, float lx, float ly, float rx, float ry);

    uint32_t GetButtons() override { return buttons; }
    uint32_t IsPressed(uint32_t mask) override { return mask & pressed; }
    uint32_t IsRepeat(uint32_t mask) override;
    uint32_t IsHeld(uint32_t mask) override { return mask & buttons; }
    float GetLeftX() override { return leftX[0]; }
    float GetLeftY() override { return leftY[0]; }
    float GetRightX() override { return rightX[0]; }
    float GetRightY() override { return rightY[0]; }
    float GetLeftXAverage() override { return Average(leftX); }
    float GetLeftYAverage() override { return Average(leftY); }
    float GetRightXAverage() override { return Average(rightX); }
    float GetRightYAverage() override { return Average(rightY); }
    bool IsConnected() override { return true; }
    uint32_t IsDecided(uint32_t mask) override { return IsPressed(mask); }

    uint32_t buttons = 0;
    uint32_t previousButtons = 0;
    float leftX[3] = {}, leftY[3] = {}, rightX[3] = {}, rightY[3] = {};  // newest first
    uint32_t pressed = 0;
    uint32_t released = 0;
    uint32_t holdFrames[32] = {};

private:
    static float Average(const float (&v)[3]) { return (0.0f + v[0] + v[1] + v[2]) / 3.0f; }
};

// A pad on one input slot, read once a frame by Update through its own listener (row 6).
class CBilliardInputPad : public CBilliardInput {
public:
    explicit CBilliardInputPad(uint8_t slot);
    ~CBilliardInputPad() override;

    void Update();
    // The slot's raw state (null while the listener is not attached).
    PadButtonState* GetInputState();
    bool IsConnected() override;
    uint32_t IsDecided(uint32_t mask) override;

    CSIXAXISListener* listener = nullptr;
    uint8_t padIndex;
};

// The input of a CPU player: nothing is ever pressed.
class CBilliardInputNull final : public CBilliardInputBase {
public:
    uint32_t GetButtons() override { return 0; }
    uint32_t IsPressed(uint32_t) override { return 0; }
    uint32_t IsRepeat(uint32_t) override { return 0; }
    uint32_t IsHeld(uint32_t) override { return 0; }
    float GetLeftX() override { return 0.0f; }
    float GetLeftY() override { return 0.0f; }
    float GetRightX() override { return 0.0f; }
    float GetRightY() override { return 0.0f; }
    float GetLeftXAverage() override { return 0.0f; }
    float GetLeftYAverage() override { return 0.0f; }
    float GetRightXAverage() override { return 0.0f; }
    float GetRightYAverage() override { return 0.0f; }
    bool IsConnected() override { return true; }
    uint32_t IsDecided(uint32_t) override { return 0; }
};

}  // namespace mng_billiard
