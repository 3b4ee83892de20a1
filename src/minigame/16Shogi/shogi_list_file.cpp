/*
 * Prepares the shogi parlour's opponent and puzzle lists for display. Story flags choose the list
 * mode and how many entries are available, while the record texts are turned from Shift-JIS into
 * localised text inside the loaded buffer. BuildShogiListLine then lays out one record's texts as
 * a line, so localisation has to run first if the line is to show the localised text.
 */
#include "src/minigame/16Shogi/shogi_list_file.h"

#include <cstdio>
#include <cstring>

#include "engine/base/utf8_check.h"
#include "src/minigame/16Shogi/action_shogi_manager.h"
#include "src/msg/scenario_state.h"

namespace mng_shogi {

namespace {

bool ListFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

bool IsContinuation(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// The opponents' rows: the first set flag of a row decides (count, initial line).
struct OpponentRow {
    // Either flag is enough; 0 marks an unused slot, which AnySet skips.
    int32_t flags[2];
    uint32_t count;
    int32_t line;
};
constexpr OpponentRow kOpponentRows[] = {
    {{339, 0}, 31, 0},   {{338, 0}, 31, 1},   {{337, 0}, 31, 2},   {{336, 0}, 30, 2},   {{335, 0}, 29, 2},
    {{334, 0}, 28, 2},   {{333, 0}, 27, 2},   {{332, 0}, 26, 2},   {{331, 0}, 25, 2},   {{330, 0}, 24, 2},
    {{329, 0}, 23, 2},   {{327, 328}, 22, 2}, {{325, 326}, 21, 3}, {{323, 324}, 20, 4}, {{321, 322}, 18, 4},
    {{319, 320}, 16, 4}, {{317, 318}, 14, 4}, {{315, 316}, 12, 4}, {{313, 314}, 10, 4}, {{311, 312}, 8, 4},
    {{309, 310}, 6, 4},
};
struct PuzzleRow {
    int32_t flags[2];
    uint32_t count;
};
constexpr PuzzleRow kPuzzleRows[] = {
    {{381, 380}, 11}, {{379, 0}, 10}, {{378, 0}, 9}, {{377, 0}, 8}, {{376, 0}, 7}, {{375, 0}, 6},
    {{374, 0}, 5},    {{373, 0}, 4},  {{372, 0}, 3}, {{371, 0}, 2},
};

bool AnySet(const int32_t (&flags)[2]) {
    for (int32_t f : flags)
        if (f != 0 && ListFlag(f)) return true;
    return false;
}

}  // namespace

ShogiListMode CurrentShogiListMode() {
    if (ListFlag(393)) return ShogiListMode::kOpponents;
    if (ListFlag(394)) return ShogiListMode::kPuzzles;
    return ShogiListMode::kNone;
}

uint32_t ShogiListRecords(uint32_t size) { return size / kPositionRecordBytes; }

// Judges by the first telling byte: 0x8F can't start a UTF-8 character, so it means Shift-JIS,
// while E5 B0 86 is a complete three-byte UTF-8 character and means it is not. The copy below may
// read past the terminator, so all `limit` bytes must be readable.
bool ShogiTextIsShiftJis(const uint8_t* text, uint32_t limit) {
    for (uint32_t i = 0; i < limit && text[i] != 0; ++i) {
        const uint8_t b = text[i];
        if (b < 0x80) continue;
        if (b <= 0x9F) return true;
        if ((b >= 0xA0 && b <= 0xC1) || b >= 0xFE) continue;  // no lead byte of either: look further
        if (b >= 0xF0) return false;
        const uint32_t follow = b <= 0xDF ? 1 : 2;
        for (uint32_t k = 1; k <= follow; ++k)
            if (i + k >= limit || !IsContinuation(text[i + k])) return true;
        if (b >= 0xE0) return false;
        // A two-byte lead: the rest of the text must be well-formed as well.
        char rest[kRecordTextBytes];
        const uint32_t n = limit - i < kRecordTextBytes - 1 ? limit - i : kRecordTextBytes - 1;
        std::memcpy(rest, text + i, n);
        rest[n] = '\0';
        return !IsValidUtf8(rest);
    }
    return false;
}

void LocaliseShogiListField(uint8_t* field, LocaliseFn localise) {
    field[kRecordTextBytes - 1] = 0;
    if (!ShogiTextIsShiftJis(field, kRecordTextBytes - 1) || localise == nullptr) return;
    char name[kRecordTextBytes];
    // The lookup gets a copy because the field is overwritten next, and snprintf must not read
    // from the buffer it writes. A null result empties the field.
    std::memcpy(name, field, kRecordTextBytes);
    const char* text = localise(kPositionMessageGroup, name);
    std::snprintf(reinterpret_cast<char*>(field), kRecordTextBytes, "%s", text != nullptr ? text : "");
}

void LocaliseShogiList(uint8_t* records, uint32_t size, LocaliseFn localise) {
    if (records == nullptr) return;
    const uint32_t n = ShogiListRecords(size);
    for (uint32_t r = 0; r < n; ++r)
        for (int32_t t = 0; t < kRecordTexts; ++t)
            LocaliseShogiListField(records + size_t(r) * kPositionRecordBytes + size_t(t) * kRecordTextBytes, localise);
}

ShogiAvailable AvailableOpponents() {
    ShogiAvailable a{6, kShogiFirstOpponentFlag, 5};
    for (const OpponentRow& row : kOpponentRows)
        if (AnySet(row.flags)) {
            a.count = row.count;
            a.initialLine = row.line;
            break;
        }
    return a;
}

ShogiAvailable AvailablePuzzles() {
    ShogiAvailable a{1, kShogiFirstPuzzleFlag, 0};
    for (const PuzzleRow& row : kPuzzleRows)
        if (AnySet(row.flags)) {
            a.count = row.count;
            break;
        }
    return a;
}

void BuildShogiListLine(char* line, const uint8_t* record, bool opponents) {
    const char* name = RecordText(record, kRecordNameText);
    if (!opponents) {
        std::snprintf(line, kShogiListLineBytes, "%s", name);
        return;
    }
    const char* rank = RecordText(record, kRecordRankText);
    const size_t nameBytes = std::strlen(name);
    if (std::strlen(rank) > 4) {
        std::snprintf(line, kShogiListLineBytes, "  %s    %s", name, rank);
        return;
    }
    // Lengths are in bytes. Names of 2, 4 and 6 bytes all put the rank at byte 10: 2 + 8, 4 + 6
    // and 6 + 4.
    const char* gap = nameBytes > 4 ? "    " : (nameBytes == 2 ? "        " : "      ");
    std::snprintf(line, kShogiListLineBytes, "%s%s%s", name, gap, rank);
}

}  // namespace mng_shogi
