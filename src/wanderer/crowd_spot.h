// Dynamic crowd spots: when a street fight begins, rings of standing places around its centre are laid out,
// dropped to the ground and checked for sight and room; passers-by nearby are sent to the nearest free place
// ring by ring, the search widening when nobody fits, and the outermost ring is kept filled afterwards.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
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

class DynamicCrowdSpot {
public:
    explicit DynamicCrowdSpot(const EntityVec4& centre, int32_t rings);
    // Frees the rings and calls the destruction callbacks, oldest first.
    ~DynamicCrowdSpot();
    DynamicCrowdSpot(const DynamicCrowdSpot&) = delete;
    DynamicCrowdSpot& operator=(const DynamicCrowdSpot&) = delete;

    // The steps of states 0-4; each answers whether the spot moves on to `next`.
    bool BuildRings();
    bool CheckPlaces();
    bool Recruit();
    // Returns the new state (2 or 4) or -1 for no change.
    int32_t WaitOrWiden();
    void Refill();
    void FreeRings();

    void AddDestroyCallback(void (*function)(void*), void* context);
    // Drops the callbacks registered with the function and context.
    void RemoveDestroyCallback(void (*function)(void*), void* context);

    DynamicCrowdSpot* m_next = nullptr;
    DynamicCrowdSpot* m_previous = nullptr;
    int32_t m_state = -1;
    EntityVec4 m_centre;
    int32_t m_ringCount = 0;
    DynamicCrowdRing* m_rings = nullptr;
    int32_t m_delay = 0;
    float m_searchRadius = 0;
    int32_t m_firstRing = 0;
    int32_t m_ringsInUse = 0;

private:
    // The nearest usable free place of rings [from, to) for the passer-by, skipping places whose way passes
    // the player; null when none.
    DynamicCrowdPlace* NearestPlace(const EntityVec4& from, int32_t firstRing, int32_t endRing) const;
    void Send(Human* human, DynamicCrowdPlace* place);
    struct Callback {
        void (*function)(void*);
        void* context;
        Callback* next;
    };
    Callback* m_callbacks = nullptr;  // newest first
};

#include "src/wanderer/onlooker_chips.h"
