/*
 * Builds, moves and voices the engine humans of the batting cage. A motion request either replaces
 * what is playing and drops the queue, or waits in the queue. Each update closes finished speech,
 * starts at most one waiting motion, then advances the speed curve and hands its value to the
 * human motion. The subclasses add what a person holds or looks at: a bat, a ball in the throwing
 * hand, a look target. A speed curve passed in belongs to the human from then on.
 */
#include "src/minigame/18BattingCenter/batting_human.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/act_arms_dispose.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/human_particle_generators.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_human_model.h"
#include "src/human.h"
#include "src/minigame/18BattingCenter/batting_ball.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_human_manager.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"

namespace {

constexpr int32_t kBattingFocusBone = 12;
constexpr int32_t kBattingThrowingHandBone = 45;
// Motion state bits: the main layer wrapped or stands at its end.
constexpr uint32_t kBattingMotionEndedBits = 0xC000u;
// Separate from the ended bits: these decide when the next queued motion may start, the others
// when IsMotionDone reports the end.
constexpr uint32_t kBattingMotionQueueBits = 0x3000u;

HumanTalkEmotion* BattingTalkEmotionOf(Human* human) {
    if (human == nullptr) return nullptr;
    return dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName));
}

MGBattingVec BattingHumanVec(const EntityVec4& v) { return {v.x, v.y, v.z, 1.0f}; }

// Bone n's world matrix (rows: x, y, z axes, position) with the pose brought up to date. Without a matrix
// stack or a motion the human's own frame stands at the bone's position.
void BattingBoneWorldMatrix(Human& human, int32_t bone, float out[16]) {
    // The push gives the bone matrix a slot of its own to be written to, and the pop restores the
    // caller's stack top once the result is copied out.
    vqd::cmm_matrix_stack* stack = human.m_motion != nullptr ? vqd::cgs_thread_matrix_stack() : nullptr;
    if (stack != nullptr && stack->top != nullptr && stack->push()) {
        human.m_motion->LoadBoneMatrixUpdated(static_cast<uint32_t>(bone));
        std::memcpy(out, stack->top, 16 * sizeof(float));
        stack->pop();
        return;
    }
    human.GetWorldMatrix(out);
    float at[4];
    human.GetBonePosition(bone, at);
    out[12] = at[0], out[13] = at[1], out[14] = at[2], out[15] = 1.0f;
}

}  // namespace

// The clamp makes the curve settle at an end: speed 0.9 with acceleration 0.2 and step 1 gives
// 1.1, held at 1.0, while a negative acceleration comes to rest at 0.
void MGBattingHuman::MotSpdAcc::Advance(float step) { speed = std::clamp(speed + step * acceleration, 0.0f, 1.0f); }

// Subclass destructors have already run, so bat and ball are gone while the human still existed.
// Queued curves and the current curve are released separately because a curve leaves the queue
// when it becomes current. Unlinking keeps the set from updating a dead member.
MGBattingHuman::~MGBattingHuman() {
    ClearMotionQueue();
    if (human != nullptr) {
        human->ReleaseAttachments();
        if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(human);
        RaiseEntityLifecycleCounter();
        delete human;
        human = nullptr;
    }
    TakeCurve(nullptr);
    if (set != nullptr) set->Unlink(this);
}

