// CActionHActQuiz (action id 113): a question with three answers and a time limit asked in the middle of a
// heat action. It pauses the game, drives the answer-select screen, plays a sound while the question shows,
// writes the outcome into the heat-action manager's pending condition flags, resumes and deletes itself.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

struct HActEffectDefFields;

constexpr int32_t kHActQuizActionId = 113;
constexpr uint32_t kHActCueQuizQuestion = 0x30021;
constexpr uint32_t kHActQuizStartRequested = 0x80000000u;
constexpr int32_t kHActQuizTextBytes = 128;

class CActionHActQuiz final : public CActionBase {
public:
    enum State : uint32_t { kIdle = 0, kShow = 1, kWait = 2, kFinish = 3 };

    CActionHActQuiz(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Stops the question sound when one plays.
    ~CActionHActQuiz() override;
    void Update() override;
    void PostUpdate() override {}
    void CreateDrawNode() override {}

    // Takes the question from the quiz effect's definition (loaded, native) and pauses the game.
    void Start(const void* definition);
    void Start(const HActEffectDefFields& definition);

    uint32_t state = kIdle;
    uint32_t nextState = kIdle;
    int32_t timeLimit = 0;
    uint32_t correct = 0;
    int32_t resultOnCorrect[2] = {};
    int32_t resultOnWrong[2] = {};
    uint32_t flags = 0;
    uint32_t soundHandle = 0;
    char question[kHActQuizTextBytes] = {};
    char answers[3][kHActQuizTextBytes] = {};
    int32_t correctAnswer = 0;
};
