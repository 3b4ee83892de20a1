/*
 * Builds upright collision quadrangles with a matching box for the scene, keeps them in the
 * manager's lists, and closes a circle of paths with such walls. Placed walls come from records
 * through CreateEntity and belong to CActWallManager; those from BuildWalls belong to
 * CActBattleAreaLimitWall and are merely linked into list 1 of the manager. Because both sides
 * reach the same objects, a wall is unlinked before it is destroyed, and m_battleAreaWall tells
 * the manager which ones it must not delete. A CWallWanderer also passes events to its team, by
 * writing fields of the team and then notifying its members.
 */
#include "src/entity/wall.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/collision/box_overlap.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geometry.h"
#include "src/entity/render.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/interest_delegate.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/team_wall.h"
#include "src/action/listed_entity_managers.h"

namespace {

constexpr float kWallFloatMax = 3.4028235e38f;

// Unit vector in the ground plane for an angle with 0x10000 to the full turn: 0 gives +z, 0x4000
// gives +x. The mask wraps negative angles and sums past a full turn, so callers add and subtract
// freely.
EntityVec4 WallDirection(int32_t angle) {
    return EntityVec4{vqd::angle16_sin(angle & 0xFFFF), 0, vqd::angle16_cos(angle & 0xFFFF), 0};
}

void Widen(EntityVec4& lo, EntityVec4& hi, const ct::vec4& p) {
    lo.x = std::fmin(lo.x, p.x);
    lo.y = std::fmin(lo.y, p.y);
    lo.z = std::fmin(lo.z, p.z);
    hi.x = std::fmax(hi.x, p.x);
    hi.y = std::fmax(hi.y, p.y);
    hi.z = std::fmax(hi.z, p.z);
}

// Height is left out, so points on a slope compare by their ground distance.
float Distance2D(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// Null while there is no action manager, and also when the action found is not a wall manager;
// callers check for it.
CActWallManager* GetWallManager() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActWallManager*>(g_pActionManager->GetById(kWallManagerActionId));
}

// ---- Wall

Wall::Wall(const EntityVec4& position, int32_t heading, const EntityVec4& size, uint32_t collisionFlags,
           uint32_t collisionKind)
    : m_listLink(this), m_size(size), m_collisionFlags(collisionFlags), m_collisionKind(collisionKind) {
    m_position = position;
    // Example for heading 0 and half width 2: across is +x, the corners lie at x -2, 2, 2, -2 with
    // the last two raised, and the normal below comes out as +z, the heading itself. Changing the
    // corner order would turn the normal round.
    m_angle = heading;
    // The quadrangle spans the half width to either side across the heading, from the foot up.
    const EntityVec4 across = WallDirection(heading + 0x4000);
    ct::quadrangle quad{};
    for (int i = 0; i < 4; ++i) {
        const float side = (i == 0 || i == 3) ? -size.x : size.x;
        quad.corner[i] = ct::vec4{position.x + across.x * side, position.y + (i >= 2 ? size.y : 0.0f),
                                  position.z + across.z * side, 0.0f};
    }
    quad.normal = ct::safe_normalize(ct::cross(quad.corner[1] - quad.corner[0], quad.corner[2] - quad.corner[1]));
    // The spare w of the first corner carries the plane's offset along the normal, so it has to be
    // filled in after the normal is known.
    quad.corner[0].w = ct::dot(quad.normal, quad.corner[0]);
    // The collision kind is the surface's attribute word, the collision flags its query mask; all four
    // edges are marked.
    m_collisionHandle = ct::add_quadrangle(quad, collisionKind, collisionFlags, 0xF0000000u);
    // A full pool is not fatal: the wall lives on with its box but without a quadrangle, which is
    // why users of Quad() test for null.
    if (m_collisionHandle == ct::kInvalidHandle) {
        vqd::debug_print("wall: the collision primitives are all taken, the wall has no body\n");
    }
    BuildBox(position, size);
}

// The last two parameters stand in the opposite order to the other constructor, kind before flags.
// Both are uint32_t, so a swapped call still compiles.
Wall::Wall(const EntityVec4& a, const EntityVec4& b, float height, uint32_t collisionKind, uint32_t collisionFlags)
    : m_listLink(this), m_collisionFlags(collisionFlags), m_collisionKind(collisionKind) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    // The line is turned into the centre, angle and half width form of the other constructor: ends
    // 6 apart on the ground give a size.x of 3. The quadrangle itself is built from a and b
    // directly, so each end keeps its own foot height.
    m_position = EntityVec4{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 0};
    m_angle = vqd::math_atan2_angle16(dx, dz) + 0x4000;
    m_size = EntityVec4{std::sqrt(dx * dx + dz * dz) * 0.5f, height, 0, 0};
    ct::quadrangle quad{};
    quad.corner[0] = ct::vec4{a.x, a.y, a.z, 0};
    quad.corner[1] = ct::vec4{a.x, a.y + height, a.z, 0};
    quad.corner[2] = ct::vec4{b.x, b.y + height, b.z, 0};
    quad.corner[3] = ct::vec4{b.x, b.y, b.z, 0};
    quad.normal = ct::safe_normalize(ct::cross(quad.corner[1] - quad.corner[0], quad.corner[2] - quad.corner[1]));
    quad.corner[0].w = ct::dot(quad.normal, quad.corner[0]);
    m_collisionHandle = ct::add_quadrangle(quad, collisionKind, collisionFlags, 0xF0000000u);
    if (m_collisionHandle == ct::kInvalidHandle) {
        vqd::debug_print("wall: the collision primitives are all taken, the wall has no body\n");
    }
    BuildBox(m_position, m_size);
}

