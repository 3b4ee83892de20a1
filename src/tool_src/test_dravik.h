// A developer test action that plays the 23 rule pictures one after another with cross-fades in front of a dark
// backdrop, while a progress bar and a percentage count the frames of a run towards a maximum; behind the 2-D
// layer it stands one human model before a fixed test camera. The confirm button starts a run. A settings step
// (not called by the action itself) edits the run's parameters from the pad.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/camera/camera_base.h"

class CFileTexture;
class CSIXAXISListener;
class CSprite;
class Human;

// A camera with no control law: its view is set once by its owner and never moves.
class CcameraTest : public CCameraBase {
public:
    ~CcameraTest() override = default;
    void Update() override {}
};

class CActionTestDravik : public CActionBase {
public:
    static constexpr int32_t kPictures = 23;
    static constexpr int32_t kMotionSet = 1280;
    static constexpr uint32_t kListenerRow = 7;
    static constexpr uint32_t kPassMask = 6;
    enum Phase : uint8_t { kIdle = 0, kFadeIn = 1, kHold = 2, kCrossFade = 3, kFadeOut = 4 };

    CActionTestDravik(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTestDravik() override;
    void LateUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

    void LoadNextPicture();
    void UpdateSettings();
    void DrawSettings();
    void SetMaxFrames(uint32_t frames) { maxFrames = frames; }
    // "data/test/test_inst/rule_mjyakuNN.dds"
    static void PicturePath(int32_t index, char* out, size_t size);

    CSIXAXISListener* listener = nullptr;
    uint32_t progress = 0;
    uint8_t running = 0;
    uint32_t maxFrames = 7200;
    uint32_t textColour = 0xFFFFFFFFu;
    CSprite* barBack = nullptr;
    CSprite* barFill = nullptr;
    CSprite* pictureA = nullptr;
    CSprite* pictureB = nullptr;
    CFileTexture* loaderA = nullptr;
    CFileTexture* loaderB = nullptr;
    CSprite* backdrop = nullptr;
    uint8_t readyA = 0, readyB = 0;
    uint32_t colourA = 0, colourB = 0;
    uint32_t phaseCounter = 0;
    uint8_t phase = kIdle;
    int32_t textureA = -1, textureB = -1;
    uint32_t nextPicture = 1;
    uint8_t aShown = 1;
    uint32_t fadeTime = 10;
    uint8_t settingsCursor = 0;
    uint8_t loop = 1;
    uint8_t fixedTime = 1;
    uint32_t fixedFrames = 180;
    Human* human = nullptr;
    CcameraTest* camera = nullptr;
    uint8_t humanCreated = 0;

private:
    static CFileTexture* LoadPicture(int32_t index);
    void RestartPictures();
    void StepPhase();
    uint32_t HoldTime() const;
    bool ConfirmPressed();
};
