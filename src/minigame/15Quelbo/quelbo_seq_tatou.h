// The multiple answers: ten candidates, five to seven right; the contestants take turns picking one to three
// candidates; a turn of right picks passes the turn on, the contestant who finds the last right candidate
// takes the question, and a wrong pick or an empty turn gives it to the other.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_question_sequence.h"

namespace mng_quelbo {

class CTatou2D;
class CTextIndication2D;

constexpr int32_t kTatouCandidates = 10;
constexpr int32_t kTatouMaxPicks = 3;

class CQuestionSeqTatou : public CQuestionSequenceBase {
public:
    // The contestant who starts the first question.
    explicit CQuestionSeqTatou(int32_t starter);
    ~CQuestionSeqTatou() override;

    bool IsReady() override;
    void UpdateSteps() override;
    void DrawSequence() override;
    void OnQuestionSet() override;
    void Begin() override;

    bool IsRight(int32_t candidate) const;
    bool IsCpuTurn() const;
    // Picks or unpicks the candidate under the cursor as a confirm press does.
    void PressConfirm();

    void StepBanner();
    void StepBannerClose();
    void StepEnter();
    void StepTurnSetUp();
    void StepTurnStart();
    void StepPicking();
    void StepAnswered();
    void StepJudge();
    void StepCounted();
    void StepNextTurn();
    void StepPanel();
    void StepNoPick();
    void StepLastFound();
    void StepAward();
    void StepAwardWait();
    void StepFinish();

    void CpuPlan();
    void CpuChooseTarget();
    void CpuWalk();
    void CpuPick();
    void CpuDecide();

    CStepMachine<CQuestionSeqTatou> Steps;
    CStepMachine<CQuestionSeqTatou> CpuSteps;
    CTatou2D* Screen = nullptr;
    CTextIndication2D* TurnScreen = nullptr;
    int32_t CandidateCount = kTatouCandidates;
    int32_t RightLeft = 0;
    int32_t NextStarter = 0;
    int32_t Turn = 0;
    int32_t Cursor = 0;
    int32_t PickCount = 0;
    int32_t CpuTarget = -1;
    uint8_t CpuKnows[3] = {};
    uint8_t CpuKnowsAll = 0;
    int32_t Outcome = 2;
    uint8_t Found[kTatouCandidates] = {};
    uint8_t Picked[kTatouCandidates] = {};
    uint8_t Ready = 0;
    uint8_t Decided = 0;

private:
    void ReadInput();
    void Pick(int32_t c);
    void TurnShot();
    int32_t CpuFrames(float base, float spread);
};

}  // namespace mng_quelbo
