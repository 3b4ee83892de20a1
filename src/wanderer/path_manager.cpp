/*
 * Turns placement records into groups, nodes and edges, and deletes them again, with one manager
 * for each of the three. Creation has to run in that order, since a node record looks up its group
 * by id and an edge record looks up its group and both nodes. The group manager also owns the path
 * finders, the list of temporarily closed edges and the handler chains that run when the first
 * street group arrives and the last one leaves. Groups made elsewhere can be registered with it
 * too; it lists them but does not delete them.
 */
#include "src/wanderer/path_manager.h"

#include <cstring>
#include <new>

#include "engine/base/format.h"
#include "engine/base/heap.h"
#include "platform/os/message_box.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/msg/ccc.h"
#include "src/msg/placement_set.h"
#include "src/scene/draw_node.h"
#include "src/wanderer/walker_generator.h"
#include "src/wanderer/aim_navigator_adapter.h"
#include "src/wanderer/area_wall.h"
#include "src/wanderer/path_detour.h"

// Takes five values in order: the edge's id, the ids of the two nodes found (0 for one that was
// not), and the two node ids the record asked for.
const char kPathEdgeMissingNodeText[] =
    "EdgeUID = %x\nNode0 = %x\nNode1 = %x\n※値が０の方がエラーです\nNode0uid = %x\nNode1uid = %x\n"
    "※上記の０を同じNodeのUIDが存在していません\n";
// Takes four ids: the edge being made, its two nodes, and the edge that already joins them.
const char kPathEdgeDuplicateText[] =
    "エッジ[%08x]を作成しようとしましたが既にこのノード間[%08x][%08x]にはエッジ[%08x]があります\n";

namespace {

constexpr const char* kPathGroupName = "PathGroup";
constexpr const char* kPathNodeName = "PathNode";
constexpr const char* kPathEdgeName = "PathEdge";

// Copies the bytes out, so a field need not be aligned within the payload. The caller checks the
// size first.
template <class T>
T PathManagerRead(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// The text a payload's self-relative string field names: null for offset 0, an empty text, or one that
// does not end inside the record's data.
const char* PathManagerText(const PlacementRecord* record, size_t field) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    if (payload == nullptr || size < field + 4 || PathManagerRead<int32_t>(payload + field) == 0) return nullptr;
    const uint8_t* text = ResolvePayloadOffset(record, field, 1);
    if (text == nullptr) return nullptr;
    // The search for the terminator is limited to the bytes left in the record. The returned
    // pointer leads into the record itself, so the record must outlive whoever keeps the text.
    const size_t room = record->extent - size_t(text - record->header);
    if (std::memchr(text, 0, room) == nullptr || text[0] == 0) return nullptr;
    return reinterpret_cast<const char*>(text);
}

// Gives null for an unknown id, for an entity of another type, and when there is no entity
// manager, so callers need a single test.
template <class T>
T* PathManagerFind(uint32_t id) {
    if (g_pEntityManager == nullptr) return nullptr;
    return dynamic_cast<T*>(g_pEntityManager->FindById(id));
}

void PathManagerRelease(Entity* entity) {
    DestroyWorldEntity(entity);
}

// Builds an entity from the record under the WANDERER category through the registry's creation protocol.
template <class T, class Make>
T* PathManagerBuild(PlacementRecord* record, const char* name, Make make) {
    // Pushed twice and popped twice below; the counts must match or later allocations would land
    // in the wrong category.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    ++g_EntityChangeCounter;
    // Set only around the constructor call, and cleared even when the allocation fails, so that an
    // entity made afterwards does not pick up this record.
    PendingPlacementRecord = record;
    T* entity = make();
    PendingPlacementRecord = nullptr;
    if (entity != nullptr) entity->SetNameAndRegister(name);
    vqd::heap_pop_category();
    vqd::heap_pop_category();
    return entity;
}

void PathManagerShowBox(const char* text) { plat::os::SystemMessageBoxA(nullptr, text, nullptr, plat::os::kMbOk); }

}  // namespace

// Looks the manager up on each call and gives null when it does not exist or the action is of
// another type. Path objects can outlive it, so callers test the result.
CActWandererPathGroupManager* GetPathGroupManager() {
    return dynamic_cast<CActWandererPathGroupManager*>(GetActionById(kPathGroupManagerActionId));
}

