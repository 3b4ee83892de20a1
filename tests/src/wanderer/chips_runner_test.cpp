#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/entity/translator.h"
#include "src/human.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"

namespace {

std::vector<std::string> g_runnerLog;

// A chip that answers a script of results (the last one repeats) and logs its steps, exit and deletion.
class ScriptChip : public AIChip {
public:
    ScriptChip(std::string name, std::vector<int32_t> script) : m_name(std::move(name)), m_script(std::move(script)) {}
    ~ScriptChip() override { g_runnerLog.push_back("~" + m_name); }
    void Exit() override { g_runnerLog.push_back("exit " + m_name); }
    int32_t Update() override {
        ++m_updates;
        if (m_onUpdate) m_onUpdate(this);
        const size_t i = m_step < m_script.size() ? m_step : m_script.size() - 1;
        ++m_step;
        return m_script.empty() ? kAIChipRunning : m_script[i];
    }
    std::string m_name;
    std::vector<int32_t> m_script;
    size_t m_step = 0;
    int32_t m_updates = 0;
    void (*m_onUpdate)(ScriptChip*) = nullptr;
};

ScriptChip* MakeChip(const char* name, std::vector<int32_t> script = {kAIChipRunning}) {
    return new ScriptChip(name, std::move(script));
}

class ChipsRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_poolWasUp = AIChipPool::Capacity() != 0;
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        g_runnerLog.clear();
        m_freeAtStart = AIChipPool::FreeCount();
    }
    void TearDown() override {
        AIChipRunner::ReleaseTree(&m_slot);
        AIChipRunner::DropPending();
        EXPECT_EQ(AIChipPool::FreeCount(), m_freeAtStart);
        if (!m_poolWasUp) { EXPECT_TRUE(AIChipPool::Release()); }  // a pool this fixture made goes with it
    }
    AIChip* m_slot = nullptr;
    uint32_t m_freeAtStart = 0;
    bool m_poolWasUp = false;
};

ScriptChip* g_childToQueue = nullptr;

TEST_F(ChipsRunnerTest, TheRootUpdatesAtOnceAndAChildBeginsAStepLater) {
    ScriptChip* root = MakeChip("root");
    ScriptChip* child = MakeChip("child");
    g_childToQueue = child;
    root->m_onUpdate = [](ScriptChip* self) {
        if (self->m_updates == 1) AIChipRunner::AddPendingChild(g_childToQueue);
    };
    m_slot = root;
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(root->m_updates, 1);
    EXPECT_EQ(root->m_result, kAIChipRunning);
    ASSERT_EQ(root->m_children, child);
    EXPECT_EQ(child->m_result, kAIChipBegun);  // linked with state 0: its first step only begins it
    EXPECT_EQ(child->m_updates, 0);
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(child->m_updates, 1);
    EXPECT_EQ(child->m_result, kAIChipRunning);
}

TEST_F(ChipsRunnerTest, ADelayOfThreeReportsTwoThreeTimesWhileChildrenRun) {
    ScriptChip* root = MakeChip("root");
    ScriptChip* child = MakeChip("child");
    root->m_delay = 3;
    root->m_children = child;
    m_slot = root;
    std::vector<int32_t> results;
    for (int i = 0; i < 4; ++i) {
        AIChipRunner::Step(&m_slot);
        results.push_back(root->m_result);
    }
    EXPECT_EQ(results, (std::vector<int32_t>{2, 2, 2, 1}));
    EXPECT_EQ(root->m_updates, 1);
    EXPECT_EQ(child->m_updates, 4);
}

TEST_F(ChipsRunnerTest, AnEndedChipHandsTheSlotToTheNextAndExitsOnce) {
    ScriptChip* a = MakeChip("a", {kAIChipDone});
    ScriptChip* b = MakeChip("b");
    a->m_next = b;
    m_slot = a;
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(m_slot, b);
    EXPECT_EQ(b->m_updates, 0);  // runs from the next frame
    EXPECT_EQ(g_runnerLog, (std::vector<std::string>{"exit a", "~a"}));
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(b->m_updates, 1);
}

