// The task framework of the billiards hall (and of roulette, which builds its tasks on it): a task is a small
// state machine whose current state is the member function bound to binding 0; bindings 1 to 10 are the
// handlers of the other passes of the frame. The list owns its tasks, keeps them ordered by precedence and
// runs each pass of the owning action over them. Nothing here knows billiards data.
#pragma once

#include <cstdint>

namespace mng_billiard {

// Bindings and the pass that calls them.
constexpr int32_t kTaskBindings = 12;
constexpr int32_t kBindState = 0;      // Update, from the post-update pass when the wait timer is 0
constexpr int32_t kBindPreUpdate = 1;  // post-update pass, every frame, before the timer test
constexpr int32_t kBindUpdate = 2;     // update pass
constexpr int32_t kBindLateUpdate = 3; // late-update pass
constexpr int32_t kBindDraw10 = 4;     // draw, scene pass 10
constexpr int32_t kBindDraw12 = 5;     // draw, scene pass 12
constexpr int32_t kBindDraw1 = 6;      // draw, scene pass 1
constexpr int32_t kBindDraw2 = 7;      // draw, scene pass 2
constexpr int32_t kBindDraw4 = 8;      // draw, scene pass 4
constexpr int32_t kBindDraw5 = 9;      // draw, scene pass 5
constexpr int32_t kBindDraw22 = 10;    // draw, scene pass 22
// Binding 11 is cleared with the others; nothing calls it.

// The binding a scene pass draws, -1 for a pass no task draws in.
int32_t BilliardDrawBinding(int32_t scenePass);

// The abstract task: id, precedence (higher runs first), suspend count and wait timer.
class CBilliardTaskBase {
public:
    CBilliardTaskBase(int32_t id, uint32_t precedence) : m_id(id), m_precedence(precedence) {}
    virtual ~CBilliardTaskBase() = default;
    CBilliardTaskBase(const CBilliardTaskBase&) = delete;
    CBilliardTaskBase& operator=(const CBilliardTaskBase&) = delete;

    // Empties every binding and marks the task idle.
    virtual void ResetHandlers() = 0;
    // Runs the current state (binding 0).
    virtual void Update() = 0;
    // Calls binding n (1 to 10) if bound.
    virtual void InvokeHandler(int32_t binding) = 0;
    // True while the task must not be interrupted (the pause system asks).
    virtual bool IsBlocking() { return false; }

    int32_t GetId() const { return m_id; }
    uint32_t GetPrecedence() const { return m_precedence; }

    int32_t m_suspendCount = 0;
    uint32_t m_waitTimer = 0;

protected:
    int32_t m_id;
    uint32_t m_precedence;
};

// The template between the base and every concrete task class T: twelve bindings to member functions of T
// and the idle flag (1 while the task has nothing to do).
template <class T>
class CBilliardTask : public CBilliardTaskBase {
public:
    using Handler = void (T::*)();

    CBilliardTask(int32_t id, uint32_t precedence) : CBilliardTaskBase(id, precedence) {}

    void ResetHandlers() override {
        for (Handler& h : m_bindings) h = nullptr;
        m_idle = 1;
    }
    void Update() override { Call(kBindState); }
    void InvokeHandler(int32_t binding) override {
        if (binding >= 1 && binding <= kBindDraw22) Call(binding);
    }

    void Bind(int32_t binding, Handler handler) {
        if (binding >= 0 && binding < kTaskBindings) m_bindings[binding] = handler;
    }
    void Unbind(int32_t binding) { Bind(binding, nullptr); }
    Handler GetBinding(int32_t binding) const {
        return binding >= 0 && binding < kTaskBindings ? m_bindings[binding] : nullptr;
    }
    // Changes state: the handler runs at the next Update.
    void SetState(Handler handler) { m_bindings[kBindState] = handler; }
    // Changes state and runs the new state in the same frame.
    void SetStateNow(Handler handler) {
        m_bindings[kBindState] = handler;
        Update();
    }
    // Whether the task is in the given state (binding 0 is that member function).
    bool IsInState(Handler handler) const { return m_bindings[kBindState] == handler; }
    bool IsIdle() const { return m_idle != 0; }

    int32_t m_idle = 1;

protected:
    void Call(int32_t binding) {
        if (Handler h = m_bindings[binding]) (static_cast<T*>(this)->*h)();
    }

    Handler m_bindings[kTaskBindings] = {};
};

}  // namespace mng_billiard

// The ordered list of tasks. It owns them: Remove and DeleteAll delete them.
class CBilliardTaskList {
public:
    static constexpr uint32_t kCapacity = 32;

    CBilliardTaskList() = default;
    ~CBilliardTaskList() { DeleteAll(); }
    CBilliardTaskList(const CBilliardTaskList&) = delete;
    CBilliardTaskList& operator=(const CBilliardTaskList&) = delete;

    // Inserts before the first task of lower precedence (equal precedences keep the order of adding). A full
    // list refuses the task (false, reported); the caller keeps it.
    bool Add(mng_billiard::CBilliardTaskBase* task);
    // Takes the task out and deletes it; a pointer not in the list is ignored.
    void Remove(mng_billiard::CBilliardTaskBase* task);
    void DeleteAll();
    // The first task in list order with that id, or null.
    mng_billiard::CBilliardTaskBase* Find(int32_t id) const;

    // The passes of the owning action.
    void Update();
    void PostUpdate();
    void LateUpdate();
    void Draw(int32_t scenePass);

    void ResetAll();
    void PreUpdateAll();
    bool AnyBlocking() const;
    void SuspendOthers(mng_billiard::CBilliardTaskBase* keep);
    void ResumeOthers(mng_billiard::CBilliardTaskBase* keep);
    void SuspendAll();
    void ResumeAll();

    uint64_t Count() const { return m_count; }
    mng_billiard::CBilliardTaskBase* At(uint64_t i) const { return i < m_count ? m_items[i] : nullptr; }

private:
    uint64_t m_count = 0;
    mng_billiard::CBilliardTaskBase* m_items[kCapacity] = {};
};
