// The stage's path graph from its placement file: the file and its strings as stored go through the
// conversation action's conversions and database build, the placement set made from the database, and the
// three path managers, which build groups, nodes and edges from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/stage_placement.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/stage_placement_writer.h"

namespace {
namespace stage_placement_test {

using zelk_test::PathEdgeRecordSpec;
using zelk_test::PathGroupRecordSpec;
using zelk_test::PathNodeRecordSpec;
using zelk_test::StagePlacementSpec;

// A street of three nodes in a row joined by two edges, in one street group.
StagePlacementSpec Street() {
    StagePlacementSpec s;
    PathGroupRecordSpec g;
    g.number = 1;
    g.model = "wdr_street";
    g.densityTimesTen = 25;
    s.groups = {g};
    const float xs[3] = {-10.0f, 0.0f, 10.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        PathNodeRecordSpec n;
        n.number = 1 + i;
        n.position[0] = xs[i];
        n.position[2] = 5.0f;
        n.group = 1;
        n.radiusHundredths = uint16_t(100 + 50 * i);
        n.name = i == 1 ? "corner" : "";
        s.nodes.push_back(n);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        PathEdgeRecordSpec e;
        e.number = 1 + i;
        e.group = 1;
        e.node0 = 1 + i;
        e.node1 = 2 + i;
        e.halfWidth0 = 150;
        e.halfWidth1 = uint16_t(200 + 100 * i);
        e.flags = i == 1 ? 0x00010000u : 0;
        e.model = i == 1 ? "wdr_side" : "";
        s.edges.push_back(e);
    }
    s.strings = {"unused"};
    return s;
}

class StagePlacementTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        cccc->m_placementSet = nullptr;  // the stage's own set takes its place
        groups = new CActWandererPathGroupManager(kPathGroupManagerActionId, 11, 6, kActionNoParent);
        nodes = new CActWandererPathNodeManager(kPathNodeManagerActionId, 11, 6, kActionNoParent);
        edges = new CActWandererPathEdgeManager(kPathEdgeManagerActionId, 11, 6, kActionNoParent);
    }
    void TearDown() override {
        cccc->FreeTalkDb();
        EntityWorldTest::TearDown();
    }

    // Loads the files as the conversation action does and builds its database; false when a file is refused.
    bool Load(const zelk_test::StagePlacementFiles& files) {
        strings.assign(files.strings.begin(), files.strings.end());
        placement.assign(files.placement.begin(), files.placement.end());
        if (!ConvertCCCDisposeString(strings.data(), strings.size())) return false;
        cccc->StoreDisposeStrings(reinterpret_cast<SCCCDisposeString*>(strings.data()));
        if (!ConvertCCCDispose(placement.data(), placement.size())) return false;
        if (!cccc->TakePlacement(placement.data(), placement.size())) return false;
        for (int32_t step = 1; step <= 4; ++step) TalkDbBuildStep(*cccc, step);
        cccc->talkDbReady = 1;
        cccc->talksEnabled = 1;
        cccc->talkDbDirty = 1;
        return true;
    }
    // One frame of the conversation action's placement work and of the managers that create from it.
    void Frame() {
        ReevaluateTalkDb(*cccc);
        SyncStagePlacement(*cccc);
        // Each manager's own update makes what the set wants of its kind.
        for (CActionBase* m : {static_cast<CActionBase*>(groups), static_cast<CActionBase*>(nodes), static_cast<CActionBase*>(edges)})
            m->Update();
        SyncStagePlacement(*cccc);
    }
    PathNode* Node(uint32_t number) {
        return dynamic_cast<PathNode*>(g_pEntityManager->FindById(zelk_test::path_record_id(8, number)));
    }
    PathEdge* Edge(uint32_t number) {
        return dynamic_cast<PathEdge*>(g_pEntityManager->FindById(zelk_test::path_record_id(9, number)));
    }

    CActWandererPathGroupManager* groups = nullptr;
    CActWandererPathNodeManager* nodes = nullptr;
    CActWandererPathEdgeManager* edges = nullptr;
    std::vector<uint8_t> strings, placement;
};

}  // namespace stage_placement_test
}  // namespace

using stage_placement_test::StagePlacementTest;

