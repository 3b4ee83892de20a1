// The association panel: nine hint plates revealed one after another with their hint words, timed by the
// screen itself, and the marker shown while contestant 0 is locked out.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"

namespace mng_quelbo {

constexpr int32_t kRensouHints = 9;
constexpr const char* kRensouProject = "q2_quiz_rensouhayaoshi";

class CRensou2D : public CQuelbo2DBase {
public:
    struct SHintPlate {
        CSEObj* Object = nullptr;
        float X = 0.0f, Y = 0.0f;
        const char* Text = nullptr;
        float Alpha = 0.0f;
        float AlphaSpeed = 0.0f;
        uint8_t Shown = 0;
    };

    CRensou2D();
    ~CRensou2D() override;
    CRensou2D(const CRensou2D&) = delete;
    CRensou2D& operator=(const CRensou2D&) = delete;

    bool IsReady() override;
    void SetHintText(int32_t hint, const char* text);
    void Open();
    void StartHints(float seconds);
    void Pause(int32_t on);
    void ShowLockout(int32_t on);
    void Close();
    void Update();
    void Draw();

    CSEObj* Obj(int32_t i) const;

    CCSEObjAll* Layout = nullptr;
    SHintPlate* Hints[kRensouHints] = {};
    int32_t Countdown = 0;
    int32_t Interval = 0;
    int32_t Current = 0;
    uint8_t IsOpen = 0;
    uint8_t Paused = 0;
    uint8_t MarkerShown = 0;

private:
    void Reveal(int32_t hint);
};

}  // namespace mng_quelbo
