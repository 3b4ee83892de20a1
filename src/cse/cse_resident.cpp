/*
 * Keeps the 2-D toolkit's shared textures and layouts in file-level globals and hands them out
 * through plain getters. The load functions only start file loads; a finished texture is published
 * when UpdateCommonTextures next runs, and its id reads -1 until then. Layouts are created
 * unbuilt, and polling IsProtagonistHudLoaded or calling SpriteColorUpdate is what runs Setup on
 * the HUD and colour layouts. Apart from SelectHudIconSet, which replaces the old set itself, the
 * load and create functions leave an existing object alone, so a different one needs the matching
 * release first.
 */
#include "src/cse/cse_resident.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "port/letterbox.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_manager.h"
#include "src/file/file_texture.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"

namespace {
namespace cse_resident {

constexpr int32_t kLetterboxCount = 2;

// A file texture on its way in. The recorded flag says that the finished load has been looked at,
// whether it succeeded or not.
struct CommonTexture {
    CFileTexture* loader = nullptr;
    bool recorded = false;
};

CommonTexture g_common;
CommonTexture g_letterbox[kLetterboxCount];
CommonTexture g_protagonist;
int32_t g_commonId = -1;
int32_t g_pageShadow = -1;
int32_t g_protagonistId = -1;
CCSEObjAll* g_colorLayout = nullptr;
CCSEObjAll* g_hudIcons = nullptr;
CCSEObjAll* g_menuBgLayout = nullptr;
CCSEObjAll* g_pauseLayout = nullptr;
int32_t g_hudProtagonist = -1;
bool g_colorLayoutBuilt = false;

// The category push and pop must stay paired around the construction. The caller owns the loader
// and gives it up through Release.
CFileTexture* Load(const char* path) {
    vqd::heap_push_category(kCseHeapCategory, 0);
    auto* t = new CFileTexture(path, kCseHeapCategory, 0, true, 0, 0, 0, false);
    vqd::heap_pop_category();
    return t;
}

void Release(CommonTexture& t) {
    delete t.loader;
    // Resetting the whole record also clears the recorded flag, so a loader put here later is
    // picked up by TakeOnce again.
    t = CommonTexture{};
}

// The texture of a loader that has arrived, once: -1 otherwise.
int32_t TakeOnce(CommonTexture& t) {
    if (t.recorded || t.loader == nullptr || !t.loader->IsLoaded()) return -1;
    // Marked before the result is read, so a failed load is also consumed: it gives -1 now and on
    // later calls.
    t.recorded = true;
    return t.loader->result == 1 ? t.loader->texture : -1;
}

// The page curl's shadow: black, opaque at the dark edge (u = 0) and fading to clear at u = 1. It has no
// file; the toolkit makes it with the other resident textures.
int32_t CreatePageShadowTexture() {
    // Starts as all zeros, which leaves the colour bytes black; the loop writes just the alpha
    // byte of each texel.
    uint8_t texels[kPageShadowWidth * 4] = {};
    // The division rounds to the nearest step: x = 0 gives 255, x = 32 gives 255 - 8191 / 63 =
    // 125, and x = 63 gives 0.
    for (uint32_t x = 0; x < kPageShadowWidth; ++x)
        texels[x * 4 + 3] = uint8_t(255u - (255u * x + (kPageShadowWidth - 1) / 2) / (kPageShadowWidth - 1));
    return vqd::gs_create_texture_2d(kPageShadowWidth, 1, vqd::kFormatR8G8B8A8, 1, texels, 0, 0, "CsePageShadow");
}

// The colour-animation layout's object of an animated colour number.
CSEObj* ColorObject(int32_t n) {
    if (g_colorLayout == nullptr || !g_colorLayout->IsBuilt()) return nullptr;
    // Numbers count up from the base, so kAnimatedUiColorBase + 3 reads object 3.
    return g_colorLayout->GetObj(n - kAnimatedUiColorBase);
}

}  // namespace cse_resident
}  // namespace