TEST_F(StagePlacementTest, AWrittenStreetComesBackAsTheGraphItDescribes) {
    ASSERT_TRUE(Load(zelk_test::write_stage_placement(stage_placement_test::Street())));
    Frame();
    ASSERT_NE(GetActivePlacementSet(), nullptr);
    PathGroup* group = groups->GetDefaultGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_kind, 0);
    EXPECT_FLOAT_EQ(group->m_density, 2.5f);
    ASSERT_NE(group->m_modelName, nullptr);
    EXPECT_STREQ(group->m_modelName, "wdr_street");
    // The nodes come in the frame their group exists, the edges once their nodes do.
    EXPECT_EQ(nodes->Count(), 3u);
    Frame();
    ASSERT_EQ(edges->Count(), 2u);
    EXPECT_EQ(group->m_nodes.Count(), 3u);
    EXPECT_EQ(group->m_edges.Count(), 2u);
    for (uint32_t i = 0; i < 3; ++i) {
        PathNode* n = Node(1 + i);
        ASSERT_NE(n, nullptr) << i;
        EXPECT_FLOAT_EQ(n->Position().x, -10.0f + 10.0f * float(i));
        EXPECT_FLOAT_EQ(n->Position().z, 5.0f);
        EXPECT_FLOAT_EQ(n->m_radius, 1.0f + 0.5f * float(i));
    }
    PathEdge* first = Edge(1);
    PathEdge* second = Edge(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetEndNode(0), Node(1));
    EXPECT_EQ(first->GetEndNode(1), Node(2));
    EXPECT_EQ(second->GetEndNode(1), Node(3));
    EXPECT_FLOAT_EQ(second->GetEndWidth(0), 1.5f);
    EXPECT_FLOAT_EQ(second->GetEndWidth(1), 3.0f);
    EXPECT_NE(second->m_derivedFlags & kPathEdgeNoSpreadUnderMission, 0u);
    EXPECT_EQ(first->m_derivedFlags & kPathEdgeNoSpreadUnderMission, 0u);
    ASSERT_NE(first->m_modelName, nullptr);
    EXPECT_STREQ(first->m_modelName, "wdr_street") << "an edge without a model takes its group's";
    ASSERT_NE(second->m_modelName, nullptr);
    EXPECT_STREQ(second->m_modelName, "wdr_side");
    // The managers' work reached the database: every person exists (list 2), filed as talk kind 2 (list 11).
    WandererTalkEntry* edgeEntry = FindTalkEntryById(cccc->talkDb, zelk_test::path_record_id(9, 2));
    ASSERT_NE(edgeEntry, nullptr);
    EXPECT_EQ(edgeEntry->List(0), 2u);
    EXPECT_EQ(edgeEntry->List(1), 11u);
    EXPECT_EQ(cccc->talkDb->Count(2), 6u);
}

TEST_F(StagePlacementTest, WhatTheDatabaseNoLongerWantsIsDeletedByItsManager) {
    ASSERT_TRUE(Load(zelk_test::write_stage_placement(stage_placement_test::Street())));
    Frame();
    Frame();
    ASSERT_EQ(edges->Count(), 2u);
    WandererTalkEntry* entry = FindTalkEntryById(cccc->talkDb, zelk_test::path_record_id(9, 1));
    ASSERT_NE(entry, nullptr);
    cccc->talkDb->Move(entry, 3);  // the person exists but is no longer wanted
    cccc->ApplyPlacementChanges30();
    EXPECT_EQ(edges->Count(), 1u);
    EXPECT_EQ(Edge(1), nullptr);
    EXPECT_NE(Edge(2), nullptr);
    EXPECT_EQ(entry->List(0), 4u) << "the deletion files the entry as returned";
    EXPECT_EQ(entry->List(1), 8u);
}

