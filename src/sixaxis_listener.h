// Input listeners: screens, minigames, cameras and fighters own one, attach it to an input slot of the input
// device manager at a priority row, and read their slot's pad state through it. Each polled listener takes
// the buttons and stick axes that higher-priority listeners left unclaimed and may claim some for itself.
#pragma once

#include <cstdint>

class CInputDeviceSlot;
struct PadButtonState;

constexpr int32_t kInputListenerRows = 9;
constexpr int32_t kInputParkedRow = 8;

// What a listener may read: a button mask (-1: every button) and the axis claims (low eight bits: left stick
// X and Y, right stick X and Y, and four further axes claimed in pairs 4|5 and 6|7).
struct InputClaimPair {
    int32_t buttons = -1;
    uint32_t axes = 0xFF;
};

class CInputDeviceListener {
public:
    CInputDeviceListener() = default;
    // Detaches the listener from its slot.
    virtual ~CInputDeviceListener();
    CInputDeviceListener(const CInputDeviceListener&) = delete;
    CInputDeviceListener& operator=(const CInputDeviceListener&) = delete;

    virtual void OnInput() {}
    virtual void Poll() {}
    virtual void OnFrame() {}
    // Asks for a move to another row at the next pre-update; row 8 parks the listener.
    virtual void SetPriority(int32_t row);
    virtual void OnAttach() {}
    virtual void OnDetach() {}

    // Makes this listener the reader of its slot and returns the slot's state (null when detached).
    PadButtonState* GetInputState();

    int32_t m_row = kInputParkedRow;
    CInputDeviceSlot* m_slot = nullptr;

protected:
    InputClaimPair* m_claimPair = nullptr;  // the pair this listener reads with, when it has one
};

class CSIXAXISListener : public CInputDeviceListener {
public:
    CSIXAXISListener() { m_claimPair = &m_claim; }

    void OnInput() override { SetupMasks(); }
    // Copies the pair the slot's listeners share, then claims.
    void Poll() override;
    // Screens clear bits in the shared pair (or point the reader at their own pair) here.
    virtual void SetupMasks() {}
    void OnAttach() override;
    void SetPriority(int32_t row) override;

    InputClaimPair m_claim;
};
