/*
 * Runs the table-tennis players: their bodies and motions, the serve and return states, and the
 * swing timing of pad and computer players. The base human plays one motion row at a speed curve's
 * pace, with a queue of motions to follow; the player on top moves between numbered states by
 * writing pendingState, which Update's loop picks up. States 2 to 8 serve, and 9 to 13 run, swing
 * and strike on the plan PlanReturn made from the ball's path. The ball in g_TTennis links both
 * sides, since each stroke replaces the path on which the next plan is made. Times on the path are
 * in seconds, while timers and motion frames count thirtieths of a second.
 */
#include "src/minigame/29TableTennis/tt_player.h"
#include "engine/base/fast_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "src/action/act_arms_dispose.h"
#include "src/action/listed_entity_managers.h"
#include "src/reactive_object/kind_key.h"
#include "src/entity/entity_registry.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "src/camera/camera_base.h"
#include "src/cloth_human.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/human_aura_effect.h"
#include "src/effect/human_particle_generators.h"
#include "src/effect/human_talk_emotion.h"
#include "src/ptc/ptc_manager.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_info.h"
#include "src/human_hands.h"
#include "src/minigame/18BattingCenter/batting_slow_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/look_solver.h"
#include "src/minigame/29TableTennis/tt_ball.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_sound.h"
#include "src/minigame/29TableTennis/tt_hud.h"
#include "src/minigame/29TableTennis/tt_match.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace {
// Motions are named by their row in this table everywhere below. The ground and position-mode
// switches, the strokes, the sets and the runs all hold such rows, so moving an entry means
// changing them too.
const int32_t kTTennisMotionIds[39] = {4974, 4976, 4975, 4973, 4972, 5345, 5346, 5351, 5352, 5353, 5354, 5355, 5356,
                                       5357, 5358, 5359, 5360, 5221, 5226, 5227, 5225, 5224, 5223, 5220, 5218, 5217,
                                       5219, 5216, 5215, 5214, 5222, 5212, 5213, 5343, 5344, 5347, 5348, 5349, 5350};

// Per row: whether the motion keeps the feet on the ground, and its position mode (2: the root follows the
// motion, for the runs).
bool TTennisMotionGround(int32_t row) {
    switch (row) {
        case 1: case 2: case 3: case 4: case 8: case 9: case 18: case 19: case 24: case 25: case 27: case 28: return true;
        default: return false;
    }
}
int32_t TTennisMotionPositionMode(int32_t row) { return row == 1 || row == 2 || row == 18 || row == 19 ? 2 : 0; }

// Strokes 0 and 1 belong to motion set 0, strokes 2 and 3 to set 1. In each pair the first meets
// the ball at negative x of the player's frame and the second at positive x, which is what
// PlanReturn's choice of row relies on.
const TTennisStrokeRow kTTennisStrokes[4] = {
    {11, 1.0f, {-0.487f, 1.403f, 0.679f, 0}, 3, 4, 0.46666667f, {-0.351f, 1.69f, 0.499f, 0}},
    {10, 0.73333335f, {0.414f, 1.164f, 0.466f, 0}, 9, 8, 0.33333334f, {0.104f, 1.12f, 0.552f, 0}},
    {23, 1.0f, {-0.572f, 1.142f, 0.246f, 0}, 24, 25, 0.3f, {-0.578f, 1.719f, 0.195f, 0}},
    {26, 0.53333336f, {0.484f, 1.209f, 0.374f, 0}, 27, 28, 0.2f, {0.52f, 1.134f, 0.325f, 0}},
};
// The counts written in the sets below must equal the lengths of these arrays, because the random
// picks index them by that count.
const int32_t kTTennisReady0[] = {0}, kTTennisWait0[] = {12}, kTTennisWait20[] = {13};
const int32_t kTTennisReady1[] = {17, 30, 31, 32}, kTTennisWait1[] = {35, 36}, kTTennisWait21[] = {37, 38, 31, 32};
const TTennisMotionSet kTTennisMotionSets[2] = {
    {{1, 0}, 6, 5, 1, kTTennisReady0, 1, kTTennisWait0, 1, kTTennisWait20, {16, 15}, 14, 0.46666667f, 1.3333334f,
     {-1.11f, 1.16f, 0.281f, 0}, {&kTTennisStrokes[0], &kTTennisStrokes[1]}},
    {{3, 2}, 34, 33, 4, kTTennisReady1, 2, kTTennisWait1, 4, kTTennisWait21, {20, 21}, 22, 0.53333336f, 1.2333333f,
     {-0.672f, 1.143f, 0.185f, 0}, {&kTTennisStrokes[2], &kTTennisStrokes[3]}},
};
// Run table: motion row, reach of one playing of it.
const struct {
    int32_t motion;
    float reach;
} kTTennisRuns[4] = {{1, 0.765f}, {2, 0.764f}, {19, 0.679f}, {18, 0.643f}};

constexpr uint32_t kTTennisStrokeParticle = 112570009;

// The stroke's spark at the ball, pointing where the ball turned: from its old flight to the new path's.
void TTennisStrokeEffect(const MGTTennisBallPlaying& ball) {
    constexpr float kEpsilon = 1.1920929e-7f;
    // Both callers have replaced the path by now, so the old direction is taken from the ball's
    // last displacement and not from its path.
    const MGBattingVec oldV{ball.matrix[3][0] - ball.previousMatrix[3][0], ball.matrix[3][1] - ball.previousMatrix[3][1],
                            ball.matrix[3][2] - ball.previousMatrix[3][2], 0.0f};
    const MGBattingVec newV = ball.path.GetStartVelocity();
    MGBattingVec dir = newV;
    const float lo = Length3(oldV), ln = Length3(newV);
    if (lo > kEpsilon && ln > kEpsilon) {
        // The difference of the two unit directions ignores speed: a ball that came along (0, 0,
        // -1) and leaves along (0, 0, 1) gives (0, 0, 2), so the spark points along (0, 0, 1). An
        // unchanged direction has no difference to scale, hence the fixed fallback.
        const MGBattingVec d = newV * (1.0f / ln) - oldV * (1.0f / lo);
        const float l = Length3(d);
        dir = l >= kEpsilon ? d * (1.0f / l) : MGBattingVec{0, 0, 1, 0};
    }
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // The particle is placed through the current matrix, so that is saved first. If the push fails
    // nothing has been altered and the effect is dropped; the pop belongs to a push that worked.
    if (stack != nullptr && !stack->push()) return;
    const MGBattingVec at = ball.Position();
    const float position[4] = {at.x, at.y, at.z, 1.0f}, direction[4] = {dir.x, dir.y, dir.z, 0.0f};
    LoadPositionAndDirection(position, direction);
    particles->Play(kTTennisStrokeParticle);
    if (stack != nullptr) stack->pop();
}

float TTennisUnit() { return static_cast<float>(Random15()) / 32767.0f; }
// A time before impact, held to at least 1/15 s: a lead of 0.3 with an offset of -0.3 gives
// 0.0667, not 0.
float TTennisBoundOf(float lead, float offset) { return std::max(1.0f / 15.0f, lead + offset); }
MGBattingVec TTennisHorizontalUnit(MGBattingVec v) {
    v.y = 0.0f;
    // A vector with no horizontal part has no heading, so +x stands in for it and callers get a
    // unit vector in any case.
    const float l = Length3(v);
    return l > 1.1920929e-7f ? v * (1.0f / l) : MGBattingVec{1, 0, 0, 0};
}
// A point of the player's frame (x across, y up, z along the facing) taken to the world.
MGBattingVec TTennisInFrame(MGBattingVec origin, MGBattingVec facing, MGBattingVec local) {
    // With facing (1, 0, 0) and local (0.4, 1.2, 0.5) the result is origin + (0.5, 1.2, -0.4).
    // Height is added unturned.
    const MGBattingVec f = TTennisHorizontalUnit(facing);
    const MGBattingVec x{f.z, 0.0f, -f.x, 0.0f};  // the facing turned a quarter about y
    return origin + x * local.x + MGBattingVec{0, local.y, 0, 0} + f * local.z;
}
}  // namespace

// A row outside the table gives id 0, which the length lookup treats as no motion.
int32_t GetTTennisMotionId(int32_t row) { return row >= 0 && row < 39 ? kTTennisMotionIds[row] : 0; }
float GetTTennisMotionLength(int32_t row) {
    // The length of the row's motion once its set is in memory; before that (and without the motion
    // manager) the plans count a second's worth of frames.
    const int32_t id = GetTTennisMotionId(row);
    const MotionManager* motions = MotionManager::Get();
    if (id != 0 && motions != nullptr) {
        const int32_t index = Motion::BoneMotion::IndexOf(id);
        if (motions->IsDataResident(index)) return motions->GetMotionLength(index);
    }
    return 30.0f;
}
const TTennisMotionSet& GetTTennisMotionSet(int32_t variant) { return kTTennisMotionSets[variant == 1 ? 1 : 0]; }

