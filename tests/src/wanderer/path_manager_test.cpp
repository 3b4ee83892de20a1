/*
 * Drives the three path managers, largely through placement records, and checks the entities,
 * lists and handler chains that result. The record tests write their records, call Load, which
 * creates them in write order, and pick the results by record index; a record can therefore only
 * name entities written before it. Groups of kind 0 make up the street graph, and the group
 * manager runs its ready and gone chains as the first one comes and the last one goes. Other tests
 * make groups and edges in code to check the finders, the closed-edge list and the wanderer
 * manager's registrations.
 */
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/msg/ccc.h"

#include <string>

#include "platform/os/message_box.h"
#include "src/scene/draw_node.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "tests/src/wanderer/path_fixture.h"

namespace {

// Counts its calls and what the kind-0 list held at that moment.
struct PathCountingBody : PathChainBody {
    PathCountingBody(int* calls, CActWandererPathGroupManager* m, uint64_t* listed) : calls(calls), m(m), listed(listed) {}
    // Overwrites the snapshot on each call, so it holds the list's length at the latest call and
    // shows on which side of the list change the chain ran.
    void Invoke() override {
        ++*calls;
        *listed = m->GroupList(0).Count();
    }
    int* calls;
    CActWandererPathGroupManager* m;
    uint64_t* listed;
};

// Appends its tag to a shared text, to show the order of a chain.
struct PathTagBody : PathChainBody {
    PathTagBody(std::string* out, char tag) : out(out), tag(tag) {}
    void Invoke() override { *out += tag; }
    std::string* out;
    char tag;
};

constexpr uint32_t kGroupA = 0x07000001u, kGroupB = 0x07000002u;
constexpr uint32_t kNode0 = 0x08000001u, kNode1 = 0x08000002u;

// The conversation action makes the path-group manager among its child managers; the manager puts itself on
// the action's talk-ended chain then and takes itself off when it goes.
TEST(PathGroupTalkChain, TheConversationsOwnGroupManagerListensForTheTalksEnd) {
    // There is no fixture here, since its SetUp makes a group manager of its own and the one under
    // test must come from the conversation.
    CActionManager manager;
    g_pActionManager = &manager;
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    CActWandererPathGroupManager* groups = GetPathGroupManager();
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(talk->m_talkEndedChain.size(), 1u);
    EXPECT_EQ(talk->m_talkEndedChain[0].context, groups);
    // The conversation outlives its child here, so its chain can still be read; an entry left
    // behind would point at a destroyed manager.
    groups->DestroyNow();
    EXPECT_TRUE(talk->m_talkEndedChain.empty());
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace

TEST_F(PathWorldTest, RecordsBuildGroupsNodesAndEdges) {
    GroupRecord(kGroupA, {"grp_model", 25, 0});
    NodeRecord(kNode0, {{0, 0, 0}, kGroupA, 300});
    NodeRecord(kNode1, {{10, 0, 0}, kGroupA, 300});
    // The stored widths 150 and 50 are hundredths and read back as 1.5 and 0.5. The node radius of
    // 3.0 matches neither, so a width taken from a node would show.
    EdgeRecord(0x09000001u, {kGroupA, 0x00010000u, 4, "", kNode0, kNode1, 150, 50});
    // This edge joins the same nodes the other way round and names its own model, which it keeps,
    // where the first edge takes the group's.
    EdgeRecord(0x09000002u, {kGroupA, 0x04000000u, 4, "edge_model", kNode1, kNode0, 0, 0});
    const std::vector<Entity*> made = Load();
    auto* g = dynamic_cast<PathGroup*>(made[0]);
    auto* n0 = dynamic_cast<PathNode*>(made[1]);
    auto* e = dynamic_cast<PathEdge*>(made[3]);
    auto* e2 = dynamic_cast<PathEdge*>(made[4]);
    ASSERT_TRUE(g && n0 && e && e2);
    EXPECT_EQ(g->m_kind, 0);
    EXPECT_FLOAT_EQ(g->m_density, 2.5f);
    EXPECT_STREQ(g->m_modelName, "grp_model");
    EXPECT_STREQ(g->GetName(), "PathGroup");
    EXPECT_FLOAT_EQ(n0->m_radius, 3.0f);
    EXPECT_EQ(n0->m_searchState, 0);
    EXPECT_EQ(n0->m_group, g);
    // Widths from the record, whatever the node radii; density 2.5 x 0.001 x 4.
    EXPECT_FLOAT_EQ(e->GetEndWidth(0), 1.5f);
    EXPECT_FLOAT_EQ(e->GetEndWidth(1), 0.5f);
    EXPECT_NEAR(e->m_density, 0.01f, 1e-7);
    EXPECT_NEAR(e->m_capacity, 0.01f * 20.0f, 1e-6);
    EXPECT_FLOAT_EQ(e->m_generatorValue, 0.1f);
    EXPECT_STREQ(e->m_modelName, "grp_model");
    EXPECT_STREQ(e2->m_modelName, "edge_model");
    EXPECT_EQ(e->m_derivedFlags, kPathEdgeNoSpreadUnderMission);
    EXPECT_EQ(e2->m_derivedFlags, kPathEdgeNoWalkers | kPathEdgeNeverCut);
    EXPECT_EQ(e->m_group, g);
    EXPECT_EQ(groups->GetDefaultGroup(), g);
    EXPECT_EQ(edges->Count(), 2u);
    EXPECT_EQ(nodes->Count(), 2u);
}

// A recorded create of an edge id refreshes that edge's capacity from its density; a recorded delete refreshes
// every edge; other kinds are left alone.
TEST_F(PathWorldTest, RecordedChangesRefreshTheEdgesCapacities) {
    GroupRecord(kGroupA, {"grp_model", 25, 0});
    NodeRecord(kNode0, {{0, 0, 0}, kGroupA, 300});
    NodeRecord(kNode1, {{10, 0, 0}, kGroupA, 300});
    EdgeRecord(0x09000001u, {kGroupA, 0, 4, "", kNode0, kNode1, 150, 50});
    EdgeRecord(0x09000002u, {kGroupA, 0, 4, "", kNode1, kNode0, 150, 50});
    const std::vector<Entity*> made = Load();
    auto* e = dynamic_cast<PathEdge*>(made[3]);
    auto* e2 = dynamic_cast<PathEdge*>(made[4]);
    ASSERT_TRUE(e && e2);
    const float full = e->m_density * e->m_area;
    ASSERT_GT(full, 0.0f);
    // Zeroing both capacities first makes each refresh visible as a return to density x area;
    // otherwise the values would already be right.
    e->RefreshCapacity(0);
    e2->RefreshCapacity(0);
    EntityManagementMethod* base = edges;
    base->OnRecordedCreate(0x08000001u, 1);  // not an edge id
    EXPECT_FLOAT_EQ(e->m_capacity, 0.0f);
    base->OnRecordedCreate(0x09000001u, 1);
    EXPECT_FLOAT_EQ(e->m_capacity, full);
    EXPECT_FLOAT_EQ(e2->m_capacity, 0.0f);
    base->OnRecordedDelete(1);
    EXPECT_FLOAT_EQ(e2->m_capacity, e2->m_density * e2->m_area);
}

TEST_F(PathWorldTest, DerivedFlagsFromRecordFlags) {
    struct Case {
        uint32_t record, derived;
    };
    // 0x00800000 and 0x01000000 both derive the no-walkers flag, 0x02000000 adds never-cut to it,
    // and the last two derive nothing, though the edge still keeps the raw record flags.
    const Case cases[] = {
        {0x00010000u, kPathEdgeNoSpreadUnderMission}, {0x00800000u, kPathEdgeNoWalkers},
        {0x01000000u, kPathEdgeNoWalkers},           {0x02000000u, kPathEdgeNoWalkers | kPathEdgeNeverCut},
        {0x20000000u, 0},                            {0x00000001u, 0},
    };
    GroupRecord(kGroupA, {"", 10, 0});
    NodeRecord(kNode0, {{0, 0, 0}, kGroupA, 50});
    NodeRecord(kNode1, {{10, 0, 0}, kGroupA, 50});
    uint32_t uid = 1;
    // The group and the two shared nodes are entries 0 to 2 of the result, so the edge of case i
    // is entry 3 + i.
    for (const Case& c : cases) EdgeRecord(0x09000000u | uid++, {kGroupA, c.record, 1, "", kNode0, kNode1, 50, 50});
    plat::os::message_box_control().clear();
    const std::vector<Entity*> made = Load();
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto* e = dynamic_cast<PathEdge*>(made[3 + i]);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->m_derivedFlags, cases[i].derived) << std::hex << cases[i].record;
        EXPECT_EQ(e->m_recordFlags, cases[i].record);
    }
    // Every edge after the first joins the same two nodes again: each is reported, and still built.
    EXPECT_EQ(plat::os::message_box_control().calls().size(), std::size(cases) - 1);
}

