// The billiards action: the shell around the scene and its task list.
#include "src/minigame/05Billiard/mini05_billiard.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/mission/mission_flags.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/pad_vibration.h"

CActionMini05Billiard::CActionMini05Billiard(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    const int32_t opponent = mng_billiard::GetOpponentNumber();
    // The scene and the main task are both allocated while the TEMP category is pushed, so the pop
    // below has to stay paired with this push.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    m_scene = new CBilliardScene(opponent);
    m_mainTask = new mng_billiard::CBilliardTaskMain;
    // Once added, the task belongs to the list and goes with the scene. A refused task still
    // belongs to this constructor, so it is deleted and the pointer cleared, which
    // IsRewardPresenting and IsTableIdle answer with false.
    if (!m_scene->m_tasks->Add(m_mainTask)) {
        delete m_mainTask;
        m_mainTask = nullptr;
    }
    vqd::heap_pop_category();
    // The setting in force before is kept because the destructor has to put it back.
    m_savedPingPong = CRenderTarget::SetPingPong(1);
    // The heat actions of the game speak with the voice of the protagonist at the table.
    if (CActionSoundSysManager* sys = GetSoundSysManager()) sys->m_playerVoiceOverride = GetCurrentProtagonist() + 1;
}

CActionMini05Billiard::~CActionMini05Billiard() {
    CRenderTarget::SetPingPong(m_savedPingPong);
    delete m_scene;  // deletes every task, the main task with them
    m_scene = nullptr;
    m_mainTask = nullptr;
    StopPadVibration(0);
    // 0 ends the override. The constructor stores the protagonist number plus 1, so a number of 0
    // becomes 1 and stays distinct from this value.
    if (CActionSoundSysManager* sys = GetSoundSysManager()) sys->m_playerVoiceOverride = 0;
}

// The order of the tests is their precedence. The main task's noPause blocks at once; a result
// task that is missing or has nothing bound to kBindDraw10 gives no opinion, and so does a
// blocking task in the list. What is left blocks the pause unless a heat action is playing.
int32_t CActionMini05Billiard::QueryPauseMode() {
    using namespace mng_billiard;
    if (m_scene == nullptr || m_scene->m_tasks == nullptr) return kPauseNoOpinion;
    CBilliardTaskList* tasks = m_scene->m_tasks;
    if (auto* main = static_cast<CBilliardTaskMain*>(tasks->Find(kTaskMain)); main != nullptr && main->noPause != 0)
        return kPauseBlocked;
    auto* result = static_cast<CBilliardTaskResult*>(tasks->Find(kTaskResult));
    if (result == nullptr || result->GetBinding(kBindDraw10) == nullptr) return kPauseNoOpinion;
    if (tasks->AnyBlocking()) return kPauseNoOpinion;
    CActionHActManager* hact = g_pActionManager != nullptr ? GetHActManager() : nullptr;
    // Without a manager no heat action can be playing, so the answer is the same as for an idle
    // manager.
    if (hact == nullptr) return kPauseBlocked;
    return hact->IsPlaying() ? kPauseNoOpinion : kPauseBlocked;
}

void CActionMini05Billiard::Update() {
    if (m_scene != nullptr) m_scene->m_tasks->Update();
}

void CActionMini05Billiard::PostUpdate() {
    if (m_scene != nullptr) m_scene->m_tasks->PostUpdate();
}

void CActionMini05Billiard::LateUpdate() {
    if (m_scene != nullptr) m_scene->m_tasks->LateUpdate();
}

void CActionMini05Billiard::Draw() { DrawPass(SceneCameras.currentPass); }

void CActionMini05Billiard::DrawPass(int32_t scenePass) {
    if (m_scene != nullptr) m_scene->m_tasks->Draw(scenePass);
}

void CActionMini05Billiard::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    // The mask is 0x400 + 0x1000 + 0x400000, bits 10, 12 and 22; Draw then forwards whichever pass
    // is current to the task list.
    new CDrawBase(this, visible, kBilliardDrawPassMask, 1);
}

bool CActionMini05Billiard::IsReady() { return m_scene != nullptr && m_scene->IsLoaded(); }

bool CActionMini05Billiard::IsRewardPresenting() const {
    return m_mainTask != nullptr && m_mainTask->reward != nullptr && m_mainTask->reward->IsPresenting();
}

bool CActionMini05Billiard::IsTableIdle() const {
    return m_mainTask != nullptr && m_mainTask->table != nullptr && m_mainTask->table->IsResting();
}

const char* GetBilliardOpponentName(int32_t n) { return mng_billiard::GetOpponentName(n); }
