/*
 * Owns the registered cameras, decides which is current and sends its view and projection matrices
 * to the renderer. Requests from elsewhere wait in two queues; Update drains removals, then
 * switches, then updates the current camera and publishes the result. The camera table holds what
 * exists, while the recency list orders ids by last use and supplies the camera that takes over
 * when the current one is removed. Stage cameras are registered in bulk and chosen by camera
 * areas, where a default-kind camera only lends its settings to the free camera. The manager also
 * hides world objects near an eye point and shows them again.
 */
#include "src/camera/camera_manager.h"

#include <cmath>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "engine/gs/transform_state.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/reactive_object/reactive_object.h"
#include "src/camera/camera_capture.h"
#include "src/camera/camera_default.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_scenario.h"
#include "src/camera/camera_stage.h"
#include "src/camera/camera_test.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter.h"
#include "src/file/file_camera.h"
#include "src/mission/mission_flags.h"
#include "src/human.h"
#include "src/scene/draw_node.h"
#include "src/camera/camera_area_ranges.h"
#include "src/stage/stage_range_check.h"
#include "src/action/listed_entity_managers.h"

// Set by the constructor and cleared first thing in the destructor, so code that runs during the
// teardown has to expect null.
CActionCameraManager* g_pActionCameraManager = nullptr;
uint32_t g_CaptureCameraId = 0;

namespace {
namespace camera_manager {

// Besides the default modes the manager steps in mode 10 and in the frozen mode 19, where each camera holds
// itself still.
constexpr uint32_t kManagerModes = 1u << 10 | 1u << 19;
constexpr uint32_t kDrawPassMask = 1024;
constexpr int32_t kCabaretManagerActionId = 143;
constexpr int32_t kAreaRangeKindEntrance = 13;
// Scenario flag pairs that close the entrance camera areas.
constexpr int32_t kEntranceBlockFlagA = 1542;
constexpr int32_t kEntranceBlockFlagB = 1544;
// How far from a first-person eye world objects are hidden, each axis on its own.
constexpr float kHideReachXZ = 5.0f;
constexpr float kHideReachY = 10.0f;

// Creates a permanent camera under the instance heap, names and registers it.
template <class T>
T* MakePermanent(const char* name) {
    // The category is pushed only around the allocation and must be popped again before anything
    // else allocates.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    T* camera = new T();
    vqd::heap_pop_category();
    camera->SetNameAndRegister(name);
    return camera;
}

// Camera areas do not interrupt these kinds; SwitchForArea only notes which camera should follow
// them.
bool IsExclusiveKind(int32_t kind) {
    return kind == kCameraKindTalk || kind == kCameraKindHeatAction || kind == kCameraKindPreBattleStatic;
}

// Destroys a camera the way the manager gives cameras back: attachments released, out of the registry.
void DestroyCamera(CCameraBase* camera) {
    DestroyWorldEntity(camera);
}

}  // namespace camera_manager
}  // namespace

CActionCameraManager::CActionCameraManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace camera_manager;
    g_pActionCameraManager = this;
    for (uint16_t& h : m_history) h = kCameraHistoryEmpty;

    CCameraStatic* fixedView = MakePermanent<CCameraStatic>("CCameraStatic");
    m_staticId = AddCamera(fixedView);
    // A camera must be in the table before it can become current, because SetCurrentCamera looks
    // it up by id and ignores unknown ones. From here on there is a current camera to fall back
    // to.
    SetCurrentCamera(static_cast<int32_t>(m_staticId), 1);
    CCameraTest* test = MakePermanent<CCameraTest>("CCameraTest");
    m_testId = AddCamera(test);
    CCameraCapture* capture = MakePermanent<CCameraCapture>("CCameraCapture");
    g_CaptureCameraId = AddCamera(capture);
    m_modeMask |= kManagerModes;
}

CActionCameraManager::~CActionCameraManager() {
    // The cameras' destructors find no manager to send requests to while the table is taken down.
    if (g_pActionCameraManager == this) g_pActionCameraManager = nullptr;
    // The cameras are destroyed directly and not through RemoveCamera, which would switch to a
    // previous camera and enter it in the middle of the teardown.
    for (uint32_t i = 0; i < m_cameraCount; ++i) {
        camera_manager::DestroyCamera(m_cameras[i]);
        m_cameras[i] = nullptr;
    }
    m_cameraCount = 0;
    for (uint8_t& b : m_idInUse) b = 0;
    m_current = nullptr;
    m_recencyCount = 0;
    m_currentId = -1;
    m_switchCount = 0;
    m_removalCount = 0;
    RestoreHiddenObjects();
    vqd::heap_free_any_thread(m_stageIds);
    m_stageIds = nullptr;
    m_stageCount = 0;
    if (g_pActionCameraManager == this) g_pActionCameraManager = nullptr;
}