TEST_F(PathWorldTest, BadUidsCreateNothing) {
    GroupRecord(kGroupA, {"", 10, 0});
    NodeRecord(kNode0, {{0, 0, 0}, kGroupA, 50});
    NodeRecord(kNode1, {{0, 0, 0}, 0x07000099u, 50});       // no such group
    NodeRecord(0x08000003u, {{0, 0, 0}, kNode0, 50});        // names a node, not a group
    EdgeRecord(0x09000003u, {kGroupA, 0, 1, "", kNode0, 0x08000077u, 50, 50});  // a missing node
    EdgeRecord(0x09000004u, {kNode0, 0, 1, "", kNode0, kNode0, 50, 50});       // a node as the group
    plat::os::message_box_control().clear();
    const std::vector<Entity*> made = Load();
    EXPECT_NE(made[1], nullptr);
    EXPECT_EQ(made[2], nullptr);
    EXPECT_EQ(made[3], nullptr);
    EXPECT_EQ(made[4], nullptr);
    EXPECT_EQ(made[5], nullptr);
    const auto calls = plat::os::message_box_control().calls();
    // Only the edge with the missing node is reported; a bad group uid, on a node or an edge,
    // fails without a box.
    ASSERT_EQ(calls.size(), 1u);
    // The ids print as hex without a prefix. A node that was not found prints as 0 here, and the
    // id its record asked for is given separately as Node1uid.
    EXPECT_NE(calls[0].text.find("EdgeUID = 9000003\nNode0 = 8000001\nNode1 = 0\n"), std::string::npos);
    EXPECT_NE(calls[0].text.find("Node1uid = 8000077"), std::string::npos);
    EXPECT_EQ(calls[0].type, plat::os::kMbOk);
    EXPECT_EQ(edges->Count(), 0u);
}

