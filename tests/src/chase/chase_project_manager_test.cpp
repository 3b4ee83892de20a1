#include "src/chase/chase_project_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_section_objects.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/file/file_chase.h"
#include "src/motion/human_motion.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/chase_section_writer.h"
#include "tests/support/fighter_slots.h"

namespace {

TEST(ChaseEntityNumberPool, LendsEveryNumberOnceAndRefusesWhenEmpty) {
    auto pool = std::make_unique<ChaseEntityNumberPool>();
    std::vector<bool> seen(kChasePoolNumbers, false);
    uint16_t n = 0;
    for (uint32_t i = 0; i < kChasePoolNumbers; ++i) {
        ASSERT_TRUE(pool->Take(&n));
        ASSERT_LT(n, kChasePoolNumbers);
        EXPECT_FALSE(seen[n]);
        seen[n] = true;
    }
    EXPECT_EQ(pool->InUse(), kChasePoolNumbers);
    EXPECT_FALSE(pool->Take(&n));
    pool->Give(17);
    pool->Give(17);  // a second return of one number is refused
    pool->Give(5000);
    EXPECT_EQ(pool->InUse(), kChasePoolNumbers - 1);
    ASSERT_TRUE(pool->Take(&n));
    EXPECT_EQ(n, 17);
}

TEST(ChaseSectionNames, KeywordsAndDifficultySuffixesChooseTheFiles) {
    struct Case {
        const char* name;
        int32_t kind;
        bool atNormal;
    };
    const Case cases[] = {
        {"c01_path_hard.bin", kChaseSectionPath, false},
        {"c01_path.bin", kChaseSectionPath, true},
        {"c01_path_normal.bin", kChaseSectionPath, true},
        {"c01_chaser_script.bin", kChaseSectionScript, true},  // the later keyword wins
        {"c01_arms_superhard.bin", kChaseSectionArm, false},
        {"c01_popup_easy.bin", kChaseSectionPopup, false},
        {"c01_other.bin", -1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChaseSectionKindOfName(c.name), c.kind) << c.name;
        EXPECT_EQ(ChaseSectionFitsDifficulty(c.name, 1), c.atNormal) << c.name;
    }
    EXPECT_TRUE(ChaseSectionFitsDifficulty("c01_path_hard.bin", 2));
}

TEST(ChaseProjectManager, FindsSectionsByTheNameLessItsTailAndRefusesDuplicatesAndASeventeenth) {
    CChaseProjectManager manager;
    EXPECT_TRUE(manager.AreAllLoaded());
    EXPECT_TRUE(manager.AreAllReady());
    // A name whose path would not fit is not cut down to another file's name: nothing is loaded.
    manager.LoadSection((std::string(300, 'a') + "_path.bin").c_str());
    EXPECT_EQ(manager.GetSectionCount(), 0u);
    ASSERT_TRUE(manager.AddSection(CreateChaseProjectSection(kChaseSectionPath, "data/chase/projects/abc_path.bin")));
    EXPECT_EQ(manager.FindSection("abcdef"), manager.GetSection(0));  // the first three letters
    EXPECT_EQ(manager.FindSection("abd_path.bin"), nullptr);
    EXPECT_EQ(manager.FindSection("abc_path_xyz"), nullptr);  // differs in the last character compared
    EXPECT_EQ(manager.FindSection("ab"), nullptr);  // shorter than its tail
    EXPECT_EQ(manager.FindSection(nullptr), nullptr);
    // The duplicate and the seventeenth are destroyed (the leak check of the sanitized build sees it).
    EXPECT_FALSE(manager.AddSection(CreateChaseProjectSection(kChaseSectionArm, "data/chase/projects/abc_path.bin")));
    for (int i = 1; i < 16; ++i) {
        const std::string name = "data/chase/projects/s" + std::to_string(100 + i) + "_arms.bin";
        EXPECT_TRUE(manager.AddSection(CreateChaseProjectSection(kChaseSectionArm, name.c_str()))) << i;
    }
    EXPECT_FALSE(manager.AddSection(CreateChaseProjectSection(kChaseSectionArm, "data/chase/projects/zzz_arms.bin")));
    EXPECT_EQ(manager.GetSectionCount(), kChaseMaxSections);
    EXPECT_FALSE(manager.AddSection(nullptr));
}

// The project loads through the table, the file manager and the section files, the way the chase does.
class ChaseProjectLoad : public table_test::Tables {
protected:
    void SetUp() override {
        Tables::SetUp();
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.file(""));
        savedDifficulty = g_gameDifficultyStandIn;
    }
    void TearDown() override {
        std::filesystem::current_path(saved);
        g_gameDifficultyStandIn = savedDifficulty;
        delete g_pFileChaseProjectTable;
        g_pFileChaseProjectTable = nullptr;
        Tables::TearDown();
    }
    void WriteSection(const std::string& name, const zelk_test::ChaseSectionWriter& w) {
        const std::vector<uint8_t> bytes = w.Build(true);
        dir.write("data/chase/projects/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // A project table whose one project is the chaser section `file` with two chasers (records a and b, fighter
    // ids idA and idB), loaded, linked and placed by the manager: the fighter manager must stand already.
    void PlaceTwoChasers(CChaseProjectManager& manager, const char* file, uint32_t a, uint32_t b, uint32_t idA,
                         uint32_t idB) {
        using zelk_test::bin_term;
        std::vector<std::vector<std::string>> rows = {{"", file}};
        auto columns = zelk_test::bin_text_grid(rows, 2);
        columns[0] = zelk_test::bin_conditions({{bin_term(0, table_test::kAlways, false)}});
        const std::string table = dir.write("data/boot/chase_project_table.bin", zelk_test::write_bin_table(columns, 1, true));
        g_pFileChaseProjectTable = new CFileChaseProjectTable(table.c_str(), 2u, 1u);
        Pump();
        zelk_test::ChaseSectionWriter chasers;
        chasers.Chaser(a, {1, 0, 2, 0}, "Tester", "c_am_runner", 170, 0, 0, 0x4000, idA, "tester")
            .Chaser(b, {3, 0, 4, 0}, "Tester two", "c_am_runner", 175, 0, 0, 0x8000, idB, "tester2");
        WriteSection(file, chasers);
        manager.LoadProjects();
        Pump();
        ASSERT_TRUE(manager.AreAllLoaded());
        manager.LinkSections();
        manager.PlaceAll();
    }
    std::filesystem::path saved;
    uint8_t savedDifficulty = 1;
};

TEST_F(ChaseProjectLoad, LoadsTheHoldingRowsOfTheDifficultyAndLinksThem) {
    using zelk_test::bin_conditions;
    using zelk_test::bin_term;
    std::vector<std::vector<std::string>> rows = {
        {"", "c1_path_normal.bin"}, {"", "c1_path_hard.bin"}, {"", "c1_script.bin"}, {"", "c1_walker.bin"},
        {"", "c1_arms.bin"}, {"", "c1_nothing.bin"}};
    auto columns = zelk_test::bin_text_grid(rows, 2);
    const auto always = bin_term(0, table_test::kAlways, false);
    columns[0] = bin_conditions({{always}, {always}, {always}, {}, {always}, {always}});
    const std::string table = dir.write("data/boot/chase_project_table.bin", zelk_test::write_bin_table(columns, 6, true));
    g_pFileChaseProjectTable = new CFileChaseProjectTable(table.c_str(), 2u, 1u);
    Pump();

    zelk_test::ChaseSectionWriter path, script, arms;
    path.Link("c1_script.bin").PathDefinition(1, 1, 0).PathPoint(5, {0, 0, 0, 1}, 1).PathPoint(6, {0, 0, 10, 1});
    script.Number(1);
    WriteSection("c1_path_normal.bin", path);
    WriteSection("c1_path_hard.bin", path);
    WriteSection("c1_script.bin", script);
    // c1_arms.bin is missing: its section loads empty.

    g_gameDifficultyStandIn = 1;
    CChaseProjectManager manager;
    manager.LoadProjects();
    ASSERT_EQ(manager.GetSectionCount(), 3u);  // no hard path, no row with an empty condition, no keyword
    EXPECT_STREQ(manager.GetSection(0)->GetName(), "c1_path_normal.bin");
    Pump();
    ASSERT_TRUE(manager.AreAllLoaded());
    manager.LinkSections();
    EXPECT_EQ(manager.GetSection(0)->linked, manager.GetSection(1));
    manager.PlaceAll();
    manager.BuildAll();
    EXPECT_TRUE(manager.IsBuilt());
    EXPECT_TRUE(manager.AreAllReady());
    EXPECT_EQ(manager.GetRandomStartNodeId(), 5u);
    auto* graph = dynamic_cast<CFileChaseProjectPath*>(manager.GetSection(0));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->GetGroup(), nullptr);
    EXPECT_EQ(graph->GetGroup()->m_nodes.Count(), 2u);
    EXPECT_EQ(manager.FindChaserRecord(5), nullptr);
}

// The chaser section asks the fighter manager for its chasers at Place, answers the fighter-facing queries by
// slot and id, waits for the fighters, and at Release takes back every chaser it asked for, also those whose
// creation is still queued.
TEST_F(ChaseProjectLoad, ChasersAreRequestedAtPlaceAndAllTakenBackAtRelease) {
    zelk_test::TestFighterSlots slots;
    CActionFighterManager* fighters = slots.Manager();
    CChaseProjectManager manager;
    PlaceTwoChasers(manager, "c2_chaser.bin", 0x11, 0x12, 0x07000005, 0x07000006);
    if (HasFatalFailure()) return;

    // The fighters' ids carry the chaser kind above the record number.
    const ChaserRecord* first = manager.FindChaserRecord(int32_t(kChaserEntityKind << 24 | 0x11));
    const ChaserRecord* second = manager.FindChaserRecord(int32_t(kChaserEntityKind << 24 | 0x12));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager.FindChaserRecord(0x11), first);
    ASSERT_GE(first->head.word3, 0);
    ASSERT_GE(second->head.word3, 0);
    EXPECT_NE(first->head.word3, second->head.word3);
    EXPECT_EQ(fighters->pendingMask, SlotBit(first->head.word3) | SlotBit(second->head.word3));
    EXPECT_EQ(manager.GetChaserEntityId(uint8_t(second->head.word3)), 0x07000006u);
    EXPECT_FALSE(manager.AreAllReady());  // the fighters are not made yet

