#include "src/cse/sprite_manager.h"

#include <algorithm>

#include "engine/base/heap.h"
#include "port/display_info_request.h"
#include "src/cse/layout.h"

void SpriteSystemInit() {
    if (g_pSpriteManager != nullptr) return;
    vqd::heap_push_category(kCseHeapCategory, 0);
    g_pSpriteManager = new CSpriteManager();
    vqd::heap_pop_category();
}

void SpriteSystemRelease() {
    delete g_pSpriteManager;
    g_pSpriteManager = nullptr;
}

int32_t GetDisplayHeight() { return std::max(static_cast<int32_t>(Brix::display_size.height), 600); }