// ---- registration

uint32_t CActionCameraManager::AddCamera(CCameraBase* camera) {
    // Returns the new id, or the failure id when the camera is null, the table is full or no id is
    // left. A camera that was refused stays with the caller; a registered one is destroyed by the
    // manager.
    if (camera == nullptr) return kCameraIdFailure;
    if (m_cameraCount >= kCameraMaxCameras) {
        vqd::debug_print("camera manager: camera table full (%u), \"%s\" not registered\n", m_cameraCount, camera->GetName());
        return kCameraIdFailure;
    }
    uint32_t id = kCameraIdFailure;
    if (camera->GetKind() == kCameraKindFree) {
        // The free camera has a reserved id that the search below passes over, so its id is the
        // same each time it is registered.
        id = m_freeId;
        m_idInUse[id] = 1;
    } else {
        // The search starts behind the id given out last, so a released id is reused as late as
        // possible and stale references seldom meet a new camera. After 254 it passes over 255 and
        // wraps round to 0.
        uint32_t attempt = m_lastId;
        for (int tries = 0; tries < 256; ++tries) {
            attempt = (attempt + 1) & 0xFF;
            // 255 is the failure answer and is never handed out.
            if (m_idInUse[attempt] != 0 || attempt == m_freeId || attempt == kCameraIdFailure) continue;
            id = attempt;
            break;
        }
        if (id == kCameraIdFailure) {
            vqd::debug_print("camera manager: no free camera id, \"%s\" not registered\n", camera->GetName());
            return kCameraIdFailure;
        }
        m_idInUse[id] = 1;
        m_lastId = id;
    }
    m_cameras[m_cameraCount++] = camera;
    camera->AssignId(id);
    return id;
}

// A full queue drops the request without notice. The id is not checked here; if no such camera
// exists when the queue is drained, SetCurrentCamera ignores it.
void CActionCameraManager::RequestSwitch(int32_t id, int32_t transition, int32_t delay) {
    if (m_switchCount >= kCameraMaxSwitches) return;
    m_switches[m_switchCount++] = CameraRequest{id, transition, delay};
}

// The static and test cameras are permanent and are refused, as are unknown ids. The same id may
// be queued twice, since RemoveCamera erases all its remaining requests.
void CActionCameraManager::RequestRemove(int32_t id, int32_t transition, int32_t delay) {
    if (id == static_cast<int32_t>(m_staticId) || id == static_cast<int32_t>(m_testId)) return;
    if (m_removalCount >= kCameraMaxRemovals || FindCamera(id) == nullptr) return;
    m_removals[m_removalCount++] = CameraRequest{id, transition, delay};
}

CCameraBase* CActionCameraManager::GetCurrentCamera(int32_t) const { return m_current; }

// An id of -1, used for no camera, matches nothing, because registered ids lie between 0 and 254.
CCameraBase* CActionCameraManager::FindCamera(int32_t id) const {
    for (uint32_t i = 0; i < m_cameraCount; ++i)
        if (m_cameras[i] != nullptr && static_cast<int32_t>(m_cameras[i]->GetCameraId()) == id) return m_cameras[i];
    return nullptr;
}

CCameraBase* CActionCameraManager::FindFreeCamera() const {
    for (uint32_t i = 0; i < m_cameraCount; ++i)
        if (m_cameras[i]->GetKind() == kCameraKindFree) return m_cameras[i];
    return nullptr;
}

// The last entry of the recency list is the current camera and the one before it the previous: {3,
// 7, 9} answers 7. With fewer than two entries there is none.
int32_t CActionCameraManager::GetPreviousId() const {
    return m_recencyCount >= 2 ? static_cast<int32_t>(m_recency[m_recencyCount - 2]) : -1;
}

