// A chaser runs on the chase path graph its project record names for its control: the chase's set-up places
// the chasers and builds the project's graphs, and the chase's begin step puts each runner on its graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_project_manager.h"
#include "src/chase/chase_section_objects.h"
#include "src/chase/chaser_control.h"
#include "tests/src/fighter/chase_fixture.h"
#include "tests/support/chase_section_writer.h"

namespace {
namespace chaser_own_graph_test {

class ChaserOwnGraphTest : public chase_test::ChaseWorldTest {
protected:
    // A section of the project made from an image the test keeps.
    template <class T>
    void Add(CChaseProjectManager& project, const char* name, const zelk_test::ChaseSectionWriter& w) {
        images.push_back(w.Build(true));
        ASSERT_TRUE(PrepareChaseSectionImage(images.back().data(), images.back().size()));
        auto* section = new T(name);
        section->header = images.back().data();
        ASSERT_TRUE(project.AddSection(section));
    }
    std::vector<std::vector<uint8_t>> images;
};

// Two path sections give two graphs, the first along x = 0 and the second along x = 50. Each chaser's record
// names the graph its control takes: the second graph, none, or an id that is no path group (a node of the
// second graph); the last two run on the project's first graph as every runner does.
TEST_F(ChaserOwnGraphTest, AChaserWhoseRecordNamesASecondGraphRunsOnIt) {
    constexpr uint32_t kFirstGroup = 0x07000001, kSecondGroup = 0x07000002;
    zelk_test::ChaseSectionWriter first, second, chasers;
    first.PathDefinition(1, 0, 0).PathPoint(1, {0, 0, 0, 1}).PathPoint(2, {0, 0, 10, 1}).PathPoint(3, {0, 0, 20, 1});
    second.PathDefinition(2, 0, 0)
        .PathPoint(11, {50, 0, 0, 1})
        .PathPoint(12, {50, 0, 10, 1})
        .PathPoint(13, {50, 0, 20, 1});
    struct Case {
        const char* what;
        uint32_t record, named, wantGroup;
        float x;
    };
    const Case cases[] = {
        {"names the second graph", 0x21, kSecondGroup, kSecondGroup, 50},
        {"names none", 0x22, 0, kFirstGroup, 0},
        {"names a node, not a graph", 0x23, 0x0800000Bu, kFirstGroup, 0},
    };
    for (const Case& c : cases)
        chasers.Chaser(c.record, {c.x, 0, 1, 0}, "Runner", "c_am_runner", 170, 0, 5, 0, c.named, "runner");

    CChaseProjectManager project;
    CChaseProjectManager* kept = chase->projectManager;
    chase->projectManager = &project;
    Add<CFileChaseProjectPath>(project, "a_path.bin", first);
    Add<CFileChaseProjectPath>(project, "b_path.bin", second);
    Add<CFileChaseProjectChaser>(project, "c_chaser.bin", chasers);
    Place<Player>(0, kRolePlayer, 0, -5);

    // The chase mission's order: place, build, the fighter manager makes the queued chasers, then the chase
    // begins and places them.
    project.PlaceAll();
    project.BuildAll();
    fm->CreatePendingFighters();
    chase->BeginChase();
    chase->PlaceChasers();

    for (const Case& c : cases) {
        const ChaserRecord* r = project.FindChaserRecord(int32_t(c.record));
        ASSERT_NE(r, nullptr) << c.what;
        ASSERT_GE(r->head.word3, 0) << c.what;
        auto* chaser = dynamic_cast<Chaser*>(fm->GetFighter(r->head.word3));
        ASSERT_NE(chaser, nullptr) << c.what;
        ASSERT_TRUE(chaser->IsChasing()) << c.what;
        EXPECT_EQ(chaser->GetPathEntityId(), c.wantGroup) << c.what;
        auto* control = dynamic_cast<CChaserControlBase*>(chaser->GetChaseControl());
        ASSERT_NE(control, nullptr) << c.what;
        ASSERT_NE(control->graph, nullptr) << c.what;
        EXPECT_EQ(control->graph->GetId(), c.wantGroup) << c.what;
        // The control's update routes the chaser from a node of its own graph.
        control->Update(1);
        auto* at = dynamic_cast<CChasePathNode*>(control->GetCurrentPathNode());
        ASSERT_NE(at, nullptr) << c.what;
        EntityVec4 where;
        at->GetPosition(&where);
        EXPECT_EQ(where.x, c.x) << c.what;
        chaser->UpdatePathNode(true);
        auto* node = dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(chaser->GetPathNodeId()));
        ASSERT_NE(node, nullptr) << c.what;
        node->GetPosition(&where);
        EXPECT_EQ(where.x, c.x) << c.what;
    }

    fm.reset();  // the chasers and their controls go before the graphs
    project.ReleaseAll();
    for (uint32_t i = 0; i < project.GetSectionCount(); ++i) project.GetSection(i)->header = nullptr;
    chase->projectManager = kept;
}

}  // namespace chaser_own_graph_test
}  // namespace
