/*
 * Sets up and moves the cameras of the batting game: a steered aiming view and shots of a ball, a
 * person, a target or the boards. An opening method creates the camera and picks its pose, in many
 * shots from the newest entry of the shared camera history so that a cut carries on the previous
 * movement; Update then eases it toward its goal and does nothing while cameras are held. Places
 * and target shapes are asked of a replaceable scene object. Balls and targets are not owned, so
 * Update looks them up in their owners' lists before using them.
 */
#include "src/minigame/18BattingCenter/batting_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/human.h"
#include "src/minigame/18BattingCenter/batting_ball.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_human.h"
#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/minigame/18BattingCenter/batting_target.h"
#include "src/motion/human_motion.h"
#include "src/sixaxis_slot.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"
#include "src/minigame/18BattingCenter/batting_frame.h"

namespace {

constexpr float kCamEpsilon = 1.1920929e-7f;
// These are radians: 25, 40 and 50 degrees.
constexpr float kCamFov25 = 0.43633235f;
constexpr float kCamFov40 = 0.69813174f;
constexpr float kCamFov50 = 0.8726647f;
// The screen's height over its width.
constexpr float kCamScreenRatio = 1080.0f / 1920.0f;

// The step of the balls' time-scale group, as the camera step is of the cameras'.
float CamStepOfBalls() {
    // A scaled delta of 1 gives 0.5 at game speeds 0 and 1, and 1.5 at speed 3. Without a manager
    // the result is the same 0.5.
    if (g_pActionManager == nullptr) return 0.5f;
    const uint32_t m = g_pActionManager->m_gameSpeed;
    return g_pActionManager->GetScaledDeltaTime(0) * (m >= 2 ? static_cast<float>(m) : 1.0f) * 0.5f;
}

float CamFraction() { return static_cast<float>(Random15()) / 32767.0f; }

MGBattingVec CamLoad(const float* p) { return {p[0], p[1], p[2], 0.0f}; }
MGBattingVec CamCross(const MGBattingVec& a, const MGBattingVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// The fallback is returned as given, not normalised. Some callers pass a zero vector and test for
// it to detect a direction that could not be formed.
MGBattingVec CamNormalise(const MGBattingVec& v, const MGBattingVec& fallback) {
    const float l = Length3(v);
    return l > kCamEpsilon ? v * (1.0f / l) : fallback;
}
MGBattingVec CamUp() { return {0.0f, 1.0f, 0.0f, 0.0f}; }
// Points are multiplied as row vectors, so the camera's world axes are the columns of the view
// matrix: 0 is right, 1 is up and 2 points backwards, away from what is looked at.
MGBattingVec CamColumn(const float* m, int32_t c) { return {m[c], m[4 + c], m[8 + c], 0.0f}; }
MGBattingVec CamToView(const float* v, const MGBattingVec& p) {
    return {p.x * v[0] + p.y * v[4] + p.z * v[8] + v[12], p.x * v[1] + p.y * v[5] + p.z * v[9] + v[13],
            p.x * v[2] + p.y * v[6] + p.z * v[10] + v[14], 0.0f};
}

void CamSetEye(CCameraBase& camera, const MGBattingVec& p) {
    const float e[3] = {p.x, p.y, p.z};
    camera.SetEye(e);
}
void CamSetLookAt(CCameraBase& camera, const MGBattingVec& p) {
    const float t[3] = {p.x, p.y, p.z};
    camera.SetTarget(t);
}
void CamSetUp(CCameraBase& camera, const MGBattingVec& u) {
    camera.m_up[0] = u.x, camera.m_up[1] = u.y, camera.m_up[2] = u.z, camera.m_up[3] = 0.0f;
}
MGBattingVec CamEye(const CCameraBase& camera) { return CamLoad(camera.m_eye); }
MGBattingVec CamLookAt(const CCameraBase& camera) { return CamLoad(camera.m_target); }

const MGCameraHistory* CamHistory() { return g_Batting.cameraHistory; }
MGBattingVec HistoryEye() { return CamHistory() != nullptr ? CamLoad(CamHistory()->Newest().eye) : MGBattingVec{}; }
MGBattingVec HistoryLookAt() {
    // Without a history the eye is the origin and this point lies one unit along -z, so the two
    // still give a direction.
    return CamHistory() != nullptr ? CamLoad(CamHistory()->Newest().lookAt) : MGBattingVec{0, 0, -1, 0};
}
MGBattingVec HistoryEyeVelocity() {
    float v[4] = {};
    if (CamHistory() != nullptr) CamHistory()->GetEyeVelocity(v);
    return CamLoad(v);
}
MGBattingVec HistoryLookAtVelocity() {
    float v[4] = {};
    if (CamHistory() != nullptr) CamHistory()->GetLookAtVelocity(v);
    return CamLoad(v);
}
// Column c of the newest entry's view; the world up without a history.
MGBattingVec HistoryViewColumn(int32_t c) {
    if (CamHistory() == nullptr) return c == 1 ? CamUp() : MGBattingVec{c == 0 ? 1.0f : 0.0f, 0, c == 2 ? 1.0f : 0.0f, 0};
    return CamColumn(CamHistory()->Newest().view, c);
}

// The segment test of the ground drops: the hit point raised by 0.1, or false.
bool CamGroundHit(const MGBattingVec& from, const MGBattingVec& to, MGBattingVec* out) {
    uint8_t hit = 0;
    const Brix::vec4 r = CheckLineCollision(&hit, Brix::vec4{from.x, from.y, from.z, 0.0f},
                                            Brix::vec4{to.x, to.y, to.z, 0.0f}, kMGCameraClipMask, nullptr);
    // A miss leaves out as it was. Callers fill it beforehand with the point they want when
    // nothing is hit.
    if (hit == 0) return false;
    *out = MGBattingVec{r.x, r.y + 0.1f, r.z, 0.0f};
    return true;
}

MGBattingVec CamClip(const MGBattingVec& from, const MGBattingVec& to) {
    const float f[3] = {from.x, from.y, from.z}, t[3] = {to.x, to.y, to.z};
    float out[3];
    ClipCameraPoint(out, f, t);
    return {out[0], out[1], out[2], 0.0f};
}

// The pointer is compared but not dereferenced, so a ball that has already been deleted can be
// asked about.
bool CamBallAlive(const MGBattingBall* ball) {
    if (ball == nullptr || g_Batting.balls == nullptr) return false;
    for (const MGBattingBall* b = g_Batting.balls->FindFirstAny(); b != nullptr; b = b->next)
        if (b == ball) return true;
    return false;
}

bool CamTargetAlive(const MGBattingTarget* target) {
    if (target == nullptr || g_Batting.field == nullptr) return false;
    for (const auto& t : g_Batting.field->targets)
        if (t.get() == target) return true;
    return false;
}

// ---- the game's own places and target geometry: the stage frames and the targets' own shapes.
const MGBattingCamScene g_BattingCamOwnScene;
// Null selects the game's own scene above.
const MGBattingCamScene* g_BattingCamScene = nullptr;

}  // namespace

bool MGBattingCamScene::Booth(int32_t booth, MGBattingCamFrame* out) const {
    const MGBattingFrame* f = GetBoothFrame(booth);
    if (f == nullptr) return false;
    out->x = f->x, out->y = f->y, out->z = f->z, out->position = f->position;
    return true;
}

bool MGBattingCamScene::ScreenPosition(MGBattingVec* out) const {
    const MGBattingFrame* f = GetPitcherFrame();
    if (f == nullptr) return false;
    *out = f->position;
    return true;
}

MGBattingVec MGBattingCamScene::Centre(const MGBattingTarget& target) const { return target.Centre(); }

int32_t MGBattingCamScene::Corners(const MGBattingTarget& target, MGBattingVec* out) const {
    // Callers provide room for eight corners, and the clamp to two rectangles keeps the writes
    // inside it.
    const int32_t rects = std::clamp(static_cast<int32_t>(target.rectCount), 0, 2);
    for (int32_t r = 0; r < rects; ++r)
        for (int32_t c = 0; c < 4; ++c) out[4 * r + c] = target.WorldCorner(r, c);
    return 4 * rects;
}

bool MGBattingCamScene::Box(const MGBattingTarget& target, MGBattingVec* min, MGBattingVec* max) const {
    target.WorldBounds(min, max);
    return true;
}

const MGBattingCamScene& BattingCamScene() { return g_BattingCamScene != nullptr ? *g_BattingCamScene : g_BattingCamOwnScene; }

// Hands back the previous setting so that a caller can restore it; null returns to the own scene.
// The object is not copied and must outlive its use here.
const MGBattingCamScene* SetBattingCamScene(const MGBattingCamScene* scene) {
    const MGBattingCamScene* old = g_BattingCamScene;
    g_BattingCamScene = scene;
    return old;
}

MGBattingVec BattingBoothHead(const MGBattingCamFrame& booth) { return booth.position + booth.y * 1.2f; }

MGBattingVec BattingBoothAim(const MGBattingCamFrame& booth) {
    // With unit axes the aim leans about 5.7 degrees toward the booth's x axis and about 2.9
    // degrees upwards from its z axis.
    return CamNormalise(booth.z + booth.x * 0.1f + booth.y * 0.05f, MGBattingVec{0, 0, 1, 0});
}

void BattingLookAtView(float* view, const MGBattingVec& eye, const MGBattingVec& at, const MGBattingVec& up) {
    const MGBattingVec b = CamNormalise(eye - at, MGBattingVec{0, 0, 1, 0});
    // When up runs along the line of sight the cross product vanishes and there is no right axis.
    // World z then stands in for up, and if that is parallel too, world x becomes the right axis.
    MGBattingVec r = CamNormalise(CamCross(up, b), MGBattingVec{});
    if (Length3(r) == 0.0f) r = CamNormalise(CamCross(MGBattingVec{0, 0, 1, 0}, b), MGBattingVec{1, 0, 0, 0});
    const MGBattingVec u = CamCross(b, r);
    const MGBattingVec axes[3] = {r, u, b};
    for (int32_t c = 0; c < 3; ++c) {
        view[c] = axes[c].x, view[4 + c] = axes[c].y, view[8 + c] = axes[c].z;
        // The eye has to land on the view's origin, so the translation is the negated eye measured
        // along each axis.
        view[12 + c] = -Dot3(eye, axes[c]);
    }
    view[3] = view[7] = view[11] = 0.0f;
    view[15] = 1.0f;
}

int32_t BattingRectToView(const MGBattingTarget& target, int32_t rect, const float* view, MGBattingVec* out) {
    MGBattingVec corners[8];
    const int32_t n = BattingCamScene().Corners(target, corners);
    // A rectangle the target does not have gives 0 corners, so callers can loop over both indices
    // without asking for the count first.
    if (rect < 0 || 4 * rect + 4 > n) return 0;
    for (int32_t c = 0; c < 4; ++c) out[c] = CamToView(view, corners[4 * rect + c]);
    return 4;
}

// ---- the targeting camera

MGBattingCamTargeting* MGBattingCamTargeting::Create() { return MGCreateCamera<MGBattingCamTargeting>(); }

MGBattingCamTargeting::MGBattingCamTargeting() {
    CamSetEye(*this, HistoryEye());
    CamSetLookAt(*this, HistoryLookAt());
    // The offset is worked out at once from booth 0, so an aim ray asked for before the first
    // Update already points at the targets.
    MGBattingCamFrame frame;
    if (!BattingCamScene().Booth(0, &frame)) return;
    const MGBattingVec h = BattingBoothHead(frame);
    float view[16];
    BattingLookAtView(view, h, h + BattingBoothAim(frame), CamUp());
    UpdateAimOffset(view);
}

void MGBattingCamTargeting::UpdateAimOffset(const float* view) {
    const MGBattingCamScene& scene = BattingCamScene();
    const MGBattingField* field = g_Batting.field;
    // Both bounds start inside out so that the first corner replaces them. They mean nothing until
    // a corner was counted, which is why the count is tested before the centre is taken.
    MGBattingVec lo{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 0}, hi{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 0};
    int32_t corners = 0;
    if (field != nullptr) {
        for (const auto& t : field->targets) {
            // Targets numbered -2 and -3 do not pull the aim.
            if (t == nullptr || t->number == -2 || t->number == -3) continue;
            for (int32_t r = 0; r < 2; ++r) {
                MGBattingVec v[4];
                const int32_t n = BattingRectToView(*t, r, view, v);
                for (int32_t i = 0; i < n; ++i, ++corners) {
                    lo.x = std::min(lo.x, v[i].x), lo.y = std::min(lo.y, v[i].y), lo.z = std::min(lo.z, v[i].z);
                    hi.x = std::max(hi.x, v[i].x), hi.y = std::max(hi.y, v[i].y), hi.z = std::max(hi.z, v[i].z);
                }
            }
        }
    }
    MGBattingVec c;
    if (corners == 0) {
        // No targets on the wall (or none with a shape): aim at the pitching screen.
        MGBattingVec screen;
        if (!scene.ScreenPosition(&screen)) {
            aimX = aimY = 0.0f;
            return;
        }
        c = CamToView(view, screen);
    } else {
        c = (lo + hi) * 0.5f;
    }
    // The centre is projected onto the plane one unit ahead: (1, 0.5, -10) gives 0.1 and 0.05. A
    // centre level with the eye or behind it has no such projection, so the aim goes straight
    // ahead.
    if (c.z < -kCamEpsilon) {
        aimX = c.x / -c.z;
        aimY = c.y / -c.z;
    } else {
        aimX = aimY = 0.0f;
    }
}

// The pad is read first, the mouse overwrites it while keyboard and mouse are active, and the
// vertical flip comes last so that it acts on whichever device supplied the value. The flip needs
// a pad state even for the mouse.
void MGBattingCamTargeting::ReadSteering(float* h, float* v) {
    *h = *v = 0.0f;
    const PadButtonState* state = g_Batting.pad != nullptr ? g_Batting.pad->GetInputState() : nullptr;
    if (state != nullptr) {
        // Axes the reader has switched off read as 0, and no reader means no restriction. The
        // factor 1.5 reaches full steering at two thirds of the stick's travel.
        const uint32_t axes = state->reader != nullptr ? state->reader->axes : 0xFFu;
        *h = (axes & 1u) != 0 ? std::clamp(-1.5f * state->left_x, -1.0f, 1.0f) : 0.0f;
        *v = (axes & 2u) != 0 ? std::clamp(1.5f * state->left_y, -1.0f, 1.0f) : 0.0f;
    }
    const InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && IsKeyboardMouseActive()) {
        // The cursor is measured from (640, 360): x = 0 gives +1, x = 640 gives 0 and x = 1280
        // gives -1. There is no clamp on this branch.
        const MousePoint at = mouse->Cursor();
        *h = (640.0f - static_cast<float>(at.x)) / 640.0f;
        *v = (static_cast<float>(at.y) - 360.0f) / 360.0f;
    }
    if (state != nullptr) {
        const uint32_t enabled = state->reader != nullptr ? static_cast<uint32_t>(state->reader->buttons) : 0xFFFFFFFFu;
        if ((state->pressed & enabled & (1u << 7)) != 0) *v = -*v;
    }
}

