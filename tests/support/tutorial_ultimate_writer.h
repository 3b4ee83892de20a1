// Writes the tutorial table and the ultimate-challenge table (both big-endian, the only byte order they
// have) for tests and fuzz seeds, with options that make broken files.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct TutorialRow {
    int32_t triggerGroup = 0, triggerBit = 0, finishGroup = -1, finishBit = -1;
    std::string mainText;   // empty: none
    int32_t requiredCount = 0, quiet = 0;
    std::string countText;  // empty: none
    int32_t hudAllowed = 0, stopNoticeOnFinish = 0, points = 0, timeLimit = 0, openDelay = 0;
};

struct TutorialWriteOptions {
    int64_t count = -1;          // record count written (-1: the number of rows)
    int64_t badTextOffset = -1;  // when >= 0: the main text offset of record 0
    bool unterminatedLast = false;  // the last text loses its terminating zero (it runs to the file's end)
};

std::string write_tutorial_table(const std::vector<TutorialRow>& rows, const TutorialWriteOptions& options = {});

struct UltimateRow {
    int32_t kind = 0;
    std::array<int32_t, 4> thresholds{};
    int32_t timeLimit = 0, selector = 0, recoveryPercent = 0, missionValue = 0;
    std::array<int32_t, 3> items{};
    std::string title, description;  // empty: none
};

struct UltimateWriteOptions {
    int64_t badTitleOffset = INT64_MIN;  // when set: the title field of record 0 (relative to the field)
    size_t truncateTo = SIZE_MAX;        // cut the file to this many bytes
};

std::string write_ultimate_table(const std::vector<UltimateRow>& rows, const UltimateWriteOptions& options = {});

}  // namespace zelk_test
