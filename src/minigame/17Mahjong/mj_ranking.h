// The ranking ladder. Minimal for now: the protagonist is never at the top and nothing is reshuffled.
#pragma once

#include <cstdint>

namespace mng_mahjong {
class CMjRanking {
public:
    int32_t ProtagonistPlace() const { return place; }
    int32_t Streak() const { return streak; }
    void Reshuffle() { ++reshuffles; }
    int32_t place = -1;
    int32_t streak = 0;
    int32_t reshuffles = 0;
};
}  // namespace mng_mahjong