void MGBattingCamTargeting::Update() {
    if (MGCameraHeld()) return;
    MGBattingCamFrame frame;
    if (!BattingCamScene().Booth(booth, &frame)) return;
    const MGBattingVec h = BattingBoothHead(frame);
    const MGBattingVec n = BattingBoothAim(frame);
    float view[16];
    BattingLookAtView(view, h, h + n, CamUp());
    // The offset comes from the booth's fixed view, not from the steered eye, so steering does not
    // feed back into it.
    UpdateAimOffset(view);
    const MGBattingVec right = CamColumn(view, 0), up = CamColumn(view, 1), back = CamColumn(view, 2);
    float sh = 0.0f, sv = 0.0f;
    ReadSteering(&sh, &sv);
    // The eye swings around the head, which stays the look-at point, so moving it to the left
    // turns the view to the right; hence the negated horizontal input. Centred steering puts it
    // 1.65 behind the head, and full steering adds 0.792 sideways and 0.33 in height.
    const MGBattingVec goal = h + right * (0.792f * sh) + up * (0.33f * sv) + back * 1.65f;
    const MGBattingVec eye = CamEye(*this);
    // A fifth of the gap is closed per call whatever the frame step, so about a third is left
    // after five calls.
    CamSetEye(*this, eye + (goal - eye) * 0.2f);
    CamSetLookAt(*this, h);
    CamSetUp(*this, CamUp());
}

