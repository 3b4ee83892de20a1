// The humans that the street's cars watch for (at most 16; a full list ignores a request, and a human
// already listed is not listed twice, so one removal always takes it off). What the cars do with the list
// is not given, so nothing reads it.
#pragma once

#include <cstdint>

class Human;

class CarWatchList {
public:
    static constexpr uint32_t kCapacity = 16;
    static void Add(Human* human) {
        if (Contains(human) || Count() >= kCapacity) return;
        Entries()[Count()++] = human;
    }
    static void Remove(Human* human) {
        for (uint32_t i = 0; i < Count(); ++i) {
            if (Entries()[i] != human) continue;
            Entries()[i] = Entries()[--Count()];
            return;
        }
    }
    static bool Contains(const Human* human) {
        for (uint32_t i = 0; i < Count(); ++i)
            if (Entries()[i] == human) return true;
        return false;
    }
    static uint32_t& Count() {
        static uint32_t count = 0;
        return count;
    }

private:
    static Human** Entries() {
        static Human* entries[kCapacity] = {};
        return entries;
    }
};