TEST_F(ChipsRunnerTest, AQueueHandleFollowsTheQueueAndGetsItsLastResult) {
    AIChipHandle handle;
    ScriptChip* first = MakeChip("first", {kAIChipDone});
    ScriptChip* second = MakeChip("second", {kAIChipFailed});
    first->m_next = second;
    handle.chip = first;
    handle.result = 0;
    first->m_handle = &handle;
    m_slot = first;
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(handle.chip, second);
    EXPECT_EQ(second->m_handle, &handle);
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(handle.chip, nullptr);
    EXPECT_EQ(handle.result, kAIChipFailed);
    EXPECT_EQ(m_slot, nullptr);
}

TEST_F(ChipsRunnerTest, AnAbandonedChildQueueIsDroppedWholeWithResultFive) {
    ScriptChip* parent = MakeChip("parent");
    ScriptChip* c1 = MakeChip("c1");
    ScriptChip* c2 = MakeChip("c2");
    c1->m_next = c2;
    AIChipHandle handle{c1, 0};
    c1->m_handle = &handle;
    parent->m_children = c1;
    m_slot = parent;
    c1->SetState(kAIChipStateFinished);  // set by another chip: dropped at its next step
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(parent->m_children, nullptr);
    EXPECT_EQ(handle.chip, nullptr);
    EXPECT_EQ(handle.result, kAIChipAbandoned);
    EXPECT_EQ(g_runnerLog, (std::vector<std::string>{"exit c1", "~c1", "exit c2", "~c2"}));

    // A parent that abandons through its handle: the runner drops the child without a handle to write.
    ScriptChip* c3 = MakeChip("c3");
    AIChipHandle h3{c3, 0};
    c3->m_handle = &h3;
    parent->m_children = c3;
    AIChip::Abandon(&h3);
    EXPECT_EQ(h3.result, kAIChipAbandoned);
    EXPECT_EQ(c3->m_handle, nullptr);
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(parent->m_children, nullptr);
}