void MGBattingCamTargeting::GetAimRay(MGBattingVec* point, MGBattingVec* direction) const {
    MGBattingCamFrame frame;
    const bool hasBooth = BattingCamScene().Booth(booth, &frame);
    // While another camera is shown, this one's pose says nothing about what the player sees, so
    // the ray comes from the booth itself.
    if (!IsCurrent()) {
        *point = hasBooth ? BattingBoothHead(frame) : CamLoad(m_target);
        *direction = hasBooth ? BattingBoothAim(frame) : CamNormalise(CamLookAt(*this) - CamEye(*this), MGBattingVec{0, 0, -1, 0});
        return;
    }
    float view[16];
    BattingLookAtView(view, CamEye(*this), CamLookAt(*this), CamLoad(m_up));
    // The ray is one unit deep along the view, not of unit length. Scaling it by 1.65 therefore
    // puts the point at depth 1.65, the eye's resting distance from the head, however far the aim
    // is off centre.
    const MGBattingVec ray = CamColumn(view, 0) * aimX + CamColumn(view, 1) * aimY - CamColumn(view, 2);
    *direction = CamNormalise(ray, MGBattingVec{0, 0, -1, 0});
    *point = CamEye(*this) + ray * 1.65f;
}

void MGBattingCamTargeting::ResetToBooth(int32_t b) {
    booth = b;
    MGBattingCamFrame frame;
    if (!BattingCamScene().Booth(booth, &frame)) return;
    const MGBattingVec h = BattingBoothHead(frame);
    const MGBattingVec e = h - BattingBoothAim(frame) * 1.65f;
    const MGBattingVec de = e - CamEye(*this), dh = h - CamLookAt(*this);
    // Squared lengths are compared, so the camera jumps when either point is more than one unit
    // away. Smaller differences are left to the easing in Update.
    if (Dot3(de, de) > 1.0f || Dot3(dh, dh) > 1.0f) {
        CamSetEye(*this, e);
        CamSetLookAt(*this, h);
    }
}

