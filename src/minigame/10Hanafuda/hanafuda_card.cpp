/*
 * Animates, shuffles and draws the 48 cards of the deck. Requests such as MoveTo and Flip only
 * store a target, a speed and a delay; CCardManager::UpdateCards then carries each card one frame
 * further through StepApproach and StepTurn, and AreAllIdle tells callers when the table has come
 * to rest. Shuffle lays a deck order that IsDealAcceptable can judge before DrawNext hands the
 * cards out one by one. BindMeshes has to find the stage's models first, since a null mesh draws
 * nothing. Faces, shadows and the stack share DrawOnStack, which leaves the matrix stack as it
 * found it.
 */
#include "src/minigame/10Hanafuda/hanafuda_card.h"

#include <cmath>
#include <cstdlib>

#include "engine/gs/gs_render.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/mission/mt_random.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/util/pad_vibration.h"

namespace mngHanafuda {

// The order is fixed: card (month m, ordinal k) sits at index 4 m + k, and deckOrder, cards and
// this table share that index. Entry 35, {8, 3, 10, 0x6200000}, carries kYakuCherrySake,
// kYakuMoonSake and kYakuAnimals.
const HanafudaCardData kHanafudaCards[kCardCount] = {
    {0, 0, 0, 0x80000},  {0, 1, 0, 0x80000},  {0, 2, 5, 0x900000},   {0, 3, 20, 0x78000000},
    {1, 0, 0, 0x80000},  {1, 1, 0, 0x80000},  {1, 2, 5, 0x900000},   {1, 3, 10, 0x200000},
    {2, 0, 0, 0x80000},  {2, 1, 0, 0x80000},  {2, 2, 5, 0x900000},   {2, 3, 20, 0x7C000000},
    {3, 0, 0, 0x80000},  {3, 1, 0, 0x80000},  {3, 2, 5, 0x100000},   {3, 3, 10, 0x200000},
    {4, 0, 0, 0x80000},  {4, 1, 0, 0x80000},  {4, 2, 5, 0x100000},   {4, 3, 10, 0x200000},
    {5, 0, 0, 0x80000},  {5, 1, 0, 0x80000},  {5, 2, 5, 0x500000},   {5, 3, 10, 0x1200000},
    {6, 0, 0, 0x80000},  {6, 1, 0, 0x80000},  {6, 2, 5, 0x100000},   {6, 3, 10, 0x1200000},
    {7, 0, 0, 0x80000},  {7, 1, 0, 0x80000},  {7, 2, 10, 0x200000},  {7, 3, 20, 0x7A000000},
    {8, 0, 0, 0x80000},  {8, 1, 0, 0x80000},  {8, 2, 5, 0x500000},   {8, 3, 10, 0x6200000},
    {9, 0, 0, 0x80000},  {9, 1, 0, 0x80000},  {9, 2, 5, 0x500000},   {9, 3, 10, 0x1200000},
    {10, 0, 0, 0x80000}, {10, 1, 5, 0x100000}, {10, 2, 10, 0x200000}, {10, 3, 20, 0x5A000000},
    {11, 0, 0, 0x80000}, {11, 1, 0, 0x80000}, {11, 2, 0, 0x80000},   {11, 3, 20, 0x78000000},
};

namespace {

constexpr int32_t kStageActionId = 7;
constexpr int32_t kCaptureVibrationPattern = 6;
constexpr int32_t kCaptureVibrationRank = 2;

// A speed is the share of the remaining way covered per frame, so a value above 1 would overshoot:
// 1.5 would land half the distance beyond the target.
float Capped(float speed) { return speed > 1.0f ? 1.0f : speed; }

// The fourth lane does not count towards the distance, although StepApproach moves it along with
// the others.
float Distance3(const float a[4], const float b[4]) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One frame of a delayed approach (moves and scalings): true in the frame it lands on its target.
bool StepApproach(int32_t& state, int32_t& delay, float& speed, float value[4], const float target[4]) {
    // A delay of 2 takes two frames to count down, a third to switch to state 2, and the value
    // first changes in the fourth.
    if (state == 1) {
        if (delay > 0)
            --delay;
        else
            state = 2;
        return false;
    }
    if (state != 2) return false;
    // The approach slows down as it nears the target, so it needs the snap to end. From 0.1 away
    // at speed 0.5 the value is within 0.001 after seven steps and lands in the eighth frame; at
    // speed 1 one step covers the whole way and the next frame lands.
    if (Distance3(value, target) > kMoveSnap) {
        for (int i = 0; i < 4; ++i) value[i] += (target[i] - value[i]) * speed;
        return false;
    }
    for (int i = 0; i < 4; ++i) value[i] = target[i];
    speed = 0.0f;
    state = 0;
    return true;
}

// One frame of a delayed turn. The step is cut one unit short going up, so a turn at full speed still takes
// a frame to snap and every turn ends within the snap distance.
void StepTurn(int32_t& state, int32_t& delay, float& speed, int32_t& angle, int32_t target) {
    if (state == 1) {
        if (delay > 0)
            --delay;
        else
            state = 2;
        return;
    }
    if (state != 2) return;
    const int32_t diff = target - angle;
    if (std::abs(diff) <= kAngleSnap) {
        angle = target;
        state = 0;
        speed = 0.0f;
        return;
    }
    // A half turn up (32768) at speed 0.125 starts with 4096 - 1 = 4095 units. At speed 1 it goes
    // 32767 and leaves 1 for the snap; going down, the full step is taken and the next frame finds
    // a difference of 0.
    int32_t step = int32_t(float(diff) * speed);
    if (step > 0) step -= 1;
    angle += step;
}

// Cards are lit from straight above whatever the stage's light is.
void LightFromAbove() {
    vqd::SLightParam light{};
    light.kind = 0;
    light.colour[0] = light.colour[1] = light.colour[2] = light.colour[3] = 0xFF;
    light.intensity = 1.0f;
    light.position[1] = -1.0f;
    vqd::gs_set_dir_light(0, &light);
}

void AlignLight() {
    if (CActLightManager* lights = GetLightManager()) lights->AlignLightToCamera();
}

void DrawMesh(IStagePartMesh* mesh) {
    for (uint32_t p = 0; p < mesh->PartCount(); ++p) {
        mesh->ApplyPartMaterial(p);
        StagePartsDrawPartItems(mesh, p);
    }
}

// Draws a mesh on the current stack top turned and scaled as given.
void DrawOnStack(IStagePartMesh* mesh, const float position[4], float y, int32_t turn, int32_t flip,
                 const float axes[4], float scaleBy, bool alignLight) {
    // A card whose model the stage lacks draws nothing at all.
    if (mesh == nullptr) return;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // A failed push leaves before anything is changed, so the pop at the end matches a push that
    // took place.
    if (stack == nullptr || !stack->push()) return;
    stack->translate(position[0], y, position[2]);
    stack->rotate_y16(turn);
    stack->rotate_x16(0);
    vqd::MatrixStackRotateZ(stack, flip);
    // The first three rows are scaled, each by its own axis factor; the fourth row and axes[3]
    // take no part.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c) stack->top[4 * row + c] *= axes[row] * scaleBy;
    if (alignLight) AlignLight();
    LightFromAbove();
    float world[4][4];
    for (int i = 0; i < 16; ++i) world[i / 4][i % 4] = stack->top[i];
    StagePartsSetWorldMatrix(world);
    DrawMesh(mesh);
    stack->pop();
}

CMtRandom& GameplayRandom() {
    // Tests and tools may run without the program's generator; they then share one of their own.
    static CMtRandom fallback;
    return g_pMtRandom != nullptr ? *g_pMtRandom : fallback;
}

}  // namespace

CCard::CCard() = default;

void CCard::SetStaticData(const HanafudaCardData& data) {
    month = data.month;
    ordinal = data.ordinal;
    points = data.points;
    yakuBits = data.yakuBits;
}

void CCard::SetMeshes(IStagePartMesh* face, IStagePartMesh* shadowModel) {
    faceMesh = face;
    shadowMesh = shadowModel;
}

// Calling this for a card in motion replaces its target, speed, slide and sounds, but the new
// delay is not waited out and no second start cue plays, because that cue belongs to the change
// from state 1 to 2.
void CCard::MoveTo(const float target[4], float speed, int32_t delay, int32_t slideAfter, int32_t sound,
                   int32_t quiet) {
    for (int i = 0; i < 4; ++i) targetPosition[i] = target[i];
    moveSpeed = Capped(speed);
    moveDelay = delay;
    slide = slideAfter;
    arrivalSound = sound;
    silent = quiet;
    // A card already on its way simply follows the new target.
    if (moveState != 2) moveState = 1;
}

void CCard::Flip(int32_t faceDownRequest, float speed, int32_t delay) {
    // Any request other than 0 or 1 is just recorded in faceDown; the angle and a turn in progress
    // stay as they are.
    if (faceDownRequest != 0 && faceDownRequest != 1) {
        faceDown = faceDownRequest;
        return;
    }
    faceDown = faceDownRequest;
    targetFlip = faceDownRequest == 1 ? kFaceDownFlip : 0;
    flipSpeed = Capped(speed);
    flipDelay = delay;
    // Unlike a move, a flip already running goes back to waiting: it stands still at its present
    // angle until the new delay has passed. RotateTo does the same.
    flipState = 1;
}

void CCard::RotateTo(int32_t target, float speed, int32_t delay) {
    targetRotation = target;
    rotationSpeed = Capped(speed);
    rotationDelay = delay;
    rotationState = 1;
}

void CCard::ScaleTo(float target, float speed, int32_t delay) {
    for (float& lane : targetScale) lane = target;
    scaleSpeed = Capped(speed);
    scaleDelay = delay;
    if (scaleState != 2) scaleState = 1;
}

// A refused change is not reported to the caller; going from player 0 to player 1 takes a call
// with kNobody in between.
void CCard::SetOwner(int32_t newOwner) {
    // A captured card cannot pass straight from one player to the other.
    if (owner == kNobody || newOwner == kNobody) owner = newOwner;
}

// Scaling is left out, so a card that is only changing size counts as idle and AreAllIdle does not
// wait for it.
bool CCard::IsIdle() const { return moveState == 0 && rotationState == 0 && flipState == 0; }

// Nothing jumps here: the following updates still have to land the card, which takes up to three
// of them. The arrival sound and a requested slide still happen on landing, while speed 1 keeps
// the start cue of a waiting card quiet.
void CCard::FinishMotion() {
    moveSpeed = rotationSpeed = flipSpeed = 1.0f;
    moveDelay = rotationDelay = flipDelay = 0;
}

void CCard::Update() {
    // Noted before the step, because StepApproach changes the state. Together with the test below
    // it picks out the single frame in which the delay runs out.
    const bool waiting = moveState == 1 && moveDelay == 0;
    const bool landed = StepApproach(moveState, moveDelay, moveSpeed, position, targetPosition);
    // A card snapping into place at full speed makes no sound of its own.
    if (waiting && moveState == 2 && silent == 0 && moveSpeed != 1.0f) snd_cue::Play(startCue, nullptr, 0, 0);
    if (landed) {
        // The landing starts a second, diagonal move: 0.03 / sqrt(2), about 0.021, along both x
        // and z, which makes 0.03 in all. The request is cleared so that the second landing does
        // not start a third move.
        if (slide != 0) {
            const float unit = 0.03f / std::sqrt(2.0f);
            targetPosition[0] = position[0] - unit;
            targetPosition[2] = position[2] - unit;
            moveState = 1;
            moveDelay = 0;
            moveSpeed = 0.9f;
            slide = 0;
        }
        if (arrivalSound == 1) {
            snd_cue::Play(kCardLandCue, nullptr, 0, 0);
        } else if (arrivalSound == 2) {
            snd_cue::Play(kCardCaptureCue, nullptr, 0, 0);
            if (IsKoiKoiHumanTurn()) RequestPadVibration(kCaptureVibrationPattern, kCaptureVibrationRank, 1, 0, 0);
        }
        // Cleared at the first landing, so a slide that follows ends without a sound.
        arrivalSound = 0;
    }
    StepTurn(rotationState, rotationDelay, rotationSpeed, rotation, targetRotation);
    StepTurn(flipState, flipDelay, flipSpeed, flip, targetFlip);
    StepApproach(scaleState, scaleDelay, scaleSpeed, scale, targetScale);
}

void CCard::DrawFace(float scaleBy) {
    DrawOnStack(faceMesh, position, position[1], rotation, flip, scale, scaleBy, true);
}

// The shadow flag is off while a card lies in the stack: Shuffle clears it and DrawNext sets it.
void CCard::DrawShadow(float scaleBy) {
    if (shadow == 0) return;
    // A card on or above the table casts its shadow just under the table top; one below it keeps its height.
    const float y = position[1] >= 0.0f ? -0.001f : position[1];
    DrawOnStack(shadowMesh, position, y, rotation, flip, scale, scaleBy, false);
}

// The game calls this after DrawFaces, so the card is blended over its own plain face. Mode 0 is
// put back for whatever is drawn next.
void CCard::DrawHighlighted(float scaleBy) {
    StagePartsSetBlendMode(2);
    DrawFace(scaleBy);
    StagePartsSetBlendMode(0);
}

CCardManager::CCardManager() {
    for (int32_t i = 0; i < kCardCount; ++i) cards[i].SetStaticData(kHanafudaCards[i]);
}

// Each card in turn draws random slots until it hits a free one, marked -1. There is always one
// left, as at most 47 are taken; the last card needs 48 tries on average.
void CCardManager::Shuffle(const float deckPosition[4]) {
    for (int32_t& entry : deckOrder) entry = -1;
    drawnCount = 0;
    CMtRandom& random = GameplayRandom();
    for (int32_t i = 0; i < kCardCount; ++i) {
        int32_t r;
        do {
            r = int32_t(random.Next() % uint32_t(kCardCount));
        } while (deckOrder[r] != -1);
        deckOrder[r] = i;
        CCard& card = cards[i];
        card.cardId = i;
        card.owner = kNobody;
        card.Flip(1, 1.0f, 0);
        card.shadow = 0;
        // Deck position 0 lies on top of the stack.
        const float onStack[4] = {deckPosition[0], deckPosition[1] + float(kCardCount - r) * 0.001f, deckPosition[2],
                                  deckPosition[3]};
        // Slot 0 ends 0.048 above the deck position and slot 47 only 0.001 above it. The cards
        // arrive through later updates, and speed 1 keeps all 48 start cues silent.
        card.MoveTo(onStack, 1.0f, 0, 0, 0, 0);
        card.ScaleTo(1.0f, 1.0f, 0);
    }
}

void CCardManager::BindMeshes() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    stage::CStageArea* area = stage != nullptr ? stage->streaming.currentArea : nullptr;
    IStagePartMesh* shadowModel = FindStageMeshById(stage, kShadowMeshId, area);
    for (CCard& card : cards) {
        // The card of month 8, ordinal 3 has the model 11 + 80 + 3 = 94.
        const uint16_t id = uint16_t(kFirstFaceMeshId + 10 * card.month + card.ordinal);
        card.SetMeshes(FindStageMeshById(stage, id, area), shadowModel);
    }
    deckModel = shadowModel;
}

