// The motion manager: the registered motion list and its limit, the per-frame passes by group and update
// pass, the motion data table with its holder bits and deferred releases, archive requests and their room,
// and the names it gives motions, data and archives.
#include "src/file/file_motion_set.h"
#include "src/motion/motion_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_thread.h"
#include "src/motion/entity_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_tables.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/action/action_dispose_manager.h"
#include "src/file/file_enemy_dispose.h"
#include "src/fighter/fighter_moves.h"
#include "src/mission/scenario_manager.h"
#include "src/motion/file_motion_set.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {

std::vector<std::string>* g_log = nullptr;

class FakeMotion : public Motion::EntityMotion {
public:
    explicit FakeMotion(std::string n, int32_t group = 0, int32_t pass = 0) : name(std::move(n)), pass_(pass) {
        updateGroup = group;
    }
    int32_t GetUpdatePass() const override { return pass_; }
    float GetFrame() const override { return 0.0f; }
    float GetLength() const override { return 1.0f; }
    void UpdateMotion() override { Log("update"); }
    void UpdateSuspended() override { Log("suspended"); }
    void UpdateAfterPhysics() override { Log("physics"); }
    void EvaluatePose(uint32_t) override { ++evaluated; }
    void FinishFrame() override { Log("finish"); }
    void OnMotionsReleased(const uint16_t* list, uint32_t count) override {
        released.assign(list, list + count);
        MotionManager* m = MotionManager::Get();
        for (uint32_t i = 0; i < count; ++i) stillThere += m->IsDataResident(list[i]) ? 1 : 0;
        ++releaseCalls;
    }
    void Log(const char* what) {
        if (g_log != nullptr) g_log->push_back(name + ":" + what);
    }
    std::string name;
    int evaluated = 0;
    std::vector<uint16_t> released;
    int stillThere = 0;
    int releaseCalls = 0;

private:
    int32_t pass_;
};

class Manager : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        g_log = &log;
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
    }
    void TearDown() override {
        manager.reset();
        g_log = nullptr;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // A property file of `motions` motions playing index i % data, and `data` motion data names.
    void LoadTables(int32_t motions, int32_t data) {
        zelk_test::motion_property_spec spec;
        for (int32_t i = 0; i < data; ++i) spec.data_names.push_back("d" + std::to_string(i));
        for (int32_t i = 0; i < motions; ++i) spec.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), uint16_t(i % data)));
        spec.motions[3].effect = 4;  // motion 3 also needs the effect of motion 5
        const std::string bytes = zelk_test::write_motion_property(spec, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        ASSERT_EQ(manager->DataEntryCount(), data + 8);
    }
    static vqd::cgs_motion* MakeMotion(uint32_t length = 30) {
        zelk_test::gmt_spec spec;
        zelk_test::gmt_motion m;
        m.length = length;
        m.key_times = {{0, uint16_t(length)}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 1, 1})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        return Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size()));
    }
    std::vector<std::string> log;
    std::unique_ptr<MotionManager> manager;
};

TEST_F(Manager, TheHeatActionLoaderResolvesNamesThroughTheManagersActionSetLoader) {
    EXPECT_EQ(g_pFileMotionSetNames, manager->GetActionSetFile());
    manager.reset();
    EXPECT_EQ(g_pFileMotionSetNames, nullptr);
}

// The manager holds the main thread's matrix stack and owns three heap stacks of 256 matrices, each its own.
TEST_F(Manager, HoldsTheMainThreadsStackAndThreeHeapStacksOfItsOwn) {
    EXPECT_EQ(manager->GetMainMatrixStack(), vqd::cgs_thread_matrix_stack());
    for (uint32_t i = 0; i < Motion::kHeapMatrixStackCount; ++i) {
        SCOPED_TRACE(i);
        vqd::cmm_matrix_stack_heap* stack = manager->GetHeapMatrixStack(i);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->capacity, 256u);
        EXPECT_EQ(stack->depth, 1u);
        EXPECT_NE(static_cast<vqd::cmm_matrix_stack*>(stack), manager->GetMainMatrixStack());
        for (uint32_t j = 0; j < i; ++j) EXPECT_NE(stack->base, manager->GetHeapMatrixStack(j)->base);
    }
    EXPECT_EQ(manager->GetHeapMatrixStack(Motion::kHeapMatrixStackCount), nullptr);
}