// A random-encounter member (bit 7 of the entry's kind byte) is kept only while available: deleted while it is
// not, its record is retired rather than filed for creation again.
TEST_F(StagePlacementTest, AnUnavailableEncounterMemberIsRetiredWhenDeleted) {
    struct Case {
        bool member;
        uint32_t list;
    };
    for (const Case c : {Case{false, 4u}, Case{true, 5u}}) {
        ASSERT_TRUE(Load(zelk_test::write_stage_placement(stage_placement_test::Street())));
        Frame();
        Frame();
        ASSERT_EQ(edges->Count(), 2u);
        WandererTalkEntry* entry = FindTalkEntryById(cccc->talkDb, zelk_test::path_record_id(9, 1));
        ASSERT_NE(entry, nullptr);
        if (c.member) entry->modeAndKind |= 0x80;
        entry->masks = 0;  // no time of day suits it
        cccc->talkDb->Move(entry, 3);
        cccc->ApplyPlacementChanges30();
        EXPECT_EQ(Edge(1), nullptr) << c.member;
        EXPECT_EQ(entry->List(0), c.list) << c.member;
        edges->DeleteAllEntities();
        nodes->DeleteAllEntities();
        groups->DeleteAllEntities();
        cccc->FreeTalkDb();
    }
}

TEST_F(StagePlacementTest, ABadBlockPlacesNothingWhileTheRestOfTheStreetStands) {
    struct Case {
        const char* what;
        uint32_t record;  // the placement id whose block is spoiled
        size_t field;
        uint32_t value;  // stored big-endian there
        uint64_t nodesLeft, edgesLeft;
    };
    const Case cases[] = {
        // Node 3's name names string 99 of a table of four: its block is refused, and edge 2 has no end.
        {"a name past the string table", zelk_test::path_record_id(8, 3), 0x14, 99, 2, 1},
        // The group's parameter words said to lie far beyond the file: no group, so no node and no edge.
        {"parameter words outside the file", zelk_test::path_record_id(7, 1), 0x24, 0x7FFFFF00u, 0, 0},
        // An edge naming a node that is not placed: that edge alone is missing.
        {"an edge to a missing node", zelk_test::path_record_id(9, 1), 0x24, zelk_test::path_record_id(8, 9), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zelk_test::StagePlacementSpec spec = stage_placement_test::Street();
        std::vector<std::string> strings = spec.strings;
        std::vector<zelk_test::PlacementRecordSpec> records = zelk_test::stage_placement_records(spec, &strings);
        for (zelk_test::PlacementRecordSpec& r : records)
            if (r.id == c.record) zelk_test::ccc_put_be32(r.params, c.field, c.value);
        ASSERT_TRUE(Load({zelk_test::write_pac_placement(records), zelk_test::write_dispose_string(strings)}));
        Frame();
        Frame();
        EXPECT_EQ(nodes->Count(), c.nodesLeft);
        EXPECT_EQ(edges->Count(), c.edgesLeft);
        edges->DeleteAllEntities();
        nodes->DeleteAllEntities();
        groups->DeleteAllEntities();
        cccc->FreeTalkDb();
    }
}

// A block two records share is turned once: when it is refused, the second record is refused with it
// rather than placing from a block still in file order.
TEST(StagePlacementImage, ARecordSharingARefusedBlockIsRefusedToo) {
    const zelk_test::StagePlacementSpec spec = stage_placement_test::Street();
    std::vector<std::string> strings = spec.strings;
    std::vector<zelk_test::PlacementRecordSpec> records = zelk_test::stage_placement_records(spec, &strings);
    const uint32_t spoiled = zelk_test::path_record_id(8, 3), sharer = zelk_test::path_record_id(8, 2);
    for (zelk_test::PlacementRecordSpec& r : records)
        if (r.id == spoiled) zelk_test::ccc_put_be32(r.params, 0x14, 99);  // a name past the string table
    const std::string placement = zelk_test::write_pac_placement(records);
    const std::string stringFile = zelk_test::write_dispose_string(strings);
    std::vector<uint8_t> image(placement.begin(), placement.end());
    std::vector<uint8_t> text(stringFile.begin(), stringFile.end());
    ASSERT_TRUE(ConvertCCCDispose(image.data(), image.size()));
    ASSERT_TRUE(ConvertCCCDisposeString(text.data(), text.size()));
    const auto* file = reinterpret_cast<const SCCCDispose*>(image.data());
    // The record table: 16 bytes a record, the id first and the block's self-relative offset at 8.
    int32_t tableRel;
    std::memcpy(&tableRel, image.data() + 4, 4);
    const size_t table = 4 + size_t(tableRel);
    size_t spoiledAt = 0, sharerAt = 0;
    uint32_t spoiledIndex = 0, sharerIndex = 0;
    for (uint32_t i = 0; i < file->recordCount; ++i) {
        uint32_t id;
        std::memcpy(&id, image.data() + table + 16 * i, 4);
        if (id == spoiled) spoiledAt = table + 16 * i, spoiledIndex = i;
        if (id == sharer) sharerAt = table + 16 * i, sharerIndex = i;
    }
    ASSERT_NE(spoiledAt, 0u);
    ASSERT_NE(sharerAt, 0u);
    int32_t rel;
    std::memcpy(&rel, image.data() + spoiledAt + 8, 4);
    const int32_t shared = int32_t(int64_t(spoiledAt) + 8 + rel - int64_t(sharerAt) - 8);
    std::memcpy(image.data() + sharerAt + 8, &shared, 4);
    StagePlacementImage copy;
    ASSERT_TRUE(CopyStagePlacementImage(file, image.size(), reinterpret_cast<const SCCCDisposeString*>(text.data()), &copy));
    EXPECT_EQ(copy.usable[spoiledIndex], 0);
    EXPECT_EQ(copy.usable[sharerIndex], 0);
}

TEST(StagePlacementImage, AFileWhoseRecordTableRunsPastItsEndIsRefused) {
    const zelk_test::StagePlacementFiles files = zelk_test::write_stage_placement(stage_placement_test::Street());
    std::vector<uint8_t> image(files.placement.begin(), files.placement.end());
    ASSERT_TRUE(ConvertCCCDispose(image.data(), image.size()));
    StagePlacementImage copy;
    EXPECT_TRUE(CopyStagePlacementImage(reinterpret_cast<const SCCCDispose*>(image.data()), image.size(), nullptr, &copy));
    // The same image said to hold more records than its bytes do.
    reinterpret_cast<SCCCDispose*>(image.data())->recordCount = 0x7FFF;
    EXPECT_FALSE(CopyStagePlacementImage(reinterpret_cast<const SCCCDispose*>(image.data()), image.size(), nullptr, &copy));
    EXPECT_TRUE(copy.bytes.empty());
    EXPECT_FALSE(CopyStagePlacementImage(reinterpret_cast<const SCCCDispose*>(image.data()), 4, nullptr, &copy));
}

TEST_F(StagePlacementTest, TheConversationActionsFramesKeepTheSetAndTheDatabaseInStep) {
    ASSERT_TRUE(Load(zelk_test::write_stage_placement(stage_placement_test::Street())));
    cccc->state = kCCCCStateBuilt;
    // Built, talks enabled: the action's next frame goes to its talk state and hands over the set.
    cccc->Update();
    ASSERT_EQ(cccc->state, kCCCCStateReady);
    ASSERT_NE(GetActivePlacementSet(), nullptr);
    // The talk pass of the following frame wants every path record; the managers make them in their frames.
    for (int32_t frame = 0; frame < 3; ++frame) {
        cccc->Update();
        for (CActionBase* m : {static_cast<CActionBase*>(groups), static_cast<CActionBase*>(nodes), static_cast<CActionBase*>(edges)})
            m->Update();
    }
    EXPECT_EQ(edges->Count(), 2u);
    // The action's next frame takes the managers' moves into its database.
    cccc->Update();
    WandererTalkEntry* node = FindTalkEntryById(cccc->talkDb, zelk_test::path_record_id(8, 2));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->List(0), 2u);
    // The database going away takes the set with it; what was made from its records forgets them.
    PathEdge* edge = Edge(1);
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(edge->GetPlacementRecord(), nullptr);
    cccc->FreeTalkDb();
    EXPECT_EQ(GetStagePlacement(), nullptr);
    EXPECT_EQ(GetActivePlacementSet(), nullptr);
    EXPECT_EQ(edge->GetPlacementRecord(), nullptr);
}

