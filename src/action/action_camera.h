// The camera action (id 2): gives the player the free camera in the world, is the entry point through which
// missions start, skip and end the pre-battle cameras, and draws the camera-lock hint (while the player
// pushes the camera stick on a camera that takes no camera input) and the skip prompt of a pre-battle camera.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/cse/sprite.h"

class CSIXAXISListener;

constexpr int32_t kCameraActionId = 2;

// Modes of the camera action.
constexpr int32_t kCameraActionIdle = 0;
constexpr int32_t kCameraActionPreBattle = 1;
constexpr int32_t kCameraActionEnding = 2;
// Flag bits.
constexpr uint32_t kCameraActionSkippable = 0x1u;
constexpr uint32_t kCameraActionSkipBlocked = 0x2u;

class CActionCamera final : public CActionBase {
public:
    CActionCamera(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionCamera() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void StartPreBattleCamera(const char* name);
    void SetMode(int32_t mode);
    void EndPreBattleCameras();
    void RestoreSavedCamera(int32_t targetFromPlayer, int32_t skip);
    void ReturnToFreeCamera();
    int32_t GetPreBattleCompletion() const;
    // Non-zero unless a pre-battle camera is running (1) or ending (2).
    int32_t IsNotInSpecialMode() const { return m_mode != 1 && m_mode != 2 ? 1 : 0; }
    int32_t IsPreBattleCameraReady() const;
    void SetSkippable(int32_t on);
    void SetSkipBlocked(int32_t on);
    int32_t IsCameraHintSuppressed();

    CSIXAXISListener* m_listener = nullptr;
    CSprite m_skipFrame;
    CSprite m_skipGlyph;
    CSprite m_hint;
    int32_t m_mode = kCameraActionIdle;
    uint32_t m_freeCameraId = 0;
    float m_hintLevel = 0.0f;
    uint32_t m_flags = 0;
    int32_t m_skipGlyphCode = 15;  // the glyph the skip prompt shows: 0 keyboard, 15 pad
    int32_t m_promptsDrawn = 0;

private:
    void EndRunningPreBattleCamera();
};
