// The answer order question sequence.
// Minimal for now: it plays a question like the base sequence does.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_question_sequence.h"

namespace mng_quelbo {

class CQuestionSeqJunbanInfla : public CQuestionSequenceBase {
public:
    // Minimal for now: the question ends as soon as it begins, awarding nothing.
    void Begin() override { Finished = 1; }

};

}  // namespace mng_quelbo
