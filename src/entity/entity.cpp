/*
 * Implements the base behaviour of game entities and their link to the global entity manager.
 * EntityBase keeps the id and its node in the manager's id tree in step; Entity adds name,
 * position, heading, geometries, renderers, a translator and modules. A new entity takes its
 * placement record and id during construction, and SetNameAndRegister later makes it active and
 * calls OnSetup. Destruction takes it out of the spatial tree and pass lists first, then out of
 * the id tree. Calls to the manager are guarded, so entities can exist without one. The free
 * functions at the end read placement data with bounds checks and attach modules.
 */
#include "src/entity/entity.h"

#include <atomic>
#include <cstring>

#include "engine/base/angle.h"
#include "src/effect/entity_module.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geometry.h"
#include "src/entity/render.h"
#include "src/entity/translator.h"
#include "src/fighter/name_key.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/ai_chip.h"

// A hand-over slot: set it just before creating an entity, whose constructor takes the record and
// clears the slot so that the next entity does not inherit it.
PlacementRecord* PendingPlacementRecord = nullptr;

namespace {
// Relaxed order is enough for a bare count; reading it says nothing about other data written by
// another thread.
std::atomic<int32_t> g_entityLifecycleCounter{0};
}  // namespace

int32_t EntityLifecycleCounter() { return g_entityLifecycleCounter.load(std::memory_order_relaxed); }
void RaiseEntityLifecycleCounter() { g_entityLifecycleCounter.fetch_add(1, std::memory_order_relaxed); }
void LowerEntityLifecycleCounter() { g_entityLifecycleCounter.fetch_sub(1, std::memory_order_relaxed); }

// ---- EntityBase

EntityBase::EntityBase() : m_flags(0), m_id(kEntityNoId), m_placementRecord(nullptr) {
    g_entityLifecycleCounter.fetch_sub(1, std::memory_order_relaxed);
    m_placementRecord = PendingPlacementRecord;
    PendingPlacementRecord = nullptr;
    uint32_t id = kEntityNoId;
    if (m_placementRecord != nullptr) {
        m_flags |= kEntityFlagPlaced;
        id = m_placementRecord->Id();
    }
    m_idNode.value = this;
    // m_id still holds kEntityNoId here, so the Unregister inside AssignId does nothing on this
    // first call.
    AssignId(id);
}

EntityBase::~EntityBase() { Unregister(); }

void EntityBase::AssignId(uint32_t id) {
    // An entity that has an id leaves the id tree under it first: its node's key changes below.
    Unregister();
    m_id = id;
    m_idNode.key = id;
    m_idNode.value = this;
    // Assigning kEntityNoId therefore just removes the entity. Without a manager the id is kept
    // but not registered.
    if (id != kEntityNoId && g_pEntityManager != nullptr) g_pEntityManager->RegisterId(this);
}

void EntityBase::Unregister() {
    if (m_id == kEntityNoId) return;
    // The manager is called while m_id and the node key still hold the old id. Clearing m_id
    // afterwards makes a second call harmless, as happens when the destructor runs on an
    // unregistered entity.
    if (g_pEntityManager != nullptr) g_pEntityManager->UnregisterId(this);
    m_id = kEntityNoId;
}

// ---- Entity

void Entity::SetTranslator(translator* t) {
    // Setting the current translator again must return early, or it would be deleted and then
    // kept. The entity owns its translator.
    if (t == m_translator) return;
    delete m_translator;
    m_translator = t;
}

Entity::Entity() : m_word0(0), m_angle(0), m_word1(0), m_attachment(nullptr), m_translator(nullptr) {
    m_spatialNode.key = kEntitySpatialNone;
    m_spatialNode.value = this;
    std::memset(m_name, 0, sizeof(m_name));
}