// --- delegate chains ---------------------------------------------------------------------------------------

void InvokeDelegateChain(PathChainBody* head) {
    if (head == nullptr) return;
    InvokeDelegateChain(head->m_next);
    head->Invoke();
}

void DeleteNodeChain(PathChainBody*& head) {
    while (head != nullptr) {
        // The next pointer is read before the body is freed. Taking the head by reference leaves
        // the chain null, so a second call does nothing.
        PathChainBody* next = head->m_next;
        delete head;
        head = next;
    }
}

// --- group manager -----------------------------------------------------------------------------------------

CActWandererPathGroupManager::CActWandererPathGroupManager(int32_t id, int32_t priority, int32_t heapCategory,
                                                           int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId) {
    ClearWallPoints();
    ClearFoundPath();
    CreateWalkerGeneratorOf(this);
    // While the graph exists the point-walking chips walk it.
    InstallPathAimNavigator();
    // The hook is made only if the talk action exists at this moment. Passing this as the target
    // lets the destructor remove the hook by the same pointer.
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)))
        talk->AddTalkEndedBody([](void* self) { static_cast<CActWandererPathGroupManager*>(self)->OnTalkEnded(); }, this);
}

// The order matters. The talk hook goes first so that it can't call into a half-destroyed manager.
// Closed edges are reopened before the groups go. Both steps that remove groups come before the
// handler chains are freed, because removing the last street group still runs the gone handlers.
CActWandererPathGroupManager::~CActWandererPathGroupManager() {
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->RemoveTalkEndedBodies(this);
    DeleteWalkerGeneratorOf(this);
    RemovePathAimNavigator();
    ReopenClosedEdges();
    DeleteAllEntities();
    ReleaseRegisteredGroups();
    DeleteNodeChain(m_graphGone);
    DeleteNodeChain(m_graphReady);
    PublishGraph(false);
}

void CActWandererPathGroupManager::CreateDrawNode() { new CDrawBase(this, nullptr, kPathGroupDrawPassMask, 1); }

// The chain takes ownership of the body and frees it later. A handler added when the graph is
// already up is not called for it; it runs the next time a first street group arrives.
void CActWandererPathGroupManager::AddGraphReadyHandler(PathChainBody* body) {
    body->m_next = m_graphReady;
    m_graphReady = body;
}

void CActWandererPathGroupManager::AddGraphGoneHandler(PathChainBody* body) {
    body->m_next = m_graphGone;
    m_graphGone = body;
}

void CActWandererPathGroupManager::RemoveGraphHandlers(const void* object) {
    for (PathChainBody** chain : {&m_graphReady, &m_graphGone}) {
        // Walking by the address of the pointer lets the head and a middle entry be cut the same
        // way. After a removal the position stays put, so neighbouring matches are caught too.
        for (PathChainBody** at = chain; *at != nullptr;) {
            if ((*at)->Target() == object) {
                PathChainBody* gone = *at;
                *at = gone->m_next;
                delete gone;
            } else {
                at = &(*at)->m_next;
            }
        }
    }
}

// Kinds 0 and 1 share one finder and kind 2 has its own. Another kind has none, and Register and
// Unregister then do nothing.
PathAssociationList* CActWandererPathGroupManager::FinderOf(int32_t kind) {
    if (kind == 0 || kind == 1) return &m_pathFinder;
    if (kind == 2) return &m_shutterFinder;
    return nullptr;
}

void CActWandererPathGroupManager::AddGroup(PathGroup* group, int32_t kind) {
    // A group that is already linked is ignored, as appending it twice would break the list.
    if (kind < 0 || kind > 2 || group->m_managerLink.Linked()) return;
    group->m_kind = kind;
    m_groups[kind].Append(&group->m_managerLink);
    // The count is taken after the append, so 1 means this is the first street group. The graph is
    // published before the handlers run, so they can already reach it.
    if (kind == 0 && m_groups[0].Count() == 1) {
        PublishGraph(true);
        InvokeDelegateChain(m_graphReady);
    }
}