bool MGBattingHuman::Init(const MGBattingHumanDesc& desc) {
    kind = desc.kind;
    speaker = desc.speaker;
    flag = desc.flag;
    const float(&t)[4][4] = desc.transform;
    // Only the turn about the vertical axis is taken from the transform; a tilt is lost. The
    // identity gives atan2(0, 1) = 0, and x axis (0, 0, -1) with z axis (1, 0, 0) gives atan2(-1,
    // 0), negated to a positive quarter turn.
    const int32_t heading = -vqd::math_atan2_angle16(t[0][2], t[2][2]);
    RaiseEntityLifecycleCounter();
    human = new (std::nothrow) Human(EntityVec4{t[3][0], t[3][1], t[3][2], 1.0f}, heading, 1,
                                     desc.modelName != nullptr ? desc.modelName : "", 0, -1);
    // The counter was raised ahead of the allocation, so a failed one has to take it back.
    if (human == nullptr) {
        LowerEntityLifecycleCounter();
        return false;
    }
    human->SetNameAndRegister("Human");
    TakeCurve(nullptr);
    timer = 0.0f;
    if (Motion::HumanMotion* motion = human->m_motion) {
        motion->ResetPose(12);
        motion->SetGroundCollision(desc.groundCollision != 0);
    }
    // The feet raise dust on the cage floor; a model without the tracked bones simply raises none.
    EnsureHumanGroundPtcGen(human, 1);
    return true;
}

// Takes ownership of the curve and releases the one before, unless both are the same object. Null
// selects the embedded default, so speedCurve is never null afterwards and Update can use it
// unchecked.
void MGBattingHuman::TakeCurve(MotSpd* curve) {
    if (speedCurve != nullptr && speedCurve != curve) speedCurve->Release();
    speedCurve = curve != nullptr ? curve : &defaultCurve;
}

// One matching bit is enough. Counting a missing motion as ended lets the queue of such a human
// still drain, one entry an update, instead of blocking for good.
bool MGBattingHuman::MotionEnded(uint32_t bits) const {
    const Motion::HumanMotion* motion = human != nullptr ? human->m_motion : nullptr;
    return motion == nullptr || (motion->mainStatus & bits) != 0;
}

void MGBattingHuman::StopGroundEffects() {
    // A motion cut or a jump in place would otherwise streak particles from the old pose to the new one.
    if (human == nullptr) return;
    ResetHumanWaterfacePtcGen(human);
    ResetHumanGroundPtcGen(human);
}

// The queue goes first, so a curve still held by a queued entry must not be passed in here.
// Setting queueStarted keeps IsMotionDone false until an update has passed.
void MGBattingHuman::PlayMotionNow(int32_t id, int32_t situation, MotSpd* curve) {
    ClearMotionQueue();
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->ChangeMotion(id);
    requestedMotion = id;
    queueStarted = 1;
    TakeCurve(curve);
    PlayVoiceCue(situation);
    StopGroundEffects();
}

// Differs from PlayMotionNow in handing the id over with SetMotionId and in leaving the ground
// particles running, as the pose is not cut here.
void MGBattingHuman::SetNextMotion(int32_t id, int32_t situation, MotSpd* curve) {
    ClearMotionQueue();
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetMotionId(id);
    requestedMotion = id;
    queueStarted = 1;
    TakeCurve(curve);
    PlayVoiceCue(situation);
}

// The curve is given up by the caller in both outcomes: the queue keeps it, or it is released when
// no memory is left. Null is stored as the default curve, whose Release does nothing.
bool MGBattingHuman::QueueMotion(int32_t id, int32_t situation, MotSpd* curve) {
    try {
        motionQueue.push_back({id, situation, curve != nullptr ? curve : &defaultCurve});
    } catch (const std::bad_alloc&) {
        if (curve != nullptr) curve->Release();
        return false;
    }
    return true;
}

void MGBattingHuman::ClearMotionQueue() {
    for (QueuedMotion& q : motionQueue)
        if (q.curve != nullptr) q.curve->Release();
    motionQueue.clear();
}

// queueStarted covers the update in which a motion was just requested, when the status bits may
// still describe the motion before it.
bool MGBattingHuman::IsMotionDone() const { return queueStarted == 0 && motionQueue.empty() && MotionEnded(kBattingMotionEndedBits); }

// The handle filled in here is what Update polls to find the end of the line, so a new line
// replaces the one being watched.
void MGBattingHuman::PlayVoiceCue(int32_t situation) {
    if (g_Batting.sound == nullptr) return;
    if (g_Batting.sound->PlayVoice(speaker, situation, GetPosition(), &voiceHandle)) StartLipSync();
}

