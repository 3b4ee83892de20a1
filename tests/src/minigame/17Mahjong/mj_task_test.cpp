/*
 * Drives a small task tree through the task system and compares the exact order of its callbacks
 * with an expected log. The fixture starts the system and links five named tasks; a test then
 * marks, kills, skips or adds tasks, runs a pass and reads the shared log. The payload fields of a
 * task steer what its own update does, so a change can also be made in the middle of a pass. The
 * system must be running before a task is created, and the fixture shuts it down after each test.
 */
#include "src/minigame/17Mahjong/mj_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "src/minigame/17Mahjong/mj_table.h"

namespace {

// Every callback writes "<event><name>" to one log; the payload holds the task's name.
std::vector<std::string> g_log;
// Make fills in the name alone, so the update relies on the two other fields being zero when a
// task is created. A name holds at most seven characters and its terminator.
struct Named {
    char name[8];
    int32_t killSelf;
    void* spawnParent;  // when set, the update creates a child of this task once
};
std::string NameOf(void* p) { return static_cast<Named*>(p)->name; }
void LogUpdate(void* p);
void LogDraw(void* p) { g_log.push_back("d" + NameOf(p)); }
void LogOpaque(void* p) { g_log.push_back("o" + NameOf(p)); }
void LogDraw3D(void* p, int32_t arg) { g_log.push_back("3" + NameOf(p) + std::to_string(arg)); }
void LogExit(void* p) { g_log.push_back("x" + NameOf(p)); }
// Logs no name because Make writes it only after the create call has returned.
void LogInit(void* p) { g_log.push_back("i"); (void)p; }
constexpr MjTaskOps kOps = {LogInit, LogUpdate, LogDraw, LogExit, LogOpaque, LogDraw3D};

void* Make(void* parent, const char* name) {
    void* p = parent == nullptr ? MjTaskCreateRoot(&kOps, sizeof(Named)) : MjTaskCreateChild(parent, &kOps, sizeof(Named));
    if (p != nullptr) std::snprintf(static_cast<Named*>(p)->name, sizeof(Named::name), "%s", name);
    return p;
}

// The update is logged before it acts, so a child's "i" follows its creator's "u", and a task that
// kills itself still shows that update.
void LogUpdate(void* p) {
    auto* n = static_cast<Named*>(p);
    g_log.push_back("u" + NameOf(p));
    if (n->spawnParent != nullptr) {
        void* parent = n->spawnParent;
        // Cleared before the child is made, so later passes create no further one.
        n->spawnParent = nullptr;
        Make(parent, "N");
    }
    if (n->killSelf != 0) MjTaskKill(p);
}

class MjTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        MjTableReset();
        MjTaskSystemInit();
        g_log.clear();
        // R ( A ( A1 A2 ) B )
        root = Make(nullptr, "R");
        a = Make(root, "A");
        a1 = Make(a, "A1");
        a2 = Make(a, "A2");
        b = Make(root, "B");
        // Drops the five "i" entries that building the tree has logged.
        g_log.clear();
    }
    void TearDown() override { MjTaskSystemShutdown(); }
    std::vector<std::string> Pass() {
        g_log.clear();
        MjTaskRunUpdate();
        return g_log;
    }
    void* root = nullptr;
    void* a = nullptr;
    void* a1 = nullptr;
    void* a2 = nullptr;
    void* b = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(MjTaskTest, EveryPassVisitsEachTaskBeforeItsChildrenInLinkOrder) {
    EXPECT_EQ(Pass(), (Log{"uR", "uA", "uA1", "uA2", "uB"}));
    g_log.clear();
    MjTaskRunDraw2D();
    MjTaskRunDrawOpaque();
    MjTaskRunDraw3D();
    // The digit at the end is the argument of the 3D callback, which is 1 here: "3A1" is task A
    // and "3A11" is task A1.
    EXPECT_EQ(g_log, (Log{"dR", "dA", "dA1", "dA2", "dB", "oR", "oA", "oA1", "oA2", "oB", "3R1", "3A1", "3A11",
                          "3A21", "3B1"}));
    EXPECT_EQ(MjTaskLiveCount(), 5);
}

