// The roulette action: the shell around the scene and its task list.
#include "src/minigame/11Roulette/mini11_roulette.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/minigame/11Roulette/roulette_task_main.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

CActionMini11Roulette::CActionMini11Roulette(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    using namespace mng_roulette;
    // What the constructor allocates up to the pop below is charged to the temporary category, so
    // the push and pop must stay paired around both allocations.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    scene = new CRouletteScene;
    mainTask = new CRouletteTaskMain;
    // Once the list accepts the task, the list owns it. A refused task is still owned here, so it
    // is deleted and the pointer cleared for GetKind's null test.
    if (!scene->taskList->Add(mainTask)) {
        delete mainTask;
        mainTask = nullptr;
    }
    vqd::heap_pop_category();
    // The value returned here is handed back to SetPingPong by the destructor, which undoes the
    // change when the visit ends.
    savedPingPong = int32_t(CRenderTarget::SetPingPong(1));
}

CActionMini11Roulette::~CActionMini11Roulette() {
    CRenderTarget::SetPingPong(uint32_t(savedPingPong));
    delete scene;  // its task list deletes every task, the main task with them
    scene = nullptr;
    mainTask = nullptr;
}

int32_t CActionMini11Roulette::GetKind() {
    return mainTask != nullptr ? mainTask->GetPauseMode() : mng_roulette::kRoulettePauseAllowed;
}

void CActionMini11Roulette::Update() {
    if (scene != nullptr) scene->taskList->Update();
}

void CActionMini11Roulette::PostUpdate() {
    if (scene == nullptr) return;
    scene->taskList->PostUpdate();
    // The input is refreshed after the tasks' own late update, so that update still sees the input
    // state the tasks had in Update.
    if (scene->input != nullptr) scene->input->Update();
}

void CActionMini11Roulette::Draw() { DrawPass(SceneCameras.currentPass); }

void CActionMini11Roulette::DrawPass(int32_t scenePass) {
    if (scene != nullptr) scene->taskList->Draw(scenePass);
}

void CActionMini11Roulette::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kRouletteDrawPassMask, 1);
}

bool CActionMini11Roulette::IsReady() { return scene != nullptr && scene->IsReady(); }
