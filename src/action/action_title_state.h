// The state slot of the title screen and its sub-screens: a current state, a requested next state and a
// wait. A step with wait above 0 only counts it down; at 0 a pending switch is applied and the current
// state runs; a negative wait stops the slot.
#pragma once

#include <cstdint>

template <class Owner>
struct TitleStateSlot {
    using State = void (Owner::*)();

    Owner* owner = nullptr;
    State current = nullptr;
    State next = nullptr;
    int32_t pending = 0;
    int32_t wait = 0;

    void Step() {
        if (wait > 0) {
            --wait;
            return;
        }
        if (wait < 0) return;
        if (pending != 0) {
            current = next;
            next = nullptr;
            pending = 0;
        }
        if (current != nullptr && owner != nullptr) (owner->*current)();
    }
    // S starts on the next step (none stops the slot); after `frames` further steps when frames is set.
    void Switch(State state, int32_t frames = 0) {
        next = state;
        pending = 1;
        wait = frames;
    }
    // The state that runs on this step or the next: a pending switch counts once its wait is over.
    bool Is(State state) const { return pending != 0 ? wait == 0 && next == state : current == state; }
    bool IsIdle() const { return Is(nullptr); }
};
