// The people at the chohan mat: their motion queue, talk and look countdowns, and the shaker's throw.
#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/human_hands.h"
#include "src/motion/human_motion.h"
#include "src/motion/foot_solver.h"
#include "src/motion/look_solver.h"

#include "src/entity/entity_registry.h"
#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/chohan_placement.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace NameChohan {

namespace {

// Motion ids come first here, and the four values from 126 to 200 are frames of throwFrame. Keep
// those frames even: a count that moves by two from 0 never equals an odd number, so an odd event
// would be skipped.
constexpr int32_t kThrowTakeCup = 3061;
constexpr int32_t kShakerRest = 3062;
constexpr int32_t kProtagonistSeated = 3064;
constexpr int32_t kThrowShake = 3059;
constexpr int32_t kThrowDiceLeaveHand = 126;
constexpr int32_t kThrowFirstCue = 130;
constexpr int32_t kThrowSecondCue = 164;
constexpr int32_t kThrowDiceDown = 200;

// Where the dice lie around the mat centre by row (r1 & 3), before the whole pattern is turned by r2.
constexpr float kScatter[4][2][3] = {
    {{-0.015f, 0.0f, 0.01f}, {0.015f, 0.0f, 0.03f}},
    {{-0.015f, 0.0f, -0.01f}, {0.015f, 0.0f, 0.01f}},
    {{0.01f, 0.0f, -0.02f}, {-0.02f, 0.0f, 0.02f}},
    {{-0.01f, 0.0f, 0.015f}, {0.02f, 0.0f, 0.01f}},
};

// Whether an event at frame e falls in the frames the count moved over this time (the doubled step moves it
// by two, and every event frame is even, so each is met once).
bool ThrowMeets(int32_t before, int32_t e) { return before == e; }

// The points of the placement table carry w 0, so the entity's position is given w 1 here instead
// of a plain copy.
EntityVec4 ToVec(const ChohanPoint& p) { return EntityVec4{p.x, p.y, p.z, 1.0f}; }

// The right hand holds the dice, the left the cup: the hand bones of his arm solvers, else the standard ones.
int32_t HandBoneOf(const Motion::HumanMotion* m, int32_t hand) {
    // A solver's handBone of 0xffff counts as no bone, and the standard bone for that hand is
    // used, just as when the body or its solver is absent.
    if (m != nullptr && m->armSolvers[hand] != nullptr && m->armSolvers[hand]->handBone != 0xffff)
        return m->armSolvers[hand]->handBone;
    return kHumanHandBones[hand];
}

}  // namespace

// He stands at his table point moved along z only. The vertical lift is not part of this position;
// SetUpBody adds it later.
ChohanBaseHuman::ChohanBaseHuman(const char* model, int32_t heading, int32_t placementEntry, int32_t voiceKind,
                                 int32_t height, float dz)
    : Human(ToVec(PlacementPoint(placementEntry, 0.0f, 0.0f, dz)), heading, 1, model, uint16_t(height), -1),
      placementEntry(placementEntry),
      voiceKind(voiceKind),
      height(height) {
    SetVoiceKind(uint32_t(voiceKind));
}

// The lift is added to the position he has now, so a second call would raise him again. The rest
// motion is recorded even when there is no motion object to play it.
void ChohanBaseHuman::SetUpBody(int32_t restMotion) {
    if (lift != 0.0f) {
        EntityVec4 p{};
        GetPosition(&p);
        p.y += lift;
        SetPosition(p);
    }
    Human::CreateRenderPasses();
    motion = restMotion;
    if (m_motion == nullptr) return;
    m_motion->ResetPose(restMotion);
    m_motion->collision.SetEnabled(false);
    m_motion->SetGroundCollision(true);
    m_motion->SetFixedMode(true);
}

// A motion asked for but not started yet has not ended, whatever the last one reported.
bool ChohanBaseHuman::MotionEnded() const {
    return m_motion != nullptr && m_motion->pendingId == 0 && (m_motion->mainStatus & kMotionEndBits) != 0;
}

// Clearing the queue drops whatever was still waiting, so follow-up motions must be queued after
// this call, not before. holdQueue covers one Step: that Step takes nothing from the queue and
// then clears the flag, so the first queued motion can start in the Step after it at the earliest.
void ChohanBaseHuman::StartMotion(int32_t m) {
    holdQueue = true;
    queueCount = queueRead = 0;
    motion = m;
    if (m_motion != nullptr) m_motion->SetMotionId(m);
}

