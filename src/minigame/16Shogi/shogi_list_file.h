// The parlour's opponent and puzzle lists: flat arrays of 1,464-byte records read only for their five texts,
// the texts made readable in place, the entries the story has made available, and the lines of the list.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/shogi_position_file.h"

namespace mng_shogi {

constexpr int32_t kShogiListLines = 31;
constexpr uint32_t kShogiListLineBytes = 260;
constexpr const char* kShogiOpponentList = "data/minigame/shogi/taikyoku.bin";
constexpr const char* kShogiPuzzleList = "data/minigame/shogi/touha.bin";

enum class ShogiListMode { kNone, kOpponents, kPuzzles };

// The mode the story flags set: 393 opponents, else 394 puzzles, else none.
ShogiListMode CurrentShogiListMode();

// Whole records in `size` bytes; a remainder is ignored.
uint32_t ShogiListRecords(uint32_t size);

// Whether a text's first non-ASCII byte starts Shift-JIS text (as opposed to UTF-8 or plain ASCII). The scan
// stops at the terminator or after `limit` bytes.
bool ShogiTextIsShiftJis(const uint8_t* text, uint32_t limit);
// A record text field of 260 bytes: when it holds Shift-JIS text it is replaced by its localised text
// (`localise` of group 23 and the field), cut to 259 bytes; the field always ends terminated.
void LocaliseShogiListField(uint8_t* field, LocaliseFn localise);
// The five text fields of every whole record.
void LocaliseShogiList(uint8_t* records, uint32_t size, LocaliseFn localise);

// The entries the story has made available.
struct ShogiAvailable {
    uint32_t count = 0;
    int32_t firstFlag = 0;    // the flag of record 0 (340 or 382)
    int32_t initialLine = 0;  // the list cursor of a first opening (opponents only)
};
ShogiAvailable AvailableOpponents();
ShogiAvailable AvailablePuzzles();

// The list line of a record: in opponent mode the name and the rank laid out by the name's length, else the
// first text. Always terminated inside 260 bytes.
void BuildShogiListLine(char* line, const uint8_t* record, bool opponents);

}  // namespace mng_shogi
