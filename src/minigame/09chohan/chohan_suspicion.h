// The player's standing with the house: his streak, the suspicion the game data keeps per protagonist and
// its level, which picks the dealer's lines and, when it changes, a warning talk.
#pragma once

#include <cstdint>

namespace NameChohan {

constexpr int32_t kSuspicionCap = 9999;
constexpr int32_t kSuspicionLoadMin = -10;
constexpr int32_t kSuspicionLoadMax = 90;
constexpr int32_t kLevelThreeNetWinnings = 10000;

// The level of a suspicion value: 0 up to 70, 1 up to 150, 2 above (at load, and up to 200 later).
int32_t SuspicionLevel(int32_t value, bool allowThree, int64_t net);

class ChohanReputation {
public:
    // Clears the record and reads the protagonist's suspicion from the game data, clamped.
    void Load();
    // Writes the value back to the protagonist's word of the game data.
    void Save() const;
    // Takes the throw's delta into the value (which never passes 9999) and works out the level: true when it
    // differs from the one before. The delta is cleared.
    bool Update(int32_t& delta);
    // The won flag into the ring of ten; the wins in the ten counted again.
    void PushResult(bool won);

    int32_t streak = 0;
    int32_t value = 0;
    int64_t totalStaked = 0;
    int64_t totalWon = 0;
    int32_t leaveCount = 0;
    int32_t level = 0;
    int32_t previousLevel = 0;
    uint8_t history[10] = {};
    int32_t historyIndex = 0;
    int32_t winsInLast10 = 5;
};

// The buttons of the cheat question: the bit tested and the glyph shown, by prompted index.
struct CheatButton {
    uint32_t mask;
    int32_t glyph;
};
extern const CheatButton kCheatButtons[4];

}  // namespace NameChohan
