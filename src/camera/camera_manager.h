// The camera manager (action 116): the single owner of every camera. It keeps up to 256 cameras under
// 8-bit ids, one current camera, delayed switch and removal requests, a history and a recency list of
// current cameras, the stage's data-defined cameras, and updates the current camera every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "src/action/action_base.h"
#include "src/camera/camera_base.h"

class CCameraDefault;
class CFileCamera;
namespace stage {
struct SStageRangeItem;
}

constexpr int32_t kCameraManagerActionId = 116;
constexpr uint32_t kCameraIdFailure = 255;  // the answer of a failed registration; never assigned
constexpr uint32_t kCameraFreeId = 3;       // reserved for the free camera
constexpr uint32_t kCameraMaxCameras = 256;
constexpr uint32_t kCameraMaxSwitches = 32;
constexpr uint32_t kCameraMaxRemovals = 256;
constexpr uint32_t kCameraHistory = 16;
constexpr uint16_t kCameraHistoryEmpty = 0xFFFF;
constexpr uint32_t kCameraManagerTestHook = 0x80000000u;  // flag bit 31: test camera entered by the hook
constexpr float kCameraManagerNear = 0.1f;
constexpr float kCameraManagerFar = 1000.0f;

// A delayed switch or removal; transition 0 enters the camera as a cut, any other value blended.
struct CameraRequest {
    int32_t id;
    int32_t transition;
    int32_t delay;
};

// What a stage camera area hands over when the player enters it.
struct CameraAreaRecord {
    int32_t areaId;
    int32_t rangeKind;
    int32_t group;
};

class CActionCameraManager : public CActionBase {
public:
    CActionCameraManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionCameraManager() override;

    // ---- action operations
    void Update() override;
    void OnPauseUpdate(uint32_t flag) override;
    void Draw() override;
    void CreateDrawNode() override;

    // ---- registration and switching
    // Registers a camera the caller created; kCameraIdFailure when the table or the id space is full (the
    // caller then still owns the camera and deletes it).
    uint32_t AddCamera(CCameraBase* camera);
    void RequestSwitch(int32_t id, int32_t transition, int32_t delay);
    void RequestRemove(int32_t id, int32_t transition, int32_t delay);
    void SetCurrentCamera(int32_t id, int32_t transition = 1);
    void SwitchNow(int32_t id, int32_t transition);
    void RemoveCamera(int32_t id, int32_t transition);

    // The current camera; the slot argument is kept for the render side's callers (every slot is the
    // camera in use).
    CCameraBase* GetCurrentCamera(int32_t slot = 0) const;
    int32_t GetCurrentCameraId() const { return m_currentId; }
    CCameraBase* FindCamera(int32_t id) const;
    CCameraBase* FindFreeCamera() const;
    // The camera registered under a second camera id. The camera manager keeps no such id (its callers
    // name one, but nothing says what it holds or who sets it), so there is none.
    CCameraBase* GetSecondCamera() const { return nullptr; }
    int32_t GetPreviousId() const;
    void TouchRecent(int32_t id);
    int32_t IsFirstPersonIdle(const CCameraBase* camera) const;
    int32_t UpdateCameraFrame(CCameraBase* camera);
    void PublishCurrentMatrices();

    // ---- stage integration
    int32_t RegisterStageCameras(CFileCamera* const* records, uint32_t count);
    void UnregisterStageCameras();
    CCameraBase* FindStageCameraByGroup(int32_t group) const;
    void OnCameraAreaEnter(const CameraAreaRecord* area, int32_t flag);
    // The range checks' slot-0 (player camera ranges) and slot-16 enter and leave operations.
    static void OnEnterCameraRange(const stage::SStageRangeItem* item, int32_t watcherKind);
    static void OnLeaveCameraRange(const stage::SStageRangeItem* item, int32_t watcherKind, int32_t replaced);
    static void OnEnterCameraRange16(const stage::SStageRangeItem* item, int32_t watcherKind);
    static void OnLeaveCameraRange16(const stage::SStageRangeItem* item, int32_t watcherKind);
    void OnCameraAreaLeave(const int32_t* areaId, int32_t flag);
    // The enter proper; true when it switched to the area's camera.
    bool EnterCameraArea(const CameraAreaRecord* area, int32_t flag);