// ---- MGTTennisHuman

MGTTennisHuman::MGTTennisHuman() = default;

// Curves still waiting in the queue are freed with it, and the running one separately, because a
// curve belongs to the queue until its motion starts and to speedCurve from then on.
MGTTennisHuman::~MGTTennisHuman() {
    ClearMotionQueue();
    if (human != nullptr) {
        DestroyWorldEntity(human);
        human = nullptr;
    }
    ReleaseCurve();
}

void MGTTennisHuman::UpdateHeldObject() {
    if (human != nullptr) human->UpdateHeldObject();
}

void MGTTennisHuman::HideForFrame() {
    if (human != nullptr) human->RequestDrawSkip();
}

// Leaves speedCurve on the embedded default, so Update can use it without a null test. The default
// is a member of this object and must not be deleted.
void MGTTennisHuman::ReleaseCurve() {
    if (speedCurve != nullptr && speedCurve != &defaultCurve) speedCurve->Release();
    speedCurve = &defaultCurve;
}

bool MGTTennisHuman::Init(const TTennisPlayerParam& param) {
    voiceCharacter = param.voiceCharacter;
    soundKind = param.soundKind;
    characterNumber = param.characterNumber;
    modelName = param.modelName;
    position = param.transform.axis[3];
    position.w = 1.0f;
    facing = param.transform.axis[2];
    // Headings count 65536 to the full turn with 0 along +z: facing +x gives about 16384, and
    // facing -x gives about -16384, which the mask wraps to 49152.
    const int32_t heading = static_cast<int32_t>(std::atan2(facing.x, facing.z) * (32768.0f / 3.14159265f)) & 0xFFFF;
    ++g_EntityChangeCounter;
    human = new (std::nothrow) Human(EntityVec4{position.x, position.y, position.z, 1.0f}, heading, 1,
                                     modelName != nullptr ? modelName : "", 0, -1);
    if (human == nullptr) return false;
    human->SetNameAndRegister("MGHuman");
    if (param.scale > 0.0f) {
        scale = param.scale;
        human->SetScale(scale);
    }
    if (Motion::HumanMotion* motion = human->m_motion) {
        motion->ResetPose(GetTTennisMotionId(12));
        motion->SetGroundCollision(param.groundCollision != 0);
    }
    ReleaseCurve();
    timer = 0.0f;
    // Agrees with the row the pose was just reset to, so the end-of-motion test looks at the right
    // length.
    motionRow = 12;
    motionFrame = 0.0f;
    lean = 0.0f;
    // The feet raise dust on the floor; a human whose model lacks the tracked bones simply raises none.
    EnsureHumanGroundPtcGen(human, 1);
    return true;
}

// Touches the human's own motion and nothing else; the callers set motionRow, motionFrame and the
// curve. Without a motion it does nothing, and the counted frames carry the player on.
void MGTTennisHuman::StartRowOnMotion(int32_t row, float startFrame) {
    Motion::HumanMotion* motion = human != nullptr ? human->m_motion : nullptr;
    if (motion == nullptr) return;
    motion->RequestMotion(GetTTennisMotionId(row));
    // The body's motion starts where the player asked: the random starts of the waits, the follow-through.
    motion->requestedStartFrame = startFrame;
    motion->SetGroundCollision(TTennisMotionGround(row));
    motion->SetPositionMode(TTennisMotionPositionMode(row));
}

bool MGTTennisHuman::MotionEnded() const {
    // The human's motion says when it has reached its end; a wrapper without one counts frames.
    if (human != nullptr && human->m_motion != nullptr) return (human->m_motion->mainStatus & 0x3000u) != 0;
    return motionFrame >= GetTTennisMotionLength(motionRow);
}

// Takes over the curve, which ReleaseCurve later frees. A null curve means normal speed, so a
// failed allocation by the caller merely loses the speed change.
void MGTTennisHuman::SetNextMotion(int32_t row, float startFrame, MGTTennisMotSpd* curve) {
    ClearMotionQueue();
    // The human's own motion takes the row's motion at its next update.
    StartRowOnMotion(row, startFrame);
    motionRow = row;
    motionFrame = startFrame;
    ReleaseCurve();
    // Keeps the next Update from taking a queued motion: until the human has picked up this
    // request, its motion may still report the end of the previous one.
    queueStarted = 1;
    speedCurve = curve != nullptr ? curve : &defaultCurve;
}

// Unlike SetNextMotion this changes the body's motion at once. The ground effects are reset so
// that the jump in pose does not count as a step.
void MGTTennisHuman::PlayMotionNow(int32_t row, float startFrame, MGTTennisMotSpd* curve) {
    SetNextMotion(row, startFrame, curve);
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->ChangeMotion(GetTTennisMotionId(row));
    StopGroundEffects();
}

void MGTTennisHuman::StopGroundEffects() {
    if (human == nullptr) return;
    ResetHumanGroundPtcGen(human);
    ResetHumanWaterfacePtcGen(human);
}

// A motion that cannot be stored is dropped without notice. The serve and strike states go by
// their own timer, so they do not depend on the queue.
void MGTTennisHuman::QueueMotion(int32_t row) {
    try {
        motionQueue.push_back({row, 0.0f, nullptr});
    } catch (const std::bad_alloc&) {
    }
}

void MGTTennisHuman::ClearMotionQueue() {
    for (TTennisQueuedMotion& m : motionQueue)
        if (m.curve != nullptr) m.curve->Release();
    motionQueue.clear();
}

namespace {
// The draw's part-mask bit of each undress stage's model.
constexpr uint32_t kTTennisUndressMasks[3] = {0x80000000u, 0x40000000u, 0x20000000u};

HumanTalkEmotion* TTennisTalkModule(Human* human) {
    return human != nullptr ? dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName)) : nullptr;
}
}  // namespace

// Bit 1 of talkFlags says the mouth is moving for a voice, bit 2 that an emotion was asked for.
// The bits are kept even without a talk module.
void MGTTennisHuman::StartLipSync() {
    if (HumanTalkEmotion* talk = TTennisTalkModule(human)) {
        talk->SetIdle(false);
        talk->SetEffect11(true);
    }
    talkFlags |= 1u;
}

void MGTTennisHuman::StartTalkEmotion(int32_t n) {
    emotion = n;
    if (HumanTalkEmotion* talk = TTennisTalkModule(human)) {
        talk->SetIdle(false);
        talk->SetEmotion(n);
        // The mouth is set from the voice bit, so showing an emotion neither starts nor stops lip
        // movement.
        talk->SetEffect11((talkFlags & 1u) != 0);
    }
    talkFlags |= 2u;
}

bool MGTTennisHuman::PlayVoice(int32_t situation) {
    // Recorded before anything can fail, so it names the last line asked for, heard or not.
    lastSituation = situation;
    if (g_TTennis.sound == nullptr) return false;
    const float at[3] = {position.x, position.y, position.z};
    if (!g_TTennis.sound->PlayVoice(voiceCharacter, situation, at, &voiceHandle)) return false;
    StartLipSync();
    return true;
}

bool MGTTennisHuman::IsVoicePlaying() const {
    if (voiceHandle == snd_cue::kNoHandle) return false;
    // Being prepared counts as playing: a line just started must hold the waits from its first frame.
    const int32_t status = snd_cue::GetStatus(voiceHandle);
    return status == 1 || status == 2;
}

// Flattens the facing to a horizontal unit vector but keeps the height as given. The wrapper's
// position and the human's are written together, because the stroke points are worked out from the
// wrapper's.
void MGTTennisHuman::SetPlacement(MGBattingVec at, MGBattingVec facingDir) {
    position = at;
    position.w = 1.0f;
    facing = TTennisHorizontalUnit(facingDir);
    if (human != nullptr) {
        human->SetPosition(EntityVec4{position.x, position.y, position.z, 1.0f});
        human->SetAngle(static_cast<int32_t>(std::atan2(facing.x, facing.z) * (32768.0f / 3.14159265f)) & 0xFFFF);
    }
}

void MGTTennisHuman::Update(float step) {
    if ((talkFlags & 1u) != 0 && !IsVoicePlaying()) {
        talkFlags &= ~1u;
        if ((talkFlags & 2u) == 0) emotion = -1;
        // The voice has ended: the mouth stops; an emotion shown stays on the face.
        if (HumanTalkEmotion* talk = TTennisTalkModule(human)) {
            talk->SetEffect11(false);
            if ((talkFlags & 2u) == 0) talk->SetIdle(true);
        }
    }
    // A queued motion starts when the current one has ended, never on two frames in a row.
    if (queueStarted == 0 && !motionQueue.empty() && MotionEnded()) {
        TTennisQueuedMotion next = motionQueue.front();
        motionQueue.pop_front();
        StartRowOnMotion(next.motionRow, next.startFrame);
        motionRow = next.motionRow;
        motionFrame = next.startFrame;
        ReleaseCurve();
        speedCurve = next.curve != nullptr ? next.curve : &defaultCurve;
        queueStarted = 1;
    } else {
        queueStarted = 0;
    }
    // The curve moves on first, so that the counted frames and the body's playback use the same
    // speed in this step.
    speedCurve->Advance(step);
    motionFrame += speedCurve->GetSpeed() * step;
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetPlaySpeed(speedCurve->GetSpeed());
    // May end slightly below zero, which is why the states test for zero or less.
    if (timer > 0.0f) timer -= step;
    // Closes 15 % of the gap per unit step: from 0 towards -0.2 the first step gives -0.03. The
    // power makes two half steps add up to the same as one whole one.
    lean += (leanTarget - lean) * (1.0f - vqd::math_pow(0.85f, step));
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->rootOffset[1] = lean;
}