// ---- the ball camera

MGBattingCamBallTrace* MGBattingCamBallTrace::Open(int32_t mode, MGBattingBall* ball) {
    MGBattingCamBallTrace* cam = MGCreateCamera<MGBattingCamBallTrace>();
    if (cam == nullptr) return nullptr;
    cam->ball = ball;
    cam->SetFov(CamHistory() != nullptr ? CamHistory()->Newest().fov : kCamFov50);
    // Carries on the previous shot unchanged, including its speeds. This is also the way out
    // without a ball, because the other modes need its path.
    if (mode == 0 || ball == nullptr) {
        cam->eyeVelocity = HistoryEyeVelocity();
        cam->lookAtVelocity = HistoryLookAtVelocity();
        CamSetEye(*cam, HistoryEye());
        CamSetLookAt(*cam, HistoryLookAt());
        CamSetUp(*cam, HistoryViewColumn(1));
        return cam;
    }
    const MGBattingVec b = ball->position;
    const MGBattingVec c = ball->path.P1;
    // A horizontal direction square to the line toward P1. A vertical line has none, so world x is
    // used.
    const MGBattingVec m = CamNormalise(CamCross(c - b, CamUp()), MGBattingVec{1, 0, 0, 0});
    float g, d, k;
    if (mode == 1) {
        // Mode 1 stands 10 to 70% of the way toward P1 and 1 to 2 units aside, with a view that
        // starts at 50 to 100% of the ball's speed.
        g = 0.1f + 0.6f * CamFraction();
        d = 1.0f + CamFraction();
        k = 0.5f + 0.5f * CamFraction();
    } else {
        // The other modes stay close: up to 10% behind the ball, 0.1 to 0.2 aside, and a view that
        // starts at 90 to 100% of its speed.
        g = -0.1f * CamFraction();
        d = 0.1f + 0.1f * CamFraction();
        k = 0.9f + 0.1f * CamFraction();
    }
    // The camera stays on the side of the path where the previous eye was.
    const float side = Dot3(m, b - HistoryEye()) > 0.0f ? -d : d;
    MGBattingVec e = b * (1.0f - g) + c * g + m * side;
    cam->eyeVelocity = MGBattingVec{};
    if (mode == 2) {
        e.y -= d;
    } else {
        const float left = ball->path.T - ball->t;
        // The eye drifts toward the ball by a random share of the gap, spread over the steps left.
        // With 0.5 seconds left that is at most 1/15 of the gap per step. A path that is nearly
        // over leaves the drift at zero instead of dividing by almost nothing.
        if (left > kCamEpsilon) cam->eyeVelocity = (b - e) * (CamFraction() / (30.0f * left));
    }
    CamSetEye(*cam, e);
    CamSetLookAt(*cam, b);
    CamSetUp(*cam, CamUp());
    cam->lookAtVelocity = ball->path.VelocityAt(ball->t) * (k / 30.0f);
    return cam;
}

void MGBattingCamBallTrace::Update() {
    if (MGCameraHeld()) return;
    // A ball the list has let go of is followed no further.
    if (!CamBallAlive(ball)) ball = nullptr;
    const float s = MGCameraStep();
    MGBattingVec eye = CamEye(*this);
    if (ball != nullptr) {
        const MGBattingVec toBall = ball->position - eye;
        // Beyond 5 units (25 squared) the view narrows to 25 degrees so that a distant ball stays
        // readable; nearer, it widens to 50.
        SetFov(MGSmooth(GetFov(), Dot3(toBall, toBall) > 25.0f ? kCamFov25 : kCamFov50, 0.8f, s));
    }
    float e[4] = {eye.x, eye.y, eye.z, 0.0f}, ev[4] = {eyeVelocity.x, eyeVelocity.y, eyeVelocity.z, 0.0f};
    MGDecayVelocity(e, ev, s);
    eyeVelocity = CamLoad(ev);
    CamSetEye(*this, CamLoad(e));
    MGBattingVec look = CamLookAt(*this);
    if (ball != nullptr) {
        const float s0 = CamStepOfBalls();
        // Looks three ball steps ahead of the ball. The lead uses the balls' own time scale, which
        // can differ from the camera step s.
        const MGBattingVec lead = ball->position + ball->velocity * (3.0f * s0);
        const MGBattingVec goal = (lead - look) * 0.2f;
        float lv[4] = {lookAtVelocity.x, lookAtVelocity.y, lookAtVelocity.z, 0.0f};
        const float g[4] = {goal.x, goal.y, goal.z, 0.0f};
        // The speed is smoothed, not the point, so the view gathers pace toward the ball instead
        // of jerking when its course changes.
        MGSmooth3(lv, g, 0.8f, s);
        lookAtVelocity = CamLoad(lv);
    }
    // Also runs without a ball: the look-at point then drifts on at its last speed.
    CamSetLookAt(*this, look + lookAtVelocity * s);
}

