/*
 * Keeps the one table record and the basic operations on it: tile records, bounded tile lists,
 * moves between a seat's lists, and rule settings. The record of each tile is derived from its id
 * once, and that constant set is copied into the table at program start and again by
 * MjResetTileTable. Lists hold only ids, so suit, number and attributes are looked up through
 * MjTileOf. Pushes and inserts check the entry and the space before touching the list, and count
 * each refusal in g_MjRefusals.
 */
#include "src/minigame/17Mahjong/mj_table.h"

#include <cstdio>
#include <cstring>

#include "src/minigame/17Mahjong/mj_wall.h"
#include "src/wanderer/random15.h"

int32_t g_MjRefusals = 0;

namespace {
// The first kind of each suit: three suits of nine, then four winds from 27 and the dragons from
// 31.
constexpr int32_t kSuitBase[5] = {0, 9, 18, 27, 31};

// Rows 0-3 pick between two values, row 4 (the CPU level of the strongest opponents) between three.
struct RuleRow {
    int32_t choices;
    // Entries past `choices` are filler that MjRuleSetting never reads.
    int32_t values[3];
};
constexpr RuleRow kRuleRows[5] = {{2, {8, 4, 0}}, {2, {1, 0, 0}}, {2, {1, 0, 0}}, {2, {1, 0, 0}}, {3, {0, 1, 2}}};

// Tile 70 is kind 17, so suit 1 and number 8: a terminal, with attributes 0x1 | 0x2 | 0x200 | 0x80
// = 0x283.
MjTile InitialTile(int32_t id) {
    MjTile t{};
    const int32_t kind = id / 4;
    if (kind < 27) {
        t.suit = kind / 9;
        t.number = kind % 9;
        const bool terminal = t.number == 0 || t.number == 8;
        t.attr = kMjAttrSuited | (terminal ? kMjAttrTerminal | kMjAttrOutside : kMjAttrSimple) |
                 (kMjAttrCharacters << t.suit);
    } else if (kind < 31) {
        t.suit = 3;
        t.number = kind - 27;
        t.attr = kMjAttrHonour | kMjAttrWind | kMjAttrOutside;
    } else {
        t.suit = 4;
        t.number = kind - 31;
        t.attr = kMjAttrHonour | kMjAttrDragon | kMjAttrOutside;
    }
    // Seats are 0-3, so 4 means no owner.
    t.owner = 4;
    return t;
}

struct InitialTiles {
    MjTile tiles[kMjTileCount];
    InitialTiles() {
        for (int32_t i = 0; i < kMjTileCount; ++i) tiles[i] = InitialTile(i);
    }
};
const InitialTiles kInitialTiles;

void ReportFull(const char* what) {
    ++g_MjRefusals;
    std::fprintf(stderr, "mahjong: %s refused: the list already holds %d tiles\n", what, kMjListCapacity);
}

void ProgramStartState(MjTable& t) {
    // This also nulls the task, sound and controller pointers without freeing what they point to.
    std::memset(&t, 0, sizeof(t));
    t.rules.options = kMjDefaultRuleWord;
    t.activeSeat = 4;
    t.maxHands = 99;
    t.minHan = 1;
    std::memcpy(t.tiles, kInitialTiles.tiles, sizeof(t.tiles));
}

MjTable ProgramStartTable() {
    MjTable t;
    ProgramStartState(t);
    return t;
}
}  // namespace

// Defined after the initial tile records it copies, so that they are built first.
MjTable g_MjTable = ProgramStartTable();

void MjTableReset() { ProgramStartState(g_MjTable); }

const MjTile& MjTileOf(int32_t entry) {
    // Only reached through entries written past the list operations; it indexes the census like a tile.
    static const MjTile kBlank = {4, 0, 0, kMjDiscarded, 4, 0, 0, 0, 0, 1};
    // The mask drops the sideways bit, so 0x105 reads tile 5.
    const int32_t id = entry & 0xFF;
    return id < kMjTileCount ? g_MjTable.tiles[id] : kBlank;
}

// Suit 3, number 2 gives (27 + 2) * 4 = 116. A suit out of range gives 0, which is also a real
// tile id.
int32_t MjKindToTileId(int32_t suit, int32_t number) {
    if (suit < 0 || suit > 4) return 0;
    return (kSuitBase[suit] + number) * 4;
}

namespace {
// An entry is a tile id in its low byte (with the sideways bit above it in a river).
bool NamesTile(int32_t entry) {
    // Accepts 0-135 with or without 0x100: 0x105 passes, while 0x88 (136) and 0x205 are refused.
    if (entry >= 0 && (entry & 0xFF) < kMjTileCount && (entry & ~0x1FF) == 0) return true;
    ++g_MjRefusals;
    std::fprintf(stderr, "mahjong: list entry %d names no tile\n", entry);
    return false;
}
}  // namespace

// Answers the new count, so success is always above 0.
int32_t MjListPush(MjTileList* list, int32_t id) {
    if (!NamesTile(id)) return -1;
    if (list->count >= kMjListCapacity) {
        ReportFull("append");
        return -1;
    }
    list->entries[list->count] = id;
    return ++list->count;
}

void MjListCopy(MjTileList* dst, const MjTileList* src) { std::memcpy(dst, src, sizeof(MjTileList)); }
void MjListClear(MjTileList* list) { list->count = 0; }

