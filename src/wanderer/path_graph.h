// The pedestrian path graph: nodes (points with a radius) joined by edges (walkable strips with a half-width
// at each end), gathered into groups. All three are entities (kinds 8, 9 and 7) linked through intrusive
// lists; the queries here serve the navigators, the path search, the walker generator and the chips.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/entity.h"

class Navigator;
class PathEdge;
class PathGroup;
class PathNode;

constexpr uint32_t kPathGroupEntityKind = 7;
constexpr uint32_t kPathNodeEntityKind = 8;
constexpr uint32_t kPathEdgeEntityKind = 9;

// Derived edge flags.
constexpr uint32_t kPathEdgeNoSpreadUnderMission = 0x00400000u;  // record bit 16
constexpr uint32_t kPathEdgeDetourBuilt = 0x00800000u;
constexpr uint32_t kPathEdgeNoWalkers = 0x01000000u;   // record bits 23-26, chase edges
constexpr uint32_t kPathEdgeNeverCut = 0x02000000u;    // record bits 25, 26
constexpr uint32_t kPathEdgeNarrowShutter = 0x04000000u;
constexpr uint32_t kPathEdgeClosed = 0x40000000u;
// Record flags.
constexpr uint32_t kPathRecordOneWay = 0x20000000u;
constexpr uint32_t kPathRecordCorridor = 0x80000u;  // walkers keep to the edge's corridor
constexpr uint32_t kPathRecordAvoided = 0x04000000u;

constexpr float kPathNarrowShutterWidth = 0.15f;
constexpr float kPathLargestFloat = 3.4028235e38f;
constexpr uint32_t kPathEdgeCandidateCapacity = 16384;

// A link of one of the graph's intrusive lists.
struct PathLink {
    PathLink* next = nullptr;
    PathLink* prev = nullptr;
    void* owner = nullptr;
    bool Linked() const { return next != nullptr; }
};

// A list head {first, last, count}; empty when first and last are the head itself.
class PathList {
public:
    PathList() { Reset(); }
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;

    void Reset() {
        m_head.next = m_head.prev = &m_head;
        m_count = 0;
    }
    void Append(PathLink* link);
    // Unlinks a link of this list and clears it; the last link leaves the head empty.
    void Unlink(PathLink* link);
    bool Contains(const PathLink* link) const;
    PathLink* First() { return m_head.next == &m_head ? nullptr : m_head.next; }
    PathLink* Next(PathLink* link) { return link->next == &m_head ? nullptr : link->next; }
    PathLink* Last() { return m_head.prev == &m_head ? nullptr : m_head.prev; }
    PathLink* Prev(PathLink* link) { return link->prev == &m_head ? nullptr : link->prev; }
    uint64_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }

private:
    PathLink m_head;
    uint64_t m_count = 0;
};

// One end of an edge, linked into the edge-end list of its node.
struct PathEdgeEnd {
    PathLink link;
    PathEdge* edge = nullptr;
    PathNode* node = nullptr;
};

class PathNode : public Entity {
public:
    PathNode(const EntityVec4& position, float radius);
    ~PathNode() override;

    void AttachEdgeEnd(PathEdge* edge, int32_t end);
    void DetachEdgeEnd(PathEdgeEnd* end);
    // The first edge found in this node's and the other node's edge-end lists (this node's order outside).
    PathEdge* FindEdgeTo(PathNode* other);
    const EntityVec4& Position() const { return m_position; }
    // Whether a reactive object stands in the corridor between two nodes (radius the larger node radius),
    // or touches a node's sphere; the chase graphs keep clear of such objects (defined with them).
    static bool IsCorridorBlockedByObject(const PathNode* a, const PathNode* b, int32_t includeFlagged);
    static bool IsTouchingObject(const PathNode* node, int32_t includeFlagged);

    PathLink m_managerLink;
    PathLink m_groupLink;
    PathList m_edgeEnds;
    PathGroup* m_group = nullptr;
    float m_radius = 0;
    PathLink m_searchLink;
    int32_t m_searchState = -1;
    PathNode* m_searchParent = nullptr;
    float m_g = 0;
    float m_f = 0;
};

class PathEdge : public Entity {
public:
    // Half-widths from the placement record being created (hundredths) or else the nodes' radii.
    PathEdge(PathNode* node0, PathNode* node1);
    PathEdge(PathNode* node0, PathNode* node1, float w0, float w1);
    ~PathEdge() override;

    void Connect(PathNode* node0, PathNode* node1, float w0, float w1);
    // Both ends leave their nodes' lists.
    void DetachFromNodes();
    // Takes the edge out of the graph for good: out of the closed list, its group, its detour, its nodes
    // (both end nodes read null afterwards) and its walkers. The destructor runs it; so does the death of an
    // end node while the edge itself is still owned by its manager.
    void Retire();
    bool HasBothNodes() const { return m_ends[0].node != nullptr && m_ends[1].node != nullptr; }

    PathNode* GetEndNode(int32_t n) const { return m_ends[n & 1].node; }
    PathEdgeEnd* GetEnd(int32_t n) { return &m_ends[n & 1]; }
    PathNode* GetOtherEndNode(const PathNode* node) const { return node == m_ends[0].node ? m_ends[1].node : m_ends[0].node; }
    int32_t EndIndexOfNodeId(uint32_t id) const;
    float GetEndWidth(int32_t n) const { return m_halfWidth[n & 1]; }

    // The position of end n: its node's, or on a retired edge the middle of the corners at that end.
    EntityVec4 EndPosition(int32_t n) const;
    EntityVec4 ClosestPoint(const EntityVec4& p) const;
    float WidthAt(const EntityVec4& p) const;
    float HeightAt(const EntityVec4& p) const;
    float LateralOffset(const EntityVec4& p, int32_t heading) const;
    EntityVec4 CrossPoint(const PathNode* node, float s) const;
    bool Contains(const EntityVec4& p) const;

