/*
 * Builds the table's objects in one pass, reports when the slow ones have loaded and takes
 * everything down again. An allocation may fail and leave a null member, so the code here tests
 * for null before it uses one. The order of set-up follows the links between objects: the cards
 * are given the sound manager, the cursor takes chips from the pool, and the cards are then given
 * the shoe and the marks. The camera is handed to the camera manager where possible, and the rules
 * viewer is an action looked up by its id.
 */
#include "src/minigame/30Bakara/bakara_resource_mng.h"

#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/30Bakara/bakara_human.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/sixaxis_listener.h"

namespace mng_bakara {

namespace {

// Clearing the pointer lets Release run twice, by an outside call and again by the destructor: the
// second pass finds null, and deleting null does nothing.
template <typename T>
void DeleteHeld(T*& p) {
    delete p;
    p = nullptr;
}

}  // namespace

int32_t BakaraFigureVariant(int32_t n) { return n >= 1 && n <= 3 ? n : 0; }

int32_t CBakaraResourceMng::Setup() {
    chips = new (std::nothrow) CChipPool;
    if (chips != nullptr) chips->Setup();
    // Made before the cards because they are given this pointer below. Release deletes it after
    // them.
    sound = new (std::nothrow) CBakaraSoundManager;
    cards = new (std::nothrow) CBKCardManager;
    if (cards != nullptr) {
        cards->sound = sound;
        cards->Setup();
        // The first coup starts from a shuffled shoe; later shuffles come from the sequence, when
        // few cards remain.
        cards->Shuffle();
    }
    talk = new (std::nothrow) CDealerTalk;
    menu = new (std::nothrow) CBakaraChoiceMenu;
    if (menu != nullptr) menu->Create();
    marks = new (std::nothrow) CTableMarks;
    if (marks != nullptr) marks->Create();
    hud = new (std::nothrow) CBakaraHud;
    // Its two layouts start loading with the table, so that the wait for them begins at once.
    if (hud != nullptr) hud->Load();
    gallery = new (std::nothrow) CGalleryMessage;
    cpuRows = new (std::nothrow) CBakaraCpuRows;
    if (cpuRows != nullptr) cpuRows->Load();
    cpuMessage = new (std::nothrow) CCPUMessage;
    COwnedSIXAXISListener::Attach(&listener, 0, kBakaraListenerRow);
    human = new (std::nothrow) CBakaraHuman(BakaraFigureVariant(GetCurrentProtagonist()));
    if (human != nullptr) {
        human->SetNameAndRegister("CBakaraHuman");
        human->Setup();
    }
    cursor = new (std::nothrow) CExpectationCursor;
    if (cursor != nullptr) {
        cursor->Setup();
        if (chips != nullptr) cursor->chips = chips->Take();
    }
    shoe = new (std::nothrow) CShoe(kShoeMesh);
    if (shoe != nullptr) {
        shoe->Register("mng_bakara::CShoe");
        shoe->SetPosition(BkVec4{kShoePlace[0], kShoePlace[1], kShoePlace[2], 0.0f});
        shoe->SetRotation(BkQuatFromTableY(kShoeTurnAngle, -1.0f));
        shoe->SetShown(1);
        shoe->SetShadow(1);
    }
    if (cards != nullptr) {
        // The undrawn cards lie in the shoe on the table and are dealt to the table's marks.
        cards->SetTable(shoe, marks);
    }
    // The category is meant for the camera alone, so it is popped right after the allocation;
    // otherwise later allocations would be counted under it too.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    camera = new (std::nothrow) CBakaraCamera;
    vqd::heap_pop_category();
    if (camera != nullptr) {
        ++g_EntityChangeCounter;
        camera->SetNameAndRegister("mng_bakara::CBakaraCamera");
        // The table is seen through its own camera: the camera manager owns and steps it once it is current.
        if (g_pActionCameraManager != nullptr) {
            const uint32_t id = g_pActionCameraManager->AddCamera(camera);
            // Without a manager, or when it refuses the camera, cameraId stays at -1. Release
            // reads that as the table still owning the camera and deletes it itself.
            if (id != kCameraIdFailure) {
                cameraId = int32_t(id);
                g_pActionCameraManager->SetCurrentCamera(cameraId, 1);
            }
        }
    }
    return 1;
}

bool CBakaraResourceMng::CameraIsCurrent() const {
    return camera != nullptr && g_pActionCameraManager != nullptr && g_pActionCameraManager->GetCurrentCamera() == camera;
}

// A missing object counts as loaded. The checks do not stop at the first object that is still
// loading, so the HUD's Bind runs on each poll until the HUD is ready. A poll that calls Bind
// answers false even if that call completes the loading.
bool CBakaraResourceMng::IsLoaded() {
    bool loaded = true;
    if (hud != nullptr && !hud->IsLoaded()) {
        hud->Bind();
        loaded = false;
    }
    if (sound != nullptr && !sound->IsLoaded()) loaded = false;
    if (gallery != nullptr && !gallery->IsReady()) loaded = false;
    if (cpuRows != nullptr && !cpuRows->IsReady()) loaded = false;
    if (human != nullptr && !human->IsReady()) loaded = false;
    return loaded;
}

// The order matters: the figure lets go of the squeeze card while the cards still exist, the cards
// go before the marks and the sound manager they were given, and the cursor goes before the chip
// pool.
void CBakaraResourceMng::Release() {
    if (camera != nullptr) {
        if (cameraId >= 0) {
            // The camera manager takes it off the registry and deletes it when it runs the request; a manager
            // that went first deleted it with its other cameras.
            if (g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(cameraId, 0, 0);
        } else {
            // No camera manager holds this one, so it leaves the active entities first; deleting
            // it earlier would leave them a dead pointer.
            if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(camera);
            delete camera;
        }
        camera = nullptr;
        cameraId = -1;
    }
    COwnedSIXAXISListener::Release(&listener);
    if (shoe != nullptr) shoe->Unregister();
    DeleteHeld(shoe);
    if (human != nullptr) {
        human->ReleaseSqueezeCard();
        human->ReleaseAttachments();
        if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(human);
        DeleteHeld(human);
        // The squeeze motion's archive, requested by the figure at its set-up.
        if (MotionManager* motions = MotionManager::Get()) motions->ReleaseArchive(kFigureMotionArchive);
    }
    if (cards != nullptr) cards->Release();
    DeleteHeld(cards);
    if (talk != nullptr) talk->Release();
    DeleteHeld(talk);
    if (menu != nullptr) menu->Release();
    DeleteHeld(menu);
    if (marks != nullptr) marks->Release();
    DeleteHeld(marks);
    DeleteHeld(hud);
    // The viewer is no member of this class, so an open one has to be closed explicitly.
    if (rulesOpen != 0) CloseRules();
    DeleteHeld(gallery);
    if (cursor != nullptr) cursor->Release();
    DeleteHeld(cursor);
    DeleteHeld(chips);
    DeleteHeld(cpuRows);
    DeleteHeld(cpuMessage);
    DeleteHeld(sound);
}

// Null when no such action exists, and also, through the cast, when the id belongs to an action of
// another type.
CActionTurnPage* CBakaraResourceMng::RulesViewer() {
    return dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
}

void CBakaraResourceMng::OpenRules() {
    // The viewer is looked up again after the creation, which may have failed; then neither
    // rulesOpen nor the count of openings changes.
    if (RulesViewer() == nullptr && g_pActionManager != nullptr) CreateAction(kTurnPageActionId, nullptr);
    CActionTurnPage* viewer = RulesViewer();
    if (viewer == nullptr) return;
    viewer->Setup(1, 1, 640.0f, 360.0f, 1024.0f, 512.0f, kBakaraRulePictures, kBakaraRulePages, 0, 1, 0);
    rulesOpen = 1;
    ++rulesOpened;
}

void CBakaraResourceMng::CloseRules() {
    rulesOpen = 0;
    if (CActionTurnPage* viewer = RulesViewer()) viewer->DestroyNow();
}

bool CBakaraResourceMng::RulesLoaded() const {
    const CActionTurnPage* viewer = RulesViewer();
    return viewer != nullptr && viewer->IsLoaded();
}

// The page count moves only when there is a viewer to turn: two pages forward and one back add 1.
void CBakaraResourceMng::RulesForward() {
    if (CActionTurnPage* viewer = RulesViewer()) {
        viewer->TurnForward();
        ++rulesPage;
    }
}

void CBakaraResourceMng::RulesBack() {
    if (CActionTurnPage* viewer = RulesViewer()) {
        viewer->TurnBack();
        --rulesPage;
    }
}

}  // namespace mng_bakara
