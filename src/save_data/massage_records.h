// The massage records of the game data: the best total and the best evaluation per course and the word of
// courses played to a result. All do nothing (and read 0) without live save data or for a course outside 0-3.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/save_data/save_data.h"

namespace massage_records {
constexpr uint32_t kBestTotalAt = 57980;
constexpr uint32_t kPlayedAt = 57996;
constexpr uint32_t kBestEvaluationAt = 58000;
inline uint8_t* At(uint32_t offset) { return g_pSaveData != nullptr ? g_pSaveData->Record() + offset : nullptr; }
inline int32_t Get(uint32_t offset) {
    int32_t v = 0;
    if (const uint8_t* p = At(offset)) std::memcpy(&v, p, 4);
    return v;
}
inline void Put(uint32_t offset, int32_t v) {
    if (uint8_t* p = At(offset)) std::memcpy(p, &v, 4);
}
inline bool ValidCourse(int32_t c) { return c >= 0 && c < 4; }
}  // namespace massage_records

inline int32_t MassageBestTotal(int32_t course) {
    return massage_records::ValidCourse(course) ? massage_records::Get(massage_records::kBestTotalAt + 4u * course) : 0;
}
inline void MassageSetBestTotal(int32_t course, int32_t total) {
    if (massage_records::ValidCourse(course)) massage_records::Put(massage_records::kBestTotalAt + 4u * course, total);
}
inline int32_t MassageBestEvaluation(int32_t course) {
    return massage_records::ValidCourse(course) ? massage_records::Get(massage_records::kBestEvaluationAt + 4u * course)
                                                : 0;
}
inline void MassageSetBestEvaluation(int32_t course, int32_t evaluation) {
    if (massage_records::ValidCourse(course))
        massage_records::Put(massage_records::kBestEvaluationAt + 4u * course, evaluation);
}
inline uint32_t MassagePlayedCourses() { return uint32_t(massage_records::Get(massage_records::kPlayedAt)); }
inline void MassageMarkPlayed(int32_t course) {
    if (massage_records::ValidCourse(course))
        massage_records::Put(massage_records::kPlayedAt, int32_t(MassagePlayedCourses() | 1u << course));
}
