/*
 * Keeps track of the live entities and drives their per-frame updates. The registry holds an
 * update array, an active array, a tree by id and a tree by spatial cell; it owns none of the
 * entities. The tree nodes are embedded in the entities, so a node must leave its tree before its
 * key changes or its entity goes away. The action at the end creates the registry, publishes it
 * through the global pointer and forwards its own frame steps to it. A stamp changes with each
 * insertion into or removal from the spatial tree, so that tables built from it can tell when they
 * are stale.
 */
#include "src/entity/entity_registry.h"

#include <cstring>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/otl/link.h"
#include "src/scene/draw_node.h"

// Set by the IActEntityManager constructor and cleared by its destructor, so users have to test it
// for null.
CActEntityManager* g_pEntityManager = nullptr;

namespace {
namespace registry_stamps {
// Stamps come from one count shared by every registry, so no two registries (nor two states of one) share one.
uint64_t g_lastStamp = 0;
// Increments first: the first stamp is 1, and 0 is free to mean that no stamp was taken.
uint64_t Next() { return ++g_lastStamp; }
}  // namespace registry_stamps
}  // namespace

uint32_t HashGridCell(int32_t x, int32_t y, int32_t z) {
    // Cells are 4 units wide: 5 and 7 both give 1. The shift is done unsigned, so -1 becomes
    // 0x3FFFFFFF and stays apart from cell 0. The products wrap, and different cells may share a
    // hash, so an equal key does not prove an equal cell.
    const uint32_t ux = uint32_t(x) >> 2, uy = uint32_t(y) >> 2, uz = uint32_t(z) >> 2;
    return uy * 0xD8163841u - uz * 0x34E54CE1u - ux * 0x72594CBDu;
}

uint32_t HashGridCellOfPosition(const EntityVec4& p) {
    // The casts cut toward zero, so -0.5 and 3.9 both land in cell 0, while -1.0 falls into the
    // neighbouring one.
    return HashGridCell(int32_t(p.x), int32_t(p.y), int32_t(p.z));
}

// ---- CActEntityManager

CActEntityManager::CActEntityManager()
    : m_updateFirst(m_update), m_updateCount(0), m_activeFirst(m_active), m_activeCount(0),
      m_spatialStamp(registry_stamps::Next()) {}

CActEntityManager::~CActEntityManager() {
    // The entities stay; only the nodes still in the trees forget their links.
    m_spatial.clear();
    m_ids.clear();
}

// Duplicates are not rejected: an entity added twice is updated twice per pass, which is why
// Forget removes in a loop.
Entity* CActEntityManager::AddUpdate(Entity* entity) {
    if (m_updateCount >= kEntityUpdateCapacity) {
        vqd::debug_print("entity update list full (%u): entity %08x not added\n", unsigned(kEntityUpdateCapacity),
                         entity != nullptr ? entity->GetId() : 0u);
        return nullptr;
    }
    m_updateFirst[m_updateCount++] = entity;
    return entity;
}

int32_t CActEntityManager::RemoveUpdate(Entity* entity) {
    for (uint64_t i = 0; i < m_updateCount; ++i) {
        if (m_updateFirst[i] != entity) continue;
        // Closes the gap and keeps the update order: with 5 entries and i = 1, the 3 pointers
        // behind it move down.
        std::memmove(&m_updateFirst[i], &m_updateFirst[i + 1], (m_updateCount - i - 1) * sizeof(Entity*));
        --m_updateCount;
        return 1;
    }
    return 0;
}

void CActEntityManager::UpdateEntities() {
    // Entities added during the pass wait for the next one; the count is re-read after every call so
    // a removal during the pass never runs past the end of the list.
    const uint64_t count = m_updateCount;
    for (uint64_t i = 0; i < count && i < m_updateCount; ++i) m_updateFirst[i]->Update();
}

void CActEntityManager::PostUpdateEntities() {
    const uint64_t count = m_updateCount;
    for (uint64_t i = 0; i < count && i < m_updateCount; ++i) m_updateFirst[i]->PostUpdate();
}

void CActEntityManager::OnLateUpdate() {}
void CActEntityManager::OnDraw() {}

// An entity without the active flag is skipped yet answered with 1; 0 means only that the list was
// full.
int32_t CActEntityManager::PushActive(Entity* entity) {
    if ((entity->GetFlags() & kEntityFlagActive) == 0) return 1;
    if (m_activeCount >= kEntityActiveCapacity) {
        vqd::debug_print("entity active list full (%u): entity %08x not added\n", unsigned(kEntityActiveCapacity),
                         entity->GetId());
        return 0;
    }
    m_activeFirst[m_activeCount++] = entity;
    return 1;
}