// Withdrawal clears the slot only if it still holds this manager's graph, so a graph another owner
// put there stays.
void CActWandererPathGroupManager::PublishGraph(bool present) {
    PathGraph*& slot = WandererPathGraphSlot();
    if (present)
        slot = &m_streetGraph;
    else if (slot == &m_streetGraph)
        slot = nullptr;
}

void CActWandererPathGroupManager::RemoveGroup(PathGroup* group) {
    const int32_t kind = group->m_kind;
    // Unlink does not check membership itself, so a group that is not listed must be turned away
    // here.
    if (kind < 0 || kind > 2 || !m_groups[kind].Contains(&group->m_managerLink)) return;
    // The gone handlers run while the group is still listed and the graph still published, so they
    // can look at it one last time. m_kind is left set, because the group's destructor still needs
    // it to find its nodes' finder.
    if (kind == 0 && m_groups[0].Count() == 1) {
        InvokeDelegateChain(m_graphGone);
        PublishGraph(false);
    }
    m_groups[kind].Unlink(&group->m_managerLink);
}

void CActWandererPathGroupManager::RegisterNode(int32_t kind, PathNode* node) {
    if (PathAssociationList* finder = FinderOf(kind)) finder->Register(node);
}

void CActWandererPathGroupManager::UnregisterNode(int32_t kind, PathNode* node) {
    if (PathAssociationList* finder = FinderOf(kind)) finder->Unregister(node);
}

// Groups are appended at the tail, so this is the longest-registered group of kind 0.
PathGroup* CActWandererPathGroupManager::GetDefaultGroup() {
    PathLink* l = m_groups[0].First();
    return l != nullptr ? static_cast<PathGroup*>(l->owner) : nullptr;
}

// A result of 1 means that a search was run, not that a path was found; 0 means there was no group
// to search.
int32_t CActWandererPathGroupManager::FindPath(PathEdge** startEdge, PathEdge** destinationEdge, PathGroup* group,
                                               const EntityVec4& start, const EntityVec4& destination,
                                               float snapDistance, uint32_t snapFlags) {
    if (group == nullptr) group = GetDefaultGroup();
    if (group == nullptr) return 0;
    m_pathFinder.Search(group, startEdge, destinationEdge, start, destination, snapDistance, snapFlags);
    return 1;
}

// As with FindPath, 1 tells only that the search ran. The kind 0 and 1 finder is used whatever
// group is passed.
int32_t CActWandererPathGroupManager::FindReachablePoints(const EntityVec4& position, float distance,
                                                          float snapDistance, uint32_t snapFlags, PathGroup* group) {
    if (group == nullptr) group = GetDefaultGroup();
    if (group == nullptr) return 0;
    m_pathFinder.FindReachablePoints(group, position, distance, snapDistance, snapFlags);
    return 1;
}

// A group of kind 1 is searched alone. Otherwise the group serves just to name a kind, and the
// groups of that kind compete; null means kind 0.
PathEdge* CActWandererPathGroupManager::FindNearestEdge(EntityVec4* outPoint, PathGroup* group,
                                                        const EntityVec4& position, float limit, int32_t filtered) {
    if (group != nullptr && group->m_kind == 1) return group->FindNearestEdge(outPoint, position, limit, filtered);
    const int32_t kind = group != nullptr ? group->m_kind : 0;
    EntityVec4 point{};
    PathEdge* best = nullptr;
    float bestMeasure = kPathLargestFloat;
    if (kind >= 0 && kind <= 2) {
        const float bound = limit < kPathLargestFloat ? limit : kPathLargestFloat;
        for (PathLink* l = m_groups[kind].First(); l != nullptr; l = m_groups[kind].Next(l)) {
            EntityVec4 p;
            PathEdge* e = static_cast<PathGroup*>(l->owner)->FindNearestEdge(&p, position, bound, filtered);
            // Each group query overwrites the global, so it is read here before the next one. The
            // strict comparison leaves a tie with the earlier group.
            if (e != nullptr && LastNearestEdgeDistance < bestMeasure) {
                bestMeasure = LastNearestEdgeDistance;
                best = e;
                point = p;
            }
        }
    }
    // The last group asked may not be the winner, so the winning measure is put back for the
    // caller. When nothing was found this is the largest float.
    LastNearestEdgeDistance = bestMeasure;
    if (outPoint != nullptr) *outPoint = point;
    return best;
}