// ---- the human camera

namespace {

struct BattingFocusRow {
    uint32_t bone;
    float offset[3];
};
// Rows are bones with an offset in the bone's own frame, and the mean of a set's three points is
// what the camera looks at.
constexpr BattingFocusRow kBattingFocusSets[4][3] = {
    {{12, {0, 0, 0}}, {51, {0, 0, 0}}, {68, {0, 0.8f, 0}}},
    {{12, {0, 0, 0.5f}}, {50, {0, 0, 0}}, {27, {0, 0, 0}}},
    {{12, {0, 0, 0}}, {51, {0, 0, 0}}, {68, {0, 0.2f, 0}}},
    {{12, {0, 0, 0.5f}}, {51, {0, 0, 0}}, {28, {0, 0, 0}}},
};

// The subject's world matrix (rows X, Y, Z, position); the identity at the human's position without one.
void HumanWorld(const MGBattingHuman& subject, float* m) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
    if (subject.human != nullptr && subject.human->m_motion != nullptr) {
        if (const float* w = subject.human->m_motion->GetWorldMatrix()) {
            std::memcpy(m, w, 16 * sizeof(float));
            return;
        }
    }
    const MGBattingVec p = subject.GetPosition();
    m[12] = p.x, m[13] = p.y, m[14] = p.z;
}

MGBattingVec HumanRow(const float* m, int32_t r) { return {m[4 * r], m[4 * r + 1], m[4 * r + 2], 0.0f}; }

}  // namespace

MGBattingVec BattingFocusPoint(const MGBattingHuman& subject, int32_t focusSet) {
    // The clamp turns an unknown set into the nearest existing one instead of reading past the
    // table.
    const BattingFocusRow* rows = kBattingFocusSets[std::clamp(focusSet, 0, 3)];
    Motion::HumanMotion* motion = subject.human != nullptr ? subject.human->m_motion : nullptr;
    vqd::cmm_matrix_stack* stack = motion != nullptr ? vqd::cgs_thread_matrix_stack() : nullptr;
    MGBattingVec sum;
    // The push saves the current top, because loading a bone writes its matrix there. The pop
    // below must stay paired with it, or the thread's stack keeps growing.
    if (stack != nullptr && stack->push()) {
        for (int32_t i = 0; i < 3; ++i) {
            motion->LoadBoneMatrix(rows[i].bone);
            const float* m = stack->top;
            const float* o = rows[i].offset;
            sum = sum + MGBattingVec{o[0] * m[0] + o[1] * m[4] + o[2] * m[8] + m[12], o[0] * m[1] + o[1] * m[5] + o[2] * m[9] + m[13],
                                     o[0] * m[2] + o[1] * m[6] + o[2] * m[10] + m[14], 0.0f};
        }
        stack->pop();
        return sum * (1.0f / 3.0f);
    }
    // A human without a pose: its own frame at its position stands for every bone.
    float w[16];
    // A failed push ends up here as well. With set 0 the offsets average to 0.8 / 3, about 0.27
    // along the human's y axis above its position.
    HumanWorld(subject, w);
    for (int32_t i = 0; i < 3; ++i) {
        const float* o = rows[i].offset;
        sum = sum + HumanRow(w, 3) + HumanRow(w, 0) * o[0] + HumanRow(w, 1) * o[1] + HumanRow(w, 2) * o[2];
    }
    return sum * (1.0f / 3.0f);
}

