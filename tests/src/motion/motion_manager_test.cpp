// The motion manager: the registered motion list and its limit, the per-frame passes by group and update
// pass, the motion data table with its holder bits and deferred releases, archive requests and their room,
// and the names it gives motions, data and archives.
#include "src/file/file_motion_set.h"
#include "src/motion/motion_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/heap_category.h"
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
#include "src/file/file_archive.h"
#include "src/file/file_enemy_dispose.h"
#include "src/fighter/fighter_moves.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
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
    EXPECT_TRUE(manager->IsMotionLoadedOrPending(0)) << "no motion is never waited for";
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

// Binding a motion into a bank answers whether the motion has data to bind: no motion, and a free slot not
// yet filled, have none.
TEST_F(Manager, BindingAMotionAnswersWhetherItHasData) {
    LoadTables(16, 10);
    struct Case {
        int32_t id;
        int32_t want;
    };
    for (const Case& c : {Case{0, 0}, Case{16, 0}, Case{16 + 8, 0}, Case{1, 1}})
        EXPECT_EQ(manager->BindMotionToBank(c.id, Motion::kRootBank), c.want) << c.id;
    ASSERT_TRUE(manager->GetPropertyFile()->SetFreeMotion(16, 3, false, false));
    EXPECT_EQ(manager->BindMotionToBank(16, Motion::kRootBank), 1);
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
    EXPECT_EQ(manager->GetEffectEntry(4)->group, 1u << 6) << "the effects too";
    manager->SetMotionGroup(4, 6, false);
    EXPECT_EQ(manager->GetDataEntry(4)->group, 0u);
    EXPECT_EQ(manager->GetEffectEntry(4)->group, 0u);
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

// A pack already asked for is not asked for again; one not asked for is.
TEST_F(Manager, APackIsAskedForOnlyWhenAbsent) {
    LoadTables(16, 10);
    manager->RequestArchive(2, false, false);
    manager->RequestArchiveIfAbsent(2);
    EXPECT_EQ(manager->GetArchiveQueueCount(), 1u);
    manager->RequestArchiveIfAbsent(3);
    EXPECT_EQ(manager->GetArchiveQueueCount(), 2u);
    EXPECT_EQ(manager->GetArchiveState(3), Motion::kArchiveLoading);
}

// A locked pack is read into the temporary heap, any other into the motion heap.
TEST_F(Manager, ALockedPackIsReadIntoTheTemporaryHeap) {
    LoadTables(16, 10);
    struct Case {
        int32_t number;
        bool atOnce, lock;
        uint32_t heap;
    };
    const Case cases[] = {{2, false, true, uint32_t(vqd::eHEAP_CATEGORY_TEMP)},
                          {3, true, true, uint32_t(vqd::eHEAP_CATEGORY_TEMP)},
                          {4, false, false, manager->GetResourceHeapCategory()},
                          {6, true, false, manager->GetResourceHeapCategory()}};
    for (const Case& c : cases) {
        manager->RequestArchive(c.number, c.atOnce, c.lock);
        const Motion::LoadRequestArchive* r = manager->GetArchiveRequest(c.number);
        ASSERT_NE(r, nullptr) << c.number;
        ASSERT_NE(r->Pack(), nullptr) << c.number;
        EXPECT_EQ(r->Pack()->heapCategory, c.heap) << c.number;
    }
    EXPECT_NE(uint32_t(vqd::eHEAP_CATEGORY_TEMP), manager->GetResourceHeapCategory());
}

// While a heat action plays, a pack that is both locked and loaded at once waits in the queue, and only one
// such pack loads at a time: the next waits until the one holding the lock has gone.
TEST_F(Manager, DuringAHeatActionLockedPacksLoadedAtOnceWaitTheirTurn) {
    LoadTables(16, 10);
    CActionManager* saved = g_pActionManager;
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);  // owned by the actions
    heat->m_state = eHActPlay;
    ASSERT_TRUE(IsHActActive());
    manager->RequestArchive(3, true, true);
    manager->RequestArchive(2, false, true);   // streamed: starts at once
    manager->RequestArchive(4, true, false);   // not locked: starts at once
    EXPECT_EQ(manager->GetArchiveState(3), Motion::kArchiveQueued);
    ASSERT_NE(manager->GetArchiveRequest(3), nullptr);
    EXPECT_EQ(manager->GetArchiveRequest(3)->loader, nullptr);
    EXPECT_EQ(manager->GetArchiveState(2), Motion::kArchiveLoading);
    EXPECT_EQ(manager->GetArchiveState(4), Motion::kArchiveLoading);
    manager->RequestArchive(6, true, true);
    manager->Update();  // 3 starts and holds the lock; 6 waits behind it
    EXPECT_NE(manager->GetArchiveRequest(3), nullptr);
    EXPECT_EQ(manager->GetArchiveState(6), Motion::kArchiveQueued);
    ASSERT_NE(manager->GetArchiveRequest(6), nullptr);
    EXPECT_EQ(manager->GetArchiveRequest(6)->loader, nullptr);
    for (int frame = 0; frame < 5; ++frame) manager->Update();  // no file manager: every pack fails and goes
    EXPECT_EQ(manager->GetArchiveState(6), Motion::kArchiveIdle);
    EXPECT_TRUE(manager->IsIdle());
    // A waiting pack released goes with its request.
    manager->RequestArchive(7, true, true);
    ASSERT_EQ(manager->GetArchiveState(7), Motion::kArchiveQueued);
    manager->ReleaseArchive(7);
    EXPECT_EQ(manager->GetArchiveState(7), Motion::kArchiveIdle);
    EXPECT_EQ(manager->GetArchiveRequest(7), nullptr);
    EXPECT_TRUE(manager->IsIdle());
    actions->DestroyAll();
    delete actions;
    g_pActionManager = saved;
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

// A single file is asked for under the pack's folder by its name, each name part cut to 30 characters.
TEST_F(Manager, SingleFilesAreNamedByTheirNamesCutToThirtyCharacters) {
    const std::string longData = "data_name_of_thirty_four_letters_", longMotion = "motion_name_of_thirty_four_letter";
    zelk_test::motion_property_spec spec;
    spec.data_names = {"none", longData, "short", "transition"};
    spec.motions = {zelk_test::motion_playing("none", 0), zelk_test::motion_playing("m1", 1),
                    zelk_test::motion_playing(longMotion, 2), zelk_test::motion_playing("m3", 2)};
    zelk_test::motion_list_entry transition;  // kind 1: not data that the motion waits for
    transition.kind = 1;
    transition.value = 3;
    spec.motions[1].alternatives.push_back(transition);
    spec.motions[1].effect = 1;  // the effect file of motion 2
    spec.motions[3].effect = 2;  // the effect file of motion 3
    const std::string bytes = zelk_test::write_motion_property(spec, false);
    ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
    manager->OnFirstFrame();
    ASSERT_GT(longData.size(), 30u);
    ASSERT_GT(longMotion.size(), 30u);
    manager->RequestMotionSet(1);
    manager->RequestMotionSet(3);
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < manager->GetMemberQueueCount(); ++i) paths.push_back(manager->GetMemberRequest(i)->path);
    const std::vector<std::string> want = {"data/motion/all/" + longData.substr(0, 30) + ".gmt",
                                           "data/motion/all/" + longMotion.substr(0, 30) + ".mep",
                                           "data/motion/all/short.gmt", "data/motion/all/m3.mep"};
    EXPECT_EQ(paths, want);
}

