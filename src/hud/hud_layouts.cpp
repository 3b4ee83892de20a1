/*
 * Gives the HUD actions their layouts, text printing and draw nodes; an action polls
 * HudLayoutReady before it uses a layout's objects.
 */
#include "src/hud/hud_layouts.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/cse/font.h"
#include "src/scene/draw_node.h"

CCSEObjAll* OpenHudLayout(const char* name) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    // A failed allocation gives null rather than an exception, so the pop below still runs.
    CCSEObjAll* layout = new (std::nothrow) CCSEObjAll(name, 0);
    vqd::heap_pop_category();
    return layout;
}

bool HudLayoutReady(CCSEObjAll* layout) {
    if (layout == nullptr) return false;
    if (!layout->IsBuilt()) layout->Setup(0);
    return layout->IsBuilt();
}

void HudPrintAtNode(CSEObj* object, uint32_t node, float priority, const char* text) {
    if (object == nullptr || g_pFont == nullptr || text == nullptr || object->IsHidden()) return;
    g_pFont->m_z = priority;
    object->SetupFontFromNode(node, 1);
    g_pFont->DrawText(text);
}

void AddHudDrawNode(CActionBase* owner) { new CDrawBase(owner, nullptr, kHudDrawPassMask, 1); }
