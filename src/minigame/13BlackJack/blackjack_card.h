// A playing card of the blackjack table (or the shoe's cut card): its identity, its place on the felt, the
// motion that carries it out of the shoe to a hand, flips it or plays the dealer's reveal, and the entity that
// shows its mesh under the matrix the card computes.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_constants.h"

class IStagePartMesh;

namespace mng_blackjack {

class CBJEntityCard;

constexpr int32_t kCardRankAce = 0;
constexpr int32_t kCardRankTen = 9;
constexpr int32_t kCardRankKing = 12;
constexpr int32_t kCardRankCut = 14;
constexpr int32_t kCardNumberLimit = 52;  // numbers 0-52 are accepted

// Motion states.
constexpr int32_t kCardAtRest = 0;
constexpr int32_t kCardWaiting = 1;
constexpr int32_t kCardMoving = 2;

// Motion phases: lift out of the shoe, swing along the arc, show in the air, travel to the goal, flip, and
// the partial flip the dealer's reveal gives the card beneath.
constexpr int32_t kCardPhaseLift = 1;
constexpr int32_t kCardPhaseSwing = 2;
constexpr int32_t kCardPhaseShow = 3;
constexpr int32_t kCardPhaseTravel = 4;
constexpr int32_t kCardPhaseFlip = 5;
constexpr int32_t kCardPhasePartialFlip = 6;

// Table points of the motion.
extern const BJVec4& kCardShoeMouth;
extern const BJVec4& kCardShowingPoint;

// Whether this frame advances two frames' worth (the engine runs at half rate).
bool BJDoubleStepFrame();

class CCard {
public:
    CCard() = default;
    CCard(const CCard&) = delete;
    CCard& operator=(const CCard&) = delete;
    virtual ~CCard() { DestroyEntity(); }

    // A new entity for the mesh (its id given with it), registered; refused (0) without a mesh.
    int32_t CreateEntity(IStagePartMesh* faceMesh, int32_t meshId);
    // The entity's tear-down, its removal from the active list, and its deletion.
    void DestroyEntity();
    int32_t SetNumber(int32_t n);
    void MakeCutCard() { rank = kCardRankCut; }
    void Reset();
    // Ends any motion at once, the card lying at its goal with its travel angles.
    void Settle();
    // Starts the current phase.
    void Start();
    void UpdateMotion();
    // (0, 1, 0) turned by roll about z, then by yaw about the vertical axis.
    BJVec4 Facing() const;
    // The card's world matrix into its entity (with its visible and on-top flags); nothing without a mesh.
    void ComputeMatrix(float scale);
    // Prepares a flight: phase, kind, and the angles it arrives with (the yaw also ends the swing).
    void Prepare(int32_t motionPhase, int32_t motionKind, float goalPitch, float goalYaw, float goalRoll) {
        phase = motionPhase;
        kind = motionKind;
        pitchGoal = goalPitch;
        yawGoal = goalYaw;
        rollGoal = goalRoll;
        swingYawGoal = goalYaw;
    }
    bool IsState(int32_t s) const { return state == s; }
    bool IsPhase(int32_t p) const { return phase == p; }

    BJVec4 liftOffset{};
    BJVec4 flipOffset{};
    BJVec4 velocity{};
    BJVec4 position{};
    BJVec4 goal{};
    int32_t rank = -1;
    int32_t suit = -1;
    IStagePartMesh* mesh = nullptr;
    CCard* linked = nullptr;
    int32_t state = kCardAtRest;
    int32_t phase = 0;
    int32_t kind = 0;
    CBJEntityCard* entity = nullptr;
    int32_t lift = 0;
    int32_t flip = 0;
    int32_t visible = 0;
    int32_t onTop = 0;
    int32_t stepCount = 0;
    float frames = 10.0f;
    float yawSpeed = 0.0f, rollSpeed = 0.0f, pitchSpeed = 0.0f;
    float swingYawGoal = 0.0f;
    float flipLimit = 0.0f;
    float yaw = 50.0f, roll = 45.0f, pitch = 0.0f;
    // Angles reached at the end of the travel phase.
    float rollGoal = 0.0f, yawGoal = 0.0f, pitchGoal = 0.0f;
    int32_t number = -1;

private:
    float TakeFrameStep();
    void PlanRevealLeg();
    void StartFlip(int32_t partial);
    void Arrive();
};

}  // namespace mng_blackjack