// A model text that is there but empty names no model: a group keeps none, an edge takes its group's.
TEST_F(PathWorldTest, AnEmptyModelTextNamesNoModel) {
    GroupRecord(kGroupA, {"grp_model", 10, 0});
    GroupRecord(kGroupB, {"", 10, 1});
    NodeRecord(kNode0, {{0, 0, 0}, kGroupA, 50});
    NodeRecord(kNode1, {{10, 0, 0}, kGroupA, 50});
    EdgeRecord(0x09000001u, {kGroupA, 0, 1, "", kNode0, kNode1, 50, 50});
    const uint32_t empty = writer.AddReference(writer.AddText(""));
    // written[1] is kGroupB and written[4] is the edge; 0x14 and 0x1C are where their payloads
    // keep the model reference. The patch has to come before Load, which finishes the data and
    // fixes the references up.
    writer.Put32(written[1].header + test_support::kPlacementRecordHeaderSize + 0x14, empty);
    writer.Put32(written[4].header + test_support::kPlacementRecordHeaderSize + 0x1C, empty);
    const std::vector<Entity*> made = Load();
    auto* b = dynamic_cast<PathGroup*>(made[1]);
    auto* e = dynamic_cast<PathEdge*>(made[4]);
    ASSERT_TRUE(b && e);
    EXPECT_EQ(b->m_modelName, nullptr);
    ASSERT_NE(e->m_modelName, nullptr);
    EXPECT_STREQ(e->m_modelName, "grp_model");
}

