// The crane game's task tree: command order over a tree, messages, the event list and array growth.
#include "src/minigame/14Klimbo/ufo_task.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/base/heap.h"

namespace {

// A task that writes "<name><command>" into a shared log for each of its operations.
class UfoLoggingTask final : public mg_ufo::task {
public:
    // The log is held by reference, so it has to outlive the tasks. Several tasks write to the
    // same vector, and that is how the order across the tree becomes visible.
    UfoLoggingTask(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    void OnStart() override { log.push_back(name + "1"); }
    void OnEnd() override { log.push_back(name + "2"); }
    void OnPostUpdate() override { log.push_back(name + "3"); }
    void OnCommand4() override { log.push_back(name + "4"); }
    void OnUpdate() override { log.push_back(name + "5"); }
    // The pass goes into the entry to show that Dispatch's second argument reaches the whole tree:
    // 22 gives "r6:22".
    void OnDraw(int32_t pass) override { log.push_back(name + "6:" + std::to_string(pass)); }
    void OnCommand7() override { log.push_back(name + "7"); }
    // Messages stay with the receiving task and not in the shared log, so a test can tell who was
    // addressed.
    void OnMessage(const mg_ufo::task_event& m) override { messages.push_back(m); }

    std::string name;
    std::vector<std::string>& log;
    std::vector<mg_ufo::task_event> messages;
};

struct UfoCommandCase {
    int32_t command;
    std::vector<std::string> want;
};

// root with children a (which has child c) and b.
TEST(UfoTask, CommandsVisitTheTreeParentFirstExceptTheEndWhichVisitsChildrenLastFirst) {
    const UfoCommandCase cases[] = {
        {1, {"r1", "a1", "c1", "b1"}},
        {2, {"b2", "c2", "a2", "r2"}},
        {3, {"r3", "a3", "c3", "b3"}},
        {4, {"r4", "a4", "c4", "b4"}},
        {5, {"r5", "a5", "c5", "b5"}},
        {6, {"r6:22", "a6:22", "c6:22", "b6:22"}},
        {7, {"r7", "a7", "c7", "b7"}},
        {0, {}},
        {8, {}},
        {-3, {}},
    };
    // Log and tree are rebuilt for each case, so one command's entries can't leak into the next.
    // The end order b, c, a, r is the exact reverse of r, a, c, b, so a child ends before its
    // parent.
    for (const UfoCommandCase& c : cases) {
        std::vector<std::string> log;
        UfoLoggingTask root("r", log), a("a", log), b("b", log), child("c", log);
        root.AddChild(&a);
        root.AddChild(&b);
        a.AddChild(&child);
        // The command comes back unchanged even for 0, 8 and -3, which run no operation.
        EXPECT_EQ(root.Dispatch(c.command, 22), c.command);
        EXPECT_EQ(log, c.want) << c.command;
    }
}

TEST(UfoTask, AMessageReachesOnlyTheAddressedTaskAtOnceAndQueuesNothing) {
    std::vector<std::string> log;
    UfoLoggingTask root("r", log), child("c", log);
    root.AddChild(&child);
    mg_ufo::task::SendMessage(&child, 1, 11, 0);
    ASSERT_EQ(child.messages.size(), 1u);
    EXPECT_EQ(child.messages[0].GetField(0), 11);
    EXPECT_TRUE(root.messages.empty());
    EXPECT_EQ(child.EventCount(), 0u);
    mg_ufo::task::SendMessage(nullptr, 1, 2, 3);  // nobody to tell: nothing happens
}

TEST(UfoTask, EventsAreKeptInOrderAndLookupsOutsideTheListGiveAnEmptyRecord) {
    std::vector<std::string> log;
    UfoLoggingTask t("t", log);
    t.PostEvent(4, 40, 400);
    t.PostEvent(7, 70, 700);
    t.PostEvent(4, 41, 401);
    ASSERT_EQ(t.EventCount(), 3u);
    // The third record is (4, 41, 401); field 0 is its value and field 1 its extra.
    EXPECT_EQ(t.EventAt(2).GetField(0), 41);
    const mg_ufo::task_event missing = t.EventAt(5);
    EXPECT_EQ(missing.id, 0);
    EXPECT_EQ(missing.value, 0);
    EXPECT_EQ(missing.extra, 0);
    EXPECT_EQ(t.FindEvent(4).GetField(1), 400);  // the first with that id
    EXPECT_FALSE(t.HasEvent(9));
    EXPECT_FALSE(t.FindEvent(9).IsSet());
    EXPECT_TRUE(t.EventAt(0) == mg_ufo::task_event(4, 0, 0));  // records compare by id
    t.ClearEvents();
    EXPECT_EQ(t.EventCount(), 0u);
    EXPECT_FALSE(t.HasEvent(7));
}

// From 1 to 17: the first growth gives 16 places, the second 16 + 16 = 32. From 0 to 40 the
// request exceeds the 16 extra, so the capacity is exactly 40. Asking for 5 when 20 are held
// changes nothing.
struct UfoGrowCase {
    uint32_t start;  // grown to this first
    uint32_t to;
    uint32_t capacity;
};

TEST(UfoTaskArray, GrowthTakesAtLeastSixteenMoreAndFillsOnlyTheNewElements) {
    const UfoGrowCase cases[] = {
        {0, 1, 16}, {0, 16, 16}, {0, 40, 40}, {1, 17, 32}, {16, 17, 32}, {20, 5, 20}, {3, 3, 16},
    };
    for (const UfoGrowCase& c : cases) {
        mg_ufo::grow_array<int32_t> a;
        if (c.start != 0) {
            ASSERT_TRUE(a.grow(c.start, 7));
        }
        ASSERT_TRUE(a.grow(c.to, 9));
        EXPECT_EQ(a.capacity, c.capacity) << c.start << " -> " << c.to;
        EXPECT_EQ(a.count, std::max(c.start, c.to));
        // For 1 -> 17, element 0 keeps its 7 and elements 1 to 16 take 9.
        for (uint32_t i = 0; i < a.count; ++i) EXPECT_EQ(a.data[i], i < c.start ? 7 : 9) << i;
    }
}

TEST(UfoTaskArray, ABlockSizeThatWouldOverflowAsksForTheLargestSizeSoTheGrowthIsRefused) {
    constexpr size_t kMax = std::numeric_limits<size_t>::max();
    // 16 x 12 + 8 = 200. With a 64-bit size_t, kMax / 12 x 12 ends 3 short of kMax, so the 16
    // extra bytes no longer fit, while kMax / 16 x 16 without extra bytes does.
    EXPECT_EQ(mg_ufo::array_bytes(16, 12, 8), 200u);
    EXPECT_EQ(mg_ufo::array_bytes(kMax / 12 + 1, 12), kMax);
    EXPECT_EQ(mg_ufo::array_bytes(kMax / 12, 12, 16), kMax);
    EXPECT_EQ(mg_ufo::array_bytes(kMax / 16, 16), kMax / 16 * 16);
    EXPECT_EQ(mg_ufo::array_bytes(uint64_t(1) << 62, 8), kMax);

    // A count at the top of the 32-bit range cannot grow by one more.
    mg_ufo::grow_array<int32_t> a;
    ASSERT_TRUE(a.grow(2, 5));
    // The count is set by hand to reach the limit without allocating that much. The true count of
    // 2 returns before the elements are read, and the intact 5 shows that the refused push left
    // them alone.
    a.count = std::numeric_limits<uint32_t>::max();
    EXPECT_FALSE(a.push(1));
    a.count = 2;
    EXPECT_EQ(a.data[1], 5);
}

TEST(UfoAllocatorScope, FilesAllocationsUnderTheInstanceCategoryWhileItLives) {
    const int32_t before = vqd::heap_current_category();
    {
        const mg_ufo::mg_ufo_allocator_scope scope;
        // The inner block bounds the scope's life: 2 applies inside it, and the category read
        // beforehand must be back after it.
        EXPECT_EQ(vqd::heap_current_category(), 2);
    }
    EXPECT_EQ(vqd::heap_current_category(), before);
}

}  // namespace
