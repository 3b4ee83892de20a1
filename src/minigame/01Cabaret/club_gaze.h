// The gaze test of a club visit (action 145): the view becomes the player's eyes facing the hostess; the
// player looks around and holds the decide button on the right places to fill a gaze meter, the hostess
// answers the body part looked at, and a closing line ends the test.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/minigame/01Cabaret/club_gaze_hits.h"
#include "src/effect/screen_effect_params.h"

class CCameraStatic;
class CFileBase;
class CSIXAXISListener;

constexpr uint16_t kGazeNoLine = 0xFFFF;

// One frame's input of the gaze.
struct GazeTestInput {
    bool holding = false;   // the decide button is held
    bool newPress = false;  // it went down this frame
    bool hasX = false, hasY = false;
    float stickX = 0.0f, stickY = 0.0f;
    bool invertYaw = false, invertPitch = false;
    int32_t step = 1;  // 2 on a double-step frame
};

// The gaze test's numbers and its per-frame rules, apart from the scene they act on.
struct GazeTestCore {
    float yaw = 0.0f, pitch = -10.0f, fov = 30.0f;
    float yawMin = -40.0f, yawMax = 40.0f, pitchMin = -60.0f, pitchMax = 10.0f, fovMin = 25.0f, fovMax = 30.0f;
    float meter = 0.0f;
    float strength = 0.0f;
    float focus[2] = {1500.0f, 1500.0f};
    float fade = 1.0f;
    uint16_t line = kGazeNoLine;
    uint16_t lineCounter = 0;
    int32_t gazed = -1;
    uint8_t gazedPart = 0;  // the part of the gazed record (when one is gazed)
    bool secondTest = false;

    void StartAt(float startYaw);
    // Whether the current gaze counts (nothing gazed, or a part the test answers).
    bool GazeCounts() const;
    // The meter, strength, focus and view for one frame; true when the caller must pick the gazed part
    // again (the frame had no counting hold); cue is set on a new counting press.
    bool StepInput(const GazeTestInput& in, bool& cue);
    // The reaction line of the gazed part, kGazeNoLine for a part without one.
    uint16_t WantedLine() const;
    enum class LineAction { kNone, kRequest, kCancel };
    // Counts toward the wanted line; kRequest asks the caller to request WantedLine() (then call
    // LineRequested), kCancel to cancel the playing one.
    LineAction StepLine(bool talkRunning, int32_t step);
    void LineRequested(uint16_t t);
    // The fade-out of the effects; true once it has ended.
    bool StepFadeOut(int32_t step);
    uint16_t ClosingTalk() const;
};

// The particle of the gaze test's eyes, which fades with the test.
constexpr uint32_t kGazeEyeParticle = 0x6B3E1A3;
// Fades the screen gradations (the alpha of each layer's two frames in every request) and the eye particle
// by the test's fade factor.
void GazeFadeEffects(float fade);

// The protagonist's cues on a new gaze press and on a full meter (0 for a protagonist without them).
uint32_t GazePressCue(int32_t protagonist);
uint32_t GazeFullCue(int32_t protagonist);

// The light on the hostess during the gaze test: from beside the player (her position a, his b) toward her,
// by club; false when the two stand on one spot.
bool GazeLight(const float hostess[3], const float player[3], int32_t club, float from[3], float& intensity);

class CActCabaretHeatEyes final : public CActionBase {
public:
    CActCabaretHeatEyes(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActCabaretHeatEyes() override;

    bool IsReady();
    bool IsFinished();
    // True when the hit data could not be read: the test will never run and ends at once.
    bool HasFailed() const { return failed_; }
    void PostUpdate() override;
    void Draw() override {}
    uint32_t Query(uint32_t*) override { return 1; }
    void CreateDrawNode() override;

    // 1 once the hit data is parsed; 0 while it loads or when it failed.
    int32_t ParseHitData();
    void PickGazedPart();
    void UpdateHostessLook();
    void SetupCamera();
    void UpdateCamera();
    // The test's own camera (null when it could not be made).
    const CCameraStatic* Camera() const { return camera_; }
    // Points the scene's character light from beside the player at the hostess.
    void UpdateGazeLight();

    GazeTestCore core;
    int32_t state = 0;
    bool done = false;
    GazeHitSphere records[kGazeHitRecords];
    float eye[3] = {};
    float cameraEye[3] = {}, cameraTarget[3] = {0.0f, 0.0f, 1.0f};
    // The hostess's head look toward the gaze camera (16-bit angles) for her draw.
    int32_t hostessHeadPitch = 0, hostessHeadYaw = 0;
    // The screen-effect requests: kind 1 and kind 3 with no strength, kind 1 and 3 again and kind 0 that
    // follow the effect strength (-1 when refused).
    int32_t effectRequests[5] = {-1, -1, -1, -1, -1};
    static constexpr int32_t kGazeEffectKinds[5] = {1, 3, 1, 3, 0};
    // The parameter blocks the kind-1 and kind-3 requests are attached to: each carries its focus distance
    // (the two focus distances of the gaze) and a factor of 1.0, so holding the gaze pulls the focus in.
    ScreenMask focusBlocks[2] = {};
    // The effect events that open the test.
    static constexpr int32_t kGazeEffectEvents[2] = {23, 24};

private:
    void RequestScreenEffects();
    // Writes the focus distances into the parameter blocks.
    void UpdateFocusBlocks();
    void ReleaseEffectEvents();
    void StepState();
    bool RequestHostessTalk(uint16_t number);
    int32_t cameraId_ = -1;
    CCameraStatic* camera_ = nullptr;
    CSIXAXISListener* listener_ = nullptr;
    CFileBase* loader_ = nullptr;
    bool parsed_ = false;
    bool eventsReleased_ = false;
    bool failed_ = false;
};

// Set once the first gaze test since start-up has asked for its introduction.
extern bool g_CabaretGazeIntroRequested;
