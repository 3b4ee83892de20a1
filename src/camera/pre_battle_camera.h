// The pre-battle cameras: the motion camera that plays an authored camera motion (kind 8), and the five
// actions that show a street battle's opening: the authored motion with its timed effects (154, and 157
// held on its first frame), the automatic connecting shot (155), the frozen hand-over view (156) and the
// preload of the pre-battle camera archive (158).
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_base.h"
#include "src/camera/camera_base.h"

namespace vqd {
struct cgs_motion;
struct cgs_motion_clip;
struct cgs_camera_path;
}  // namespace vqd
class CFileArchivePreBtlCam;
class CEffectPlayBase;
class AutoMotionCamRotateConnect;
struct AutoMotionSubject;

constexpr int32_t kPreBtlCamMotionId = 154;
constexpr int32_t kPreBtlCamAutoId = 155;
constexpr int32_t kPreBtlCamConnectId = 156;
constexpr int32_t kPreBtlCamHeldId = 157;
constexpr int32_t kPreloadMotionCamId = 158;
constexpr int32_t kPreBtlAutoDuration = 9000;
constexpr uint32_t kPreBtlEffectCapacity = 1024;

// ---- the motion camera

class CCameraMotion : public CCameraBase {
public:
    CCameraMotion() { m_kind = kCameraKindMotion; }
    ~CCameraMotion() override;

    void Enter() override { m_frame = 0.0f; }
    void Update() override;
    // The draw pass hands this camera's view and projection to the renderer again: what was drawn since the
    // frame's update may have set others.
    void ApplyToRender() override;
    void SetEye(const float* position) override;
    virtual void Reserved() {}

    // Builds the camera path from a copy of loaded camera data (the caller keeps its buffer). False, with no
    // path, for data the engine refuses.
    bool LoadCameraMotion(void* data, size_t size);
    void ReleaseMotion();
    float GetFrame() const { return m_frame; }
    float GetEndFrame() const { return m_endFrame; }
    void SetFrame(float frame) { m_frame = frame; }
    void SetHeading(int32_t angle) { m_heading = angle; }
    void Pause() { m_flags |= 1u; }
    void Rewind() { m_frame = 0.0f; }
    void JumpToEnd() { m_frame = m_endFrame; }
    // Plays a plain motion track instead of a camera path: row 0's first channel group (mask 1) is the eye,
    // its second (mask 2) the target, both placed by the origin. The track is not owned.
    void SetTrack(const vqd::cgs_motion* track);
    // With neither a track nor a path (end frame 0) there is nothing to play: the camera counts as finished.
    bool IsFinished() const;
    const float* GetOrigin() const { return m_origin; }
    int32_t GetHeadingAngle() const { return m_heading; }
    float GetFrameRate() const { return m_rate; }

    float m_origin[4] = {};
    int32_t m_heading = 0;
    float m_frame = 0.0f;
    float m_endFrame = 0.0f;
    const vqd::cgs_motion* m_track = nullptr;
    vqd::cgs_motion_clip* m_clip = nullptr;
    void* m_data = nullptr;  // the camera's own copy of the data the clip reads
    const vqd::cgs_camera_path* m_path = nullptr;
    float m_rate = 0.0f;
    uint32_t m_flags = 0;  // bit 0 paused

private:
    void UpdateTrack();
};

// ---- the effect list of the authored motion

struct PreBtlEffectEntry {
    CEffectPlayBase* player;
    int32_t value;
    uint8_t flags;  // bit 0 pending, bit 1 from element word 7 bit 3, bit 2 resource not ready at creation
    uint32_t channel;
};

class PreBtlEffectList {
public:
    PreBtlEffectList() = default;
    ~PreBtlEffectList() { Clear(); }
    PreBtlEffectList(const PreBtlEffectList&) = delete;
    PreBtlEffectList& operator=(const PreBtlEffectList&) = delete;

    // Every entry loses its pending bit; entries whose player has finished are stopped and removed.
    void Release();
    // Appends one entry per element of a checked table, up to the list's room.
    void Fill(const uint8_t* table, size_t tableBytes);
    void Update(float frame);
    void Draw();
    void Clear();
    uint32_t Count() const { return m_count; }
    const PreBtlEffectEntry& At(uint32_t i) const { return m_entries[i]; }

private:
    void RemoveAt(uint32_t i);
    PreBtlEffectEntry m_entries[kPreBtlEffectCapacity] = {};
    uint32_t m_count = 0;
};

// Effect data: checks the header and swaps the big-endian word region in place. False when the data is too
// short for its header or its stated region.
bool PreBtlEffectSwap(uint8_t* data, size_t size);
// The element table of swapped effect data: its byte offset and the bytes up to the end of the data (0 and
// false when there is no table or its offset lies outside the data).
bool PreBtlEffectTable(const uint8_t* data, size_t size, size_t* offset);

// ---- the actions