// Deletes the attachment and translator, which the entity owns. Geometries and renderers are freed
// through ReleaseAttachments, not in this body.
Entity::~Entity() {
    g_entityLifecycleCounter.fetch_sub(1, std::memory_order_relaxed);
    delete m_attachment;
    m_attachment = nullptr;
    delete m_translator;
    m_translator = nullptr;
    ++m_moduleEdits;
    m_modules.clear();  // the modules are not ours
    // Leave the spatial tree and the pass lists too, so the registry never keeps a dead entity.
    if (g_pEntityManager != nullptr) {
        // A parent link shows that the node is in the spatial tree; an unlinked one must not be
        // removed.
        if (m_spatialNode.parent != nullptr) g_pEntityManager->SpatialRemove(this);
        g_pEntityManager->Forget(this);
    }
    // Chips made after this must not take a dead owner, whoever made it current last.
    if (AIChipRunner::CurrentOwnerEntity() == this) AIChipRunner::SetCurrentOwner(nullptr);
}

void Entity::OnSetup() {}

void Entity::ReleaseAttachments() {
    // Renderers go first because DestroyRenderers still writes to their geometries.
    DestroyRenderers();
    DestroyGeometries();
}

EntityVec4* Entity::GetPosition(EntityVec4* out) {
    *out = m_position;
    return out;
}

void Entity::SetPosition(const EntityVec4& position, int64_t, int64_t) { m_position = position; }

void Entity::SetPositionEx(const EntityVec4& position, int64_t arg1, int64_t arg2) {
    // The copy keeps the value steady if the argument refers to m_position, which SetPosition
    // changes.
    const EntityVec4 copy = position;
    SetPosition(copy, arg1, arg2);
}

void Entity::SetPositionRaw(const EntityVec4& position) { m_position = position; }
EntityVec4* Entity::GetRootPoint(EntityVec4* out) { return GetPosition(out); }
EntityVec4* Entity::GetCentrePoint(EntityVec4* out) { return GetPosition(out); }
void Entity::OnPositionChanged() {}
// Eye, overhead and extra points fall back to the centre point, which in turn falls back to
// GetPosition.
EntityVec4* Entity::GetEyePosition(EntityVec4* out) { return GetCentrePoint(out); }
int32_t Entity::GetAngle() { return m_angle; }
void Entity::SetAngle(int32_t angle) { m_angle = angle; }
void Entity::OnAngleChanged() {}

namespace {

// Angles are 16-bit with 0x10000 as a full turn: 0 gives z 1, and 0x4000 gives x 1. The mask wraps
// negative angles, so -0x4000 becomes 0xC000.
EntityVec4 Direction(int32_t angle) {
    EntityVec4 v;
    v.x = vqd::angle16_sin(angle & 0xFFFF);
    v.z = vqd::angle16_cos(angle & 0xFFFF);
    return v;
}

// The sum of two directions times 1/sqrt(2), not normalised again.
EntityVec4 Diagonal(int32_t a, int32_t b) {
    // Two perpendicular unit vectors add up to length sqrt(2), so this factor brings the sum back
    // to 1. For angles other than a quarter turn apart the length would differ.
    constexpr float kHalfRoot2 = 0.70710677f;
    const EntityVec4 p = Direction(a), q = Direction(b);
    EntityVec4 v;
    v.x = (p.x + q.x) * kHalfRoot2;
    v.z = (p.z + q.z) * kHalfRoot2;
    return v;
}

}  // namespace

// Directions 0 to 3 are ahead, opposite and the two quarter turns; 4 to 7 are the diagonals
// between them. At angle 0, direction 4 has x and z near 0.707 and direction 7 has both near
// -0.707.
EntityVec4 Entity::GetHeadingDir0() { return Direction(GetAngle()); }
EntityVec4 Entity::GetHeadingDir1() { return Direction(GetAngle() + 0x8000); }
EntityVec4 Entity::GetHeadingDir2() { return Direction(GetAngle() + 0x4000); }
EntityVec4 Entity::GetHeadingDir3() { return Direction(GetAngle() - 0x4000); }
EntityVec4 Entity::GetHeadingDir4() { return Diagonal(GetAngle(), GetAngle() + 0x4000); }
EntityVec4 Entity::GetHeadingDir5() { return Diagonal(GetAngle(), GetAngle() - 0x4000); }
EntityVec4 Entity::GetHeadingDir6() { return Diagonal(GetAngle() + 0x8000, GetAngle() + 0x4000); }
EntityVec4 Entity::GetHeadingDir7() { return Diagonal(GetAngle() + 0x8000, GetAngle() - 0x4000); }

