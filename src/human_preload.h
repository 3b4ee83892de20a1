// A character preload list: the models a scene will need, loaded ahead.
// Minimal for now: the list keeps the name keys it was given (a character list's name counts as one).
#pragma once

#include <cstdint>
#include <cstring>

class CHumanPreload {
public:
    static constexpr uint32_t kCapacity = 64;
    virtual ~CHumanPreload() = default;
    // Adds a character (or every member of a character list) by name key.
    static void AddByName(CHumanPreload* list, const uint8_t key[32]) {
        if (list == nullptr || list->count >= kCapacity) return;
        std::memcpy(list->keys[list->count++], key, 32);
    }
    uint8_t keys[kCapacity][32] = {};
    uint32_t count = 0;
};
