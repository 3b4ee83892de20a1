// The chase path graph: the path section of a chase project turns its path points into chase path nodes
// and joins them with chained edges (consecutive points), explicit links and automatic edges between
// points of the same areas that see each other, all gathered in one path group. Chasers, navigators and the
// guide run along it; the walker section builds a second graph with the same node and edge classes.
#pragma once

#include <cstdint>

#include "src/chase/chase_section.h"
#include "src/wanderer/path_graph.h"

constexpr uint32_t kChaseEdgeBuiltFlag = 0x1000000u;  // every edge the build makes
constexpr uint16_t kChaseMaskBuild = 4;
constexpr uint16_t kChaseMaskChained = 7;
constexpr uint32_t kChaseSuccessorRoom = 8;
constexpr uint32_t kChaseAutoCandidates = 256;
constexpr uint32_t kChaseAutoPoolStop = 1024;
constexpr uint32_t kChaseSightMask = 0x100;
constexpr float kChaseSightRaise = 0.5f;
constexpr float kChaseRouteDetourRatio = 1.1f;
constexpr int32_t kChaseGroupRegisterKind = 1;

class CChasePathNode : public PathNode {
public:
    CChasePathNode(const EntityVec4& position, float radius) : PathNode(position, radius) {}

    // Appends a forward successor; false when the inline room is full.
    bool AddSuccessor(CChasePathNode* node);
    bool HasSuccessor(const CChasePathNode* node) const;
    // The entity a path point record links to, else null; a free path point's flag 0x100, else 0.
    Entity* GetLinkedEntity() const;
    uint32_t HasLinkFlag100() const;

    ChaseRecordHeader* record = nullptr;
    CChasePathNode* successors[kChaseSuccessorRoom] = {};
    uint32_t successorCount = 0;
    CChasePathNode* pathPrevious = nullptr;
    CChasePathNode* pathNext = nullptr;
    uint32_t scratch = 0;
    bool escapeUsed = false;  // an escape point a runner already reached
};

class CChasePathEdge : public PathEdge {
public:
    // Joins the two nodes; the edge stands at their midpoint.
    CChasePathEdge(PathLinkRecord* linkRecord, PathNode* end0, PathNode* end1);

    PathLinkRecord* record = nullptr;
    int32_t stop = 0;
    uint16_t forwardMask = 0xFFFF;
    uint16_t backwardMask = 0xFFFF;
};

class CFileChaseProjectPath final : public CFileChaseProject {
public:
    explicit CFileChaseProjectPath(const char* path) : CFileChaseProject(path, kChaseSectionPath) {}

    void Place(ChaseEntityNumberPool*) override {}
    void Build(ChaseEntityNumberPool* pool) override;
    void Release(ChaseEntityNumberPool* pool) override;
    void Reserved7() override {}
    void Reserved8() override {}
    int32_t IsReady() override { return IsLoaded() ? 1 : 0; }
    int32_t EvaluateLinked() override { return 1; }
    uint32_t GetFirstStartNodeId() override;
    uint32_t GetRandomStartNodeId() override;

    PathGroup* GetGroup() const { return group; }

private:
    void BuildAutomaticEdges(ChaseEntityNumberPool* pool, CChasePathNode** nodeOfRecord);

    PathGroup* group = nullptr;
    bool builtOnce = false;
};

// Names, registers and numbers a new entity of the chase graphs (counting the creation).
void ChaseRegisterEntity(Entity* entity, const char* name, uint32_t kind, uint32_t number);
// Tears a chase graph down: every edge (pooled numbers go back to the pool), every node, then the group.
void DestroyChasePathGroup(PathGroup* group, ChaseEntityNumberPool* pool);
// Whether a path point record (types 0 and 15) is a start candidate.
bool IsChaseStartCandidate(const ChaseRecordHeader* record);
// Whether a position lies inside an area record's box turned by the area's yaw (boundary included).
bool IsInsideChaseArea(const float* position, const AreaRecord& area);
