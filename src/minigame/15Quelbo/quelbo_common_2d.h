// The pieces of the quiz screen every question kind shares: the question frame, the answer-time gauge and
// its seconds, the question number, the points at stake, the winner banners, the name plates' anchor, and
// the quick press's timing widget (two sliding panels with the reaction times and the difference).
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

// A time display of up to nine objects: frame, seconds tens and ones, point, tenths, hundredths, unit, sign
// and a second frame; a slot may be empty.
class CSecond2DBase {
public:
    static constexpr int32_t kSlots = 9;
    CSecond2DBase() = default;
    virtual ~CSecond2DBase();
    CSecond2DBase(const CSecond2DBase&) = delete;
    CSecond2DBase& operator=(const CSecond2DBase&) = delete;
    void Reset();
    void Open();
    void Close();
    // v in hundredths of a second.
    void ShowTime(int32_t v);
    void ShowWinner();
    void SetAlpha(float alpha);
    void PlaceAt(float x, float y);

    CSEObj* Slots[kSlots] = {};
    uint8_t IsOpen = 0;

protected:
    void Fill(int32_t layoutSlot, const int32_t (&objects)[kSlots]);
};

class CSecond2D : public CSecond2DBase {
public:
    explicit CSecond2D(int32_t layoutSlot);
};

class CSecondDiff2D : public CSecond2DBase {
public:
    explicit CSecondDiff2D(int32_t layoutSlot);
};

class CSecondMove2D : public CSecond2D {
public:
    CSecondMove2D(int32_t layoutSlot, float startX, float endX, float y);
    void ResetMove();
    void Update();

    int32_t Time = 0;
    float StartX, EndX, Y;
    float Progress = 0.0f;
    uint8_t Active = 0;
    uint8_t Moving = 0;
    int32_t CloseCountdown = -1;
};

// The seconds display's digits of a time left in frames: tens and ones of the seconds, then tens and ones of
// the hundredths, each part at most 99.
void GaugeTimeDigits(float frames, int32_t digits[4]);

class CQuizCommon2D : public CQuelbo2DBase {
public:
    static constexpr const char* kProject = "q2_quiz_common";

    // The quick press's timing widget.
    class CPressTiming {
    public:
        CPressTiming(CCSEObjAll* layout);
        void SetPressTime(int32_t contestant, float frames, int32_t closeDelay);
        void Begin();
        void BeginWithoutDiff();
        void Reset();
        void Finish();
        void CloseAll();
        void Update();
        void StepShuffle();
        void StepCompare();
        void StepCloseDiff();

        CStepMachine<CPressTiming> Steps;
        CSecondMove2D Panels[2];
        CSecondDiff2D Diff;
        CSEObj* Markers[2] = {};
        CSEObj* Anchor = nullptr;
        uint8_t Running = 0;

    private:
        void HideDiff();
    };

    CQuizCommon2D();
    ~CQuizCommon2D() override;
    CQuizCommon2D(const CQuizCommon2D&) = delete;
    CQuizCommon2D& operator=(const CQuizCommon2D&) = delete;

    bool IsReady() override;
    CSEObj* GetObj(int32_t index) const;
    void OpenFrame(int32_t open);
    void OpenGauge();
    void ShutGauge();
    void SetGauge(float a, float b);
    void SetGaugeTime(float frames);
    void ShowQuestionNumber(int32_t n);
    void ShowPoints(int32_t points);
    void PlayPointsAward(int32_t contestant, int32_t points);
    void ClosePoints();
    void HidePoints();
    void ShowWinnerBanner(int32_t who, int32_t kind);
    void CloseWinnerBanner();
    void Update(int32_t x);

    CCSEObjAll* Layout = nullptr;
    CPressTiming* Timing = nullptr;
    CSEObj* Banner = nullptr;
    uint8_t PointsShown = 0;
    uint8_t GaugeOpen = 0;

private:
    void BringPointsIn();
};

}  // namespace mng_quelbo
