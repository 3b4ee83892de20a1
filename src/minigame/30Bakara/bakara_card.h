// A baccarat card on the table: its identity, the drawable object it is, and a ring of up to twenty pending
// motion requests (moves and turn-overs) that it works through one after another while it is being dealt.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_collision.h"
#include "src/minigame/30Bakara/card_game/card.h"

class IStagePartMesh;

namespace mng_bakara {

using CCollision::CVector;

constexpr CVector kCardQuatIdentity{0.0f, 0.0f, 0.0f, 1.0f};
constexpr int32_t kCardMarkRing = 20;
// The probe sphere put at a moving card's position.
constexpr float kCardProbeRadius = 0.0001f;
// Below this |dot| the interpolation follows the arc; above it two rotations are too close for the arc's
// division and mix linearly (1 - 2^-16).
constexpr float kSlerpLinearDot = 0.9999847412109375f;

enum : int32_t { kCardIdle = 0, kCardDrawn = 1, kCardDealing = 2 };
enum : int32_t { kCardMarkMove = 0, kCardMarkOpen = 3 };

class CBKCard;

// What a card reads of a table mark. Minimal for now: the table's mark set gives its marks this shape until
// the marks carry their own poses.
struct CardMark {
    int32_t kind = kCardMarkMove;
    int32_t id = -1;  // the mark's number in its set, for the places a card has been to
    CVector rotation = kCardQuatIdentity;
    // A move's target (with relative set: a displacement); a turn-over's half-lift vector.
    CVector position;
    int32_t frames = 1;
    int32_t relative = 0;
    float arrivalRadius = kCardProbeRadius;
    int32_t lift = 0;

    bool HasArrived(const CVector& at) const;
    bool HasArrivedRelative(const CVector& at, const CVector& start) const;
    void Finish(CBKCard& card) const;
    void FinishRelative(CBKCard& card, const CVector& start) const;
    void FinishOpen(CBKCard& card) const;
};

CVector CardSlerp(const CVector& a, const CVector& b, float t);
CVector CardQuatMul(const CVector& a, const CVector& b);

class CBKCard : public CardGame::CCard {
public:
    explicit CBKCard(int32_t faceMeshId = -1);
    ~CBKCard() override = default;

    // Face down, idle, without pending marks, the object at rest at the origin; the identity stays.
    void Reset() override;
    void ClearTag() { Reset(); }

    // False for a twenty-first pending mark: the ring has no slot left and would overwrite the oldest.
    bool PushMark(const CardMark* mark);
    void Update();
    // The world matrix (rows: x, y, z axes and the translation), turned about position + pivot.
    void UpdateDrawMatrix();

    void SetShown(int32_t flag) { shown = flag; }
    void SetShadow(int32_t flag) { shadow = flag; }
    void SetPivot(const CVector& p) { pivot = p; }
    bool IsIdle() const { return state == kCardIdle; }
    int32_t Pending() const { return count; }

    // The object: a transform that integrates its velocity once a frame.
    CVector rotation = kCardQuatIdentity;
    CVector position;
    CVector velocity;
    CVector angularVelocity;
    CVector pivot;
    uint32_t tag = 0;
    int32_t shown = 0;
    int32_t shadow = 0;
    int32_t faceMeshId = -1;
    IStagePartMesh* faceMesh = nullptr;
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    const CardMark* queue[kCardMarkRing] = {};
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t count = 0;
    int32_t state = kCardIdle;
    const CardMark* current = nullptr;
    float t = 0.0f;
    float step = 0.0f;
    CVector startRotation = kCardQuatIdentity;
    CVector targetRotation = kCardQuatIdentity;
    CVector liftTarget;
    CVector savedStart;

    // The last place mark the card finished a move to, and the place it returns to after the squeeze.
    int32_t lastMark = -1;
    int32_t returnMark = -1;
    // 1 while the figure holds the card for the squeeze and its own model stays hidden.
    int32_t hidden = 0;

private:
    void Integrate();
    void RotationStep();
    void StartMove(const CardMark& m);
    void StartOpen(const CardMark& m);
    void MoveStep();
    void OpenStep();
};

}  // namespace mng_bakara
