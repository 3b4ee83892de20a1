// CCameraBase: the base of every camera, an entity with an eye, a look-at point, an up vector, a vertical
// field of view, clip distances and the view and projection matrices built from them. Its virtual
// operations are the contract between the camera manager and every camera class. CCameraStatic is the
// camera that holds whatever eye and target it is given. Also the small geometric helpers the cameras share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "src/entity/entity.h"

// Camera objects are allocated 16-byte aligned.
inline void* CameraNew(size_t size) { return ::operator new(size, std::align_val_t(16)); }
inline void CameraDelete(void* block) { ::operator delete(block, std::align_val_t(16)); }

// Camera kinds (the kind word of every camera).
constexpr int32_t kCameraKindBase = 1;
constexpr int32_t kCameraKindTest = 2;
constexpr int32_t kCameraKindStatic = 3;
constexpr int32_t kCameraKindFree = 4;
constexpr int32_t kCameraKindFirstPerson = 5;
constexpr int32_t kCameraKindTalk = 6;
constexpr int32_t kCameraKindAutoMotion = 7;
constexpr int32_t kCameraKindMotion = 8;
constexpr int32_t kCameraKindHeatAction = 10;
constexpr int32_t kCameraKindDead = 12;
constexpr int32_t kCameraKindPreBattleStatic = 13;
constexpr int32_t kCameraKindAlley = 15;
constexpr int32_t kCameraKindPan = 16;
constexpr int32_t kCameraKindFixed = 17;
constexpr int32_t kCameraKindRail = 18;
constexpr int32_t kCameraKindPath = 19;
constexpr int32_t kCameraKindChase = 20;
constexpr int32_t kCameraKindBoth = 21;
constexpr int32_t kCameraKindStraight = 22;
constexpr int32_t kCameraKindQuad = 23;
constexpr int32_t kCameraKindSquare = 24;
constexpr int32_t kCameraKindDefault = 25;

// Bit 0 of the camera flag word: updated every frame while a first-person camera is current.
constexpr uint32_t kCameraFlagUpdateWithFirstPerson = 0x1u;
// Bit 31 of the registration word: an id has been assigned.
constexpr uint32_t kCameraRegistered = 0x80000000u;

constexpr float kCameraDefaultFov = 0.87266463f;  // 50 degrees
constexpr float kCameraViewAspect = 1.7777778f;   // 16:9

// The two display flags under which the culling view is not widened on a display narrower than the output:
// one beside the view aspect setting and one of the platform layer. Nothing in the display code sets them
// yet, so the culling view widens whenever the display is narrower.
struct CameraCullingDisplayFlags {
    uint8_t viewAspect = 0;
    uint8_t platform = 0;
};
inline CameraCullingDisplayFlags g_CameraCullingDisplayFlags;

class CCameraBase : public Entity {
public:
    static void* operator new(size_t size) { return CameraNew(size); }
    static void operator delete(void* block) { CameraDelete(block); }

    CCameraBase();
    ~CCameraBase() override;

    // Entity operations a camera answers itself.
    EntityVec4* GetPosition(EntityVec4* out) override;
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;
    EntityVec4* GetCentrePoint(EntityVec4* out) override;
    void OnPositionChanged() override;
    EntityVec4 GetHeadingDir0() override;  // the view direction

    // ---- the camera's own operations (see the manager for when each runs)
    virtual void SetDefaults(int32_t argument);
    virtual void Enter();
    virtual void EnterBlended();
    virtual void EnterCut();
    virtual void Leave();
    void Update() override = 0;
    virtual void UpdateView();
    virtual void ApplyToRender();
    virtual void OnNotify();
    virtual void SetEye(const float* position);
    virtual void SetTarget(const float* position);
    virtual void SetFov(float radians);
    virtual void SetFovAngle16(int32_t angle);
    virtual void SetFovDegrees(float degrees);
    virtual float GetFov() const;
    virtual int32_t GetFovAngle16() const;
    virtual float GetFovDegrees() const;
    virtual void StartShake(int32_t intensity);
    // How many frames the next switch to this camera blends over; a camera may read it as it likes (the
    // boat chase's takes it as a shake). Ignored by default.
    virtual void SetBlendFrames(int32_t /*frames*/) {}
    virtual int32_t GetPreviousCameraId();
    virtual int32_t GetViewHeading();
    virtual void TurnToHeading(int32_t inputHeading);
    virtual void SetHeadingControl(int32_t on);
    virtual int32_t IsStageCamera() const;
    virtual int32_t AcceptsCameraInput();
    virtual int32_t GetLeaveTransition();
    virtual void OnViewSet(const float* view);
    virtual int32_t CanHandOver(CCameraBase* next, int32_t transition);
    virtual int32_t GetInputHeading();