TEST_F(ChipsRunnerTest, SiblingQueuesRunFromTheLastToTheFirst) {
    ScriptChip* a = MakeChip("a");
    ScriptChip* b = MakeChip("b");
    ScriptChip* c = MakeChip("c");
    a->m_follow = b;
    b->m_follow = c;
    for (ScriptChip* s : {a, b, c}) s->m_onUpdate = [](ScriptChip* self) { g_runnerLog.push_back(self->m_name); };
    m_slot = a;
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(g_runnerLog, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(ChipsRunnerTest, ReleasingATreeExitsEveryChipOnceChildrenFirstAndFreesEveryBlock) {
    // root (child x -> queue y behind x; sibling queue z) -> queue r2 behind root; sibling queue s.
    ScriptChip* root = MakeChip("root");
    ScriptChip* r2 = MakeChip("r2");
    ScriptChip* s = MakeChip("s");
    ScriptChip* x = MakeChip("x");
    ScriptChip* y = MakeChip("y");
    ScriptChip* z = MakeChip("z");
    root->m_next = r2;
    r2->m_follow = s;
    root->m_children = x;
    x->m_next = y;
    y->m_follow = z;
    s->m_flags |= kAIChipSkipExit;
    m_slot = root;
    AIChipRunner::ReleaseTree(&m_slot);
    EXPECT_EQ(m_slot, nullptr);
    EXPECT_EQ(g_runnerLog, (std::vector<std::string>{"~s", "exit z", "~z", "exit x", "~x", "exit y", "~y", "exit root",
                                                     "~root", "exit r2", "~r2"}));
}

int g_suspends = 0;
int g_resumes = 0;
AIChip* g_lastArg = nullptr;
void RunnerOnSuspend(void*, AIChip* by) {
    ++g_suspends;
    g_lastArg = by;
}
void RunnerOnResume(void*, AIChip* ended) {
    ++g_resumes;
    g_lastArg = ended;
}

ScriptChip* g_toPush = nullptr;

TEST_F(ChipsRunnerTest, PushingNotifiesUnlessTheNoSuspendBitIsSet) {
    struct Case {
        bool noSuspend;
        int suspends, resumes;
    };
    for (const Case& c : {Case{false, 1, 1}, Case{true, 0, 0}}) {
        g_suspends = g_resumes = 0;
        ScriptChip* walker = MakeChip("walk");
        walker->AddSuspendDelegate(RunnerOnSuspend, nullptr);
        walker->AddResumeDelegate(RunnerOnResume, nullptr);
        ScriptChip* pushed = MakeChip("pushed", {kAIChipRunning, kAIChipDone});
        g_toPush = pushed;
        walker->m_onUpdate = [](ScriptChip* self) {
            // Pushes and says it is done in the same step: it is not ended, it continues after the pushed chip.
            if (self->m_updates == 1) AIChipRunner::AddPendingPush(g_toPush);
        };
        walker->m_script = {kAIChipDone, kAIChipRunning};
        if (c.noSuspend) walker->m_flags |= kAIChipNoSuspend;
        m_slot = walker;
        AIChipRunner::Step(&m_slot);
        ASSERT_EQ(m_slot, pushed) << c.noSuspend;
        EXPECT_EQ(pushed->m_next, walker);
        EXPECT_EQ(g_suspends, c.suspends);
        if (c.suspends != 0) {
            EXPECT_EQ(g_lastArg, pushed);
            EXPECT_TRUE(walker->HasFlag(kAIChipSuspended));
        }
        AIChipRunner::Step(&m_slot);  // pushed runs
        AIChipRunner::Step(&m_slot);  // pushed ends: the walker is head again
        ASSERT_EQ(m_slot, walker);
        EXPECT_EQ(g_resumes, c.resumes);
        EXPECT_FALSE(walker->HasFlag(kAIChipSuspended));
        EXPECT_FALSE(walker->HasFlag(kAIChipNoSuspend));  // one-shot
        AIChipRunner::Step(&m_slot);
        EXPECT_EQ(walker->m_updates, 2);
        AIChipRunner::ReleaseTree(&m_slot);
    }
}

ScriptChip* g_toPushSecond = nullptr;

TEST_F(ChipsRunnerTest, AHandleOnAChildThatPushesMovesToThePushedChipsAndComesBackWithTheLastResult) {
    // The parent watches a child that pushes two chips in front of itself in its first step.
    ScriptChip* parent = MakeChip("parent");
    ScriptChip* child = MakeChip("child", {kAIChipRunning, kAIChipFailed});
    ScriptChip* p1 = MakeChip("p1", {kAIChipDone});
    ScriptChip* p2 = MakeChip("p2", {kAIChipDone});
    g_toPush = p1;
    g_toPushSecond = p2;
    child->m_onUpdate = [](ScriptChip* self) {
        if (self->m_updates != 1) return;
        AIChipRunner::AddPendingPush(g_toPush);
        AIChipRunner::AddPendingPush(g_toPushSecond);
    };
    AIChipHandle handle{child, 0};
    child->m_handle = &handle;
    parent->m_children = child;
    m_slot = parent;
    AIChipRunner::Step(&m_slot);
    ASSERT_EQ(parent->m_children, p1);
    EXPECT_EQ(p1->m_next, p2);
    EXPECT_EQ(p2->m_next, child);
    EXPECT_EQ(handle.chip, p1);  // the handle names the head of the watched queue
    EXPECT_EQ(p1->m_handle, &handle);
    EXPECT_EQ(child->m_handle, nullptr);
    EXPECT_EQ(handle.result, 0);
    // Each ended chip hands the handle on along the queue; the watched child's last result comes back.
    struct Expect {
        AIChip* head;
        int32_t result;
    };
    const Expect kAfter[] = {{p2, 0}, {child, 0}, {nullptr, kAIChipFailed}};
    for (const Expect& e : kAfter) {
        AIChipRunner::Step(&m_slot);
        EXPECT_EQ(handle.chip, e.head);
        EXPECT_EQ(parent->m_children, e.head);
        EXPECT_EQ(handle.result, e.result);
        if (e.head != nullptr) {
            EXPECT_EQ(e.head->m_handle, &handle);
        }
    }
    EXPECT_EQ(child->m_updates, 2);
}

TEST_F(ChipsRunnerTest, AChipPushedBehindClearsTheRunningBitOfEverythingWaitingBelowIt) {
    // walker (children: k -> k2 behind it, sibling queue s; k's child g)
    ScriptChip* walker = MakeChip("walker");
    ScriptChip* k = MakeChip("k");
    ScriptChip* k2 = MakeChip("k2");
    ScriptChip* s = MakeChip("s");
    ScriptChip* g = MakeChip("g");
    walker->m_children = k;
    k->m_next = k2;
    k2->m_follow = s;
    k->m_children = g;
    m_slot = walker;
    AIChipRunner::Step(&m_slot);
    // Each chip that ran carries the running bit until something else runs in its place.
    for (AIChip* c : std::initializer_list<AIChip*>{walker, k, s, g}) EXPECT_TRUE(c->HasFlag(kAIChipRunningBit));
    k2->m_flags |= kAIChipRunningBit;  // a stale bit on a chip that waits in a queue
    ScriptChip* pushed = MakeChip("pushed");
    g_toPush = pushed;
    walker->m_onUpdate = [](ScriptChip* self) {
        if (self->m_updates == 2) AIChipRunner::AddPendingPush(g_toPush);
    };
    AIChipRunner::Step(&m_slot);
    ASSERT_EQ(m_slot, pushed);
    ASSERT_EQ(pushed->m_next, walker);
    struct Case {
        const char* name;
        AIChip* chip;
    };
    const Case kWaiting[] = {{"walker", walker}, {"k", k}, {"k2", k2}, {"s", s}, {"g", g}};
    for (const Case& c : kWaiting) EXPECT_FALSE(c.chip->HasFlag(kAIChipRunningBit)) << c.name;
    EXPECT_EQ(k->m_updates, 1);  // the children of a chip waiting behind the head are not stepped
    AIChipRunner::Step(&m_slot);
    EXPECT_TRUE(pushed->HasFlag(kAIChipRunningBit));
    EXPECT_FALSE(walker->HasFlag(kAIChipRunningBit));
}

TEST_F(ChipsRunnerTest, AppendedChipsRunAfterTheQueue) {
    ScriptChip* a = MakeChip("a", {kAIChipDone});
    ScriptChip* tailSibling = MakeChip("sib");
    a->m_follow = tailSibling;
    g_toPush = MakeChip("after");
    a->m_onUpdate = [](ScriptChip*) { AIChipRunner::AddPendingAppend(g_toPush); };
    m_slot = a;
    AIChipRunner::Step(&m_slot);
    EXPECT_EQ(m_slot, g_toPush);
    EXPECT_EQ(g_toPush->m_follow, tailSibling);  // the sibling link moved to the new tail
}

TEST_F(ChipsRunnerTest, ASeventeenthPendingChipIsRefusedAndGoesBackToThePool) {
    std::vector<ScriptChip*> chips;
    for (int i = 0; i < 16; ++i) {
        chips.push_back(MakeChip("p"));
        EXPECT_TRUE(AIChipRunner::AddPendingChild(chips.back()));
    }
    const uint32_t freeBefore = AIChipPool::FreeCount();
    ScriptChip* extra = MakeChip("extra");
    extra->m_next = MakeChip("behind");
    EXPECT_FALSE(AIChipRunner::AddPendingChild(extra));
    EXPECT_EQ(AIChipPool::FreeCount(), freeBefore);
    EXPECT_EQ(AIChipRunner::PendingCount(0), 16u);
    ScriptChip* parent = MakeChip("parent");
    AIChipRunner::LinkPendingChips(parent);
    EXPECT_EQ(AIChipRunner::PendingCount(0), 0u);
    // The last queued chip is the first child; every child is in state 0.
    EXPECT_EQ(parent->m_children, chips.back());
    int n = 0;
    for (AIChip* c = parent->m_children; c != nullptr; c = c->m_follow, ++n) EXPECT_EQ(c->State(), kAIChipStateLinked);
    EXPECT_EQ(n, 16);
    m_slot = parent;
}

TEST_F(ChipsRunnerTest, AnExhaustedPoolRefusesChipsInsteadOfOverrunning) {
    std::vector<AIChip*> all;
    while (AIChip* c = new AIChip) all.push_back(c);
    EXPECT_EQ(AIChipPool::FreeCount(), 0u);
    EXPECT_EQ(new AIChip, nullptr);
    for (AIChip* c : all) delete c;
    EXPECT_EQ(AIChipPool::FreeCount(), m_freeAtStart);
    // A freed block is reusable at once.
    AIChip* again = new AIChip;
    EXPECT_TRUE(AIChipPool::Contains(again));
    delete again;
}

TEST_F(ChipsRunnerTest, TheHumansStartAndPushOperationsUseItsTranslatorRoot) {
    Human h;
    ScriptChip* first = MakeChip("first");
    h.StartAIChip(first);
    EXPECT_EQ(GetRootAIChip(&h), first);
    EXPECT_EQ(AIChipRunner::CurrentOwner(), &h);
    ScriptChip* pushed = MakeChip("pushed");
    h.PushAIChip(pushed);
    EXPECT_EQ(GetRootAIChip(&h), pushed);
    EXPECT_EQ(pushed->m_next, first);
    EXPECT_FALSE(first->HasFlag(kAIChipSuspended));  // a push is quiet
    ScriptChip* interrupt = MakeChip("interrupt");
    h.InterruptWithAIChip(interrupt);
    EXPECT_TRUE(pushed->HasFlag(kAIChipSuspended));
    // Starting a new chip releases the whole previous tree.
    g_runnerLog.clear();
    h.StartAIChip(MakeChip("fresh"));
    EXPECT_EQ(g_runnerLog, (std::vector<std::string>{"exit interrupt", "~interrupt", "exit pushed", "~pushed",
                                                     "exit first", "~first"}));
    h.GetTranslator()->Release();
}

// A chip that hands its owner a new behaviour in the middle of its own step (and queues a child first).
class ReplacingChip : public AIChip {
public:
    int32_t Update() override {
        AIChipRunner::AddPendingChild(new ScriptChip("orphan", {kAIChipRunning}));
        WandererCommandBlock block{};
        m_owner->GetTranslator()->Set(55, &block);
        return kAIChipDone;  // must not end the chip that replaced it
    }
};

TEST_F(ChipsRunnerTest, AChipThatReplacesItsOwnersTreeStopsTheStepThere) {
    Human h;
    AIChipRunner::SetCurrentOwner(&h);
    auto* replacing = CreateAIChipOfKind<ReplacingChip>(200);
    ASSERT_NE(replacing, nullptr);
    ScriptChip* sibling = MakeChip("sibling");
    replacing->m_follow = sibling;
    h.StartAIChip(replacing);
    g_runnerLog.clear();
    h.GetTranslator()->Step();
    AIChip* root = GetRootAIChip(&h);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_kind, 55);
    EXPECT_EQ(root->State(), kAIChipStateBegin);  // not ended, not begun: it runs from the next step
    EXPECT_EQ(root->m_children, nullptr);         // the queued child went back to the pool
    EXPECT_EQ(AIChipRunner::PendingCount(0), 0u);
    EXPECT_EQ(g_runnerLog, (std::vector<std::string>{"exit sibling", "~sibling", "~orphan"}));
    h.GetTranslator()->Release();
}

}  // namespace
