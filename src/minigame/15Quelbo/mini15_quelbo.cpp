#include "src/minigame/15Quelbo/mini15_quelbo.h"

#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

using mng_quelbo::g_pQuelboApp;

CActionMini15Quelbo::CActionMini15Quelbo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    m_flags |= 0x18;
    savedPingPong = g_pRenderTarget != nullptr ? g_pRenderTarget->m_pingPongRequest : 0;
    CRenderTarget::SetPingPong(1);
    delete g_pQuelboApp;
    g_pQuelboApp = new mng_quelbo::CQuelboApp;
}

CActionMini15Quelbo::~CActionMini15Quelbo() {
    CRenderTarget::SetPingPong(savedPingPong);
    delete g_pQuelboApp;
    g_pQuelboApp = nullptr;
}

void CActionMini15Quelbo::Update() {
    if (g_pQuelboApp != nullptr) g_pQuelboApp->Update();
}

void CActionMini15Quelbo::Draw() {
    if (g_pQuelboApp == nullptr) return;
    if (SceneCameras.currentPass == 10) g_pQuelboApp->Draw3D();
    else if (SceneCameras.currentPass == 22) g_pQuelboApp->Draw2D();
}

void CActionMini15Quelbo::CreateDrawNode() {
    new CDrawBase(this, nullptr, kQuelbo3DPassMask, 1);
    new CDrawBase(this, nullptr, kQuelbo2DPassMask, 1);
}

bool CActionMini15Quelbo::IsReady() { return g_pQuelboApp != nullptr && g_pQuelboApp->Ready != 0; }