// Keeps the same queue rules as StartMotion and differs only in passing the id to ChangeMotion
// instead of SetMotionId.
void ChohanBaseHuman::ChangeMotionNow(int32_t m) {
    holdQueue = true;
    queueCount = queueRead = 0;
    motion = m;
    if (m_motion != nullptr) m_motion->ChangeMotion(m);
}

void ChohanBaseHuman::RenderDrawableNow() {
    if (m_motion != nullptr) m_motion->EvaluateNow();
}

void ChohanBaseHuman::Step() {
    // One queued motion is taken each time the current one reports its end. With four queued,
    // queueRead goes from 0 to 4; on reaching queueCount both return to 0, and the next motions
    // fill the queue from its start.
    if (queueCount > 0 && !holdQueue && MotionEnded()) {
        motion = queue[queueRead++];
        if (m_motion != nullptr) m_motion->SetMotionId(motion);
        if (queueRead >= queueCount) queueCount = queueRead = 0;
    }
    holdQueue = false;
    // A speed of exactly 1 is not sent, so going back to normal speed needs its own SetPlaySpeed
    // call, as ChohanMihariHuman::Step makes.
    if (speed != 1.0f && m_motion != nullptr) m_motion->SetPlaySpeed(speed);
    RenderDrawableNow();
    // A jump into the motion is made after the evaluation above and evaluated again, so this frame
    // already shows the new pose. Setting -1 makes it happen once; 0 or less means no jump is
    // waiting.
    if (pendingFrame > 0.0f) {
        if (m_motion != nullptr) m_motion->SetFrame(pendingFrame);
        RenderDrawableNow();
        pendingFrame = -1.0f;
    }
    // A count of 0 leaves talking as it is, so talk begun without a count lasts until something
    // else stops it. A count of 1 ends it in this Step.
    if (talkingFrames > 0 && --talkingFrames == 0) talking = false;
    // The delayed look fires once, when the count reaches 0: the solvers are switched on first and
    // then given the target stored in the pending fields.
    if (lookCountdown > 0 && --lookCountdown == 0) {
        lookSolver = true;
        if (m_motion != nullptr) m_motion->SetLookSolvers(true);
        LookAt(pendingLookEntry, pendingLookOffset[0], pendingLookOffset[1], pendingLookOffset[2]);
    }
}

void ChohanBaseHuman::SetLookSolver(bool on) {
    lookSolver = on;
    if (m_motion != nullptr) m_motion->SetLookSolvers(on);
}

// The entry and offset are remembered, but the point is worked out once, at this call. An entry
// outside the table aims at the mat centre.
void ChohanBaseHuman::LookAt(int32_t entry, float x, float y, float z) {
    lookEntry = entry;
    lookOffset[0] = x;
    lookOffset[1] = y;
    lookOffset[2] = z;
    const ChohanPoint p = PlacementPoint(entry, x, y, z);
    AimLook(p.x, p.y, p.z);
}

void ChohanBaseHuman::LookAtPoint(float x, float y, float z) {
    // An entry of -1 marks a look that is not tied to a point of the table.
    lookEntry = -1;
    lookOffset[0] = lookOffset[1] = lookOffset[2] = 0.0f;
    AimLook(x, y, z);
}

// The target is stored even without a body; with one, each look solver present gets the same
// point.
void ChohanBaseHuman::AimLook(float x, float y, float z) {
    lookTarget[0] = x;
    lookTarget[1] = y;
    lookTarget[2] = z;
    lookTarget[3] = 1.0f;
    if (m_motion == nullptr) return;
    for (Motion::ILookSolver* s : m_motion->lookSolvers)
        if (s != nullptr) s->SetTarget(lookTarget);
}

void ChohanBaseHuman::ReleaseLook() {
    lookEntry = -1;
    if (m_motion == nullptr) return;
    for (Motion::ILookSolver* s : m_motion->lookSolvers)
        if (s != nullptr) s->Release();
}

// With reset the face channels drop to 0 at once and the new face grows from nothing. Without it
// the old face fades while the new one rises, through the speeds set in UpdateEffectChannels.
void ChohanBaseHuman::SetExpression(int32_t e, bool reset) {
    if (reset) {
        CHumanDraw* draw = GetDraw();
        for (int32_t n = 0; n < kFaceChannels; ++n) draw->SetEffectChannel(n, 0.0f);
    }
    expression = e;
}

void ChohanBaseHuman::UpdateEffectChannels() {
    CHumanDraw* draw = GetDraw();
    // The order matters: first every channel is set falling, then the talk and expression channels
    // are turned back to rising. Setting them earlier would be undone by the call for all
    // channels.
    draw->SetAllEffectChannelSpeeds(-kChannelStep);
    if (talking) draw->SetEffectChannelSpeed(kTalkChannel, kChannelStep);
    draw->SetEffectChannelSpeed(expression, kChannelStep);
    draw->UpdateEffectChannels();
}

