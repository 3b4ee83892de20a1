// A world for the path-graph tests: the entity world with the three path managers, graphs built directly
// (nodes, edges and groups made in code) or from placement records written as stored and fixed up.
#pragma once

#include <memory>
#include <vector>

#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/placement_byte_order.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/wanderer_placement_writer.h"

class PathWorldTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        groups = new CActWandererPathGroupManager(kPathGroupManagerActionId, 11, 6, kActionNoParent);
        nodes = new CActWandererPathNodeManager(kPathNodeManagerActionId, 11, 6, kActionNoParent);
        edges = new CActWandererPathEdgeManager(kPathEdgeManagerActionId, 11, 6, kActionNoParent);
    }
    void TearDown() override {
        // Edges go before the nodes and groups they name.
        for (PathEdge* e : directEdges) delete e;
        for (PathNode* n : directNodes) delete n;
        for (PathGroup* g : directGroups) delete g;
        SetAllowClosedEdges(0);
        EntityWorldTest::TearDown();
    }

    // A group made in code and registered with the manager under kind (-1: not registered).
    PathGroup* MakeGroup(int32_t kind = 0) {
        auto* g = new PathGroup();
        directGroups.push_back(g);
        if (kind >= 0) groups->AddGroup(g, kind);
        return g;
    }
    PathNode* MakeNode(PathGroup* g, float x, float y, float z, float radius = 0.5f) {
        auto* n = new PathNode(EntityVec4{x, y, z, 0}, radius);
        directNodes.push_back(n);
        if (g != nullptr) g->AddNode(n);
        return n;
    }
    PathEdge* MakeEdge(PathGroup* g, PathNode* a, PathNode* b, float w0 = 0.5f, float w1 = 0.5f) {
        auto* e = new PathEdge(a, b, w0, w1);
        directEdges.push_back(e);
        if (g != nullptr) g->AddEdge(e);
        return e;
    }
    // Deletes an edge made in code early.
    void DeleteEdge(PathEdge* e) {
        std::erase(directEdges, e);
        delete e;
    }
    void DeleteNode(PathNode* n) {
        std::erase(directNodes, n);
        delete n;
    }

    // Records: written as stored, then fixed up and created in write order by their managers.
    test_support::PlacementDataWriter writer;
    struct Written {
        size_t header;
        uint32_t kind;
    };
    std::vector<Written> written;
    void GroupRecord(uint32_t uid, const test_support::PathGroupPayloadFields& s) {
        written.push_back({test_support::WritePathGroupRecord(writer, uid, s), kPathGroupEntityKind});
    }
    void NodeRecord(uint32_t uid, const test_support::PathNodePayloadFields& s) {
        written.push_back({test_support::WritePathNodeRecord(writer, uid, s), kPathNodeEntityKind});
    }
    void EdgeRecord(uint32_t uid, const test_support::PathEdgePayloadFields& s) {
        written.push_back({test_support::WritePathEdgeRecord(writer, uid, s), kPathEdgeEntityKind});
    }
    // Fixes every payload up and creates the entities; entry i is the result for record i (may be null).
    std::vector<Entity*> Load() {
        size_t table = 0;
        uint32_t count = 0;
        data = writer.Finish(&table, &count);
        std::vector<Entity*> out;
        for (const Written& w : written) {
            const size_t payload = w.header + test_support::kPlacementRecordHeaderSize;
            EXPECT_EQ(FixUpPlacementPayload(w.kind, PlacementFixupData{data.data(), data.size(), table, count}, payload),
                      kPlacementFixupOk);
            auto rec = std::make_unique<PlacementRecord>();
            rec->header = data.data() + w.header;
            rec->extent = data.size() - w.header;
            EntityManagementMethod* m = w.kind == kPathGroupEntityKind  ? static_cast<EntityManagementMethod*>(groups)
                                        : w.kind == kPathNodeEntityKind ? static_cast<EntityManagementMethod*>(nodes)
                                                                        : static_cast<EntityManagementMethod*>(edges);
            out.push_back(m->CreateEntity(rec.get()));
            placed.push_back(std::move(rec));
        }
        return out;
    }

    CActWandererPathGroupManager* groups = nullptr;
    CActWandererPathNodeManager* nodes = nullptr;
    CActWandererPathEdgeManager* edges = nullptr;
    std::vector<PathGroup*> directGroups;
    std::vector<PathNode*> directNodes;
    std::vector<PathEdge*> directEdges;
    std::vector<uint8_t> data;
    std::vector<std::unique_ptr<PlacementRecord>> placed;
};