// Single-file requests stop once 137 are pending, so that room stays for the scans' own.
TEST_F(Manager, SingleFileRequestsStopAt137Pending) {
    LoadTables(200, 200);
    for (int32_t id = 1; id <= 137; ++id) manager->RequestMotionSet(id);
    ASSERT_EQ(manager->GetMemberQueueCount(), 137u);
    manager->RequestMotionSet(138);
    EXPECT_EQ(manager->GetMemberQueueCount(), 137u);
    EXPECT_FALSE(manager->IsDataLoadedOrPending(138));
}

// A motion asked for one by one is held by the all-motions pack also when its data is already in memory
// through another pack: that pack's release leaves it.
TEST_F(Manager, AMotionAskedForAloneIsHeldPastItsPacksRelease) {
    LoadTables(16, 10);
    manager->AdoptMotion(2, MakeMotion(), 1u << Motion::kArchiveCommon);
    manager->RequestMotionSet(2);
    EXPECT_EQ(manager->GetMemberQueueCount(), 0u) << "nothing to read";
    manager->ReleaseArchive(Motion::kArchiveCommon);
    EXPECT_TRUE(manager->IsDataResident(2));
    manager->ReleaseArchive(Motion::kArchiveAll);
    EXPECT_FALSE(manager->IsDataResident(2));
}

