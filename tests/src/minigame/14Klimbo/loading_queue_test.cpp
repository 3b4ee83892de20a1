// The crane game's loading queue: entries start when free, step until done, and may wait for others.
#include "src/minigame/14Klimbo/loading_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An entry that is done after `stepsNeeded` steps and logs "<name>:start" and "<name>:step".
class UfoLoadPiece final : public mg_ufo::loading_queue_element {
public:
    UfoLoadPiece(std::string n, int32_t steps, std::vector<std::string>& l) : name(std::move(n)), stepsNeeded(steps), log(l) {}
    void Start() override { log.push_back(name + ":start"); }
    void Step() override {
        ++steps;
        log.push_back(name + ":step");
        // The sibling is entered while the queue's pass is still on this entry. Clearing onStep
        // right after limits this to the first step; otherwise each later step would enter the
        // same object again.
        if (onStep != nullptr) EnqueueSibling(onStep);
        onStep = nullptr;
    }
    // A negative stepsNeeded means the entry is never done, so it stays queued however often it is
    // stepped. Zero means it is done before any step.
    bool IsDone() override { return stepsNeeded >= 0 && steps >= stepsNeeded; }

    std::string name;
    int32_t stepsNeeded;
    int32_t steps = 0;
    // Held by reference so that several entries write into one log, which shows their relative
    // order. The log has to outlive the entries.
    std::vector<std::string>& log;
    loading_queue_element* onStep = nullptr;
};

// Walks the links from head, so it checks the real chain rather than count. The cast is unchecked:
// every entry in the queue must be a UfoLoadPiece.
std::vector<std::string> QueueOrder(const mg_ufo::loading_queue& q) {
    std::vector<std::string> names;
    for (const mg_ufo::loading_queue_element* e = q.head; e != nullptr; e = e->next)
        names.push_back(static_cast<const UfoLoadPiece*>(e)->name);
    return names;
}

TEST(LoadingQueue, AFreeEntryStartsWhenEnteredAndADoneOneLeavesInTheFirstPassWithoutAStep) {
    std::vector<std::string> log;
    mg_ufo::loading_queue q;
    UfoLoadPiece ready("ready", 0, log), slow("slow", 2, log);
    q.Enqueue(&ready);
    q.Enqueue(&slow);
    EXPECT_EQ(log, (std::vector<std::string>{"ready:start", "slow:start"}));
    EXPECT_EQ(q.count, 2);
    q.Step();
    EXPECT_EQ(log.back(), "slow:step");
    EXPECT_EQ(ready.steps, 0);
    EXPECT_EQ(QueueOrder(q), std::vector<std::string>{"slow"});
    EXPECT_EQ(ready.queue, &q);  // removal keeps the queue it was in
    EXPECT_EQ(ready.next, nullptr);
    // This pass brings slow to 2 of 2 steps, yet it stays queued because an entry is tested for
    // being done before it is stepped. The next pass removes it without a third step.
    q.Step();
    EXPECT_FALSE(q.IsEmpty());
    q.Step();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    EXPECT_EQ(slow.steps, 2);
}

TEST(LoadingQueue, AWaitingEntryIsUntouchedUntilWhatItWaitsForIsDoneThenStartsAndStepsInThatPass) {
    std::vector<std::string> log;
    mg_ufo::loading_queue q;
    UfoLoadPiece layout("layout", 1, log), element("element", 1, log);
    // Must come before the entries are enqueued: the raised wait count is what keeps Enqueue from
    // starting element.
    layout.AddDependent(&element);
    EXPECT_EQ(element.wait, 1);
    q.Enqueue(&layout);
    q.Enqueue(&element);
    EXPECT_EQ(log, std::vector<std::string>{"layout:start"});
    q.Step();  // layout steps; the element waits
    EXPECT_EQ(log, (std::vector<std::string>{"layout:start", "layout:step"}));
    q.Step();  // layout is done: the element is freed and stepped in the same pass
    EXPECT_EQ(log, (std::vector<std::string>{"layout:start", "layout:step", "element:start", "element:step"}));
    EXPECT_EQ(layout.dependents.count, 0u);
    EXPECT_EQ(layout.dependents.data, nullptr);
    EXPECT_EQ(QueueOrder(q), std::vector<std::string>{"element"});
    q.Step();
    EXPECT_TRUE(q.IsEmpty());
}

TEST(LoadingQueue, WaitingForAnEntryThatIsAlreadyDoneIsNoWait) {
    std::vector<std::string> log;
    UfoLoadPiece done("done", 0, log), later("later", 1, log);
    done.AddDependent(&later);
    EXPECT_EQ(later.wait, 0);
    EXPECT_EQ(done.dependents.count, 0u);
}

TEST(LoadingQueue, RemovingTheLastEntryMovesTheTailAndAFurtherEntryIsAppendedBehindTheOneThatStayed) {
    std::vector<std::string> log;
    mg_ufo::loading_queue q;
    // With -1, a and c never finish, while b is done at once, so the pass removes exactly the tail
    // and leaves a in front of it.
    UfoLoadPiece a("a", -1, log), b("b", 0, log), c("c", -1, log);
    q.Enqueue(&a);
    q.Enqueue(&b);
    q.Step();
    EXPECT_EQ(q.tail, &a);
    // If tail still pointed to b, c would be linked behind a removed entry and could not be
    // reached from head.
    q.Enqueue(&c);
    EXPECT_EQ(QueueOrder(q), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(q.tail, &c);
    EXPECT_EQ(q.count, 2);
}

TEST(LoadingQueue, AnEntryEnteredByAStepOfTheLastEntryIsKeptAsTheTail) {
    std::vector<std::string> log;
    mg_ufo::loading_queue q;
    UfoLoadPiece first("first", 1, log), extra("extra", -1, log);
    // first is the only entry when its step adds extra, so the tail changes in the middle of the
    // pass and must not be reset to first afterwards.
    first.onStep = &extra;
    q.Enqueue(&first);
    q.Step();
    EXPECT_EQ(QueueOrder(q), (std::vector<std::string>{"first", "extra"}));
    EXPECT_EQ(q.tail, &extra);
    q.Step();
    EXPECT_EQ(QueueOrder(q), std::vector<std::string>{"extra"});
    EXPECT_EQ(q.tail, &extra);
    UfoLoadPiece outside("outside", 0, log), other("other", 0, log);
    outside.EnqueueSibling(&other);  // outside any queue: nothing
    EXPECT_EQ(other.queue, nullptr);
}

TEST(LoadingQueue, APassOverAnEmptyQueueChangesNothing) {
    mg_ufo::loading_queue q;
    q.Step();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
}

}  // namespace