// The box is attached to the entity first, then wrapped in a render, which is registered last,
// once position and hidden state are set.
void Wall::BuildBox(const EntityVec4& position, const EntityVec4& size) {
    geometry* box = new geomBox(size);
    box->SetPosition(position);
    // A wall made hidden keeps its box out of the scene's tests from the start.
    if ((GetFlags() & kEntityFlagHidden) != 0) box->m_hidden = 1;
    AddGeometry(box);
    render* r = new render(box);
    AddRenderer(r);
    r->Register();
}

Wall::~Wall() {
    // The link is a member of the wall, so a list that still held it would point into freed
    // memory.
    if (m_listLink.list != nullptr) m_listLink.list->remove(&m_listLink);
    ct::remove_primitive(m_collisionHandle);
    m_collisionHandle = ct::kInvalidHandle;
}

CWallWanderer::~CWallWanderer() {
    // The team outlives the wall by one team update; its members learn that the wall is gone from it.
    if (m_teamWall == nullptr) return;
    CActionTeam* teams = GetTeamAction();
    // The same test as in LiveTeam: the stored pointer is dereferenced only after the team action
    // has returned that very pointer for the id. The back pointer is cleared before Remove, so the
    // team cannot reach the dying wall.
    if (teams != nullptr && teams->FindTeam(m_teamWallId) == m_teamWall) {
        m_teamWall->m_wall = nullptr;
        teams->Remove(m_teamWall);
    }
    m_teamWall = nullptr;
}

TeamWall* CWallWanderer::LiveTeam() const {
    CActionTeam* teams = GetTeamAction();
    return m_teamWall != nullptr && teams != nullptr && teams->FindTeam(m_teamWallId) == m_teamWall ? m_teamWall
                                                                                                  : nullptr;
}

// Links both directions and records the id that LiveTeam later looks up. Null is accepted: it
// leaves the wall without a team and the id at all ones.
void CWallWanderer::SetTeam(TeamWall* team) {
    m_teamWall = team;
    m_teamWallId = team != nullptr ? team->m_id : 0xFFFFFFFFu;
    if (team != nullptr) team->m_wall = this;
}

// Point and event are stored before the notification, so that members reading the team find both
// in place. Without a live team the call does nothing.
void CWallWanderer::PushAt(const EntityVec4& point) {
    TeamWall* team = LiveTeam();
    if (team == nullptr) return;
    team->m_wall = this;
    team->m_pushPoint = point;
    team->m_event = kTeamWallEventPush;
    team->NotifyOthers(nullptr);
}

void CWallWanderer::TestBox(const ct::orbox& box) {
    const ct::quadrangle* quad = Quad();
    TeamWall* team = LiveTeam();
    if (team == nullptr || quad == nullptr) return;
    // On an overlap the box is not stored, so m_box keeps the last box that was clear of the wall.
    // The assertion in the other branch guards the raw copy against a change in either layout.
    if (ct::test_obb_quad(box, *quad) != 0) {
        team->m_event = kTeamWallEventOverlap;
    } else {
        static_assert(sizeof(team->m_box) == sizeof(box));
        std::memcpy(static_cast<void*>(team->m_box), &box, sizeof(box));
        team->m_event = kTeamWallEventClear;
    }
    team->NotifyOthers(nullptr);
}