EntityVec4* Entity::GetOverheadPosition(EntityVec4* out) { return GetCentrePoint(out); }
void Entity::OnHit(void*) {}
Entity* Entity::GetHitTarget() { return nullptr; }
int32_t Entity::GetHitTarget(int32_t) { return 0; }
EntityVec4* Entity::GetExtraPoint(EntityVec4* out) { return GetCentrePoint(out); }
void Entity::OnExtraHook(void*) {}

int32_t Entity::IsGeometryVisible(int32_t cameraIndex) {
    otl::ilist_node<geometry>* first = m_geometries.first();
    // An entity without geometry counts as visible. With several, the first alone decides.
    if (first == nullptr) return 1;
    return first->element->IsVisible(cameraIndex);
}

void Entity::OnReactive(void*) {}

// This and the next two differ in whether the translator's Set, Push or Append gets the command;
// without a translator they return 0.
int32_t Entity::TranslatorCommand(int32_t index, const void* parameters) {
    return m_translator != nullptr ? int32_t(m_translator->Set(index, parameters)) : 0;
}

int32_t Entity::TranslatorCommandAfter(int32_t index, const void* parameters) {
    return m_translator != nullptr ? int32_t(m_translator->Push(index, parameters)) : 0;
}

int32_t Entity::TranslatorCommandQueued(int32_t index, const void* parameters) {
    return m_translator != nullptr ? int32_t(m_translator->Append(index, parameters)) : 0;
}

// A nonzero argument shows the entity and zero hides it, the reverse of what the name suggests.
// The entity flag, the renderers and their geometries are switched together.
void Entity::SetHidden(int32_t shown) {
    if (shown != 0)
        m_flags &= ~kEntityFlagHidden;
    else
        m_flags |= kEntityFlagHidden;
    for (otl::ilist_node<render>* n = m_renderers.first(); n != nullptr; n = n->next) {
        render* r = n->element;
        r->m_enabled = shown != 0 ? 1 : 0;
        if (r->GetGeometry() != nullptr) r->GetGeometry()->m_hidden = shown != 0 ? 0 : 1;
    }
}

void Entity::Update() {}
void Entity::PostUpdate() {}

void Entity::DestroyGeometries() {
    while (otl::ilist_node<geometry>* n = m_geometries.last()) {
        geometry* g = n->element;
        // The list link belongs to the geometry, so it must be unlinked before the delete frees
        // it.
        m_geometries.remove(n);
        delete g;
    }
}

void Entity::DestroyRenderers() {
    while (otl::ilist_node<render>* n = m_renderers.last()) {
        render* r = n->element;
        r->m_enabled = 0;
        // The geometry outlives its renderer here, so it is marked hidden before the renderer
        // goes.
        if (r->GetGeometry() != nullptr) r->GetGeometry()->m_hidden = 1;
        m_renderers.remove(n);
        delete r;
    }
}

translator* Entity::CreateTranslator() { return nullptr; }

void Entity::DeleteController() {
    delete m_translator;
    m_translator = nullptr;
}

Entity* Entity::SetNameAndRegister(const char* name) {
    std::memset(m_name, 0, sizeof(m_name));
    if (name != nullptr) {
        // Copies at most kEntityNameSize - 1 bytes into the zeroed buffer, so a long name is cut
        // and still terminated. A null name leaves it empty.
        const size_t n = strnlen(name, kEntityNameSize - 1);
        std::memcpy(m_name, name, n);
    }
    if (g_pEntityManager != nullptr) g_pEntityManager->PushActive(this);
    // Runs last, so OnSetup sees the final name and an entity already passed to the manager.
    OnSetup();
    return this;
}

// The kind fills the top 8 bits and the number the low 24: kind 2 with number 5 gives 0x02000005.
void Entity::SetUniqueId(uint32_t kind, uint32_t number) { AssignId(kind << 24 | (number & 0xFFFFFF)); }
void Entity::SetIdFromValue(uint32_t id) { AssignId(id); }

