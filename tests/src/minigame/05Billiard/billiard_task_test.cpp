/*
 * Fills billiard task lists with tasks whose handlers write to a log, then compares that log with
 * the calls expected. The tests cover calling order, suspension, waiting, lookup, removal,
 * capacity, draw passes and reset. Tasks meant for a list come from new, because the list deletes
 * a task when it removes it. Handlers are bound per task and run only when the matching list pass
 * is called, so a test has to make the calls of a frame itself.
 */
#include "src/minigame/05Billiard/billiard_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mng_billiard::CBilliardTask;

// A task that writes what each of its handlers did into a shared log.
class LogTask final : public CBilliardTask<LogTask> {
public:
    // The name is copied into a string, so the c_str() of a temporary may be passed. The log and
    // the flag stay with the caller and must outlive the task's use of them: handlers append
    // through m_log without a null check, and the destructor writes through m_deleted.
    LogTask(std::vector<std::string>* log, const char* name, int32_t id, uint32_t precedence, bool* deleted = nullptr)
        : CBilliardTask(id, precedence), m_log(log), m_name(name), m_deleted(deleted) {}
    ~LogTask() override {
        // Lets a test see the deletion without touching the freed task.
        if (m_deleted != nullptr) *m_deleted = true;
    }
    void State() { m_log->push_back(m_name + ":state"); }
    // Logs the same text as State, then starts an eight-frame wait from inside the state handler
    // itself.
    void Waits() {
        m_log->push_back(m_name + ":state");
        m_waitTimer = 8;
    }
    void PreUpdate() { m_log->push_back(m_name + ":pre"); }
    void OnUpdate() { m_log->push_back(m_name + ":update"); }
    void OnLate() { m_log->push_back(m_name + ":late"); }
    void OnDraw() { m_log->push_back(m_name + ":draw"); }

    std::vector<std::string>* m_log;
    std::string m_name;
    bool* m_deleted;
};

TEST(BilliardTaskList, HigherPrecedenceRunsFirstAndEqualOnesKeepTheirOrder) {
    std::vector<std::string> log;
    CBilliardTaskList list;
    auto* a = new LogTask(&log, "a", 1, 3);
    auto* b = new LogTask(&log, "b", 2, 3);
    auto* c = new LogTask(&log, "c", 3, 5);
    auto* d = new LogTask(&log, "d", 4, 1);
    // Added as a, b, c, d with precedences 3, 3, 5 and 1: c moves to the front, a stays ahead of b
    // because they tie, and d comes last.
    for (LogTask* t : {a, b, c, d}) {
        ASSERT_TRUE(list.Add(t));
        t->SetState(&LogTask::State);
    }
    list.PostUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"c:state", "a:state", "b:state", "d:state"}));
}

TEST(BilliardTaskList, NestedSuspensionsNeedAsManyResumesAndDrawsGoOn) {
    std::vector<std::string> log;
    CBilliardTaskList list;
    auto* keep = new LogTask(&log, "keep", 1, 5);
    auto* other = new LogTask(&log, "other", 2, 3);
    list.Add(keep);
    list.Add(other);
    other->SetState(&LogTask::State);
    other->Bind(mng_billiard::kBindUpdate, &LogTask::OnUpdate);
    other->Bind(mng_billiard::kBindLateUpdate, &LogTask::OnLate);
    other->Bind(mng_billiard::kBindDraw22, &LogTask::OnDraw);
    // Each call adds one to the count of the task that is not keep, so two calls leave other at 2.
    list.SuspendOthers(keep);
    list.SuspendOthers(keep);
    EXPECT_EQ(other->m_suspendCount, 2);
    EXPECT_EQ(keep->m_suspendCount, 0);

    // Clearing first limits the result to one frame, and the log is returned as a copy that the
    // next clear cannot touch. Since keep has no handlers bound, only other can show up.
    auto frame = [&] {
        log.clear();
        list.Update();
        list.PostUpdate();
        list.LateUpdate();
        list.Draw(22);
        return log;
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{"other:draw"}));
    list.ResumeOthers(keep);
    EXPECT_EQ(frame(), (std::vector<std::string>{"other:draw"})) << "one suspension is still in force";
    list.ResumeOthers(keep);
    // With the count back at 0 the handlers run again, in the order in which the lambda calls the
    // passes.
    EXPECT_EQ(frame(), (std::vector<std::string>{"other:update", "other:state", "other:late", "other:draw"}));
}