TEST_F(MjTaskTest, AKilledParentsChildrenExitFirstAndAllAreFreedInTheNextPass) {
    MjTaskKill(a);
    MjTaskKill(a1);  // killed together with its parent
    EXPECT_EQ(Pass(), (Log{"uR", "xA1", "xA2", "xA", "uB"}));
    // The count falls as soon as the exits have run: 5 less A, A1 and A2 leaves 2, although A is
    // still linked.
    EXPECT_EQ(MjTaskLiveCount(), 2);
    EXPECT_EQ(MjTaskFirstChild(root), a);  // still linked for one pass
    EXPECT_EQ(Pass(), (Log{"uR", "uB"}));
    EXPECT_EQ(MjTaskFirstChild(root), b);
    EXPECT_EQ(Pass(), (Log{"uR", "uB"}));
}

TEST_F(MjTaskTest, ATaskThatKillsItselfExitsInTheSamePassAndKillingTwiceChangesNothing) {
    static_cast<Named*>(b)->killSelf = 1;
    EXPECT_EQ(Pass(), (Log{"uR", "uA", "uA1", "uA2", "uB", "xB"}));
    // B has exited but stays linked until the next pass, so its pointer can still be used here;
    // that pass logs no second "xB".
    MjTaskKill(b);
    EXPECT_EQ(Pass(), (Log{"uR", "uA", "uA1", "uA2"}));
    EXPECT_EQ(MjTaskLiveCount(), 4);
}

TEST_F(MjTaskTest, ASkippedTaskAndItsSubtreeGetNoCallbacksButAKillStillReachesIt) {
    MjTaskSetSkipped(a, true);
    EXPECT_EQ(Pass(), (Log{"uR", "uB"}));
    g_log.clear();
    MjTaskRunDraw2D();
    EXPECT_EQ(g_log, (Log{"dR", "dB"}));
    MjTaskKill(a);
    EXPECT_EQ(Pass(), (Log{"uR", "xA1", "xA2", "xA", "uB"}));
}

TEST_F(MjTaskTest, ATaskCreatedDuringAPassIsAppendedAndVisitedLaterInThatPass) {
    static_cast<Named*>(a1)->spawnParent = root;  // root's list has B still to come
    EXPECT_EQ(Pass(), (Log{"uR", "uA", "uA1", "i", "uA2", "uB", "uN"}));
    static_cast<Named*>(b)->spawnParent = a;  // A's list was passed already this time
    EXPECT_EQ(Pass(), (Log{"uR", "uA", "uA1", "uA2", "uB", "i", "uN"}));
    // The first "uN" is A's new child, linked after A2, and the last is the root's, linked after
    // B.
    EXPECT_EQ(Pass(), (Log{"uR", "uA", "uA1", "uA2", "uN", "uB", "uN"}));
}

// A tree a new root has replaced is no longer reached by the task system, so its shutdown cannot free it:
// the test that left it behind gives its tasks back to the heap.
void FreeReplacedTaskTree(MjTask* t) {
    while (t != nullptr) {
        // The link is read before the task is freed, as are the children, because both are stored
        // in the task.
        MjTask* next = t->next;
        FreeReplacedTaskTree(t->firstChild);
        vqd::heap_free(t);
        t = next;
    }
}

TEST_F(MjTaskTest, CreatingARootReplacesTheTreeThatWasVisited) {
    Make(nullptr, "S");
    EXPECT_EQ(Pass(), (Log{"uS"}));
    FreeReplacedTaskTree(MjTaskHeader(root));
}

TEST_F(MjTaskTest, OwnedBlocksAreZeroedAndOnlyTheOwnerFreesThem) {
    EXPECT_EQ(MjTaskAllocBlock(a, 0), nullptr);
    auto* block = static_cast<uint8_t*>(MjTaskAllocBlock(a, 64));
    ASSERT_NE(block, nullptr);
    for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
    void* other = MjTaskAllocBlock(a, 8);
    // A task that does not own the block gets 0 and the block stays with A, which can then free it
    // once.
    EXPECT_EQ(MjTaskFreeBlock(b, block), 0);
    EXPECT_EQ(MjTaskFreeBlock(a, nullptr), 0);
    EXPECT_EQ(MjTaskFreeBlock(a, block), 1);
    EXPECT_EQ(MjTaskFreeBlock(a, block), 0);
    (void)other;  // freed with its task
}

TEST_F(MjTaskTest, ShutdownFreesEverythingWithoutExits) {
    // TearDown shuts the system down again, so a second shutdown must be accepted.
    MjTaskSystemShutdown();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(MjTaskLiveCount(), 0);
    EXPECT_FALSE(MjTaskSystemActive());
}

}  // namespace