void Entity::SetKindSerialId(uint32_t kind, uint32_t group, uint32_t number) {
    // The masks keep a large group or number out of its neighbours' bits. Kind 2, group 3 and
    // number 5 give 0x02030005.
    AssignId(kind << 24 | ((group << 16) & 0xFF0000) | (number & 0xFFFF));
}

// Changes the record and its flag but not the id, unlike construction with a pending record.
void Entity::SetPlacementRecord(PlacementRecord* record) {
    m_placementRecord = record;
    if (record != nullptr)
        m_flags |= kEntityFlagPlaced;
    else
        m_flags &= ~kEntityFlagPlaced;
}

EntityModule* Entity::RemoveModule(const NameKey& key) {
    auto* node = m_modules.find(key);
    if (node == nullptr) return nullptr;
    ++m_moduleEdits;
    m_modules.erase(node);
    // The node is part of the module, so it can still be read after the erase. The module is
    // handed back undeleted.
    return node->value;
}

EntityModule* Entity::RemoveModuleByName(const char* name) {
    NameKey key;
    MakeNameKey(key.bytes, name);
    return RemoveModule(key);
}

EntityModule* Entity::FindModuleByName(const char* name) { return FindModule(NameKeyOf(name)); }

EntityModule* Entity::FindModule(const NameKey& key) {
    auto* node = m_modules.find(key);
    return node != nullptr ? node->value : nullptr;
}

int32_t Entity::ForwardToModule() {
    if (m_modules.empty()) return 1;
    // Only the first module in the tree's order is asked; with no modules the answer is 1.
    EntityModule* first = NameKeyTree<EntityModule>::cast(m_modules.begin())->value;
    return first != nullptr ? first->ForwardQuery() : 1;
}

void Entity::AddGeometry(geometry* g) { m_geometries.push_back(&g->EntityLink()); }
void Entity::AddRenderer(render* r) { m_renderers.push_back(&r->EntityLink()); }

// ---- free functions

const uint8_t* GetRecordPayload(const PlacementRecord* record, size_t* size) {
    // Cleared first, so each failing return reports size 0.
    if (size != nullptr) *size = 0;
    // The offset occupies bytes 8 to 11, so a record shorter than 12 bytes cannot hold it.
    if (record == nullptr || record->header == nullptr || record->extent < 12) return nullptr;
    int32_t offset;
    std::memcpy(&offset, record->header + 8, 4);
    if (offset == 0) return nullptr;
    // The offset counts from byte 8 and must land inside the record's data.
    const int64_t at = 8 + int64_t(offset);
    // Offset 16 points to byte 24; in a record of 40 bytes that leaves a payload of 16. The 64-bit
    // sum cannot wrap for large or negative offsets.
    if (at < 0 || uint64_t(at) >= record->extent) return nullptr;
    if (size != nullptr) *size = record->extent - size_t(at);
    return record->header + at;
}

const uint8_t* GetPlacementPayload(const Entity* entity, size_t* size) {
    if (size != nullptr) *size = 0;
    if (entity == nullptr) return nullptr;
    return GetRecordPayload(entity->GetPlacementRecord(), size);
}

const uint8_t* ResolvePayloadOffset(const PlacementRecord* record, size_t field, size_t need) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    if (payload == nullptr || size < field + 4) return nullptr;
    int32_t offset;
    std::memcpy(&offset, payload + field, 4);
    // The stored offset counts from the field itself: payload at byte 24, field 4 and offset 20
    // lead to byte 48. All need bytes from there must lie within the record.
    const int64_t at = int64_t(payload - record->header) + int64_t(field) + offset;
    if (at < 0 || uint64_t(at) + need > record->extent) return nullptr;
    return record->header + at;
}

uint8_t* AttachEntityModule(Entity* entity, uint8_t key[32], const char* name, EntityModule* module) {
    MakeNameKey(key, name);
    std::memcpy(module->m_node.key.bytes, key, 32);
    module->m_node.value = module;
    module->m_owner = entity;
    // Key, value and owner are filled in before the insert because the tree orders nodes by key.
    // The entity does not own the module, so a module must be removed before it is freed while the
    // entity lives.
    entity->Modules().insert_equal(&module->m_node);
    return key;
}
