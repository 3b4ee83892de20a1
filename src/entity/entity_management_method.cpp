/*
 * Brings the entities of one kind into step with the active placement set. Each record sits in the
 * set's numbered lists through two links, A and B; link A's list tells what the record waits for.
 * The sync methods walk those lists in a fixed order, deletions first, then creations, then an
 * optional refresh, and relink a record once its entity was made or deleted. Entities are looked
 * up by id through the global registry, so without a registry the lookups find nothing. The
 * virtual steps call one another, so a derived manager changes one step by overriding it.
 */
#include "src/entity/entity_management_method.h"

#include <cstring>

#include "src/action/action_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/msg/ccc.h"
#include "src/msg/placement_set.h"
#include "src/scene/draw_node.h"

PlacementSet* GetActivePlacementSet() {
    if (g_pActionManager == nullptr) return nullptr;
    auto* cccc = dynamic_cast<CCCC*>(g_pActionManager->GetById(kCCCCActionId));
    if (cccc == nullptr || cccc->m_placementActive == 0) return nullptr;
    return cccc->m_placementSet;
}

namespace {

// The top byte of an id is its kind: 0x37000005 gives 0x37, which is 55.
uint32_t KindOf(uint32_t id) { return id >> 24; }

// Moves a link to the tail of list (with the flag byte) unless it is there already.
void MoveLink(PlacementSet* set, PlacementLink* link, uint32_t list, uint8_t flag) {
    // A link already in the target list keeps both its place there and its old flag byte.
    if (link->ListNumber() == list) return;
    set->Unlink(link);
    link->flag = flag;
    set->Append(list, link);
}

// A record of list 1 whose entity now exists: link B to its type's list, link A to list 2.
void CreationTransition(PlacementSet* set, PlacementRecord* record) {
    // Only bits 0x60 of the type choose the list: type 0xC1 masks to 0x40 and goes to list 11. Bit
    // 0x80 has no say here; it counts in DeletionTransition.
    uint32_t target = ePlacementLinkBType00;
    switch (record->type & 0x60) {
        case 0x40: target = ePlacementLinkBType40; break;
        case 0x20: target = ePlacementLinkBType20; break;
        case 0x60: target = ePlacementLinkBDeleted; break;
        default: break;
    }
    MoveLink(set, &record->linkB, target, 1);
    MoveLink(set, &record->linkA, ePlacementPresent, 0);
}

// After a deletion: link B to list 8; link A retired, pending creation again, or absent.
void DeletionTransition(PlacementSet* set, PlacementRecord* record) {
    // Read before link A moves, since the choice below depends on the list it was in. The callers
    // walk list 3, so another value means the record was relinked while its entity was being
    // deleted.
    const uint32_t state = record->linkA.ListNumber();
    MoveLink(set, &record->linkB, ePlacementLinkBDeleted, 1);
    uint32_t target = ePlacementAbsent;
    // Bit 0x80 retires the record only while the set reports it as not available. A record found
    // in list 2 goes back to list 1, and one still in list 3 with neither condition met ends as
    // absent.
    if (state == ePlacementRetired || ((record->type & 0x80) != 0 && !set->IsAvailable(record)))
        target = ePlacementRetired;
    else if (state == ePlacementPresent)
        target = ePlacementCreatePending;
    MoveLink(set, &record->linkA, target, 0);
}

}  // namespace

void EntityManagementMethod::Draw() {}

void EntityManagementMethod::CreateDrawNode() { new CDrawBase(this, nullptr, 0x400, 1); }

uint32_t EntityManagementMethod::GetEntityKind() { return kDefaultEntityKind; }

void EntityManagementMethod::CreatePendingForKind(PlacementSet* set, uint32_t kind) { CreatePendingOfKind(set, kind); }

void EntityManagementMethod::CreatePending(uint32_t kind) {
    if (PlacementSet* set = GetActivePlacementSet()) CreatePendingForKind(set, kind);
}

// Handles at most one record and returns right after the move, so the relinked node's next is not
// followed. On failure the record stays in list 1, and unlike the kind walk this does not call
// OnEntityNotCreated.
void EntityManagementMethod::CreatePendingById(PlacementSet* set, uint32_t id) {
    for (PlacementLink* link = set->First(ePlacementCreatePending); link != nullptr; link = link->next) {
        if (link->record->Id() != id) continue;
        if (GetOrCreateEntity(link->record) != nullptr) CreationTransition(set, link->record);
        return;
    }
}

