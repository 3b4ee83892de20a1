// The lock-out panel of the association quick press: a panel, and per contestant a frame, two strike slots
// that fill with a cross per miss and a counter of the whole seconds of lock-out left.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

constexpr const char* kPenaltyProject = "q2_quiz_hayaoshicommon";

class CPenalty2D : public CQuelbo2DBase {
public:
    struct SStrikeSlot {
        CSEObj* Slot = nullptr;
        CSEObj* Cross = nullptr;
        int32_t Countdown = 0;
        uint8_t Shown = 0;
        uint8_t Struck = 0;
    };
    class CPanel {
    public:
        CPanel(CCSEObjAll* layout, int32_t contestant);
        ~CPanel();
        CPanel(const CPanel&) = delete;
        CPanel& operator=(const CPanel&) = delete;
        void Open();
        void Close();
        void Update();
        void StepSlot();

        CStepMachine<CPanel> Steps;
        CSEObj* Frame = nullptr;
        SStrikeSlot Slots[2];
        uint8_t IsOpen = 0;
        uint8_t FrameShown = 0;
    };

    explicit CPenalty2D(int32_t twoPlayer);
    ~CPenalty2D() override;
    CPenalty2D(const CPenalty2D&) = delete;
    CPenalty2D& operator=(const CPenalty2D&) = delete;

    bool IsReady() override;
    void ShowPanel(int32_t on);
    void ShowNotice();
    void OpenStrikes();
    void CloseStrikes();
    void ShowFrame(int32_t contestant, int32_t on);
    void SetStrike(int32_t contestant, int32_t slot, int32_t on);
    void ShowCounter(int32_t contestant);
    void HideCounter(int32_t contestant);
    void SetCounter(int32_t contestant, int32_t seconds);
    void Update();

    CSEObj* Obj(int32_t i) const;

    CCSEObjAll* Layout = nullptr;
    CSEObj* Counters[2] = {};
    CSEObj* CounterCopy = nullptr;
    CPanel* Panels[2] = {};
    uint8_t IsOpen = 0;
    uint8_t TwoPlayer = 0;
    uint8_t CounterShown[2] = {};
};

}  // namespace mng_quelbo