void CWallWanderer::Reset() {
    TeamWall* team = LiveTeam();
    if (team == nullptr) return;
    team->m_event = kTeamWallEventReset;
    team->NotifyOthers(nullptr);
}

// Goes by the stored pointer and does not ask the team action, so the id can be that of a team
// already dropped. LiveTeam is the test for a team that can be used.
int32_t CWallWanderer::GetTeamId() const { return m_teamWall != nullptr ? int32_t(m_teamWallId) : -1; }

// Function and context together identify a hook. Duplicates are not filtered: a pair added twice
// is called twice, and RemoveClearedHook takes out one of them per call.
void CActWallManager::AddClearedHook(void (*function)(void*), void* context) {
    m_clearedHooks.emplace_back(function, context);
}

void CActWallManager::RemoveClearedHook(void (*function)(void*), void* context) {
    for (size_t i = 0; i < m_clearedHooks.size(); ++i)
        if (m_clearedHooks[i].first == function && m_clearedHooks[i].second == context) {
            m_clearedHooks.erase(m_clearedHooks.begin() + long(i));
            return;
        }
}

// ---- CActWallManager

CActWallManager::~CActWallManager() { DeleteAllEntities(); }

void CActWallManager::Update() { CreatePending(kWallKind); }

Entity* CActWallManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    // The fields read below end at byte 32: position at 0, heading at 12, three sizes from 16,
    // flags at 24, selector at 28. They are copied out with memcpy, so the payload needs no
    // alignment.
    if (payload == nullptr || size < 32) {
        vqd::debug_print("wall %08x: payload out of its record\n", record != nullptr ? record->Id() : 0u);
        return nullptr;
    }
    EntityVec4 position;
    std::memcpy(&position.x, payload, 12);
    int16_t heading;
    uint16_t width, height, depth;
    uint32_t flags, selector;
    std::memcpy(&heading, payload + 12, 2);
    std::memcpy(&width, payload + 16, 2);
    std::memcpy(&height, payload + 18, 2);
    std::memcpy(&depth, payload + 20, 2);
    std::memcpy(&flags, payload + 24, 4);
    std::memcpy(&selector, payload + 28, 4);
    // Sizes are stored in hundredths, and the width is halved because Wall expects a half width:
    // 400 by 300 becomes a half width of 2.0 and a height of 3.0.
    const EntityVec4 box{width * 0.01f * 0.5f, height * 0.01f, depth * 0.01f, 0};

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    // The record is handed over through a global for the length of the construction and cleared
    // straight after, so that an entity made later does not pick it up.
    PendingPlacementRecord = record;
    // Bit 0x400 is taken out of the mask whatever the data says; kBattleWallCollisionFlags does
    // not contain it either.
    Wall* wall = new (std::nothrow) Wall(position, heading, box, flags & ~0x400u, kWallCollisionKind);
    PendingPlacementRecord = nullptr;
    if (wall != nullptr) wall->SetNameAndRegister("Wall");
    // Popped before the null test, so that a failed allocation does not leave the category pushed.
    vqd::heap_pop_category();
    if (wall == nullptr) return nullptr;
    // The selector is compared as a whole word, not tested for a bit: 0x80000001 would go to list
    // 0.
    AddWall(wall, selector == kWallSelectorList1 ? 1 : 0);
    return wall;
}

int32_t CActWallManager::DeleteEntity(Entity* entity) {
    if (entity == nullptr) return 1;
    // Unlinked first, while the wall is certain to exist; the base call then disposes of it.
    if (auto* wall = dynamic_cast<Wall*>(entity)) RemoveWall(wall);
    return EntityManagementMethod::DeleteEntity(entity);
}

int32_t CActWallManager::DeleteAllEntities() {
    // The destructor runs this function again after any explicit call, so the pointer is nulled to
    // keep the delegate from being destroyed twice.
    if (m_callback != nullptr) {
        DestroyDelegate(m_callback);
        m_callback = nullptr;
    }
    // A hook may remove itself or another while it runs: call over a copy.
    const auto hooks = m_clearedHooks;
    // The hooks stay registered, so they are called again at the next clearing, including the one
    // from the destructor. They run while the lists are still full.
    for (const auto& hook : hooks) hook.first(hook.second);
    int32_t count = 0;
    for (otl::ilist<Wall>& list : m_lists) {
        // The loop ends because each pass unlinks the node it took, through RemoveWall in both
        // branches. Battle-area walls are counted too, although they are just unlinked.
        while (otl::ilist_node<Wall>* node = list.last()) {
            Wall* wall = node->element;
            ++count;
            // Battle-area walls are deleted once, by the battle-area manager that built them.
            if (wall->m_battleAreaWall) {
                RemoveWall(wall);
                continue;
            }
            DeleteEntity(wall);
        }
    }
    return count;
}

