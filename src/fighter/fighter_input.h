// Fighter input: command bits, the numbered input commands that the fighter states ask against the input
// history, and the fixed values of the history scanners.
#pragma once

#include <cstdint>

constexpr uint32_t kStateFlagPeek = 1u << 29;  // input tests look without consuming

// Command bits of the pressed and held words.
enum FighterCommandBit : uint32_t {
    kCmdBitAttack = 1u << 0,
    kCmdBitHeavy = 1u << 1,
    kCmdBitGrab = 1u << 2,
    kCmdBitStep = 1u << 3,
    kCmdBitStance = 1u << 4,
    kCmdBitRun = 1u << 5,
    kCmdBitGuard = 1u << 6,
    kCmdBit7 = 1u << 7,
    kCmdBitDir0 = 1u << 8,
    kCmdBitDir1 = 1u << 9,
    kCmdBitDir2 = 1u << 10,
    kCmdBitDir3 = 1u << 11,
    kCmdBitCamera = 1u << 12,
};

// Numbered commands (FighterCommand): 0 always holds, 38 ends a combo table.
constexpr int32_t kFighterCommandAlways = 0;
constexpr int32_t kFighterCommandLast = 37;
constexpr int32_t kFighterCommandEnd = 38;

constexpr float kStickDeadZone = 0.25f;        // at or below: no stick angles
constexpr float kStrongStick = 0.7f;           // a push the directional commands remember
constexpr int32_t kStickMemoryEntries = 3;     // the strong entry and the next two
constexpr int32_t kDirectionTolerance = 10240; // strictly below
constexpr uint32_t kFighterListenerRow = 6;
