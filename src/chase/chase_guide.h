// The route ribbon of a chase: a translucent strip drawn just above the ground along the route from the
// player to the chase target. The guide keeps its own copy of the route (at most 256 nodes, possibly a
// closed loop), smooths it into a cubic Hermite curve and samples that curve every 0.25 units (at most 192
// samples) from just behind the player to the goal. Two springs fade the strip in and out and follow the
// owner's intensity.
#pragma once

#include <cstdint>
#include <vector>

#include "src/fighter/spring_float.h"

class PathNode;

constexpr uint32_t kChaseGuideRouteNodes = 256;
constexpr uint32_t kChaseGuideSamples = 192;
constexpr uint32_t kChaseGuideCurveSteps = 32;
constexpr float kChaseGuideSampleSpacing = 0.25f;
constexpr float kChaseGuideSpringStiffness = 0.5625f;
constexpr float kChaseGuideSpringDamping = 0.5f;
constexpr float kChaseGuideHalfWidth = 0.43f * 0.5f;
constexpr float kChaseGuideRaise = 0.1f;
constexpr float kChaseGuideFadeLength = 4.0f;
constexpr float kChaseGuideMaxAlpha = 80.0f;
constexpr int32_t kChaseGuideDrawPass = 18;

struct ChaseGuideSample {
    float position[4];
    float orientation[4];  // the rotation from +z to the curve's direction here
};

struct ChaseGuideRouteEntry {
    PathNode* node;
    float tangent[4];
    uint32_t valid;
};

// The shortest-arc rotation (x, y, z, w) that turns unit vector a onto unit vector b.
void QuaternionFromTo(float* out, const float* a, const float* b);

class CChaseGuide {
public:
    CChaseGuide();
    virtual ~CChaseGuide() = default;

    // The route becomes the search chain that ends at the goal; 1 when every node of it was added.
    int32_t SetRoute(PathNode* goal);
    // Keeps the route when the new chain runs along it, extends it where the chain runs past its end, and
    // detects a chain that re-enters it at its start (a loop); 1 when the route was kept or extended.
    int32_t UpdateRoute(PathNode* goal, int32_t strict);
    // The same for a goal node given by entity id (0 when no node has it).
    int32_t SetRoute(uint32_t goalNodeId);
    int32_t UpdateRoute(uint32_t goalNodeId, int32_t strict);
    // 1 when appended, 0 when the route is full or already holds the node.
    int32_t AddNode(PathNode* node);
    // Steps the springs and rebuilds the samples.
    void Update();
    // Draws the ribbon (only in its scene pass).
    void Draw();
    bool IsReady() const { return true; }

    // The chain from the node where the search started to the goal, following the search parents of the
    // goal's group (bounded by the group's node count, ending at a parent outside the group).
    static std::vector<PathNode*> BuildChain(PathNode* goal);

    uint32_t GetRouteCount() const { return routeCount; }
    const ChaseGuideRouteEntry& GetRouteEntry(uint32_t i) const { return route[i < kChaseGuideRouteNodes ? i : 0]; }
    uint32_t GetSampleCount() const { return sampleCount; }
    const ChaseGuideSample& GetSample(uint32_t i) const { return samples[i < kChaseGuideSamples ? i : 0]; }

    uint32_t enabled = 0;
    uint32_t shown = 0;
    SpringFloat visibility;
    float intensityTarget = 1.0f;
    float intensity = 0.0f;
    SpringFloat intensitySpring;
    uint32_t startId = 0;
    uint32_t endId = 0;
    float player[4] = {};
    float goal[4] = {};
    float closeness = 0.0f;
    uint32_t loopFlag = 0;

private:
    int32_t FindInRoute(const PathNode* node) const;
    void RebuildSamples();
    // The alpha byte of the strip at a sample.
    uint8_t SampleAlpha(uint32_t i, const float* playerPoint, const float* goalPoint) const;

    ChaseGuideSample samples[kChaseGuideSamples] = {};
    uint32_t sampleCount = 0;
    ChaseGuideRouteEntry route[kChaseGuideRouteNodes] = {};
    uint32_t routeCount = 0;
};