    void AddNavigator(Navigator* navigator);
    void RemoveNavigator(Navigator* navigator);
    uint64_t NavigatorCount() const { return m_navigators.Count(); }
    // Sets bit (31 - n) of every registered navigator's flags and suspends it.
    void NotifyNavigators(int32_t n);
    // The closed bit from the placement switch, then the walker capacity (value, or density x area when < 0).
    void RefreshCapacity(float value);

    bool IsClosed() const { return (m_derivedFlags & kPathEdgeClosed) != 0; }
    // The nearest edge of this edge's detour and its point; null without a detour.
    PathEdge* FindNearestDetourEdge(EntityVec4* outPoint, const EntityVec4& p) const;

    PathLink m_managerLink;
    PathLink m_groupLink;
    PathList m_navigators;
    PathEdgeEnd m_ends[2];
    uint32_t m_recordFlags = 0;
    uint32_t m_derivedFlags = 0;
    void* m_detour = nullptr;
    EntityVec4 m_normal;
    EntityVec4 m_corners[4];
    float m_area = 0;
    float m_length = 0;
    float m_density = 0;
    float m_generatorValue = 0;
    float m_capacity = 0;
    const char* m_modelName = nullptr;
    float m_halfWidth[2] = {0, 0};
    PathGroup* m_group = nullptr;
};

// Frees an edge's detour; set by the detour code, which owns the detour's type.
extern void (*PathEdgeDetourFree)(PathEdge* edge);

// True when p lies strictly inside the quad's four corners (as seen from p).
bool QuadContainsPoint(const EntityVec4& p, const EntityVec4 quad[4]);

class PathGroup : public Entity {
public:
    PathGroup();
    ~PathGroup() override;

    void AddEdge(PathEdge* edge);
    void RemoveEdge(PathEdge* edge);
    // Joins the node and registers it with the group manager's finder of the group's kind.
    void AddNode(PathNode* node);
    void RemoveNode(PathNode* node);

    // The edge nearest to p whose measure is below limit (see the .cpp); null when none.
    PathEdge* FindNearestEdge(EntityVec4* outPoint, const EntityVec4& p, float limit, int32_t filtered);
    // The edge whose outline lies nearest to p within radius, heights counted double; p itself is not changed.
    PathEdge* FindNearestEdgeOutline(EntityVec4* outPoint, const EntityVec4& at, float radius, int32_t enabled);

    PathList m_edges;
    PathLink m_managerLink;
    int32_t m_kind = -1;
    PathList m_nodes;
    const char* m_modelName = nullptr;
    float m_density = 0;
    // Owned by the walker generator.
    uint32_t m_generatorCount = 0;
    void* m_generatorTable = nullptr;
    uint32_t m_generatorValue = 0;
    uint32_t m_generatorLock = 0;
    // Membership in the group manager's list of the groups it built from records (the ones it deletes).
    PathLink m_createdLink;
};

// The measure left by the last PathGroup::FindNearestEdge (the largest float when it found nothing).
extern float LastNearestEdgeDistance;
// The process-wide switch that lets queries and searches use closed edges.
void SetAllowClosedEdges(int32_t flag);
int32_t GetAllowClosedEdges();

// A candidate of the filtered nearest-edge query.
struct PathEdgeCandidate {
    PathEdge* edge;
    int32_t key;
    float measure;
    EntityVec4 point;
};
// Stable bottom-up merge sort by key (equal keys keep their order); temp holds count pointers.
void SortEdgeCandidates(PathEdgeCandidate** array, uint64_t count, PathEdgeCandidate** temp);

// ---------------------------------------------------------------------------------------------------------
// The battle-area view of the graph: the points where edges cross a circle, each with a record of its edge
// and the edge's end nodes. The path-group manager's graph answers from its groups' edges; the base answers
// the crossings a caller filed (a world without path managers).
struct PathCrossingNode {
    EntityVec4 position;
    float radius = 0;
    PathCrossingNode* linked = nullptr;
};

struct PathCrossingEdge {
    int32_t heading = 0;
    EntityVec4 forward;  // unit direction from the first end to the second
    PathCrossingNode* ends[2] = {nullptr, nullptr};
    float length = 0;
    float width[2] = {0, 0};
    uint32_t attribute = 0;

    // The width value at a point: linear between the ends by the distance from the first end.
    float WidthAt(const EntityVec4& point) const;
};

struct PathCrossing {
    EntityVec4 point;
    PathCrossingEdge* edge = nullptr;
};

class PathGraph {
public:
    virtual ~PathGraph() = default;
    // Writes at most `capacity` crossings of edges with the circle; returns how many it wrote.
    virtual uint32_t FindCircleCrossings(const EntityVec4& /*centre*/, float /*radius*/, float /*height*/,
                                         int32_t /*mask*/, PathCrossing* out, uint32_t capacity) {
        uint32_t n = 0;
        for (const PathCrossing& c : m_crossings) {
            if (n >= capacity) break;
            out[n++] = c;
        }
        return n;
    }

    std::vector<PathCrossing> m_crossings;  // what the base query answers
};

// The graph of the path-group manager, or null when it holds none.
inline PathGraph*& WandererPathGraphSlot() {
    static PathGraph* graph = nullptr;
    return graph;
}
inline PathGraph* GetWandererPathGraph() { return WandererPathGraphSlot(); }

// The path-group manager's default group (the first street group), or null: the manager's own answer when it
// exists, else what a caller without a manager put into the slot.
inline Entity*& DefaultStreetPathGroupSlot() {
    static Entity* group = nullptr;
    return group;
}
