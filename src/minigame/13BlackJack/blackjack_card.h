// A playing card of the blackjack table (or the shoe's cut card): its identity, its place on the felt, the
// state of its motion and the entity that shows its mesh. Minimal for now: the card's flight and its matrix
// come with the table's drawing; here a started motion lands on its goal at the next motion frame.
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

class CCard {
public:
    CCard() = default;
    CCard(const CCard&) = delete;
    CCard& operator=(const CCard&) = delete;
    ~CCard() { DestroyEntity(); }

    // A new entity for the mesh (its id given with it), registered; refused (0) without a mesh.
    int32_t CreateEntity(IStagePartMesh* faceMesh, int32_t meshId);
    // The entity's tear-down, its removal from the active list, and its deletion.
    void DestroyEntity();
    int32_t SetNumber(int32_t n);
    void MakeCutCard() { rank = kCardRankCut; }
    void Reset();
    void Settle();
    void Start() { state = kCardMoving; }
    void UpdateMotion();
    // (0, 1, 0) turned by roll about z, then by yaw about the vertical axis.
    BJVec4 Facing() const;
    // Prepares a flight: phase, kind, the goal angles it lands with, and its goal place.
    void Prepare(int32_t motionPhase, int32_t motionKind, float goalPitch, float goalYaw, float goalRoll) {
        phase = motionPhase;
        kind = motionKind;
        pitchGoal = goalPitch;
        yawGoal = goalYaw;
        rollGoal = goalRoll;
    }
    bool IsState(int32_t s) const { return state == s; }

    int32_t rank = -1;
    int32_t suit = -1;
    int32_t number = -1;
    int32_t state = kCardAtRest;
    int32_t phase = 0;
    int32_t kind = 0;
    int32_t frames = 10;
    int32_t visible = 0;
    int32_t onTop = 0;
    BJVec4 position{};
    BJVec4 goal{};
    float pitch = 0.0f, yaw = 50.0f, roll = 45.0f;
    float pitchGoal = 0.0f, yawGoal = 0.0f, rollGoal = 0.0f;
    CCard* linked = nullptr;
    IStagePartMesh* mesh = nullptr;
    CBJEntityCard* entity = nullptr;
};

}  // namespace mng_blackjack