    manager.ReleaseAll();
    EXPECT_EQ(fighters->pendingMask, 0u);  // no chaser turns up after the chase
    EXPECT_EQ(first->head.word3, -1);
    EXPECT_EQ(second->head.word3, -1);
    EXPECT_EQ(manager.GetChaserEntityId(0), 0u);
    manager.ReleaseAll();  // a second release finds nothing to do
    EXPECT_EQ(fighters->pendingMask, 0u);
}

// A chaser that is live when the chase ends has its motion stopped before the fighter manager takes it away;
// one still queued has no fighter and is only cancelled.
TEST_F(ChaseProjectLoad, ReleaseStopsALiveChasersMotionBeforeRemovingIt) {
    zelk_test::TestFighterSlots slots;
    CActionFighterManager* fighters = slots.Manager();
    CChaseProjectManager manager;
    PlaceTwoChasers(manager, "c3_chaser.bin", 0x21, 0x22, 0x07000007, 0x07000008);
    if (HasFatalFailure()) return;
    const ChaserRecord* live = manager.FindChaserRecord(0x21);
    const ChaserRecord* queued = manager.FindChaserRecord(0x22);
    ASSERT_NE(live, nullptr);
    ASSERT_NE(queued, nullptr);
    const int32_t slot = live->head.word3;
    ASSERT_GE(slot, 0);

    // The first chaser's creation has gone through: its fighter stands in the slot.
    fighters->RequestRemoval(slot);  // the queued record is taken, as the creation would take it
    Fighter chaser(FighterSpawnRecord{}, fighters);
    auto motion = std::make_unique<Motion::HumanMotion>(&chaser, 0);
    chaser.m_motion = motion.get();
    slots.Place(slot, &chaser, kRoleChaser);
    ASSERT_FALSE(motion->IsSuspended());

    manager.ReleaseAll();
    EXPECT_TRUE(motion->IsSuspended());
    EXPECT_EQ(live->head.word3, -1);
    EXPECT_EQ(queued->head.word3, -1);
    EXPECT_EQ(fighters->pendingMask, 0u);
    chaser.m_motion = nullptr;
    // The slots (and the fighter manager they made) go last, after the fighter that stands in one.
}

}  // namespace
