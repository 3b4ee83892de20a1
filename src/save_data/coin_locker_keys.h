// The coin-locker keys as the story hands them out: a key found in the story is a flag of one story-flag
// group, and it becomes a key bit of the protagonist who holds it, once, until its locker is opened.
#pragma once

#include <cstdint>

constexpr int32_t kCoinLockerKeyLockers = 100;
// Named flags: keys shared by all protagonists (2), keys kept per protagonist (4, clear: the one being
// played holds them), and the slot whose flag group holds the key flags (291).
constexpr int32_t kCoinLockerSharedKeysFlag = 2;
constexpr int32_t kCoinLockerOwnKeysFlag = 4;
constexpr int32_t kCoinLockerKeyGroupFlag = 291;
// The owner "any of the four protagonists".
constexpr int32_t kCoinLockerAnyOwner = 4;

// Whose key bits count: 4 (any) when keys are shared, else the protagonist being played while named
// flag 4 is clear, else 4.
int32_t GetCoinLockerKeyOwner();
// Brings the key and opened bits in line with the key flags: a set key flag gives the key unless the owner
// holds it or the locker is opened; a clear one takes both away. Runs whenever story flags are applied.
void SyncCoinLockerKeys();