namespace {
// The head look: the look controller whose weight the protagonist keeps and gives back.
Motion::LookSolver* HeadLook(Motion::HumanMotion* m) {
    // The cast gives null both for an empty slot and for a solver of another type, so callers test
    // the result before use.
    return m != nullptr ? dynamic_cast<Motion::LookSolver*>(m->lookSolvers[1]) : nullptr;
}
}  // namespace

void ChohanHodan::Setup() {
    SetUpBody(kProtagonistSeated);
    // The weight the look may grow to, not the one it has now: before any look that is 0, and giving that
    // back would keep him from ever looking again.
    if (const Motion::LookSolver* head = HeadLook(m_motion)) lookWeight = head->maxWeight;
    // SetLookWeight changes lookWeight only, so this copy still holds the starting weight when it
    // has to be given back.
    savedLookWeight = lookWeight;
}

void ChohanHodan::SetLookWeight(float w) {
    lookWeight = w;
    if (Motion::LookSolver* head = HeadLook(m_motion)) head->SetMaxWeight(w);
}

void ChohanHodan::SetIntroPose() {
    attachmentWeights[0] = 1.0f;
    attachmentWeights[1] = 1.0f;
}

void ChohanMihariHuman::Step() {
    // appliedLookFlag holds the flag of the previous Step. For a flag that goes on, on, off, the
    // speed is reset once, in the third Step; it has to be sent here because the base Step skips a
    // speed of 1.
    ChohanBaseHuman::Step();
    // Letting go of the look gives the motion its own speed back.
    if (appliedLookFlag && !lookFlag) {
        speed = 1.0f;
        if (m_motion != nullptr) m_motion->SetPlaySpeed(1.0f);
    }
    appliedLookFlag = lookFlag;
    if (lookFlag) MarkHeldObjects();
}

CTuboFuriHuman::CTuboFuriHuman(const char* model, int32_t heading, int32_t placementEntry)
    : ChohanBaseHuman(model, heading, placementEntry, 0, 160) {
    // He owns the cup and both dice: they are created here, handed to the entity manager for
    // updating, and deleted in his destructor.
    cupPart = new CStagePartsChohan;
    AttachChohanGeometry(cupPart, 1);
    // Named like the dice; without the active flag it stays off the active list (it is only updated).
    cupPart->SetNameAndRegister("CStagePartsChohan");
    if (g_pEntityManager != nullptr) g_pEntityManager->AddUpdate(cupPart);
    for (CStagePartsChohan*& d : dieParts) {
        d = new CStagePartsChohan;
        AttachChohanGeometry(d, 0);
        d->SetFlags(d->GetFlags() | kEntityFlagActive);
        d->SetNameAndRegister("CStagePartsChohan");
        if (g_pEntityManager != nullptr) g_pEntityManager->AddUpdate(d);
    }
}

CTuboFuriHuman::~CTuboFuriHuman() {
    for (CStagePartsChohan* p : {cupPart, dieParts[0], dieParts[1]}) {
        if (p == nullptr) continue;
        // The parts leave the manager's lists before they are deleted; otherwise it would keep
        // pointers to freed objects.
        if (g_pEntityManager != nullptr) {
            g_pEntityManager->RemoveUpdate(p);
            g_pEntityManager->RemoveActive(p);
        }
        p->ReleaseAttachments();
        delete p;
    }
}

void CTuboFuriHuman::Setup() {
    SetUpBody(kShakerRest);
    // The bones are looked up once, after the body is set up, and every later Step uses these
    // stored numbers.
    for (int32_t hand = 0; hand < 2; ++hand) handBones[hand] = HandBoneOf(m_motion, hand);
    ShowCup(false);
    ShowDice(false);
}

void CTuboFuriHuman::ShowCup(bool shown) {
    cupShown = shown;
    if (cupPart != nullptr && cupPart->m_geometry != nullptr) cupPart->m_geometry->m_shown = shown ? 1 : 0;
}

void CTuboFuriHuman::ShowDice(bool shown) {
    diceShown = shown;
    for (int32_t i = 0; i < 2; ++i) {
        dice[i].shown = shown;
        if (dieParts[i] != nullptr && dieParts[i]->m_geometry != nullptr) dieParts[i]->m_geometry->m_shown = shown ? 1 : 0;
    }
}