// A node or edge record whose data ends inside its payload's last field creates nothing; with that byte it
// is built.
TEST_F(PathWorldTest, ARecordThatEndsInsideItsLastFieldCreatesNothing) {
    GroupRecord(kGroupA, {"", 10, 0});
    NodeRecord(kNode0, {{0, 0, 0}, kGroupA, 50});
    NodeRecord(kNode1, {{10, 0, 0}, kGroupA, 50});
    EdgeRecord(0x09000001u, {kGroupA, 0, 1, "", kNode0, kNode1, 50, 50});
    const std::vector<Entity*> made = Load();
    ASSERT_TRUE(made[2] != nullptr && made[3] != nullptr);
    // The same records are created again from records cut short, once their entities are gone.
    auto createFrom = [&](EntityManagementMethod* m, size_t index, size_t payloadBytes) {
        // The short record points at the data that Load already fixed up and changes only the
        // extent, so the outcome turns on the length alone.
        PlacementRecord record;
        record.header = data.data() + written[index].header;
        record.extent = test_support::kPlacementRecordHeaderSize + payloadBytes;
        Entity* e = m->CreateEntity(&record);
        if (e == nullptr) return false;
        e->SetPlacementRecord(nullptr);  // the record is this lambda's own
        EXPECT_EQ(m->DeleteEntity(e), 1);
        return true;
    };
    ASSERT_EQ(edges->DeleteEntity(made[3]), 1);
    // The edge payload is 0x2C bytes and its last byte is at offset 0x2B, so an extent of 0x2B
    // leaves off just that byte. The node's 0x19 and 0x1A work the same way.
    EXPECT_FALSE(createFrom(edges, 3, 0x2B)) << "an edge without its end-1 half-width's last byte";
    EXPECT_TRUE(createFrom(edges, 3, 0x2C)) << "an edge with all its fields";
    ASSERT_EQ(nodes->DeleteEntity(made[2]), 1);
    EXPECT_FALSE(createFrom(nodes, 2, 0x19)) << "a node without its radius's last byte";
    EXPECT_TRUE(createFrom(nodes, 2, 0x1A)) << "a node with its radius";
}

TEST_F(PathWorldTest, GraphReadyAndGoneFireOnTheFirstAndLastStreetGroup) {
    int ready = 0, gone = 0;
    uint64_t listedAtReady = 0, listedAtGone = 0;
    groups->AddGraphReadyHandler(new PathCountingBody(&ready, groups, &listedAtReady));
    groups->AddGraphGoneHandler(new PathCountingBody(&gone, groups, &listedAtGone));
    GroupRecord(kGroupA, {"", 10, 0});
    GroupRecord(kGroupB, {"", 10, 0});
    GroupRecord(0x07000003u, {"", 10, 1});
    GroupRecord(0x07000004u, {"", 10, 2});
    // Kinds 0 to 2 are accepted and 7, 3 and -1 are refused; 3 and -1 are the values just outside
    // the range at either end.
    GroupRecord(0x07000005u, {"", 10, 7});  // no such kind
    GroupRecord(0x07000006u, {"", 10, 3});
    GroupRecord(0x07000007u, {"", 10, -1});
    const std::vector<Entity*> made = Load();
    EXPECT_EQ(made[4], nullptr);
    EXPECT_EQ(made[5], nullptr);
    EXPECT_EQ(made[6], nullptr);
    EXPECT_EQ(ready, 1);
    // The list already holds the group when the ready chain runs, so a handler can look it up. The
    // second kind 0 group does not run the chain again.
    EXPECT_EQ(listedAtReady, 1u);
    EXPECT_EQ(groups->DeleteEntity(made[0]), 1);
    EXPECT_EQ(gone, 0);
    // The refusal leaves the group with the fixture, which deletes it in TearDown.
    EXPECT_EQ(groups->DeleteEntity(MakeGroup(-1)), 0);  // not one of the manager's
    EXPECT_EQ(groups->DeleteEntity(made[1]), 1);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(listedAtGone, 1u);  // fired before the group left its list
    EXPECT_EQ(groups->DeleteAllEntities(), 2);
    EXPECT_EQ(gone, 1);
}

TEST_F(PathWorldTest, ChainsRunOldestRegistrationFirst) {
    std::string order;
    groups->AddGraphReadyHandler(new PathTagBody(&order, 'a'));
    groups->AddGraphReadyHandler(new PathTagBody(&order, 'b'));
    groups->AddGraphReadyHandler(new PathTagBody(&order, 'c'));
    MakeGroup(0);
    EXPECT_EQ(order, "abc");
}

