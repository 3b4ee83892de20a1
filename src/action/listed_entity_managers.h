// Entity managers that keep the entities they created in a fixed list of their own: invisible points,
// stalker positions, interest groups (and, elsewhere, safety ranges), plus the placed-effect manager,
// which creates nothing. A full list refuses further entities instead of overrunning.
#pragma once

#include <cstdint>

#include "src/entity/entity_management_method.h"

class Entity;

// Raised by every creation and deletion of a listed entity.
extern uint32_t g_EntityChangeCounter;

// Takes an entity out of the world and deletes it: its attachments released, off the active list, the change
// counter raised. Null does nothing.
void DestroyWorldEntity(Entity* entity);

// The fixed entity list of a listing manager: pointers inline, in order of creation.
template <uint64_t Capacity>
class EntityList {
public:
    uint64_t Count() const { return m_count; }
    bool Full() const { return m_count >= Capacity; }
    Entity* At(uint64_t i) const { return i < m_count ? m_items[i] : nullptr; }
    void Append(Entity* e) {
        if (m_count < Capacity) m_items[m_count++] = e;
    }
    // Removes the entity, keeping the order of the others; returns whether it was listed.
    bool Remove(Entity* e) {
        for (uint64_t i = 0; i < m_count; ++i) {
            if (m_items[i] != e) continue;
            for (uint64_t j = i + 1; j < m_count; ++j) m_items[j - 1] = m_items[j];
            --m_count;
            return true;
        }
        return false;
    }
    Entity* TakeLast() { return m_count > 0 ? m_items[--m_count] : nullptr; }

private:
    Entity* m_items[Capacity] = {};
    uint64_t m_count = 0;
};

// The shared list-keeping code: creation under a heap category with name, registration and placement
// from the payload; deletion through the list; delete-all newest first.
template <uint64_t Capacity>
class CListingEntityManager : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    static constexpr uint64_t kCapacity = Capacity;

    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;
    void Update() override;

    uint64_t EntityCount() const { return m_list.Count(); }
    Entity* EntityAt(uint64_t i) const { return m_list.At(i); }

protected:
    // Builds an entity with `make` under the heap category, names, registers, places it from the
    // record's payload (when `place`) and lists it; null when the list is full.
    template <class Make>
    Entity* CreateListed(PlacementRecord* record, int32_t heapCategory, const char* name, bool place, Make make);
    // The part of a deletion after the entity left the list.
    void Release(Entity* entity);

    EntityList<Capacity> m_list;
};

class CActInvisibleManager final : public CListingEntityManager<512> {
public:
    using CListingEntityManager::CListingEntityManager;
    ~CActInvisibleManager() override;
    void Update() override;
    uint32_t GetEntityKind() override { return 1; }
    Entity* CreateEntity(PlacementRecord* record) override;
};

class CActStalkerPosManager final : public CListingEntityManager<64> {
public:
    using CListingEntityManager::CListingEntityManager;
    ~CActStalkerPosManager() override;
    uint32_t GetEntityKind() override { return 16; }
    Entity* CreateEntity(PlacementRecord* record) override;
};

class CActInterestGroupManager final : public CListingEntityManager<64> {
public:
    using CListingEntityManager::CListingEntityManager;
    ~CActInterestGroupManager() override;
    uint32_t GetEntityKind() override { return 42; }
    Entity* CreateEntity(PlacementRecord* record) override;
};

class CActPlacedEffectManager final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    void Update() override {}
    uint32_t GetEntityKind() override { return 0; }
};