TEST(BilliardTaskList, WaitTimerDelaysTheStateButNotTheOtherPasses) {
    std::vector<std::string> log;
    CBilliardTaskList list;
    auto* t = new LogTask(&log, "t", 1, 3);
    list.Add(t);
    t->SetState(&LogTask::Waits);
    t->Bind(mng_billiard::kBindUpdate, &LogTask::OnUpdate);
    t->Bind(mng_billiard::kBindPreUpdate, &LogTask::PreUpdate);
    std::vector<int> stateFrames;
    int updates = 0, pres = 0;
    // Frame 0 runs the state, which sets the timer to 8. Frames 1 to 8 count it down, frame 9 runs
    // the state again, and the same step of nine leads to 18. The next run would fall on frame 27,
    // past the end of the loop.
    for (int frame = 0; frame < 20; ++frame) {
        log.clear();
        list.Update();
        list.PostUpdate();
        for (const std::string& s : log) {
            if (s == "t:state") stateFrames.push_back(frame);
            if (s == "t:update") ++updates;
            if (s == "t:pre") ++pres;
        }
    }
    EXPECT_EQ(stateFrames, (std::vector<int>{0, 9, 18})) << "eight frames only count the timer down";
    EXPECT_EQ(updates, 20);
    EXPECT_EQ(pres, 20);
}

TEST(BilliardTaskList, FindAnswersTheFirstOfSharedIds) {
    std::vector<std::string> log;
    CBilliardTaskList list;
    LogTask* made[6];
    // Three pairs share two ids: even indexes hold 90001 and odd ones 90002, all at precedence 3,
    // so list order is the order of adding.
    for (int set = 0; set < 3; ++set) {
        made[set * 2] = new LogTask(&log, "msg", 90001, 3);
        made[set * 2 + 1] = new LogTask(&log, "sel", 90002, 3);
        list.Add(made[set * 2]);
        list.Add(made[set * 2 + 1]);
    }
    EXPECT_EQ(list.Find(90001), made[0]);
    EXPECT_EQ(list.Find(90002), made[1]);
    EXPECT_EQ(list.Find(12345), nullptr);
    // Remove also deletes the task, so made[0] must not be used from here on.
    list.Remove(made[0]);
    EXPECT_EQ(list.Find(90001), made[2]);
}

TEST(BilliardTaskList, RemoveDeletesOnlyListedTasksAndKeepsTheOrder) {
    std::vector<std::string> log;
    CBilliardTaskList list;
    bool deleted[3] = {};
    LogTask* t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = new LogTask(&log, std::string(1, char('a' + i)).c_str(), i, 3, &deleted[i]);
        list.Add(t[i]);
        t[i]->SetState(&LogTask::State);
    }
    bool strayDeleted = false;
    // A stack object with the same precedence as the listed tasks. Its destructor would set the
    // flag if Remove deleted it, which must not happen to a task the list does not hold.
    LogTask stray(&log, "stray", 9, 3, &strayDeleted);
    list.Remove(&stray);
    EXPECT_FALSE(strayDeleted);
    EXPECT_EQ(list.Count(), 3u);
    list.Remove(t[1]);
    EXPECT_TRUE(deleted[1]);
    EXPECT_EQ(list.Count(), 2u);
    list.PostUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"a:state", "c:state"}));
    list.DeleteAll();
    EXPECT_TRUE(deleted[0] && deleted[2]);
    EXPECT_EQ(list.Count(), 0u);
}

