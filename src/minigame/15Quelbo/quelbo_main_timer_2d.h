// The timer panel at the edge of the quiz screen: its frame, the three-digit countdown, the round mark, the
// "next" icon and one item per question with its genre mark; items leave and the rest slide along.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

// The base of the quiz's animated widgets that are not screens.
class CQuelboGear {
public:
    virtual ~CQuelboGear() = default;
    virtual void Open() {}
    virtual void Close() {}
    uint8_t IsOpen = 0;
};

class CMainTimer2D : public CQuelbo2DBase {
public:
    static constexpr const char* kProject = "q2_quiz_timer";
    static constexpr float kItemPitch = 54.0f;

    class CNextIcon : public CQuelboGear {
    public:
        explicit CNextIcon(CSEObj* icon) : Icon(icon) {}
        void Open() override;
        void Close() override;
        CSEObj* Icon;
    };

    struct SItem {
        CStepMachine<SItem> Steps;
        CSEObj* Object = nullptr;
        int32_t Slot = 0;
        float X = 0.0f;
        float TargetX = 0.0f;
        float Step = 0.0f;
        float Distance = 0.0f;
        void StepShow();
        void StepFlashOut();
        void StepMove();
    };

    CMainTimer2D();
    ~CMainTimer2D() override;
    CMainTimer2D(const CMainTimer2D&) = delete;
    CMainTimer2D& operator=(const CMainTimer2D&) = delete;

    bool IsReady() override;
    void Open();
    void SetRound(int32_t round);
    void SetTime(int32_t seconds);
    void CreateItems(int32_t n);
    void SetItemIcon(int32_t item, int32_t row, int32_t column);
    void FinishItem();
    void AdvanceItems();
    void Close();
    void Update();
    // The match flow writes this before opening: the countdown then stays hidden.
    void SetCountdownHidden(bool hidden) { CountdownHidden = hidden ? 1 : 0; }

    void StepLeave();
    void StepHide();

    CStepMachine<CMainTimer2D> Steps;
    CCSEObjAll* Layout = nullptr;
    int32_t ItemCount = 0;
    int32_t CurrentItem = 0;
    CNextIcon* NextIcon = nullptr;
    SItem** Items = nullptr;
    uint8_t Round = 0;
    uint8_t PanelReady = 0;
    uint8_t IsOpen = 0;
    uint8_t CountdownHidden = 0;

private:
    CSEObj* Obj(int32_t i) const;
    void ShowRound();
    void StampDigits(int32_t t);
    void DestroyItems();
};

}  // namespace mng_quelbo