// Moves an id to the end of the list without leaving a duplicate: touching 3 in {3, 7, 9} gives
// {7, 9, 3}.
void CActionCameraManager::TouchRecent(int32_t id) {
    const uint16_t key = static_cast<uint16_t>(id);
    uint32_t out = 0;
    for (uint32_t i = 0; i < m_recencyCount; ++i)
        if (m_recency[i] != key) m_recency[out++] = m_recency[i];
    m_recencyCount = out;
    if (m_recencyCount < kCameraMaxCameras) m_recency[m_recencyCount++] = key;
}

int32_t CActionCameraManager::IsFirstPersonIdle(const CCameraBase* camera) const {
    const auto* fp = dynamic_cast<const CCameraFirstPerson*>(camera);
    return fp != nullptr && camera->GetKind() == kCameraKindFirstPerson && fp->m_lookMode == 0 ? 1 : 0;
}

void CActionCameraManager::SetCurrentCamera(int32_t id, int32_t transition) {
    // Switching to the camera that is already current does not leave or enter it again; only the
    // clip distances are refreshed.
    if (id == m_currentId) {
        if (CCameraBase* same = FindCamera(id)) {
            same->SetNearClip(m_nearClip);
            same->SetFarClip(m_farClip);
        }
        return;
    }
    CCameraBase* next = FindCamera(id);
    if (next == nullptr) return;
    if (m_current != nullptr) {
        // The outgoing camera is asked before it is left, while its state still describes the
        // picture being shown. Update uses the answer for as long as a stage camera blends.
        m_handOver = m_current->CanHandOver(next, transition) != 0 ? 1 : 0;
        m_current->Leave();
    }
    TouchRecent(id);
    // Newest first. Unlike the recency list, this history keeps repeated ids and is not cleaned
    // when a camera is removed.
    for (uint32_t i = kCameraHistory - 1; i > 0; --i) m_history[i] = m_history[i - 1];
    m_history[0] = static_cast<uint16_t>(id);
    m_currentId = id;
    // Set before Enter, so a camera that asks the manager for the current one while entering finds
    // itself.
    m_current = next;
    next->SetNearClip(m_nearClip);
    next->SetFarClip(m_farClip);
    m_switched = 1;
    next->Enter();
    if (transition != 0)
        next->EnterBlended();
    else
        next->EnterCut();
}

// Skips the queue for callers that need the new picture at once: the camera is updated and its
// matrices published before this returns.
void CActionCameraManager::SwitchNow(int32_t id, int32_t transition) {
    SetCurrentCamera(id, transition);
    UpdateCameraFrame(m_current);
    PublishCurrentMatrices();
}

// Closes the gaps in place, so the remaining requests keep their order and with it their
// precedence among equal delays.
void CActionCameraManager::EraseFromQueues(int32_t id) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < m_switchCount; ++i)
        if (m_switches[i].id != id) m_switches[out++] = m_switches[i];
    m_switchCount = out;
    out = 0;
    for (uint32_t i = 0; i < m_removalCount; ++i)
        if (m_removals[i].id != id) m_removals[out++] = m_removals[i];
    m_removalCount = out;
}

void CActionCameraManager::RemoveCamera(int32_t id, int32_t transition) {
    if (id == static_cast<int32_t>(m_staticId) || id == static_cast<int32_t>(m_testId)) return;
    // The successor takes over while the removed camera still exists, since SetCurrentCamera calls
    // Leave on it. The id must still be in the recency list here, because GetPreviousId counts on
    // the current camera being last.
    if (id == m_currentId) SetCurrentCamera(GetPreviousId(), transition);
    const uint16_t key = static_cast<uint16_t>(id);
    uint32_t out = 0;
    for (uint32_t i = 0; i < m_recencyCount; ++i)
        if (m_recency[i] != key) m_recency[out++] = m_recency[i];
    m_recencyCount = out;
    // Without this, a later switch request could reach a different camera that has been given the
    // released id in the meantime.
    EraseFromQueues(id);

    for (uint32_t i = 0; i < m_cameraCount; ++i) {
        CCameraBase* camera = m_cameras[i];
        if (static_cast<int32_t>(camera->GetCameraId()) != id) continue;
        if (id >= 0 && id < 256) m_idInUse[id] = 0;
        // Shifting instead of moving the last entry into the gap keeps the table in registration
        // order, which is also the update order.
        for (uint32_t j = i + 1; j < m_cameraCount; ++j) m_cameras[j - 1] = m_cameras[j];
        m_cameras[--m_cameraCount] = nullptr;
        if (camera == m_current) {
            // Only when no previous camera could take over.
            m_current = nullptr;
            m_currentId = -1;
        }
        if (camera == reinterpret_cast<CCameraBase*>(m_defaultCamera)) m_defaultCamera = nullptr;
        // Destroyed last, when the table, the lists and the current pointer no longer refer to it.
        camera_manager::DestroyCamera(camera);
        return;
    }
}