void EntityManagementMethod::CreatePendingOfKind(PlacementSet* set, uint32_t kind) {
    // Each record present at the start is visited once: the successor is taken before a move.
    for (PlacementLink* link = set->First(ePlacementCreatePending); link != nullptr;) {
        PlacementLink* next = link->next;
        PlacementRecord* record = link->record;
        if (KindOf(record->Id()) == kind) {
            // An entity that already exists under the id also counts as success, so its record
            // moves on without a second entity being made.
            if (GetOrCreateEntity(record) != nullptr) CreationTransition(set, record);
            else OnEntityNotCreated(set, record);
        }
        link = next;
    }
}

// The transition runs whatever the deletion returned, so a record whose entity is already gone
// still leaves list 3.
void EntityManagementMethod::DeletePendingById(PlacementSet* set, uint32_t id) {
    for (PlacementLink* link = set->First(ePlacementDeletePending); link != nullptr; link = link->next) {
        if (link->record->Id() != id) continue;
        DeleteForPendingRecord(link->record);
        DeletionTransition(set, link->record);
        return;
    }
}

void EntityManagementMethod::DeletePendingOfKind(PlacementSet* set, uint32_t kind) {
    for (PlacementLink* link = set->First(ePlacementDeletePending); link != nullptr;) {
        // Taken before the transition relinks the node; afterwards link->next would lead into
        // another list.
        PlacementLink* next = link->next;
        PlacementRecord* record = link->record;
        if (KindOf(record->Id()) == kind) {
            DeleteForPendingRecord(record);
            DeletionTransition(set, record);
        }
        link = next;
    }
}

// There is no transition here: the record stays in list 5, and a later walk finds no entity for it
// and deletes nothing.
void EntityManagementMethod::DeleteRetiredById(PlacementSet* set, uint32_t id) {
    for (PlacementLink* link = set->First(ePlacementRetired); link != nullptr; link = link->next) {
        if (link->record->Id() != id) continue;
        DeleteForRetiredRecord(link->record);
        return;
    }
}

void EntityManagementMethod::DeleteRetiredOfKind(PlacementSet* set, uint32_t kind) {
    for (PlacementLink* link = set->First(ePlacementRetired); link != nullptr;) {
        PlacementLink* next = link->next;
        if (KindOf(link->record->Id()) == kind) DeleteForRetiredRecord(link->record);
        link = next;
    }
}

void EntityManagementMethod::RefreshPresentById(PlacementSet* set, uint32_t id) {
    for (PlacementLink* link = set->First(ePlacementPresent); link != nullptr; link = link->next) {
        if (link->record->Id() != id) continue;
        ApplyStateById(id);
        return;
    }
}

// Applies the record's stored placement again to entities already present; the links do not move.
void EntityManagementMethod::RefreshPresentOfKind(PlacementSet* set, uint32_t kind) {
    for (PlacementLink* link = set->First(ePlacementPresent); link != nullptr;) {
        PlacementLink* next = link->next;
        const uint32_t id = link->record->Id();
        if (KindOf(id) == kind) ApplyStateById(id);
        link = next;
    }
}

// Hook through which FindEntityById passes its answer, null included; an override can substitute
// or reject an entity.
Entity* EntityManagementMethod::ResolveEntity(Entity* entity) { return entity; }

Entity* EntityManagementMethod::FindEntityById(uint32_t id) {
    return ResolveEntity(g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr);
}

Entity* EntityManagementMethod::GetOrCreateEntity(PlacementRecord* record) {
    const uint32_t id = record->Id();
    if (Entity* found = FindEntityById(id)) return found;
    Entity* entity = CreateEntity(record);
    // A creator may already have given the entity an id, and then its id and record are left
    // alone. Only an entity still without an id is bound to this record and registered here.
    if (entity != nullptr && entity->GetId() == kEntityNoId) {
        entity->SetPlacementRecord(record);
        entity->SetIdFromValue(id);
    }
    return entity;
}

