// Combo data of the attack state: 20-byte entries (command, action, next table, condition set, skill) in
// tables that end with command 38, the eight kind lists of direct attacks, and the charge-button table.
#pragma once

#include <cstdint>

struct ComboEntry {
    uint32_t input;       // command id; 0 always holds; 38 ends the table
    uint32_t action;      // see the action bits below
    uint32_t next;        // the table that follows (0 none)
    uint32_t conditions;  // condition n is bit 31 - n
    uint32_t skill;       // skill that must be learnt; 72 none
};
static_assert(sizeof(ComboEntry) == 20);

constexpr uint32_t kComboMoveset = 0x80000000u;   // bit 31 alone: moveset-relative motion
constexpr uint32_t kComboKindList = 0xC0000000u;  // bits 31 and 30: kind-specific direct attack
constexpr uint32_t kComboDirect = 0x40000000u;    // bit 30 alone: direct attack (phase of grab kind 60)
constexpr uint32_t kComboFollowUp = 0x20000000u;  // bit 29: queued follow-up
constexpr uint32_t kComboNoSkill = 72;
constexpr int32_t kComboTableCount = 230;
constexpr int32_t kComboAlternatives = 10;

// Table n (1..229), null for 0, out-of-range indices and tables not given.
const ComboEntry* GetComboTableData(int32_t n);
// Whether table n has at least one entry in the combo data.
bool ComboTableHasEntries(int32_t n);

// A kind list row: fighter kind, held kind, phase of grab kind 60 (0 ends the search without an attack).
struct ComboKindRow {
    int32_t kind;
    int32_t heldKind;
    int32_t phase;
};
// The phase a kind list (0..7) gives a fighter kind holding a held kind; 0 for none.
int32_t FindKindListPhase(int32_t list, int32_t kind, int32_t heldKind);

// The held command bit a command's charge uses (-1: no charge button).
int32_t GetChargeButtonBit(int32_t command);
