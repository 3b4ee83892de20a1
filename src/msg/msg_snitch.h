// The gossip table "data/wdr%s/snitch.bin": rows of candidate lines, each with a story flag, a text and an
// embedded message script whose talk conditions and masks decide whether the line may be told now. A talk
// asks for one row; script opcode 43 draws a line from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"
#include "src/msg/msg_play_script.h"

class CMsgPlay;

constexpr int32_t kSnitchCandidateLimit = 512;

struct SSnitchEntry {
    uint32_t number;
    uint16_t group;
    uint16_t bit;
    int32_t textOffset;
    int32_t imageOffset;

    const char* Text() const { return MsgOffsetTarget<const char>(textOffset); }
    const SMsgHeader* Image() const { return MsgOffsetTarget<const SMsgHeader>(imageOffset); }
};
static_assert(sizeof(SSnitchEntry) == 16);

struct SSnitchRow {
    uint32_t entryCount;
    int32_t entryOffset;
    const SSnitchEntry* Entries() const { return MsgOffsetTarget<const SSnitchEntry>(entryOffset); }
};

struct SSnitchTable {
    uint32_t rowCount;
    int32_t rowOffset;
    const SSnitchRow* Row(uint32_t n) const {
        const SSnitchRow* rows = MsgOffsetTarget<const SSnitchRow>(rowOffset);
        return rows != nullptr && n < rowCount ? rows + n : nullptr;
    }
};

// Converts a gossip table of `size` bytes in place after checking every count, offset and text against it
// (each embedded image within the bytes after its start); false, with the bytes untouched, when it fails.
bool ConvertSnitchTable(void* data, size_t size);

// The loader: when the data arrives converted, it is bound to the player that asked for it.
class CFileMsgSnitch : public CFileBase {
public:
    CFileMsgSnitch(const char* path, CMsgPlay* owner);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    CMsgPlay* owner = nullptr;
};

// Starts loading the table for the player, which draws from `row`.
void LoadSnitchTable(CMsgPlay* player, int32_t row);
// Opcode 43: draws a line of the player's row into parameter text 0; the text of the entry taken, or null
// when none applies (the caller proposes the fail branch).
const char* DrawSnitchLine(CMsgPlay* player);
