// The fighter-kind table: 178 entries indexed by fighter kind.
// Minimal for now: names, item names, hit points, behaviour bits, defeat points, voices and sides are not
// filled in; heights and power are the table's.
#pragma once

#include <cstdint>
#include <initializer_list>

constexpr uint32_t kFighterKindCount = 178;

struct FighterKindEntry {
    char kindName[16];
    char displayName[32];
    char modelName[32];
    char itemName[10];
    uint16_t hitPoints;
    uint32_t behaviourBits;
    uint16_t defeatPoints;
    uint8_t height;
    uint8_t voice;
    uint8_t side;
    uint8_t power;
};

inline const FighterKindEntry* GetFighterKindEntry(uint32_t kind) {
    static const auto table = [] {
        struct Table {
            FighterKindEntry e[kFighterKindCount];
        } t{};
        auto set = [&t](std::initializer_list<uint32_t> kinds, uint8_t height) {
            for (uint32_t k : kinds) t.e[k].height = height;
        };
        for (FighterKindEntry& e : t.e) {
            e.height = 185;
            e.power = 10;
        }
        set({31, 32}, 165);
        set({4, 5, 6, 10, 11, 13, 14, 16, 18, 20, 21, 23, 24, 25, 26, 27, 29, 76, 77, 79, 80, 81, 90, 93, 97, 103, 108,
             109, 112, 114, 117, 119, 122, 124, 126, 127, 147, 149},
            170);
        set({12, 35, 36, 37, 41, 157}, 180);
        set({42}, 190);
        set({39}, 200);
        set({9, 15, 19, 92, 94, 101, 102, 104, 105, 106, 110, 115, 118, 120, 125, 151}, 205);
        set({96, 159}, 230);
        return t;
    }();
    return kind < kFighterKindCount ? &table.e[kind] : nullptr;
}
