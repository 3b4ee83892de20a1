// The three entity managers of the pedestrian path graph (actions 28 groups, 29 nodes, 30 edges): they build
// groups, nodes and edges from placement records and delete them again. The group manager is also the
// graph's service point: group lists by kind, the finders of the path search, the graph-ready and graph-gone
// chains, the nearest-edge query over groups and the list of edges closed around a conversation.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/entity_management_method.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_search.h"

constexpr int32_t kPathGroupManagerActionId = 28;
constexpr int32_t kPathNodeManagerActionId = 29;
constexpr int32_t kPathEdgeManagerActionId = 30;
constexpr uint32_t kClosedEdgeCapacity = 48;
constexpr uint32_t kPathGroupDrawPassMask = 0x1000;

// Payload fields (after the byte-order fix-up).
constexpr size_t kPathGroupPayloadModel = 0x14;
constexpr size_t kPathGroupPayloadParameters = 0x24;
constexpr size_t kPathNodePayloadGroup = 0x10;
constexpr size_t kPathNodePayloadRadius = 0x18;
constexpr size_t kPathEdgePayloadGroup = 0x10;
constexpr size_t kPathEdgePayloadFlags = 0x14;
constexpr size_t kPathEdgePayloadDensity = 0x18;
constexpr size_t kPathEdgePayloadModel = 0x1C;
constexpr size_t kPathEdgePayloadNode0 = 0x20;
constexpr size_t kPathEdgePayloadNode1 = 0x24;
constexpr size_t kPathEdgePayloadSize = 0x2C;

// The two texts the edge manager shows when path data names a missing node or a second edge between the
// same two nodes.
extern const char kPathEdgeMissingNodeText[];
extern const char kPathEdgeDuplicateText[];

// A body of a no-argument delegate chain; a chain is singly linked, newest first.
struct PathChainBody {
    virtual ~PathChainBody() = default;
    virtual void Invoke() = 0;
    // The object the body calls, or null.
    virtual const void* Target() const { return nullptr; }
    PathChainBody* m_next = nullptr;
};
template <class T>
struct PathMemberBody final : PathChainBody {
    PathMemberBody(T* object, void (T::*function)()) : m_object(object), m_function(function) {}
    void Invoke() override { (m_object->*m_function)(); }
    const void* Target() const override { return m_object; }
    T* m_object;
    void (T::*m_function)();
};
// Calls the bodies in registration order, oldest first.
void InvokeDelegateChain(PathChainBody* head);
// Deletes every body and clears the head.
void DeleteNodeChain(PathChainBody*& head);

class CActWandererPathGroupManager;

// The graph the path-group manager holds while it has a street group: the crossings of a circle (in the
// ground plane) with the edges of the groups whose kind bit is set in the mask, within `height` of the
// circle's centre. The records a query hands out stay valid until the next query.
class PathStreetGraph final : public PathGraph {
public:
    explicit PathStreetGraph(CActWandererPathGroupManager* manager) : m_manager(manager) {}
    uint32_t FindCircleCrossings(const EntityVec4& centre, float radius, float height, int32_t mask, PathCrossing* out,
                                 uint32_t capacity) override;

private:
    CActWandererPathGroupManager* m_manager;
    std::vector<PathCrossingNode> m_nodes;
    std::vector<PathCrossingEdge> m_edges;
};

class CActWandererPathGroupManager final : public EntityManagementMethod {
public:
    CActWandererPathGroupManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActWandererPathGroupManager() override;

    void Draw() override {}
    // A node in the debug pass (mask 0x1000) without a visible node.
    void CreateDrawNode() override;
    uint32_t GetEntityKind() override { return kPathGroupEntityKind; }
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;

    void AddGroup(PathGroup* group, int32_t kind);
    void RemoveGroup(PathGroup* group);
    void RegisterNode(int32_t kind, PathNode* node);
    void UnregisterNode(int32_t kind, PathNode* node);
    // Registration puts the body at the head of the chain; the manager owns it.
    void AddGraphReadyHandler(PathChainBody* body);
    void AddGraphGoneHandler(PathChainBody* body);
    // Unlinks and deletes every body of both chains that calls this object.
    void RemoveGraphHandlers(const void* object);

