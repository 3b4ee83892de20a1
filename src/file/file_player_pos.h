// CFilePlayerPos: the player start points "player_pos.bin" of the scenario folder (the scenario manager's data
// file 3): named positions with two values handed on with them and an optional second point. The file is
// big-endian with file offsets; once checked whole, every word is in host order and the name offsets count
// from their fields. A file with the table or a name outside it is refused whole.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kPlayerPosHeaderBytes = 16;
constexpr uint32_t kPlayerPosEntryBytes = 48;

struct PlayerPosEntry {
    int32_t name;
    float position[3];
    uint32_t valueA, valueB;  // handed on with the position
    float second[3];
    uint32_t useSecond;  // non-zero: the second point is used
    uint32_t word10, word11;

    const char* Name() const { return name != 0 ? reinterpret_cast<const char*>(&name) + name : nullptr; }
};
static_assert(sizeof(PlayerPosEntry) == kPlayerPosEntryBytes);

struct PlayerPosHeader {
    int32_t entries;
    uint32_t entryCount;
    uint32_t word2, word3;
};
static_assert(sizeof(PlayerPosHeader) == kPlayerPosHeaderBytes);

class CFilePlayerPos : public CFileBase {
public:
    using CFileBase::CFileBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // The same on an image the caller owns (it must outlive the object); false when refused.
    bool Convert(uint8_t* data, uint32_t bytes);

    uint32_t GetCount() const { return header != nullptr ? header->entryCount : 0; }
    // Entry n, or null.
    const PlayerPosEntry* GetEntry(int32_t n) const;
    // The index of the entry of that name (compared case-folded), -1 when none.
    int32_t FindByName(const char* name) const;

    const PlayerPosHeader* header = nullptr;
};
