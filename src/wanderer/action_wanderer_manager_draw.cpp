/*
 * Sets up the wanderer manager's two draw nodes and the lighting for its own draw. CreateDrawNode
 * makes one node for the scene pass with the register flag set, and one for the 2-D pass, which is
 * built unregistered, given its order value and only then registered.
 */
#include "src/wanderer/action_wanderer_manager_draw.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/light_manager/light_manager.h"
#include "src/wanderer/action_wanderer_manager.h"

void* CDrawWandererManagerAfter2D::operator new(size_t size) noexcept {
    // The category is global state around the allocation, so the push needs its matching pop
    // before the block is returned, null or not.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    void* block = vqd::heap_alloc_tagged(size, kWandererDrawSource, kWandererDrawSourceLine);
    vqd::heap_pop_category();
    return block;
}

void CDrawWandererManagerAfter2D::operator delete(void* block) noexcept { vqd::heap_free(block); }

CDrawWandererManagerAfter2D* CreateWandererManagerAfter2D(CActionBase* owner, CVisibleBase* visible, uint32_t passMask,
                                                          int32_t registerNow) {
    return new CDrawWandererManagerAfter2D(owner, visible, passMask, registerNow);
}

CDrawWandererManagerAfter2D* CreateWandererManagerAfter2D(CActionBase* owner) {
    CDrawWandererManagerAfter2D* node = CreateWandererManagerAfter2D(owner, nullptr, kWandererDraw2DPassMask, 0);
    // operator new is noexcept, so a failed allocation skips the constructor and gives null here
    // instead of throwing.
    if (node == nullptr) return nullptr;
    node->m_sortKey2D = kWandererDraw2DOrder;
    node->Register();
    return node;
}

void CActionWandererManager::CreateDrawNode() {
    new CDrawBase(this, nullptr, kWandererDrawScenePassMask, 1);
    CreateWandererManagerAfter2D(this);
}

// The passers-by draw with the character directional light and without the point lights another draw left.
void CActionWandererManager::Draw() {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr || !CActLightManager::LightingOnForCallingSlot()) return;
    lights->BindCharaDirLight();
    lights->UnbindCharaLights();
}
