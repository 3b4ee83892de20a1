/*
 * Tries to set up the menu background layout on each update until it has built, then stops trying,
 * and plays its closing animation on request.
 */
#include "src/action/action_menu_bg.h"

#include "src/cse/cse_resident.h"
#include "src/cse/layout.h"

void CActionMenuBg::Update() {
    if (m_shown) return;
    CCSEObjAll* layout = GetMenuBgLayout();
    if (layout == nullptr) return;
    if (layout->Setup(1) == 1 || layout->IsBuilt()) m_shown = true;
}

void CActionMenuBg::PlayClose() {
    CCSEObjAll* layout = GetMenuBgLayout();
    CSEObj* object = layout != nullptr ? layout->GetObj(0) : nullptr;
    if (object != nullptr) object->SetAnim(kMenuBgCloseAnim, kCseAnimStopAtEnd);
}