// ---- MGTTennisHumanPlayer

MGTTennisHumanPlayer::MGTTennisHumanPlayer() = default;

void MGTTennisHumanPlayer::LocalClothBreastAfterCalcCB::Invoke() {
    if (cloth == nullptr) return;
    // A damped spring, pulled back by 1 % of the offset and slowed by 2 % a call: an offset of 1
    // at rest gets velocity -0.0098 and becomes 0.9902. It runs before the node test, so it
    // settles even when there is no node to move.
    for (int i = 0; i < 4; ++i) {
        velocity[i] = (velocity[i] - 0.01f * offset[i]) * 0.98f;
        offset[i] += velocity[i];
    }
    if (element < 0 || static_cast<uint32_t>(element) >= cloth->NodeCount()) return;
    const ClothNode* node = cloth->Node(0, static_cast<uint32_t>(element));
    for (int i = 0; i < 3; ++i) cloth->m_point[i] = offset[i] + node->position[i];
}

namespace {
// The cloth list the draw has built, or null while it has none. Asking the draw for its list would make an
// empty one, which the draw then fills when its model comes in: a player that looked too early would take
// that empty list for the model's.
CClothHuman* TTennisBuiltCloths(Human* h) { return h != nullptr ? h->GetDraw()->m_cloth : nullptr; }
}  // namespace

// Tried in each Update until the draw has its cloths. The flag is set once a filled list is seen,
// so a model without this cloth is not searched again.
void MGTTennisHumanPlayer::AttachClothCallbacks() {
    if ((flags & kTTennisClothAttached) != 0 || human == nullptr) return;
    CClothHuman* cloths = TTennisBuiltCloths(human);
    if (cloths == nullptr || cloths->Count() == 0) return;
    flags |= kTTennisClothAttached;
    int32_t next = 0;
    for (int32_t n = 0; n < 2; ++n) {
        auto* c = dynamic_cast<CClothObjBoneBreastBase*>(cloths->GetCloth(11, n));
        if (c == nullptr) continue;
        LocalClothBreastAfterCalcCB& cb = clothCallbacks[next++];
        cb.cloth = c;
        cb.element = 1;
        // The cloth now holds a plain pointer into this player, which is why the destructor has to
        // take it out again.
        c->m_afterCalc = &cb;
    }
}

void ShakeCloth(MGTTennisHumanPlayer* player) {
    if (player == nullptr) return;
    for (MGTTennisHumanPlayer::LocalClothBreastAfterCalcCB& cb : player->clothCallbacks) {
        const float r1 = static_cast<float>(Random15()) / 32767.0f;
        const float r2 = static_cast<float>(Random15()) / 32767.0f;
        const float r3 = static_cast<float>(Random15()) / 32767.0f;
        // Sideways the kick is random within 1/600 either way; upwards it is 1/120 to 1/60, so the
        // cloth is thrown up first. It adds to a swing still going on.
        cb.velocity[0] += r3 / 300.0f - 1.0f / 600.0f;
        cb.velocity[1] += r2 / 120.0f + 1.0f / 120.0f;
        cb.velocity[2] += r1 / 300.0f - 1.0f / 600.0f;
    }
}

// Runs ahead of the base destructor, which destroys the human: the hands and the cloths can be
// reached only while it exists.
MGTTennisHumanPlayer::~MGTTennisHumanPlayer() {
    // The racket was made for this player alone: it leaves the hands and the world with the player, where a
    // plain let-go would leave it lying by the table.
    if (racketHeld) {
        CActArmsDispose* arms = GetArmsDispose();
        // Let go first: a racket marked for deletion on release is gone after it, so it is looked up again and
        // deleted only when the same object is still there.
        Entity* held = arms != nullptr ? arms->FindEntityById(racketId) : nullptr;
        if (held != nullptr && human != nullptr) human->HoldObject(nullptr, 3, 1);
        if (held != nullptr && arms->FindEntityById(racketId) == held) arms->DeleteEntity(held);
        racket = nullptr;
        racketHeld = false;
    }
    // The callbacks leave the cloths that still carry them (looked up again: a cloth set rebuilt since has
    // none of ours).
    if ((flags & kTTennisClothAttached) != 0 && human != nullptr)
        if (CClothHuman* cloths = TTennisBuiltCloths(human))
            for (int32_t n = 0; n < 2; ++n)
                if (auto* c = dynamic_cast<CClothObjBoneBreastBase*>(cloths->GetCloth(11, n)))
                    for (LocalClothBreastAfterCalcCB& cb : clothCallbacks)
                        if (c->m_afterCalc == &cb) c->m_afterCalc = nullptr;
    // A ball list that has gone has destroyed the held ball with every other ball.
    if (g_TTennis.balls != nullptr) delete heldBall;
    // The gauge belongs to the HUD list, which may already have gone with the game.
    if (serveGauge != nullptr && g_TTennis.infos != nullptr) serveGauge->visible = 0;
}

bool MGTTennisHumanPlayer::Init(const TTennisPlayerParam& param) {
    side = param.side;
    swingPhase = 0;
    holdTime = 0.0f;
    lookMode = 2;
    motionSet = &GetTTennisMotionSet(param.motionVariant);
    arriveRadiusSq = param.arriveRadiusSq;
    kind = param.kind;
    // Assigned rather than combined, so flags from an earlier use, the cloth one included, start
    // cleared.
    flags = param.mayUseHeat != 0 ? kTTennisMayUseHeat : 0u;
    pendingState = 0;
    if (!MGTTennisHuman::Init(param)) return false;
    for (int i = 0; i < 3; ++i) modelNames[i] = param.modelNames[i];
    // The undress stages are extra model parts of the draw, each shown by its own part-mask bit.
    CHumanDraw* draw = human != nullptr ? human->GetDraw() : nullptr;
    if (draw != nullptr) {
        for (int i = 1; i < 3; ++i) {
            if (modelNames[i] == nullptr) continue;
            uint8_t key[32];
            MakeNameKey(key, modelNames[i]);
            if (const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(key))
                draw->ApplyInfoAsPart(info, kTTennisUndressMasks[i]);
            else
                draw->SetPartByName(key, kTTennisUndressMasks[i]);
        }
        // Every stage's model is loaded now and just the first shown, so a later change of stage
        // is a change of mask.
        draw->m_partMask = kTTennisUndressMasks[0];
    }
    undressStage = 0;
    PlayMotionNow(motionSet->readyMotions[0], 0.0f, nullptr);
    return true;
}

const char* MGTTennisHumanPlayer::GetModelName() const {
    const char* n = undressStage >= 0 && undressStage < 3 ? modelNames[undressStage] : nullptr;
    return n != nullptr ? n : modelName;
}

// The racket and hand are the skeleton's; a human without a posed skeleton (not yet drawn) strikes and
// tosses from its stroke's points in its own frame.
MGBattingVec MGTTennisHumanPlayer::RacketPoint() const {
    MGBattingVec p;
    if (GetRacketPoint(&p)) return p;
    return TTennisInFrame(position, facing, Stroke().plainOffset);
}

MGBattingVec MGTTennisHumanPlayer::HandPoint() const {
    float m[4][4];
    if (GetHandMatrix(m)) return {m[3][0], m[3][1], m[3][2], 1.0f};
    return TTennisInFrame(position, facing, {motionSet->tossOffset.x * 0.5f, 1.0f, motionSet->tossOffset.z, 0});
}

namespace {
MGBattingVec TTennisBonePoint(const float m[4][4], float x, float y, float z) {
    // Rows 0 to 2 are the bone's axes and row 3 its place: for an unturned bone at (1, 2, 3), the
    // offset (0, 0.1, 0.15) gives (1, 2.1, 3.15).
    return {m[3][0] + x * m[0][0] + y * m[1][0] + z * m[2][0], m[3][1] + x * m[0][1] + y * m[1][1] + z * m[2][1],
            m[3][2] + x * m[0][2] + y * m[1][2] + z * m[2][2], 1.0f};
}
}  // namespace

bool MGTTennisHuman::HasWideSkeleton() const {
    return human != nullptr && human->GetDraw()->m_bodyClass >= 28;
}