TEST_F(Manager, EveryMotionRegistersAndTheListRefusesTheOneAfter2048) {
    EXPECT_EQ(MotionManager::Get(), manager.get());
    std::vector<FakeMotion*> motions;
    for (uint32_t i = 0; i < Motion::kMotionListCapacity; ++i) motions.push_back(Motion::CreateMotion<FakeMotion>("m"));
    EXPECT_EQ(manager->GetMotionCount(), 2048u);
    FakeMotion* extra = Motion::CreateMotion<FakeMotion>("extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->registered);
    EXPECT_EQ(manager->GetMotionCount(), 2048u);
    EXPECT_EQ(manager->FindMotionIndex(extra), -1);
    delete extra;
    EXPECT_EQ(manager->GetMotionCount(), 2048u);
    delete motions[5];
    EXPECT_EQ(manager->GetMotion(5), motions[6]);  // the order of the others is kept
    EXPECT_EQ(manager->GetMotionCount(), 2047u);
    for (size_t i = 0; i < motions.size(); ++i)
        if (i != 5) delete motions[i];
    EXPECT_EQ(manager->GetMotionCount(), 0u);
}

TEST_F(Manager, PassesRunByGroupWithFollowersAfterLeaders) {
    auto* follower = Motion::CreateMotion<FakeMotion>("follower", 0, 1);
    auto* leader = Motion::CreateMotion<FakeMotion>("leader", 0, 0);
    auto* fighter = Motion::CreateMotion<FakeMotion>("fighter", 2, 0);
    auto* asleep = Motion::CreateMotion<FakeMotion>("asleep", 0, 0);
    asleep->SetSuspended(1);
    manager->UpdateGroup(0);
    EXPECT_EQ(log, (std::vector<std::string>{"leader:update", "asleep:suspended", "follower:update"}));
    log.clear();
    manager->UpdateAfterPhysicsGroup(2);
    EXPECT_EQ(log, (std::vector<std::string>{"fighter:physics"}));
    log.clear();
    manager->EvaluateAndFinish();
    EXPECT_EQ(log, (std::vector<std::string>{"fighter:finish", "follower:finish", "leader:finish"}));
    EXPECT_EQ(follower->evaluated + leader->evaluated, 2);
    EXPECT_EQ(fighter->evaluated + asleep->evaluated, 0);
    for (FakeMotion* m : {follower, leader, fighter, asleep}) delete m;
}

// The fighters' motions are driven by the fighter manager: its update runs their update and their poses,
// its post-update their step after the physics; the walkers' group is left to the motion manager.
TEST_F(Manager, TheFighterManagerDrivesTheFightersGroup) {
    auto* fighterMotion = Motion::CreateMotion<FakeMotion>("fighter", kFighterMotionGroup, 0);
    auto* walker = Motion::CreateMotion<FakeMotion>("walker", 0, 0);
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;  // a fighter manager of its own, outside any action tree
    auto fighters = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
    g_pActionManager = saved;
    fighters->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"fighter:update"}));
    EXPECT_EQ(fighterMotion->evaluated, 1);
    EXPECT_EQ(walker->evaluated, 0);
    log.clear();
    fighters->PostUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"fighter:physics"}));
    fighters.reset();
    delete fighterMotion;
    delete walker;
}

TEST_F(Manager, BoneMatrixArraysOwnedAndBorrowed) {
    auto* m = Motion::CreateMotion<FakeMotion>("m");
    ASSERT_NE(m->bones, nullptr);
    EXPECT_EQ(m->boneCount, 1u);
    EXPECT_EQ(m->boneCapacity, 1u);
    EXPECT_NE(m->stateFlags & Motion::kStateOwnsBones, 0u);
    EXPECT_EQ(m->bones[0], 1.0f);
    EXPECT_EQ(m->bones[15], 1.0f);
    m->AllocateBones(20);
    float* owned = m->bones;
    m->AllocateBones(10);
    EXPECT_EQ(m->bones, owned);
    EXPECT_EQ(m->boneCount, 10u);
    EXPECT_EQ(m->boneCapacity, 20u);
    std::vector<float> borrowed(40 * 16, 7.0f);
    m->AttachBoneMatrices(borrowed.data(), 40, 0);
    EXPECT_EQ(m->boneCapacity, 40u);
    EXPECT_EQ(m->stateFlags & Motion::kStateOwnsBones, 0u);
    m->AllocateBones(30);  // fits: the borrowed array stays
    EXPECT_EQ(m->bones, borrowed.data());
    delete m;  // must not free the borrowed array
    EXPECT_EQ(borrowed[0], 7.0f);
}

