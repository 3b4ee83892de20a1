// The oichokabu title menu (start the game or read the rules) and the fixed top-down table camera.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

class CActionBase;
class CSIXAXISListener;
class CSpriteSelectWindow;

class COichokabuMenu {
public:
    static constexpr int32_t kClosed = 0;
    static constexpr int32_t kOpen = 1;
    static constexpr int32_t kRulePictures = 2;

    COichokabuMenu() = default;
    ~COichokabuMenu();
    COichokabuMenu(const COichokabuMenu&) = delete;
    COichokabuMenu& operator=(const COichokabuMenu&) = delete;

    void Update();
    void Draw();

    CSIXAXISListener* listener = nullptr;
    int32_t state = kClosed;
    int32_t cursor = 0;
    int32_t start = 0;
    int32_t rules[4] = {1, 0, 0, 1};
    CSpriteSelectWindow* window = nullptr;
    CActionBase* viewer = nullptr;
    int32_t deciding = 0;
    int32_t blink = 0;  // frames left of the decision blink

private:
    void CloseViewer();
};

class COichokabuCamera final : public CCameraBase {
public:
    // Straight down on the table centre from 0.4 above it; the view never moves.
    void Enter() override {
        const float eye[4] = {0.0f, 0.4f, 0.0f, 0.0f};
        const float centre[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        SetEye(eye);
        SetTarget(centre);
        m_up[0] = 0.0f;
        m_up[1] = 0.0f;
        m_up[2] = -1.0f;
        m_up[3] = 0.0f;
    }
    void Update() override {}
};