    // ---- first-person hiding of objects near the eye
    void HideObjectsNear(const float* point);
    void RestoreHiddenObjects();

    // ---- operations kept in the interface that nothing calls yet
    void RequestRemoveAllButPermanent();
    void RemoveAndPublish(int32_t id, int32_t transition);
    void EnterTestCameraHook();
    void ResetTestCameraHook();
    void TouchRecentThenCurrent(int32_t id);
    void UpdateViewOnly(CCameraBase* camera);

    // ---- read by tests and the neighbours
    uint32_t GetCameraCount() const { return m_cameraCount; }
    CCameraBase* CameraAt(uint32_t i) const { return i < m_cameraCount ? m_cameras[i] : nullptr; }
    uint32_t GetRecencyCount() const { return m_recencyCount; }
    uint16_t GetHistory(uint32_t i) const { return i < kCameraHistory ? m_history[i] : kCameraHistoryEmpty; }
    uint32_t GetPendingSwitches() const { return m_switchCount; }
    uint32_t GetPendingRemovals() const { return m_removalCount; }
    // Pending request i in queue order; id -1 past the end.
    CameraRequest GetPendingSwitch(uint32_t i) const { return i < m_switchCount ? m_switches[i] : CameraRequest{-1, 0, 0}; }
    CameraRequest GetPendingRemoval(uint32_t i) const {
        return i < m_removalCount ? m_removals[i] : CameraRequest{-1, 0, 0};
    }
    uint32_t GetStaticCameraId() const { return m_staticId; }
    uint32_t GetTestCameraId() const { return m_testId; }
    uint32_t GetStageCameraCount() const { return m_stageCount; }
    const int32_t* GetStageCameraIds() const { return m_stageIds; }
    CCameraDefault* GetDefaultCamera() const { return m_defaultCamera; }
    void SetDefaultCamera(CCameraDefault* camera) { m_defaultCamera = camera; }
    void ClearSwitchQueue() { m_switchCount = 0; }

    uint32_t m_flags2 = 0;          // bit 31 while the test camera hook is active
    uint8_t m_cut = 0;              // this frame is a camera cut
    bool m_leaveSkipped = false;     // a leave passed over for the enter that follows it
    int32_t m_skippedLeaveArea = 0;
    uint8_t m_settle = 0;           // set by a state that wants the view held steady this frame
    uint8_t m_switched = 0;         // a switch happened that no blended entry absorbed
    uint8_t m_nearObjectsShown = 1;
    uint8_t m_handOver = 1;         // the outgoing camera's last hand-over answer
    float m_nearClip = kCameraManagerNear;
    float m_farClip = kCameraManagerFar;
    // The world objects hidden around a first-person eye, until the view hands over again.
    std::vector<otl::weak_ref<Entity>> m_hiddenObjects;

private:
    void DrainRemovals();
    void DrainSwitches();
    void EraseFromQueues(int32_t id);
    void SwitchForArea(CCameraBase* target, int32_t transition);

    CCameraBase* m_cameras[kCameraMaxCameras] = {};
    uint32_t m_cameraCount = 0;
    uint8_t m_idInUse[256] = {};
    uint16_t m_recency[kCameraMaxCameras] = {};
    uint32_t m_recencyCount = 0;
    uint16_t m_history[kCameraHistory];
    // Pending requests in the order they were queued.
    CameraRequest m_switches[kCameraMaxSwitches] = {};
    uint32_t m_switchCount = 0;
    CameraRequest m_removals[kCameraMaxRemovals] = {};
    uint32_t m_removalCount = 0;
    uint32_t m_lastId = 255;
    int32_t m_currentId = -1;
    uint32_t m_staticId = 0;
    uint32_t m_testId = 0;
    uint32_t m_freeId = kCameraFreeId;
    uint32_t m_stageCount = 0;
    uint32_t m_stageCapacity = 0;
    int32_t* m_stageIds = nullptr;
    CCameraBase* m_current = nullptr;
    CCameraDefault* m_defaultCamera = nullptr;
    CVisibleBase* m_visibleNode = nullptr;
    CDrawBase* m_drawNode = nullptr;
};

// The manager, set by its constructor and cleared by its destructor.
extern CActionCameraManager* g_pActionCameraManager;
// The capture camera's id, set when the manager registers it.
extern uint32_t g_CaptureCameraId;
