// The golf ball of one golfer: launch, flight, bounces and roll over the stage's collision world by the
// ground kind under it, the flagstick and the cup, the rest decision, and the predictions and guides that
// show the player where a shot goes.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_vec.h"

class CFileTexture;

namespace mng_golf {

class CGolfEntityBall;

// True while the game runs at half the frame rate (the 30-fps display mode, or a slow display): each frame
// then covers two 60-Hz frames of flight, gauge and aim.
bool GolfFrameRateHalved();

// Ground kinds: the surface byte of a collision hit.
enum : int32_t {
    GroundGreen = 36,
    GroundFairway = 37,
    GroundRough = 38,
    GroundBunker = 39,
    GroundWater = 40,
    GroundFairway2 = 45,
};

constexpr float kBallRadius = 0.022f;
constexpr float kFlagstickHeight = 1.8f;
constexpr float kCupZone = 0.107f;
constexpr float kCupDrop = 0.082f;
constexpr float kOverCup = 0.122f;
constexpr float kCupPointLift = 0.18f;
constexpr float kRestSpeed = 0.005f;
constexpr int32_t kSpinSpent = 150;
constexpr int32_t kTrailPoints = 45;
constexpr int32_t kSimulateFrames = 1001;
constexpr int32_t kPathCheckSubSteps = 600;
constexpr int32_t kPathCheckRounds = 90;
constexpr uint32_t kNoLanding = 0x80800000u;
constexpr uint32_t kGolfCollisionMask = 0xFFFF;
constexpr uint32_t kGolfCueChannel = 18;
constexpr const char* kGuideTexturePath = "data/minigame/golf/cgrad01a.dds";
constexpr const char* kGolfBallEntityName = "CGolfEntityBall";
constexpr int32_t kGolfBallMeshId = 0;  // the ball's mesh in the golf stage

// Contact cues.
constexpr uint32_t kCueGroundSoft = 0x2780006;
constexpr uint32_t kCueRough = 0x2780007;
constexpr uint32_t kCueBunker = 0x2780008;
constexpr uint32_t kCueWater = 0x2780009;
constexpr uint32_t kCueHard = 0x278000A;
constexpr uint32_t kCueFlagstick = 0x278000D;
constexpr uint32_t kCueWood = 0x278000E;
constexpr uint32_t kCueCup = 0x278001B;
constexpr uint32_t kCueFlag = 0x10021;

// One contact with the collision world: where the ball's centre stands, the surface point, normal, kind.
struct GolfContact {
    GolfVec position;
    GolfVec point;
    GolfVec normal;
    int32_t kind = 0;
};

class CGolfBall final : public CGolfBase {
public:
    using StateFn = void (CGolfBall::*)();

    explicit CGolfBall(int32_t playerBall);
    ~CGolfBall() override;
    void Draw() override {}
    void Update() override { (this->*m_stateHandler)(); }

    void ResetBall();
    void SetClub(float power, float loft, float scale);
    void Turn(float degrees);
    void SetHeading(float degrees);
    int32_t NudgeImpactXPlus(int32_t margin);
    int32_t NudgeImpactXMinus(int32_t margin);
    int32_t NudgeImpactYPlus(int32_t margin);
    int32_t NudgeImpactYMinus(int32_t margin);
    int32_t SetImpactOffset(GolfVec target, int32_t margin);
    void ClearImpactOffset();
    void PrepareShot();
    void StartFlight() { m_stateHandler = &CGolfBall::StepFlight; }
    void StepFlight();
    void Integrate(GolfVec& p, GolfVec& v, int32_t n) const;
    void SimulateToRest();
    void CheckLie();
    void CheckPathAhead();
    void PlayContactSound();
    void SetGroundParams(int32_t kind);
    static int32_t IsUnplayableGround(int32_t kind);
    void SetLandingFlags(int32_t kind);
    void CollidePinAndFlag();
    bool IsAtRest() const { return m_stateHandler == &CGolfBall::PrepareShot; }