// An encounter point (kind 12) has the generic block: the stage placement copy takes it, its possible
// leaders (its parameter words) in machine order; a block laid out as a group's is refused.
TEST(StagePlacementImage, AnEncounterPointsGenericBlockIsTakenWithItsLeadersInMachineOrder) {
    zelk_test::PlacementRecordSpec point;
    point.id = 0x0C000300;
    point.group = true;
    point.members = {1, 2};
    zelk_test::PlacementRecordSpec person;
    person.id = 0x00000301;
    zelk_test::PlacementRecordSpec groupLaidOut;  // chance, drop, count and a file offset from byte 16
    groupLaidOut.id = 0x0C000301;
    groupLaidOut.params = std::string(24, '\0');
    groupLaidOut.params[16] = char(100);
    zelk_test::ccc_put_be16(groupLaidOut.params, 18, 1);
    zelk_test::ccc_put_be32(groupLaidOut.params, 20, 8);
    const std::string placement = zelk_test::write_pac_placement({point, person, groupLaidOut});
    std::vector<uint8_t> image(placement.begin(), placement.end());
    ASSERT_TRUE(ConvertCCCDispose(image.data(), image.size()));
    StagePlacementImage copy;
    ASSERT_TRUE(CopyStagePlacementImage(reinterpret_cast<const SCCCDispose*>(image.data()), image.size(), nullptr, &copy));
    ASSERT_EQ(copy.usable.size(), 3u);
    EXPECT_EQ(copy.usable[0], 1) << "the point's block is converted";
    EXPECT_EQ(copy.usable[1], 1);
    EXPECT_EQ(copy.usable[2], 0) << "a group's layout is no encounter point's";
    int32_t rel;
    std::memcpy(&rel, copy.bytes.data() + copy.recordAt[0] + 8, 4);
    const size_t block = copy.recordAt[0] + 8 + size_t(rel);
    uint32_t leaders[2];
    std::memcpy(leaders, copy.bytes.data() + block + 0x34, sizeof leaders);
    EXPECT_EQ(leaders[0], 1u);
    EXPECT_EQ(leaders[1], 2u);
}