// Writes the bone's matrix, moved by the offset, into the part's geometry. The push keeps the
// caller's top matrix intact while the bone's is loaded, and the pop gives it back; when the push
// fails there is nothing to pop.
void CTuboFuriHuman::FollowBone(CStagePartsChohan* part, int32_t bone, const float offset[3]) {
    if (part == nullptr || part->m_geometry == nullptr || m_motion == nullptr || bone < 0) return;
    // A skeleton without the bone leaves the part where it is.
    uint32_t bones = 0;
    if (g_HumanMotionServices.boneMatrices == nullptr || g_HumanMotionServices.boneMatrices(m_motion, &bones) == nullptr ||
        uint32_t(bone) >= bones)
        return;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr || !stack->push()) return;
    m_motion->LoadBoneMatrixUpdated(uint32_t(bone));
    stack->translate(offset[0], offset[1], offset[2]);
    CStagePartsChohanGeometry* g = part->m_geometry;
    std::memcpy(g->m_placement, stack->top, sizeof g->m_placement);
    // Elements 12 to 14 are the translation row of the matrix. The geometry holds its position
    // twice, so both copies are written together, as in PlaceDie.
    for (int32_t k = 0; k < 3; ++k) g->m_position[k] = stack->top[12 + k];
    stack->pop();
}

void CTuboFuriHuman::Step() {
    // The base Step evaluates the motion first, so the parts are attached to this frame's bones
    // and not to those of the frame before.
    ChohanBaseHuman::Step();
    // The dice follow the hand only while both flags hold, but the cup follows its bone at every
    // Step, even when hidden.
    if (diceInHand && cupFollowsHand)
        for (int32_t i = 0; i < 2; ++i) FollowBone(dieParts[i], handBones[0], kDiceInHand[i]);
    constexpr float kAtTheBone[3] = {0.0f, 0.0f, 0.0f};
    FollowBone(cupPart, handBones[1], kAtTheBone);
}

void CTuboFuriHuman::StartThrow() {
    // The cup plays no motion of its own while he holds it.
    if (cupPart != nullptr) cupPart->DeleteController();
    ShowCup(true);
    ChangeMotionNow(kThrowTakeCup);
    // Setting the same expression again with reset restarts his face from empty channels.
    SetExpression(expression, true);
    diceInHand = true;
    ShowDice(true);
    throwFrame = 0;
    throwing = true;
}

// Runs the throw that StartThrow began, one call per frame. Counting in twos from 0, frame 126
// comes at the 64th call and frame 200 at the 101st. The count goes on after the last event, since
// throwing is not cleared here.
void CTuboFuriHuman::UpdateThrow(int32_t step) {
    if (!throwing) return;
    const int32_t at = throwFrame;
    if (ThrowMeets(at, 0)) StartMotion(kThrowShake);
    if (ThrowMeets(at, kThrowDiceLeaveHand)) {
        // From here until frame 200 the dice are out of sight. Clearing diceInHand also stops Step
        // from moving them to the hand, which would overwrite the places ScatterDice gives them.
        diceInHand = false;
        ShowDice(false);
    }
    if (ThrowMeets(at, kThrowFirstCue)) {
        lastCue = 0x960000;
        snd_cue::Play(lastCue, nullptr, 0, 0);
    }
    if (ThrowMeets(at, kThrowSecondCue)) {
        lastCue = 0x960001;
        snd_cue::Play(lastCue, nullptr, 0, 0);
    }
    if (ThrowMeets(at, kThrowDiceDown)) {
        ShowDice(true);
        // Thrown with no face turned (the last reveal's turn goes): the faces are set at the reveal.
        SetDiceFaces(0, 0);
        ScatterDice();
    }
    // A step of 0 or less still counts as one frame, so the throw cannot stall.
    throwFrame += step > 0 ? step : 1;
}

void CTuboFuriHuman::SetDiceFaces(int32_t a, int32_t b) {
    faces[0] = a;
    faces[1] = b;
    dice[0].face = a;
    dice[1].face = b;
    for (int32_t i = 0; i < 2; ++i)
        if (dieParts[i] != nullptr) SetDieFace(dieParts[i]->m_geometry, dice[i].face);
}