TEST_F(Manager, ResidencyNeedsEveryDataFileAndTheEffect) {
    LoadTables(16, 10);
    EXPECT_EQ(manager->IsMotionSetResident(0), 0);
    EXPECT_EQ(manager->EnsureMotionResident(0), 0);
    EXPECT_EQ(manager->GetMemberQueueCount(), 0u);
    EXPECT_EQ(manager->IsMotionSetResident(2), 0);
    manager->AdoptMotion(2, MakeMotion(45), 1u << 8);
    EXPECT_EQ(manager->IsMotionSetResident(2), 1);
    EXPECT_EQ(manager->GetMotionLength(2), 45.0f);
    EXPECT_EQ(manager->GetMotionFrameCount(2), 45);
    EXPECT_EQ(manager->GetMotionLength(3), 1.0f);
    manager->AdoptMotion(3, MakeMotion(), 1u << 8);
    EXPECT_EQ(manager->IsMotionSetResident(3), 0) << "its effect file is not in memory";
    int32_t data[32];
    ASSERT_EQ(manager->CollectMotionData(12, data), 1u);
    EXPECT_EQ(data[0], 2);
}

TEST_F(Manager, ReleasesTellEveryMotionFirstAndFollowTheHolders) {
    LoadTables(16, 10);
    auto* human = Motion::CreateMotion<FakeMotion>("human");
    manager->AdoptMotion(1, MakeMotion(), (1u << 8) | (1u << 0));
    manager->AdoptMotion(2, MakeMotion(), 1u << 8);
    manager->ReleaseArchive(8);
    EXPECT_EQ(human->released, std::vector<uint16_t>{2});
    EXPECT_EQ(human->stillThere, 1) << "the data is still there while the motions are told";
    EXPECT_FALSE(manager->IsDataResident(2));
    EXPECT_TRUE(manager->IsDataResident(1)) << "a file held by two archives stays after one goes";
    manager->ReleaseArchive(0);
    EXPECT_FALSE(manager->IsDataResident(1));
    EXPECT_EQ(human->releaseCalls, 2);
    delete human;
}

TEST_F(Manager, TheDeferredListFlushesBeforeIts1025thEntry) {
    LoadTables(8, 1100);
    auto* human = Motion::CreateMotion<FakeMotion>("human");
    manager->BeginDeferredRelease();
    for (int32_t i = 0; i < 1024; ++i) manager->ReleaseGmt(i);
    EXPECT_EQ(human->releaseCalls, 0);
    EXPECT_EQ(manager->GetDeferredCount(), 1024u);
    manager->ReleaseGmt(1024);
    EXPECT_EQ(human->releaseCalls, 1);
    EXPECT_EQ(human->released.size(), 1024u);
    EXPECT_EQ(manager->GetDeferredCount(), 1u);
    EXPECT_TRUE(manager->IsDeferring());
    manager->EndDeferredRelease();
    EXPECT_EQ(human->released, std::vector<uint16_t>{1024});
    EXPECT_FALSE(manager->IsDeferring());
    delete human;
}

TEST_F(Manager, GroupBitsAndTheBattlePack) {
    LoadTables(16, 10);
    manager->AddBattleMotion(4);
    EXPECT_EQ(manager->GetDataEntry(4)->group, 1u << 4);
    EXPECT_EQ(manager->GetEffectEntry(4)->group, 1u << 4);
    manager->SetMotionGroup(4, 6, true);
    manager->ReleaseArchive(Motion::kArchiveBattle);  // the next battle has to ask again
    EXPECT_EQ(manager->GetDataEntry(4)->group, 1u << 6);
}

TEST_F(Manager, ArchiveRequestsNeedRoom) {
    LoadTables(16, 10);
    // The pattern and common packs the manager asked for when it was built failed (no file manager runs
    // here) and went at the first frame.
    ASSERT_EQ(manager->GetArchiveQueueCount(), 0u);
    EXPECT_EQ(manager->GetArchiveState(Motion::kArchiveCommon), Motion::kArchiveIdle);
    for (int32_t number : {0, 2, 3, 7}) manager->RequestArchive(number, false, false);
    EXPECT_EQ(manager->GetArchiveState(7), Motion::kArchiveLoading);
    manager->RequestArchive(9, false, false);
    EXPECT_EQ(manager->GetArchiveQueueCount(), 4u);
    EXPECT_EQ(manager->GetArchiveState(9), Motion::kArchiveIdle) << "a refused request leaves the state alone";
    manager->ReleaseArchive(7);
    EXPECT_EQ(manager->GetArchiveState(7), Motion::kArchiveReleasedWhileLoading);
    EXPECT_FALSE(manager->IsIdle());
}

