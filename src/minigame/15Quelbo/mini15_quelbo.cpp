#include "src/minigame/15Quelbo/mini15_quelbo.h"

#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/render_target/render_target.h"

using mng_quelbo::g_pQuelboApp;

CActionMini15Quelbo::CActionMini15Quelbo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    // The quiz steps under a popup too. Not under the pause menu: its question clock and penalty counters
    // keep no pause of their own, so stepping there would run a question's time out behind the menu.
    m_modeMask |= 1u << 3;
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

void mng_quelbo::CDraw3D::Draw() {
    if (g_pQuelboApp != nullptr) g_pQuelboApp->Draw3D();
}

void mng_quelbo::CDraw2D::Draw() {
    if (g_pQuelboApp != nullptr) g_pQuelboApp->Draw2D();
}

void CActionMini15Quelbo::CreateDrawNode() {
    new mng_quelbo::CDraw3D(this, nullptr, kQuelbo3DPassMask, 1);
    new mng_quelbo::CDraw2D(this, nullptr, kQuelbo2DPassMask, 1);
}

bool CActionMini15Quelbo::IsReady() { return g_pQuelboApp != nullptr && g_pQuelboApp->Ready != 0; }
