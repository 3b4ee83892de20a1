/*
 * Moves one card and works out how it is drawn. Prepare stores a phase, a kind and the arrival
 * angles; Start turns the phase into per-frame speeds and a frame budget; UpdateMotion spends that
 * budget and, when a phase of a flight ends, picks the next one from the kind and calls Start
 * again. A finished travel goes through Arrive, which rests the card, flips it or begins the next
 * reveal leg. The goal position has to be set before a travel starts, except in the reveal, which
 * plans its own. ComputeMatrix turns the resulting position and angles into the entity's matrix.
 */
#include "src/minigame/13BlackJack/blackjack_card.h"

#include <cmath>

#include "engine/base/angle.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/13BlackJack/blackjack_entity.h"

namespace mng_blackjack {

const BJVec4& kCardShoeMouth = kDealArcEntry;
const BJVec4& kCardShowingPoint = kDealerTurnPoint;

namespace {
const BJVec4& kCardArcRadius = kDealArcRadius;
const BJVec4& kCardRevealBase = kDealerFanPivot;
const BJVec4* const kCardRevealLegs[3] = {&kDealerRevealOffset1, &kDealerRevealOffset2, &kDealerRevealOffset3};
constexpr float kCardDegreesTo16 = 182.04445f;

float CardDistance(const BJVec4& a, const BJVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Gives the velocity that closes the gap in "over" frames, so the caller must set frames to the
// same number: a gap of 0.5 over 5 frames is 0.1 a frame.
BJVec4 CardDelta(const BJVec4& to, const BJVec4& from, float over) {
    return {(to.x - from.x) / over, (to.y - from.y) / over, (to.z - from.z) / over, 0.0f};
}

// A full turn is 65536 units, so 90 degrees gives 16384; any fraction is cut toward zero.
int32_t CardAngle16(float degrees) { return int32_t(degrees * kCardDegreesTo16); }
}  // namespace

bool BJDoubleStepFrame() { return g_pActionManager != nullptr && g_pActionManager->GetScaledDeltaTime(0) >= 1.5f; }

int32_t CCard::CreateEntity(IStagePartMesh* faceMesh, int32_t meshId) {
    if (faceMesh == nullptr) return 0;
    visible = 0;
    onTop = 0;
    mesh = faceMesh;
    entity = new CBJEntityCard(meshId);
    entity->SetNameAndRegister("CBJEntityCard");
    ++g_EntityChangeCounter;
    return 1;
}

void CCard::DestroyEntity() {
    DestroyWorldEntity(entity);
    entity = nullptr;
}

int32_t CCard::SetNumber(int32_t n) {
    // 52 is taken (rank 0 of a fifth suit) as it always was; only 0-51 name a face mesh.
    if (n < 0 || n > kCardNumberLimit) return 0;
    number = n;
    // Card 27 is 2 * 13 + 1, which gives rank 1 and suit 2.
    rank = n % 13;
    suit = n / 13;
    return 1;
}

// Leaves the phase, the linked card, the number, the mesh and the entity alone, so the card can be
// dealt again without a new entity.
void CCard::Reset() {
    liftOffset = BJVec4{0.0f, 0.0f, 0.0f, liftOffset.w};
    flipOffset = BJVec4{0.0f, 0.0f, 0.0f, flipOffset.w};
    velocity = BJVec4{0.0f, 0.0f, 0.0f, velocity.w};
    position = BJVec4{0.0f, 0.0f, 0.0f, position.w};
    goal = BJVec4{0.0f, 0.0f, 0.0f, goal.w};
    pitch = yaw = roll = 0.0f;
    pitchGoal = yawGoal = rollGoal = 0.0f;
    swingYawGoal = flipLimit = 0.0f;
    pitchSpeed = yawSpeed = rollSpeed = 0.0f;
    frames = 10.0f;
    lift = flip = 0;
    visible = 0;
    onTop = 0;
    state = kCardAtRest;
    kind = 0;
    stepCount = 0;
}

// Clearing the kind leaves no follow-up phase to run. The angles come from the goals and not from
// the fixed values Arrive sets, so the goals must be in place first.
void CCard::Settle() {
    liftOffset = BJVec4{0.0f, 0.0f, 0.0f, liftOffset.w};
    flipOffset = BJVec4{0.0f, 0.0f, 0.0f, flipOffset.w};
    position = goal;
    pitchSpeed = yawSpeed = rollSpeed = 0.0f;
    lift = flip = 0;
    state = kCardAtRest;
    kind = 0;
    pitch = pitchGoal;
    yaw = yawGoal;
    roll = rollGoal;
}

// The step is cut to the frames left, so that speed times steps comes to the planned distance: a
// 5-frame lift at double rate steps 2, 2, 1. With the budget used up it still returns 1, which
// lets a flip run on until its angle is reached.
float CCard::TakeFrameStep() {
    float s = BJDoubleStepFrame() ? 2.0f : 1.0f;
    if (frames < 1.0f) s = 1.0f;
    else if (s > frames) s = frames;
    frames -= s;
    return s;
}

// Plans leg 0, 1 or 2 from the angles the last leg ended with, so it must run before Start derives
// the speeds. Pitch goes to -10, -5 and then 0, while roll leans 10 degrees and comes back.
void CCard::PlanRevealLeg() {
    switch (stepCount) {
    case 0:
        goal = kCardRevealBase + *kCardRevealLegs[0];
        rollGoal = roll - 10.0f;
        pitchGoal = -10.0f;
        yawGoal = 0.0f;
        break;
    case 1:
        goal = kCardRevealBase + *kCardRevealLegs[1];
        yawGoal = yaw;
        rollGoal = roll;
        pitchGoal = pitch + 5.0f;
        if (linked != nullptr) {
            // On the linked card stepCount serves as a selector for StartFlip: 4 gives the
            // 30-degree tilt.
            linked->stepCount = 4;
            linked->phase = kCardPhasePartialFlip;
            linked->Start();
        }
        break;
    case 2:
        goal = kCardRevealBase + *kCardRevealLegs[2];
        yawGoal = yaw;
        rollGoal = roll + 10.0f;
        pitchGoal = 0.0f;
        if (linked != nullptr) {
            // 5 carries the tilt on to 180 degrees. A leg lasts 10 frames and the tilt 15, so this
            // restarts a flip that is still under way.
            linked->stepCount = 5;
            linked->phase = kCardPhasePartialFlip;
            linked->Start();
        }
        break;
    default: break;
    }
}

// Frames and speed match the angle: 50 * 3.6 and 25 * 7.2 both make 180, and 15 * 2 makes 30. It
// is the angle, though, that ends a flip in UpdateMotion.
void CCard::StartFlip(int32_t partial) {
    if (partial == 0) {
        frames = 50.0f;
        rollSpeed = -3.6f;
    } else if (stepCount == 5) {
        // Takes back the shift made by the tilt that was cut short, since the shared code below
        // adds it again.
        position.x -= 0.03f;
        frames = 25.0f;
        rollSpeed = -7.2f;
        flipLimit = 180.0f;
    } else {
        frames = 15.0f;
        rollSpeed = -2.0f;
        flipLimit = 30.0f;
    }
    // Offset and shift cancel at roll 0, so the card starts turning about a line beside its origin
    // without a jump. At yaw 0 and x = 0 it is first drawn at 0; after the half turn the offset
    // points the other way and it is drawn at 0.06.
    flipOffset = BJVec4{-0.03f, 0.0f, 0.0f, flipOffset.w};
    position.x += 0.03f;
    flip = 1;
}

// Has to follow each change of phase, or the old speeds and frames would carry on. Current
// position and angles are read here, so they must be set before the call.
void CCard::Start() {
    state = kCardMoving;
    switch (phase) {
    case kCardPhaseLift:
        roll -= 50.0f;
        rollSpeed = -0.1f;
        velocity = CardDelta(kCardShoeMouth, position, 5.0f);
        liftOffset = BJVec4{0.0f, -0.0125f, 0.0f, 0.0f};
        lift = 1;
        frames = 5.0f;
        break;
    case kCardPhaseSwing:
        // The speed has no sign because UpdateMotion subtracts it: a swing runs toward smaller
        // yaw.
        yawSpeed = std::fabs(swingYawGoal - yaw) / 10.0f;
        frames = 10.0f;
        break;
    case kCardPhaseShow:
        pitchSpeed = -8.0f;
        rollSpeed = -1.0f;
        yawSpeed = 5.0f;
        velocity = CardDelta(kCardShowingPoint, position, 10.0f);
        liftOffset = BJVec4{0.0f, 0.0f, 0.0f, 0.0f};
        frames = 10.0f;
        break;
    case kCardPhaseTravel:
        if (kind == 7) {
            // The third arrival brings stepCount to 3, which ends the reveal here.
            if (stepCount >= 3) {
                state = kCardAtRest;
                return;
            }
            PlanRevealLeg();
        }
        pitchSpeed = (pitchGoal - pitch) / 10.0f;
        yawSpeed = (yawGoal - yaw) / 10.0f;
        rollSpeed = (rollGoal - roll) / 10.0f;
        velocity = CardDelta(goal, position, 10.0f);
        frames = 10.0f;
        break;
    case kCardPhaseFlip: StartFlip(0); break;
    case kCardPhasePartialFlip: StartFlip(1); break;
    default: break;
    }
}

void CCard::Arrive() {
    // Set first, because Start puts kinds 5 and 7 back in motion below.
    state = kCardAtRest;
    switch (kind) {
    case 1:
        position = goal;
        roll = 0.0f;
        lift = 0;
        pitch = 180.0f;
        break;
    case 2: pitch = 180.0f; break;
    case 5:
        phase = kCardPhaseFlip;
        Start();
        break;
    case 7:
        ++stepCount;
        phase = kCardPhaseTravel;
        Start();
        break;
    default: break;
    }
}

void CCard::UpdateMotion() {
    if (state != kCardMoving) return;
    const float s = TakeFrameStep();
    // A phase that has used up its frames counts as arrived even when rounding keeps it a hair away, so that
    // no card keeps the table waiting.
    const bool spent = frames <= 0.0f;
    switch (phase) {
    case kCardPhaseLift: {
        roll += s * rollSpeed;
        position = position + velocity * s;
        if (CardDistance(position, kCardShoeMouth) >= 0.0001f && !spent) break;
        switch (kind) {
        case 1:
            lift = 0;
            phase = kCardPhaseSwing;
            Start();
            break;
        case 2:
            phase = kCardPhaseShow;
            Start();
            break;
        case 3:
            liftOffset = BJVec4{0.0f, 0.0f, 0.0f, 0.0f};
            phase = kCardPhaseTravel;
            Start();
            break;
        case 4:
            lift = 0;
            phase = kCardPhaseTravel;
            Start();
            break;
        default:
            // Other kinds have no way on from the mouth: they stay there.
            velocity = BJVec4{0.0f, 0.0f, 0.0f, 0.0f};
            rollSpeed = 0.0f;
            break;
        }
        break;
    }
    case kCardPhaseSwing:
        yaw -= s * yawSpeed;
        // The place follows from the yaw alone, which keeps the card on the arc; velocity plays no
        // part in this phase.
        position = kTableCentre + TurnDegrees(kCardArcRadius, yaw);
        // The window opens 30 degrees before the goal, so the yaw can snap early: from 50 toward
        // -50 at 10 a frame, the swing ends at -20 after 7 frames, and the travel covers the
        // remaining distance.
        if ((yaw >= swingYawGoal - 10.0f && yaw <= swingYawGoal + 30.0f) || spent) {
            yaw = swingYawGoal;
            liftOffset = BJVec4{0.0f, 0.04f, 0.0f, 0.0f};
            lift = 1;
            phase = kCardPhaseTravel;
            Start();
        }
        break;
    case kCardPhaseShow:
        pitch -= s * pitchSpeed;
        yaw -= s * yawSpeed;
        roll -= s * rollSpeed;
        position = position + velocity * s;
        if (CardDistance(position, kCardShowingPoint) < 0.000001f || spent) {
            // Fixed values replace the summed ones, so the travel starts alike at either frame
            // rate: pitch then goes from 80 to 180 at 10 degrees a frame.
            position = kCardShowingPoint;
            pitch = 80.0f;
            yaw = swingYawGoal;
            yawGoal = swingYawGoal;
            roll = 0.0f;
            pitchGoal = 180.0f;
            rollGoal = 0.0f;
            phase = kCardPhaseTravel;
            Start();
        }
        break;
    case kCardPhaseTravel:
        pitch += s * pitchSpeed;
        yaw += s * yawSpeed;
        roll += s * rollSpeed;
        position = position + velocity * s;
        if (CardDistance(position, goal) < 0.00001f || spent) Arrive();
        break;
    case kCardPhaseFlip:
    case kCardPhasePartialFlip: {
        roll += (s < 0.0001f ? 1.0f : s) * rollSpeed;
        if (phase == kCardPhaseFlip) {
            if (std::fabs(roll) >= 180.0f) {
                // The second 0.03 stands in for the flip offset, which stops applying once flip is
                // 0; without it the card would jump sideways.
                position = position + BJVec4{0.03f, 0.0001f, 0.0f, 0.0f};
                roll = -180.0f;
                state = kCardAtRest;
                flip = 0;
            }
        } else if (std::fabs(roll) >= flipLimit) {
            roll = -flipLimit;
            position.x += 0.03f;
            position.y = 0.0f;
            state = kCardAtRest;
            flip = 0;
        }
        break;
    }
    default: break;
    }
}

// Pitch plays no part: roll 0 gives (0, 1, 0) even at pitch 180, and roll -180 gives (0, -1, 0).
BJVec4 CCard::Facing() const {
    const int32_t r = CardAngle16(roll);
    const BJVec4 up{-vqd::angle16_sin(r), vqd::angle16_cos(r), 0.0f, 0.0f};
    const int32_t y = CardAngle16(yaw);
    const float s = vqd::angle16_sin(y), c = vqd::angle16_cos(y);
    return {up.x * c + up.z * s, up.y, up.z * c - up.x * s, 0.0f};
}

void CCard::ComputeMatrix(float scale) {
    if (mesh == nullptr) return;
    // Tools and tests without a drawing thread's stack compute on one of their own.
    vqd::t_matrix_stack<2> local;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // Only a successful push is later published as the world matrix and popped; the local stack
    // just feeds the entity.
    const bool own = stack != nullptr && stack->push();
    if (!own) stack = &local;
    stack->load_identity();
    if (lift != 0) stack->translate(liftOffset.x, liftOffset.y, liftOffset.z);
    stack->translate(position.x, position.y, position.z);
    stack->rotate_y16(CardAngle16(yaw));
    stack->rotate_x16(CardAngle16(pitch));
    vqd::MatrixStackRotateZ(stack, CardAngle16(roll));
    // Comes after the roll so that the offset turns with it.
    if (flip != 0) stack->translate(flipOffset.x, flipOffset.y, flipOffset.z);
    vqd::MatrixStackRotateZ(stack, 0x8000);
    for (int i = 0; i < 12; ++i) stack->top[i] *= scale;
    if (CActLightManager* lights = GetLightManager()) {
        lights->UnbindCharaLights();
        const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
        lights->SetDirLightDir(0, 0, down);
    }
    if (own) vqd::gs_set_world_from_stack();
    if (entity != nullptr) entity->SetDrawMatrix(stack->top, visible, onTop);
    if (own) stack->pop();
}

}  // namespace mng_blackjack
