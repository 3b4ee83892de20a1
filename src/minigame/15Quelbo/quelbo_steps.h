// The quiz's frame-stepped flow record (its owner's member functions are the steps) and its
// draw-without-repetition list. Both run on the main thread only.
#pragma once

#include <cstdint>

#include "src/mission/mt_random.h"

namespace mng_quelbo {

// One flow: the step run every frame, the step chosen to follow and the frames still to wait for it.
template <class Owner>
struct CStepMachine {
    using Step = void (Owner::*)();

    Owner* owner = nullptr;
    Step current = nullptr;
    Step next = nullptr;
    int32_t pending = 0;
    int32_t wait = 0;

    // Once per frame: while waiting only counts down; otherwise switches to a chosen step, then runs the
    // current one (a machine without an owner runs nothing).
    void Run() {
        if (wait > 0) {
            --wait;
            return;
        }
        if (pending != 0) {
            current = next;
            next = nullptr;
            pending = 0;
        }
        if (current != nullptr && owner != nullptr) (owner->*current)();
    }
    // The step that follows after `frames` further frames.
    void Go(Step step, int32_t frames = 0) {
        next = step;
        pending = 1;
        wait = frames;
    }
    // The machine goes idle once the wait has run out.
    void Stop(int32_t frames = 0) { Go(nullptr, frames); }
    void Clear() {
        current = next = nullptr;
        pending = wait = 0;
    }
    bool IsIdle() const { return current == nullptr && pending == 0; }
};

// The game's shared generator's next output; the reference sequence when the game has none yet.
inline uint32_t QuelboRandom() {
    static CMtRandom fallback;
    return g_pMtRandom != nullptr ? g_pMtRandom->Next() : fallback.Next();
}

// Values drawn at random, each once, until one is left; that one is then repeated. A list whose owner
// gave it no values draws -1.
template <class T>
class CListingRandom {
public:
    CListingRandom() = default;
    virtual ~CListingRandom() { delete[] Values; }
    CListingRandom(const CListingRandom&) = delete;
    CListingRandom& operator=(const CListingRandom&) = delete;

    // Takes `count` values (the list owns them from now on).
    void Fill(const T* values, int32_t count) {
        delete[] Values;
        Values = nullptr;
        Count = Capacity = count > 0 ? count : 0;
        if (Capacity == 0) return;
        Values = new T[Capacity];
        for (int32_t i = 0; i < Capacity; ++i) Values[i] = values != nullptr ? values[i] : T(i);
    }
    T Draw() {
        if (Values == nullptr || Capacity == 0) return T(-1);
        if (Count < 2) {
            Count = 0;
            return Values[0];
        }
        const uint32_t i = QuelboRandom() % uint32_t(Count);
        const T drawn = Values[i];
        --Count;
        if (int32_t(i) < Count) Values[i] = Values[Count];
        return drawn;
    }

    T* Values = nullptr;
    int32_t Count = 0;
    int32_t Capacity = 0;
};

}  // namespace mng_quelbo
