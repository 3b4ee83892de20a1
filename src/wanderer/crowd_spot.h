// Dynamic crowd spots: when a street fight begins, rings of standing places around its centre are laid out,
// dropped to the ground and checked for sight and room; passers-by nearby are sent to the nearest free place
// ring by ring, the search widening when nobody fits, and the outermost ring is kept filled afterwards.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/delegate.h"
#include "src/wanderer/ai_chip.h"

class DynamicCrowdSpot;

constexpr uint16_t kAIChipKindDynamicCrowd = 144;
constexpr int32_t kDynamicCrowdStates = 6;
constexpr float kDynamicCrowdFirstRadius = 4.0f;
constexpr float kDynamicCrowdSearchRadius = 5.0f;
constexpr float kDynamicCrowdRefillRadius = 10.0f;
constexpr float kDynamicCrowdPlayerClearance = 1.5f;
constexpr int32_t kDynamicCrowdWidenDelay = 60;
constexpr int32_t kDynamicCrowdCheckDelay = 3;

struct DynamicCrowdPlace {
    EntityVec4 position;
    uint32_t occupant = 0;  // low 24 bits of the onlooker's id, 0 for none
    uint8_t usable = 0;
    uint8_t taken = 0;
    uint8_t outer = 0;
};

struct DynamicCrowdRing {
    DynamicCrowdPlace* places = nullptr;
    float radius = 0;
    uint8_t index = 0;
    uint8_t count = 0;
};

// A body of a spot's delegate chain, bound to an object and a function of it without arguments. Its
// release operation is the call: the spot's teardown releases the chain from its last body to its first,
// that is, oldest registration first, and so every watcher learns that the spot is gone.
class InterestSpotDelegate : public otl::delegate {
public:
    using Call = void (*)(void* object);
    InterestSpotDelegate(void* object, Call call) : m_object(object), m_call(call) {}
    void release() override {
        const Call call = m_call;
        void* object = m_object;
        m_object = nullptr;
        m_call = nullptr;
        if (call != nullptr) call(object);
    }
    bool IsBoundTo(const void* object, Call call) const { return m_object == object && m_call == call; }

private:
    void* m_object;
    Call m_call;
};

// The interest manager's spot record, kept in the manager's state lists. Its slots are the rings of
// standing places (each ring owns its place array); the crowd steps below run on it while it is listed.
class DynamicCrowdSpot {
public:
    // The set-up of a record the manager has just allocated: linked nowhere, state -1, no delegates,
    // no slots yet.
    DynamicCrowdSpot(const EntityVec4& position, uint32_t slotCount);
    // The teardown before the manager returns the memory: the slots are freed, the delegate chain is
    // released (every watcher is told, oldest first) and its bodies are deleted.
    ~DynamicCrowdSpot();
    DynamicCrowdSpot(const DynamicCrowdSpot&) = delete;
    DynamicCrowdSpot& operator=(const DynamicCrowdSpot&) = delete;

    // Frees every ring's place array and the ring array.
    void FreeRings();

    // The crowd steps of states 0-4; each answers whether the spot moves on to `next`.
    bool BuildRings();
    bool CheckPlaces();
    bool Recruit();
    // Returns the new state (2 or 4) or -1 for no change.
    int32_t WaitOrWiden();
    void Refill();

    // Registers a watcher at the head of the delegate chain.
    void AddDestroyCallback(InterestSpotDelegate::Call function, void* context);
    // Drops the watchers registered with the function and context, without calling them.
    void RemoveDestroyCallback(InterestSpotDelegate::Call function, void* context);

    DynamicCrowdSpot* m_next = nullptr;
    DynamicCrowdSpot* m_previous = nullptr;
    DynamicCrowdSpot* m_owner = this;  // the list walks reach the record through it
    int32_t m_state = -1;
    otl::delegate* m_delegates = nullptr;
    EntityVec4 m_centre;
    int32_t m_ringCount = 0;
    int32_t m_delay = 0;
    DynamicCrowdRing* m_rings = nullptr;
    float m_searchRadius = 0;
    int32_t m_firstRing = 0;
    int32_t m_ringsInUse = 0;

private:
    // The nearest usable free place of rings [from, to) for the passer-by, skipping places whose way passes
    // the player; null when none.
    DynamicCrowdPlace* NearestPlace(const EntityVec4& from, int32_t firstRing, int32_t endRing) const;
    bool Send(Human* human, DynamicCrowdPlace* place);
};

#include "src/wanderer/onlooker_chips.h"