// Requests run in the order of their delay; requests of equal delay in the order they were queued. Every
// request pending when the drain starts, and every one queued while it runs, runs in this frame.
void CActionCameraManager::DrainRemovals() {
    while (m_removalCount > 0) {
        uint32_t pick = 0;
        for (uint32_t i = 1; i < m_removalCount; ++i)
            if (m_removals[i].delay < m_removals[pick].delay) pick = i;
        // Copied and taken out of the queue before it runs, because RemoveCamera rewrites the same
        // queue.
        const CameraRequest r = m_removals[pick];
        for (uint32_t i = pick + 1; i < m_removalCount; ++i) m_removals[i - 1] = m_removals[i];
        --m_removalCount;
        RemoveCamera(r.id, r.transition);
    }
}

// Delays 2, 0, 0 run as second, third, first, so the request with the largest delay ends up
// current. The cameras in between are entered and left on the way.
void CActionCameraManager::DrainSwitches() {
    while (m_switchCount > 0) {
        uint32_t pick = 0;
        for (uint32_t i = 1; i < m_switchCount; ++i)
            if (m_switches[i].delay < m_switches[pick].delay) pick = i;
        const CameraRequest r = m_switches[pick];
        for (uint32_t i = pick + 1; i < m_switchCount; ++i) m_switches[i - 1] = m_switches[i];
        --m_switchCount;
        SetCurrentCamera(r.id, r.transition);
    }
}

// A camera waiting for its removal is no longer updated, but its view is still rebuilt so that it
// can be shown until then. The answer is 0 only for a null camera.
int32_t CActionCameraManager::UpdateCameraFrame(CCameraBase* camera) {
    if (camera == nullptr) return 0;
    bool removing = false;
    for (uint32_t i = 0; i < m_removalCount; ++i)
        if (m_removals[i].id == static_cast<int32_t>(camera->GetCameraId())) removing = true;
    if (!removing) camera->Update();
    camera->UpdateView();
    // Publishes the current camera's matrices, which need not belong to the camera just updated.
    PublishCurrentMatrices();
    return 1;
}

void CActionCameraManager::PublishCurrentMatrices() {
    if (m_current == nullptr) return;
    vqd::gs_set_view_matrix(m_current->m_view);
    vqd::gs_set_projection_matrix(m_current->m_projection);
}

void CActionCameraManager::Update() {
    using namespace camera_manager;
    // Removals go first, since removing a camera also erases switch requests to it. Both queues
    // are drained before the cameras update, so a switch is visible in the same frame.
    DrainRemovals();
    DrainSwitches();
    OnPauseUpdate(0);
    PublishCurrentMatrices();

    // Turns the event into a flag that lasts one update. A switch made between two updates, such
    // as through SwitchNow, is reported by the next one.
    if (m_switched != 0) {
        m_cut = 1;
        m_switched = 0;
    } else {
        m_cut = 0;
    }
    if (m_cut != 0 && GetActionById(kCabaretManagerActionId) == nullptr) {
        ApplyAllHumanMotions();
        StageCameraCutFlag = 1;
    }

    if (m_current == nullptr) return;
    // While a stage camera blends, the camera it took over from must have agreed as well; once the
    // blend is over the current camera's answer counts alone.
    uint8_t answer = m_current->CanHandOver(nullptr, 0) != 0 ? 1 : 0;
    if (m_current->IsStageCamera() != 0) {
        if (static_cast<CCameraStage*>(m_current)->IsBlending() != 0) answer &= m_handOver;
    }
    const uint8_t before = m_nearObjectsShown;
    m_nearObjectsShown = answer;
    // Only the change from 0 to 1 brings the hidden objects back, so the list is not walked on
    // every frame.
    if (before == 0 && answer != 0) RestoreHiddenObjects();
}

