/*
 * Ties resources to the lifetime of actions: what a constructor acquires or requests, the matching
 * destructor gives back. The sprite and face managers hold theirs until they are destroyed. The
 * patch action owns nothing of the loading screen; it looks that action up each time and leaves it
 * alone outside its own mission kind.
 */
#include "src/file/resident_managers.h"

#include <cstdio>

#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/file/file_face.h"
#include "src/file/file_manager.h"
#include "src/file/loading.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/scene/draw_node.h"

namespace {
namespace resident_managers {

constexpr uint32_t kSpriteTextureFlags = 7;
constexpr uint32_t kEmptyPassMask = 0x400;

bool InPatchMission() {
    const CMission* mission = GetCurrentMission();
    return mission != nullptr && mission->m_kind == kPatchMissionType;
}

}  // namespace resident_managers
}  // namespace

CFileSpriteArchiveTex::CFileSpriteArchiveTex(const char* path)
    : CFileArchiveTex(path, vqd::eHEAP_CATEGORY_2D, resident_managers::kSpriteTextureFlags, "data/sprite", 0, false,
                      true) {}

CActionSpriteFileManager::CActionSpriteFileManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    char path[64];
    // The language is read once, here, so a later change of language does not switch the pack of
    // an existing manager.
    std::snprintf(path, sizeof path, "data/2d/sprite%s.par", GetLanguageSuffix());
    m_loader = new CFileSpriteArchiveTex(path);
}

CActionSpriteFileManager::~CActionSpriteFileManager() {
    // WaitAll finishes the other active requests too, so it is skipped when the pack is already
    // loaded.
    if (m_loader != nullptr && !m_loader->IsLoaded() && g_pFileManager != nullptr) g_pFileManager->WaitAll();
    delete m_loader;
    m_loader = nullptr;
}

CActFaceSpecialFileManager::CActFaceSpecialFileManager(int32_t id, int32_t priority, int32_t heapCategory,
                                                       int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    CreateSpecialFaceRegistry();
}

CActFaceSpecialFileManager::~CActFaceSpecialFileManager() { DestroySpecialFaceRegistry(); }

void CActFaceSpecialFileManager::Update() { PurgeSpecialFaces(); }

CActionPatch::CActionPatch(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    if (!resident_managers::InPatchMission()) return;
    // With 30 ms instead of the default 10,000 the screen comes up almost at once. A request that
    // already stands keeps its own delay.
    if (CActionLoading* loading = FindLoadingAction())
        loading->SetRequested(true, kPatchLoadingDelayMs);
}

CActionPatch::~CActionPatch() {
    if (!resident_managers::InPatchMission()) return;
    // Without this the request would outlive the action, and the screen and the 33 ms file budget
    // would stay.
    if (CActionLoading* loading = FindLoadingAction()) loading->SetRequested(false);
}

void CActionPatch::CreateDrawNode() { new CDrawBase(this, nullptr, resident_managers::kEmptyPassMask, 1); }
