// The walker section of a chase project: the pedestrians that get in the runners' way. Build copies the
// part of the pedestrian path graph that lies inside the section's areas into a walker path group of chase
// path nodes and edges; SpawnWalkers creates one wanderer per walker record, spread in a seeded shuffled
// order over the group's nodes and edges, each walking the group on a path-walking chip; Release removes the
// walkers and the group.
#pragma once

#include <cstdint>
#include <vector>

#include "src/chase/chase_section.h"

class PathGroup;
class PathNode;

constexpr uint32_t kChaseWalkerVisitedEdges = 512;
constexpr float kChaseWalkerStartSearch = 30.0f;
constexpr int32_t kChaseWalkerEdgeSearchOption = 3;
constexpr float kChaseWalkerEdgeWidth = 8.0f;
constexpr uint16_t kChaseWalkerEdgeMask = 7;
constexpr float kChaseWalkerSamePoint = 0.0001f;  // squared distance
constexpr float kChaseWalkerShortestEdge = 1.75f;
constexpr float kChaseWalkerShift = 0.1f;
constexpr uint32_t kChaseWalkerIdBase = 0xFF8000u;

class CFileChaseProjectWalker final : public CFileChaseProject {
public:
    explicit CFileChaseProjectWalker(const char* path) : CFileChaseProject(path, kChaseSectionWalker) {}
    ~CFileChaseProjectWalker() override;

    void Place(ChaseEntityNumberPool*) override {}
    // Builds the walker path group (path source 0 only).
    void Build(ChaseEntityNumberPool* pool) override;
    // Removes the walkers and the walker path group.
    void Release(ChaseEntityNumberPool* pool) override;
    void Reserved7() override {}
    void Reserved8() override {}
    int32_t IsReady() override { return IsLoaded() ? 1 : 0; }
    // Creates the walkers on the group the settings name.
    void SpawnWalkers(ChaseEntityNumberPool* pool) override;
    int32_t EvaluateLinked() override { return 1; }

    PathGroup* GetWalkerGroup() const { return walkerGroup; }
    // The placement points of a group for n walkers, in the order they were found (before the shuffle).
    static std::vector<std::vector<float>> CollectPlacementPoints(PathGroup* group, uint32_t n);
    // The points shuffled by the seed: point k swaps with point (next draw mod count), k from the first.
    static void ShufflePlacementPoints(std::vector<std::vector<float>>* points, uint32_t seed);
    // How many pedestrian edges the last Build followed.
    uint32_t GetVisitedCount() const { return uint32_t(visited.size()); }

private:
    PathGroup* walkerGroup = nullptr;
    std::vector<uint32_t> visited;
};
