// The 16-byte lookup form of an object name in the held-item service: the name copied into 16 zero-filled
// bytes (a longer name is cut at 16), upper-cased, each 8-byte half stored byte-reversed as a 64-bit word.
#pragma once

#include <cstdint>

struct TTennisObjectNameKey {
    uint64_t words[2] = {0, 0};
};
TTennisObjectNameKey MakeTTennisObjectNameKey(const char* name);
