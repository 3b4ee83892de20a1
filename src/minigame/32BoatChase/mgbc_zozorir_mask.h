// The boat chase's event-mask action (182): the boats a cut-scene shows, by identifier, each with its active
// flag and matrix. Minimal for now (boat-chase event masks): four boat slots that no chase reads yet.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kActionIdMgBcBoats = 182;
constexpr int32_t kMgBcBoatSlots = 4;

class CActionMgBcZoZorirMask final : public CActionBase {
public:
    using CActionBase::CActionBase;
    struct Boat {
        bool used = false;
        bool active = false;
        uint8_t id[16] = {};
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    };
    // Takes the first free slot (its matrix reset); -1 when all four are taken.
    int32_t RegisterBoat(const uint8_t* id16) {
        for (int32_t i = 0; i < kMgBcBoatSlots; ++i)
            if (!m_boats[i].used) {
                m_boats[i] = Boat{};
                m_boats[i].used = true;
                for (int k = 0; k < 16; ++k) m_boats[i].id[k] = id16[k];
                return i;
            }
        return -1;
    }
    // Active with the matrix (when given), or inactive.
    void SetBoatActive(const uint8_t* id16, bool active, const float* matrix) {
        if (Boat* b = Find(id16)) {
            b->active = active;
            if (active && matrix != nullptr)
                for (int k = 0; k < 16; ++k) b->matrix[k] = matrix[k];
        }
    }
    // Frees the slot, its matrix back to identity.
    void UnregisterBoat(const uint8_t* id16) {
        if (Boat* b = Find(id16)) *b = Boat{};
    }
    Boat* Find(const uint8_t* id16) {
        for (Boat& b : m_boats) {
            bool same = b.used;
            for (int k = 0; same && k < 16; ++k) same = b.id[k] == id16[k];
            if (same) return &b;
        }
        return nullptr;
    }
    Boat m_boats[kMgBcBoatSlots];
};