// Records the edge for a later reopening and does not set its closed bit. When the list is full it
// returns false and the edge is not recorded.
bool CActWandererPathGroupManager::AddClosedEdge(PathEdge* edge) {
    if (m_closedCount >= kClosedEdgeCapacity) return false;
    m_closed[m_closedCount++] = edge;
    return true;
}

void CActWandererPathGroupManager::ForgetClosedEdge(PathEdge* edge) {
    // Compacts in place and keeps the order: forgetting A in A, B, A, C leaves B, C. The write
    // index never passes the read index, and duplicates go together.
    uint64_t kept = 0;
    for (uint64_t i = 0; i < m_closedCount; ++i)
        if (m_closed[i] != edge) m_closed[kept++] = m_closed[i];
    m_closedCount = kept;
}

void CActWandererPathGroupManager::ReopenClosedEdges() {
    for (uint64_t i = 0; i < m_closedCount; ++i) {
        PathEdge* edge = m_closed[i];
        // The refresh may set the closed bit again from the placement switch, so the bit is
        // cleared after it; swapped, an edge whose switch byte is 0 would stay closed.
        edge->RefreshCapacity(-1);
        edge->m_derivedFlags &= ~kPathEdgeClosed;
        // The detour's walkers are suspended while the detour still exists, and only then is it
        // freed.
        if (edge->m_detour != nullptr) SuspendDetourWalkers(edge);
        if (edge->m_detour != nullptr && PathEdgeDetourFree != nullptr) PathEdgeDetourFree(edge);
    }
    m_closedCount = 0;
    GetAreaWalls().Clear();
}

Entity* CActWandererPathGroupManager::CreateEntity(PlacementRecord* record) {
    // The 8 bytes asked for cover the two values read below: the density in tenths, so 25 becomes
    // 2.5, and the kind.
    const int32_t* block = reinterpret_cast<const int32_t*>(ResolvePayloadOffset(record, kPathGroupPayloadParameters, 8));
    if (block == nullptr) return nullptr;
    const int32_t density = PathManagerRead<int32_t>(reinterpret_cast<const uint8_t*>(block));
    const int32_t kind = PathManagerRead<int32_t>(reinterpret_cast<const uint8_t*>(block) + 4);
    // A group of an unknown kind would sit in no list and never be deleted: the record makes nothing.
    if (kind < 0 || kind > 2) return nullptr;
    PathGroup* group = PathManagerBuild<PathGroup>(record, kPathGroupName, [] { return new (std::nothrow) PathGroup(); });
    if (group == nullptr) return nullptr;
    // Name, density and created link are filled in before AddGroup, because the first street group
    // runs the ready handlers from inside that call.
    group->m_modelName = PathManagerText(record, kPathGroupPayloadModel);
    group->m_density = float(density) / 10.0f;
    m_entities.Append(&group->m_createdLink);
    AddGroup(group, kind);
    return group;
}

int32_t CActWandererPathGroupManager::DeleteEntity(Entity* entity) {
    // Only the groups this manager built from records are its to delete; the chase code deletes its own.
    auto* group = dynamic_cast<PathGroup*>(entity);
    if (group == nullptr || !m_entities.Contains(&group->m_createdLink)) return 0;
    m_entities.Unlink(&group->m_createdLink);
    // Taken off the lists before it is destroyed, so the gone handlers of a last street group
    // still see its nodes and edges.
    RemoveGroup(group);
    PathManagerRelease(group);
    return 1;
}

int32_t CActWandererPathGroupManager::DeleteAllEntities() {
    // The count is taken before the loop empties the list. Groups go newest first, and Last is
    // read again on each pass because the previous link has been cleared.
    const auto count = int32_t(m_entities.Count());
    while (PathLink* l = m_entities.Last()) {
        auto* group = static_cast<PathGroup*>(l->owner);
        m_entities.Unlink(l);
        RemoveGroup(group);
        PathManagerRelease(group);
    }
    return count;
}

// Called from a group's destructor when the group is still listed as created here, so that
// DeleteAllEntities does not meet a freed group.
void CActWandererPathGroupManager::ForgetCreatedGroup(PathGroup* group) { m_entities.Unlink(&group->m_createdLink); }