// The active flag must still be set at this point, or the entity stays in the list; Forget removes
// it whatever the flag.
void CActEntityManager::RemoveActive(Entity* entity) {
    if ((entity->GetFlags() & kEntityFlagActive) == 0) return;
    for (uint64_t i = m_activeCount; i-- > 0;) {
        if (m_activeFirst[i] != entity) continue;
        std::memmove(&m_activeFirst[i], &m_activeFirst[i + 1], (m_activeCount - i - 1) * sizeof(Entity*));
        --m_activeCount;
        return;
    }
}

// Leaves a null instead of closing the gap, so the other slots keep their indices; CompactActive
// removes the nulls later.
void CActEntityManager::ClearActiveSlot(Entity* entity) {
    for (uint64_t i = m_activeCount; i-- > 0;) {
        if (m_activeFirst[i] == entity) {
            m_activeFirst[i] = nullptr;
            return;
        }
    }
}

void CActEntityManager::CompactActive() {
    // Survivors slide down in order: A, null, B becomes A, B with a count of 2.
    uint64_t out = 0;
    for (uint64_t i = 0; i < m_activeCount; ++i)
        if (m_activeFirst[i] != nullptr) m_activeFirst[out++] = m_activeFirst[i];
    m_activeCount = out;
}

Entity** CActEntityManager::ActiveBegin() {
    // Nulls left by ClearActiveSlot and entities whose active flag is off are stepped over; with
    // nothing left the result is ActiveEnd.
    Entity** slot = m_activeFirst;
    while (slot != ActiveEnd() && (*slot == nullptr || ((*slot)->GetFlags() & kEntityFlagActive) == 0)) ++slot;
    return slot;
}

Entity** CActEntityManager::ActiveNext(Entity** slot) {
    // Steps before it tests, so slot must not already be ActiveEnd.
    ++slot;
    while (slot != ActiveEnd() && (*slot == nullptr || ((*slot)->GetFlags() & kEntityFlagActive) == 0)) ++slot;
    return slot;
}

Human* CActEntityManager::FindNthHumanByModelName(const char* modelName, uint32_t n) {
    if (modelName == nullptr) return nullptr;
    uint8_t key[kNameKeyBytes];
    MakeNameKey(key, modelName);
    for (uint64_t i = 0; i < m_activeCount; ++i) {
        Entity* e = m_activeFirst[i];
        if (e == nullptr || (e->GetFlags() & kEntityFlagActive) == 0) continue;
        auto* human = dynamic_cast<Human*>(e);
        if (human == nullptr || std::memcmp(human->GetDraw()->m_modelKey, key, kNameKeyBytes) != 0) continue;
        // n counts matches from zero: 0 returns the first human with this key, 1 the second.
        if (n-- == 0) return human;
    }
    return nullptr;
}

Entity* CActEntityManager::FindActiveByCharaName(const char* name, uint32_t n) {
    if (name == nullptr) return nullptr;
    for (uint64_t i = 0; i < m_activeCount; ++i) {
        Entity* e = m_activeFirst[i];
        if (e == nullptr || (e->GetFlags() & kEntityFlagActive) == 0) continue;
        auto* human = dynamic_cast<Human*>(e);
        if (human == nullptr) continue;
        // The record's 30 bytes need not end in a terminator: compare a terminated copy.
        thread_local char copy[sizeof(human->m_charaName) + 1];
        std::memcpy(copy, human->m_charaName, sizeof(human->m_charaName));
        copy[sizeof(human->m_charaName)] = '\0';
        if (std::strcmp(copy, name) != 0) continue;
        if (n-- == 0) return human;
    }
    return nullptr;
}

Entity* CActEntityManager::FindById(uint32_t id) {
    IdTree::node* node = m_ids.find(id);
    // The tree stores EntityBase pointers, so this downcast relies on every registered object
    // being an Entity.
    return node != nullptr ? static_cast<Entity*>(node->value) : nullptr;
}

void CActEntityManager::RegisterId(EntityBase* entity) {
    // One entry per id: the first entity registered under an id keeps it.
    m_ids.insert_unique(&entity->GetIdNode());
}

int32_t CActEntityManager::UnregisterId(EntityBase* entity) {
    if (entity->GetId() == kEntityNoId) return 0;
    // Only the entity's own node leaves the tree; another entity's entry under the same id stays.
    IdTree::node& node = entity->GetIdNode();
    // A node without a parent is in no tree, as when insert_unique refused it because the id was
    // taken.
    if (node.parent == nullptr) return 0;
    m_ids.erase(&node);
    return 1;
}

CActEntityManager::Range CActEntityManager::IdRangeOfKind(uint32_t kind) {
    // Kind 55 covers 0x37000000 up to and including 0x37FFFFFF; upper_bound makes the returned end
    // exclusive.
    const uint32_t low = kind << 24;
    return {m_ids.lower_bound(low), m_ids.upper_bound(low | 0xFFFFFF)};
}

