// Navigators turn the path graph into a moving sub-target for one walking human. The base keeps the walker
// registered on the edge it walks, the sub-target with its arrival test and the owners' edge callbacks.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/path_graph.h"

class PathGroup;

constexpr uint32_t kNavigatorSuspended = 0x80000000u;   // bit 31
constexpr uint32_t kNavigatorAreaCut = 0x20000000u;     // bit 29
constexpr uint32_t kNavigatorDetourGone = 0x10000000u;  // bit 28
constexpr uint32_t kNavigatorAvoidFlagged = 0x08000000u;  // bit 27 (wandering)
constexpr uint32_t kNavigatorHighProbes = 0x04000000u;    // bit 26 (path finding)
constexpr uint32_t kNavigatorShortcuts = 0x02000000u;     // bit 25
constexpr uint32_t kNavigatorNoFinalTest = 0x01000000u;   // bit 24
constexpr uint32_t kNavigatorAcceptFull = 0x00800000u;    // bit 23 (wandering)

// A callback body of void(PathEdge*); a list is singly linked, newest first, and called oldest first.
struct NavigatorEdgeCallback {
    virtual ~NavigatorEdgeCallback() = default;
    virtual void Invoke(PathEdge* edge) = 0;
    NavigatorEdgeCallback* m_next = nullptr;
};

// A weak reference to a graph entity that reads null once the entity is destroyed.
template <class T>
class PathRef {
public:
    T* get() const { return static_cast<T*>(m_ref.get()); }
    void reset(T* target) { m_ref.reset(target); }

private:
    otl::weak_ref<Entity> m_ref;
};

class Navigator {
public:
    Navigator();
    virtual ~Navigator();
    virtual void SetSuspended(bool suspended);
    virtual int32_t Step(const EntityVec4& position);

    // Returns 1 when the approach direction was set (the start lies outside the radius).
    int32_t SetTarget(const EntityVec4& point, float radius, const EntityVec4& start);
    bool IsTargetReached(const EntityVec4& position) const;
    // The signed angle from heading to the sub-target's direction, clamped to +-maximum.
    int32_t TurnToward(const EntityVec4& position, int32_t heading, int32_t maximum) const;
    bool IsSuspended() const { return (m_flags & kNavigatorSuspended) != 0; }

    void AttachToEdge(PathEdge* edge);
    void DetachFromEdge(PathEdge* edge);
    void ReleaseEdge();
    PathEdge* CurrentEdge() const { return m_currentEdge.get(); }

    // Registration puts the body at the head; the navigator owns it.
    void AddEdgeEnteredCallback(NavigatorEdgeCallback* body);
    void AddSuspendCallback(NavigatorEdgeCallback* body);

    NavigatorEdgeCallback* m_edgeEntered = nullptr;
    NavigatorEdgeCallback* m_suspendCallbacks = nullptr;
    uint32_t m_flags = 0;
    PathLink m_membership;
    PathGroup* m_pathGroup = nullptr;
    PathRef<PathEdge> m_currentEdge;
    EntityVec4 m_subTarget;
    EntityVec4 m_approach{0, 0, 1, 0};
    float m_arrivalRadiusSq = 3.0f;
    float m_lateral = 0;
    int32_t m_attached = 0;
    int32_t m_directionValid = 0;

protected:
    // Detaches from the current edge, calls the suspend callbacks and attaches again (at the list's tail).
    void SuspendNotice();
};

// A ring of weak node references: Slots - 1 entries at most; an entry whose node was destroyed reads null.
template <int Slots>
struct WaypointRing {
    PathRef<PathNode> slot[Slots];
    int32_t read = 0;
    int32_t write = 0;
    int32_t count = 0;

    void Push(PathNode* node) {
        if (count >= Slots - 1) return;
        slot[write].reset(node);
        write = write + 1 == Slots ? 0 : write + 1;
        ++count;
    }
    void Pop() {
        if (count == 0) return;
        slot[read].reset(nullptr);
        read = read + 1 == Slots ? 0 : read + 1;
        --count;
    }
    void Clear() {
        for (PathRef<PathNode>& s : slot) s.reset(nullptr);
        read = write = count = 0;
    }
    // Entry i from the read index (null when absent or gone).
    PathNode* At(int32_t i) const { return i < count ? slot[(read + i) % Slots].get() : nullptr; }
};

// Walks to a destination along the routes of the path search, keeping up to 8 nodes of the route queued.
class PathFindingNavigator : public Navigator {
public:
    PathFindingNavigator() = default;
    ~PathFindingNavigator() override = default;
    void SetSuspended(bool suspended) override;
    // Returns 1 when the destination is reached.
    int32_t Step(const EntityVec4& position) override;
    // Plans the walk; true when it is already over. Callers read the status and the sub-target afterwards.
    bool SetDestination(const EntityVec4& position, const EntityVec4& destination, float radius, bool shortcuts,
                        bool noFinalTest);
    bool IsWaypointReached(const EntityVec4& position);
    int32_t AdvanceWaypoint(const EntityVec4& position);

    WaypointRing<9> m_ring;
    EntityVec4 m_destination;
    float m_destinationRadius = 3.0f;
    PathRef<PathEdge> m_destinationEdge;
    PathNode* m_destinationSideNode = nullptr;
    int32_t m_status = 5;

private:
    bool Replan(const EntityVec4& position);
    // Queues the found route from its start-side end, leaving out `skip`; the destination-side node is updated.
    void QueueFoundPath(PathNode* skip);
    void SearchAgain(PathNode* skip, const EntityVec4& position);
    void HeadForDestinationEdge(const EntityVec4& position);
};

// Walks the graph at random: at every node a new edge is drawn, straight on weighing most.
class WanderingNavigator : public Navigator {
public:
    WanderingNavigator() = default;
    ~WanderingNavigator() override = default;
    void SetSuspended(bool suspended) override;
    // Returns 0 when there is no current edge (the owner starts again), else 1.
    int32_t Step(const EntityVec4& position) override;
    // Puts the navigator on the edge (or the nearest) and chooses the first node; false without an edge.
    bool Start(const EntityVec4& position, int32_t heading, PathEdge* edge);
    void ChooseNextEdge(const EntityVec4& position);

    WaypointRing<3> m_ring;
};

// Every body of the list, oldest registration first, receives the edge.
void InvokeEdgeCallbacks(NavigatorEdgeCallback* head, PathEdge* edge);
// A walker 0.5 wide could go straight from the first point to the second.
bool IsWayClear(const EntityVec4& from, const EntityVec4& to);
// The corridor half-width at a point; the node radii when the widths are below 0.05.
float EdgeWidthAt(const PathEdge* edge, const EntityVec4& point);
float EdgeEndWidth(const PathEdge* edge, const PathNode* node);
