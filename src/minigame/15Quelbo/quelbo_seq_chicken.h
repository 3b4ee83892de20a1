// The chicken race: each contestant climbs a rising scale step by step and locks in; whoever passes the
// answer is bust, the higher safe climber takes the question and landing exactly on it earns a bonus.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_question_sequence.h"

namespace mng_quelbo {

class CChicken2D;

// The scale a question's first answer describes: step n shows BaseValue + (n - 1) * StepSize and step
// CorrectStep shows the answer.
struct ChickenParams {
    int32_t AnswerValue = 0;
    int32_t StepSize = 1;
    int32_t BaseValue = 0;
    int32_t Decimals = 0;
    int32_t CorrectStep = 1;
};

struct ChickenEntry {
    uint32_t StepCount = 0;
    int32_t CpuWait = 0;
    uint8_t Decided = 0;
    uint8_t TimedOut = 0;
    uint8_t Exact = 0;
    uint8_t Bust = 0;
};

// Reads "x,A,S,_,_,_,decimals" (fields missing or unreadable read as 0) into a scale.
ChickenParams ReadChickenScale(const char* text);
// The opponent's step count at a level (clamped to 0-4) for the correct step, from the shared generator.
uint32_t ChickenOpponentSteps(int32_t level, int32_t correct);

class CQuestionSeqChicken : public CQuestionSequenceBase {
public:
    CQuestionSeqChicken();
    ~CQuestionSeqChicken() override;

    bool IsReady() override;
    void UpdateSteps() override;
    void DrawSequence() override;
    void OnQuestionSet() override;
    void Begin() override;

    void StepOpen();
    void StepStart();
    void StepInput();
    void StepPrepareReveal();
    void StepOpponentClimb();
    void StepBeginReveal();
    void StepWaitReveal();
    void StepJudge();
    void StepExact();
    void StepBust();
    void StepBustWait();
    void StepWaitBonus();
    void StepWinner();
    void StepAward();
    void StepAwardWait();
    void StepNobody();
    void StepClose();
    void StepFinish();

    void BonusShow();
    void BonusHide();
    void BonusAdd();

    CStepMachine<CQuestionSeqChicken> Steps;
    CStepMachine<CQuestionSeqChicken> BonusSteps;
    CChicken2D* Screen = nullptr;
    ChickenEntry Contestants[2];
    ChickenParams Params;
    int32_t Outcome = 2;
    uint8_t Ready = 0;
    uint8_t CpuWaitStarted = 0;

private:
    void ReadContestant(int32_t i, bool* decidedNow, bool* lockedSelf);
    void Decide(int32_t i);
};

}  // namespace mng_quelbo
