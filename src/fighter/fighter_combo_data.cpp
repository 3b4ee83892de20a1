// The combo tables of the attack state: the bare-handed tree (tables 180-222) and the entry tables of the
// attack modes that are known, the kind lists of direct attacks and the charge buttons of commands.
#include "src/fighter/fighter_combo.h"

namespace {
namespace combo_data {

// Condition 0 is the top bit, so C(8) is 0x00800000 and C(8) | C(14) is 0x00820000. n must stay
// within 0 to 31, because a larger shift is undefined.
constexpr uint32_t C(int32_t n) { return 0x80000000u >> n; }
constexpr uint32_t kMoveset = kComboMoveset;
// This value includes the moveset bit, so bits 31 and 30 must be compared together: a test of bit
// 31 alone also matches these rows.
constexpr uint32_t kKindList = kComboKindList;
constexpr uint32_t kFollowUp = kComboFollowUp;
// Tables are handed out as bare pointers without a length, so this row is the only thing that
// stops a walk. A table without it would be read past its end.
constexpr ComboEntry kEnd = {38, 0, 0, 0, kComboNoSkill};

// Rows of one command run from the conditional ones to the unconditional: command 26 asks for
// condition 8 first and for nothing further down. A reader that takes the first match depends on
// this order.
constexpr ComboEntry kTable180[] = {
    {26, kMoveset | 113, 186, C(8), 72},
    {27, kMoveset | 107, 187, C(8), 72},
    {28, kMoveset | 109, 188, C(8), 72},
    {29, kMoveset | 111, 189, C(8), 72},
    {1, kMoveset | 102, 192, C(8), 72},
    {26, kMoveset | 35, 196, 0, 72},
    {27, kMoveset | 14, 201, 0, 72},
    {28, kMoveset | 27, 212, 0, 72},
    {29, kMoveset | 31, 215, 0, 72},
    {1, kMoveset | 7, 218, 0, 72},
    {10, kMoveset | 61, 0, C(8) | C(14), 72},
    {30, kMoveset | 101, 0, C(8), 72},
    {31, kMoveset | 100, 0, C(8), 72},
    {10, kMoveset | 99, 0, C(8), 72},
    {30, kMoveset | 203, 0, C(9), 72},
    {10, kMoveset | 200, 184, C(9), 72},
    {30, kMoveset | 6, 0, 0, 72},
    {31, kMoveset | 3, 0, 0, 72},
    {32, kMoveset | 4, 0, 0, 72},
    {33, kMoveset | 5, 0, 0, 72},
    {10, kMoveset | 48, 181, 0, 72},
    {19, kMoveset | 329, 0, C(10), 72},
    {10, kMoveset | 1, 183, 0, 72},
    {19, kMoveset | 214, 0, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable181[] = {
    {14, kMoveset | 1, 183, 0, 72},
    {0, kMoveset | 47, 182, C(6), 72},
    kEnd,
};
// The second row names its own table as next, so motion 47 can repeat for as long as condition 6
// holds. Command 14 leaves the loop with motion 46.
constexpr ComboEntry kTable182[] = {
    {14, kMoveset | 46, 0, 0, 72},
    {0, kMoveset | 47, 182, C(6), 72},
    kEnd,
};
// Command 0 always holds, so conditions and skill alone choose here. The plain row needs just
// condition 11, which both kind list rows need too, so it has to stay last.
constexpr ComboEntry kTable183[] = {
    {0, kKindList | 4, 0, C(11) | C(15) | C(25), 11},
    {0, kKindList | 5, 0, C(11) | C(16) | C(25), 11},
    {0, kMoveset | 2, 0, C(11), 72},
    kEnd,
};
constexpr ComboEntry kTable184[] = {
    {10, kMoveset | 201, 185, 0, 72},
    {0, kKindList | 6, 0, C(11) | C(15) | C(25), 11},
    {0, kKindList | 7, 0, C(11) | C(16) | C(25), 11},
    kEnd,
};
constexpr ComboEntry kTable185[] = {
    {10, kMoveset | 202, 0, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable186[] = {
    {1, kMoveset | 114, 0, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable187[] = {
    {1, kMoveset | 108, 0, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable188[] = {
    {1, kMoveset | 110, 190, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable189[] = {
    {1, kMoveset | 112, 191, 0, 72},
    kEnd,
};
// Tables 190 and 191 name each other, so repeated command 1 alternates motions 112 and 110 without
// end. Commands 26 and 27 finish the chain, as their next table is 0.
constexpr ComboEntry kTable190[] = {
    {26, kMoveset | 114, 0, 0, 72},
    {27, kMoveset | 108, 0, 0, 72},
    {1, kMoveset | 112, 191, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable191[] = {
    {26, kMoveset | 114, 0, 0, 72},
    {27, kMoveset | 108, 0, 0, 72},
    {1, kMoveset | 110, 190, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable192[] = {
    {1, kMoveset | 103, 193, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable193[] = {
    {1, kMoveset | 104, 194, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable194[] = {
    {1, kMoveset | 105, 195, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable195[] = {
    {1, kMoveset | 106, 0, 0, 72},
    kEnd,
};
// Tables 196 and 201 cross over: command 27 here leads to 201, and command 26 there leads back to
// 196.
constexpr ComboEntry kTable196[] = {
    {27, kMoveset | 41, 201, 0, 72},
    {1, kMoveset | 36, 197, 0, 72},
    kEnd,
};
// The command 0 row follows the command 1 row, since it needs no input and would otherwise win
// whenever condition 11 holds.
constexpr ComboEntry kTable197[] = {
    {1, kMoveset | 38, 198, 0, 72},
    {0, kMoveset | 37, 0, C(11), 72},
    kEnd,
};
constexpr ComboEntry kTable198[] = {
    {1, kMoveset | 39, 199, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable199[] = {
    {1, kMoveset | 40, 200, 0, 72},
    kEnd,
};
// A follow-up row carries neither a motion number nor a next table: the action is the flag alone.
constexpr ComboEntry kTable200[] = {
    {10, kFollowUp, 0, C(11), 72},
    kEnd,
};
constexpr ComboEntry kTable201[] = {
    {26, kMoveset | 26, 196, 0, 72},
    {1, kMoveset | 18, 202, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable202[] = {
    {1, kMoveset | 19, 203, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable203[] = {
    {1, kMoveset | 20, 204, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable204[] = {
    {1, kMoveset | 21, 205, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable205[] = {
    {1, kMoveset | 22, 206, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable206[] = {
    {1, kMoveset | 23, 207, 0, 72},
    {10, kFollowUp, 0, C(11), 72},
    kEnd,
};
constexpr ComboEntry kTable207[] = {
    {1, kMoveset | 24, 208, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable208[] = {
    {1, kMoveset | 25, 209, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable209[] = {
    {1, kMoveset | 15, 210, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable210[] = {
    {1, kMoveset | 16, 211, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable211[] = {
    {1, kMoveset | 17, 0, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable212[] = {
    {1, kMoveset | 28, 213, 0, 72},
    kEnd,
};
// Tables 213 and 214 point at each other, so command 1 alternates motions 29 and 30 after the
// opening 27 and 28.
constexpr ComboEntry kTable213[] = {
    {1, kMoveset | 29, 214, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable214[] = {
    {1, kMoveset | 30, 213, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable215[] = {
    {1, kMoveset | 32, 216, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable216[] = {
    {1, kMoveset | 33, 217, 0, 72},
    {10, kFollowUp, 0, C(11), 72},
    kEnd,
};
constexpr ComboEntry kTable217[] = {
    {1, kMoveset | 34, 216, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable218[] = {
    {1, kMoveset | 8, 219, 0, 72},
    kEnd,
};
// The two kind list rows differ in condition 15 against 16, which picks list 0 or list 1.
constexpr ComboEntry kTable219[] = {
    {27, kMoveset | 10, 0, 0, 72},
    {1, kMoveset | 9, 220, 0, 72},
    {0, kKindList | 0, 0, C(11) | C(15) | C(25), 11},
    {0, kKindList | 1, 0, C(11) | C(16) | C(25), 11},
    kEnd,
};
constexpr ComboEntry kTable220[] = {
    {1, kMoveset | 11, 221, 0, 72},
    {0, kKindList | 2, 0, C(11) | C(15) | C(25), 11},
    {0, kKindList | 3, 0, C(11) | C(16) | C(25), 11},
    kEnd,
};
constexpr ComboEntry kTable221[] = {
    {1, kMoveset | 12, 222, 0, 72},
    kEnd,
};
constexpr ComboEntry kTable222[] = {
    {1, kMoveset | 13, 0, 0, 72},
    kEnd,
};
// Entry table of attack mode 8 and of attack mode 5 (the rising attack).
constexpr ComboEntry kTable223[] = {{10, kMoveset | 89, 224, 0, 72}, kEnd};
// Motion number 0 is a real value here: the action is still nonzero because the moveset bit is
// set.
constexpr ComboEntry kTable227[] = {{10, kMoveset | 0, 0, 0, 72}, kEnd};
// Tables whose rows are content not available here: they hold no entry and never start a walk.
constexpr ComboEntry kEmptyTable[] = {kEnd};

struct TableSlot {
    int32_t index;
    const ComboEntry* table;
};
// The index ties a table to the numbers used in the next fields, and the order of slots does not
// matter. A number without a slot resolves to the empty table, as 224 does, which table 223 names
// as its next.
constexpr TableSlot kTables[] = {
    {180, kTable180}, {181, kTable181}, {182, kTable182}, {183, kTable183}, {184, kTable184}, {185, kTable185},
    {186, kTable186}, {187, kTable187}, {188, kTable188}, {189, kTable189}, {190, kTable190}, {191, kTable191},
    {192, kTable192}, {193, kTable193}, {194, kTable194}, {195, kTable195}, {196, kTable196}, {197, kTable197},
    {198, kTable198}, {199, kTable199}, {200, kTable200}, {201, kTable201}, {202, kTable202}, {203, kTable203},
    {204, kTable204}, {205, kTable205}, {206, kTable206}, {207, kTable207}, {208, kTable208}, {209, kTable209},
    {210, kTable210}, {211, kTable211}, {212, kTable212}, {213, kTable213}, {214, kTable214}, {215, kTable215},
    {216, kTable216}, {217, kTable217}, {218, kTable218}, {219, kTable219}, {220, kTable220}, {221, kTable221},
    {222, kTable222}, {223, kTable223}, {227, kTable227},
};

// Rows are fighter kind, held kind and phase. Shorter lists are padded with zero rows, whose phase
// 0 also ends the search. Lists 4 and 5 already fill all nine rows, so adding to them means
// raising the second dimension.
constexpr ComboKindRow kKindLists[8][9] = {
    {{142, 0, 26}, {67, 0, 26}, {68, 0, 30}, {166, 0, 30}, {174, 0, 30}, {69, 0, 32}, {131, 0, 26}, {178, 27, 0}},
    {{142, 0, 27}, {67, 0, 27}, {68, 0, 31}, {166, 0, 31}, {174, 0, 31}, {69, 0, 33}, {131, 0, 26}, {178, 27, 0}},
    {{142, 21, 28}, {67, 21, 28}, {178, 27, 0}},
    {{142, 21, 29}, {67, 21, 29}, {178, 27, 0}},
    {{166, 0, 44}, {107, 0, 46}, {136, 0, 46}, {171, 0, 46}, {173, 0, 46}, {164, 0, 46}, {69, 0, 50}, {41, 0, 66},
     {178, 27, 0}},
    {{166, 0, 45}, {107, 0, 47}, {136, 0, 47}, {171, 0, 47}, {173, 0, 47}, {164, 0, 47}, {69, 0, 51}, {41, 0, 67},
     {178, 27, 0}},
    {{107, 0, 48}, {171, 0, 48}, {136, 0, 48}, {164, 0, 48}, {94, 0, 48}, {106, 0, 48}, {151, 0, 48}, {178, 27, 0}},
    {{107, 0, 49}, {171, 0, 49}, {136, 0, 49}, {164, 0, 49}, {94, 0, 49}, {106, 0, 49}, {151, 0, 49}, {178, 27, 0}},
};

}  // namespace combo_data
}  // namespace

const ComboEntry* GetComboTableData(int32_t n) {
    if (n <= 0 || n >= kComboTableCount) return nullptr;
    for (const combo_data::TableSlot& t : combo_data::kTables)
        if (t.index == n) return t.table;
    // An index from 1 to 229 without a slot gives a table holding just the end row, so null is
    // returned for out-of-range indices alone.
    return combo_data::kEmptyTable;
}

// The first row is enough to decide, as an empty table starts with the end command. Table 223
// gives true, 224 false, and 0 false through the null test.
bool ComboTableHasEntries(int32_t n) {
    const ComboEntry* table = GetComboTableData(n);
    return table != nullptr && table[0].input != combo_data::kEnd.input;
}

// Both kinds must match exactly: list 2 with kind 142 holding kind 21 gives phase 28, while the
// same fighter with held kind 0 gets 0.
int32_t FindKindListPhase(int32_t list, int32_t kind, int32_t heldKind) {
    // The limit is the first dimension of the list array, and the two must change together.
    if (list < 0 || list > 7) return 0;
    for (const ComboKindRow& row : combo_data::kKindLists[list]) {
        // The stop test comes before the match, so kind 178 holding kind 27 ends the search rather
        // than counting as an attack.
        if (row.phase == 0) return 0;
        if (row.kind == kind && row.heldKind == heldKind) return row.phase;
    }
    return 0;
}

// The result is a bit number, not a mask, and 0 is a valid one. Callers must therefore test for a
// negative value, not for zero, to find commands without a charge button.
int32_t GetChargeButtonBit(int32_t command) {
    switch (command) {
    case 1: case 3: case 6: case 7: case 8: case 9: case 26: case 27: case 28: case 29: return 0;
    case 10: case 12: case 15: case 16: case 17: case 18: case 30: case 31: case 32: case 33: case 34: case 35:
        return 1;
    case 19: case 21: return 2;
    case 22: return 3;
    case 25: case 36: case 37: return 6;
    default: return -1;
    }
}