// A trim keeps a kept motion's effect file with its data; without the keep both go.
TEST_F(Manager, TrimmingKeepsAKeptMotionsEffectFile) {
    LoadTables(16, 10);
    static const uint8_t kEffect[32] = {};
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        manager->RequestMotionSet(3);  // motion 3 plays data 3 and the effect file of motion 5
        manager->Update();             // no file manager: the reads fail; the entries stay held by the pack
        manager->AdoptMotion(3, MakeMotion(), 0);
        manager->AdoptEffect(5, kEffect, sizeof kEffect);
        ASSERT_EQ(manager->IsMotionSetResident(3), 1);
        if (kept) manager->KeepMotion(3);
        manager->TrimOnDemandMotions();
        EXPECT_EQ(manager->IsDataResident(3), kept);
        EXPECT_EQ(manager->GetEffectData(5) != nullptr, kept);
        manager->ReleaseArchive(Motion::kArchiveAll);
        EXPECT_EQ(manager->GetEffectData(5), nullptr);
    }
}

TEST_F(Manager, NamesOfMotionsDataAndArchives) {
    LoadTables(16, 10);
    EXPECT_STREQ(manager->GetBankEntry(3), "m3");
    EXPECT_STREQ(manager->GetBankEntry(16 + 3), "FREEBANK 3");
    EXPECT_STREQ(manager->GetBankEntry(24), "UNKNOWN:24");
    EXPECT_STREQ(manager->GetGmtName(9), "d9");
    EXPECT_STREQ(manager->GetGmtName(10 + 3), "FREEBANK 3");
    EXPECT_STREQ(manager->GetGmtName(10), "FREEBANK 0");
    EXPECT_STREQ(manager->GetGmtName(10 + 8), "UNKNOWN:18");
    EXPECT_STREQ(manager->GetBankEntry(16), "FREEBANK 0");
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

// Keeping an action set keeps the motions of every key of it across a trim; what it does not hold goes.
TEST_F(BattleMotions, KeepingAnActionSetKeepsTheMotionsOfEveryKeyAcrossATrim) {
    for (int32_t index : {2, 3, 4}) manager->AdoptMotion(index, MakeMotion(), 1u << Motion::kArchiveAll);
    manager->KeepMotionSet(231);
    manager->TrimOnDemandMotions();
    EXPECT_TRUE(manager->IsDataResident(2)) << "key 0";
    EXPECT_TRUE(manager->IsDataResident(3)) << "key 1";
    EXPECT_FALSE(manager->IsDataResident(4));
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
    const Motion::LoadRequestArchive* battle = manager->GetArchiveRequest(Motion::kArchiveBattle);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->kind, Motion::LoadRequestData::kArchiveStreamed) << "the battle pack streams its members";
    EXPECT_TRUE(battle->lock);
    manager->RequestModeArchives(1);
    EXPECT_EQ(manager->GetArchiveState(5), Motion::kArchiveLoading);
    EXPECT_EQ(manager->GetArchiveState(25), Motion::kArchiveIdle);
}

TEST_F(ModeArchives, EachProtagonistTakesItsOwnBattlePack) {
    struct Case {
        int32_t protagonist, archive;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 2}, Case{2, 4}, Case{3, 6}}) {
        ProtagonistStandIn = c.protagonist;
        manager->RequestModeArchives(0);
        EXPECT_EQ(manager->GetArchiveState(c.archive), Motion::kArchiveLoading) << c.protagonist;
        EXPECT_EQ(manager->GetArchiveQueueCount(), 2u) << c.protagonist << ": its pack and the real-battle pack";
        for (int frame = 0; frame < 3 && !manager->IsIdle(); ++frame) manager->Update();  // no file manager: they fail
        ASSERT_TRUE(manager->IsIdle()) << c.protagonist;
    }
    ProtagonistStandIn = 0;
}

}  // namespace battle_motion_tests
}  // namespace