void MGTTennisHuman::GetRootMatrix(float out[4][4]) const {
    const float len = std::sqrt(facing.x * facing.x + facing.z * facing.z);
    // A zero facing is read as +z, which keeps the matrix a proper rotation.
    const float fx = len > 0.0f ? facing.x / len : 0.0f, fz = len > 0.0f ? facing.z / len : 1.0f;
    // The heading turns the z axis onto the facing.
    const float m[4][4] = {{fz, 0, -fx, 0}, {0, 1, 0, 0}, {fx, 0, fz, 0}, {position.x, position.y, position.z, 1}};
    std::memcpy(out, m, sizeof m);
}

bool MGTTennisHuman::GetBoneMatrix(int32_t bone, float out[4][4]) const {
    return human != nullptr && bone >= 0 && HumanBoneWorldMatrix(human->m_motion, bone, out);
}

bool MGTTennisHuman::GetHandMatrix(float out[4][4]) const {
    // The same body part has another bone number on skeletons of body class 28 and up, here and in
    // GetRacketPoint.
    if (!GetBoneMatrix(HasWideSkeleton() ? 68 : 102, out)) return false;
    for (int i = 0; i < 3; ++i) out[3][i] -= 0.02f * out[1][i];
    return true;
}

bool MGTTennisHuman::GetRacketPoint(MGBattingVec* out) const {
    float m[4][4];
    if (!GetBoneMatrix(HasWideSkeleton() ? 45 : 78, m)) return false;
    *out = TTennisBonePoint(m, 0.03f, 0.15f, 0.03f);
    return true;
}

MGBattingVec MGTTennisHuman::GetChestPoint() const {
    float m[4][4];
    if (GetBoneMatrix(11, m)) return TTennisBonePoint(m, 0.0f, 0.1f, 0.15f);
    return position + MGBattingVec{0.0f, 1.25f, 0.0f, 0.0f};
}

namespace {
// The chest point drawn towards the mean of the breast cloth's bones; the plain point without that cloth.
MGBattingVec TTennisChestWithCloth(const MGTTennisHuman& h, std::initializer_list<int32_t> bones) {
    const MGBattingVec chest = h.GetChestPoint();
    CClothHuman* cloths = TTennisBuiltCloths(h.human);
    if (cloths == nullptr || cloths->GetCloth(11, 0) == nullptr) return chest;
    MGBattingVec sum{};
    float m[4][4];
    for (int32_t b : bones) {
        // One bone that cannot be read gives up the whole correction: dividing a partial sum by
        // the full count would pull the mean towards the world's origin.
        if (!h.GetBoneMatrix(b, m)) return chest;
        sum = sum + MGBattingVec{m[3][0], m[3][1], m[3][2], 0.0f};
    }
    const MGBattingVec mean = sum * (1.0f / static_cast<float>(bones.size()));
    MGBattingVec mid = (chest + mean) * 0.5f;
    mid.w = 1.0f;
    return mid;
}
}  // namespace

MGBattingVec MGTTennisHuman::GetChestPoint2() const { return TTennisChestWithCloth(*this, {106, 108}); }
MGBattingVec MGTTennisHuman::GetChestPoint4() const { return TTennisChestWithCloth(*this, {106, 108, 107, 109}); }

MGBattingVec MGTTennisHuman::GetFocusPosition() const {
    float m[4][4];
    if (GetBoneMatrix(12, m)) return {m[3][0], m[3][1], m[3][2], 1.0f};
    return position + MGBattingVec{0.0f, 1.5f, 0.0f, 0.0f};
}

float MGTTennisHumanPlayer::BallClock() const { return GetTTennisBallClock(); }

void MGTTennisHumanPlayer::Update(float step) {
    AttachClothCallbacks();
    // The base goes first, so the states below see this step's timer and motion. Run and Swing
    // take the step from frameStep.
    MGTTennisHuman::Update(step);
    frameStep = step;
    // The racket: the held-item service makes one for the player, who holds it in both hands.
    if (!racketHeld && human != nullptr) {
        if (CActArmsDispose* arms = GetArmsDispose()) {
            uint8_t key[16];
            MakeUpperNameKey16("ACMAT0002", key);
            racket = arms->SpawnObjectDefault(key, 0, 1, 1, nullptr);
            if (racket != nullptr) {
                racketId = racket->GetId();
                human->HoldObject(racket, 3, 1);
                human->ShowHeldObjectPieces(3);
                racketHeld = true;
            }
        }
    }
    // A state that returns true is followed by the next one in the same step. A serve thus passes
    // through states 2 to 6 in one Update and stops in 7, where the toss timer is still running.
    // The guard ends the loop after 32 turns if states keep asking for more.
    int32_t guard = 0;
    bool again;
    do {
        if (pendingState != kTTennisNoPendingState) {
            state = pendingState;
            pendingState = kTTennisNoPendingState;
        }
        again = RunState(state);
    } while (again && ++guard < 32);
    LookAround();
    if ((flags & kTTennisMayUseHeat) != 0 && (flags & kTTennisInPlay) != 0 && heat >= 1.0f) {
        // The aura flag makes the start and its sound happen once, when the gauge becomes usable,
        // and not on each step that it stays full.
        if ((flags & kTTennisAura) == 0) {
            flags |= kTTennisAura;
            if (human != nullptr) StartHumanAura2(human, 0);
            if (g_TTennis.sound != nullptr) g_TTennis.sound->PlayHeatFull(soundKind);
        }
    } else {
        if ((flags & kTTennisAura) != 0 && human != nullptr) StopHumanAura2(human);
        flags &= ~kTTennisAura;
    }
}

// The head follows the ball a little on this side of it (mode 1) or looks at the other player (mode 2).
void MGTTennisHumanPlayer::LookAround() {
    Motion::ILookSolver* look = human != nullptr && human->m_motion != nullptr ? human->m_motion->lookSolvers[1] : nullptr;
    if (look == nullptr) return;
    MGBattingVec target;
    if (lookMode == 1 && g_TTennis.ball != nullptr) {
        const MGBattingVec b = g_TTennis.ball->Position();
        // A fifth of the way from the ball to the centre of the player's own half, which softens
        // the head's movement.
        target = b + (GetTTennisTablePoint(side, 0.5f, 0.5f) - b) * 0.2f;
    } else if (lookMode == 2 && g_TTennis.match != nullptr && side >= 0 && side < 2 &&
               g_TTennis.match->players[side ^ 1] != nullptr) {
        target = g_TTennis.match->players[side ^ 1]->GetFocusPosition();
    } else {
        return;
    }
    const float p[4] = {target.x, target.y, target.z, 1.0f};
    look->SetTarget(p);
}

// Returning true asks for another turn of Update's loop. States without a case here, such as 0, 1
// and 14, do nothing until pendingState is written from elsewhere.
bool MGTTennisHumanPlayer::RunState(int32_t s) {
    switch (s) {
        case 2: {
            if (heldBall == nullptr) {
                float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
                const MGBattingVec hand = HandPoint();
                m[3][0] = hand.x, m[3][1] = hand.y, m[3][2] = hand.z;
                heldBall = MGTTennisBallFix::Create(m);
                // The state remains 2, so the next Update tries again.
                if (heldBall == nullptr) return false;
            }
            lookMode = 2;
            pendingState = 3;
            return true;
        }
        case 3: pendingState = 4; return true;
        case 4: pendingState = 5; return true;
        case 5: pendingState = 6; return true;
        case 6: {
            const int32_t serve = motionSet->serveMotion[(flags & kTTennisOpeningServe) != 0 ? 1 : 0];
            PlayMotionNow(serve, 0.0f, nullptr);
            QueueMotion(motionSet->swingMotion);
            // The toss waits for the serve motion that plays, the opening serve's own when it is the opening.
            timer = 30.0f * motionSet->tossTime + GetTTennisMotionLength(serve);
            QueueMotion(ReadyMotionByStamina());
            lookMode = 0;
            pendingState = 7;
            return true;
        }
        case 7: return timer <= 0.0f && ServeToss();
        case 8: return timer <= 0.0f && ServeStroke();
        case 9: PlanRun(); return true;
        case 10: return Run();
        case 11: return Swing();
        case 12: pendingState = 13; return true;
        case 13: return timer <= 0.0f && ReturnStroke();
        default: return false;
    }
}

bool MGTTennisHumanPlayer::ServeToss() {
    // The frames from toss to hit serve as the timer, as the flight time of the toss and as the
    // gauge's run, so all three end at the moment ServeStroke is due.
    const float a = 30.0f * (motionSet->hitTime - motionSet->tossTime);
    timer = a;
    delete heldBall;
    heldBall = nullptr;
    MGTTennisPath path;
    const MGBattingVec to = TTennisInFrame(position, facing, motionSet->tossOffset);
    // The new ball is not kept here; ServeStroke finds it in g_TTennis.ball.
    if (!path.BuildDirect(HandPoint(), to, a / 30.0f) || MGTTennisBallPlaying::Create(path) == nullptr) return false;
    StartServeGauge(a);
    pendingState = 8;
    return true;
}