// Update uses this as well, so the cameras move the same way in both cases. Cameras other than the
// current one are updated only if they carry the flag and a first-person camera is current.
void CActionCameraManager::OnPauseUpdate(uint32_t) {
    const bool firstPerson = m_current != nullptr && m_current->GetKind() == kCameraKindFirstPerson;
    // The list may change while cameras update (no camera removes another here), so walk by index.
    for (uint32_t i = 0; i < m_cameraCount; ++i) {
        CCameraBase* camera = m_cameras[i];
        if (camera == m_current || (firstPerson && (camera->m_flagWord & kCameraFlagUpdateWithFirstPerson) != 0))
            UpdateCameraFrame(camera);
    }
}

void CActionCameraManager::Draw() {
    if (m_current != nullptr) m_current->ApplyToRender();
}

void CActionCameraManager::CreateDrawNode() {
    m_visibleNode = new CVisibleBase(this, 1);
    m_drawNode = new CDrawBase(this, m_visibleNode, camera_manager::kDrawPassMask, 1);
}

// ---- stage integration

int32_t CActionCameraManager::RegisterStageCameras(CFileCamera* const* records, uint32_t count) {
    if (count > 0 && records != nullptr) {
        // The first call fixes the size of the list; later calls append to it until it is full.
        if (m_stageIds == nullptr) {
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
            m_stageIds = static_cast<int32_t*>(vqd::heap_alloc_any_thread(sizeof(int32_t) * count));
            vqd::heap_pop_category();
            m_stageCapacity = m_stageIds != nullptr ? count : 0;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (records[i] == nullptr) continue;
            const uint32_t id = records[i]->CreateCamera();
            if (id == 0) continue;
            if (m_stageCount < m_stageCapacity) {
                m_stageIds[m_stageCount++] = static_cast<int32_t>(id);
            } else {
                vqd::debug_print("camera manager: stage camera list full (%u), camera %u not listed\n", m_stageCapacity, id);
            }
        }
    }
    if (auto* free = dynamic_cast<CCameraFree*>(FindFreeCamera())) {
        // An active override is undone before the defaults are written; in the other order its
        // restore would overwrite them with older values.
        if (free->m_override != nullptr) free->m_override->RestoreFreeCamera();
        free->SetDefaults(0);
        if (m_defaultCamera != nullptr) {
            m_defaultCamera->ApplyToFreeCamera();
            // The stage's default framing is permanent: nothing restores it.
            free->m_override = nullptr;
            free->m_overrideCounter = 0;
            // The orbit values follow the height and distance that the stage's framing has just
            // applied.
            free->m_orbitHeight = free->m_height;
            free->m_orbitDistance = free->m_distance;
        }
    }
    return 1;
}

void CActionCameraManager::UnregisterStageCameras() {
    m_defaultCamera = nullptr;
    if (auto* free = dynamic_cast<CCameraFree*>(FindFreeCamera())) {
        // Must happen before the loop below, which destroys the stage cameras the override may
        // depend on.
        if (free->m_override != nullptr) free->m_override->RestoreFreeCamera();
        free->SetDefaults(0);
    }
    for (uint32_t i = 0; i < m_stageCount; ++i) {
        RemoveCamera(m_stageIds[i], 0);
        // 256 lies outside the range of ids, so a leftover entry cannot match a camera.
        m_stageIds[i] = 256;
    }
    m_stageCount = 0;
    m_stageCapacity = 0;
    vqd::heap_free_any_thread(m_stageIds);
    m_stageIds = nullptr;
}

// The first camera of the group in registration order wins. Ids whose camera has been removed
// meanwhile are passed over, because the lookup gives null and the cast keeps it null.
CCameraBase* CActionCameraManager::FindStageCameraByGroup(int32_t group) const {
    for (uint32_t i = 0; i < m_stageCount; ++i) {
        auto* stage = dynamic_cast<CCameraStage*>(FindCamera(m_stageIds[i]));
        if (stage != nullptr && stage->m_group == group) return stage;
    }
    return nullptr;
}

void CActionCameraManager::SwitchForArea(CCameraBase* target, int32_t transition) {
    if (m_current != nullptr && camera_manager::IsExclusiveKind(m_current->GetKind())) {
        // Leave the exclusive camera alone, but make the area's camera the one that comes back.
        TouchRecent(static_cast<int32_t>(target->GetCameraId()));
        // The order matters: with 9 current in {2, 9} and area camera 5, the two calls give {2, 5,
        // 9}, so removing 9 brings back 5.
        TouchRecent(m_currentId);
        return;
    }
    RequestSwitch(static_cast<int32_t>(target->GetCameraId()), transition, 0);
}