    // ---- non-virtual members
    // The current camera's culling: the view volume from the field of view (widened on a display narrower
    // than the output), the visibility pass (OnViewSet) and the kernels' far limit.
    void SetupCulling();
    // Stores the id and marks the camera registered unless it already is; returns the previous word.
    uint32_t AssignId(uint32_t id);
    void SetNearClip(float distance) { m_near = distance; }
    void SetFarClip(float distance) { m_far = distance; }
    // The yaw of the direction from the eye to the target.
    int32_t GetHeading() const;
    int32_t IsCurrent() const;
    float GetEyeTargetDistance() const;
    // The unit vector from the eye to the target.
    EntityVec4 GetViewDirection() const;

    int32_t GetKind() const { return m_kind; }
    uint32_t GetCameraId() const { return m_cameraId; }
    uint32_t GetRegistration() const { return m_registration; }
    const float* GetEye() const { return m_eye; }
    const float* GetTarget() const { return m_target; }

    // Hands a matrix pair to the render side (the cross-fade's two draws). The cross-fade has already put
    // the pair into the scene's camera slots; what more applying it does is not given, so nothing.
    void SetRenderCamera(const float* /*view*/, const float* /*projection*/, uint16_t, float, float) {}
    // Two view tests of this camera that the human visibility pass asks. What they test is not given, so
    // neither passes.
    bool IsViewTestPassed() const { return false; }
    bool IsSecondViewTestPassed() const { return false; }

    int32_t m_kind = kCameraKindBase;
    float m_eye[4] = {0.0f, 2.0f, 10.0f, 0.0f};
    float m_target[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    // Row layout (a point is a row vector on the left); identity until the view is built.
    float m_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_near = 0.1f;
    float m_far = 1000.0f;
    float m_fov = kCameraDefaultFov;
    float m_tanHalfFov = 0.0f;
    float m_cotHalfFov = 0.0f;
    int32_t m_blendPitch = 0;
    int16_t m_blendYaw = 0;
    uint32_t m_cameraId = 0;
    uint32_t m_flagWord = 0;
    uint32_t m_registration = 0;

    // Control fields that the show code sets on the camera the free camera's record names: a mode word, a
    // hold byte and that camera's id. The cameras' own descriptions do not give them (nor who reads them),
    // so they are plain fields here.
    int32_t m_modeWord = 0;
    uint8_t m_holdByte = 0;
    int32_t m_linkedCameraId = -1;
    // Raised by an owner that runs this camera's update itself while another camera holds the view (the
    // crane booth gliding back to it); no camera reads it yet.
    uint8_t m_requestFlag = 0;
};

// A camera whose eye and target are set from outside; its update does nothing.
class CCameraStatic : public CCameraBase {
public:
    explicit CCameraStatic(int32_t kind = kCameraKindStatic) { m_kind = kind; }
    void Update() override {}
};

// ---- shared helpers
struct CameraVec;
// The vector rotated about the unit axis by a 16-bit angle (Rodrigues form), or by radians.
void RotateAroundAxis(float* out, const float* vector, const float* axis, int32_t angle);
void RotateAroundAxisRadians(float* out, const float* vector, const float* axis, float radians);
// The projection of the point onto the infinite line through a and b (a when a and b coincide).
void ClosestPointOnLine(float* out, const float* point, const float* a, const float* b);
// Writes the horizontal length of the vector when distance is given; when yaw is given, replaces it by the
// vector's 16-bit yaw only when the two differ by more than one unit.
void UpdateHorizontalDistanceAndYaw(const float* vector, float* distance, int32_t* yaw);
// The 16-bit yaw (atan2(dx, dz)) and elevation of the direction from one point to another.
int32_t CameraYawBetween(const float* from, const float* to);
int32_t CameraElevationBetween(const float* from, const float* to);
// Builds identity translated to the position, then rotated by the yaw of the direction's horizontal part (no
// yaw when its squared horizontal length is below 1e-5) and by its pitch, so that the matrix's z row points
// along the direction; loads it on top of the calling thread's matrix stack when the thread has one and
// copies it to out (16 floats, row layout) when given.
void LoadPositionAndDirection(const float* position, const float* direction, float* out = nullptr);