TEST_F(PathWorldTest, NodesRegisterWithTheFinderOfTheirGroupKind) {
    PathGroup* unregistered = MakeGroup(-1);
    PathGroup* shutter = MakeGroup(2);
    PathGroup* street = MakeGroup(0);
    PathNode* a = MakeNode(unregistered, 0, 0, 0);
    PathNode* b = MakeNode(shutter, 0, 0, 0);
    PathNode* c = MakeNode(street, 0, 0, 0);
    // A node's search state is -1 while no finder has it and 0 once it is in a finder's list 0.
    // Kind 0 leads to the path finder and kind 2 to the shutter finder.
    EXPECT_EQ(a->m_searchState, -1);
    EXPECT_EQ(b->m_searchState, 0);
    EXPECT_EQ(c->m_searchState, 0);
    EXPECT_EQ(groups->GetShutterFinder().m_lists[0].Count(), 1u);
    EXPECT_EQ(groups->GetPathFinder().m_lists[0].Count(), 1u);
    groups->RegisterNode(0, c);  // registered already: nothing changes
    EXPECT_EQ(groups->GetPathFinder().m_lists[0].Count(), 1u);
    // Leaving the group also takes the node off the finder's list, so the finder keeps no pointer
    // to a node outside the graph.
    street->RemoveNode(c);
    unregistered->RemoveNode(a);  // state -1: nothing to leave
    EXPECT_EQ(c->m_searchState, -1);
    EXPECT_EQ(groups->GetPathFinder().m_lists[0].Count(), 0u);
}

TEST_F(PathWorldTest, DeletingRecordsInAnyManagerOrderLeavesNoDanglingLinks) {
    GroupRecord(kGroupA, {"", 10, 0});
    NodeRecord(kNode0, {{0, 0, 0}, kGroupA, 50});
    NodeRecord(kNode1, {{10, 0, 0}, kGroupA, 50});
    EdgeRecord(0x09000001u, {kGroupA, 0, 1, "", kNode0, kNode1, 50, 50});
    const std::vector<Entity*> made = Load();
    auto* n1 = dynamic_cast<PathNode*>(made[2]);
    // Groups first, then nodes: the edge forgets both before it goes.
    EXPECT_EQ(groups->DeleteAllEntities(), 1);
    EXPECT_EQ(n1->m_group, nullptr);
    EXPECT_EQ(nodes->DeleteAllEntities(), 2);
    // The edge still counts after losing its group and both nodes: those deletions only cut its
    // links, and its own manager deletes it.
    EXPECT_EQ(edges->DeleteAllEntities(), 1);
}

TEST_F(PathWorldTest, ClosedEdgesReopenWithTheirCapacity) {
    PathGroup* g = MakeGroup();
    PathEdge* e = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 10, 0, 0));
    e->m_density = 0.5f;
    // The list holds 48 entries and does not turn duplicates away, so one edge can fill it; the
    // 49th entry is refused.
    for (int i = 0; i < 48; ++i) EXPECT_TRUE(groups->AddClosedEdge(e));
    EXPECT_FALSE(groups->AddClosedEdge(e));
    e->m_derivedFlags |= kPathEdgeClosed;
    // The capacity goes to 0 here, so reopening has to bring back 0.5 x 10 = 5, where the area is
    // (0.5 + 0.5) x 10.
    e->RefreshCapacity(0);
    groups->OnTalkEnded();
    EXPECT_EQ(groups->ClosedEdgeCount(), 0u);
    EXPECT_FALSE(e->IsClosed());
    EXPECT_FLOAT_EQ(e->m_capacity, 0.5f * 10.0f);
    groups->AddClosedEdge(e);
    DeleteEdge(e);  // an edge deleted while closed leaves the list
    EXPECT_EQ(groups->ClosedEdgeCount(), 0u);
    // With the list empty there is nothing to reopen; an entry left over from the deleted edge
    // would be used after it was freed.
    groups->ReopenClosedEdges();
}

TEST_F(PathWorldTest, TheWandererManagerFollowsTheStreetGraph) {
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    ASSERT_NE(groups->m_graphReady, nullptr);
    ASSERT_NE(groups->m_graphGone, nullptr);
    EXPECT_EQ(groups->m_graphReady->Target(), wanderers);
    EXPECT_EQ(groups->m_graphGone->Target(), wanderers);
    PathGroup* g = MakeGroup(0);  // builds the spare stock
    groups->RemoveGroup(g);        // sends it away
    // The destructor has to take both handlers off, or the next first kind 0 group would call into
    // a deleted manager.
    delete wanderers;
    EXPECT_EQ(groups->m_graphReady, nullptr);
    EXPECT_EQ(groups->m_graphGone, nullptr);
}

TEST_F(PathWorldTest, TheGroupManagerDrawsInTheDebugPassWithoutAVisibleNode) {
    groups->CreateDrawNode();
    CDrawBase* node = groups->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), kPathGroupDrawPassMask);
    EXPECT_EQ(node->GetVisible(), nullptr);
}