MGBattingCamHuman* MGBattingCamHuman::Open(const MGBattingCamHumanShot& shot) {
    if (shot.human == nullptr) return nullptr;
    MGBattingCamHuman* cam = MGCreateCamera<MGBattingCamHuman>();
    if (cam == nullptr) return nullptr;
    cam->human = shot.human;
    cam->focusSet = shot.focusSet;
    cam->followRate = shot.followRate;
    cam->SetFov(CamHistory() != nullptr ? CamHistory()->Newest().fov : kCamFov50);
    const MGBattingVec f = BattingFocusPoint(*shot.human, shot.focusSet);
    const MGBattingVec e0 = HistoryEye(), a0 = HistoryLookAt();
    cam->eyeVelocity = HistoryEyeVelocity();
    float w[16];
    HumanWorld(*shot.human, w);
    MGBattingVec e = e0;
    // Cleared for an unlisted placement, which keeps the previous eye and its speed and skips the
    // clipping.
    bool clip = true;
    switch (shot.placement) {
        case 1: {
            const float r = 1.5f + CamFraction();
            // Drawing into locals fixes the order in which random numbers are used up, independent
            // of the order in which the formula below needs them.
            const float u2 = CamFraction(), u3 = CamFraction(), u4 = CamFraction();
            MGBattingVec dir = MGBattingVec{u3 - 0.5f, 0.0f, u2 - 0.5f, 0.0f};
            dir = Length3(dir) > kCamEpsilon ? dir * (r / Length3(dir)) : MGBattingVec{0, 0, r, 0};
            // The height is added after the horizontal part was scaled to r, so the true distance
            // can exceed r. With r = 2 the height is within 1 of the focus and the eye at most
            // about 2.24 away.
            dir.y = (u4 - 0.5f) * r;
            e = f + dir;
            break;
        }
        case 2: {
            const float r = 0.8f + CamFraction();
            const float u2 = CamFraction(), u3 = CamFraction(), u4 = CamFraction();
            // Subtracting the human's X axis pulls the random direction to its negative X side,
            // while the random part of up to 0.8 per axis varies the angle.
            MGBattingVec dir = MGBattingVec{(u3 - 0.5f) * 1.6f, 0.0f, (u2 - 0.5f) * 1.6f, 0.0f} - HumanRow(w, 0);
            dir = Length3(dir) > kCamEpsilon ? dir * (r / Length3(dir)) : MGBattingVec{0, 0, r, 0};
            dir.y = (u4 - 0.5f) * r;
            e = f + dir;
            break;
        }
        case 3: {
            const MGBattingVec x = HistoryViewColumn(0);
            const MGBattingVec d = f - e0;
            // Crosses to the far side of the focus but keeps the sideways offset. An eye 1 to the
            // left and 3 in front of the focus ends up 1 to the left and 3 beyond it.
            e = f + d - x * (2.0f * Dot3(d, x));
            break;
        }
        case 4:
        case 5: {
            const float r = 1.0f + CamFraction();
            MGBattingVec side = HumanRow(w, 0);
            // Half of the shots take the other side of the human.
            if (CamFraction() < 0.5f) side = side * -1.0f;
            const float u3 = CamFraction(), u4 = CamFraction();
            MGBattingVec dir = side + HumanRow(w, 2) * ((u3 - 0.5f) * 4.0f);
            dir = Length3(dir) > kCamEpsilon ? dir * (r / Length3(dir)) : MGBattingVec{0, 0, r, 0};
            // Sets the lowest height: placement 4 ranges from -0.25r to 0.5r, placement 5 from
            // 0.25r to 0.5r and so stays above the focus.
            const float a = shot.placement == 5 ? 0.25f * r : -0.25f * r;
            dir.y = u4 * (0.5f * r - a) + a;
            e = f + dir;
            break;
        }
        case 6: {
            const float r = 1.0f + 1.5f * CamFraction();
            const MGBattingVec u = CamNormalise(f - shot.reference, MGBattingVec{0, 0, 1, 0});
            const MGBattingVec q0 = e0 - f;
            MGBattingVec q = q0 - MGBattingVec{q0.x * u.x, q0.y * u.y, q0.z * u.z, 0.0f};
            q = CamNormalise(q, q);
            const MGBattingVec o = f + q * 0.5f;
            // Backs away from the reference through a point half a unit beside the focus, which
            // puts the focus off centre in front of the reference.
            e = o + CamNormalise(o - shot.reference, MGBattingVec{0, 0, 1, 0}) * r;
            MGBattingVec fe = e - f;
            // Keeps the eye at least one unit from the focus.
            if (Length3(fe) < 1.0f) e = f + CamNormalise(fe, MGBattingVec{0, 0, 1, 0}), fe = e - f;
            const float len = Length3(fe);
            // 0.34202 is the sine of 20 degrees. A steeper view from below is raised: at distance
            // 2 the eye may be 0.684 under the focus.
            if (len > kCamEpsilon && fe.y / len < -0.34202015f) e.y = f.y - 0.34202015f * len;
            if (e.y < f.y) {
                const float hx = e.x - f.x, hz = e.z - f.z, hl = std::sqrt(hx * hx + hz * hz);
                // From below, the eye also keeps 0.8 of horizontal distance, or it would look
                // almost straight up. Directly underneath there is no direction to stretch, so it
                // moves along z.
                if (hl < 0.8f) {
                    if (hl > 0.0f) e.x = f.x + hx * (0.8f / hl), e.z = f.z + hz * (0.8f / hl);
                    else e.z = f.z + 0.8f;
                }
            }
            break;
        }
        default: clip = false; break;
    }
    if (clip) e = CamClip(f, e);
    // The mirrored shot glides forward along the previous line of sight, since column 2 points
    // backwards. The other newly placed eyes start at rest.
    if (shot.placement == 3) cam->eyeVelocity = HistoryViewColumn(2) * -0.13333334f;
    else if (clip) cam->eyeVelocity = MGBattingVec{};
    CamSetEye(*cam, e);
    // Either cuts straight to the focus or starts from the previous look-at point and lets Update
    // bring it over.
    CamSetLookAt(*cam, shot.lookAtFocus == 1 ? f : a0);
    CamSetUp(*cam, CamUp());
    return cam;
}

void MGBattingCamHuman::Update() {
    if (MGCameraHeld()) return;
    const float s = MGCameraStep();
    // The human is tested for null but not looked up in a list, so the pointer has to stay valid
    // while this camera updates.
    if (human != nullptr) {
        const MGBattingVec f = BattingFocusPoint(*human, focusSet);
        float look[4] = {m_target[0], m_target[1], m_target[2], 0.0f};
        const float g[4] = {f.x, f.y, f.z, 0.0f};
        MGSmooth3(look, g, 1.0f - followRate, s);
        SetTarget(look);
    }
    float e[4] = {m_eye[0], m_eye[1], m_eye[2], 0.0f}, ev[4] = {eyeVelocity.x, eyeVelocity.y, eyeVelocity.z, 0.0f};
    MGDecayVelocity(e, ev, s);
    eyeVelocity = CamLoad(ev);
    SetEye(e);
}

// ---- the target cameras

MGBattingCamTarget* MGBattingCamTarget::Open(MGBattingTarget* target, const MGBattingVec& start) {
    if (target == nullptr) return nullptr;
    MGBattingCamTarget* cam = MGCreateCamera<MGBattingCamTarget>();
    if (cam == nullptr) return nullptr;
    cam->target = target;
    // Holds back the zoom in Update for 18 camera steps.
    cam->delay = 18.0f;
    cam->followRate = 0.1f + 0.2f * CamFraction();
    const MGBattingVec c = BattingCamScene().Centre(*target);
    // A random point 5 to 80% of the way from the start to the target, which is then dropped to
    // the ground.
    const MGBattingVec g = start + (c - start) * (0.05f + 0.75f * CamFraction());
    MGBattingVec ground = g - CamUp() * 16.0f;
    // The search begins 0.1 below the point and reaches 16.1 below it. A hit comes back raised by
    // 0.1, so the eye stands 1.7 above the surface; a miss leaves it 14.4 below the chosen point.
    CamGroundHit(g - CamUp() * 0.1f, g - CamUp() * 16.1f, &ground);
    CamSetEye(*cam, ground + CamUp() * 1.6f);
    CamSetLookAt(*cam, c);
    CamSetUp(*cam, CamUp());
    cam->SetFov(CamHistory() != nullptr ? CamHistory()->Newest().fov : kCamFov50);
    return cam;
}

