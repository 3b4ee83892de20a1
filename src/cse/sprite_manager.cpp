/*
 * Creates and destroys the single global sprite manager, and answers layout questions from the
 * current display size.
 */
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

bool CSpriteManager::IsWideScreenLayout() const {
    constexpr float kWide = 16.0f / 9.0f;
    // Zero height counts as 16:9, which avoids the division.
    const float aspect = Brix::display_size.height > 0.0f ? Brix::display_size.width / Brix::display_size.height : kWide;
    // The margin accepts near misses: 1360 x 768 gives 1.771, above the limit of about 1.768.
    return aspect >= kWide - 0.01f;
}

void SpriteSystemRelease() {
    delete g_pSpriteManager;
    g_pSpriteManager = nullptr;
}

int32_t GetDisplayHeight() { return std::max(static_cast<int32_t>(Brix::display_size.height), 600); }
