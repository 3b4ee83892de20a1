// The stacked-answer screen: the candidate list to pick from, then each side's picks stacked as cards and
// revealed row by row; a wrong card stops its side and its stack falls away; a verdict and bonus close it.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"
#include "src/minigame/15Quelbo/quelbo_tatou_2d.h"

class CCSEObjAll;
class CSEObj;

namespace mng_quelbo {

constexpr int32_t kStackRows = 10;
constexpr const char* kTatouStackProject = "q2_quiz_tumikasane";

class CTatouStack2DAnswer : public CQuelbo2DBase {
public:
    CTatouStack2DAnswer(int32_t slot);
    ~CTatouStack2DAnswer() override;
    CTatouStack2DAnswer(const CTatouStack2DAnswer&) = delete;
    CTatouStack2DAnswer& operator=(const CTatouStack2DAnswer&) = delete;
    int32_t Correct = 0;
    int32_t Listed = 0;
    int32_t Revealed = 0;
    CSEObj* CorrectOverlay = nullptr;
    CSEObj* WrongOverlay = nullptr;
    CSEObj* Card = nullptr;
    const char* Text = nullptr;
    float VelocityX = 0.0f, VelocityY = 0.0f;
    float FallX = 0.0f, FallY = 0.0f;
};

class CTatouStack2DResult : public CQuelbo2DBase {
public:
    CTatouStack2DResult(int32_t slot);
    ~CTatouStack2DResult() override;
    CTatouStack2DResult(const CTatouStack2DResult&) = delete;
    CTatouStack2DResult& operator=(const CTatouStack2DResult&) = delete;
    void SetLevel(int32_t level);
    void StepBonusShow();
    void StepBonusEnd();
    void StepMove();

    CStepMachine<CTatouStack2DResult> MarkMachine;
    CStepMachine<CTatouStack2DResult> MoveMachine;
    int32_t ShownValue = 0;
    float MoveStartX = 0.0f, MoveStartY = 0.0f;
    float MoveCounter = 0.0f;
    int32_t BonusValue = 5;
    CSEObj* WinMark = nullptr;
    CSEObj* Gauge = nullptr;
    CSEObj* Bonus = nullptr;
    CSEObj* Score = nullptr;
    uint8_t Done = 0;
    float MoveLength = 10.0f;
    int32_t Level = 0;
};

class CTatouStack2D : public CQuelbo2DBase {
public:
    CTatouStack2D();
    ~CTatouStack2D() override;
    CTatouStack2D(const CTatouStack2D&) = delete;
    CTatouStack2D& operator=(const CTatouStack2D&) = delete;

    bool IsReady() override;
    void SetAnswerCount(int32_t n);
    void SetAnswerText(int32_t slot, const char* text);
    void ClearAnswerTexts();
    void EnterAnswers();
    void LeaveAll();
    void SelectSlot(int32_t slot);
    void DeselectSlot(int32_t slot);
    void OpenDecideButton();
    void PressDecideButton();
    void CloseDecideButton();
    void PointAt(FingerSetter setter, int32_t slot);

    void ShowBidCounter(int32_t side);
    void SetBidCount(int32_t side, int32_t n);
    void LeaveBidCounter(int32_t side);
    void ShowOpponentBid();
    void EnterStacks();
    void LeaveStackPanel();
    void SetCard(int32_t side, int32_t row, const char* text, int32_t correct);
    void ResetCards();
    void StackCardsIn(int32_t side);
    void StackCardsOut(int32_t side);
    void RevealRow(int32_t row);
    bool IsRowRevealed(int32_t row0, int32_t row1) const;
    void BeginResults();
    void ShowVerdict(int32_t a, int32_t b, int32_t total, int32_t rows);
    void LeaveVerdict(int32_t a, int32_t b, int32_t rows);
    void EndResults();
    void ShowBonus(int32_t side);
    void UpdateSteps();
    void DrawTexts();
    // The stack bottom of a side (node 0x0000 or 0x0100 of object 11).
    void StackBottom(int32_t side, float out[2]) const;
    // Each side's gauge and score at its stack bottom, moved out and down.
    void PlaceResults();

    void StepCollapseWait0() { StepCollapseWait(0); }
    void StepCollapseWait1() { StepCollapseWait(1); }
    void StepFall0() { StepFall(0); }
    void StepFall1() { StepFall(1); }
    void StepVanish0() { StepVanish(0); }
    void StepVanish1() { StepVanish(1); }

    CSEObj* Obj(int32_t i) const;

    CStepMachine<CTatouStack2D> SideMachines[2];
    CCSEObjAll* Layout = nullptr;
    CTatouStack2DAnswer* Cards[2][kStackRows] = {};
    CTatouStack2DResult* Results[2] = {};
    TatouDecideButton Decide;
    TatouAnswerSlot Slots[kTatouSlots];
    CSEObj* BidCounters[2] = {};
    int32_t AnswerCount = 0;
    int32_t StackedCount[2] = {};
    float FallTime[2] = {};
    int32_t StopRow[2] = {};
    int32_t PointedSlot = 0;
    uint8_t IsReadyFlag = 0, Shown = 0;
    int32_t CurrentSide = 2;
    int32_t Verdict = -1;

private:
    // A side's score is clean when it has right cards and none of its first `rows` cards is a listed wrong one.
    bool IsClean(int32_t side, int32_t count, int32_t rows) const;
    void PlaceCards();
    void StepCollapseWait(int32_t side);
    void StepFall(int32_t side);
    void StepVanish(int32_t side);
};

}  // namespace mng_quelbo