void MGBattingCamTarget::Update() {
    if (MGCameraHeld()) return;
    const float s = MGCameraStep();
    // Once the target is gone the look-at point stays put, but the delay and the zoom carry on.
    if (CamTargetAlive(target)) {
        const MGBattingVec c = BattingCamScene().Centre(*target);
        float look[4] = {m_target[0], m_target[1], m_target[2], 0.0f};
        const float g[4] = {c.x, c.y, c.z, 0.0f};
        MGSmooth3(look, g, 1.0f - followRate, s);
        SetTarget(look);
    }
    if (delay > 0.0f) delay -= s;
    else SetFov(MGSmooth(GetFov(), kCamFov25, 0.8f, s));
}

MGBattingCamTargetHit* MGBattingCamTargetHit::Open(MGBattingTarget* target) {
    MGBattingCamTargetHit* cam = MGCreateCamera<MGBattingCamTargetHit>();
    if (cam == nullptr) return nullptr;
    // Null is accepted: Update then finds no living target and lets the view drift on.
    cam->target = target;
    CamSetEye(*cam, HistoryEye());
    CamSetLookAt(*cam, HistoryLookAt());
    CamSetUp(*cam, HistoryViewColumn(1));
    cam->SetFov(CamHistory() != nullptr ? CamHistory()->Newest().fov : kCamFov50);
    cam->eyeVelocity = HistoryEyeVelocity();
    cam->lookAtVelocity = HistoryLookAtVelocity();
    return cam;
}

void MGBattingCamTargetHit::Update() {
    if (MGCameraHeld()) return;
    const float s = MGCameraStep();
    float e[4] = {m_eye[0], m_eye[1], m_eye[2], 0.0f}, ev[4] = {eyeVelocity.x, eyeVelocity.y, eyeVelocity.z, 0.0f};
    MGDecayVelocity(e, ev, s);
    eyeVelocity = CamLoad(ev);
    SetEye(e);
    const MGBattingVec look = CamLookAt(*this);
    if (CamTargetAlive(target)) {
        const MGBattingVec goal = (BattingCamScene().Centre(*target) - look) * 0.2f;
        float lv[4] = {lookAtVelocity.x, lookAtVelocity.y, lookAtVelocity.z, 0.0f};
        const float g[4] = {goal.x, goal.y, goal.z, 0.0f};
        // Same steering as in the ball camera, but with 0.9 in place of 0.8 as the smoothing
        // value.
        MGSmooth3(lv, g, 0.9f, s);
        lookAtVelocity = CamLoad(lv);
    }
    CamSetLookAt(*this, look + lookAtVelocity * s);
    SetFov(MGSmooth(GetFov(), kCamFov50, 0.8f, s));
}

// ---- the board cameras

void MGBattingCamBoard::Frame(const int32_t* classes, int32_t classCount) {
    const MGBattingCamScene& scene = BattingCamScene();
    const MGBattingVec a = HistoryEye();
    MGBattingCamFrame booth;
    const MGBattingVec pb = scene.Booth(0, &booth) ? booth.position : a;
    // Stands 50 to 90% of the way from the previous eye to booth 0.
    const MGBattingVec p = a + (pb - a) * (0.5f + 0.4f * CamFraction());
    const float u2 = CamFraction(), u3 = CamFraction();
    // Tips the up vector by at most 0.1 on x and on z, about 8 degrees at the extreme, so the
    // picture is slightly rolled.
    const MGBattingVec w = CamNormalise(MGBattingVec{(u3 - 0.5f) * 0.2f, 1.0f, (u2 - 0.5f) * 0.2f, 0.0f}, CamUp());
    MGBattingVec lo, hi;
    bool any = false;
    const MGBattingField* field = g_Batting.field;
    if (field != nullptr) {
        for (int32_t k = 0; k < classCount; ++k)
            for (const auto& t : field->targets) {
                if (t == nullptr || t->Class() != classes[k]) continue;
                MGBattingVec tl, th;
                if (!scene.Box(*t, &tl, &th)) continue;
                // The first box replaces the unset bounds; later boxes widen them.
                if (!any) lo = tl, hi = th, any = true;
                lo.x = std::min(lo.x, tl.x), lo.y = std::min(lo.y, tl.y), lo.z = std::min(lo.z, tl.z);
                hi.x = std::max(hi.x, th.x), hi.y = std::max(hi.y, th.y), hi.z = std::max(hi.z, th.z);
            }
    }
    // Without a framed target the shot looks from its point at booth 0 with the default field of view.
    const MGBattingVec c = any ? (lo + hi) * 0.5f : pb + BattingBoothAim(booth) * 10.0f;
    float view[16];
    // The boxes must be gathered first: their centre fixes the view, and only in that view can the
    // second pass measure how wide the targets spread.
    BattingLookAtView(view, p, c, w);
    float ax = 0.0f, by = 0.0f;
    bool inFront = false;
    if (field != nullptr) {
        for (int32_t k = 0; k < classCount; ++k)
            for (const auto& t : field->targets) {
                if (t == nullptr || t->Class() != classes[k]) continue;
                for (int32_t r = 0; r < 2; ++r) {
                    MGBattingVec v[4];
                    const int32_t n = BattingRectToView(*t, r, view, v);
                    for (int32_t i = 0; i < n; ++i) {
                        // A corner beside or behind the eye has no usable x / z and would spoil
                        // the maximum.
                        if (!(v[i].z < -kCamEpsilon)) continue;
                        inFront = true;
                        ax = std::max(ax, std::fabs(v[i].x / v[i].z));
                        by = std::max(by, std::fabs(v[i].y / v[i].z));
                    }
                }
            }
    }
    // The angle is vertical, so the horizontal spread is scaled by 0.5625 before comparing. With
    // ax = 0.8 and by = 0.3 the values are 0.45 and 0.3, giving about 48 degrees.
    goalFov = inFront ? 2.0f * std::atan(std::max(kCamScreenRatio * ax, by)) : kCamFov40;
    eyeGoal = p;
    lookAtGoal = c;
    CamSetEye(*this, p);
    CamSetLookAt(*this, c);
    CamSetUp(*this, w);
    // Starts at a quarter of the final angle and opens up in Update. The eye and look-at already
    // match their goals, so the zoom is the main movement.
    SetFov(0.25f * goalFov);
    countdown = 24;
}

