// AI chips: the behaviour steps that run on a wanderer or scenario character, chained by follow-up
// and child links, and the runner that knows the current owner. Minimal for now: the chain links,
// the stop operation and the current owner.
#pragma once

#include <cstdint>

class Entity;

constexpr uint32_t kAIChipNoStopOnRelease = 0x200000;

class AIChip {
public:
    virtual ~AIChip() = default;
    virtual void Stop() {}

    AIChip* m_followUp = nullptr;  // the chain that runs after this chip
    AIChip* m_child = nullptr;     // the chained child
    uint32_t m_flags = 0;
};

class AIChipRunner {
public:
    static void SetCurrentOwner(Entity* owner) { CurrentOwner() = owner; }
    static Entity*& CurrentOwner() {
        static Entity* owner = nullptr;
        return owner;
    }
};
