// The fishing rod: a chain of point masses posed on the rod mesh's bones that follows a scripted or
// stick-driven pose and bends under the hooked fish. It also turns the stick, the mouse and the two reel
// buttons into the rod's pitch, yaw and roll, the reel's clicks and the tension change of the frame, and
// gives the line its tip and guides.
#pragma once

#include <cstdint>

#include "src/minigame/27Fishing/fishing_rope.h"

class CSIXAXISListener;
class IStagePartMesh;
class CFishingLine;
class CFishingFishCtrl;

constexpr uint32_t kFishingReelClickCue = 0x02C90005;
constexpr uint32_t kFishingRodCreakCue = 0x02C90006;

struct FishingRodVec {
    float v[4] = {};
};

// Whether the fishing controls read the mouse: the keyboard and mouse are the active device, or the mouse's
// cursor is shown as a pointer (the mouse is in use beside a pad).
bool FishingMouseInUse();

// A damped spring of three angles or an offset: it snaps onto its target within 2^-16.
struct FishingRodSpring {
    float value[4] = {};
    float target[4] = {};
    float velocity[4] = {};
    float k = 0.0f, d = 0.0f;
    void Set(const float from[4], const float to[4], float stiffness, float damping);
    void Retarget(const float to[4], float stiffness, float damping);
    void Step();
};

// The ten pose vectors of a stage (the fishing stage's or every other's).
struct FishingRodPresets {
    float offsetEnd[4], poseEnd[4], spare[4], poseReset[4], offsetHold[4], poseHold[4], offsetThrow[4],
        poseThrow[4], offsetLand[4], poseLand[4];
};
const FishingRodPresets& FishingRodPresetsOf(bool fishingStage);

class CFishingRod {
public:
    explicit CFishingRod(IStagePartMesh* mesh);
    ~CFishingRod();
    CFishingRod(const CFishingRod&) = delete;
    CFishingRod& operator=(const CFishingRod&) = delete;

    void UpdateMatrices();
    void Reset();
    bool IsCastReady();
    bool IsCastDone();
    void UpdateInput(CSIXAXISListener* listener, int32_t tackleState);
    void Integrate();
    void Bend(float tension);
    void UpdateFrames();
    void PoseChain(const float pose[4], float headingDeg, const float offsetBy[4], float twistDeg);
    void Draw(int32_t pass);

    // Whether the rod mesh gave a usable chain (at least 3 chain bones and a reel bone).
    bool HasChain() const { return chainCount > 0; }

    float springDamping = 0.1f, drag = 1.5f, springStiffness = 500.0f, stepTime = 0.01f;
    IStagePartMesh* mesh = nullptr;
    int32_t chainCount = 0;
    int32_t jointCount = 0;
    int32_t reelBones = 0;
    int32_t passes = 127;
    float* restLengths = nullptr;
    float restTotal = 0.0f;
    float (*restPoints)[4] = nullptr;
    float (*bindPoints)[4] = nullptr;
    float* restAngles = nullptr;
    float* restAngles2 = nullptr;
    // Each bone's world matrix (rows: the three axes, then the origin); boneNodes names the mesh node of
    // each bone, palette holds the skinning matrices the mesh is drawn with.
    float (*boneMatrices)[16] = nullptr;
    int32_t* boneNodes = nullptr;
    int32_t boneTotal = 0;
    float (*palette)[16] = nullptr;
    float (*bindFrames)[16] = nullptr;  // each bone's bind frame in the mesh's own space
    CFishingRopeNode* nodes = nullptr;
    CFishingRopeLink* distanceLinks = nullptr;
    CFishingRopeLink* angleLinks = nullptr;
    float (*guides)[4] = nullptr;
    int32_t guideCount = 0;
    int32_t fullyBent = 0;
    float setupTip[4] = {};
    float tipPoint[4] = {};
    float basePoint[4] = {-17.239f, 0.355f, 50.487f, 0.0f};
    float baseAngles[4] = {-20.0f, 0.0f, 0.0f, 0.0f};
    CFishingLine* line = nullptr;
    CFishingFishCtrl* fish = nullptr;
    float followRates[4] = {};
    float angles[4] = {};
    float lineBend[4] = {};
    float prevAngles[4] = {};
    float prevOffset[4] = {};
    float prevHeading = 0.0f;
    float prevTwist = 0.0f;
    float tensionDelta = 0.0f;
    FishingRodSpring offsetSpring;
    FishingRodSpring poseSpring;
    float crankAngle = 0.0f;
    float pulseAngle = 0.0f;
    float relPos = 0.0f;
    float twist = 0.0f;
    float twistAxis[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float heavyReel = 0.0f;
    uint32_t stepCounter = 0;
    int32_t swingLate = 0;
    int32_t halfPulse = 0;
    int32_t pulling = 0;
    int32_t idle = 0;
    uint32_t pulseWait = 0;
    uint32_t pulseDelay = 0;
    float handleAngle = 0.0f;
    float spoolAngle = 0.0f;
    float reelPoint[4] = {};
    float heading = 0.0f;
    const FishingRodPresets* preset = nullptr;
    float fishPull = 0.0f;
    int32_t steer = 0;
    float prevStickY = 0.0f;
    uint32_t reelCue = 0xFFFFFFFFu;

private:
    void PlaceOnBindPose();
    void BuildBindMatrices();
    void DrawMesh();
    void StoreTip();
};
