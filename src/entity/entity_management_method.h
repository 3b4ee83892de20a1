// EntityManagementMethod: the action that owns the entities of one kind. It creates them from the
// records of the current area's placement set, finds them by id through the registry, deletes them,
// and keeps them in step with the placement set as records change state. Every entity manager of the
// game derives from it; the kind byte in the top of an entity id names its manager.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class Entity;
class PlacementSet;
struct PlacementRecord;

constexpr uint32_t kDefaultEntityKind = 55;

// Placement-set lists that the managers read and write.
enum ePlacementList : uint32_t {
    ePlacementCreatePending = 1,
    ePlacementPresent = 2,
    ePlacementDeletePending = 3,
    ePlacementAbsent = 4,
    ePlacementRetired = 5,
    ePlacementLinkBDeleted = 8,
    ePlacementLinkBType40 = 11,
    ePlacementLinkBType00 = 12,
    ePlacementLinkBType20 = 13,
};

// The placement set while it is active (action 37 exists, its flag is set and it holds a set), or null.
PlacementSet* GetActivePlacementSet();

class EntityManagementMethod : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~EntityManagementMethod() override = default;

    void Draw() override;
    void CreateDrawNode() override;

    virtual uint32_t GetEntityKind();
    virtual void CreatePendingForKind(PlacementSet* set, uint32_t kind);
    virtual void CreatePending(uint32_t kind);
    virtual void CreatePendingById(PlacementSet* set, uint32_t id);
    virtual void CreatePendingOfKind(PlacementSet* set, uint32_t kind);
    virtual void DeletePendingById(PlacementSet* set, uint32_t id);
    virtual void DeletePendingOfKind(PlacementSet* set, uint32_t kind);
    virtual void DeleteRetiredById(PlacementSet* set, uint32_t id);
    virtual void DeleteRetiredOfKind(PlacementSet* set, uint32_t kind);
    virtual void RefreshPresentById(PlacementSet* set, uint32_t id);
    virtual void RefreshPresentOfKind(PlacementSet* set, uint32_t kind);
    virtual Entity* ResolveEntity(Entity* entity);
    virtual Entity* FindEntityById(uint32_t id);
    virtual Entity* GetOrCreateEntity(PlacementRecord* record);
    virtual int32_t DeleteForPendingId(uint32_t id);
    virtual int32_t DeleteForPendingRecord(PlacementRecord* record);
    virtual int32_t DeleteForRetiredId(uint32_t id);
    virtual int32_t DeleteForRetiredRecord(PlacementRecord* record);
    virtual Entity* CreateEntity(PlacementRecord* record);
    virtual int32_t DeleteEntity(Entity* entity);
    virtual int32_t DeleteEntityById(uint32_t id);
    virtual int32_t DeleteAllEntities();
    virtual void SyncById(uint32_t id, int32_t refresh);
    virtual void SyncAll(int32_t refresh);
    virtual void SyncDeletions(int32_t refresh);
    virtual void ApplyState(Entity* entity);
    virtual void ApplyStateById(uint32_t id);
    virtual void OnUpdateEnd(Entity* entity);
    // A record of the kind walk whose entity could not be made; by default it stays pending and is tried
    // again on the next walk.
    virtual void OnEntityNotCreated(PlacementSet* /*set*/, PlacementRecord* /*record*/) {}

    // Entity recording and replay: the dispatch each manager's update calls with its kind, and the hooks a
    // recorded create, delete or state change runs. Nothing in the game records or replays entities, so the
    // base hooks do nothing; managers override them to keep their own entities in step.
    virtual void DispatchRecorded(uint32_t /*kind*/) {}
    virtual void OnRecordedCreate(uint32_t /*id*/, int32_t /*flag*/) {}
    virtual void OnRecordedDelete(int32_t /*flag*/) {}
    virtual void OnRecordedState(uint32_t /*id*/) {}
};