// Bit 0 of talkFlags means a line is being spoken, bit 1 that an emotion was set. Update reads
// both to decide what the face does when the voice ends.
void MGBattingHuman::StartLipSync() {
    if (HumanTalkEmotion* talk = BattingTalkEmotionOf(human)) {
        talk->SetIdle(false);
        talk->SetEffect11(true);
    }
    talkFlags |= 1u;
}

// Effect 11 follows the speaking bit, so changing the emotion in the middle of a line does not
// stop the lip-sync.
void MGBattingHuman::ShowTalkEmotion(int32_t n) {
    if (HumanTalkEmotion* talk = BattingTalkEmotionOf(human)) {
        talk->SetIdle(false);
        talk->SetEmotion(n);
        talk->SetEffect11((talkFlags & 1u) != 0);
    }
    talkFlags |= 2u;
}

MGBattingVec MGBattingHuman::GetPosition() const {
    if (human == nullptr) return {0.0f, 0.0f, 0.0f, 1.0f};
    EntityVec4 p;
    human->GetPosition(&p);
    return BattingHumanVec(p);
}

void MGBattingHuman::SetPosition(const MGBattingVec& p) {
    if (human == nullptr) return;
    human->SetPosition(EntityVec4{p.x, p.y, p.z, 1.0f});
    StopGroundEffects();
}

float MGBattingHuman::GetMotionFrame() const {
    const Motion::HumanMotion* motion = human != nullptr ? human->m_motion : nullptr;
    if (motion == nullptr) return 0.0f;
    // The frame still belongs to the old motion here; -1 keeps a caller that waits for a certain
    // frame from acting on it.
    if (motion->pendingId != 0) return -1.0f;
    return motion->GetFrame();
}

int32_t MGBattingHuman::GetMotionId() const {
    const Motion::HumanMotion* motion = human != nullptr ? human->m_motion : nullptr;
    return motion != nullptr ? motion->GetMotionId() : requestedMotion;
}

void MGBattingHuman::ShowHeldObjects() {
    if (human != nullptr) human->ShowHeldObjectPieces(3);
}

MGBattingVec MGBattingHuman::GetFocusPosition() const {
    if (human == nullptr) return {0.0f, 0.0f, 0.0f, 1.0f};
    float p[4];
    human->GetBonePosition(kBattingFocusBone, p);
    return {p[0], p[1], p[2], 1.0f};
}

void MGBattingHuman::UpdateHeldObject() {
    if (human != nullptr) human->UpdateHeldObject();
}

void MGBattingHuman::Update(float step) {
    if ((talkFlags & 1u) != 0) {
        const int32_t status = snd_cue::GetStatus(static_cast<uint32_t>(voiceHandle));
        // Statuses 1 and 2 keep the speech going; with any other value the line counts as over.
        if (status != 1 && status != 2) {
            talkFlags &= ~1u;
            if (HumanTalkEmotion* talk = BattingTalkEmotionOf(human)) {
                // A face given an emotion keeps it and only loses the lip-sync; without one it
                // returns to idle.
                if ((talkFlags & 2u) != 0) talk->SetEffect11(false);
                else talk->SetIdle(true);
            }
        }
    }
    if (!motionQueue.empty() && MotionEnded(kBattingMotionQueueBits)) {
        // Copied because pop_front destroys the entry. The curve is not released here: its
        // ownership passes to TakeCurve.
        const QueuedMotion next = motionQueue.front();
        motionQueue.pop_front();
        if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetMotionId(next.motionId);
        requestedMotion = next.motionId;
        TakeCurve(next.curve);
        PlayVoiceCue(next.situation);
        queueStarted = 1;
    } else {
        queueStarted = 0;
    }
    // Advancing comes before the speed is read, so a new curve has already moved once when first
    // applied: start 0 with acceleration 0.1 and step 1 plays at 0.1.
    speedCurve->Advance(step);
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetPlaySpeed(speedCurve->GetSpeed());
    // The last subtraction may pass zero, 0.5 less a step of 1 leaving -0.5, so test for expiry
    // with <= 0.
    if (timer > 0.0f) timer -= step;
}

