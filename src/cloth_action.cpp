#include "src/cloth_action.h"

#include <new>

#include "engine/system/debug_output.h"
#include "engine/system/task_thread.h"
#include "src/action/action_manager.h"
#include "src/cloth_human.h"
#include "src/cloth_stage.h"
#include "src/scene/draw_node.h"

namespace {
namespace cloth_action_impl {

constexpr uint32_t kClothDrawPasses = 0x410;  // scene passes 4 and 10

// Set while the calling thread runs the background part: a list change from inside the task is the task's
// own and must not wait for itself.
thread_local bool t_inClothTask = false;

void RunTask(void* action) { static_cast<CActionCloth*>(action)->RunClothTask(); }

template <typename T, uint32_t N>
void RemoveFrom(T* (&list)[N], uint32_t* count, T* item) {
    for (uint32_t i = 0; i < *count; ++i) {
        if (list[i] != item) continue;
        for (uint32_t j = i + 1; j < *count; ++j) list[j - 1] = list[j];
        list[--*count] = nullptr;
        return;
    }
}

}  // namespace cloth_action_impl
}  // namespace

CActionCloth::CActionCloth(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId), m_param(new (std::nothrow) CClothParam) {}

CActionCloth::~CActionCloth() {
    FinishClothFrame();
    delete m_param;
    // Members outliving the action must not reach back into it.
    for (uint32_t i = 0; i < m_setCount; ++i) m_sets[i]->m_registered = 0;
    for (uint32_t i = 0; i < m_stageCount; ++i) m_stage[i]->m_registered = 0;
}

void CActionCloth::CreateDrawNode() { new (std::nothrow) CDrawBase(this, nullptr, cloth_action_impl::kClothDrawPasses, 1); }

CActionCloth* CActionCloth::Get() { return dynamic_cast<CActionCloth*>(GetActionById(kClothActionId)); }

void CActionCloth::JoinBeforeChange() {
    if (!cloth_action_impl::t_inClothTask) FinishClothFrame();
}

bool CActionCloth::AddSet(CClothHuman* set) {
    if (set == nullptr) return false;
    // The background part walks the list: a set made in a late update waits for it.
    JoinBeforeChange();
    if (m_setCount >= kClothSetListCapacity) {
        vqd::debug_print("cloth: cloth set list full (%u), set not simulated\n", kClothSetListCapacity);
        return false;
    }
    m_sets[m_setCount++] = set;
    return true;
}

void CActionCloth::RemoveSet(CClothHuman* set) {
    JoinBeforeChange();
    cloth_action_impl::RemoveFrom(m_sets, &m_setCount, set);
}

bool CActionCloth::AddStageCloth(CClothObjStage* object) {
    if (object == nullptr) return false;
    JoinBeforeChange();
    if (m_stageCount >= kStageClothListCapacity) {
        vqd::debug_print("cloth: stage cloth list full (%u), object not simulated\n", kStageClothListCapacity);
        return false;
    }
    m_stage[m_stageCount++] = object;
    return true;
}

void CActionCloth::RemoveStageCloth(CClothObjStage* object) {
    JoinBeforeChange();
    cloth_action_impl::RemoveFrom(m_stage, &m_stageCount, object);
}

void CActionCloth::StartClothFrame() {
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == kClothSkipMode) return;
    // A task still pending from a frame that was never finished is joined first: the lists it walks must not
    // be walked twice at once.
    FinishClothFrame();
    // The background part goes to a task thread only when it has something to run: an empty one would hold
    // the task threads (and keep the frame waiting for one to wake) until the frame collects it.
    bool background = m_stageCount != 0;
    for (uint32_t i = 0; i < m_setCount && !background; ++i) background = m_sets[i]->IsSynchronous() == 0;
    if (background) m_taskState = int32_t(vqd::mt_run_async(cloth_action_impl::RunTask, this));
    for (uint32_t i = 0; i < m_setCount; ++i)
        if (m_sets[i]->IsSynchronous() != 0) m_sets[i]->Calc();
}

void CActionCloth::RunClothTask() {
    cloth_action_impl::t_inClothTask = true;
    for (uint32_t i = 0; i < m_stageCount; ++i) m_stage[i]->UpdateFrame();
    for (uint32_t i = 0; i < m_setCount; ++i)
        if (m_sets[i]->IsSynchronous() == 0) m_sets[i]->Calc();
    cloth_action_impl::t_inClothTask = false;
}

void CActionCloth::FinishClothFrame() {
    if (m_taskState < 0) return;
    vqd::mt_wait_async(uint32_t(m_taskState));
    m_taskState = kClothTaskNone;
}

void CActionCloth::RequestWarmupAll(uint8_t flag) {
    for (uint32_t i = 0; i < m_setCount; ++i) m_sets[i]->m_warmup = flag;
}

void CActionCloth::SetResetAll(uint32_t value) {
    for (uint32_t i = 0; i < m_setCount; ++i) m_sets[i]->m_reset = value;
}