bool MGTTennisHumanPlayer::ServeStroke() {
    MGTTennisBallPlaying* ball = g_TTennis.ball;
    if (ball == nullptr) return false;
    const MGBattingVec b = ball->Position();
    const MGBattingVec d = GetServeTarget();
    const float p = GetServePower();
    MGTTennisPath path;
    // Flight time per unit of distance falls from 0.5 s without power to about 0.267 s at full
    // power: over 2.5 units, 1.25 s against 0.67 s.
    if (!path.BuildServe(b, d, Length3(d - b) * (0.5f - 0.23333332f * p))) return false;
    ball->ReplacePath(path);
    if (g_TTennis.sound != nullptr) {
        const float at[3] = {b.x, b.y, b.z};
        g_TTennis.sound->PlayServeHitAt(soundKind, at);
    }
    TTennisStrokeEffect(*ball);
    served = 1;
    lookMode = 2;
    PlayVoice(1);
    if (serveGauge != nullptr) serveGauge->charging = 0, serveGauge->visible = 0;
    serveGauge = nullptr;
    // Kind 2 is the player moved by the pad; computers leave the controller still.
    if (kind == 2) RequestPadVibration(0, 2, 0, 0, 0);
    pendingState = 0;
    return true;
}

// Works out from the ball's present path when, where and with which stroke to meet it. A negative
// impactTime means the ball cannot be met, and PlanRun, Swing and the computers all test for that.
// Call it after the other side's stroke has replaced the path.
void MGTTennisHumanPlayer::PlanReturn() {
    result = kTTennisResultNone;
    leanTarget = 0.0f;
    charged = 0;
    const TTennisFrame f = SideFrame();
    const MGBattingVec n = f.axis[2];
    const MGBattingVec o = f.axis[3];
    impactTime = kTTennisLowest;
    MGTTennisBallPlaying* ball = g_TTennis.ball;
    if (ball == nullptr) {
        pendingState = 9;
        return;
    }
    const MGTTennisPath& path = ball->path;
    pathEndTime = path.GetDuration();
    const auto attempt = [&](float shift, bool takeEnd) {
        // The plane facing . p = facing . o + shift, crossed from the far side (where facing . p is larger).
        const float t0 = path.TimeToPlane(n, -(Dot3(n, o) + shift), 0.0f);
        // A ball that does not cross the player's plane fails the try and leaves impactTime and
        // impactPoint as they were.
        if (t0 == kBallPathNoTime || t0 < 0.0f) return false;
        TTennisHeightWindows w;
        if (!path.FindHeightWindows(t0, 0.76f, 1.6f, &w)) return false;
        // Of two windows the later is taken, which is the way down for a ball that rises above
        // 1.6. Its start gives the earliest contact, its end the latest.
        impactTime = w.window[w.count - 1][takeEnd ? 1 : 0];
        impactPoint = path.GetPositionAt(impactTime);
        return true;
    };
    const MGBattingVec xAxis = f.axis[0];
    if (attempt(0.0f, false)) {
        const float lx = Dot3(impactPoint - o, xAxis);
        // Balls well to one side fix the stroke; in the middle it depends on which side of the
        // player the ball passes. A ball at 0.1 with the player at 0.25 takes row 0, since the
        // ball is on the negative side.
        if (lx > 0.4625f) row = 1;
        else if (lx <= -0.4625f) row = 0;
        else row = lx > Dot3(position - o, xAxis) ? 1 : 0;
    } else {
        float start = 0.0f;
        const TTennisSegment* last = path.GetLastSegment(&start);
        // Where the path ends. It stays as the impact point if the second try fails as well, and
        // Run still takes its lean from it.
        impactPoint = last != nullptr ? last->flight.PositionAt(last->duration) : MGBattingVec{};
        // The second try moves the plane 0.25 forward along the facing and takes the last moment
        // in the height band, for balls that do not reach the player's own line.
        if (attempt(0.25f, true)) row = Dot3(impactPoint - o, xAxis) > 0.0f ? 1 : 0;
        else impactTime = kTTennisLowest;
    }
    if (side == 0) {
        if (impactTime > 0.0f) {
            const float lead = Stroke().impactLead;
            // The flash runs across the swing's timing range, its rate being one over its length.
            // With a lead of 0.4 s it starts 0.667 s before impact and ends 0.1 s before, so the
            // rate is about 1.76 per second.
            ball->flashStart = impactTime - TTennisBoundOf(lead, 0.26666668f);
            const float span = (impactTime - TTennisBoundOf(lead, -0.3f)) - ball->flashStart;
            ball->flashRate = span != 0.0f ? 1.0f / span : 0.0f;
        } else {
            ball->flashStart = kTTennisLowest;
            ball->flashRate = 0.0f;
        }
    }
    pendingState = 9;
}

// Turns the stroke around: where to stand so that its contact offset falls on the impact point. If
// the direction to the far half is (0, 0, 1) and the offset (0.4, 1.2, 0.5), an impact at (1, 1.1,
// -1.5) gives (0.6, 0, -2). Charging switches the offset and so moves the spot.
MGBattingVec MGTTennisHumanPlayer::StrikingPosition(MGBattingVec* facingOut) const {
    const MGBattingVec centre = GetTTennisTablePoint(side ^ 1, 0.5f, 0.5f);
    const MGBattingVec f = TTennisHorizontalUnit(centre - impactPoint);
    const MGBattingVec offset = charged != 0 ? Stroke().chargedOffset : Stroke().plainOffset;
    MGBattingVec s = impactPoint - (TTennisInFrame({0, 0, 0, 0}, f, offset));
    s.y = 0.0f;
    if (facingOut != nullptr) *facingOut = f;
    return s;
}

void MGTTennisHumanPlayer::PlanRun() {
    if (swingPhase != 0) QueueMotion(ReadyMotionByStamina());
    swingPhase = 0;
    holdTime = 0.0f;
    if (impactTime >= 0.0f) {
        MGBattingVec f;
        const MGBattingVec s = StrikingPosition(&f);
        const MGBattingVec h = s - position;
        const MGBattingVec x = TTennisInFrame({0, 0, 0, 0}, facing, {1, 0, 0, 0});
        // The sign of the way along the player's own x axis picks the run to that side.
        const int32_t runRow = motionSet->runRow[Dot3(h, x) >= 0.0f ? 0 : 1];
        const float length = GetTTennisMotionLength(kTTennisRuns[runRow].motion);
        const float v = std::sqrt(h.x * h.x + h.z * h.z);
        const float w = TTennisSoftRunFrames(length * v / kTTennisRuns[runRow].reach);
        // Frames until the swing must begin, counted from the start of the path: an impact at 0.9
        // s with a lead of 0.4 s leaves 0.567 s, or 17 frames.
        float c = 30.0f * (impactTime - TTennisBoundOf(Stroke().impactLead, -1.0f / 15.0f));
        const float radius = std::sqrt(arriveRadiusSq);
        // Reaching the arrival radius is enough, so the whole way may take longer. With 2 units to
        // go and a radius of 0.5, 17 frames become 22.7, and after 17 of them 1.5 units are
        // covered. A distance within the radius is left out, as the divisor would be zero or
        // negative.
        if (arriveRadiusSq != kTTennisLargest && v > radius) c = c * v / (v - radius);
        runFrames = std::min(w, c);
        SetNextMotion(kTTennisRuns[runRow].motion, 0.0f, nullptr);
        if (runFrames > 0.0f)
            for (int32_t k = 0, n = std::min(16, static_cast<int32_t>(length / runFrames)); k < n; ++k)
                QueueMotion(kTTennisRuns[runRow].motion);
        // Running costs a tenth of the distance: 2 units take 0.2 off the stamina.
        stamina = std::clamp(stamina - 0.1f * Length3(s - position), 0.0f, staminaRecord.maxStamina);
    } else {
        runFrames = 0.0f;
    }
    lookMode = 1;
    pendingState = 10;
}

bool MGTTennisHumanPlayer::HeatActionWanted() const {
    // A shot needs a full gauge and more than 1/15 s of path left. At that limit Swing's heat
    // window works out as 60 / 15 - 3 = 1, so a shot that starts gets more than that.
    return BallClock() < pathEndTime - 1.0f / 15.0f && (flags & kTTennisMayUseHeat) != 0 &&
           (flags & kTTennisInPlay) != 0 && heat >= 1.0f;
}