// Runs before the base destructor, while the human still exists: the bat leaves the hand first,
// then its object is deleted.
MGBattingHumanBatter::~MGBattingHumanBatter() {
    if (bat != 0) {
        if (human != nullptr) human->DropHeldObjects();
        if (CActArmsDispose* arms = GetArmsDispose(); arms != nullptr && batObject != nullptr) arms->DeleteEntity(batObject);
        bat = 0;
        batObject = nullptr;
    }
}

void MGBattingHumanBatter::Update(float step) {
    CActArmsDispose* arms = GetArmsDispose();
    // The bat waits until the human is ready to draw, and a failed spawn is tried again at the
    // next update.
    if (bat == 0 && human != nullptr && human->IsDrawReady() && arms != nullptr) {
        uint8_t key[16];
        MakeUpperNameKey16(kBattingBatModel, key);
        uint32_t id = 0;
        if (reactive_object* object = arms->SpawnObjectDefault(key, 0, 0, 0, &id)) {
            // An id of 0 would read as no bat and spawn another at each update, so 1 stands in for
            // it.
            bat = id != 0 ? id : 1u;
            batObject = object;
            human->HoldObject(object, 3, 0);
            human->ShowHeldObjectPieces(3);
        }
    }
    timeToContact = timeToContact > step ? timeToContact - step : 0.0f;
    MGBattingHuman::Update(step);
}

MGBattingHumanPitcher::~MGBattingHumanPitcher() { DropBall(); }

void MGBattingHumanPitcher::UpdateHeldObject() {
    MGBattingHuman::UpdateHeldObject();
    if (human == nullptr) return;
    float m[16];
    BattingBoneWorldMatrix(*human, kBattingThrowingHandBone, m);
    // The ball sits in the palm: a little back along the hand's own x axis and below along its y axis.
    handPoint = MGBattingVec{m[12] - 0.04f * m[0] - 0.02f * m[4], m[13] - 0.04f * m[1] - 0.02f * m[5],
                             m[14] - 0.04f * m[2] - 0.02f * m[6], 1.0f};
    // The old orientation and position are saved before being overwritten, so the ball carries its
    // movement over the last step. The hand gives the axes, the palm point the position row.
    if (ball != nullptr) {
        std::memcpy(ball->previousOrientation, ball->orientation, sizeof ball->orientation);
        std::memcpy(ball->orientation, m, sizeof m);
        ball->orientation[12] = handPoint.x, ball->orientation[13] = handPoint.y, ball->orientation[14] = handPoint.z;
        ball->previous = ball->position;
        ball->position = handPoint;
    }
}

// Does nothing while a ball is already held. The ball list creates the ball and the pitcher keeps
// only a pointer to it.
void MGBattingHumanPitcher::TakeBall() {
    if (ball != nullptr || g_Batting.balls == nullptr) return;
    MGBattingBallParams p;
    p.kind = kBallHeld;
    p.mode = kBallInHand;
    p.owner = -1;
    if (human != nullptr) {
        BattingBoneWorldMatrix(*human, kBattingThrowingHandBone, p.matrix);
        // Equal matrices mean a new ball starts without apparent movement. It sits at the bone
        // itself until UpdateHeldObject moves it into the palm.
        std::memcpy(p.previousMatrix, p.matrix, sizeof p.matrix);
        p.position = MGBattingVec{p.matrix[12], p.matrix[13], p.matrix[14], 1.0f};
    } else {
        p.position = handPoint;
    }
    ball = g_Batting.balls->Create(p);
}

// Removes the ball from the list as well, so it does not fly on from the hand.
void MGBattingHumanPitcher::DropBall() {
    if (ball == nullptr) return;
    if (g_Batting.balls != nullptr) g_Batting.balls->Remove(ball);
    ball = nullptr;
}

