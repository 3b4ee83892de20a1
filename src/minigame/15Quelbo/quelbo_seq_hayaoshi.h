// The quick-press questions: the text is revealed and the first contestant to press answers, by one of
// four choices or by typing the answer one character at a time. In the association form nine hint words
// appear one by one, a wrong typed answer locks the contestant out and a second one puts it out of the
// question; otherwise the question resumes where it stopped.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_question_sequence.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

struct PadButtonState;

namespace mng_quelbo {

class CYontaku2D;
class CHayaoshi2D;
class CEasyTyping;
class CRensou2D;
class CPenaltyTracker;

constexpr int32_t kNoContestant = 2;
constexpr int32_t kCpuNeverPresses = -100;
constexpr uint8_t kCpuForgot = 0xFF;
constexpr int32_t kHayaoshiHints = 9;

class CQuestionSeqHayaoshi : public CQuestionSequenceBase {
public:
    explicit CQuestionSeqHayaoshi(int32_t association);
    ~CQuestionSeqHayaoshi() override;

    bool IsReady() override;
    void UpdateSteps() override;
    void DrawSequence() override;
    void OnQuestionSet() override;
    void Begin() override;

    void SetupRensouString();
    // The input of contestant i's pad this frame (null without one); tests give their own.
    virtual const PadButtonState* ReadPad(int32_t i);

    // ---- the question
    void StepWaitPress();
    void StepLatePress();
    void StepHandOver();
    void StepAnswerStart();
    void StepChoosing();
    void StepJudge();
    void StepSecondChance();
    void StepSecondChanceOpen();
    void StepAfterRight();
    void StepResultWait();
    void StepNobody();
    void StepEnd();
    void StepFinish();
    // ---- the typed answer
    void StepTypeStart();
    void StepTypeNext();
    void StepTypeChoose();
    void StepTypeCheck();
    void StepTypeComplete();
    void StepTypeAward();
    void StepTypeTimeOver();
    void StepTypeWrong();
    void StepTypeWrongJudge();
    void StepTypeSecondChance();
    void StepTypeSecondChanceOpen();
    // ---- the association form
    void StepAssocIntro();
    void StepAssocStart();
    void StepResume();
    void StepResumeGo();
    void StepOutNotice();
    // ---- the computer
    void CpuChoiceStart();
    void CpuChoiceMove();
    void CpuTypeStart();
    void CpuTypePick();
    void CpuTypeHold();
    void CpuTypeAgain();

    CStepMachine<CQuestionSeqHayaoshi> Steps;
    CStepMachine<CQuestionSeqHayaoshi> CpuSteps;
    int32_t CpuMoves = 0;
    CYontaku2D* ChoiceScreen = nullptr;
    CHayaoshi2D* PressScreen = nullptr;
    CEasyTyping* Typing = nullptr;
    CRensou2D* HintScreen = nullptr;
    CPenaltyTracker* Penalty = nullptr;
    int32_t AnswerMode = 0;
    int32_t TypedAnswer = 0;
    int32_t Answerer = kNoContestant;
    int32_t Other = kNoContestant;
    float LateWindow = 0.0f;
    int32_t Chosen = -1;
    int32_t ChoiceList[4] = {};
    int32_t ChoiceCount = 0;
    int32_t Cursor = -1;
    int32_t Position = 0;
    int32_t SavedFrames = 0, SavedTotal = 0;
    uint8_t ChoiceOpen[4] = {};
    int32_t CpuPressAt = kCpuNeverPresses;
    uint8_t CpuMemory[10] = {};
    uint8_t CpuKnows = 0;
    uint8_t Ready = 0;
    uint8_t SecondChance = 0;
    uint8_t TypingActive = 0;
    uint8_t BothPressed = 0;
    uint8_t LatePress = 0;
    // The hint words, held so that they live as long as the question shows them.
    CQuizText HintTexts[kHayaoshiHints];

private:
    bool IsCpu(int32_t contestant) const;
    bool Presses(int32_t contestant);
    bool Confirms(int32_t contestant);
    uint32_t Trigger(int32_t contestant, uint32_t mask);
    void ReadChoiceCursor();
    void ReadTypingCursor();
    void CountPress(int32_t contestant);
    void Award();
    void Penalise();
    void Announce(int32_t contestant, int32_t band);
    void Hurry();
    void TypedMiss(bool wrongCharacter);
    void CloseAnswerScreens();
    bool StepsAt(void (CQuestionSeqHayaoshi::*step)()) const;
};

}  // namespace mng_quelbo
