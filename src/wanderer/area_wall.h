// The area walls around a street conversation: from the closing points (the speakers and the ground under
// the talk camera) a convex polygon with an outer band at a given offset, invisible walls along both, point
// and segment tests against the area, and the closing of the path edges that cross it: each such edge gets
// a detour whose rings run around the band, or is closed outright when nothing can pass.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/path_detour.h"

class PathEdge;
class Wall;

constexpr uint32_t kAreaWallCornerCapacity = 32;
constexpr float kAreaWallHeight = 0.9f;
constexpr uint32_t kAreaWallCollisionTag0 = uint32_t(-174);
constexpr uint32_t kAreaWallCollisionTag1 = 0;
constexpr const char* kAreaWallName = "Wall";
constexpr float kAreaWallQuadReach = 2.0f;   // the band's test quads reach this far below and above
constexpr float kAreaWallTouchTolerance = 0.04f;
constexpr float kAreaWallBisectTolerance = 0.05f;
constexpr int32_t kAreaWallBisectSteps = 64;

struct AreaWallCorner {
    EntityVec4 point;
    EntityVec4 bisector;
    EntityVec4 normalIn;
    EntityVec4 normalOut;
    EntityVec4 dirIn;
    EntityVec4 dirOut;
    EntityVec4 offsetCorner[2];
    EntityVec4 sidePoint[2];
    float sideRadius[2] = {0, 0};
    int32_t sideRing[2] = {0, 0};  // 1: ring 0, 0: ring 1
    Wall* cornerWall = nullptr;
    Wall* bandWall = nullptr;
    Wall* coreWall = nullptr;
    AreaWallCorner* previous = nullptr;
    AreaWallCorner* next = nullptr;
};

// A circle found by the side and end point searches.
struct AreaWallCircle {
    EntityVec4 centre;
    float radius = 0;
};

class AreaWalls {
public:
    AreaWalls() = default;
    ~AreaWalls() { Clear(); }
    AreaWalls(const AreaWalls&) = delete;
    AreaWalls& operator=(const AreaWalls&) = delete;

    void Build(const EntityVec4* points, uint32_t count, float offset);
    // Needs at least one corner; false (and nothing written) without.
    bool GetBoundingSphere(EntityVec4* centre, float* radius) const;
    // 1 when the edge is closed (with a detour or fully), 0 when it stays open.
    int32_t CloseEdge(PathEdge* edge);
    void JoinDetours(PathEdge* edge, PathEdge* other);
    void TrimPass(PathEdge* edge);
    void MergePass(PathEdge* edge);
    void NodePass(PathEdge* edge);
    void EdgePass(PathEdge* edge);
    // Inside the polygon; the strict form is the polygon test alone (no allowance around one or two points).
    int32_t IsInsideCore(const EntityVec4& point, bool strict = false) const;
    int32_t IsInsideOffset(const EntityVec4& point) const;
    int32_t IsSegmentBlocked(const DetourSegment& segment) const;
    void Clear();

    uint64_t CornerCount() const { return m_count; }
    AreaWallCorner* Corner(uint64_t i) const { return i < m_count ? m_corners[i] : nullptr; }
    float Offset() const { return m_offset; }

    // The detour rings' tests (exposed for the closing and its tests).
    int32_t ValidateDetour(PathEdge* edge);
    bool FindEndPoint(const DetourSegment& p, const DetourSegment& q, float maximum, AreaWallCircle* out) const;

private:
    void BuildSinglePoint(const EntityVec4& q, float offset);
    void BuildTwoPoints(const EntityVec4& a, const EntityVec4& b, float offset);
    void BuildHull(const EntityVec4* points, uint32_t count, float offset);
    AreaWallCorner* InsertCorner(const EntityVec4& point);
    void FinishCorners(uint64_t first, float offset, bool frames);
    void FindSidePoints(PathEdge* edge);
    // The edge's detour rings are reached around from its end nodes A and B: ring 0 runs from A to B, ring 1
    // back; each takes its points against the reference segment of its direction.
    void AddSidePoints(PathEdge* edge, PathEdgeDetour* detour);
    void AddEndPoints(PathEdge* edge, PathEdgeDetour* detour);

    AreaWallCorner** m_array = m_corners;
    uint64_t m_count = 0;
    AreaWallCorner* m_corners[kAreaWallCornerCapacity] = {};
    float m_offset = 0;
};

// The process-wide area walls.
AreaWalls& GetAreaWalls();

// Cross(a, b, x) over x and z: positive when x lies to the right of a -> b.
float AreaWallCross(const EntityVec4& a, const EntityVec4& b, const EntityVec4& x);
// A segment from a to b (unit direction, length in the end's w).
DetourSegment AreaWallSegment(const EntityVec4& a, const EntityVec4& b);
// The point of p's line ahead of its start equally far from the lines of q and r (the nearer of two).
bool CircleTouchingSegment(const DetourSegment& p, const DetourSegment& q, const DetourSegment& r, AreaWallCircle* out);
// The point of p, bisected from its end toward its start, as far from the line q as from X.
bool CircleThroughPoint(const DetourSegment& p, const DetourSegment& q, const EntityVec4& x, AreaWallCircle* out);

// What the talk-area closing reads of the running conversation.
constexpr uint32_t kTalkAreaParticipantCapacity = 16;
struct TalkAreaState {
    bool active = false;
    uint32_t participantCount = 0;
    uint32_t participants[kTalkAreaParticipantCapacity] = {};  // talk entity ids
    int32_t mode = 0;
    bool cameraPointCounts = false;
    EntityVec4 cameraPosition;
    // Mode 3 waits for the camera-owning action (the stalker manager); false while there is none.
    bool cameraOwnerReady = true;
};
// Reads the conversation-data action's talk state (participants, the talk mode, the talk camera and whether
// its ground point counts, and whether the stalker manager is there for a mode-3 talk); false without that
// action.
extern bool (*ReadTalkAreaState)(TalkAreaState* out);
// The first hit below a point (100.0 down, every collision group), or the lower end.
EntityVec4 AreaWallGroundBelow(const EntityVec4& from);

constexpr uint32_t kTalkClosingPointCapacity = 10;
constexpr float kTalkClosingLargestRadius = 20.0f;
// The eight talk entities whose talks close nothing when they talk with others.
constexpr uint32_t kTalkExcludedEntities[8] = {0x00D7004B, 0x00D7004D, 0x00D7004F, 0x00D7004E,
                                               0x00D70050, 0x00D70051, 0x00D70052, 0x00D70053};