bool MGTTennisHumanPlayer::Run() {
    const float a = runFrames;
    if (a > 0.0f) {
        const float b = std::max(a - frameStep, 0.0f);
        runFrames = b;
        // The share of the remaining way covered in this step. With 10 frames left it is 1/10,
        // then 1/9, and so on to 1, which makes the speed even and the arrival exact.
        const float k = 1.0f - b / a;
        MGBattingVec f;
        const MGBattingVec s = StrikingPosition(&f);
        const MGBattingVec at = position + (s - position) * k;
        SetPlacement(at, facing + (f - facing) * k);
        StopGroundEffects();
        if (b > 0.0f) {
            const MGBattingVec d = s - position;
            // The run is cut short for a heat shot, or for a swing once the player is within the
            // arrival radius; Swing then closes the rest of the gap.
            const bool cut = (HeatActionWanted() && IsHeatActionPressed()) || (Dot3(d, d) < arriveRadiusSq && IsSwingHeld());
            if (!cut) {
                // A running player faces the striking direction at once; the blend shows only on the
                // frame the run is cut short.
                SetPlacement(at, f);
                return false;
            }
        }
    }
    // A ball below the stroke's contact height lowers the body by the difference, up to 0.25: an
    // impact at 1.0 for a contact height of 1.164 gives -0.164. A higher ball does not raise it.
    leanTarget = std::clamp(impactPoint.y - Stroke().plainOffset.y, -0.25f, 0.0f);
    flags &= ~(kTTennisShout1 | kTTennisShout2 | kTTennisStrokeStarted | kTTennisArrived);
    pendingState = 11;
    return true;
}

void MGTTennisHumanPlayer::StartStroke(float a) {
    const TTennisStrokeRow& d = Stroke();
    // The time left until impact is graded against the stroke's lead, and that grade decides
    // between a hit and a whiff.
    grade = TTennisStrokeGrade(a, d.impactLead);
    const int32_t motion = charged != 0 ? d.releaseMotion : d.plainMotion;
    const float lead = 30.0f * (charged != 0 ? d.impactLead : d.strikeLead);
    if (charged != 0 && g_TTennis.sound != nullptr) {
        const float at[3] = {position.x, position.y, position.z};
        g_TTennis.sound->QueueSwingAt(soundKind, at, 30.0f * a);
    }
    if (TTennisGradeStrikes(grade)) {
        // m is the frames until contact and lead the motion frame at which the racket is there.
        // Both curves below are built to cover lead frames in m steps; with no time left the
        // motion runs at normal speed.
        const float m = 30.0f * a - 0.5f;
        MGTTennisMotSpd* curve = nullptr;
        if (m > 0.0f) {
            if (m > lead) {
                // Time to spare, so the swing starts slow. With m = 18 and lead = 9 it goes from
                // 0.25 to 0.75, averaging 0.5, and 18 steps cover the 9 frames.
                const float e = 0.5f * lead / m;
                curve = new (std::nothrow) MGTTennisMotSpdAcc(e, (lead - e * m) * 2.0f / (m * m));
            } else {
                // Too little time, so the swing starts fast and brakes. With m = 6 and lead = 12
                // it goes from 2.5 to 1.5, averaging 2, and 6 steps cover the 12 frames.
                const float e = (m - 3.0f * lead) / (-2.0f * m);
                curve = new (std::nothrow) MGTTennisMotSpdAccBrake(e, (lead - e * m) * 2.0f / (m * m));
            }
        }
        timer = m;
        SetNextMotion(motion, 0.0f, curve);
        QueueMotion(ReadyMotionByStamina());
        flags = (flags | kTTennisStrokeStarted) & ~kTTennisArrived;
        const float q = TTennisStrokeQuality(a, d.impactLead);
        if (q <= 0.0f) {
            // A depth of 1.2 lies outside the 0.2 to 0.95 that returns aim at, so the worst timing
            // sends the ball astray.
            aimPoint = GetTTennisTablePoint(side ^ 1, TTennisUnit(), 1.2f);
        } else if (q < 1.0f) {
            const MGBattingVec c = GetTTennisTablePoint(side ^ 1, 0.5f, 0.2f);
            // Poor timing draws the aim towards a fixed point in the middle of the far half: a
            // quality of 0.5 leaves half the distance.
            aimPoint = c + (aimPoint - c) * q;
        }
    } else {
        SetNextMotion(motion, 0.0f, nullptr);
        PlayVoice(8);
        // A whiff is timed to where contact would have been; Swing then sets the phase back to 0.
        timer = lead;
    }
    swingPhase = 2;
}

bool MGTTennisHumanPlayer::Swing() {
    // Read anew in each step and before StartStroke, which may bend it. A swing that strikes
    // leaves this state in the same call, so the bent aim lasts until ReturnStroke uses it.
    aimPoint = GetReturnTarget();
    const float clock = BallClock();
    bool struck = false;
    if (swingPhase == 0) {
        if (HeatActionWanted() && IsHeatActionPressed()) {
            // The heat shot's backswing runs at a third of its length per step while the heat action comes in.
            const int32_t backswing = Stroke().backswingMotion;
            SetNextMotion(backswing, 0.0f, new (std::nothrow) MGTTennisMotSpdConstant(GetTTennisMotionLength(backswing) / 3.0f));
            flags |= kTTennisStrokeStarted;
            // The heat action's swing starts with its own sound.
            if (g_TTennis.sound != nullptr) g_TTennis.sound->PlaySwingStart();
            heatWindow = std::clamp(60.0f * (pathEndTime - clock) - 3.0f, 0.0f, 60.0f);
            result = kTTennisResultHeat;
            pendingState = 14;
            return true;
        }
        if (IsSwingHeld()) {
            swingPhase = 1;
            holdTime = 0.0f;
        }
    } else if (swingPhase == 1) {
        if (!IsSwingReleased()) {
            // The hold counts double: charging begins after 1.5 unit steps, and full power, at 15
            // in ReturnStroke, takes 7.5.
            holdTime += frameStep * 2.0f;
            if (holdTime >= 3.0f && charged == 0) {
                charged = 1;
                // The backswing reaches 90 % of its length by the time the release is due, then creeps on
                // towards its end while the button stays held.
                const TTennisStrokeRow& d = Stroke();
                // At least 9 frames, so a charge begun close to the impact does not rush through
                // the backswing.
                const float a = std::max(9.0f, 30.0f * (impactTime - std::max(1.0f / 15.0f, d.impactLead - 1.0f / 15.0f) - clock));
                const float t = GetTTennisMotionLength(d.backswingMotion);
                SetNextMotion(d.backswingMotion, 0.0f, new (std::nothrow) MGTTennisMotSpdCharge(0.9f * a, 0.9f * t, t, frameStep));
                // Odd and even charges use different shouts. The flag remembers which, so that
                // ReturnStroke answers voice 4 with 5 and voice 6 with 7.
                ++swingCount;
                if ((swingCount & 1) != 0) flags |= kTTennisShout1, PlayVoice(4);
                else flags |= kTTennisShout2, PlayVoice(6);
                flags = (flags | kTTennisStrokeStarted) & ~kTTennisArrived;
                leanTarget = std::clamp(impactPoint.y - Stroke().chargedOffset.y, -0.25f, 0.0f);
            }
        } else {
            StartStroke(impactTime - clock);
            struck = TTennisGradeStrikes(grade);
        }
    } else if (swingPhase == 2 && timer <= 0.0f) {
        // After a whiff the player may swing again for as long as the ball can still be met.
        swingPhase = 0;
    }
    // A run cut short still brings the player onto the striking position, closing 19 % of the way a step.
    if (impactTime >= 0.0f && (flags & kTTennisArrived) == 0) {
        MGBattingVec f;
        const MGBattingVec s = StrikingPosition(&f);
        const MGBattingVec d = s - position;
        // Within 0.02 of the spot the player is set on it exactly, because easing alone would not
        // quite get there.
        if (Dot3(d, d) <= 0.0004f) {
            SetPlacement(s, facing);
            flags |= kTTennisArrived;
            // No stroke has begun yet, so the run motion gives way to the ready stance.
            if ((flags & kTTennisStrokeStarted) == 0) {
                flags |= kTTennisStrokeStarted;
                SetNextMotion(ReadyMotionByStamina(), 0.0f, nullptr);
            }
        } else {
            SetPlacement(s + (position - s) * vqd::math_pow(0.81f, frameStep), facing);
        }
        StopGroundEffects();
    }
    if (struck) {
        pendingState = 12;
        return true;
    }
    MGTTennisBallPlaying* ball = g_TTennis.ball;
    // The rally ends for this player when the ball or its path is gone, 0.2 s after the planned
    // impact, or, for a ball that could not be met, once it drops below 0.76, the lower edge of
    // the height band.
    const bool over = ball == nullptr || ball->clock >= ball->duration ||
                      (impactTime < 0.0f ? ball->Position().y < 0.76f : clock > impactTime + 0.2f);
    // A whiff still swinging does not hold the result back: the ball has gone past.
    if (over) {
        leanTarget = 0.0f;
        pendingState = 0;
        const TTennisSegment* first = ball != nullptr ? ball->path.GetSegment(0) : nullptr;
        // If the ball first landed on the table the miss is this player's; otherwise the incoming
        // ball was out.
        result = first != nullptr && first->bouncesOnTable == 1 ? kTTennisResultMissedOnTable : kTTennisResultIncomingOut;
        return true;
    }
    return false;
}

