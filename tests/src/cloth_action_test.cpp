#include "src/cloth_action.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "engine/system/handle.h"
#include "engine/system/task_thread.h"
#include "src/action/action_manager.h"
#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "tests/src/cloth_fixture.h"

namespace {

using cloth_test::FloorScope;
using cloth_test::Skeleton;

// A cloth object that records the threads and multipliers of its calculations.
class CountingCloth : public CClothObjChara {
public:
    CountingCloth(int32_t kind, int32_t synchronous) : CClothObjChara(Param()), kind_(kind), sync_(synchronous) {}
    static ClothSimParam Param() {
        ClothSimParam p;
        p.nodes = 3;
        p.alongSpacing = 0.1f;
        return p;
    }
    int32_t GetKind() override { return kind_; }
    int32_t IsSynchronous() override { return sync_; }
    void Calc(float g, int32_t fixedStep) override {
        ++calcs;
        multipliers.push_back(g);
        thread = std::this_thread::get_id();
        CClothObjChara::Calc(g, fixedStep);
    }
    void WriteBack() override { ++writes; }
    void ClearVelocities() override {
        ++clears;
        CClothObjChara::ClearVelocities();
    }
    int calcs = 0, writes = 0, clears = 0;
    std::vector<float> multipliers;
    std::thread::id thread;

private:
    int32_t kind_, sync_;
};

class ClothActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        action = dynamic_cast<CActionCloth*>(CreateAction(kClothActionId, nullptr));
        ASSERT_NE(action, nullptr);
        ASSERT_EQ(CActionCloth::Get(), action);
    }
    void TearDown() override {
        sets.clear();
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionManager manager;
    CActionCloth* action = nullptr;
    std::vector<std::unique_ptr<CClothHuman>> sets;
    Skeleton skeleton{{{"base", {0, 0, 0}}, {"root", {0, 1.5f, 0}}}};

    CClothHuman* NewSet(std::initializer_list<CountingCloth*> objects) {
        sets.push_back(std::make_unique<CClothHuman>());
        CClothHuman* set = sets.back().get();
        for (CountingCloth* o : objects) EXPECT_TRUE(set->Add(o));
        set->AttachDraw(&skeleton.model, 1.0f);
        set->m_warmup = 0;
        return set;
    }
};

TEST_F(ClothActionTest, SetsRegisterInOrderAndLeaveKeepingTheOrder) {
    CClothHuman* a = NewSet({});
    CClothHuman* b = NewSet({});
    CClothHuman* c = NewSet({});
    ASSERT_EQ(action->SetCount(), 3u);
    sets.erase(sets.begin() + 1);
    ASSERT_EQ(action->SetCount(), 2u);
    EXPECT_EQ(action->SetAt(0), a);
    EXPECT_EQ(action->SetAt(1), c);
    (void)b;
}

TEST_F(ClothActionTest, ListCapacityIsFixed) {
    for (uint32_t i = 0; i < kClothSetListCapacity; ++i) sets.push_back(std::make_unique<CClothHuman>());
    EXPECT_EQ(action->SetCount(), kClothSetListCapacity);
    auto extra = std::make_unique<CClothHuman>();
    EXPECT_EQ(action->SetCount(), kClothSetListCapacity);
    EXPECT_EQ(extra->m_registered, 0);
    extra.reset();  // an unregistered set leaves the list alone
    EXPECT_EQ(action->SetCount(), kClothSetListCapacity);
}

// Task threads for one test: the background part then really runs off the main thread.
class TaskThreadsScope {
public:
    TaskThreadsScope() {
        EXPECT_EQ(vqd::handle_table_init(256), 0u);
        EXPECT_EQ(vqd::mt_task_start(4), 0u);
    }
    ~TaskThreadsScope() {
        vqd::mt_task_stop();
        vqd::handle_table_release();
    }
};

