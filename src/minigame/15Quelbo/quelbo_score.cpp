/*
 * Keeps a contestant's score and packs two alternative sets of counters into the same eight
 * statistics bytes, copied with memcpy so the block needs no alignment. A block has to be written
 * and read in one view, because the counters of the count view overlap the frame total of the
 * other.
 */
#include "src/minigame/15Quelbo/quelbo_score.h"

#include <cmath>
#include <cstring>

namespace mng_quelbo {

void ClearScoreRecord(SScoreRecord& record) { record = SScoreRecord{}; }

void AddScore(SScoreRecord& record, int32_t delta) {
    // The sum is cut to 16 bits, so 32767 + 1 becomes -32768.
    record.score = static_cast<int16_t>(static_cast<uint16_t>(record.score + delta));
}

void KeepPreviousScore(SScoreRecord& record) { record.previous = record.score; }

void AddSaturated16(uint16_t& counter, uint32_t amount) {
    const uint32_t sum = uint32_t(counter) + amount;
    // The second test catches a wrap of the 32-bit sum itself; 65530 + 10 gives 65535.
    counter = static_cast<uint16_t>(sum >= 65535u || sum < amount ? 65535u : sum);
}

void IncrementSaturated8(uint8_t& counter) {
    if (counter < 255) ++counter;
}

uint16_t CountViewCounter(const uint8_t* block, int32_t i) {
    uint16_t v;
    std::memcpy(&v, block + 2 * (i % 3), 2);
    return v;
}

void SetCountViewCounter(uint8_t* block, int32_t i, uint16_t value) { std::memcpy(block + 2 * (i % 3), &value, 2); }

uint32_t TotalViewFrames(const uint8_t* block) {
    uint32_t v;
    std::memcpy(&v, block + 4, 4);
    return v;
}

void SetTotalViewFrames(uint8_t* block, uint32_t frames) { std::memcpy(block + 4, &frames, 4); }

int32_t RateOfFirst(const uint8_t* block) {
    const uint8_t n = block[6];
    return n == 0 ? kNoFigure : int32_t(CountViewCounter(block, 0)) * 100 / n;
}

int32_t RateOfThird(const uint8_t* block) {
    const uint8_t n = block[6];
    return n == 0 ? kNoFigure : int32_t(CountViewCounter(block, 2)) * 100 / n;
}

int32_t AveragePercent(const uint8_t* block) {
    const uint8_t n = block[2];
    if (n == 0) return kNoFigure;
    // Only the low 16 bits count here: a total of 5 over 2 questions gives 250.
    const float total = float(TotalViewFrames(block) & 0xFFFFu);
    return int32_t(std::floor(total / float(n) * 100.0f));
}

int32_t AverageHundredths(const uint8_t* block, float frameSeconds) {
    const uint8_t n = block[2];
    if (n == 0) return kNoFigure;
    return int32_t(std::floor(float(TotalViewFrames(block)) / float(n) * frameSeconds * 100.0f));
}

}  // namespace mng_quelbo
