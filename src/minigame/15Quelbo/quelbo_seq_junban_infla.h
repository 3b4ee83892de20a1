// The answer order: seven answers in a true order; the two ends lie on the table, each round a new card is
// placed into one of the gaps by both contestants, until exactly one of them is right, both are wrong or
// four rounds are played; the fourth round's right placement earns a bonus.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_question_sequence.h"

namespace mng_quelbo {

class CJunbanInfla2D;

constexpr int32_t kJunbanCards = 7;
constexpr int32_t kJunbanRounds = 4;
constexpr int32_t kCaptionBytes = 260;
constexpr int32_t kAssociationGroup = 3;

// The question text with a caption line below it.
class CQuestionDrawJunbanInfla : public CQuestionDrawBase {
public:
    void Draw() override;
    // Copies a caption bounded, always terminated.
    void SetCaption(const char* text);
    char Caption[kCaptionBytes] = {};
};

struct JunbanCard {
    int32_t Rank = 0;
    int32_t AnswerIndex = 0;
    int32_t Value = 0;
    uint8_t Placed = 0;
};

class CQuestionSeqJunbanInfla : public CQuestionSequenceBase {
public:
    CQuestionSeqJunbanInfla();
    ~CQuestionSeqJunbanInfla() override;

    bool IsReady() override;
    void UpdateSteps() override;
    void DrawSequence() override;
    void OnQuestionSet() override;
    void Begin() override;

    // The card not yet placed that comes up first; -1 when every card lies on the table.
    int32_t NextCard() const;
    // The computer's gap for this round at a level (clamped to 0-4); -1 when it gives up.
    int32_t CpuChoose(int32_t level);
    CQuestionDrawJunbanInfla* CaptionDrawer() const { return static_cast<CQuestionDrawJunbanInfla*>(Drawer); }

    void StepRoundStart();
    void StepOpen();
    void StepDeal();
    void StepInfo();
    void StepGaps();
    void StepTimer();
    void StepChoose();
    void StepCpu();
    void StepShow();
    void StepJudge();
    void StepRoundEnd();
    void StepAward();
    void StepAwardWait();
    void StepClose();
    void StepFinish();

    CStepMachine<CQuestionSeqJunbanInfla> Steps;
    CJunbanInfla2D* Screen = nullptr;
    int32_t TimedOut[2] = {};
    int32_t Outcome = 2;
    int32_t Round = 0;
    JunbanCard Cards[kJunbanCards];
    int32_t Choice[2] = {};
    int32_t Correct = 0;
    int32_t BonusWait = 0;
};

}  // namespace mng_quelbo
