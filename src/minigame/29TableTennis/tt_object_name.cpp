/*
 * Packs up to 16 characters into two integers, the first character in the top byte: "ball" gives
 * 0x42414C4C00000000 and 0, and a null name two zeros.
 */
#include "src/minigame/29TableTennis/tt_object_name.h"

TTennisObjectNameKey MakeTTennisObjectNameKey(const char* name) {
    uint8_t bytes[16] = {};
    for (int i = 0; name != nullptr && i < 16 && name[i] != '\0'; ++i) {
        const char c = name[i];
        bytes[i] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    TTennisObjectNameKey key;
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 8; ++i) key.words[half] = key.words[half] << 8 | bytes[half * 8 + i];
    return key;
}
