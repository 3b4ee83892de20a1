// The multiple-answer screen: ten candidate answers to pick from, the picks left, the decide button and the
// two-digit counter of right answers still to find, which flips down as answers are found.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

class CCSEObjAll;
class CSEObj;

namespace mng_quelbo {

struct FingerPointer;
constexpr int32_t kTatouSlots = 10;
constexpr const char* kTatouProject = "q2_quiz_tatou";

// Hands the root screen's finger a point: FingerPointer::JumpTo or FingerPointer::MoveTo.
using FingerSetter = void (FingerPointer::*)(float, float);

// One candidate answer on screen.
struct TatouAnswerSlot {
    CSEObj* Object = nullptr;
    const char* Text = nullptr;
    int32_t State = 0;  // 0 open, 1 picked, 2 already found, 3 revealed wrong, 4 locked
    float X = 0.0f, Y = 0.0f;
    uint8_t Shown = 0;
};

struct TatouDecideButton {
    CSEObj* Object = nullptr;  // the layout's own object
    int32_t State = 0;         // 0 closed, 1 open, 2 pressed
    uint8_t Shown = 0;
};

// Draws one slot's text at a node of its object with another node's alpha, in the colour of its state.
void DrawSlotText(const TatouAnswerSlot& slot, uint32_t alphaNode, uint32_t positionNode, const uint32_t* colours,
                  int32_t colourCount);
// The root screen's finger, null without a root screen.
FingerPointer* QuelboFinger();

class CTatou2D : public CQuelbo2DBase {
public:
    CTatou2D();
    ~CTatou2D() override;
    CTatou2D(const CTatou2D&) = delete;
    CTatou2D& operator=(const CTatou2D&) = delete;

    bool IsReady() override;
    void SetAnswerCount(int32_t n);
    void SetAnswerText(int32_t slot, const char* text);
    void ClearAnswerTexts();
    void EnterAnswers();
    void LeaveAll();
    void EnterPanel();
    void LeavePanel();
    void SetSelectionsLeft(int32_t n);
    void SelectSlot(int32_t slot);
    void DeselectSlot(int32_t slot);
    void MarkSlotFound(int32_t slot);
    void MarkSlotWrong(int32_t slot);
    void MarkSlotLocked(int32_t slot);
    void OpenDecideButton();
    void PressDecideButton();
    void CloseDecideButton();
    void ShowOpponentTurn(bool on);
    void PointAt(FingerSetter setter, int32_t slot);
    void EnterCounter();
    void LeaveCounter();
    void SetCounter(int32_t n);
    void CountDown(int32_t from, int32_t to);
    bool IsCounting() const;
    void UpdateSteps();
    void DrawAnswerTexts();
    void ShowEndA();
    void ShowEndB();

    void StepCountShow();
    void StepCountFlip();
    void StepCountFade();
    void StepCountSwap();

    CSEObj* Obj(int32_t i) const;
    CSEObj* FrontDigit() const { return Digits[CurrentDigit & 1]; }

    CStepMachine<CTatou2D> Machine;
    CCSEObjAll* Layout = nullptr;
    TatouAnswerSlot Slots[kTatouSlots];
    TatouDecideButton Decide;
    CSEObj* Digits[2] = {};
    int16_t CurrentDigit = 0, OtherDigit = 1;
    int32_t SelectionsLeft = 0;
    int32_t Count = 0, CountTarget = 0;
    float Fade = 0.0f;
    int32_t PointedSlot = 0;
    int32_t AnswerCount = 0;
    uint8_t IsReadyFlag = 0;
    uint8_t AnswersShown = 0, PanelShown = 0, CounterShown = 0, OverNine = 0, OpponentTurnShown = 0;

private:
    void SetDigit(CSEObj* digit, int32_t n);
};

}  // namespace mng_quelbo