// The entries lose their sideways bit but `id` does not, so it must be a bare tile id.
int32_t MjListCountKind(const MjTileList* list, int32_t id) {
    int32_t n = 0;
    for (int32_t i = 0; i < list->count; ++i)
        if (MjSameKind(list->entries[i] & 0xFF, id)) ++n;
    return n;
}

void MjListRemoveAt(MjTileList* list, int32_t i) {
    if (i < 0 || i >= list->count) return;
    for (int32_t k = i; k + 1 < list->count; ++k) list->entries[k] = list->entries[k + 1];
    --list->count;
}

// An index below 0 inserts at the front and one past the end appends.
bool MjListInsertAt(MjTileList* list, int32_t i, int32_t id) {
    if (!NamesTile(id)) return false;
    if (list->count >= kMjListCapacity) {
        ReportFull("insert");
        return false;
    }
    if (i < 0) i = 0;
    if (i > list->count) i = list->count;
    // Runs from the end down, so no entry is overwritten before it has moved.
    for (int32_t k = list->count; k > i; --k) list->entries[k] = list->entries[k - 1];
    list->entries[i] = id;
    ++list->count;
    return true;
}

// Orders by tile id alone; the sideways bit travels with its entry.
void MjListSort(MjTileList* list) {
    for (int32_t i = 0; i + 1 < list->count; ++i) {
        int32_t best = i;
        for (int32_t k = i + 1; k < list->count; ++k)
            if ((list->entries[k] & 0xFF) < (list->entries[best] & 0xFF)) best = k;
        if (best != i) {
            const int32_t t = list->entries[i];
            list->entries[i] = list->entries[best];
            list->entries[best] = t;
        }
    }
}

// An index out of range reads 0, the same as tile 0, so callers must check the count to tell them
// apart.
int32_t MjListAt(const MjTileList* list, int32_t i) {
    if (i < 0 || i >= list->count) return 0;
    return list->entries[i] & 0xFF;
}

int32_t MjListLast(const MjTileList* list) { return list->count > 0 ? list->entries[list->count - 1] & 0xFF : 0; }

void MjSeatTilesClear(MjSeatTiles* seat) {
    seat->hand.count = 0;
    seat->discards.count = 0;
    seat->melds.count = 0;
}

bool MjHandToDiscards(MjSeatTiles* seat, int32_t i, bool sideways) {
    // A stale seat word can name a hand slot that no longer exists: moving it would put tile 0 in the river.
    if (i < 0 || i >= seat->hand.count) return false;
    const int32_t id = seat->hand.entries[i] & 0xFF;
    // The push comes first: if the river refuses the tile, it stays in the hand.
    if (MjListPush(&seat->discards, id | (sideways ? 0x100 : 0)) < 0) return false;
    MjListRemoveAt(&seat->hand, i);
    return true;
}

bool MjMeldPush(MjSeatTiles* seat, int32_t id, int32_t meldKind) {
    if (MjListPush(&seat->melds, id) < 0) return false;
    // Only a bare id has its record updated; an entry with the sideways bit is listed without
    // that.
    if (id >= 0 && id < kMjTileCount) {
        g_MjTable.tiles[id].place = kMjInMeld;
        g_MjTable.tiles[id].meldKind = meldKind;
    }
    return true;
}

// Unlike MjMeldPush, this leaves the tile's place and meldKind as they are.
bool MjMeldInsertAt(MjSeatTiles* seat, int32_t i, int32_t id) { return MjListInsertAt(&seat->melds, i, id); }
int32_t MjMeldAt(const MjSeatTiles* seat, int32_t i) { return MjListAt(&seat->melds, i); }
int32_t MjDiscardAt(const MjSeatTiles* seat, int32_t i) { return MjListAt(&seat->discards, i); }

int32_t MjRuleSetting(const uint8_t* options, int32_t row) {
    if (row < 0 || row >= 5) return 0;
    // The top bit is not part of the choice: 0x81 on row 0 is option 1, which gives 4.
    int32_t option = options[row] & 0x7F;
    if (option >= kRuleRows[row].choices) option = 0;
    return kRuleRows[row].values[option];
}

// Only two bits are rewritten and the rest of the word stays. All-zero option bytes turn both on,
// as option 0 is worth 1 in rows 1 and 3.
void MjApplyRuleSettings() {
    MjTable& t = g_MjTable;
    t.rules.options = MjRuleSetting(t.ruleOptions, 1) != 0 ? t.rules.options | kMjRuleOpenTanyao : t.rules.options & ~kMjRuleOpenTanyao;
    t.rules.options = MjRuleSetting(t.ruleOptions, 3) != 0 ? t.rules.options | kMjRuleRedFives : t.rules.options & ~kMjRuleRedFives;
}

int32_t MjRandomIndex(int32_t count) {
    // Drawn before the count is tested, so the generator advances even when the answer is 0.
    const int32_t x = Random15();
    return count > 0 ? (x >> 1) % count : 0;
}

void MjResetTileTable() {
    std::memcpy(g_MjTable.tiles, kInitialTiles.tiles, sizeof(g_MjTable.tiles));
    // Must follow the copy, which replaces every tile record and would wipe out the red fives.
    MjApplyRedFives();
}