TEST_F(Manager, AFileThatCannotLoadIsAskedForOnceAndLeavesTheManagerIdle) {
    // No file manager runs here: every member of the all-motions pack fails to load.
    LoadTables(16, 10);
    struct Case {
        const char* what;
        int32_t motion;
        bool dataInMemory;  // only the effect is missing
    };
    const Case kCases[] = {{"motion data", 2, false}, {"effect", 3, true}};
    for (const Case& c : kCases) {
        if (c.dataInMemory) manager->AdoptMotion(c.motion, MakeMotion(), 1u << 8);
        manager->RequestMotionSet(c.motion);
        ASSERT_EQ(manager->GetMemberQueueCount(), 1u) << c.what;
        for (int frame = 0; frame < 5; ++frame) {
            manager->Update();
            // Whoever waits for the motion asks again every frame, as a waiting motion or a talk does.
            manager->EnsureMotionResident(c.motion);
            manager->RequestMotionSet(c.motion);
            EXPECT_TRUE(manager->IsIdle()) << c.what << ", frame " << frame;
        }
        EXPECT_EQ(manager->IsMotionSetResident(c.motion), 0) << c.what;
        // The pack's release forgets the failure: the next request tries the file once more.
        manager->ReleaseArchive(Motion::kArchiveAll);
        manager->RequestMotionSet(c.motion);
        EXPECT_EQ(manager->GetMemberQueueCount(), 1u) << c.what;
        manager->Update();
        manager->RequestMotionSet(c.motion);
        EXPECT_TRUE(manager->IsIdle()) << c.what;
    }
}

TEST_F(Manager, NamesOfMotionsDataAndArchives) {
    LoadTables(16, 10);
    EXPECT_STREQ(manager->GetBankEntry(3), "m3");
    EXPECT_STREQ(manager->GetBankEntry(16 + 3), "FREEBANK 3");
    EXPECT_STREQ(manager->GetBankEntry(24), "UNKNOWN:24");
    EXPECT_STREQ(manager->GetGmtName(9), "d9");
    EXPECT_STREQ(manager->GetGmtName(10 + 3), "FREEBANK 3");
    EXPECT_STREQ(manager->GetGmtName(-2), "UNKNOWN:-2");
    EXPECT_STREQ(manager->GetArchiveName(1), "Battle.par");
    EXPECT_STREQ(manager->GetArchiveName(31), "31");
    // A motion object is named by the data entry that holds it.
    vqd::cgs_motion* held = MakeMotion();
    vqd::cgs_motion* loose = MakeMotion();
    manager->AdoptMotion(9, held, 1u << 8);
    EXPECT_STREQ(manager->FindDataName(held), "d9");
    EXPECT_EQ(manager->FindDataName(loose), nullptr);
    EXPECT_EQ(manager->FindDataName(nullptr), nullptr);
    vqd::cgs_motion_release(loose);
}

namespace battle_motion_tests {

class BattleMotions : public Manager {
protected:
    void SetUp() override {
        Manager::SetUp();
        LoadTables(16, 10);
        // Set 231 (kind 41's) holds m2 under key 0 and m3 under key 1; the sets before it are empty.
        zelk_test::action_set_spec sets;
        for (int i = 0; i < 232; ++i) {
            sets.sets.push_back("s" + std::to_string(i));
            sets.ends.push_back(i < 231 ? 0 : 2);
        }
        sets.keys = {"Idle", "Walk"};
        sets.entries = {{"m2", 0}, {"m3", 1}};
        const std::string bytes = zelk_test::write_action_set(sets, true);
        ASSERT_TRUE(manager->GetActionSetFile()->Parse(bytes.data(), bytes.size()));
        // Kind 41's move tables 34 and 35 and special moves 66 and 67.
        FighterMoveTables()[{34, 0}] = {5, 5, 6};     // kind 5: its first motion is not a battle motion
        FighterMoveTables()[{35, 70}] = {1, 7, 8};
        FighterMoveTables()[{34, 71}] = {1, 9, 9};    // past the 71 moves of a table
        FighterMoveTables()[{60, 66}] = {5, 11, 12};  // special moves give both motions
        FighterMoveTables()[{60, 65}] = {1, 13, 13};  // not one of kind 41's entries
    }
    void TearDown() override {
        FighterMoveTables().clear();
        Manager::TearDown();
    }
    bool Grouped(int32_t id) const { return (manager->GetEffectEntry(id)->group & (1u << 4)) != 0; }
};

TEST_F(BattleMotions, TheRowsOfAKindGiveItsSetsMoveTablesAndSpecialMoves) {
    int32_t sets[8], tables[8], specials[8], counts[3];
    struct Case {
        int32_t kind;
        std::vector<int32_t> sets, tables, specials;
    };
    for (const Case& c : {Case{35, {214}, {}, {}}, Case{38, {270, 272, 273, 274, 271}, {32, 33}, {}},
                          Case{41, {231}, {34, 35}, {66, 67}}, Case{136, {222}, {28, 27}, {46, 47, 48, 49}}}) {
        EXPECT_EQ(MotionManager::GetBattleMotionRows(c.kind, sets, tables, specials, counts), 1u) << c.kind;
        EXPECT_EQ(std::vector<int32_t>(sets, sets + counts[0]), c.sets) << c.kind;
        EXPECT_EQ(std::vector<int32_t>(tables, tables + counts[1]), c.tables) << c.kind;
        EXPECT_EQ(std::vector<int32_t>(specials, specials + counts[2]), c.specials) << c.kind;
    }
    EXPECT_EQ(MotionManager::GetBattleMotionRows(177, sets, tables, specials, counts), 0u);
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0);
}