namespace {
namespace stage_placement_test {

constexpr uint32_t kInvisibleRecord = 0x01000001u;

// The street's placement image (and one record of a kind without a layout beyond the header) as the conversation action holds it once converted, with its strings.
struct ConvertedStreet {
    std::vector<uint8_t> image, text;
    size_t table = 0;
    ConvertedStreet() {
        StagePlacementSpec spec = Street();
        zelk_test::PlacementRecordSpec invisible;  // a kind whose block is its header alone
        invisible.id = kInvisibleRecord;
        invisible.params = std::string(16, '\x01');
        spec.others = {invisible};
        const zelk_test::StagePlacementFiles files = zelk_test::write_stage_placement(spec);
        image.assign(files.placement.begin(), files.placement.end());
        text.assign(files.strings.begin(), files.strings.end());
        EXPECT_TRUE(ConvertCCCDispose(image.data(), image.size()));
        EXPECT_TRUE(ConvertCCCDisposeString(text.data(), text.size()));
        int32_t rel;
        std::memcpy(&rel, image.data() + 4, 4);
        table = 4 + size_t(rel);
    }
    const SCCCDispose* File() const { return reinterpret_cast<const SCCCDispose*>(image.data()); }
    const SCCCDisposeString* Strings() const { return reinterpret_cast<const SCCCDisposeString*>(text.data()); }
    uint32_t Count() const { return File()->recordCount; }
    // Where record i's block lies, from the self-relative offset at its byte 8.
    size_t BlockOf(uint32_t i) const {
        int32_t rel;
        std::memcpy(&rel, image.data() + table + 16 * i + 8, 4);
        return table + 16 * i + 8 + size_t(int64_t(rel));
    }
    void SetBlock(uint32_t i, int64_t at) {
        const int32_t rel = int32_t(at - int64_t(table + 16 * i + 8));
        std::memcpy(image.data() + table + 16 * i + 8, &rel, 4);
    }
    uint32_t IndexOf(uint32_t id) const {
        for (uint32_t i = 0; i < Count(); ++i) {
            uint32_t at;
            std::memcpy(&at, image.data() + table + 16 * i, 4);
            if (at == id) return i;
        }
        ADD_FAILURE() << "no record " << std::hex << id;
        return 0;
    }
};

}  // namespace stage_placement_test
}  // namespace