TEST_F(ClothActionTest, BoneSetsRunOnTheMainThreadOthersInTheTask) {
    FloorScope noFloor(-1000.0f);
    TaskThreadsScope threads;
    auto* bone = new CountingCloth(6, 1);
    auto* meshInBoneSet = new CountingCloth(10, 0);
    auto* meshOnly = new CountingCloth(10, 0);
    NewSet({bone, meshInBoneSet});
    NewSet({meshOnly});
    CClothHuman* empty = NewSet({});
    EXPECT_EQ(empty->IsSynchronous(), 0);
    action->StartClothFrame();
    action->FinishClothFrame();
    EXPECT_EQ(bone->calcs, 1);
    EXPECT_EQ(meshInBoneSet->calcs, 1);
    EXPECT_EQ(meshOnly->calcs, 1);
    EXPECT_EQ(bone->thread, std::this_thread::get_id());
    EXPECT_EQ(meshInBoneSet->thread, std::this_thread::get_id());
    EXPECT_NE(meshOnly->thread, std::this_thread::get_id());
    EXPECT_EQ(action->TaskState(), kClothTaskNone);
}

// A mesh cloth whose calculation holds the background part until released (or for a bounded while), so
// that the main thread acts while the task is surely running.
class HoldingCloth : public CountingCloth {
public:
    HoldingCloth() : CountingCloth(10, 0) {}
    void Calc(float g, int32_t fixedStep) override {
        started = true;
        for (int i = 0; i < 200 && !released.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CountingCloth::Calc(g, fixedStep);
        finished = true;
    }
    std::atomic<bool> started{false}, released{false}, finished{false};
};

TEST_F(ClothActionTest, AFrameWithNothingForTheBackgroundLeavesTheTaskThreadsFree) {
    FloorScope noFloor(-1000.0f);
    TaskThreadsScope threads;
    // Only bone sets: all of it runs on the main thread, and no task is sent.
    auto* bone = new CountingCloth(6, 1);
    NewSet({bone});
    action->StartClothFrame();
    EXPECT_EQ(action->TaskState(), kClothTaskNone);
    EXPECT_EQ(vqd::mt_parallel_available(), 1u);
    action->FinishClothFrame();
    EXPECT_EQ(bone->calcs, 1);
    EXPECT_EQ(bone->thread, std::this_thread::get_id());
    // A mesh cloth gives the background something to run: the task goes out and holds the task threads.
    auto* held = new HoldingCloth();
    NewSet({held});
    action->StartClothFrame();
    EXPECT_NE(action->TaskState(), kClothTaskNone);
    EXPECT_EQ(vqd::mt_parallel_available(), 0u);
    held->released = true;
    action->FinishClothFrame();
    EXPECT_EQ(action->TaskState(), kClothTaskNone);
    EXPECT_EQ(vqd::mt_parallel_available(), 1u);
    EXPECT_EQ(bone->calcs, 2);
    EXPECT_EQ(held->calcs, 1);
    EXPECT_NE(held->thread, std::this_thread::get_id());
}

// Humans made and deleted in a late update, while the background part walks the set list: the list
// changes only once the task is done.
TEST_F(ClothActionTest, ASetMadeOrDeletedWhileTheTaskRunsWaitsForIt) {
    FloorScope noFloor(-1000.0f);
    TaskThreadsScope threads;
    for (bool create : {true, false}) {
        auto* held = new HoldingCloth();
        NewSet({held});
        CClothHuman* doomed = create ? nullptr : NewSet({new CountingCloth(10, 0)});
        action->StartClothFrame();
        while (!held->started.load()) std::this_thread::yield();
        if (create)
            sets.push_back(std::make_unique<CClothHuman>());
        else
            sets.erase(sets.end() - 1);
        EXPECT_TRUE(held->finished.load()) << create;
        EXPECT_EQ(action->TaskState(), kClothTaskNone) << create;
        held->released = true;
        action->FinishClothFrame();
        EXPECT_EQ(action->SetCount(), sets.size()) << create;
        (void)doomed;
    }
}

TEST_F(ClothActionTest, ModeNineteenMovesNothing) {
    auto* o = new CountingCloth(10, 0);
    NewSet({o});
    manager.m_gameMode = kClothSkipMode;
    action->StartClothFrame();
    EXPECT_EQ(action->TaskState(), kClothTaskNone);
    action->FinishClothFrame();
    EXPECT_EQ(o->calcs, 0);
}

TEST_F(ClothActionTest, WarmupRequestRunsEighteenCalculations) {
    FloorScope noFloor(-1000.0f);
    auto* hair = new CountingCloth(6, 1);
    auto* tip = new CountingCloth(12, 1);
    auto* fulcrum = new CountingCloth(11, 1);
    CClothHuman* set = NewSet({hair, tip, fulcrum});
    action->RequestWarmupAll(1);
    set->m_reset = 1;
    action->StartClothFrame();
    action->FinishClothFrame();
    // A reset breast with the warm-up flag runs 18 calculations, not 36, its velocities cleared first.
    EXPECT_EQ(hair->calcs, 18);
    EXPECT_EQ(tip->calcs, 18);
    EXPECT_EQ(tip->clears, 1);
    EXPECT_EQ(hair->clears, 0);
    ASSERT_EQ(hair->multipliers.size(), 18u);
    EXPECT_FLOAT_EQ(hair->multipliers[0], 4.5f);
    EXPECT_FLOAT_EQ(hair->multipliers[6], 1.5f);
    EXPECT_FLOAT_EQ(hair->multipliers[17], 1.0f);
    // Everyone publishes once; the fulcrum at once after its own calculation.
    EXPECT_EQ(hair->writes, 1);
    EXPECT_EQ(fulcrum->writes, 1);
    EXPECT_EQ(set->m_warmup, 0);
    EXPECT_EQ(set->m_reset, 0);
    action->StartClothFrame();
    action->FinishClothFrame();
    EXPECT_EQ(hair->calcs, 19);
}

TEST_F(ClothActionTest, LevelsZeroAndFiveAreNeverSimulated) {
    for (int32_t level : {0, 5}) {
        auto* o = new CountingCloth(6, 1);
        CClothHuman* set = NewSet({o});
        set->SetLevelOfDetail(level);
        action->StartClothFrame();
        action->FinishClothFrame();
        EXPECT_EQ(o->calcs, 0) << level;
        EXPECT_EQ(set->m_frameCounter, 10) << level;
    }
}

// Several characters' cloth on the task threads while the main thread runs the bone sets; the results are
// read only after the join.
TEST_F(ClothActionTest, ManyCharactersRunTogetherAndAreReadAfterTheJoin) {
    FloorScope noFloor(-1000.0f);
    ASSERT_EQ(vqd::handle_table_init(256), 0u);
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    std::vector<CountingCloth*> objects;
    for (int i = 0; i < 12; ++i) {
        auto* o = new CountingCloth(i % 3 == 0 ? 6 : 10, i % 3 == 0 ? 1 : 0);
        const float pin[4] = {0, 1.5f, 0, 1};
        o->ResetPose(pin);
        objects.push_back(o);
        NewSet({o});
    }
    std::atomic<bool> stop{false};
    // A busy neighbour using the same task pool, so that some frames run the cloth task inline.
    std::thread other([&] {
        while (!stop.load()) vqd::mt_parallel_for([](uint32_t, void*, uint32_t) {}, nullptr, 8);
    });
    for (int f = 0; f < 60; ++f) {
        action->StartClothFrame();
        action->FinishClothFrame();
        for (CountingCloth* o : objects) ASSERT_EQ(o->calcs, f + 1);
    }
    stop = true;
    other.join();
    for (CountingCloth* o : objects) {
        EXPECT_TRUE(std::isfinite(o->Node(0, 2)->position[1]));
        EXPECT_LE(cloth_test::Dist(o->Node(0, 2)->position, o->Node(0, 1)->position), 0.1f * 1.05f);
    }
    vqd::mt_task_stop();
    vqd::handle_table_release();
}

}  // namespace
