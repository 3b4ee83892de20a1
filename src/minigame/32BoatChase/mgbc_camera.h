// The boat chase's cameras: the chase camera behind the player's boat (mode 1 the intro swing, 0 following)
// and the swing shown when the race is lost. Minimal for now (boat-chase cameras): each keeps what it was
// asked and moves no eye.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

class CMgBcCam : public CCameraBase {
public:
    void Update() override {}
    void ResetBehindPlayer() { ++resets; }
    void SetMode(int32_t m) { mode = m; }
    int32_t mode = 0;
    int32_t resets = 0;
};

class CMgBcCamFinishLose : public CCameraBase {
public:
    void Update() override {}
    void Start() { started = 1; }
    int32_t started = 0;
};
