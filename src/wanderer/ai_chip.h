// AI chips: the behaviour steps that run on a wanderer or scenario character, chained by follow-up
// and child links, and the runner that knows the current owner and its chip. Minimal for now: the
// chain links, the stop and reset operations, one current owner with its chip, and the battle-waller
// walk chip that stalker positions hand out.
#pragma once

#include <cstdint>

class Entity;

constexpr uint32_t kAIChipNoStopOnRelease = 0x200000;

class AIChip {
public:
    virtual ~AIChip() = default;
    // The first operation: resets what the chip runs.
    virtual void Reset() {}
    virtual void Stop() {}

    AIChip* m_followUp = nullptr;  // the chain that runs after this chip
    AIChip* m_child = nullptr;     // the chained child
    uint32_t m_flags = 0;
};

class AIChipRunner {
public:
    // Makes the owner current; its chip chain is reset through the current chip's first operation.
    static void SetCurrentOwner(Entity* owner) {
        CurrentOwner() = owner;
        if (CurrentChip() != nullptr) CurrentChip()->Reset();
    }
    static Entity*& CurrentOwner() {
        static Entity* owner = nullptr;
        return owner;
    }
    // The current owner's chip (owned by the owner's runner).
    static AIChip*& CurrentChip() {
        static AIChip* chip = nullptr;
        return chip;
    }
    // The chip the scenario code made last.
    static AIChip*& ScenarioChip() {
        static AIChip* chip = nullptr;
        return chip;
    }
};

// The walk chip of the battle waller: walks its owner to a target.
class AIChip_ScenarioBTLWallerMain : public AIChip {
public:
    static constexpr int32_t kChipKind = 34;
    static AIChip_ScenarioBTLWallerMain* Create() {
        auto* chip = new AIChip_ScenarioBTLWallerMain;
        AIChipRunner::ScenarioChip() = chip;
        chip->m_owner = AIChipRunner::CurrentOwner();
        return chip;
    }
    static void SetTarget(AIChip_ScenarioBTLWallerMain* chip, const float* position) {
        for (int i = 0; i < 4; ++i) chip->m_target[i] = position[i];
        chip->m_hasTarget = true;
    }

    int32_t m_status = 1;
    int32_t m_kind = kChipKind;
    int32_t m_wait = -1;
    float m_target[4] = {};
    bool m_hasTarget = false;
    Entity* m_owner = nullptr;
};
