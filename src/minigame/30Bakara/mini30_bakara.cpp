#include "src/minigame/30Bakara/mini30_bakara.h"

#include <new>

#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/minigame/30Bakara/squeeze.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

CActionMini30Bakara::CActionMini30Bakara(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    manager = new (std::nothrow) mng_bakara::CBakaraManager;
    // Readiness is the sequence's business: the table waits for its parts in its own loading state.
    if (manager != nullptr) manager->Initialize();
}

CActionMini30Bakara::~CActionMini30Bakara() {
    if (manager != nullptr) {
        manager->Release();
        delete manager;
        manager = nullptr;
    }
    if (mng_bakara::g_pBakaraSqueeze != nullptr) {
        mng_bakara::g_pBakaraSqueeze->Release();
        delete mng_bakara::g_pBakaraSqueeze;
        mng_bakara::g_pBakaraSqueeze = nullptr;
    }
}

void CActionMini30Bakara::PostUpdate() {
    if (manager != nullptr) manager->Update();
}

void CActionMini30Bakara::Draw() {
    // A table whose manager could not be made has nothing to draw.
    if (manager != nullptr) manager->Draw(SceneCameras.currentPass);
}

void CActionMini30Bakara::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kBakaraPassMask, 1);
}
