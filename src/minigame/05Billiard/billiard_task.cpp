// The task list's passes and its ordered storage.
#include "src/minigame/05Billiard/billiard_task.h"

#include "engine/system/debug_output.h"

using mng_billiard::CBilliardTaskBase;

namespace mng_billiard {

// Passes without a binding give -1, which Draw takes as nothing to do.
int32_t BilliardDrawBinding(int32_t scenePass) {
    switch (scenePass) {
        case 10: return kBindDraw10;
        case 12: return kBindDraw12;
        case 1: return kBindDraw1;
        case 2: return kBindDraw2;
        case 4: return kBindDraw4;
        case 5: return kBindDraw5;
        case 22: return kBindDraw22;
        default: return -1;
    }
}

}  // namespace mng_billiard

// Keeps the list in falling precedence, with equals in order of arrival: a new 3 added to 5, 3, 1
// goes between 3 and 1. An accepted task belongs to the list, which deletes it; a refused one
// stays with the caller.
bool CBilliardTaskList::Add(CBilliardTaskBase* task) {
    if (task == nullptr) return false;
    if (m_count >= kCapacity) {
        vqd::debug_printf_raw("billiard tasks: the list holds %u tasks, task %d refused\n", kCapacity, task->GetId());
        return false;
    }
    uint64_t at = m_count;
    for (uint64_t i = 0; i < m_count; ++i) {
        if (m_items[i]->GetPrecedence() < task->GetPrecedence()) {
            at = i;
            break;
        }
    }
    // Shifts from the end so that no entry is overwritten before it is copied.
    for (uint64_t i = m_count; i > at; --i) m_items[i] = m_items[i - 1];
    m_items[at] = task;
    ++m_count;
    return true;
}

void CBilliardTaskList::Remove(CBilliardTaskBase* task) {
    for (uint64_t i = 0; i < m_count; ++i) {
        if (m_items[i] != task) continue;
        for (uint64_t j = i + 1; j < m_count; ++j) m_items[j - 1] = m_items[j];
        // The slot is closed before the delete, so the destructor sees a list without this task. A
        // pointer not in the list is left alone.
        m_items[--m_count] = nullptr;
        delete task;
        return;
    }
}

void CBilliardTaskList::DeleteAll() {
    while (m_count > 0) Remove(m_items[0]);
}

// With duplicate ids the one of highest precedence wins.
CBilliardTaskBase* CBilliardTaskList::Find(int32_t id) const {
    for (uint64_t i = 0; i < m_count; ++i)
        if (m_items[i]->GetId() == id) return m_items[i];
    return nullptr;
}

// A task may add or remove tasks while it runs: each pass reads the count again after every task.
void CBilliardTaskList::Update() {
    for (uint64_t i = 0; i < m_count; ++i)
        if (m_items[i]->m_suspendCount == 0) m_items[i]->InvokeHandler(mng_billiard::kBindUpdate);
}

void CBilliardTaskList::PostUpdate() {
    for (uint64_t i = 0; i < m_count; ++i) {
        CBilliardTaskBase* task = m_items[i];
        if (task->m_suspendCount != 0) continue;
        task->InvokeHandler(mng_billiard::kBindPreUpdate);
        // The pre-update handler runs even while the task waits; only Update is held back. A timer
        // of 2 skips two calls and the third runs it.
        if (task->m_waitTimer > 0) {
            --task->m_waitTimer;
            continue;
        }
        task->Update();
    }
}

void CBilliardTaskList::LateUpdate() {
    for (uint64_t i = 0; i < m_count; ++i)
        if (m_items[i]->m_suspendCount == 0) m_items[i]->InvokeHandler(mng_billiard::kBindLateUpdate);
}

void CBilliardTaskList::Draw(int32_t scenePass) {
    const int32_t binding = mng_billiard::BilliardDrawBinding(scenePass);
    if (binding < 0) return;
    // Suspension is not checked, so a paused task is still drawn.
    for (uint64_t i = 0; i < m_count; ++i) m_items[i]->InvokeHandler(binding);
}

void CBilliardTaskList::ResetAll() {
    for (uint64_t i = 0; i < m_count; ++i) m_items[i]->ResetHandlers();
}

// Reaches suspended tasks too, unlike the same handler call in PostUpdate.
void CBilliardTaskList::PreUpdateAll() {
    for (uint64_t i = 0; i < m_count; ++i) m_items[i]->InvokeHandler(mng_billiard::kBindPreUpdate);
}

bool CBilliardTaskList::AnyBlocking() const {
    for (uint64_t i = 0; i < m_count; ++i)
        if (m_items[i]->IsBlocking()) return true;
    return false;
}

// Suspension is a count, so calls nest and each needs its matching resume with the same task. The
// loop raises keep as well and the last line undoes it, so keep must be in the list; null suspends
// all.
void CBilliardTaskList::SuspendOthers(CBilliardTaskBase* keep) {
    for (uint64_t i = 0; i < m_count; ++i) ++m_items[i]->m_suspendCount;
    if (keep != nullptr) --keep->m_suspendCount;
}

void CBilliardTaskList::ResumeOthers(CBilliardTaskBase* keep) {
    for (uint64_t i = 0; i < m_count; ++i) --m_items[i]->m_suspendCount;
    if (keep != nullptr) ++keep->m_suspendCount;
}

void CBilliardTaskList::SuspendAll() {
    for (uint64_t i = 0; i < m_count; ++i) ++m_items[i]->m_suspendCount;
}

// Takes away one level only; a task suspended twice stays paused.
void CBilliardTaskList::ResumeAll() {
    for (uint64_t i = 0; i < m_count; ++i) --m_items[i]->m_suspendCount;
}