void MGBattingHumanCheer::Update(float step) {
    MGBattingHuman::Update(step);
    if (lookActive == 0 || human == nullptr || human->m_motion == nullptr) return;
    const int32_t id = GetMotionId();
    // Outside the listed motions the solver gets no new target, though lookTarget is kept for the
    // next motion that uses it.
    if (std::find(std::begin(kBattingLookMotions), std::end(kBattingLookMotions), id) == std::end(kBattingLookMotions)) return;
    if (Motion::ILookSolver* look = human->m_motion->lookSolvers[1]) {
        const float target[4] = {lookTarget.x, lookTarget.y, lookTarget.z, 1.0f};
        look->SetTarget(target);
    }
}

MGBattingHumanCheerTamsel::MGBattingHumanCheerTamsel() {
    for (MGBattingChoice& c : cheerChoices) c = {1, 1.0f, 1};
    for (MGBattingChoice& c : reactChoices) c = {1, 1.0f, 1};
}

// The clamp keeps the index inside the four-entry table whatever the picker returns: -1 would give
// entry 0, motion 1518.
int32_t MGBattingHumanCheerTamsel::PickCheer() { return kBattingCheerMotions[std::clamp(PickAntiRepeat(cheerPicker), 0, 3)]; }
int32_t MGBattingHumanCheerTamsel::PickReact() { return kBattingReactMotions[std::clamp(PickAntiRepeat(reactPicker), 0, 3)]; }

void MGBattingHumanCheerTamsel::Update(float step) {
    // Queued ahead of the base update so that the next cheer can start in this same call, which
    // keeps her cheering without end.
    if (IsMotionDone()) QueueMotion(PickCheer());
    MGBattingHumanCheer::Update(step);
}

// The level is ignored. The motion is started without a situation because the voice is asked for
// separately, by situation 4.
void MGBattingHumanCheerTamsel::Cheer(int32_t) {
    PlayMotionNow(PickCheer(), kBattingNoSituation);
    PlayVoiceCue(4);
    ShowTalkEmotion(4);
}

void MGBattingHumanCheerTamsel::React(int32_t) {
    PlayMotionNow(PickReact(), kBattingNoSituation);
    PlayVoiceCue(5);
    ShowTalkEmotion(2);
}

const char* GetProtagonistModelName() {
    // The name depends on the current stage; a missing table, a null name and an empty one all
    // lead to the fallback model.
    const char* name = g_pFileHumanModel != nullptr ? g_pFileHumanModel->GetModelName(CFileHumanModel::kColPlayerModel, GetCurrentStageId())
                                                    : nullptr;
    return name != nullptr && name[0] != '\0' ? name : kBattingBatterFallbackModel;
}

const char* GetBatModelName() { return kBattingBatModel; }

// Fills only model, kind and speaker; the transform and the other fields stay as the caller set
// them.
void FillBatterDesc(MGBattingHumanDesc& desc) {
    desc.modelName = GetProtagonistModelName();
    desc.kind = 0;
    desc.speaker = MGBattingSound::SpeakerOfProtagonist();
}

void FillCheerTamselDesc(MGBattingHumanDesc& desc) {
    desc.modelName = kBattingCheerModel;
    desc.kind = 1;
    desc.speaker = 4;
}

// The first call drops the queue, so it has to come before QueueMotion; the other way round motion
// 1136 would be lost.
void PlayPitcherContactReaction(MGBattingHuman& pitcher) {
    pitcher.SetNextMotion(2016);
    pitcher.QueueMotion(1136);
    pitcher.ShowTalkEmotion(0);
}

void PlayPitcherWinSequence(MGBattingHuman& pitcher) {
    pitcher.PlayMotionNow(1127);
    pitcher.QueueMotion(1146);
    pitcher.QueueMotion(1136);
    pitcher.ShowTalkEmotion(4);
}
