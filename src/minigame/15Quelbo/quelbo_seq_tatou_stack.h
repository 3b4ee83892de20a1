// The stacked answers: the player selects as many of ten candidates as it dares, the opponent's plan makes
// its selection, both are stacked right answers first and revealed row by row; an all-right selection
// counts, the larger one takes the question and a selection of every right candidate earns a bonus.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_question_sequence.h"

namespace mng_quelbo {

class CTatouStack2D;

constexpr int32_t kStackCandidates = 10;

class CQuestionSeqTatouStack : public CQuestionSequenceBase {
public:
    CQuestionSeqTatouStack();
    ~CQuestionSeqTatouStack() override;

    bool IsReady() override;
    void UpdateSteps() override;
    void DrawSequence() override;
    void OnQuestionSet() override;
    void Begin() override;

    // The opponent's selection for contestant 1 at a level (clamped to 0-4).
    void SelectForCpu(int32_t level);
    // The number of the contestant's selected candidates when every one is right, else 0.
    int32_t AllRightCount(int32_t i) const;
    bool IsRight(int32_t candidate) const;
    // A row of a stack; rows past the stack read as empty.
    uint8_t StackRow(int32_t i, int32_t row) const;

    void StepEnter();
    void StepStart();
    void StepSelect();
    void StepStacks();
    void StepCpu();
    void StepOpponentBid();
    void StepBuild();
    void StepReveal();
    void StepJudge();
    void StepLeave();
    void StepAward();
    void StepAwardWait();
    void StepClose();
    void StepFinish();

    CStepMachine<CQuestionSeqTatouStack> Steps;
    CTatouStack2D* Screen = nullptr;
    int32_t InputSide = 0;
    int32_t RevealStep = 0;
    int32_t CandidateCount = kStackCandidates;
    int32_t RightCount = 0;
    int32_t SelCount[2] = {};
    int32_t Outcome = 2;
    int32_t Cursor = 0;
    int32_t Decided = 0;
    int32_t Revealed[2] = {};
    uint8_t Alive[2] = {};
    uint8_t Selected[2][kStackCandidates] = {};
    uint8_t StackRight[2][kStackCandidates] = {};
    uint8_t Ready = 0;

private:
    void ReadInput();
};

}  // namespace mng_quelbo
