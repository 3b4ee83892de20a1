// The quick press question sequence.
// Minimal for now: it plays a question like the base sequence does.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_question_sequence.h"

namespace mng_quelbo {

class CQuestionSeqHayaoshi : public CQuestionSequenceBase {
public:
    // Minimal for now: the question ends as soon as it begins, awarding nothing.
    void Begin() override { Finished = 1; }
    explicit CQuestionSeqHayaoshi(int32_t association) : Mode(association) {}
    int32_t Mode;
};

}  // namespace mng_quelbo
