// The wanderer manager (action 40): keeps the pedestrians of the district in nine lists and answers
// nearness queries through its result list, and keeps the passers-by enemy placement looks at.
// Minimal for now: the lists are filled by whoever places pedestrians (tests); nobody walks.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/entity_management_method.h"
#include "src/human.h"
#include "src/wanderer/human_list.h"

constexpr int32_t kWandererManagerActionId = 40;
// State-word bits that keep a passer-by out of enemy spots.
constexpr uint32_t kWandererBusy = 0x40000000u;
constexpr uint32_t kWandererHeld = 0x20000000u;

class Wanderer : public Human {
public:
    uint32_t m_stateWord = 0;
};

class CActionWandererManager final : public EntityManagementMethod {
public:
    static constexpr int32_t kLists = 9;
    using EntityManagementMethod::EntityManagementMethod;

    // Empties the result list, then appends the pedestrians of the lists in the mask (bit n = list n) whose
    // position lies within the radius of the point in x and z, in list order.
    const std::vector<Human*>& GatherInLists(const float* point, float radius, uint32_t mask) {
        m_result.clear();
        for (int32_t list = 0; list < kLists; ++list) {
            if ((mask & (1u << list)) == 0) continue;
            for (Human* h : m_lists[list]) {
                EntityVec4 p;
                h->GetPosition(&p);
                const float dx = p.x - point[0], dz = p.z - point[2];
                if (dx * dx + dz * dz <= radius * radius) m_result.push_back(h);
            }
        }
        return m_result;
    }
    // The same over all nine lists.
    const std::vector<Human*>& GatherNear(const float* point, float radius) { return GatherInLists(point, radius, 0x1FF); }
    const std::vector<Human*>& Result() const { return m_result; }
    void ClearResult() { m_result.clear(); }

    std::vector<Human*> m_lists[kLists];
    static constexpr uint32_t kCapacity = 128;
    Wanderer* m_passers[kCapacity] = {};
    uint32_t m_passerCount = 0;
    // The list the door-side gathers of passers-by near a point fill (through the humans' gather links).
    HumanList m_nearList;

private:
    std::vector<Human*> m_result;
};