void CActWandererPathGroupManager::ReleaseRegisteredGroups() {
    // Groups another owner registered outlive this manager: they leave its lists and finders, so they
    // never reach back into it.
    for (int32_t kind = 0; kind < 3; ++kind) {
        while (PathLink* l = m_groups[kind].Last()) {
            auto* group = static_cast<PathGroup*>(l->owner);
            for (PathLink* n = group->m_nodes.First(); n != nullptr; n = group->m_nodes.Next(n))
                UnregisterNode(kind, static_cast<PathNode*>(n->owner));
            // RemoveGroup finds the list through the group's own m_kind, so a listed group must
            // keep the kind AddGroup gave it, or this loop would not advance. The nodes stay in
            // their group and leave just the finder.
            RemoveGroup(group);
        }
    }
}

// --- node manager ------------------------------------------------------------------------------------------

CActWandererPathNodeManager::~CActWandererPathNodeManager() { DeleteAllEntities(); }

// Needs the group to exist already and makes nothing without it. The payload begins with three
// floats of position; the radius is in hundredths, so 150 becomes 1.5.
Entity* CActWandererPathNodeManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    if (payload == nullptr || size < kPathNodePayloadRadius + 2) return nullptr;
    PathGroup* group = PathManagerFind<PathGroup>(PathManagerRead<uint32_t>(payload + kPathNodePayloadGroup));
    if (group == nullptr) return nullptr;
    EntityVec4 position;
    std::memcpy(&position.x, payload, 12);
    position.w = 0;
    const float radius = float(PathManagerRead<uint16_t>(payload + kPathNodePayloadRadius)) / 100.0f;
    PathNode* node = PathManagerBuild<PathNode>(record, kPathNodeName,
                                                [&] { return new (std::nothrow) PathNode(position, radius); });
    if (node == nullptr) return nullptr;
    m_nodes.Append(&node->m_managerLink);
    // Joining the group also registers the node with the finder of the group's kind.
    group->AddNode(node);
    return node;
}

// Releasing the node retires the edges that still touch it. Those edges stay in the edge manager's
// list, without nodes, until that manager deletes them.
int32_t CActWandererPathNodeManager::DeleteEntity(Entity* entity) {
    auto* node = dynamic_cast<PathNode*>(entity);
    if (node == nullptr || !m_nodes.Contains(&node->m_managerLink)) return 0;
    m_nodes.Unlink(&node->m_managerLink);
    PathManagerRelease(node);
    return 1;
}

int32_t CActWandererPathNodeManager::DeleteAllEntities() {
    const auto count = int32_t(m_nodes.Count());
    while (PathLink* l = m_nodes.Last()) {
        m_nodes.Unlink(l);
        PathManagerRelease(static_cast<PathNode*>(l->owner));
    }
    return count;
}

// --- edge manager ------------------------------------------------------------------------------------------

CActWandererPathEdgeManager::~CActWandererPathEdgeManager() { DeleteAllEntities(); }

Entity* CActWandererPathEdgeManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    if (payload == nullptr || size < kPathEdgePayloadSize) return nullptr;
    PathGroup* group = PathManagerFind<PathGroup>(PathManagerRead<uint32_t>(payload + kPathEdgePayloadGroup));
    if (group == nullptr) return nullptr;
    const uint32_t uid0 = PathManagerRead<uint32_t>(payload + kPathEdgePayloadNode0);
    const uint32_t uid1 = PathManagerRead<uint32_t>(payload + kPathEdgePayloadNode1);
    PathNode* node0 = PathManagerFind<PathNode>(uid0);
    PathNode* node1 = PathManagerFind<PathNode>(uid1);
    const uint32_t uid = record->Id();
    char text[512];
    if (node0 == nullptr || node1 == nullptr) {
        // A node that was not found prints as 0, next to the id the record asked for, which shows
        // which end is missing.
        vqd::sprintf(text, kPathEdgeMissingNodeText, uid, node0 != nullptr ? node0->GetId() : 0u,
                     node1 != nullptr ? node1->GetId() : 0u, uid0, uid1);
        PathManagerShowBox(text);
        return nullptr;  // an edge needs both of its nodes
    }
    // A duplicate is reported but still built, so two nodes may share several edges, and
    // FindEdgeTo returns the first it meets.
    if (PathEdge* existing = node0->FindEdgeTo(node1)) {
        vqd::sprintf(text, kPathEdgeDuplicateText, uid, node0->GetId(), node1->GetId(), existing->GetId());
        PathManagerShowBox(text);
    }
    PathEdge* edge = PathManagerBuild<PathEdge>(record, kPathEdgeName,
                                                [&] { return new (std::nothrow) PathEdge(node0, node1); });
    if (edge == nullptr) return nullptr;
    const uint32_t flags = PathManagerRead<uint32_t>(payload + kPathEdgePayloadFlags);
    edge->m_recordFlags = flags;
    group->AddEdge(edge);
    // Measured at node 0, so just the half-width of end 0 decides: 14 hundredths sets the flag and
    // 15 does not. Zero-length edges are left out.
    if (group->m_kind == 2 && edge->m_length > 0 && edge->WidthAt(node0->Position()) < kPathNarrowShutterWidth)
        edge->m_derivedFlags |= kPathEdgeNarrowShutter;
    // The record's value is in thousandths of the group's density: 2.5 with a value of 500 gives
    // 1.25. This has to precede RefreshCapacity, which multiplies it by the area.
    edge->m_density = group->m_density * 0.001f * float(PathManagerRead<int32_t>(payload + kPathEdgePayloadDensity));
    edge->RefreshCapacity(-1);
    edge->m_generatorValue = 0.1f;
    const char* model = PathManagerText(record, kPathEdgePayloadModel);
    // An edge without a model of its own borrows the group's text pointer.
    edge->m_modelName = model != nullptr ? model : group->m_modelName;
    // Bits 25 and 26 set both derived flags, while bits 23 and 24 set just the no-walkers one.
    // RefreshCapacity touches only the closed bit, so later refreshes keep these.
    if (flags & 0x06000000u) edge->m_derivedFlags |= kPathEdgeNoWalkers | kPathEdgeNeverCut;
    if (flags & 0x01800000u) edge->m_derivedFlags |= kPathEdgeNoWalkers;
    if (flags & 0x00010000u) edge->m_derivedFlags |= kPathEdgeNoSpreadUnderMission;
    m_edges.Append(&edge->m_managerLink);
    return edge;
}

int32_t CActWandererPathEdgeManager::DeleteEntity(Entity* entity) {
    auto* edge = dynamic_cast<PathEdge*>(entity);
    if (edge == nullptr || !m_edges.Contains(&edge->m_managerLink)) return 0;
    // Unlinked here because Retire, which the destructor runs, does not touch the manager link.
    m_edges.Unlink(&edge->m_managerLink);
    PathManagerRelease(edge);
    return 1;
}

// Reopening also empties the closed list and clears the area walls, so those go even if the edge
// list is empty.
int32_t CActWandererPathEdgeManager::DeleteAllEntities() {
    // No detour may outlive its edge.
    if (CActWandererPathGroupManager* groups = GetPathGroupManager()) groups->ReopenClosedEdges();
    const auto count = int32_t(m_edges.Count());
    while (PathLink* l = m_edges.Last()) {
        m_edges.Unlink(l);
        PathManagerRelease(static_cast<PathEdge*>(l->owner));
    }
    return count;
}

void CActWandererPathEdgeManager::OnRecordedCreate(uint32_t id, int32_t flag) {
    EntityManagementMethod::OnRecordedCreate(id, flag);
    // The top byte of an id is its entity kind, so 0x09001234 gives 9, an edge. Other kinds leave
    // the capacities alone.
    if ((id >> 24) != kPathEdgeEntityKind) return;
    if (PathEdge* edge = PathManagerFind<PathEdge>(id)) edge->RefreshCapacity(-1);
}

// No id is passed here, so the edges are refreshed one after another to pick up a changed switch.
// The -1 replaces a capacity that was set explicitly with density times area.
void CActWandererPathEdgeManager::OnRecordedDelete(int32_t flag) {
    EntityManagementMethod::OnRecordedDelete(flag);
    for (PathLink* l = m_edges.First(); l != nullptr; l = m_edges.Next(l)) static_cast<PathEdge*>(l->owner)->RefreshCapacity(-1);
}
