// The item exchange window (action 80), a home-menu window the pause menu can also drive as a pause window,
// and its yes/no dialog (action 87). Opened from a talk it keeps the talk window hidden while it is open.
#pragma once

#include <cstdint>

#include "src/menu/home_menu_base.h"
#include "src/pause/pause_window_interface.h"

constexpr int32_t kItemExchangeActionId = 80;
constexpr int32_t kItemExchangeYesNoActionId = 87;

class CActionItemExchangeWindow final : public CActionHomeMenuBase, public CPauseWindowInterface {
public:
    enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kWaiting = 3, kClosing = 4 };
    static constexpr int32_t kClosingFrames = 20;

    using CActionHomeMenuBase::CActionHomeMenuBase;
    ~CActionItemExchangeWindow() override;
    void Update() override;

    // Opens the window; from a talk (fromTalk 1) the talk window is hidden until it closes.
    void Open(int32_t fromTalk);
    void Close();
    void ReleaseSpeedRequest();

    // Home-menu window.
    void Setup(int32_t mode) override;
    int32_t IsClosed() override { return m_state == kClosed ? 1 : 0; }
    void Cleanup() override;
    // Pause window.
    void Wait() override { m_state = kWaiting; }
    void Activate() override { m_state = m_parameter != 0 ? kClosing : kOpen; }
    void Initialise(int32_t mode, int64_t parameter) override {
        m_mode = mode;
        m_parameter = parameter;
    }
    void ResetMode() override {
        m_mode = kModeReset;
        m_parameter = 0;
    }
    void ForwardInput(int32_t id, void* object, int32_t value) override;

    int32_t GetState() const { return m_state; }
    int32_t GetMode() const { return m_mode; }
    int64_t GetParameter() const { return m_parameter; }

    int32_t m_state = kClosed;
    int32_t m_fromTalk = 0;
    int32_t m_speedRequest = 0;  // the speed-0 request pushed while opened from a talk
    int32_t m_closeFrames = 0;
    int32_t m_lastInput = 0;
};

// Creates action 80 under action 1 when it does not exist and opens it from a talk.
void OpenItemExchangeWindow();