    // ---- predictions and guides
    void PredictLanding(GolfVec* out);
    void PredictFirstContact(GolfVec* out);
    void GetGroundGuideEnd(GolfVec* out, float selector) const;
    void PushTrail();
    void ResetTrail();
    void PulseGuideAlpha();
    void HideBall();
    void HideBallIfSunk();
    void DrawGroundGuide(float selector);
    void DrawAimLine(int32_t option);
    void DrawAimLineSingle() { DrawAimLine(0); }
    void DrawTrail();
    void UpdateBallTransform();
    void DrawRibbonFlat(GolfVec a, GolfVec b, float w, int32_t flag, uint32_t colour);
    void DrawRibbonFlatBack(GolfVec a, GolfVec b, float w, int32_t flag, uint32_t colour);
    void DrawRibbonUpright(GolfVec a, GolfVec b, float w, int32_t flag, uint32_t colour);
    void DrawRibbonOriented(GolfVec a, GolfVec b, float w, int32_t kind, uint32_t colour);
    void DrawRibbonSegment(GolfVec a, GolfVec b, float w, int32_t flag, uint32_t colour);

    StateFn m_stateHandler = &CGolfBall::PrepareShot;
    GolfVec m_pos;
    GolfVec m_startPos;
    GolfVec m_aimDir;
    GolfVec m_idealDir;
    float m_power = 0;
    GolfVec m_vel;
    GolfVec m_orientation;
    GolfVec m_contactNormal{0, 1, 0, 0};
    float m_loft = 20;
    float m_heading = 0;
    GolfVec m_impactOffset;
    float m_restitution = 0.3f;
    float m_friction = 0.95f;
    float m_restCounter = 0;
    GolfVec m_wind;
    int32_t m_groundKind = GroundFairway;
    GolfVec m_holePos;
    int32_t m_holeState = 0;
    int32_t m_inWater = 0;
    int32_t m_contactCount = 0;
    int32_t m_lost = 0;
    int32_t m_windActive = 0;
    CGolfEntityBall* m_entity = nullptr;
    GolfVec m_spinAxis{-1, 0, 0, 0};
    int32_t m_pinIn = 0;
    CFileTexture* m_texture = nullptr;
    int32_t m_simulating = 0;
    uint32_t m_landingFlags = 0;
    float m_guideAlpha = 100;
    int32_t m_guideAlphaRising = 0;
    int32_t m_cupState = 0;
    int32_t m_passThroughDone = 0;
    GolfVec m_trail[kTrailPoints] = {};
    int32_t m_pinSoundDone = 0;
    int32_t m_flagSoundDone = 0;
    int32_t m_cupSoundDone = 0;
    int32_t m_subStepCount = 0;
    int32_t m_cupAssist = 0;
    float m_gravityScale = 1.0f;
    int32_t m_playerBall = 0;
    int32_t m_bunkerSoundDone = 0;

    // One sub-step's contact handling, for a contact found by the sweep or by the overlap test; true when
    // the ball came to rest (the frame ends).
    bool SweptContact(const GolfContact& c);
    bool OverlapContact(const GolfContact& c);
    bool RestTest(const GolfContact& c, float limit, float pushOut);
    GolfVec CupPoint() const { return m_holePos + GolfVec{0, kCupPointLift, 0, 0}; }

private:
    void PlayCue(uint32_t cue) const;
    GolfVec FlatSide() const;
    // One strip of four vertices: positions and their u across the strip, v 0 then 1 at each end.
    void DrawStrip(const GolfVec (&at)[4], const float (&u)[4], uint32_t colour);
};

// Collision questions of the ball, asked of the whole collision world with the golf mask.
bool GolfSweep(GolfVec from, GolfVec to, GolfContact* out);
bool GolfOverlap(GolfVec centre, GolfContact* out);
bool GolfRayDown(GolfVec from, GolfContact* out);
bool GolfSegmentCast(GolfVec from, GolfVec dir, float length, GolfContact* out);

}  // namespace mng_golf