bool MGTTennisHumanPlayer::ReturnStroke() {
    MGTTennisBallPlaying* ball = g_TTennis.ball;
    if (ball == nullptr) return false;
    flags |= kTTennisReturnStruck;
    // Still the power of the incoming stroke, so it has to be read before this return writes its
    // own. Taking a hard ball tires: power 1 costs 0.135 stamina, 0.5 costs about 0.041, and 0
    // nothing.
    const float p = ball->strokePower;
    stamina = std::clamp(stamina - (p > 0.0f ? 0.125f * p * p + 0.01f : 0.0f), 0.0f, staminaRecord.maxStamina);
    AddHeat(TTennisGradeHeat(grade));
    const float g = std::clamp(holdTime / 15.0f, 0.0f, 1.0f);
    // Slow motion and the other rumble are kept for grade 3 with more than half the power; other
    // hits by the pad player get the plain rumble.
    if (grade == 3 && g > 0.5f) {
        if (g_TTennis.game != nullptr) g_TTennis.game->slowMotion.Push(12.0f, 0.1f);
        if (kind == 2) RequestPadVibration(7, 2, 0, 0, 0);
    } else if (kind == 2) {
        RequestPadVibration(0, 2, 0, 0, 0);
    }
    MGTTennisPath path;
    if (!path.BuildBouncing(ball->Position(), aimPoint, TTennisReturnFlightTime(g, grade))) return false;
    ball->ReplacePath(path);
    ball->strokePower = g;
    if (charged == 0 && g_TTennis.sound != nullptr) {
        const MGBattingVec b = ball->Position();
        const float at[3] = {b.x, b.y, b.z};
        // The racket's own sound: a charged stroke has its swing sound queued instead.
        g_TTennis.sound->PlayRacketAt(at);
    }
    TTennisStrokeEffect(*ball);
    result = kTTennisResultReturned;
    const TTennisSegment* first = ball->path.GetSegment(0);
    // A return that lands on the table turns the eyes to the opponent; one that goes astray is
    // followed with the eyes.
    lookMode = first != nullptr && first->bouncesOnTable == 1 ? 2 : 1;
    PlayVoice(grade == 1 || grade == 5 ? 3 : (flags & kTTennisShout1) != 0 ? 5 : (flags & kTTennisShout2) != 0 ? 7 : 2);
    leanTarget = 0.0f;
    pendingState = 0;
    return true;
}

// Only sets the serve up; the next Update enters state 2. The row goes back to 0 so that points
// taken from the stroke do not follow the last return.
void MGTTennisHumanPlayer::BeginServe(bool openingServe) {
    pendingState = 2;
    served = 0;
    row = 0;
    leanTarget = 0.0f;
    flags = openingServe ? flags | kTTennisOpeningServe : flags & ~kTTennisOpeningServe;
}

void MGTTennisHumanPlayer::PlaceAtReadyPosition() {
    const TTennisFrame f = SideFrame();
    SetPlacement(f.axis[3] - f.axis[2] * 0.5f + f.axis[0] * 0.25f, f.axis[2]);
}

void MGTTennisHumanPlayer::PlaceAtServePosition() {
    const TTennisFrame f = SideFrame();
    // Steps back by the toss offset, so the point where the toss is met lies over the origin of
    // the side's frame.
    SetPlacement(f.axis[3] - f.axis[0] * motionSet->tossOffset.x - f.axis[2] * motionSet->tossOffset.z, f.axis[2]);
}

// The body turns with the facing: the player stands where it stands, looking down its side of the table.
void MGTTennisHumanPlayer::FaceTable() { SetPlacement(position, SideFrame().axis[2]); }

void MGTTennisHumanPlayer::SetTransform(const TTennisFrame& frame) { SetPlacement(frame.axis[3], frame.axis[2]); }

float MGTTennisHumanPlayer::PlayWaitMotion() {
    lookMode = 0;
    lean = leanTarget = 0.0f;
    pendingState = 1;
    const int32_t m = motionSet->waitMotions[static_cast<uint32_t>(Random15()) % motionSet->waitCount];
    const float l = GetTTennisMotionLength(m);
    // Starts at a random point before the middle: a 200-frame motion starts between frames 40 and
    // 85, and a short one no earlier than 0. The returned length is that of the whole motion, not
    // of what is left to play.
    PlayMotionNow(m, std::max(0.0f, l / 2 - 60.0f + 45.0f * TTennisUnit()), nullptr);
    QueueMotion(ReadyMotionByStamina());
    return l;
}

float MGTTennisHumanPlayer::PlayWait2Motion() {
    lookMode = 0;
    lean = leanTarget = 0.0f;
    pendingState = 1;
    const int32_t m = motionSet->wait2Motions[static_cast<uint32_t>(Random15()) % motionSet->wait2Count];
    const float l = GetTTennisMotionLength(m);
    // Starts earlier and spreads wider than the other wait: between frames 10 and 85 of a
    // 200-frame motion.
    PlayMotionNow(m, std::max(0.0f, l / 2 - 90.0f + 75.0f * TTennisUnit()), nullptr);
    QueueMotion(ReadyMotionByStamina());
    return l;
}

// Leaves pendingState alone, unlike the waits, so the current state carries on. The queue then
// shows both plain strokes before the ready stance.
void MGTTennisHumanPlayer::PlayWarmUp() {
    lookMode = 0;
    lean = leanTarget = 0.0f;
    const int32_t m = motionSet->waitMotions[static_cast<uint32_t>(Random15()) % motionSet->waitCount];
    PlayMotionNow(m, TTennisUnit() * GetTTennisMotionLength(m), nullptr);
    QueueMotion(motionSet->strokes[0]->plainMotion);
    QueueMotion(motionSet->strokes[1]->plainMotion);
    QueueMotion(ReadyMotionByStamina());
}

void MGTTennisHumanPlayer::PlayScoreReadyMotion(float x) {
    lookMode = 2;
    const int32_t n = motionSet->readyCount;
    // x from 0 to 1 picks among the stances: with four of them 0.6 gives index 2, and 1.0, which
    // would give 4, is capped at 3.
    const int32_t m = motionSet->readyMotions[std::min(static_cast<int32_t>(x * n), n - 1)];
    SetNextMotion(m, 0.8f * TTennisUnit() * GetTTennisMotionLength(m), nullptr);
    // The same stance is queued again because the first playing starts somewhere in its middle.
    QueueMotion(m);
    leanTarget = 0.0f;
    row = 0;
    pendingState = 0;
}

void MGTTennisHumanPlayer::PlayStrokeFollowThrough(float t, int32_t strokeRow) {
    row = strokeRow;
    const int32_t m = Stroke().releaseMotion;
    // t is the time since contact, so the motion is entered past its contact frame: a lead of 0.4
    // s and t = 0.1 give frame 15. The cap keeps a late entry within the motion.
    PlayMotionNow(m, std::min(30.0f * (t + Stroke().impactLead), GetTTennisMotionLength(m)), nullptr);
    QueueMotion(ReadyMotionByStamina());
}

float MGTTennisHumanPlayer::PlayWinMotion() {
    lookMode = 0;
    // The end of the match is played at the body's own size (an opponent plays the match smaller).
    if (human != nullptr) human->SetScale(1.0f);
    lean = leanTarget = 0.0f;
    pendingState = 1;
    PlayMotionNow(motionSet->winMotion, 0.0f, nullptr);
    // The racket is put away for the match's end.
    if (human != nullptr) human->HideHeldObjectPieces(3);
    return 2.0f * GetTTennisMotionLength(motionSet->winMotion);
}

float MGTTennisHumanPlayer::PlayLoseMotion() {
    lookMode = 0;
    // The end of the match is played at the body's own size (an opponent plays the match smaller).
    if (human != nullptr) human->SetScale(1.0f);
    lean = leanTarget = 0.0f;
    pendingState = 1;
    PlayMotionNow(motionSet->loseMotion, 0.0f, nullptr);
    // The racket is put away for the match's end.
    if (human != nullptr) human->HideHeldObjectPieces(3);
    return 2.0f * GetTTennisMotionLength(motionSet->loseMotion);
}

bool MGTTennisHumanPlayer::StrikeFromRacket(float t) {
    delete g_TTennis.ball;
    const MGBattingVec from = RacketPoint();
    const MGBattingVec to = GetReturnTarget();
    const MGBattingVec d = to - from;
    MGTTennisPath path;
    // A fixed pace of about 0.29 s per unit of horizontal distance: 2.5 units take 0.73 s.
    if (!path.BuildBouncing(from, to, std::sqrt(d.x * d.x + d.z * d.z) * 0.29197082f)) return false;
    MGTTennisBallPlaying* ball = MGTTennisBallPlaying::Create(path);
    if (ball == nullptr) return false;
    ball->Advance(t);
    // Zero power also means that returning this ball costs the receiver no stamina.
    ball->strokePower = 0.0f;
    return true;
}

