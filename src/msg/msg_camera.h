// The talk camera: frames the talk's participants, follows or orbits an entity, swings, turns towards the
// talker or cuts between cinematic shots, as each talk page's mode and parameter text say; scripted key
// moves and camera-motion clips override the mode while they run. It keeps its eye out of walls and feeds
// the depth-of-field focus.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/effect/screen_effect_params.h"
#include "src/file/file_base.h"

namespace vqd {
struct cgs_motion_clip;
struct cgs_camera_path;
}  // namespace vqd

constexpr int32_t kMsgCameraFields = 8;
constexpr int32_t kMsgCameraFieldBytes = 64;
constexpr int32_t kMsgCameraKeys = 16;
constexpr int32_t kMsgCameraParticipants = 32;
constexpr uint8_t kMsgCameraKeyFree = 255;

// Splits a parameter text at underscores into up to eight fields of at most 63 bytes (empty fields are not
// made); the rest of an overlong field and fields past the eighth are dropped. Returns the fields made.
int32_t SplitCameraParamText(const char* text, char fields[kMsgCameraFields][kMsgCameraFieldBytes]);
// "Player" is 0, "Talker" the given talker id, anything else a base-16 number read from its leading
// alphanumeric characters.
int32_t ParseCameraEntityRef(const char* field, int32_t talkerId);
// The key and swing curves: 0 linear, 1 t squared, 2 1 - (1 - t) squared, 3 (1 - cos(pi t)) / 2, clamped;
// a duration of 0 or less gives 1.
float CameraCurve(int32_t curve, float elapsed, float duration);

class CMsgCamera;

// The loader of a camera-motion clip file; it hands the loaded bytes to the camera that made it.
class CFileMsgCameraMotion : public CFileBase {
public:
    CFileMsgCameraMotion(const char* path, CMsgCamera* owner);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    CMsgCamera* owner;
};

class CMsgCamera : public CCameraBase {
public:
    CMsgCamera();
    ~CMsgCamera() override;
    void Update() override;
    void ApplyToRender() override {}

    void Start(int32_t mode, const char* text, uint32_t options);
    void AddKey(int32_t curve, float duration, const float* eye, const float* target, uint16_t fov);
    void ClearKeys();
    bool HasKeyPair() const;
    void LoadMotion(const char* name);
    // Takes a loaded clip file (the loader's completion); the camera keeps the bytes.
    void TakeMotionData(const uint8_t* data, uint32_t size);
    void SelectMotionClip(int32_t n);
    void StopMotionClip();
    void SetFocus(int32_t kind, int32_t amount, float frames);
    void Reframe();
    void PickShot(int32_t entityId, int32_t fresh);

    struct Participant {
        float ref[4];
        float smooth[4];
        int32_t heading;
        int32_t id;
    };
    struct Key {
        float eye[4];
        float target[4];
        uint8_t order;
        uint8_t curve;
        uint16_t fov;
        float duration;
        float elapsed;
    };

    int32_t participantCount = 0;
    Participant participants[kMsgCameraParticipants] = {};
    int32_t focused = 0;
    float restEye[4] = {};
    float restTarget[4] = {};
    int32_t restFov = 0;
    int32_t anchorId = -1;
    Key keys[kMsgCameraKeys] = {};
    int32_t mode = 1;
    const char* text = nullptr;
    char fields[kMsgCameraFields][kMsgCameraFieldBytes] = {};
    uint32_t options = 0;
    int32_t freeze = 0;
    // Set while the camera holds the action manager's request 0 for a talk it took over; popped when it goes.
    int32_t holdsRequest = 0;
    int32_t done = 0;
    int32_t refreshParticipants = 1;
    int32_t focusKind = 0;
    int32_t focusAmount = 128;
    float focusNear = 0.0f, focusFar = 0.0f;
    float prevNear = 0.0f, prevFar = 0.0f;
    int32_t prevAmount = 0;
    float focusFrames = 0.0f;
    float focusCounter = 0.0f;
    int32_t focusWasSet = 0;
    CFileMsgCameraMotion* motionLoader = nullptr;
    uint8_t* motionData = nullptr;
    vqd::cgs_motion_clip* motionClip = nullptr;
    const vqd::cgs_camera_path* playingClip = nullptr;
    int32_t clipIndex = -1;
    float clipTime = 0.0f;
    uint32_t seed = 0, startSeed = 0;
    int32_t shot = 0;
    float shotTimer = 0.0f;
    int32_t shotIds[2] = {-1, -1};
    float shotPoints[2][4] = {};
    int32_t targetId = -1;
    float restPoint[4] = {};
    float followWeight = 1.0f;
    float divisor = 1.0f;
    float basePosition[4] = {};
    int32_t baseHeading = 0;
    int32_t viewKind = 0;
    float distance = 2.5f;
    int32_t collision = 0;
    float swingEye[4] = {}, swingTarget[4] = {};
    float swingTimer = 0.0f, swingFrames = 0.0f;
    int32_t swingAngle = 0;
    int32_t swingCurve = 0;
    int32_t pivot = 0;
    int32_t turning = 0;
    float turnTimer = 0.0f;
    float lastEye[4] = {}, lastTarget[4] = {};
    // The focus block the last frame started and how often.
    FocusBlurParams focusBlock;
    int32_t focusStarts = 0;
    int32_t cutSignals = 0;

    void RefreshParticipants();
    void RunMode();
    void ApplyKeys();
    void Framing();
    // Whether two participants stand in a line from the eye (their horizontal directions within 0.975).
    bool HasAlignedPair(const float* eye) const;
    // Which side of participant 1 participant 0 lies on, seen from `from` towards the target: 1, -1 or 0.
    int32_t SideOfTalker(const float* from) const;
    // Swings the eye round the target by the angle to one side or the other, whichever is freer or, both
    // being free, keeps the people on their sides.
    void SidewaysTrial(float angle16);
    void Follow();
    void Orbit();
    void Swing();
    void Turn(bool start);
    void Shot();
    void FeedFocus();
    void PlayClip();
};

// The conversation action's talk camera, made (named and registered with the camera manager) when it has
// none yet; null without a conversation action or camera manager.
CMsgCamera* CreateConversationTalkCamera();
// The talk camera's creation as the talk events ask for it (tests put their own in).
inline CMsgCamera* (*s_CreateTalkCamera)() = CreateConversationTalkCamera;