// An index of 3 or more is ignored and the wall stays unlisted. The wall has a single link, so it
// must not be in a list already when it is added.
void CActWallManager::AddWall(Wall* wall, uint32_t index) {
    if (index >= kWallListCount) return;
    m_lists[index].push_back(&wall->m_listLink);
    wall->m_listIndex = int32_t(index);
}

// The range test covers walls never added, whose index is -1. The index is kept after removal, so
// it is m_listLink.list that tells whether a wall is linked.
void CActWallManager::RemoveWall(Wall* wall) {
    if (wall->m_listIndex < 0 || wall->m_listIndex >= int32_t(kWallListCount)) return;
    m_lists[wall->m_listIndex].remove(&wall->m_listLink);
}

bool CActWallManager::HasWallWithHandle(uint32_t handle) {
    // Walls without a body carry kInvalidHandle themselves, so without this test such a handle
    // would match them.
    if (handle == ct::kInvalidHandle) return false;
    for (otl::ilist<Wall>& list : m_lists)
        for (otl::ilist_node<Wall>* n = list.first(); n != nullptr; n = n->next)
            if (n->element->m_collisionHandle == handle) return true;
    return false;
}

// The caller supplies the start values; an inverted box (minimum at the largest float, maximum at
// its negative) makes the first corner set both ends.
bool CActWallManager::BoundsOfList1(EntityVec4 box[2]) {
    for (otl::ilist_node<Wall>* n = m_lists[1].first(); n != nullptr; n = n->next)
        if (const ct::quadrangle* quad = n->element->Quad())
            for (const ct::vec4& corner : quad->corner) Widen(box[0], box[1], corner);
    return !m_lists[1].empty();
}

// ---- CActBattleAreaLimitWall

CActBattleAreaLimitWall::CActBattleAreaLimitWall(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId), m_wallsFirst(m_walls) {
    ResetAreaBox();
}

CActBattleAreaLimitWall::~CActBattleAreaLimitWall() { ClearWalls(); }

int32_t CActBattleAreaLimitWall::DeleteAllEntities() {
    ClearWalls();
    return 0;
}

// Stands for no limit at all: infinite radius in the w of the centre and the largest half extents.
void CActBattleAreaLimitWall::ResetAreaBox() {
    m_areaCentre = EntityVec4{0, 0, 0, std::numeric_limits<float>::infinity()};
    m_areaHalfExtents = EntityVec4{kWallFloatMax, kWallFloatMax, kWallFloatMax, 0};
}