void SelectHudIconSet(int32_t protagonist) {
    using namespace cse_resident;
    // The pointer is tested too, because after a release the stored protagonist is -1 and would
    // match a request for -1.
    if (g_hudIcons != nullptr && g_hudProtagonist == protagonist) return;
    ReleaseHudIconSet();
    char name[32];
    // Protagonist 5 gives "pjs_hud_icon05".
    std::snprintf(name, sizeof name, kHudIconLayoutName, protagonist);
    vqd::heap_push_category(kCseHeapCategory, 0);
    g_hudIcons = new CCSEObjAll(name, 0);
    vqd::heap_pop_category();
    g_hudProtagonist = protagonist;
}

void ReleaseHudIconSet() {
    using namespace cse_resident;
    delete g_hudIcons;
    g_hudIcons = nullptr;
    g_hudProtagonist = -1;
}

bool IsProtagonistHudLoaded() {
    using namespace cse_resident;
    if (g_hudIcons == nullptr) return false;
    // Each poll moves the build along, so a caller waiting for the set has to keep asking.
    g_hudIcons->Setup(0);
    return g_hudIcons->IsBuilt() || g_hudIcons->HasFailed();
}

CCSEObjAll* GetHudIconLayout() { return cse_resident::g_hudIcons; }

void CseLoadCommonTexture() {
    using namespace cse_resident;
    char path[260];
    // Every piece has its own test, so a repeated call makes just what is absent. The language
    // suffix is read when the loader is made; another language needs a release and a new load.
    if (g_common.loader == nullptr) {
        std::snprintf(path, sizeof path, kCseCommonTexturePath, GetLanguageSuffix());
        g_common.loader = Load(path);
    }
    for (int32_t i = 0; i < kLetterboxCount; ++i)
        if (g_letterbox[i].loader == nullptr) g_letterbox[i].loader = Load(Brix::kLetterboxSprites[i]);
    if (g_pageShadow < 0) g_pageShadow = CreatePageShadowTexture();
    if (g_pageShadow >= 0 && g_pSpriteManager != nullptr) g_pSpriteManager->SetTexture(kPageShadowSpriteId, g_pageShadow);
}

void CseReleaseCommonTexture() {
    using namespace cse_resident;
    Release(g_common);
    g_commonId = -1;
    for (int32_t i = 0; i < kLetterboxCount; ++i) {
        // The sprite slot is emptied before the loader behind its texture is deleted, so the slot
        // does not keep the id of a texture whose loader is gone.
        if (g_letterbox[i].recorded && g_pSpriteManager != nullptr) g_pSpriteManager->SetTexture(Brix::kLetterboxSpriteIds[i], CSpriteManager::kNoTexture);
        Release(g_letterbox[i]);
    }
    if (g_pageShadow >= 0) {
        // The slot is cleared only while it still holds the shadow, so a texture registered there
        // since stays. This has to come before the shadow texture is released.
        if (g_pSpriteManager != nullptr && g_pSpriteManager->GetTextureById(kPageShadowSpriteId) == g_pageShadow)
            g_pSpriteManager->SetTexture(kPageShadowSpriteId, CSpriteManager::kNoTexture);
        vqd::gs_release_texture(g_pageShadow);
        g_pageShadow = -1;
    }
}

void CseLoadProtagonistTexture() {
    using namespace cse_resident;
    // A loader is kept whichever protagonist it was made for. After a change of protagonist,
    // CseReleaseProtagonistTexture must run before this call has an effect.
    if (g_protagonist.loader != nullptr) return;
    char path[260];
    std::snprintf(path, sizeof path, kCseProtagonistTexturePath, GetLanguageSuffix(), GetCurrentProtagonist());
    g_protagonist.loader = Load(path);
}

void CseReleaseProtagonistTexture() {
    using namespace cse_resident;
    Release(g_protagonist);
    g_protagonistId = -1;
}

bool CseCommonTexturesRequested() { return cse_resident::g_common.loader != nullptr; }
bool CseProtagonistTextureRequested() { return cse_resident::g_protagonist.loader != nullptr; }

void UpdateCommonTextures() {
    using namespace cse_resident;
    // TakeOnce gives -1 on every call but one, so the test keeps the id already recorded from
    // being overwritten.
    if (const int32_t t = TakeOnce(g_common); t >= 0) g_commonId = t;
    if (const int32_t t = TakeOnce(g_protagonist); t >= 0) g_protagonistId = t;
    // The shadow made before the sprite manager existed is registered once it does.
    if (g_pageShadow >= 0 && g_pSpriteManager != nullptr && g_pSpriteManager->GetTextureById(kPageShadowSpriteId) < 0)
        g_pSpriteManager->SetTexture(kPageShadowSpriteId, g_pageShadow);
    for (int32_t i = 0; i < kLetterboxCount; ++i) {
        const int32_t t = TakeOnce(g_letterbox[i]);
        if (t >= 0 && g_pSpriteManager != nullptr) g_pSpriteManager->SetTexture(Brix::kLetterboxSpriteIds[i], t);
    }
}