// Both dice share one row and one turn, so their spacing is kept while the pattern rotates. For r1
// = 6 and r2 = 16384, row 2 is turned a quarter: the first die's offset (0.01, -0.02) in x and z
// becomes (-0.02, -0.01), which puts it at x -4.39 and z -4.61.
void CTuboFuriHuman::ScatterDice() {
    const int32_t r1 = Random15();
    const int32_t r2 = Random15();
    const float turn = float(r2 & 0xFFFF) * (6.2831853f / 65536.0f);
    const float c = std::cos(turn), s = std::sin(turn);
    const ChohanPoint mat = kChohanPlacement[kPlaceMat];
    for (int32_t i = 0; i < 2; ++i) {
        const float* o = kScatter[r1 & 3][i];
        dice[i].position[0] = mat.x + o[0] * c + o[2] * s;
        dice[i].position[1] = mat.y + o[1];
        dice[i].position[2] = mat.z - o[0] * s + o[2] * c;
        dice[i].heading = uint16_t(Random15());
        PlaceDie(i);
    }
}

void CTuboFuriHuman::PlaceDie(int32_t i) {
    if (dieParts[i] == nullptr || dieParts[i]->m_geometry == nullptr) return;
    CStagePartsChohanGeometry* g = dieParts[i]->m_geometry;
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Starting from the identity discards the matrix the hand left behind. The rotation fills the
    // whole matrix, so the position is written after it.
    vqd::MatrixRotateY16(g->m_placement, identity, dice[i].heading);
    for (int32_t k = 0; k < 3; ++k) g->m_placement[3][k] = g->m_position[k] = dice[i].position[k];
}


}  // namespace NameChohan

namespace NameChohan {

namespace {

// The first id starts at once and the others wait in the queue. Each list ends in 3064, the seated
// motion he was set up with, so he settles back into it.
constexpr int32_t kWonMotions[] = {3070, 3069, 3068, 3065, 3064};
constexpr int32_t kLostMotions[] = {3073, 3072, 3071, 3065, 3064};
constexpr int32_t kHintLostMotions[] = {3066, 3066, 3073, 3072, 3071, 3065, 3064};

template <size_t N>
void PlayMotions(ChohanBaseHuman& h, const int32_t (&ids)[N]) {
    h.StartMotion(ids[0]);
    for (size_t i = 1; i < N; ++i) h.QueueMotion(ids[i]);
}

}  // namespace

void CChohanGame::PlayResultMotions() {
    const bool hintReaction = hintShown && specialKind == kSpecialNone;
    if (hintReaction && !won) {
        PlayMotions(*protagonist, kHintLostMotions);
        // The lost reaction starts a little into its first motion.
        protagonist->pendingFrame = 30.0f;
    } else if (won) {
        PlayMotions(*protagonist, kWonMotions);
    } else {
        PlayMotions(*protagonist, kLostMotions);
    }
    // The companion plays 4191 only for a win on the hinted side; a win against the hint gets
    // 4193, just as a loss does.
    if (hintReaction && companion != nullptr) companion->StartMotions(won && side == hintParity ? 4191 : 4193, 4192);
}

void CChohanGame::StepHintReaction() {
    if (hintReactionFrames <= 0) return;
    const bool followed = side == hintParity;
    // The entry frame only prepares his look. A win switches the solvers back on, so one LookAt at
    // 40 is enough until the release at 120.
    if (entry) {
        protagonist->SetLookSolver(false);
        if (won) {
            protagonist->SetExpression(4);
            protagonist->SetLookSolver(true);
            protagonist->SetLookWeight(1.0f);
        }
        return;
    }
    if (TimerPasses(56) && companion != nullptr) {
        // Result and hint give four cases. Winning on the hinted side plays 0x25A0002 with
        // expression 4, while losing against the hint plays 0x25A0005 with expression 0.
        PlayCue(won ? (followed ? 0x25A0002 : 0x25A0004) : (followed ? 0x25A0003 : 0x25A0005));
        companion->SetExpression(won ? (followed ? 4 : 2) : (followed ? 2 : 0));
        companion->SetTalking();
    }
    if (TimerPasses(56) && won) protagonist->SetExpression(4);
    if (TimerPasses(110) && companion != nullptr) companion->StopTalking();
    if (won) {
        if (TimerPasses(40)) protagonist->LookAt(kPlaceNearRow, -0.5f, 0.55f, 1.0f);
        if (TimerPasses(120)) protagonist->ReleaseLook();
        return;
    }
    // His look solvers are off: the look holds only while it is given again every frame.
    if (timer > 40 && timer < 160) protagonist->LookAt(kPlaceCompanion, 0.0f, 0.0f, 0.0f);
    if (TimerPasses(160)) protagonist->ReleaseLook();
    if (TimerPasses(260)) {
        protagonist->SetExpression(2);
        PlayCue(0x970004);
    }
    // Only a loss gets this far, because the winning branch has already returned; a winner's
    // expression 4 is not taken back here.
    if (TimerPasses(510)) protagonist->SetExpression(kExpressionRest);
}

}  // namespace NameChohan