    // The first street group, or null.
    PathGroup* GetDefaultGroup();
    // 0 without any group; else runs the search and returns 1 (the route is in FoundPath).
    int32_t FindPath(PathEdge** startEdge, PathEdge** destinationEdge, PathGroup* group, const EntityVec4& start,
                     const EntityVec4& destination, float snapDistance, uint32_t snapFlags);
    int32_t FindReachablePoints(const EntityVec4& position, float distance, float snapDistance, uint32_t snapFlags,
                                PathGroup* group);
    // A kind-1 group alone, else every group of the given group's kind (street groups for null).
    PathEdge* FindNearestEdge(EntityVec4* outPoint, PathGroup* group, const EntityVec4& position, float limit,
                              int32_t filtered);
    // Reopens every closed edge and empties the closed-edge list.
    void ReopenClosedEdges();
    // Lists an edge as closed around a conversation; false when the list is full.
    bool AddClosedEdge(PathEdge* edge);
    uint64_t ClosedEdgeCount() const { return m_closedCount; }
    // Takes an edge that is going away out of the closed-edge list.
    void ForgetClosedEdge(PathEdge* edge);
    // On the conversation-data action's talk-ended chain (registered by the constructor): the talk's
    // closed edges open again.
    void OnTalkEnded() { ReopenClosedEdges(); }
    // Talk-area closing around a street conversation (with the area walls and edge detours).
    // Reopens, then closes around the running conversation (only reopens when none runs); the message code
    // calls it whenever the talk's path block is laid anew.
    void UpdateTalkClosing();
    void CloseAroundTalk();
    // Closes every street edge near the area the points span (band width `scale`) and builds detours.
    void CloseAround(const EntityVec4* points, uint32_t count, float scale);
    // The listed closed edge whose detour built the edge, or null.
    PathEdge* FindDetourOwner(const PathEdge* edge);
    // The area walls' core and band tests; 0 while the tests are off or no area wall exists.
    int32_t IsBlockedByAreaWalls(const EntityVec4& point);
    int32_t IsInsideAreaWalls(const EntityVec4& point);
    PathEdge* ClosedEdgeAt(uint64_t i) const { return i < m_closedCount ? m_closed[i] : nullptr; }

    // The base record dispatch, then one walker-generator frame.
    void Update() override;
    // The walker generator's answers (none without a generator: 1 turn step, no fast turn, nothing
    // published, no spawn point, every point in view).
    int32_t GetGeneratorTurnSteps() const;
    int32_t GetGeneratorFastTurn() const;
    uint32_t GetPublishedSpawnCount() const;
    PathEdge* PickSpawnPoint(EntityVec4* position, int32_t* heading, float* lateral, uint32_t* flags);
    bool IsInGeneratorView(const EntityVec4& point) const;
    // Depth divisor 1.0 while the stage action runs stage 84, else 30.0; nothing without a generator or a
    // stage action. The software-reset mission calls it once its switch is done.
    void SetGeneratorDepthDivisor();

    // A group this manager built is going away without the manager's delete.
    void ForgetCreatedGroup(PathGroup* group);
    uint64_t CreatedGroupCount() const { return m_entities.Count(); }
    PathList& GroupList(int32_t kind) { return m_groups[kind]; }
    PathFinder& GetPathFinder() { return m_pathFinder; }
    ShutterFinder& GetShutterFinder() { return m_shutterFinder; }
    PathChainBody* m_graphReady = nullptr;
    PathChainBody* m_graphGone = nullptr;
    // Set by a message-script command, cleared when the talk ends: the area-wall tests answer 0 meanwhile.
    int32_t m_areaWallTestsOff = 0;

private:
    PathAssociationList* FinderOf(int32_t kind);
    // The manager's graph is the world's while a street group exists.
    void PublishGraph(bool present);
    // At teardown: groups registered by other owners leave the kind lists and the finders.
    void ReleaseRegisteredGroups();

    PathStreetGraph m_streetGraph{this};

    ShutterFinder m_shutterFinder;
    PathFinder m_pathFinder;
    PathList m_groups[3];
    PathList m_entities;  // every group this manager built from a record, in creation order
    PathEdge* m_closed[kClosedEdgeCapacity] = {};
    uint64_t m_closedCount = 0;
};

class CActWandererPathNodeManager final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    ~CActWandererPathNodeManager() override;
    // The record dispatch: the placement set's wanted nodes are made.
    void Update() override { CreatePending(GetEntityKind()); }
    uint32_t GetEntityKind() override { return kPathNodeEntityKind; }
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;
    uint64_t Count() const { return m_nodes.Count(); }

private:
    PathList m_nodes;
};

class CActWandererPathEdgeManager final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    ~CActWandererPathEdgeManager() override;
    // The record dispatch: the placement set's wanted edges are made.
    void Update() override { CreatePending(GetEntityKind()); }
    uint32_t GetEntityKind() override { return kPathEdgeEntityKind; }
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;
    uint64_t Count() const { return m_edges.Count(); }
    // Keeps the closed bits in step with the placement switches that recorded changes move.
    void OnRecordedCreate(uint32_t id, int32_t flag) override;
    void OnRecordedDelete(int32_t flag) override;

private:
    PathList m_edges;
};

// The group manager (action 28), or null.
CActWandererPathGroupManager* GetPathGroupManager();
