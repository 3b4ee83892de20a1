// The fighter-kind table: 178 constant rows, one per fighter kind. The kind number indexes the rows and the
// enemy AI installers; a creation record with flag bit 31 takes its values from its kind's row.
#pragma once

#include <cstdint>

constexpr uint32_t kFighterKindCount = 178;

struct FighterKindEntry {
    char kindName[16];     // upper-case ASCII
    char displayName[32];  // Shift-JIS
    char modelName[32];
    char subName[10];
    uint16_t baseValueA;   // maximum HP
    uint32_t baseFlags;    // attribute word
    int16_t baseValueB;    // points the fighter is worth
    uint8_t height;        // centimetres
    uint8_t classValue;
    uint8_t role;          // FighterRole
    uint8_t level;         // attack multiplier, 10 = x1
};

// The whole table and its row count (178).
const FighterKindEntry* GetFighterKindTable();
uint32_t GetFighterKindCount();
// Row `kind`, or null for a kind of 178 or more.
const FighterKindEntry* GetFighterKindEntry(uint32_t kind);
