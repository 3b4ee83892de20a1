// The CPU opponents' profiles and the roster that seats them. A profile is a binary table file (name, lines
// and the numbers that steer the CPU's betting); the roster owns the twelve loaders, uses one half of them per
// visit (by stake level), shuffles it and hands profiles out in turn, never one that is already seated.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

namespace mng_poker {

constexpr int32_t kPokerProfiles = 12;
constexpr int32_t kPokerHalfProfiles = 6;
// The opponent's name is compared in this many bytes (terminator included) once converted to UTF-8.
constexpr int32_t kProfileNameBytes = 64;
// Heap category and load mode of the profile loaders.
constexpr uint32_t kProfileHeapCategory = 2;
constexpr uint32_t kProfileLoadMode = 0;

class CPKComputerFile : public CFileCSV {
public:
    CPKComputerFile(const char* path, uint32_t heapCategory, uint32_t loadMode);

    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // A cell's text as an unsigned decimal (0 when the cell or the table is missing).
    uint32_t GetIntCell(uint32_t column, uint32_t row) const;
    float GetFloatCell(uint32_t column, uint32_t row) const;
    // The string-table row of the opponent: 3 + i for name i of the list, 2 for the thirteenth, else 0.
    int32_t GetNameRow() const;

    const char* GetName() const { return Localised(0, 0); }
    uint32_t GetStartingChips() const { return GetIntCell(2, 0); }
    const char* GetLine6(uint32_t row) const { return Localised(6, row); }
    uint32_t GetStreetRankThreshold(uint32_t row) const { return GetIntCell(7, row); }
    uint32_t GetDrawKind() const { return GetIntCell(8, 0); }
    uint32_t GetValue9() const { return GetIntCell(9, 0); }
    float GetFloat10(uint32_t row) const { return GetFloatCell(10, row); }
    float GetFloat11(uint32_t row) const { return GetFloatCell(11, row); }
    float GetFloat12() const { return GetFloatCell(12, 0); }
    float GetFloat13(uint32_t row) const { return GetFloatCell(13, row); }
    const char* GetLine14(uint32_t row) const { return Localised(14, row); }
    const char* GetLine15(uint32_t row) const { return Localised(15, row); }

    // The prepared table inside the loaded buffer; null until loaded (and after a failed load).
    const void* table = nullptr;
    // 1 while the profile sits at the table.
    int32_t inUse = 0;

private:
    // The cell's text or null.
    const char* Cell(uint32_t column, uint32_t row) const;
    // The cell's text localised through the opponent's string-table row; empty when there is none.
    const char* Localised(uint32_t column, uint32_t row) const;
};

// The profile a CPU seat holds.
struct PokerProfile final : CPKComputerFile {
    using CPKComputerFile::CPKComputerFile;
};

// The UTF-8 opponent names the profiles' column 0 may carry, in string-table row order.
extern const char* const kPokerOpponentNames[13];

}  // namespace mng_poker

class PokerOpponentRoster {
public:
    PokerOpponentRoster() = default;
    ~PokerOpponentRoster() { Release(); }
    PokerOpponentRoster(const PokerOpponentRoster&) = delete;
    PokerOpponentRoster& operator=(const PokerOpponentRoster&) = delete;

    // The twelve loaders of "data/minigame/poker/computer_1.bin" to "computer_12.bin".
    int32_t CreateProfiles();
    // 1 once every loader reports loaded (a failed load counts: its profile reads empty).
    int32_t AllLoaded() const;
    // Takes half 0 (profiles 0-5) or, with the flag set, half 1 (6-11), shuffled.
    void ChooseHalf(int32_t halfFlag);
    // The next unseated profile of the half, now seated; null when all six are seated.
    mng_poker::PokerProfile* NextOpponent();
    // The profile at position p (0-5) of the order, seated whether or not it was; null outside 0-5.
    mng_poker::PokerProfile* TakeOpponent(int32_t p);
    void Release();

    mng_poker::PokerProfile* profiles[mng_poker::kPokerProfiles] = {};
    int32_t order[mng_poker::kPokerHalfProfiles] = {};
    int32_t next = 0;
    int32_t half = 0;
};
