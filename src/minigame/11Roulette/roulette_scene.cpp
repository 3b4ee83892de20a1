// The roulette scene: what one visit to the table builds, in the order the tasks need it, and tears down.
#include "src/minigame/11Roulette/roulette_scene.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_archive.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_collision.h"
#include "src/minigame/11Roulette/roulette_cse.h"
#include "src/minigame/11Roulette/roulette_entities.h"
#include "src/minigame/11Roulette/roulette_file_locus.h"
#include "src/minigame/11Roulette/roulette_sound.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"

namespace mng_roulette {

namespace {
namespace roulette_scene {

CRouletteScene* g_instance = nullptr;

// An entity enters the world: the change counter goes up first, then it is named and registered (which runs
// its set-up hook).
template <class T, class... Args>
T* CreateTableEntity(const char* name, Args... args) {
    ++g_EntityChangeCounter;
    T* entity = new T(args...);
    entity->SetNameAndRegister(name);
    return entity;
}

// And leaves it: attachments released, out of the active list, the counter up, deleted.
template <class T>
void DestroyTableEntity(T*& entity) {
    DestroyWorldEntity(entity);
    entity = nullptr;
}

template <class T>
void Destroy(T*& member) {
    delete member;
    member = nullptr;
}

}  // namespace roulette_scene
}  // namespace

CRouletteCamera::CRouletteCamera() {
    for (float& v : m_wantEye) v = 0.0f;
    m_wantFov = kRouletteCameraFov;
    SetFov(kRouletteCameraFov);
}

CRouletteCamera::~CRouletteCamera() = default;

CRouletteScene* CRouletteScene::Instance() { return roulette_scene::g_instance; }

CRouletteScene::CRouletteScene() {
    using namespace roulette_scene;
    // Members built later reach the scene (and its layouts) through the instance.
    g_instance = this;
    options[kRouletteOptionUsePatterns] = 1;
    random.Seed(1);
    taskList = new CBilliardTaskList;
    input = new mng_billiard::CBilliardInputPad(0);
    collision = new CRouletteCollision;
    seCommon = new CRouletteSECommon;
    seHodan = new CRouletteSEHodan(GetCurrentProtagonist());
    for (int32_t i = 0; i < 2; ++i) layouts[i] = new mng_billiard::CBilliardCSEProject(kRouletteLayoutNames[i]);
    cse = new CRouletteCSEManager;
    CreateCamera();
    msgWindows = new CBilliardWindowSet(taskList);
    CreateEntities();
    // Two visits begun at the same frame draw the same numbers.
    random.Seed(g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0u);
    archive = new CFileArchive(kRoulettePackPath, vqd::eHEAP_CATEGORY_TEMP, kRouletteMountName, 0);
    // Requested after the pack, so the file manager reads it from the mounted pack.
    locus = new CRouletteFileLocus(kRouletteLocusPath);
}

void CRouletteScene::CreateCamera() {
    ++g_EntityChangeCounter;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* view = new CRouletteCamera;
    vqd::heap_pop_category();
    view->SetNameAndRegister("CRouletteCamera");
    CActionCameraManager* cameras = g_pActionCameraManager;
    const uint32_t id = cameras != nullptr ? cameras->AddCamera(view) : kCameraIdFailure;
    if (id == kCameraIdFailure) {
        // Nobody took the camera over: the table runs without a view of its own.
        roulette_scene::DestroyTableEntity(view);
        return;
    }
    cameraId = int32_t(id);
    cameras->SetCurrentCamera(cameraId, 1);
    camera = cameras->FindCamera(cameraId);
}

void CRouletteScene::CreateEntities() {
    using namespace roulette_scene;
    wheel = CreateTableEntity<CRouletteEntityWheel>("CRouletteEntityWheel");
    ball = CreateTableEntity<CRouletteEntityBall>("CRouletteEntityBall");
    cursor = CreateTableEntity<CRouletteEntityCursor>("CRouletteEntityCursor");
    winMarker = CreateTableEntity<CRouletteEntityWinMarker>("CRouletteEntityWinMarker");
    // The cursor and the marker show only while the board uses them: betting, and the marked result.
    cursor->SetVisible(false);
    winMarker->SetVisible(false);
    // The chips lend the board their models; they never stand on the table themselves (they would sit on the
    // wheel's centre).
    for (int32_t i = 0; i < kRouletteChipCount; ++i) {
        chips[i] = CreateTableEntity<CRouletteEntityChip>("CRouletteEntityChip", i);
        if (chips[i] != nullptr) chips[i]->SetVisible(false);
    }
}

void CRouletteScene::DestroyEntities() {
    using namespace roulette_scene;
    for (CRouletteEntityChip*& chip : chips) DestroyTableEntity(chip);
    DestroyTableEntity(winMarker);
    DestroyTableEntity(cursor);
    DestroyTableEntity(ball);
    DestroyTableEntity(wheel);
}

CRouletteScene::~CRouletteScene() {
    using namespace roulette_scene;
    // However the visit ends, the next one starts outside event mode.
    CScenarioState::SetNamedFlag(kRouletteEventFlag, 0);
    Destroy(locus);  // a loader still loading cancels its request
    Destroy(archive);
    DestroyEntities();
    Destroy(msgWindows);
    // The camera manager deletes the camera at its next removal pass, so it stays registered for the rest
    // of this frame.
    if (cameraId != 0 && g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(cameraId, 0, 0);
    cameraId = 0;
    camera = nullptr;
    Destroy(cse);
    for (mng_billiard::CBilliardCSEProject*& layout : layouts) Destroy(layout);
    Destroy(seHodan);
    Destroy(seCommon);
    Destroy(collision);
    Destroy(input);
    if (taskList != nullptr) taskList->DeleteAll();  // the main task goes with the others
    Destroy(taskList);
    if (g_instance == this) g_instance = nullptr;
}

bool CRouletteScene::IsReady() const {
    if (HasLoadFailed()) return failedLeaveDone;
    return locus != nullptr && locus->IsLoaded() && seCommon != nullptr && seCommon->IsLoaded() && seHodan != nullptr &&
           seHodan->IsLoaded() && cse != nullptr && cse->AreLayoutsReady();
}

bool CRouletteScene::HasLoadFailed() const {
    if (archive == nullptr || locus == nullptr) return true;
    if (archive->IsLoaded() && archive->result != 1) return true;
    return locus->IsLoaded() && !locus->HasPath();
}

void CRouletteScene::ReportLoadFailure() const {
    if (archive == nullptr || locus == nullptr) {
        vqd::debug_print("CRouletteScene: the table's files were never asked for; the visit ends\n");
    } else if (archive->IsLoaded() && archive->result != 1) {
        vqd::debug_print("CRouletteScene: %s failed (result %d); the visit ends\n", archive->path, archive->result);
    } else if (locus->header == nullptr) {
        vqd::debug_print("CRouletteScene: %s brought no ball path; the visit ends\n", locus->path);
    } else {
        vqd::debug_print("CRouletteScene: %s holds %u records of the %u a throw plays; the visit ends\n", locus->path,
                         locus->RecordCount(), kRouletteLocusRecordsNeeded);
    }
}

}  // namespace mng_roulette