// A good block two records share is turned once, so both read it in machine order.
TEST(StagePlacementImage, ABlockTwoRecordsShareIsTurnedOnce) {
    stage_placement_test::ConvertedStreet street;
    const uint32_t owner = street.IndexOf(zelk_test::path_record_id(8, 3));
    const uint32_t sharer = street.IndexOf(zelk_test::path_record_id(8, 2));
    street.SetBlock(sharer, int64_t(street.BlockOf(owner)));
    StagePlacementImage copy;
    ASSERT_TRUE(CopyStagePlacementImage(street.File(), street.image.size(), street.Strings(), &copy));
    for (uint32_t i : {owner, sharer}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy.usable[i], 1);
        int32_t rel;
        std::memcpy(&rel, copy.bytes.data() + copy.recordAt[i] + 8, 4);
        const uint8_t* block = copy.bytes.data() + copy.recordAt[i] + 8 + rel;
        float x;
        uint32_t group;
        uint16_t radius;
        std::memcpy(&x, block, 4);
        std::memcpy(&group, block + 0x10, 4);
        std::memcpy(&radius, block + 0x18, 2);
        EXPECT_FLOAT_EQ(x, 10.0f);  // node 3's
        EXPECT_EQ(group, zelk_test::path_record_id(7, 1));
        EXPECT_EQ(radius, 200);
    }
}

// A record whose block offset leaves the image (at its very end, or before its start) places nothing; the
// other records stay usable.
TEST(StagePlacementImage, ARecordWhoseBlockLeavesTheImagePlacesNothing) {
    struct Case {
        const char* what;
        int64_t at;  // where the block is said to lie; the image's size is added for the end
        bool fromEnd;
    };
    const Case cases[] = {
        {"a block at the image's end", 0, true},
        {"a block past the image's end", 64, true},
        {"a block before the image's start", -16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage_placement_test::ConvertedStreet street;
        const uint32_t spoiled = street.IndexOf(stage_placement_test::kInvisibleRecord);
        street.SetBlock(spoiled, c.at + (c.fromEnd ? int64_t(street.image.size()) : 0));
        StagePlacementImage copy;
        ASSERT_TRUE(CopyStagePlacementImage(street.File(), street.image.size(), street.Strings(), &copy));
        ASSERT_EQ(copy.usable.size(), street.Count());
        for (uint32_t i = 0; i < street.Count(); ++i) EXPECT_EQ(copy.usable[i], i == spoiled ? 0 : 1) << i;
    }
}

// An image that cannot hold its own header or record table is refused whole.
TEST(StagePlacementImage, AnImageThatCannotHoldItsRecordTableIsRefused) {
    struct Case {
        const char* what;
        size_t size;        // 0: the image's own
        int32_t countMore;  // records added to the count
        int64_t table;      // where the table is said to lie (-1: where it is)
        bool zeroCount;
    };
    stage_placement_test::ConvertedStreet street;
    const size_t room = (street.image.size() - street.table) / 16;
    const Case cases[] = {
        {"one record more than the table's room", 0, int32_t(room - street.Count()) + 1, -1, false},
        {"a table laid over the header", 0, 0, 0, false},
        {"an image shorter than its header, even with no records", 7, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage_placement_test::ConvertedStreet s;
        auto* file = reinterpret_cast<SCCCDispose*>(s.image.data());
        file->recordCount = uint16_t(c.zeroCount ? 0 : file->recordCount + c.countMore);
        if (c.table >= 0) file->recordOffset = int32_t(c.table - 4);
        StagePlacementImage copy;
        EXPECT_FALSE(CopyStagePlacementImage(s.File(), c.size != 0 ? c.size : s.image.size(), s.Strings(), &copy));
        EXPECT_TRUE(copy.bytes.empty());
    }
    // With exactly the table's room it is taken.
    auto* file = reinterpret_cast<SCCCDispose*>(street.image.data());
    file->recordCount = uint16_t(room);
    StagePlacementImage copy;
    EXPECT_TRUE(CopyStagePlacementImage(street.File(), street.image.size(), street.Strings(), &copy));
}