void CActionCameraManager::OnCameraAreaEnter(const CameraAreaRecord* area, int32_t flag) {
    // Read and cleared before anything else, so that a skipped leave is used for one enter only.
    const bool leaveSkipped = m_leaveSkipped;
    m_leaveSkipped = false;
    if (EnterCameraArea(area, flag) || !leaveSkipped) return;
    // The area walked straight into took no camera (refused, or none for its group): the one walked out of
    // is left as if the player had stepped onto open street, else its camera would stay on for good.
    const int32_t left = m_skippedLeaveArea;
    OnCameraAreaLeave(&left, 0);
}

// Answers true only when a camera was found and handed to SwitchForArea. A false answer lets
// OnCameraAreaEnter carry out a leave that was put off.
bool CActionCameraManager::EnterCameraArea(const CameraAreaRecord* area, int32_t flag) {
    using namespace camera_manager;
    if (area == nullptr || flag != 0) return false;
    if (IsMissionFlagBit31() != 0 && (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0)) return false;
    if (area->rangeKind == kAreaRangeKindEntrance) {
        if (CameraScenarioFlag(kEntranceBlockFlagA) || CameraScenarioFlag(kEntranceBlockFlagB)) {
            CameraAreaReleaseBindings(0);
            return false;
        }
        if (IsEscapeMissionActive() == 0 && IsPursuitMissionActive() == 0 && CameraAreaEntranceCheckOn()) {
            Fighter* player = GetPlayerFighter();
            const float sx = player != nullptr ? player->m_moveStick[0] : 0.0f;
            const float sy = player != nullptr ? player->m_moveStick[1] : 0.0f;
            // The squared length is compared with 0.3 squared, so a slight deflection is ignored:
            // (0.2, 0.2) gives 0.08 and does not count, (0.4, 0) gives 0.16 and does.
            if (sx * sx + sy * sy >= 0.09f && m_current != nullptr) {
                // The stick turned into world space by the camera's heading, against the area's forward axis.
                const int32_t heading = m_current->GetHeading() - 0x8000;
                const float up[4] = {0, 1, 0, 0};
                const float stick[4] = {sx, 0.0f, sy, 0.0f};
                float world[4];
                RotateAroundAxis(world, stick, up, heading);
                float forward[4] = {0, 0, 1, 0};
                if (const stage::SStageRange* range = CameraAreaRange(area->areaId))
                    CameraAreaRotate(forward, *range, forward);
                // The area is refused when the stick points more than 135 degrees away from its
                // forward axis at full deflection. The stick is not normalised, so with a unit
                // forward axis a length of 0.7 is never enough.
                if (world[0] * forward[0] + world[1] * forward[1] + world[2] * forward[2] < -0.7071f) {
                    CameraAreaReleaseBindings(0);
                    return false;
                }
            }
        }
    }
    CCameraBase* found = FindStageCameraByGroup(area->group);
    if (found == nullptr) return false;
    // Older switch requests are dropped only once the area has a camera, so a refused area leaves
    // them waiting.
    ClearSwitchQueue();
    auto* stage = static_cast<CCameraStage*>(found);
    stage->m_areaId = area->areaId;
    CCameraBase* target = found;
    // A camera of the default kind is not shown itself; its settings go to the free camera, which
    // then becomes the target.
    if (found->GetKind() == kCameraKindDefault) {
        if (auto* parameters = dynamic_cast<CCameraDefault*>(found)) parameters->ApplyToFreeCamera();
        target = FindFreeCamera();
        if (target == nullptr) return false;
    }
    SwitchForArea(target, m_current != nullptr ? m_current->GetLeaveTransition() : 1);
    return true;
}

void CActionCameraManager::OnCameraAreaLeave(const int32_t* areaId, int32_t flag) {
    if (flag != 0) {
        // Walked straight into another area: its enter, which follows at once, decides the camera.
        m_leaveSkipped = true;
        m_skippedLeaveArea = areaId != nullptr ? *areaId : 0;
        return;
    }
    // Open street belongs to the free camera: the settings of the last area are taken back first,
    // then the switch is requested with a blend.
    auto* free = dynamic_cast<CCameraFree*>(FindFreeCamera());
    if (free == nullptr) return;
    if (free->m_override != nullptr) free->m_override->RestoreFreeCamera();
    ClearSwitchQueue();
    free->m_areaId = areaId != nullptr ? *areaId : 0;
    SwitchForArea(free, 1);
}

