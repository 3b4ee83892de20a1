// The base of the question sequences: one question of a round, from its presentation to its points.
// Minimal for now: the sequences of the question kinds are not built yet; a question ends as soon as it
// begins, awarding nothing.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_quiz.h"

namespace mng_quelbo {

class CQuestionSequenceBase {
public:
    virtual ~CQuestionSequenceBase() = default;
    virtual void Update() {}
    virtual void Draw() {}
    virtual bool IsReady() const { return true; }
    virtual void Clear() { Finished = false; }
    virtual void SetQuestion(SQuizIndexEntry* entry, CQuizQuestion* question) {
        Entry = entry;
        Question = question;
    }
    virtual void Begin() { Finished = true; }

    SQuizIndexEntry* Entry = nullptr;
    CQuizQuestion* Question = nullptr;
    bool Finished = false;
};

}  // namespace mng_quelbo