TEST(BilliardTaskList, AFullListRefusesTheThirtyThirdTask) {
    std::vector<std::string> log;
    CBilliardTaskList list;
    for (uint32_t i = 0; i < CBilliardTaskList::kCapacity; ++i) ASSERT_TRUE(list.Add(new LogTask(&log, "t", int(i), 3)));
    bool deleted = false;
    // Precedence 9 would place this task ahead of all the listed ones, so the refusal shows that a
    // high precedence does not push another task out.
    auto* extra = new LogTask(&log, "extra", 99, 9, &deleted);
    EXPECT_FALSE(list.Add(extra));
    EXPECT_EQ(list.Count(), CBilliardTaskList::kCapacity);
    EXPECT_EQ(list.Find(99), nullptr);
    EXPECT_FALSE(deleted) << "the caller keeps a refused task";
    delete extra;
}

TEST(BilliardTask, DrawPassesCallTheirBindingsOnly) {
    struct Case {
        int32_t pass;
        int32_t binding;
    };
    // Pairs a draw pass number with the binding it must call; -1 marks a pass that calls nothing.
    constexpr Case kCases[] = {{10, 4}, {12, 5}, {1, 6}, {2, 7}, {4, 8}, {5, 9}, {22, 10}, {0, -1}, {13, -1}, {3, -1}};
    for (const Case& c : kCases) {
        std::vector<std::string> log;
        CBilliardTaskList list;
        auto* t = new LogTask(&log, "t", 1, 3);
        list.Add(t);
        // Fills slots 1 to 10, with OnDraw only in the expected one. For pass 12 that is slot 5,
        // so a call to another slot would log "t:state" and fail. With -1 no slot matches, and the
        // log must stay empty.
        for (int32_t b = 1; b <= 10; ++b) t->Bind(b, b == c.binding ? &LogTask::OnDraw : &LogTask::State);
        t->m_suspendCount = 1;  // drawing ignores suspension
        list.Draw(c.pass);
        if (c.binding < 0) {
            EXPECT_TRUE(log.empty()) << c.pass;
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"t:draw"})) << c.pass;
        }
    }
}

TEST(BilliardTask, ResetEmptiesTheBindingsAndMakesTheTaskIdle) {
    std::vector<std::string> log;
    CBilliardTaskList list;
    auto* t = new LogTask(&log, "t", 1, 3);
    list.Add(t);
    EXPECT_TRUE(t->IsIdle()) << "a new task is idle";
    // A new task is already idle, so the flag is cleared here to prove that ResetAll sets it.
    t->m_idle = 0;
    t->SetState(&LogTask::State);
    t->Bind(11, &LogTask::State);
    EXPECT_TRUE(t->IsInState(&LogTask::State));
    EXPECT_FALSE(t->IsInState(&LogTask::OnDraw));
    list.ResetAll();
    EXPECT_TRUE(t->IsIdle());
    for (int32_t b = 0; b < mng_billiard::kTaskBindings; ++b) EXPECT_EQ(t->GetBinding(b), nullptr) << b;
    list.PostUpdate();
    EXPECT_TRUE(log.empty());
}

TEST(BilliardTaskList, AnyBlockingAsksSuspendedTasksToo) {
    // LogTask keeps the inherited IsBlocking, which answers false; this class supplies the one
    // task that answers true.
    class Blocking final : public CBilliardTask<Blocking> {
    public:
        Blocking() : CBilliardTask(7, 3) {}
        bool IsBlocking() override { return true; }
    };
    std::vector<std::string> log;
    CBilliardTaskList list;
    list.Add(new LogTask(&log, "t", 1, 3));
    EXPECT_FALSE(list.AnyBlocking());
    auto* b = new Blocking;
    list.Add(b);
    list.SuspendAll();
    EXPECT_TRUE(list.AnyBlocking());
    list.ResumeAll();
    EXPECT_EQ(b->m_suspendCount, 0);
}

}  // namespace
