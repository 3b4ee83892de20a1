// The entity registry: finds entities by id, runs the two per-frame entity passes over the update
// list, keeps the active list of humans and a spatial index of humans by grid cell. Owned by the
// action IActEntityManager (id 10), which publishes it in g_pEntityManager.
#pragma once

#include <cstdint>
#include <utility>

#include "src/action/action_base.h"
#include "src/entity/entity.h"
#include "src/otl/rb_tree.h"

class Human;

constexpr int32_t kEntityRegistryActionId = 10;
constexpr uint64_t kEntityUpdateCapacity = 512;
constexpr uint64_t kEntityActiveCapacity = 8192;

// The grid-cell key of three integer coordinates (each divided by 4 as an unsigned number).
uint32_t HashGridCell(int32_t x, int32_t y, int32_t z);
// The key of a position, each coordinate truncated toward zero.
uint32_t HashGridCellOfPosition(const EntityVec4& position);

class CActEntityManager {
public:
    using IdTree = otl::rb_tree<uint32_t, EntityBase>;
    using SpatialTree = otl::rb_tree<uint32_t, Entity>;
    using Range = std::pair<otl::rb_node*, otl::rb_node*>;

    CActEntityManager();
    virtual ~CActEntityManager();
    virtual void UpdateEntities();
    virtual void PostUpdateEntities();
    virtual void OnLateUpdate();
    virtual void OnDraw();

    CActEntityManager(const CActEntityManager&) = delete;
    CActEntityManager& operator=(const CActEntityManager&) = delete;

    // Appends to the update list; null when the list is full (the entity is then not updated).
    Entity* AddUpdate(Entity* entity);
    int32_t RemoveUpdate(Entity* entity);
    uint64_t UpdateCount() const { return m_updateCount; }
    Entity* UpdateAt(uint64_t i) const { return i < m_updateCount ? m_update[i] : nullptr; }

    // Appends a flagged entity to the active list; returns 0 when it was refused because the list is full.
    int32_t PushActive(Entity* entity);
    void RemoveActive(Entity* entity);
    void ClearActiveSlot(Entity* entity);
    void CompactActive();
    uint64_t ActiveCount() const { return m_activeCount; }
    Entity* ActiveAt(uint64_t i) const { return i < m_activeCount ? m_active[i] : nullptr; }
    // Iteration over the active list that skips slots whose entity lacks flag bit 30.
    Entity** ActiveBegin();
    Entity** ActiveNext(Entity** slot);
    Entity** ActiveEnd() { return m_active + m_activeCount; }

    // The n-th (0-based) human whose character name equals name (compared over the record's 30 bytes).
    Entity* FindActiveByCharaName(const char* name, uint32_t n);
    // The n-th (0-based) live human, in active-list order, whose draw's model is the named one (compared as
    // name keys); null when there are fewer.
    Human* FindNthHumanByModelName(const char* modelName, uint32_t n);

    Entity* FindById(uint32_t id);
    void RegisterId(EntityBase* entity);
    int32_t UnregisterId(EntityBase* entity);
    Range IdRangeOfKind(uint32_t kind);
    IdTree& Ids() { return m_ids; }

    // Takes every occurrence of a dying entity out of the update and active lists.
    void Forget(Entity* entity);

    void SpatialInsert(Entity* entity);
    void SpatialRemove(Entity* entity);
    Range FindSpatialCell(uint32_t key);
    // Every node of the spatial tree, in key order (equal keys in insertion order).
    Range SpatialNodes() { return {m_spatial.begin(), m_spatial.end()}; }
    // A stamp of the spatial tree's contents: it changes with every insert and removal and is never the
    // same for two registries, so a table built from the tree is current while the stamp it saw stands.
    uint64_t SpatialStamp() const { return m_spatialStamp; }

private:
    Entity** m_updateFirst;
    uint64_t m_updateCount;
    Entity* m_update[kEntityUpdateCapacity];
    Entity** m_activeFirst;
    uint64_t m_activeCount;
    Entity* m_active[kEntityActiveCapacity];
    IdTree m_ids;
    SpatialTree m_spatial;
    uint64_t m_spatialStamp;
};

// The registry, or null while no IActEntityManager exists.
extern CActEntityManager* g_pEntityManager;

class IActEntityManager final : public CActionBase {
public:
    IActEntityManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~IActEntityManager() override;
    void Update() override;
    void PostUpdate() override;
    void LateUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

private:
    CActEntityManager* m_registry;
    CDrawBase* m_ownDrawNode = nullptr;
};

// The registry action that owns every entity's geometries and renderers, or null.
CActionBase* GetEntityRegistryAction();