// Without the held-item service no racket can come, so the answer is yes and nobody waits for one.
bool MGTTennisHumanPlayer::HoldsRacket() const { return racketHeld || GetArmsDispose() == nullptr; }

void MGTTennisHumanPlayer::AddHeat(float x) { SetHeat(std::clamp(heat + x, 0.0f, 1.0f)); }
// Does not clamp; AddHeat does that before calling. The HUD gauge belongs to side 0, so the other
// side's heat changes without showing.
void MGTTennisHumanPlayer::SetHeat(float x) {
    heat = x;
    if (side == 0 && g_TTennis.heat != nullptr) g_TTennis.heat->SetLevel(x);
}

void MGTTennisHumanPlayer::SetUndressStage(int32_t n) {
    // A player without a second model stays at stage 0, and so does any stage outside 0 to 2.
    undressStage = modelNames[1] != nullptr && n >= 0 && n <= 2 ? n : 0;
    if (modelNames[1] != nullptr && human != nullptr) human->GetDraw()->m_partMask = kTTennisUndressMasks[undressStage];
}

int32_t MGTTennisHumanPlayer::GetTTennisReadyMotion(float x) const {
    const int32_t n = motionSet->readyCount;
    if (n <= 1) return motionSet->readyMotions[0];
    // Runs the other way from PlayScoreReadyMotion: with four stances x = 1 gives index 0, 0.6
    // gives 1, and 0 gives 4, clamped to 3.
    return motionSet->readyMotions[std::clamp(static_cast<int32_t>((1.0f - x) * n), 0, n - 1)];
}

// Inputs of the pad-driven player.
MGBattingVec MGTTennisHumanPlayer::GetServeTarget() {
    // The stick's -1 to 1 becomes 0 to 1. Serves land at depths from 0.70 to 0.95, and a centred
    // stick aims at (0.5, 0.825).
    const float u = std::clamp((g_TTennisInput.h + 1) / 2, 0.0f, 1.0f), w = std::clamp((g_TTennisInput.v + 1) / 2, 0.0f, 1.0f);
    return GetTTennisTablePoint(side ^ 1, 0.95f - 0.9f * u, 0.95f - 0.25f * w);
}
MGBattingVec MGTTennisHumanPlayer::GetReturnTarget() {
    // Returns may go much shorter than serves, down to a depth of 0.2; a centred stick aims at
    // (0.5, 0.575).
    const float u = std::clamp((g_TTennisInput.h + 1) / 2, 0.0f, 1.0f), w = std::clamp((g_TTennisInput.v + 1) / 2, 0.0f, 1.0f);
    return GetTTennisTablePoint(side ^ 1, 0.94f - 0.88f * u, 0.95f - 0.75f * w);
}
void MGTTennisHumanPlayer::StartServeGauge(float frames) {
    if (serveGauge == nullptr) serveGauge = MGTTennisInfoServePower::Create();
    if (serveGauge != nullptr) serveGauge->Start(frames);
}
// Without a gauge the serve has no power and takes its longest flight.
float MGTTennisHumanPlayer::GetServePower() { return serveGauge != nullptr ? serveGauge->GetLevel() : 0.0f; }
bool MGTTennisHumanPlayer::IsSwingHeld() { return g_TTennisInput.swingHeld; }
bool MGTTennisHumanPlayer::IsHeatActionPressed() { return g_TTennisInput.heatHeld; }

// ---- computers

MGBattingVec MGTTennisHumanPlayerAI::GetServeTarget() {
    // A random spot from the same range the pad can reach.
    const float r1 = TTennisUnit(), r2 = TTennisUnit();
    return GetTTennisTablePoint(side ^ 1, 0.95f - 0.9f * r1, 0.95f - 0.25f * r2);
}
MGBattingVec MGTTennisHumanPlayerAI::GetReturnTarget() {
    const float r1 = TTennisUnit(), r2 = TTennisUnit();
    return GetTTennisTablePoint(side ^ 1, 0.94f - 0.88f * r1, 0.95f - 0.75f * r2);
}
float MGTTennisHumanPlayerAI::GetServePower() { return TTennisUnit(); }
// The computer's button is two times on the ball's clock, set by its PlanReturn. Swing asks the
// same questions of it as of the pad.
bool MGTTennisHumanPlayerAI::IsSwingHeld() { return BallClock() >= pressTime; }
bool MGTTennisHumanPlayerAI::IsSwingReleased() { return BallClock() >= releaseTime; }

namespace {
bool TTennisNoSwing(const MGTTennisHumanPlayer& p) {
    const TTennisSegment* first = g_TTennis.ball != nullptr ? g_TTennis.ball->path.GetSegment(0) : nullptr;
    // A computer lets a ball go when it cannot be met or when it will not land on the table, since
    // Swing then counts it as out.
    return p.impactTime < 0.0f || first == nullptr || first->bouncesOnTable != 1;
}
}  // namespace

void MGTTennisHumanPlayerAI::PlanReturn() {
    // The base plan has to come first: it sets the impact time and the stroke row on which the
    // swing times below depend.
    MGTTennisHumanPlayer::PlanReturn();
    if (TTennisNoSwing(*this)) {
        pressTime = releaseTime = kTTennisLargest;
        return;
    }
    const float s = StaminaFraction();
    const TTennisSwingPlan plan = TTennisPlanComputerSwing(impactTime, Stroke().impactLead, s, TTennisUnit(),
                                                           staminaRecord.chargeTired, staminaRecord.chargeFresh);
    pressTime = plan.press;
    releaseTime = plan.release;
}

void MGTTennisHumanPlayerRankingGameAI::PlanReturn() {
    MGTTennisHumanPlayer::PlanReturn();
    // Counts planned returns and stops at 16, so the share handed to the swing plan grows from
    // 1/16 to 1 as the rally goes on; the fifth plan gives 0.3125.
    rallySwings = std::min(rallySwings + 1, 16);
    if (TTennisNoSwing(*this)) {
        pressTime = releaseTime = kTTennisLargest;
        return;
    }
    const TTennisSwingPlan plan =
        TTennisPlanRankingSwing(impactTime, Stroke().impactLead, static_cast<float>(rallySwings) / 16.0f, TTennisUnit());
    pressTime = plan.press;
    releaseTime = plan.release;
}

// ---- the set

MGTTennisHumanSet::MGTTennisHumanSet() { g_TTennis.humans = this; }

MGTTennisHumanSet::~MGTTennisHumanSet() {
    // Voice entries point at members, so they go first.
    voices.clear();
    members.clear();
    if (g_TTennis.humans == this) g_TTennis.humans = nullptr;
}

void MGTTennisHumanSet::Update(float step) {
    for (auto& m : members) m->Update(step);
    // The front entry is the line being spoken. It leaves when its voice ends and the next begins;
    // a line that does not start playing is passed over in the same loop.
    while (!voices.empty() && !voices.front().player->IsVoicePlaying()) {
        voices.pop_front();
        if (!voices.empty()) voices.front().player->PlayVoice(voices.front().situation);
    }
}

void MGTTennisHumanSet::HideAllForFrame() {
    ++hiddenFrames;
    for (auto& m : members) m->HideForFrame();
}

void MGTTennisHumanSet::UpdateHeldObjects() {
    for (auto& m : members) m->UpdateHeldObject();
}

bool MGTTennisHumanSet::PushVoice(MGTTennisHuman* player, int32_t situation) {
    if (player == nullptr) return false;
    try {
        voices.push_back({player, situation});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A first entry is spoken at once; later ones wait for Update.
    if (voices.size() == 1) player->PlayVoice(situation);
    return true;
}

void MGTTennisHumanSet::PushVoicePair(MGTTennisHuman* a, int32_t situationA, MGTTennisHuman* b, int32_t situationB) {
    // Chance decides who speaks first. The second line is queued only if the first was stored.
    if (TTennisUnit() < 0.5f) {
        if (PushVoice(a, situationA)) PushVoice(b, situationB);
    } else {
        if (PushVoice(b, situationB)) PushVoice(a, situationA);
    }
}

MGTTennisHumanPlayer* CreateTTennisPlayer(MGTTennisHumanSet* set, const TTennisPlayerParam& param) {
    std::unique_ptr<MGTTennisHumanPlayer> p;
    if (param.kind == 0) p.reset(new (std::nothrow) MGTTennisHumanPlayerAI);
    else if (param.kind == 1) p.reset(new (std::nothrow) MGTTennisHumanPlayerRankingGameAI);
    else p.reset(new (std::nothrow) MGTTennisHumanPlayer);
    if (p == nullptr || !p->Init(param)) return nullptr;
    MGTTennisHumanPlayer* raw = p.get();
    if (set != nullptr) set->Add(std::move(p));
    else p.release();
    return raw;
}

bool IsTTennisOpponentExhausted(const MGTTennisHumanPlayer*, const MGTTennisHumanPlayer* other) {
    // The ranking run's computer, kind 1, does not count as exhausted however low its stamina is.
    return other != nullptr && other->kind != 1 && other->stamina <= 0.0f;
}