TEST_F(BattleMotions, AKindsBattleMotionsJoinTheBattleGroup) {
    manager->AddBattleMotionsOfKind(41);
    for (int32_t id : {2, 3, 6, 7, 8, 11, 12}) EXPECT_TRUE(Grouped(id)) << id;
    for (int32_t id : {0, 1, 5, 9, 13}) EXPECT_FALSE(Grouped(id)) << id;
    EXPECT_NE(manager->GetDataEntry(6)->group & (1u << 4), 0u);
    EXPECT_EQ(manager->GetDataEntry(5)->group & (1u << 4), 0u);
    manager->AddBattleMotionsOfKind(177);  // no row: nothing more
    EXPECT_FALSE(Grouped(13));
}

class ModeArchives : public BattleMotions {
protected:
    void SetUp() override {
        BattleMotions::SetUp();
        actions = new CActionManager();
        g_pActionManager = actions;
        auto* dispose = new CActionDisposeManager(kDisposeManagerActionId, 10, 2, kActionNoParent);
        auto* file = new CFileEnemyDispose(nullptr, 2, 0, 1, kFileLoadAlloc, 0);
        ASSERT_TRUE(file->Allocate(2));
        file->records[0].fighter_kind = 35;
        file->records[1].fighter_kind = 41;
        dispose->AdoptFile(file);
        CScenarioManager::Group group;
        group.scenarios.resize(1);
        group.scenarios[0].kind = 1;
        group.scenarios[0].ints = {{28, 1}, {35, 1}};
        scenarios.m_groups.push_back(group);
        g_pScenarioManager = &scenarios;
    }
    void TearDown() override {
        g_pScenarioManager = nullptr;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = nullptr;
        BattleMotions::TearDown();
    }
    CActionManager* actions = nullptr;
    CScenarioManager scenarios;
};

TEST_F(ModeArchives, ABattleFreeScenarioTakesNoEncounterAndItsOwnAdventurePack) {
    manager->RequestModeArchives(0);
    EXPECT_EQ(manager->GetArchiveState(3), Motion::kArchiveLoading) << "protagonist 0's battle pack";
    EXPECT_EQ(manager->GetArchiveState(22), Motion::kArchiveLoading);
    EXPECT_FALSE(Grouped(2)) << "no encounter motions";
    EXPECT_EQ(manager->GetArchiveState(Motion::kArchiveBattle), Motion::kArchiveIdle);
    manager->RequestModeArchives(1);
    EXPECT_EQ(manager->GetArchiveState(25), Motion::kArchiveLoading);
    EXPECT_EQ(manager->GetArchiveState(5), Motion::kArchiveIdle);
}

TEST_F(ModeArchives, TheStoryModeTakesTheMotionsOfEveryFighterOfTheEncounter) {
    scenarios.m_groups[0].scenarios[0].ints[35] = 0;
    manager->RequestModeArchives(0);
    EXPECT_TRUE(Grouped(2)) << "the second fighter's kind 41";
    EXPECT_TRUE(Grouped(12));
    EXPECT_EQ(manager->GetArchiveState(Motion::kArchiveBattle), Motion::kArchiveLoading);
    manager->RequestModeArchives(1);
    EXPECT_EQ(manager->GetArchiveState(5), Motion::kArchiveLoading);
    EXPECT_EQ(manager->GetArchiveState(25), Motion::kArchiveIdle);
}

}  // namespace battle_motion_tests
}  // namespace
