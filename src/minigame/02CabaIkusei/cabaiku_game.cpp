#include "src/minigame/02CabaIkusei/cabaiku_game.h"

#include <cstdlib>
#include <cstring>

#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/wanderer/random15.h"

namespace {

struct CabaikuLessonInfo {
    const char* name;
    int32_t talkBase;
};
constexpr CabaikuLessonInfo kCabaikuLessonInfo[kCabaikuLessons] = {
    {"身だしなみ", 3}, {"雑学", 6}, {"会話", 9}, {"自由", 12}, {"説教", 15}, {"リラクゼーション", 18}, {"励ます", 21}};

int16_t CabaikuCell16(const void* table, uint32_t column, uint32_t row) {
    const char* cell = BinaryTableGetCell(table, column, row);
    return cell != nullptr ? int16_t(std::strtol(cell, nullptr, 10)) : int16_t(0);
}

int16_t CabaikuClamp(int32_t v) { return int16_t(v < 0 ? 0 : (v > 10000 ? 10000 : v)); }

// A change scaled by the clock's modifier: v + trunc(|v| / 10000 x modifier), in 16-bit arithmetic.
int16_t CabaikuScaled(int16_t v, float factor) {
    return int16_t(v + int16_t(float(v < 0 ? -v : v) / 10000.0f * factor));
}

}  // namespace

const char* CabaikuLessonName(int32_t lesson) {
    return lesson >= 0 && lesson < kCabaikuLessons ? kCabaikuLessonInfo[lesson].name : nullptr;
}

int32_t CabaikuLessonTalkBase(int32_t lesson) {
    return lesson >= 0 && lesson < kCabaikuLessons ? kCabaikuLessonInfo[lesson].talkBase : 0;
}

void CabaikuReadTrainingEffects(const void* table, CabaikuLessonEffect out[4][kCabaikuLessons]) {
    std::memset(out, 0, sizeof(CabaikuLessonEffect) * 4 * kCabaikuLessons);
    if (table == nullptr) return;
    const uint32_t rows = BinaryTableRowCount(table);
    for (int32_t h = 0; h < 4; ++h) {
        for (int32_t j = 0; j < kCabaikuLessons; ++j) {
            // The names are held as UTF-8 here, as the file's cells are: they compare as they stand.
            for (uint32_t row = 0; row < rows; ++row) {
                const char* hostess = BinaryTableGetCell(table, 0, row);
                const char* name = BinaryTableGetCell(table, 2, row);
                if (hostess == nullptr || name == nullptr) continue;
                char* end = nullptr;
                const long index = std::strtol(hostess, &end, 10);
                if (end == hostess || index != h || std::strcmp(name, kCabaikuLessonInfo[j].name) != 0) continue;
                for (uint32_t k = 0; k < 5; ++k) {
                    out[h][j].a[k] = CabaikuCell16(table, 3 + k, row);
                    out[h][j].b[k] = CabaikuCell16(table, 8 + k, row);
                }
                break;
            }
        }
    }
}

CabaikuLessonResult CabaikuApplyLesson(int32_t lesson, const CabaikuLessonEffect* effects, CabaikuLessonStats* stats,
                                       uint8_t* lastLesson) {
    CabaikuLessonResult result;
    const bool same = lastLesson != nullptr && int32_t(*lastLesson) == lesson;
    if (lastLesson != nullptr) *lastLesson = uint8_t(lesson);
    if (lesson < 0 || lesson >= kCabaikuLessons || stats == nullptr || effects == nullptr) return result;
    const int16_t* mods = g_CabaikuClock.modifiers;
    int32_t removal = -1;
    if (same) {
        result.outcomeB = true;
    } else if (lesson == 3) {
        removal = Random15() % 3;
    } else {
        const int32_t x = Random15();
        int32_t threshold;
        if (lesson <= 2) {
            static constexpr int32_t kModifier[3] = {CabaikuClockValues::kLooks, CabaikuClockValues::kIntelligence,
                                                     CabaikuClockValues::kTalk};
            threshold = 10000 - stats->motivation / 2 - mods[kModifier[lesson]] - stats->luck;
        } else {
            threshold = 10000 - stats->motivation / 2 - (10000 - stats->stress) / 2 - stats->luck;
        }
        result.outcomeB = float(threshold) / 10000.0f > float(x) / 32767.0f;
    }
    int16_t v[5];
    std::memcpy(v, result.outcomeB ? effects[lesson].b : effects[lesson].a, sizeof v);
    if (removal >= 0) {
        static constexpr int32_t kZeroed[3][2] = {{3, 4}, {2, 4}, {2, 3}};
        v[kZeroed[removal][0]] = 0;
        v[kZeroed[removal][1]] = 0;
    }
    result.throughEntry = lesson != 3 && lesson != 5;
    stats->motivation = CabaikuClamp(stats->motivation + CabaikuScaled(v[0], mods[CabaikuClockValues::kMotivation]));
    const int16_t s = v[1];
    const int16_t stressChange = int16_t(
        s + int16_t(float(s < 0 ? -s : s) / 10000.0f * float(10000 - mods[CabaikuClockValues::kStress]) * -0.1f));
    stats->stress = CabaikuClamp(stats->stress + stressChange);
    g_CabaikuClock.stressEx = g_CabaikuClock.stressEx + stressChange < 0 ? 0 : g_CabaikuClock.stressEx + stressChange;
    int16_t* skills[3] = {&stats->looks, &stats->intelligence, &stats->talk};
    static constexpr int32_t kSkillModifier[3] = {CabaikuClockValues::kLooks, CabaikuClockValues::kIntelligence,
                                                  CabaikuClockValues::kTalk};
    for (int32_t k = 0; k < 3; ++k) {
        if (*skills[k] == 10000) continue;
        *skills[k] = CabaikuClamp(*skills[k] + CabaikuScaled(v[2 + k], mods[kSkillModifier[k]]));
    }
    return result;
}

int32_t CabaikuLessonTalkNumber(int32_t lesson, int32_t n, uint32_t flags) {
    const int32_t base = CabaikuLessonTalkBase(lesson);
    if (n == 0) return base;
    if (n == 1) return (flags & kCabTrainThroughEntry) != 0 ? 25 : 24;
    return base + 1 + ((flags & kCabTrainOutcomeB) != 0 ? 1 : 0);
}
