// The template bodies of the listing entity managers, for the files that instantiate them.
#pragma once

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/msg/placement_set.h"

template <uint64_t Capacity>
template <class Make>
Entity* CListingEntityManager<Capacity>::CreateListed(PlacementRecord* record, int32_t heapCategory, const char* name,
                                                      bool place, Make make) {
    // Tested before anything is built, because Append silently drops an entity when the list is
    // full, and this manager could then never delete it.
    if (m_list.Full()) {
        vqd::debug_print("entity manager %d: list full (%u), record %08x not created\n", m_id, unsigned(Capacity),
                         record != nullptr ? record->Id() : 0u);
        return nullptr;
    }
    vqd::heap_push_category(heapCategory, 0);
    ++g_EntityChangeCounter;
    // make takes no argument, so the record is passed through this global while the constructor
    // runs. It is cleared right after, so that a later construction does not pick up a stale
    // record.
    PendingPlacementRecord = record;
    Entity* entity = make();
    PendingPlacementRecord = nullptr;
    if (entity != nullptr) entity->SetNameAndRegister(name);
    vqd::heap_pop_category();
    if (entity == nullptr) return nullptr;
    if (place) {
        size_t size = 0;
        const uint8_t* payload = GetRecordPayload(record, &size);
        // The 14 bytes are three 4-byte floats at 0, 4 and 8 and a 2-byte heading at 12. A shorter
        // payload leaves the entity where its constructor put it.
        if (payload != nullptr && size >= 14) {
            EntityVec4 p;
            std::memcpy(&p.x, payload, 4);
            std::memcpy(&p.y, payload + 4, 4);
            std::memcpy(&p.z, payload + 8, 4);
            int16_t heading;
            std::memcpy(&heading, payload + 12, 2);
            entity->SetPosition(p);
            entity->SetAngle(heading);
        }
    }
    m_list.Append(entity);
    return entity;
}

template <uint64_t Capacity>
void CListingEntityManager<Capacity>::Release(Entity* entity) {
    DestroyWorldEntity(entity);
}

template <uint64_t Capacity>
int32_t CListingEntityManager<Capacity>::DeleteEntity(Entity* entity) {
    // An entity that is not on this list is left alone and gives 0, so one manager cannot delete
    // another's entity.
    if (entity == nullptr || !m_list.Remove(entity)) return 0;
    Release(entity);
    return 1;
}

template <uint64_t Capacity>
int32_t CListingEntityManager<Capacity>::DeleteAllEntities() {
    // Counted first because the loop empties the list. TakeLast unlists each entity before it is
    // destroyed: A, B, C go as C, B, A and the result is 3.
    const int32_t count = int32_t(m_list.Count());
    while (Entity* entity = m_list.TakeLast()) Release(entity);
    return count;
}

template <uint64_t Capacity>
void CListingEntityManager<Capacity>::Update() {
    CreatePending(GetEntityKind());
}