// Drops every occurrence from both arrays without reading the entity's flags. The id and spatial
// trees are not touched.
void CActEntityManager::Forget(Entity* entity) {
    while (RemoveUpdate(entity) != 0) {
    }
    uint64_t out = 0;
    for (uint64_t i = 0; i < m_activeCount; ++i)
        if (m_activeFirst[i] != entity) m_activeFirst[out++] = m_activeFirst[i];
    m_activeCount = out;
}

void CActEntityManager::SpatialInsert(Entity* entity) {
    if (entity->GetSpatialNode().parent != nullptr) return;  // already in the tree
    // Many entities may share a cell, so equal keys are allowed. The key must be set before this
    // call.
    m_spatial.insert_equal(&entity->GetSpatialNode());
    m_spatialStamp = registry_stamps::Next();
}

void CActEntityManager::SpatialRemove(Entity* entity) {
    // The search starts from the entity's current key and walks the nodes sharing it, so the key
    // must still be the one it was inserted under. If the entity is not found, the stamp does not
    // change.
    const uint32_t key = entity->GetSpatialKey();
    for (otl::rb_node* n = m_spatial.lower_bound(key); n != m_spatial.end() && SpatialTree::cast(n)->key == key;
         n = otl::rb_next(n)) {
        if (SpatialTree::cast(n)->value == entity) {
            m_spatial.erase(SpatialTree::cast(n));
            m_spatialStamp = registry_stamps::Next();
            return;
        }
    }
}

CActEntityManager::Range CActEntityManager::FindSpatialCell(uint32_t key) {
    return {m_spatial.lower_bound(key), m_spatial.upper_bound(key)};
}

void Human::UpdateSpatialKey(Entity* entity) {
    if (g_pEntityManager == nullptr || entity == nullptr) return;
    // Removal comes first because it searches by the old key. Unlike RefreshSpatialKey, this also
    // enters an entity that was not in the tree, and it renews the stamp even when the cell is the
    // same.
    g_pEntityManager->SpatialRemove(entity);
    EntityVec4 p;
    entity->GetPosition(&p);
    entity->SetSpatialKey(HashGridCellOfPosition(p));
    g_pEntityManager->SpatialInsert(entity);
}

void Human::RefreshSpatialKey() {
    // An entity that is not in the tree is left out of it.
    if (g_pEntityManager == nullptr || GetSpatialNode().parent == nullptr) return;
    EntityVec4 p;
    GetPosition(&p);
    const uint32_t key = HashGridCellOfPosition(p);
    // Same cell: the tree and its stamp stay as they are, so tables built from the tree stay current.
    if (key == GetSpatialKey()) return;
    g_pEntityManager->SpatialRemove(this);
    SetSpatialKey(key);
    g_pEntityManager->SpatialInsert(this);
}

// ---- IActEntityManager

IActEntityManager::IActEntityManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId), m_registry(new CActEntityManager()) {
    g_pEntityManager = m_registry;
}

IActEntityManager::~IActEntityManager() {
    delete m_registry;
    // Cleared only if it still names this registry; a pointer installed by another action stays.
    if (g_pEntityManager == m_registry) g_pEntityManager = nullptr;
    // The geometries and renderers registered under this action belong to their entities, which delete
    // them; leave them out of the base destructor's sweep so none is deleted twice.
    for (CDrawBase* node = m_drawList.next_owner(); node != nullptr;) {
        // Taken before the unlink, which cuts the node out of the chain being walked.
        CDrawBase* next = node->OwnerLink().next_owner();
        // The action's own node stays linked, which leaves it to the base destructor's sweep.
        if (node != m_ownDrawNode) node->OwnerLink().unlink();
        node = next;
    }
    while (otl::link<CVisibleBase>* node = m_visibleList.next_link()) node->unlink();
}

void IActEntityManager::Update() {
    if (m_registry != nullptr) m_registry->UpdateEntities();
}

void IActEntityManager::PostUpdate() {
    if (m_registry != nullptr) m_registry->PostUpdateEntities();
}

void IActEntityManager::LateUpdate() {
    if (m_registry != nullptr) m_registry->OnLateUpdate();
}

void IActEntityManager::Draw() {
    if (m_registry != nullptr) m_registry->OnDraw();
}

// The pointer is kept so that the destructor can tell this node from those belonging to entities.
void IActEntityManager::CreateDrawNode() { m_ownDrawNode = new CDrawBase(this, nullptr, 0x400, 1); }

CActionBase* GetEntityRegistryAction() {
    return g_pActionManager != nullptr ? g_pActionManager->GetById(kEntityRegistryActionId) : nullptr;
}