int32_t CseGetCommonTextureId() { return cse_resident::g_commonId; }
int32_t CseGetProtagonistTextureId() { return cse_resident::g_protagonistId; }

void ColorAnimLayoutCreate() {
    using namespace cse_resident;
    if (g_colorLayout != nullptr) return;
    vqd::heap_push_category(kCseHeapCategory, 0);
    g_colorLayout = new CCSEObjAll(kColorAnimLayoutName, 0);
    vqd::heap_pop_category();
    // A new layout has to pass through Setup again before SpriteColorUpdate touches its objects.
    g_colorLayoutBuilt = false;
}

void ColorAnimLayoutRelease() {
    using namespace cse_resident;
    delete g_colorLayout;
    g_colorLayout = nullptr;
    g_colorLayoutBuilt = false;
}

CCSEObjAll* GetColorAnimLayout() { return cse_resident::g_colorLayout; }

namespace {
void CreateResident(CCSEObjAll** layout, const char* name) {
    // Works on the address of the global, so the same code fills and empties either slot and a
    // second create keeps the first layout.
    if (*layout != nullptr) return;
    vqd::heap_push_category(kCseHeapCategory, 0);
    *layout = new CCSEObjAll(name, 0);
    vqd::heap_pop_category();
}
void ReleaseResident(CCSEObjAll** layout) {
    delete *layout;
    *layout = nullptr;
}
}  // namespace

void MenuBgLayoutCreate() { CreateResident(&cse_resident::g_menuBgLayout, kMenuBgLayoutName); }
void MenuBgLayoutRelease() { ReleaseResident(&cse_resident::g_menuBgLayout); }
void PauseLayoutCreate() { CreateResident(&cse_resident::g_pauseLayout, kPauseLayoutName); }
void PauseLayoutRelease() { ReleaseResident(&cse_resident::g_pauseLayout); }
CCSEObjAll* GetMenuBgLayout() { return cse_resident::g_menuBgLayout; }
CCSEObjAll* GetPauseRootLayout() { return cse_resident::g_pauseLayout; }

// The colour objects are updated here, by their owner, and never drawn: each animates the colour of its
// first node.
void SpriteColorUpdate() {
    using namespace cse_resident;
    if (g_colorLayout == nullptr) return;
    // Setup is tried on each call until it returns 1; the flag then keeps the object loop to a
    // single run per layout.
    if (!g_colorLayoutBuilt && g_colorLayout->Setup(1) == 1) {
        g_colorLayoutBuilt = true;
        for (int32_t i = 0; i < g_colorLayout->GetObjCount(); ++i) {
            CSEObj* o = g_colorLayout->GetObj(i);
            o->SetManualUpdate(1);
            o->SetHidden(1);
        }
    }
    if (!g_colorLayoutBuilt) return;
    // Also reached on the call that finishes the build, so the colours advance from that call on.
    for (int32_t i = 0; i < g_colorLayout->GetObjCount(); ++i) g_colorLayout->GetObj(i)->Update();
}

uint32_t GetAnimatedUiColor(int32_t n) {
    const CSEObj* o = cse_resident::ColorObject(n);
    // Opaque white stands in while the layout is not built or the object has no nodes.
    if (o == nullptr || o->Nodes().empty()) return 0xFFFFFFFFu;
    const CSENodeState& s = o->Nodes().front();
    // Packed as ARGB: alpha 255, red 16, green 32 and blue 48 give 0xFF102030.
    return uint32_t{s.alpha} << 24 | uint32_t{s.red} << 16 | uint32_t{s.green} << 8 | s.blue;
}

void RestartUiColorAnim(int32_t n) {
    // Handing the object its own current index restarts the animation it is already on; without a
    // built layout nothing happens.
    if (CSEObj* o = cse_resident::ColorObject(n)) o->SetAnim(o->m_animIndex, kCseAnimRawIndex);
}
