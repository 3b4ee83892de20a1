// A baccarat card on the table: its identity, the drawable object it is, and a ring of up to twenty pending
// motion requests (moves and turn-overs) that it works through one after another while it is being dealt.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_object.h"
#include "src/minigame/30Bakara/card_game/card.h"
#include "src/minigame/30Bakara/table_marks.h"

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

CVector CardSlerp(const CVector& a, const CVector& b, float t);

// The card is a table object drawing the stage mesh of its face; the marks it runs are the table's place
// marks (moves) and open marks (turn-overs).
class CBKCard : public CardGame::CCard, public CGeometryObject {
public:
    explicit CBKCard(int32_t faceMeshId = -1);
    ~CBKCard() override = default;

    // Face down, idle, without pending marks, the object at rest at the origin; the identity stays.
    void Reset() override;
    void ClearTag() override { Reset(); }

    // False for a twenty-first pending mark: the ring has no slot left and would overwrite the oldest.
    bool PushMark(const CMark* mark);
    void Update();
    // The geometry object's matrix (turned about position + pivot); a running move or turn-over then gets
    // its start rotation back, so that every frame interpolates from it again.
    void UpdateDrawMatrix() override;

    bool IsIdle() const { return state == kCardIdle; }
    int32_t Pending() const { return count; }
    int32_t Shown() const { return const_cast<CBKCard*>(this)->IsShown() ? 1 : 0; }

    const CMark* queue[kCardMarkRing] = {};
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t count = 0;
    int32_t state = kCardIdle;
    const CMark* current = nullptr;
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
    void RotationStep();
    void StartMove(const CMoveMark& m);
    void StartOpen(const COpenMark& m);
    void MoveStep();
    void OpenStep();
};

}  // namespace mng_bakara
