// The ranking ladder: thirty places per protagonist kept in the game data, the protagonist's defence streak
// and the best place it has reached, which gives an item at certain places the first time it is reached.
#pragma once

#include <cstdint>

namespace mng_mahjong {
class CMjRanking {
public:
    static constexpr int32_t kPlaces = 30;
    static constexpr int32_t kMaxStreak = 100;
    static constexpr int32_t kAbsent = 29;
    struct Entry {
        int32_t character;
        uint8_t place;
        uint8_t trend;  // 0 none, 1 moved up, 2 stayed, 3 moved down
    };

    // Reads the current protagonist's ladder from the game data.
    CMjRanking();
    // Writes the ladder back.
    virtual ~CMjRanking();

    void Load();
    void Save() const;
    int32_t PlaceOf(int32_t character) const;
    int32_t ProtagonistPlace() const { return PlaceOf(protagonistCharacter); }
    int32_t Streak() const { return streak; }
    // The first of the four ladder places a match is played for.
    int32_t WindowStart(int32_t k) const;
    // The character on a ladder place, -1 for none.
    int32_t CharacterAt(int32_t ladderPlace) const;
    void UpdateEntry(int32_t character, int32_t newPlace);
    void SortAndSave();
    void Reshuffle();
    void AwardBestPlace(int32_t place);
    // Every entry's trend back to none (a ranking match starts from there).
    void ClearTrends();

    int32_t bestStreak = 0;
    int32_t streak = 0;
    int32_t bestPlace = kPlaces;
    Entry entries[kPlaces] = {};
    int32_t protagonistIndex = 0;
    int32_t protagonistCharacter = 29;

protected:
    // The item a newly reached place gives.
    virtual void GiveItem(uint16_t item);
};
}  // namespace mng_mahjong