// The w of the centre becomes the radius of the sphere round the box: corners (0,0,0) and (4,2,4)
// give centre (2,1,2), half extents (2,1,2) and radius 3.
void CActBattleAreaLimitWall::SetAreaBox(const EntityVec4& lo, const EntityVec4& hi) {
    m_areaHalfExtents = EntityVec4{(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, 0};
    m_areaCentre = EntityVec4{(hi.x + lo.x) * 0.5f, (hi.y + lo.y) * 0.5f, (hi.z + lo.z) * 0.5f, 0};
    const EntityVec4& h = m_areaHalfExtents;
    m_areaCentre.w = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
}

void CActBattleAreaLimitWall::ClearWalls() {
    CActWallManager* manager = GetWallManager();
    for (uint64_t i = 0; i < m_wallCount; ++i) {
        Wall* wall = m_wallsFirst[i];
        if (manager != nullptr) manager->RemoveWall(wall);
        // Takes over when no manager was found to unlink the wall.
        if (wall->m_listLink.list != nullptr) wall->m_listLink.list->remove(&wall->m_listLink);
        DestroyWorldEntity(wall);
        m_wallsFirst[i] = nullptr;
    }
    m_wallCount = 0;
    ResetAreaBox();
}

void CActBattleAreaLimitWall::UpdateAreaBox() {
    if (m_wallCount == 0) return;
    EntityVec4 lo{kWallFloatMax, kWallFloatMax, kWallFloatMax, 0}, hi{-kWallFloatMax, -kWallFloatMax, -kWallFloatMax, 0};
    bool any = false;
    for (uint64_t i = 0; i < m_wallCount; ++i) {
        const ct::quadrangle* quad = m_wallsFirst[i]->Quad();
        if (quad == nullptr) continue;
        for (const ct::vec4& corner : quad->corner) Widen(lo, hi, corner);
        any = true;
    }
    // When no wall has a quadrangle the former box stays, since lo and hi are then still inverted.
    if (any) SetAreaBox(lo, hi);
}

// Measures everything in list 1, which includes the walls BuildWalls adds there while they exist.
// True means that the list had walls, even if the box was left alone.
bool CActBattleAreaLimitWall::SetAreaFromFixedWalls() {
    CActWallManager* manager = GetWallManager();
    if (manager == nullptr) return false;
    EntityVec4 box[2] = {{kWallFloatMax, kWallFloatMax, kWallFloatMax, 0}, {-kWallFloatMax, -kWallFloatMax, -kWallFloatMax, 0}};
    if (!manager->BoundsOfList1(box)) return false;
    // Walls placed while the collision primitives were all taken have no corners; when none has any, the box
    // is left as it was rather than built from the empty start values.
    if (box[0].x <= box[1].x) SetAreaBox(box[0], box[1]);
    return true;
}

void CActBattleAreaLimitWall::TestShapeAgainstWalls(const ct::orbox& shape) {
    for (uint64_t i = 0; i < m_wallCount; ++i)
        if (auto* wall = dynamic_cast<CWallWanderer*>(m_wallsFirst[i])) wall->TestBox(shape);
}

void CActBattleAreaLimitWall::ResetWallTeamStates() {
    for (uint64_t i = 0; i < m_wallCount; ++i)
        if (auto* wall = dynamic_cast<CWallWanderer*>(m_wallsFirst[i])) wall->Reset();
}

namespace {

// What a wall end stops short of: the obstacle surfaces the battle's onlookers cast against (the battle
// walls themselves do not carry this bit, so one wall's end never stops on another wall).
constexpr uint32_t kBattleWallEndObstacleMask = 128;

// Moves a wall end outward to just before the nearest obstacle, cast at 0.4 above the end.
EntityVec4 ExtendToObstacle(EntityVec4 end, const EntityVec4& outward) {
    // The cast begins 0.3 inside the end and runs 0.8, so it reaches 0.5 beyond. With the end at x
    // 2 and outward +x it covers 1.7 to 2.5: an obstacle at 2.2 gives 2.19, one at 1.9 pulls the
    // end back to 1.89. Without a hit the end is returned unmoved.
    ct::segment seg{};
    const float raised = end.y + 0.4f;
    seg.start.x = end.x - outward.x * 0.3f;
    seg.start.y = raised;
    seg.start.z = end.z - outward.z * 0.3f;
    seg.direction.x = outward.x;
    seg.direction.z = outward.z;
    seg.end.x = seg.start.x + outward.x * 0.8f;
    seg.end.y = raised;
    seg.end.z = seg.start.z + outward.z * 0.8f;
    seg.end.w = 0.8f;
    ct::hit_result hit{};
    if (ct::segment_cast(&hit, seg, kBattleWallEndObstacleMask) == 0) return end;
    // The y returned here is the raised one, so callers should take x and z alone, as BuildWalls
    // does.
    return EntityVec4{hit.position.x - outward.x * 0.01f, raised, hit.position.z - outward.z * 0.01f, 0};
}

}  // namespace

void CActBattleAreaLimitWall::BuildWalls(const EntityVec4& centre, float radius) {
    // Clearing comes before the graph test, so without a path graph the result is no walls and an
    // unlimited area.
    ClearWalls();
    PathGraph* graph = GetWandererPathGraph();
    if (graph == nullptr) return;
    // Room for more crossings than walls, so a crowded circle is reported rather than cut silently.
    constexpr uint32_t kQueryCapacity = 64;
    PathCrossing crossings[kQueryCapacity];
    const uint32_t count = graph->FindCircleCrossings(centre, radius, 30.0f, 255, crossings, kQueryCapacity);
    CActWallManager* manager = GetWallManager();

    for (uint32_t i = 0; i < count; ++i) {
        PathCrossing& c = crossings[i];
        PathCrossingEdge* edge = c.edge;
        if (edge == nullptr) continue;
        if (m_wallCount >= kBattleWallCapacity) {
            vqd::debug_print("battle area: %u path crossings, only %u walls fit\n", count, unsigned(kBattleWallCapacity));
            break;
        }
        // Snap the crossing to an end node whose radius holds it (the nearer one when both do).
        EntityVec4 point = c.point;
        PathCrossingNode* snap = nullptr;
        float snapDistance = 0;
        for (PathCrossingNode* node : edge->ends) {
            if (node == nullptr) continue;
            const float d = Distance2D(point, node->position);
            // With both nodes in reach at distances 1.0 and 0.6 the second wins; at equal
            // distances the first stays.
            if (d <= node->radius && (snap == nullptr || d < snapDistance)) {
                snap = node;
                snapDistance = d;
            }
        }
        if (snap != nullptr) point = snap->position;

        // Face the centre.
        int32_t heading = edge->heading;
        PathCrossingNode* e0 = edge->ends[0];
        PathCrossingNode* e1 = edge->ends[1];
        // Linked ends name the way out themselves; any other edge turns by its direction to the centre.
        const bool linkedBack = e0 != nullptr && e1 != nullptr && e0->linked != nullptr && e1->linked == e0;
        if (linkedBack) {
            // May go negative: 0x2000 becomes -0x6000, which WallDirection masks to 0xA000.
            heading = edge->heading - 0x8000;
        } else {
            // Negative when the edge's forward points away from the centre. With the centre at the
            // origin, a point at x 10 and forward +x it is -10, so the heading is reversed. The
            // snapped point is used, not the raw crossing.
            const float dot = edge->forward.x * (centre.x - point.x) + edge->forward.y * (centre.y - point.y) +
                              edge->forward.z * (centre.z - point.z);
            if (dot < 0) heading = edge->heading - 0x8000;
        }

        // Laid off to both sides of the point, so it acts as a half width: 1.5 makes a wall 3.0
        // wide.
        float half = edge->WidthAt(point);
        EntityVec4 wallCentre = point;
        const bool open = (edge->width[0] < 0.5f && edge->width[1] < 0.5f) || (edge->attribute & 0x40000) != 0;
        if (!open) {
            const EntityVec4 across = WallDirection(heading + 0x4000);
            EntityVec4 a{point.x + across.x * half, point.y, point.z + across.z * half, 0};
            EntityVec4 b{point.x - across.x * half, point.y, point.z - across.z * half, 0};
            a = ExtendToObstacle(a, across);
            b = ExtendToObstacle(b, EntityVec4{-across.x, 0, -across.z, 0});
            // The ends may have moved by different amounts, so centre and half width are taken
            // anew: ends at 2.19 and -2.0 give centre 0.095 and half width 2.095.
            wallCentre = EntityVec4{(a.x + b.x) * 0.5f, point.y, (a.z + b.z) * 0.5f, 0};
            half = Distance2D(a, b) * 0.5f;
        }

        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* wall = new (std::nothrow) CWallWanderer(wallCentre, heading, EntityVec4{half, kBattleWallHeight, 0, 0},
                                                      kBattleWallCollisionFlags, kWallCollisionKind);
        if (wall != nullptr) {
            // Without a team action the wall still stands, but PushAt, TestBox and Reset then do
            // nothing.
            if (CActionTeam* teams = GetTeamAction()) wall->SetTeam(teams->CreateTeam<TeamWall>(2, false));
            wall->SetNameAndRegister("CWallWanderer");
            if (edge->attribute & 0x100000) wall->m_wallFlags |= 0x80000000u;
            if (open) wall->m_wallFlags |= 0x40000000u;
            if (edge->attribute & 0x20000) wall->m_wallFlags |= 0x20000000u;
            // Makes the manager's DeleteAllEntities unlink this wall without deleting it;
            // otherwise m_walls would keep a dangling pointer for ClearWalls to use.
            wall->m_battleAreaWall = true;
        }
        vqd::heap_pop_category();
        if (wall == nullptr) continue;
        if (manager != nullptr) manager->AddWall(wall, 1);
        // Walls that could not be allocated take no slot, so the slots below m_wallCount are not
        // null and the loops over them dereference without a test.
        m_wallsFirst[m_wallCount++] = wall;
    }
    UpdateAreaBox();
}
