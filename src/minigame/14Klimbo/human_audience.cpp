/*
 * Runs a bystander at the crane game: a human_core model driven by a small state machine of hidden
 * (1), watching (2) and gesturing (3). Messages and random draws choose the state, and entering
 * one sets up motion, head and face. Each post-update runs the step of the current state and then
 * UpdateCore, which carries the resulting speed, alpha and face values to the model. The base
 * class owns the model and holds position, heading and motion; the derived class decides when they
 * change. Most paths tolerate a missing model or motion by doing nothing.
 */
#include "src/minigame/14Klimbo/human_audience.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/human_draw.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_resource_manager.h"
#include "src/wanderer/random15.h"
#include "src/action/listed_entity_managers.h"

namespace mg_ufo {

namespace {

// Radians to 16-bit angle units, 65536 / 2π. The mask applied after the cast wraps negative
// angles: -π/2 becomes about -16384, which is stored as about 49152.
constexpr float kAngleUnits = 10430.378f;
constexpr float kMotionEpsilon = 1.0f / 65536.0f;
constexpr float kMotionSpeed = 0.5f;
constexpr int32_t kLaughChannel = 11;
constexpr int32_t kCalmChannel = 5;
// The draw's pulse that times the mouth's random flutter.
constexpr int32_t kFaceTimerPulse = 1;
// The main layer ran past its end.
constexpr uint32_t kMotionEndFlag = 0x4000;

constexpr int32_t kGesturesA[17] = {1517, 1503, 1504, 1506, 1512, 1513, 1518, 1523, 1524,
                                    1525, 1526, 1527, 1529, 1533, 1534, 1535, 1538};
constexpr int32_t kGesturesB[17] = {1136, 1123, 1124, 1126, 1128, 1132, 1137, 1138, 1139,
                                    1141, 1142, 1143, 1144, 1150, 1151, 1152, 1153};

// The third kind's model is another story character's.
const audience_kind kKinds[3] = {
    {"c_ck_tamsel13", 1517, kGesturesA, {{-0.3f, 0.235f, -0.75f}, {-0.325f, 0.235f, -0.85f}}, 1280, 60, 120, 256, 512},
    {"c_cm_tovrin", 1136, kGesturesB, {{-0.2f, 0.235f, -0.5f}, {-0.2f, 0.235f, -0.5f}}, 848, 60, 120, 128, 256},
    {"c_cm_kaito", 1136, kGesturesB, {{-0.2f, 0.235f, -0.5f}, {-0.2f, 0.235f, -0.5f}}, 256, 120, 180, 112, 117},
};

constexpr float kStandingPoints[2][3] = {{-0.325f, 0.235f, -2.64294f}, {-0.325f, 0.235f, -0.85f}};

int32_t Draw() { return Random15(); }
// Scales a draw of 0 to 32767 to an index of 0 to n - 1 without a modulo. With n = 17, the highest
// draw gives 557039 >> 15 = 16, so the result stays inside the table.
int32_t Pick(int32_t r, int32_t n) { return (r * n) >> 15; }

}  // namespace

// Kinds count from 1; a number outside 1 to 3 falls back to the first row instead of reading past
// the table.
const audience_kind& AudienceKind(int32_t kind) { return kKinds[kind >= 1 && kind <= 3 ? kind - 1 : 0]; }

void ActivateEntity(Entity* entity, const char* name) {
    // The entity's own registration copies the name (cut to its field), pushes it and runs its setup.
    if (entity != nullptr) entity->SetNameAndRegister(name);
}

// ---- the character

human::human(const float* p, float x, int32_t k, int32_t value) : kind(k >= 1 && k <= 3 ? k : 1), param(value) {
    const audience_kind& table = AudienceKind(kind);
    const EntityVec4 at{p[0], p[1], p[2], 0};
    core = new human_core(at, int32_t(x * kAngleUnits) & 0xFFFF, table.model, param);
    // Registration runs the model's setup, so it comes before the motion is touched.
    ActivateEntity(core, "human_core");
    if (core->m_motion != nullptr) core->m_motion->ResetPose(table.idleMotion);
    Copy(position, p);
    position[3] = 0;
    core->SetPositionEx(at, 0, 0);
    heading = x;
    core->SetAngle(int32_t(x * kAngleUnits) & 0xFFFF);
    Copy(home, position);
    headingTarget = x;
    const float look[4] = {p[0] + std::cos(x), p[1] + 1.5f, p[2] + std::sin(x), 0};
    Copy(lookTarget, look);
    Copy(lookPoint, look);
    lookTimer = 0;
    laughCountdown = -1;
}

human::~human() {
    if (core == nullptr) return;
    DestroyWorldEntity(core);
    core = nullptr;
}

void human::Step() {
    // A latch: once the model has been ready to draw, a later change in its draw state does not
    // clear this.
    if (ready == 0 && core != nullptr && core->IsDrawReady()) ready = 1;
}

void human::OnStart() {
    for (float& v : position) v = 0;
    heading = 0;
}

void human::SetHome(int32_t machine) {
    const float* s = kStandingPoints[machine == 1 ? 1 : 0];
    const float p[4] = {s[0], s[1], s[2], 0};
    Copy(home, p);
    MoveCoreTo(p);
}

void human::MoveCoreTo(const float* p) {
    Copy(position, p);
    if (core != nullptr) core->SetPositionEx(EntityVec4{p[0], p[1], p[2], 0}, 0, 0);
}

void human::TurnCore() {
    if (core != nullptr) core->SetAngle(int32_t(heading * kAngleUnits) & 0xFFFF);
}

void human::HeadingStep(bool turn) {
    // The x difference comes first, so heading 0 faces +z. A target straight along +x gives π/2,
    // about 16384 units. Without `turn` only headingTarget changes and the model keeps its facing.
    headingTarget = std::atan2(lookTarget[0] - position[0], lookTarget[2] - position[2]);
    if (!turn) return;
    heading = headingTarget;
    TurnCore();
}

void human::PlayMotion(int32_t id, float blend, float speed) {
    if (core != nullptr && core->m_motion != nullptr) {
        Motion::HumanMotion* motion = core->m_motion;
        // The cross-fade is the onlooker's own length, whatever the motion's transition entry says.
        if (blend <= kMotionEpsilon) {
            // A blend this short switches at once, which also keeps the division below away from
            // zero. A blend of 8 gives a step of 0.125, and 16 gives 0.0625.
            motion->requestBlendStep = 0.0f;
            motion->ChangeMotion(id);
        } else {
            motion->requestBlendStep = 1.0f / blend;
            motion->RequestMotion(id);
        }
    }
    motionSpeed = speed;
    speedOverride = 1;
}

bool human::MotionOver(bool withEndFlag) const {
    const Motion::HumanMotion* motion = core != nullptr ? core->m_motion : nullptr;
    // No motion counts as finished, so a state that waits for the end cannot get stuck.
    if (motion == nullptr) return true;
    if (withEndFlag && (motion->mainStatus & kMotionEndFlag) != 0) return true;
    // A motion asked for and not yet started stands at its start frame.
    const bool pending = motion->pendingId != 0;
    const float frame = pending ? motion->requestedStartFrame : motion->current.frame;
    const Motion::ResourceManager* motions = MotionManager::Get();
    const int32_t index = Motion::BoneMotion::IndexOf(motion->GetMotionId());
    const float length = motions != nullptr ? motions->GetMotionLength(index) : 0.0f;
    // The small margin lets a frame that stands exactly on the length count as the end. With no
    // motion manager the length is 0 and the answer is true at once.
    return frame > length - kMotionEpsilon;
}

Motion::ILookSolver* human::HeadLook() const {
    return core != nullptr && core->m_motion != nullptr ? core->m_motion->lookSolvers[1] : nullptr;
}

int32_t human::CurrentMotionId() const {
    return core != nullptr && core->m_motion != nullptr ? core->m_motion->GetMotionId() : 0;
}

void human::StepMotion() {
    Motion::HumanMotion* motion = core != nullptr ? core->m_motion : nullptr;
    if (motion == nullptr) return;
    // A motion in the motion manager's list is stepped by the manager's pass once a frame; stepping it here
    // as well would play it twice. Only one the manager has no room for is stepped here.
    if (motion->registered) return;
    const float speed = motion->playSpeed;
    motion->UpdateMotion();
    // Put back so that this step leaves the playback speed as it found it.
    motion->playSpeed = speed;
}

void human::UpdateCore() {
    if (core == nullptr) return;
    // Placement puts the playback speed back to 1 after every frame: it is set again each frame.
    if (speedOverride != 0 && core->m_motion != nullptr) core->m_motion->SetPlaySpeed(motionSpeed);
    StepMotion();
    // Three bands: from 0.95 up the model draws normally, between the limits it gets a one-frame
    // alpha, and at 0.05 or below it is not drawn. An alpha of 0.5 fades it; 0.03 skips it.
    if (alpha < 0.95f) {
        if (alpha > 0.05f) {
            core->m_oneShotAlphaFlag = 1;
            core->m_oneShotAlpha = alpha;
        } else {
            core->RequestDrawSkip();
        }
    }
    core->UpdateFace();
}

void human_core::UpdateFace() {
    CHumanDraw* draw = m_humanDraw;
    if (draw == nullptr) return;
    // Gives all channels a falling speed first; the ones wanted this frame are then overridden
    // with rising speeds. Doing this later would wipe those out.
    draw->SetAllEffectChannelSpeeds(-1.0f / 32.0f);
    HumanMotionFace face;
    if (m_motion != nullptr && g_HumanMotionServices.faceState != nullptr) g_HumanMotionServices.faceState(m_motion, &face);
    // Face data in the motion wins over the random expressions. The two timers do not run down on
    // this path, so an expression interrupted by such a motion resumes afterwards.
    if (face.hasFaceData || (expressionTimer <= kMotionEpsilon && laughTimer <= kMotionEpsilon)) {
        if (m_motion != nullptr && g_HumanMotionServices.applyFacePattern != nullptr)
            g_HumanMotionServices.applyFacePattern(m_motion, draw);
    } else {
        // The timers follow scaled game time: at half speed a timer of 60 lasts 120 updates.
        const float step = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
        if (expressionTimer > kMotionEpsilon) {
            draw->SetEffectChannelSpeed(expression, 1.0f / 16.0f);
            expressionTimer -= step;
        }
        if (laughTimer > kMotionEpsilon) {
            draw->SetEffectChannelSpeed(kLaughChannel, 1.0f / 6.0f);
            laughTimer -= step;
        }
        // Set last, so when the chosen expression is channel 5 itself, it rises at 1/32 and not at
        // 1/16.
        draw->SetEffectChannelSpeed(kCalmChannel, 1.0f / 32.0f);
    }
    draw->UpdateEffectChannels();
}

// ---- the onlooker

human_audience::human_audience(const float* p, float x, int32_t k, int32_t value) : human(p, x, k, value) {
    const audience_kind& table = AudienceKind(kind);
    // Only kind 1 with a param of 140 or more takes the first point. The model is not moved here;
    // EnterHidden takes it home.
    const float* h = table.home[kind == 1 && param >= 140 ? 0 : 1];
    home[0] = h[0];
    home[1] = h[1];
    home[2] = h[2];
    home[3] = 0;
    headingTarget = -2.352f;
}

void human_audience::OnMessage(const task_event& message) {
    switch (message.id) {
    case 3:
    case 5: EnterState(2); break;
    case 6: EnterState(1); break;
    case 7: EnterState(3); break;
    default: break;
    }
}

// Entering the current state again restarts it. A number outside 1 to 3 is stored without any
// setup, and the next post-update turns it into hidden.
void human_audience::EnterState(int32_t s) {
    previousState = state;
    state = s;
    stateFrames = 0;
    if (s == 1) EnterHidden();
    else if (s == 2) EnterWatching();
    else if (s == 3) EnterGesture();
}

// Shared start of the three states. The model is used without a null test, so callers must check
// it first.
void human_audience::BeginEntry() {
    core->controlled = 1;
    if (Motion::HumanMotion* motion = core->m_motion) {
        // The onlooker stands where he is put: nothing pushes him about, but his feet keep to the floor.
        motion->collision.SetNoGravity(true);
        motion->collision.SetEnabled(false);
        motion->SetGroundCollision(true);
    }
    HeadingStep(false);
}

void human_audience::EnterHidden() {
    if (core == nullptr) return;
    BeginEntry();
    MoveCoreTo(home);
    heading = headingTarget;
    TurnCore();
    // Blend 0 cuts straight to the idle motion, as the model's drawing is skipped in this state.
    PlayMotion(AudienceKind(kind).idleMotion, 0, kMotionSpeed);
    if (CHumanDraw* draw = core->m_humanDraw) {
        EffectPulse& timer = draw->m_face.pulses[kFaceTimerPulse];
        timer.Restart();
        timer.Set(0, 4, 8, 24, 0.75f);
    }
}

void human_audience::EnterWatching() {
    if (core == nullptr) return;
    BeginEntry();
    PlayMotion(AudienceKind(kind).idleMotion, 16, kMotionSpeed);
    // Starts in the pause between looks, not in a look.
    lookTimer = 0;
    CalmChannel();
    laughCountdown = -1;
}

void human_audience::CalmChannel() {
    if (core != nullptr && core->m_humanDraw != nullptr) core->m_humanDraw->SetEffectChannelSpeed(kCalmChannel, 1.0f / 32.0f);
}

void human_audience::EnterGesture() {
    if (core == nullptr) return;
    BeginEntry();
    PlayMotion(AudienceKind(kind).gestures[Pick(Draw(), 17)], 8, kMotionSpeed);
    // Frees the head from the claw so that the gesture motion can move it.
    if (Motion::ILookSolver* head = HeadLook()) head->Release();
    static constexpr int32_t kExpressions[5] = {5, 9, 3, 10, 4};
    core->expression = kExpressions[Pick(Draw(), 5)];
    // From 30 for a draw of 0 to 150 for a draw of 32767.
    core->expressionTimer = 30.0f + 120.0f * float(Draw()) / 32767.0f;
    CalmChannel();
}

void human_audience::OnPostUpdate() {
    ++stateFrames;
    switch (state) {
    case 1:
        if (core != nullptr) core->RequestDrawSkip();
        break;
    case 2: WatchingStep(); break;
    case 3: GestureStep(); break;
    default: EnterState(1); break;
    }
    // Runs after the state step, so that a state or motion change made this frame reaches the
    // model in the same frame.
    UpdateCore();
}

void human_audience::GestureStep() {
    HeadingStep(true);
    if (!MotionOver(true)) return;
    const int32_t r = Draw();
    stateFrames = 0;
    // Chances are out of 32768: a value of 256 would mean 1 in 128. A failed draw goes back to
    // watching.
    EnterState(r < AudienceKind(kind).againChance ? 3 : 2);
}

// lookTimer holds the phase of a cycle. Above 0 a look is running and counts down; at 0 he pauses
// until a draw ends the pause; at -1 each frame has a 768 in 32768 chance, about 1 in 43, of
// starting the next look.
void human_audience::WatchingStep() {
    const audience_kind& table = AudienceKind(kind);
    HeadingStep(true);
    // While another motion is still current, the head is released and the timer stands still, so a
    // look does not lose time to it.
    if (CurrentMotionId() == table.idleMotion && lookTimer > 0) {
        // The head follows the claw while the look lasts.
        if (Motion::ILookSolver* head = HeadLook()) {
            head->SetTarget(lookPoint);
            core->m_motion->SetLookSolvers(true);
            core->SetMotionBlendValue(0, 1.0f);
        }
        --lookTimer;
    } else if (Motion::ILookSolver* head = HeadLook()) {
        head->Release();
    }
    if (lookTimer < 0) {
        if (Draw() < 768) {
            // A base of 60 with a spread of 120 gives 60 to 179 frames.
            lookTimer = table.lookBase + Pick(Draw(), table.lookSpread);
            int32_t expression;
            if (kind == 1) {
                expression = Draw() < 8192 ? 3 : 4;
                if (Draw() < 8192) laughCountdown = 5 + Pick(Draw(), 30);
            } else {
                const int32_t k = Pick(Draw(), 5);
                // One fifth gives 5, two fifths give 3 and two fifths give 4.
                expression = k == 0 ? 5 : (k <= 2 ? 3 : 4);
                if (Draw() < 4096) laughCountdown = 10 + Pick(Draw(), 60);
            }
            const float timer = 60.0f + 120.0f * float(Draw()) / 32767.0f;
            if (core != nullptr) {
                core->expression = expression;
                core->expressionTimer = timer;
            }
            CalmChannel();
        }
    } else if (lookTimer == 0) {
        if (Draw() < table.pauseEndChance) lookTimer = -1;
    }
    // The laugh starts once, on the step from 1 to 0; both 0 and -1 then mean none is due. A delay
    // of 5 therefore fires on the fifth frame, counting this one.
    if (laughCountdown > 0) {
        --laughCountdown;
        if (laughCountdown == 0) {
            const float laugh = 20.0f + 60.0f * float(Draw()) / 32767.0f;
            if (core != nullptr) core->laughTimer = laugh;
        }
    }
    // Kind 1 also changes expression outside the look cycle, on average once in 128 frames,
    // replacing one that is still running.
    if (kind == 1 && Draw() < 256) {
        const int32_t expression = Draw() < 8192 ? 3 : 4;
        const float timer = 60.0f + 120.0f * float(Draw()) / 32767.0f;
        if (core != nullptr) {
            core->expression = expression;
            core->expressionTimer = timer;
        }
    }
    if (MotionOver(false)) {
        // Going home before each replay of the idle motion undoes any drift from the last one.
        MoveCoreTo(home);
        PlayMotion(table.idleMotion, 8, kMotionSpeed);
    }
    // Comes last, so that the idle replay above cannot replace the gesture just begun. A running
    // look blocks it.
    if (lookTimer <= 0 && Draw() < table.watchGestureChance) EnterState(3);
}

}  // namespace mg_ufo