// The four steps form one chain: retired record, retired id, pending id, DeleteEntityById.
// Overriding DeleteForPendingId therefore changes the deletion of retired records too.
int32_t EntityManagementMethod::DeleteForPendingId(uint32_t id) { return DeleteEntityById(id); }
int32_t EntityManagementMethod::DeleteForPendingRecord(PlacementRecord* record) { return DeleteForPendingId(record->Id()); }
int32_t EntityManagementMethod::DeleteForRetiredId(uint32_t id) { return DeleteForPendingId(id); }
int32_t EntityManagementMethod::DeleteForRetiredRecord(PlacementRecord* record) { return DeleteForRetiredId(record->Id()); }

// The base makes nothing, so its records stay pending until a derived manager supplies a creator.
Entity* EntityManagementMethod::CreateEntity(PlacementRecord*) { return nullptr; }

// Null counts as done and gives 1. The entity leaves the active list before the delete because
// RemoveActive reads its flags, and the list would otherwise keep a dangling pointer.
int32_t EntityManagementMethod::DeleteEntity(Entity* entity) {
    if (entity == nullptr) return 1;
    entity->ReleaseAttachments();
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(entity);
    delete entity;
    return 1;
}

// Asks the registry directly, so ResolveEntity has no influence on what is deleted. Gives 0 when
// there is no registry or no such entity.
int32_t EntityManagementMethod::DeleteEntityById(uint32_t id) {
    if (g_pEntityManager == nullptr) return 0;
    Entity* entity = g_pEntityManager->FindById(id);
    return entity != nullptr ? DeleteEntity(entity) : 0;
}

int32_t EntityManagementMethod::DeleteAllEntities() { return 0; }

// Ids of another kind are ignored. Deletion comes first so that a record it sends back to list 1
// is created again in the same call, and the refresh comes last so that it also reaches an entity
// just made.
void EntityManagementMethod::SyncById(uint32_t id, int32_t refresh) {
    if (KindOf(id) != GetEntityKind()) return;
    PlacementSet* set = GetActivePlacementSet();
    if (set == nullptr) return;
    DeletePendingById(set, id);
    DeleteRetiredById(set, id);
    CreatePendingById(set, id);
    if (refresh != 0) RefreshPresentById(set, id);
}

void EntityManagementMethod::SyncAll(int32_t refresh) {
    PlacementSet* set = GetActivePlacementSet();
    if (set == nullptr) return;
    const uint32_t kind = GetEntityKind();
    DeletePendingOfKind(set, kind);
    DeleteRetiredOfKind(set, kind);
    CreatePendingOfKind(set, kind);
    if (refresh != 0) RefreshPresentOfKind(set, kind);
}

// Like SyncAll but without the creation step: records in list 1 stay pending.
void EntityManagementMethod::SyncDeletions(int32_t refresh) {
    PlacementSet* set = GetActivePlacementSet();
    if (set == nullptr) return;
    const uint32_t kind = GetEntityKind();
    DeletePendingOfKind(set, kind);
    DeleteRetiredOfKind(set, kind);
    if (refresh != 0) RefreshPresentOfKind(set, kind);
}

void EntityManagementMethod::ApplyState(Entity* entity) {
    if (entity == nullptr || entity->HasPlacementRecord() == 0) return;
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(entity, &size);
    // Three 4-byte floats at offsets 0, 4 and 8 and a 16-bit heading at 12 make 14 bytes. They are
    // copied with memcpy, so the payload needs no alignment.
    if (payload == nullptr || size < 14) return;  // no placement or a payload too short to place by
    EntityVec4 position;
    std::memcpy(&position.x, payload, 4);
    std::memcpy(&position.y, payload + 4, 4);
    std::memcpy(&position.z, payload + 8, 4);
    int16_t heading;
    std::memcpy(&heading, payload + 12, 2);
    entity->SetPosition(position);
    entity->SetAngle(heading);
    // Runs only after a placement was really applied; the early returns above skip it.
    OnUpdateEnd(entity);
}

void EntityManagementMethod::ApplyStateById(uint32_t id) {
    if (g_pEntityManager == nullptr) return;
    if (Entity* entity = g_pEntityManager->FindById(id)) ApplyState(entity);
}

void EntityManagementMethod::OnUpdateEnd(Entity*) {}
