// A quiz contestant's score record: the score, the score before the last question and the per-round
// statistics block, with the counters the question sequences raise and the figures the result plates show.
#pragma once

#include <cstdint>

namespace mng_quelbo {

// "No figure": what the averages and rates give when no question was counted.
constexpr int32_t kNoFigure = 2147483647;

struct SScoreRecord {
    int16_t score = 0;
    int16_t previous = 0;
    uint8_t streak = 0;  // questions won in a row
    uint8_t stats[8] = {};  // read in the count view or the total view below
};

void ClearScoreRecord(SScoreRecord& record);
void AddScore(SScoreRecord& record, int32_t delta);
void KeepPreviousScore(SScoreRecord& record);
void AddSaturated16(uint16_t& counter, uint32_t amount);
void IncrementSaturated8(uint8_t& counter);

// Count view: three 16-bit counters and a question count.
uint16_t CountViewCounter(const uint8_t* block, int32_t i);
void SetCountViewCounter(uint8_t* block, int32_t i, uint16_t value);
inline uint8_t& CountViewQuestions(uint8_t* block) { return block[6]; }
// Total view: two 8-bit counters, a question count and a 32-bit frame total.
inline uint8_t& TotalViewCounter(uint8_t* block, int32_t i) { return block[i & 1]; }
inline uint8_t& TotalViewQuestions(uint8_t* block) { return block[2]; }
uint32_t TotalViewFrames(const uint8_t* block);
void SetTotalViewFrames(uint8_t* block, uint32_t frames);

int32_t RateOfFirst(const uint8_t* block);
int32_t RateOfThird(const uint8_t* block);
int32_t AveragePercent(const uint8_t* block);
// The average frame total in hundredths of a second at the given seconds per frame.
int32_t AverageHundredths(const uint8_t* block, float frameSeconds);

}  // namespace mng_quelbo
