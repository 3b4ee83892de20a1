// The base of the question sequences: one question of a round from its presentation to its points on the
// board (answer timer, the common result steps), and the drawer that reveals the question text.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_quiz.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

constexpr int32_t kRevealBufferBytes = 2048;
constexpr float kRevealCap = 10000.0f;

// Reveals a Shift-JIS question text with control bytes at a rate of text units per frame.
class CQuestionDrawBase {
public:
    virtual ~CQuestionDrawBase() = default;
    virtual bool IsReady() { return true; }
    virtual void Bind(const CQuizQuestion* question);
    virtual void Unbind();
    virtual void Start() { Active = 1; }
    virtual void Stop() { Active = 0; }
    virtual void Reserved() {}
    virtual void Update();
    virtual void Draw();

    // The width of a text in units (half for a single-byte character, one for a double-byte one or a break).
    static float MeasureUnits(const char* text);
    // Draws the text with a budget of units: the character the budget ends inside is drawn faded.
    // Answers the fade the last character was drawn with (1 when it was drawn whole or left out).
    static float DrawBudget(const char* text, float units);

    const CQuizQuestion* Question = nullptr;
    float Speed = 1.0f;
    float Revealed = 0.0f;
    float SecondStart = -1.0f;
    uint8_t Active = 0;
    uint8_t Paused = 0;
    float LastFade = 1.0f;  // the fade of the last character of the last draw
};

class CQuestionSequenceBase {
public:
    CQuestionSequenceBase();
    virtual ~CQuestionSequenceBase();
    CQuestionSequenceBase(const CQuestionSequenceBase&) = delete;
    CQuestionSequenceBase& operator=(const CQuestionSequenceBase&) = delete;

    virtual bool IsReady() { return true; }
    virtual void Reserved() {}
    virtual void UpdateSteps() {}
    virtual void DrawSequence() {}
    virtual void OnQuestionSet() {}
    virtual void Begin() {}

    void Clear();
    void SetQuestion(SQuizIndexEntry* entry, CQuizQuestion* question);
    void Update();
    void Draw();

    void SetTimerState(int32_t shown, int32_t ticking);
    int32_t GetTimeBand(int32_t frames) const;
    void StartResult(int32_t winner);
    bool IsResultDone() const { return ResultActive == 0; }

    void StepResultReact();
    void StepResultAnnounce();
    void StepResultCount();
    void StepResultLead();
    void StepResultReach();
    void StepResultEnd();

    SQuizIndexEntry* IndexEntry = nullptr;
    CQuizQuestion* Question = nullptr;
    CQuestionDrawBase* Drawer = nullptr;
    uint8_t Finished = 0;
    CStepMachine<CQuestionSequenceBase> ResultSteps;
    int32_t Winner = 0;
    int32_t LeadChange = 0;
    int32_t ShownScore[2] = {};
    int32_t TimerFrames = 0;
    int32_t TimerTotal = 0;
    uint32_t TimerSound = 0xFFFFFFFFu;
    uint8_t TimerRunning = 0;
    uint8_t TimerShown = 0;
    uint8_t TimerTicking = 0;
    uint8_t ResultActive = 0;
};

// Draws from a motion list with the shared 15-bit generator (a list of fewer than two gives its first).
int32_t DrawMotionFromList(const int32_t* list, int32_t count);

}  // namespace mng_quelbo
