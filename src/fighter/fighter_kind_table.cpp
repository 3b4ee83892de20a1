/*
 * Builds the fighter-kind table once, on first request, and hands out pointers into that single
 * constant copy. The build gives each row default texts, height and level, then sets role and
 * values by the row's range, and finally overrides the heights of listed kinds. Callers may keep
 * the pointers, since the table lives until the program ends.
 */
#include "src/fighter/fighter_kind_table.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {
namespace fighter_kind_table {

// Rows 0-3 are the four protagonists. The game's cast (rows 4-177: names, display names, models and values)
// comes with content that is not available here; those rows hold neutral values with the roles spread as the
// table counts them: rows 4-33 enemies, 34-163 named enemies, 164-176 allies and 177 the chaser.
constexpr uint32_t kFirstNamedEnemy = 34;
constexpr uint32_t kFirstAlly = 164;
constexpr uint32_t kChaserRow = 177;

// Wrapping the rows in a struct lets Build return them by value, which a bare array cannot do.
struct Table {
    FighterKindEntry rows[kFighterKindCount];
};

// The field is zero-filled and at most size - 1 bytes are copied, so the text is always terminated
// and longer text is cut.
void SetText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    const size_t n = std::strlen(text);
    std::memcpy(field, text, n < size - 1 ? n : size - 1);
}

Table Build() {
    Table t{};
    static const char* const kProtagonists[4] = {"HODAN", "SEKIMON", "TORIGAI", "MINEGAWA"};
    for (uint32_t k = 0; k < kFighterKindCount; ++k) {
        FighterKindEntry& e = t.rows[k];
        char name[16];
        std::snprintf(name, sizeof name, "KIND%03u", k);
        SetText(e.kindName, sizeof e.kindName, k < 4 ? kProtagonists[k] : name);
        SetText(e.displayName, sizeof e.displayName, e.kindName);
        SetText(e.modelName, sizeof e.modelName, "c_em_default");
        e.height = 185;
        e.level = 10;
        if (k < 4) {
            e.role = 1;
            e.baseValueA = 1000;
            e.baseValueB = 0;
            e.classValue = uint8_t(9 + k);
        } else if (k < kFirstNamedEnemy) {
            e.role = 2;
            // Multiplying before the integer division keeps the steps even: row 4 gets 200, row 5
            // gets 227 and row 33 gets 200 + 29 * 800 / 29 = 1000.
            e.baseValueA = uint16_t(200 + (k - 4) * 800 / (kFirstNamedEnemy - 5));  // 200..1,000
        } else if (k < kFirstAlly) {
            e.role = 4;
            e.baseValueA = 1000;
        } else if (k < kChaserRow) {
            e.role = 3;
            e.baseValueA = 1000;
        } else {
            e.role = 6;
            e.baseValueA = 100;
            SetText(e.kindName, sizeof e.kindName, "CHASER");
            // The display name was already copied from the generic kind name above, so it has to
            // be replaced too.
            SetText(e.displayName, sizeof e.displayName, "CHASER");
        }
    }
    // These overrides must follow the loop, which writes 185 into every row.
    auto height = [&t](std::initializer_list<uint32_t> kinds, uint8_t cm) {
        for (uint32_t k : kinds) t.rows[k].height = cm;
    };
    height({31, 32}, 165);
    height({4, 5, 6, 10, 11, 13, 14, 16, 18, 20, 21, 23, 24, 25, 26, 27, 29, 76, 77, 79, 80, 81, 90, 93, 97, 103,
            108, 109, 112, 114, 117, 119, 122, 124, 126, 127, 147, 149},
           170);
    height({12, 35, 36, 37, 41, 157}, 180);
    height({42}, 190);
    height({39}, 200);
    height({9, 15, 19, 92, 94, 101, 102, 104, 105, 106, 110, 115, 118, 120, 125, 151}, 205);
    height({96, 159}, 230);
    return t;
}

const Table& Get() {
    // A function-local static is initialised exactly once, even if several threads ask first
    // together.
    static const Table table = Build();
    return table;
}

}  // namespace fighter_kind_table
}  // namespace

const FighterKindEntry* GetFighterKindTable() { return fighter_kind_table::Get().rows; }
uint32_t GetFighterKindCount() { return kFighterKindCount; }
const FighterKindEntry* GetFighterKindEntry(uint32_t kind) {
    return kind < kFighterKindCount ? &fighter_kind_table::Get().rows[kind] : nullptr;
}