class CActionPreloadMotionCam : public CActionBase {
public:
    CActionPreloadMotionCam(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionPreloadMotionCam() override;
    void Update() override;

    // Opens "data/pre_btl_cam/<name>.par" unless the name is null, empty or "rnd".
    void OpenArchive(const char* name);
    int32_t IsReady() const;
    void RequestRelease();
    int32_t IsReleasing() const { return (m_flags & 1u) != 0 ? 1 : 0; }
    void LoadCameraData(const char* path);
    void LoadEffectData(const char* path);
    // Takes over an effect data buffer read elsewhere (freeing the one it held).
    void SetSecondData(void* buffer, size_t size = 0);
    void* GetCameraData() const { return m_cameraData; }
    size_t GetCameraDataSize() const { return m_cameraSize; }
    void* GetEffectData() const { return m_secondData; }
    size_t GetEffectDataSize() const { return m_effectSize; }
    void SetSwapped() { m_flags |= 4u; }
    int32_t IsSwapped() const { return (m_flags & 4u) != 0 ? 1 : 0; }
    void SetLinked() { m_flags |= 2u; }
    int32_t IsLinked() const { return (m_flags & 2u) != 0 ? 1 : 0; }
    void FreeBuffers();
    void DeleteArchive();

    CFileArchivePreBtlCam* m_archive = nullptr;
    uint32_t m_flags = 0;  // bit 0 release requested, bit 1 effect data linked, bit 2 swapped
    void* m_cameraData = nullptr;
    size_t m_cameraSize = 0;
    void* m_secondData = nullptr;  // the effect data
    size_t m_effectSize = 0;
    // The last camera member it was given, and how many.
    char m_cameraPath[260] = {};
    int32_t m_cmtTakes = 0;
};

class CActionPreBtlCamMotion : public CActionBase {
public:
    CActionPreBtlCamMotion(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionPreBtlCamMotion() override;
    void Update() override;
    void Draw() override;

    void LockPlacement();
    void SetPlacement(const float* origin, int32_t heading);
    void SetOrigin(const float* origin);
    void SetHeading(int32_t heading);
    const float* GetOrigin() const { return m_origin; }
    int32_t GetHeading() const { return m_heading; }
    void SetCameraKind(int32_t kind) { m_cameraKind = kind; }
    void StartFromPreload();
    void LoadCameraData(const char* path);
    void LoadEffectData(const char* path);
    void LoadOwnArchive(const char* path);
    bool IsReady() const;
    // Deletes its own archive loader (the two arguments of the shell's release call are not used).
    void ReleaseOwnArchive(int32_t a = 0, int32_t b = 0);
    void CreateCamera(void* data, size_t size);
    void SetupEffects(uint8_t* data, size_t size);
    void Start();
    void Pause();
    void Rewind();
    void JumpToEnd();
    int32_t IsFinished() const;
    int32_t IsCurrent() const;
    float GetFrame() const;
    float GetEndFrame() const;
    void RemoveCamera();
    void FreeEffectBuffer();
    CCameraMotion* GetCamera() const;
    const PreBtlEffectList& Effects() const { return m_effects; }

    int32_t m_cameraId = -1;
    uint32_t m_flags2 = 0;  // bit 0 camera created, bit 1 effects set up, bit 2 placement locked
    float m_origin[4] = {};
    int32_t m_heading = 0;
    PreBtlEffectList m_effects;
    void* m_cameraData = nullptr;
    size_t m_cameraSize = 0;
    void* m_effectData = nullptr;
    size_t m_effectSize = 0;
    CFileArchivePreBtlCam* m_ownArchive = nullptr;
    int32_t m_cameraKind = kCameraKindMotion;
    // The last members it was given by path.
    char m_cameraPath[260] = {};
    char m_paramPath[260] = {};
    int32_t m_cmtTakes = 0;
    int32_t m_binTakes = 0;
    // Effect data this action swapped itself (without a preload action): swapped once per buffer.
    const void* m_swappedBuffer = nullptr;
};

class CActionPreBtlCamAuto : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionPreBtlCamAuto() override;
    void Update() override;
    void Draw() override {}

    void Start(const AutoMotionSubject* subjects, int32_t count);
    void Switch();
    void ApplyTime();
    void ReleaseShots();
    void RemoveCamera();
    float GetTime() const { return static_cast<float>(m_time) / 100.0f; }
    float GetDuration() const { return static_cast<float>(m_duration) / 100.0f; }
    int32_t IsCurrent() const;
    // 1 when a shot has the goal it was set up to reach.
    int32_t HasPlayableShot() const;
    bool IsDone() const { return m_time >= m_duration; }
    void Rewind() { m_time = 0; }
    void JumpToEnd() { m_time = m_duration; }

    AutoMotionCamRotateConnect* m_shots = nullptr;
    int32_t m_shotCount = 0;
    int32_t m_time = 0;
    float m_carry = 0.0f;
    int32_t m_duration = kPreBtlAutoDuration;
    int32_t m_cameraId = -1;
};

class CActionPreBtlCamConnect : public CActionBase {
public:
    CActionPreBtlCamConnect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionPreBtlCamConnect() override;
    void Update() override;
    void Start();
    void RemoveCamera();

    int32_t m_cameraId = -1;
};

// The archive's member hook hands members on by path.
void PreBattleCameraTakeCmt(CActionPreBtlCamMotion* player, const char* memberPath);
void PreBattleCameraTakeBin(CActionPreBtlCamMotion* player, const char* memberPath);
void MotionCamPreloadTakeCmt(CActionPreloadMotionCam* preload, const char* memberPath);