void MGBattingCamBoard::Update() {
    if (MGCameraHeld()) return;
    if (countdown > 0) --countdown;
    const MGBattingVec eye = CamEye(*this), look = CamLookAt(*this);
    CamSetEye(*this, eye + (eyeGoal - eye) * 0.1f);
    CamSetLookAt(*this, look + (lookAtGoal - look) * 0.1f);
    // Closes 2% of the gap per call, so after 24 updates about 62% of it is still left.
    SetFov(GetFov() + (goalFov - GetFov()) * 0.02f);
}

MGBattingCamBillboard* MGBattingCamBillboard::Open() {
    MGBattingCamBillboard* cam = MGCreateCamera<MGBattingCamBillboard>();
    if (cam == nullptr) return nullptr;
    static const int32_t kClasses[2] = {kTargetMain, kTargetBillboard};
    // Both classes are measured together, so the view takes in the main targets and the billboard
    // at once.
    cam->Frame(kClasses, 2);
    return cam;
}

MGBattingCamPinup* MGBattingCamPinup::Open() {
    MGBattingCamPinup* cam = MGCreateCamera<MGBattingCamPinup>();
    if (cam == nullptr) return nullptr;
    static const int32_t kClasses[1] = {kTargetMain};
    cam->Frame(kClasses, 1);
    return cam;
}

MGBattingCamPinupAttraction* MGBattingCamPinupAttraction::Open(const MGBattingVec& p, float radius) {
    MGBattingCamPinupAttraction* cam = MGCreateCamera<MGBattingCamPinupAttraction>();
    if (cam == nullptr) return nullptr;
    MGBattingVec a = HistoryLookAt();
    MGBattingCamFrame booth;
    const MGBattingVec pb = BattingCamScene().Booth(0, &booth) ? booth.position : HistoryEye();
    const MGBattingVec g = p + (pb - p) * (0.2f + 0.7f * CamFraction());
    // Drops by 0.1 to 16.1 units, and the ground test may stop it earlier. The height is replaced
    // further down, so this mainly decides where the sideways move is tested.
    const MGBattingVec low = g - CamUp() * (0.1f + 16.0f * CamFraction());
    MGBattingVec q = low;
    CamGroundHit(g - CamUp() * 0.1f, low, &q);
    const MGBattingVec pq = p - q;
    float ua, ub;
    if (Dot3(pq, pq) > 0.0f) {
        // A quarter turn of the horizontal direction toward p.
        const MGBattingVec across = CamNormalise(MGBattingVec{-pq.z, 0.0f, pq.x, 0.0f}, MGBattingVec{1, 0, 0, 0});
        // Shifts sideways by up to half the distance to p; a surface in the way stops the move at
        // the hit point.
        const MGBattingVec q2 = q + across * ((CamFraction() - 0.5f) * Length3(pq));
        MGBattingVec moved = q2;
        CamGroundHit(q, q2, &moved);
        q = moved;
    }
    ua = CamFraction();
    ub = CamFraction();
    // Whatever height came out above, the eye sits at world height 1. This has to precede the
    // direction and the distance below, which depend on it.
    q.y = 1.0f;
    const MGBattingVec forward = CamNormalise(p - q, MGBattingVec{0, 0, -1, 0});
    MGBattingVec w = CamNormalise(MGBattingVec{(ub - 0.5f) * 0.2f, 1.0f, (ua - 0.5f) * 0.2f, 0.0f}, CamUp());
    // Removes the part along the line of sight so that the tilted up vector is square to it.
    w = CamNormalise(w - forward * Dot3(w, forward), CamUp());
    const float theta = std::atan2(radius, Length3(q - p));
    cam->goalFov = theta;
    // Starts with twice the final picture height. Radius 1 at distance 10 gives a goal of about
    // 5.7 degrees and a start of about 11.4.
    cam->SetFov(2.0f * std::atan(2.0f * std::tan(theta * 0.5f)));
    const MGBattingVec ap = a - p;
    const float apl = Length3(ap);
    // Pulls the old look-at point to within radius of p, so the shot opens close to its subject
    // and not wherever the last camera looked.
    if (apl > radius) a = p + ap * (radius / apl);
    cam->countdown = 12;
    cam->lookAtGoal = p;
    CamSetEye(*cam, q);
    CamSetLookAt(*cam, a);
    CamSetUp(*cam, w);
    return cam;
}

void MGBattingCamPinupAttraction::Update() {
    if (MGCameraHeld()) return;
    const MGBattingVec look = CamLookAt(*this);
    CamSetLookAt(*this, look + (lookAtGoal - look) * 0.1f);
    if (countdown > 0) {
        // Dividing by the updates left makes equal steps: a twelfth of the gap, then an eleventh
        // of the remaining eleven twelfths, and so on, arriving at the goal on the twelfth update.
        SetFov(GetFov() + (goalFov - GetFov()) / static_cast<float>(countdown));
        --countdown;
    }
}

MGBattingCamFix* MGBattingCamFix::Open(const MGBattingVec& eye, const MGBattingVec& lookAt) {
    // Takes nothing from the history and sets no field of view, which stays as the camera was
    // created.
    MGBattingCamFix* cam = MGCreateCamera<MGBattingCamFix>();
    if (cam == nullptr) return nullptr;
    CamSetEye(*cam, eye);
    CamSetLookAt(*cam, lookAt);
    CamSetUp(*cam, CamUp());
    return cam;
}