// Needs a Shuffle first: before it, each deckOrder entry is 0 and stands for card 0. A null result
// leaves drawnCount unchanged.
CCard* CCardManager::DrawNext() {
    if (drawnCount < 0 || drawnCount >= kCardCount) return nullptr;
    const int32_t index = deckOrder[drawnCount];
    if (index < 0 || index >= kCardCount) return nullptr;
    ++drawnCount;
    CCard* card = &cards[index];
    card->shadow = 1;
    return card;
}

// Only reads the order and hands nothing out; callers shuffle again until it returns true.
bool CCardManager::IsDealAcceptable(int32_t dealer) const {
    // Deck positions 3j go to the non-dealer, 3j+1 to the dealer, 3j+2 to the field (j = 0-7).
    int32_t perMonth[3][12] = {};
    for (int32_t p = 0; p < 24; ++p) {
        const int32_t index = deckOrder[p];
        if (index < 0 || index >= kCardCount) return false;
        ++perMonth[p % 3][kHanafudaCards[index].month];
    }
    // The CPU is player 1, so it holds the dealer's group 1 when it deals and group 0 otherwise.
    const int32_t cpuGroup = dealer == 1 ? 1 : 0;
    int32_t cpuPairs = 0;
    for (int32_t m = 0; m < 12; ++m) {
        if (perMonth[0][m] == 3 || perMonth[1][m] == 3) return false;
        // Three of a month spoil the deal in either hand, four only in the CPU's hand or on the
        // field. A human hand with four of a month passes.
        if (perMonth[cpuGroup][m] == 4 || perMonth[2][m] == 4) return false;
        if (perMonth[cpuGroup][m] == 2) ++cpuPairs;
    }
    // With eight cards, four pairs means the CPU's whole hand is paired; the human's pairs are not
    // counted.
    return cpuPairs != 4;
}

void CCardManager::UpdateCards() {
    for (CCard& card : cards) card.Update();
}

bool CCardManager::AreAllIdle() const {
    for (const CCard& card : cards)
        if (!card.IsIdle()) return false;
    return true;
}

void CCardManager::FinishAllMotions() {
    for (CCard& card : cards)
        if (!card.IsIdle()) card.FinishMotion();
}

void CCardManager::DrawFaces() {
    for (CCard& card : cards) card.DrawFace(1.0f);
}

void CCardManager::DrawShadows() {
    for (CCard& card : cards) card.DrawShadow(1.0f);
}

// The stack is drawn at kDeckPosition, not at the position given to Shuffle, so the two have to
// agree. Its size does not depend on how many cards are left.
void CCardManager::DrawDeck() {
    const float axes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    DrawOnStack(deckModel, kDeckPosition, kDeckPosition[1], 0, 0, axes, 1.0f, true);
}

}  // namespace mngHanafuda