// ---- objects near a first-person eye

void CActionCameraManager::HideObjectsNear(const float* point) {
    m_hiddenObjects.clear();
    auto* arms = g_pActionManager != nullptr
                     ? dynamic_cast<CActArmsDispose*>(g_pActionManager->GetById(kArmsDisposeActionId))
                     : nullptr;
    if (arms == nullptr) return;
    // Objects already hidden, never woken or on their way out are left alone; the box is wider upward and
    // downward so that whatever stands over or under the eye goes too.
    constexpr uint32_t kSkip = kObjRetired | kObjDisposeRequested | kObjHeldLook;
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        reactive_object* o = arms->GetObject(i);
        if (o == nullptr || (o->state & kSkip) != 0) continue;
        const EntityVec4 p = o->LocalPointToWorld();
        // A box and not a sphere: an object 4 to the side and 9 above the point is hidden, one 6
        // to the side is not.
        if (std::fabs(p.x - point[0]) > camera_manager::kHideReachXZ ||
            std::fabs(p.y - point[1]) > camera_manager::kHideReachY ||
            std::fabs(p.z - point[2]) > camera_manager::kHideReachXZ)
            continue;
        o->state |= kObjHeldLook;
        if (geomRigidMesh* g = o->RenderRecord()) g->m_options |= kMeshOptFixedOpacity;
        // Held weakly, so an object destroyed while hidden is simply passed over when the rest are
        // restored.
        m_hiddenObjects.emplace_back(o);
    }
}

// Takes back exactly what hiding set, the state bit and the mesh option. With an empty list it
// does nothing, so it can be called at any time.
void CActionCameraManager::RestoreHiddenObjects() {
    for (otl::weak_ref<Entity>& ref : m_hiddenObjects)
        if (auto* o = dynamic_cast<reactive_object*>(ref.get())) {
            o->state &= ~kObjHeldLook;
            if (geomRigidMesh* g = o->RenderRecord()) g->m_options &= ~kMeshOptFixedOpacity;
        }
    m_hiddenObjects.clear();
    m_hiddenObjects.shrink_to_fit();
}

// ---- operations nothing calls yet

void CActionCameraManager::RequestRemoveAllButPermanent() {
    // Only queues the removals, so the table does not change during the walk; they take effect in
    // the next Update. The free camera is not exempt.
    for (uint32_t i = m_cameraCount; i-- > 0;) {
        const uint32_t id = m_cameras[i]->GetCameraId();
        if (id == m_staticId || id == m_testId || id == g_CaptureCameraId) continue;
        RequestRemove(static_cast<int32_t>(id), 0, 0);
    }
}

// The immediate counterpart of RequestRemove. If the current camera was removed, its successor is
// updated and published at once; with no successor both calls do nothing.
void CActionCameraManager::RemoveAndPublish(int32_t id, int32_t transition) {
    RemoveCamera(id, transition);
    UpdateCameraFrame(m_current);
    PublishCurrentMatrices();
}

// Enters the test camera without making it current, so the recency list and the picture stay as
// they are.
void CActionCameraManager::EnterTestCameraHook() {
    if (CCameraBase* test = FindCamera(static_cast<int32_t>(m_testId))) test->Enter();
    m_flags2 |= kCameraManagerTestHook;
}

void CActionCameraManager::ResetTestCameraHook() {
    if (auto* test = dynamic_cast<CCameraTest*>(FindCamera(static_cast<int32_t>(m_testId)))) test->ResetPadState();
    m_flags2 &= ~kCameraManagerTestHook;
}

// Places the id directly below the current camera, making it the one that returns when the current
// camera is removed.
void CActionCameraManager::TouchRecentThenCurrent(int32_t id) {
    TouchRecent(id);
    TouchRecent(m_currentId);
}

// Rebuilds the view from the values the camera already has, without running its Update.
void CActionCameraManager::UpdateViewOnly(CCameraBase* camera) {
    if (camera != nullptr) camera->UpdateView();
}
