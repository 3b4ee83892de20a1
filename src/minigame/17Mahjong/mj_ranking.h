// The ranking ladder. Minimal for now: the protagonist is never at the top and nothing is reshuffled; a match
// end's places are only remembered, and saving only counts.
#pragma once

#include <algorithm>
#include <cstdint>

namespace mng_mahjong {
class CMjRanking {
public:
    int32_t ProtagonistPlace() const { return place; }
    int32_t Streak() const { return streak; }
    void Reshuffle() { ++reshuffles; }
    // The first of the four ladder places a match is played for.
    int32_t WindowStart(int32_t k) const { return std::max(0, std::min(26, place + k - 2)); }
    // The character on a ladder place; minimal for now: place i holds opponent i.
    int32_t CharacterAt(int32_t ladderPlace) const { return ladderPlace; }
    // A seat's character takes its new ladder place.
    void UpdateEntry(int32_t character, int32_t newPlace) {
        if (updates < 4) updated[updates++] = {character, newPlace};
    }
    void SortAndSave() { ++saves; }
    struct Update {
        int32_t character;
        int32_t place;
    };
    int32_t place = -1;
    int32_t streak = 0;
    int32_t reshuffles = 0;
    Update updated[4] = {};
    int32_t updates = 0;
    int32_t saves = 0;
};
}  // namespace mng_mahjong
