/*
 * Places and moves the cameras of the table-tennis game. The Start functions create a camera, give
 * it an eye, target and field of view, and return null when none could be made; its Update then
 * eases it along, mostly by a fixed share of the remaining way per call. Updates do nothing while
 * MGCameraHeld reports a hold. Framing turns a player's bones into spheres, from which a centre to
 * look at and a field of view are worked out. Several cameras start from the camera history, to
 * carry on from the view before them, and many eye positions are stopped at the room's surfaces.
 */
#include "src/minigame/29TableTennis/tt_cameras.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/human.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/29TableTennis/tt_ball.h"
#include "src/minigame/29TableTennis/tt_court.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_match.h"
#include "src/minigame/29TableTennis/tt_player.h"
#include "src/wanderer/random15.h"

namespace {
float TTennisCamUnit() { return static_cast<float>(Random15()) / 32767.0f; }
void TTennisCamSet(float* out, MGBattingVec v) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 0.0f; }
MGBattingVec TTennisCamGet(const float* p) { return {p[0], p[1], p[2], 0.0f}; }
// The horizontal direction of v at unit length. A vector with almost no horizontal part gives +z
// instead of a division by nearly zero.
MGBattingVec TTennisCamFlat(MGBattingVec v) {
    v.y = 0.0f;
    const float l = Length3(v);
    return l > 1.1920929e-7f ? v * (1.0f / l) : MGBattingVec{0, 0, 1, 0};
}
void TTennisCamLook(CCameraBase* camera, MGBattingVec eye, MGBattingVec target) {
    const float e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z};
    camera->SetEye(e);
    camera->SetTarget(t);
}
// A camera point moved from `from` to `to` stops where a small sphere moved along the way meets the room.
MGBattingVec TTennisCamClip(MGBattingVec from, MGBattingVec to) {
    MGBattingVec normal{}, stop{};
    if (!TTennisSweepSphere(from, to, 0.01f, &normal, &stop)) return to;
    stop.w = 0.0f;
    return stop;
}
// v made unit length; the fallback when v is too short to have a direction.
MGBattingVec TTennisCamUnitOr(MGBattingVec v, MGBattingVec fallback) {
    const float l = Length3(v);
    return l > 1.1920929e-7f ? v * (1.0f / l) : fallback;
}
const float kTTennisIdentityView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The centre of a player's framing set in the world frame.
MGBattingVec TTennisCamFraming(const MGTTennisHumanPlayer* p, int32_t set);
// A point of the table frame moved along the table's x axis by across x s, where s is -1 when the previous
// camera stands on the +x side of the target and +1 otherwise.
MGBattingVec TTennisCamBesideTable(MGBattingVec target, float along, float across, float height) {
    const TTennisFrame table = GetTTennisTableMatrix();
    const MGBattingVec x = table.axis[0];
    // Without a camera history previous equals the target, the dot product is 0 and s is +1.
    MGBattingVec previous = target;
    if (g_Batting.cameraHistory != nullptr) previous = TTennisCamGet(g_Batting.cameraHistory->Newest().eye);
    const float s = Dot3(x, previous - target) > 0.0f ? -1.0f : 1.0f;
    const MGBattingVec local = table.axis[3] + table.axis[1] * height + table.axis[2] * along;
    // The target only decides the sign; the point is laid out from the table's own origin. With
    // the previous camera on the +x side, s is -1, so across = -2.8 puts the point at +2.8 and
    // keeps that side, while a positive across changes sides.
    return local + x * (across * s);
}
}  // namespace

namespace {
// Framing sets: bone for skeletons of kind 28 and up, bone for the protagonists, radius.
struct TTennisFramingBone {
    int32_t bone, protagonistBone;
    float radius;
};
struct TTennisFramingSet {
    int32_t count;
    TTennisFramingBone spheres[kTTennisMaxFramingSpheres];
};
// Only the first count entries of a row are read, the empty ones are padding. A row needs at least
// one sphere, because the first radius also serves when no bone can be found.
const TTennisFramingSet kTTennisFramingSets[6] = {
    {2, {{13, 13, 0.1f}, {51, 85, 0.05f}, {}}},
    {2, {{13, 13, 0.1f}, {28, 61, 0.05f}, {}}},
    {3, {{13, 13, 0.15f}, {51, 85, 0.05f}, {28, 61, 0.05f}}},
    {1, {{13, 13, 0.15f}, {}, {}}},
    {2, {{13, 13, 0.3f}, {51, 85, 0.15f}, {}}},
    {3, {{13, 13, 0.3f}, {51, 85, 0.15f}, {4, 4, 0.15f}}},
};
// A point through the view matrix (row layout: the point is a row vector on the left).
MGBattingVec TTennisCamToView(const float* m, MGBattingVec p) {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14], 0.0f};
}
// Back from view space for a rigid view (rotation rows and a translation).
MGBattingVec TTennisCamFromView(const float* m, MGBattingVec v) {
    // Takes off the translation and multiplies by the transposed rotation, which undoes it only
    // while the rows are perpendicular and of unit length; a scaled view would give wrong points.
    const MGBattingVec t{v.x - m[12], v.y - m[13], v.z - m[14], 0.0f};
    return {t.x * m[0] + t.y * m[1] + t.z * m[2], t.x * m[4] + t.y * m[5] + t.z * m[6],
            t.x * m[8] + t.y * m[9] + t.z * m[10], 0.0f};
}
}  // namespace

// Fills out with the spheres of one framing set and returns how many; out needs room for
// kTTennisMaxFramingSpheres. A set number outside 0 to 5 uses set 0. The result is 0 only for a
// null player.
int32_t GetTTennisFramingSpheres(const MGTTennisHumanPlayer* player, int32_t set, TTennisFramingSphere* out) {
    if (player == nullptr) return 0;
    const TTennisFramingSet& s = kTTennisFramingSets[set >= 0 && set < 6 ? set : 0];
    Motion::HumanMotion* motion = player->human != nullptr ? player->human->m_motion : nullptr;
    const bool protagonist = !player->HasWideSkeleton();
    int32_t n = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        float p[4];
        const int32_t bone = protagonist ? s.spheres[i].protagonistBone : s.spheres[i].bone;
        // A bone whose position cannot be had is left out rather than placed at a made-up point.
        if (motion != nullptr && g_HumanMotionServices.boneWorldPosition != nullptr &&
            g_HumanMotionServices.boneWorldPosition(motion, bone, p))
            out[n++] = {{p[0], p[1], p[2], 0.0f}, s.spheres[i].radius};
    }
    // With no bone found, one sphere at the player's focus position keeps the framing usable.
    if (n == 0) out[n++] = {player->GetFocusPosition(), s.spheres[0].radius};
    return n;
}

// Boxes the spheres along the view's axes and returns the middle of the box in world space.
// Spheres at x = 0 with radius 0.1 and x = 1 with radius 0.05 span -0.1 to 1.05, so the middle is
// 0.475 rather than the 0.5 between their centres.
MGBattingVec GetTTennisFramingCentre(const TTennisFramingSphere* spheres, int32_t n, const float* view) {
    if (n <= 0) return {};
    MGBattingVec lo{3.4e38f, 3.4e38f, 3.4e38f, 0}, hi{-3.4e38f, -3.4e38f, -3.4e38f, 0};
    for (int32_t i = 0; i < n; ++i) {
        const MGBattingVec c = TTennisCamToView(view, spheres[i].centre);
        const float r = spheres[i].radius;
        lo = {std::min(lo.x, c.x - r), std::min(lo.y, c.y - r), std::min(lo.z, c.z - r), 0};
        hi = {std::max(hi.x, c.x + r), std::max(hi.y, c.y + r), std::max(hi.z, c.z + r), 0};
    }
    return TTennisCamFromView(view, (lo + hi) * 0.5f);
}

float GetTTennisFramingFov(const TTennisFramingSphere* spheres, int32_t n, const float* view) {
    constexpr float kEpsilon = 1.1920929e-7f;
    float v = 0.0f, h = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const MGBattingVec c = TTennisCamToView(view, spheres[i].centre);
        if (!(c.z < -kEpsilon)) continue;  // behind the camera
        // The tangent of the half angle needed to reach the sphere's outer edge, measured from the
        // view axis: a sphere 0.2 up with radius 0.1 at a distance of 3 needs 0.1. One far off the
        // axis therefore widens the view even if it is small.
        v = std::max(v, (std::fabs(c.y) + spheres[i].radius) / -c.z);
        h = std::max(h, (std::fabs(c.x) + spheres[i].radius) / -c.z);
    }
    // With nothing in front of the camera the result is hugely negative, so a caller that only
    // widens its view leaves it alone.
    if (v <= kEpsilon) return -3.4028235e38f;
    const float a = 1080.0f / 1920.0f;
    // The factor 1.1111112 is 1 / 0.9 and leaves a margin at the edge: where v decides at 0.09,
    // the tangent becomes 0.1 and the field of view about 0.2 radians.
    return 2.0f * std::atan(std::max(a * a * h * 1.1111112f, v * 1.1111112f));
}

namespace {
MGBattingVec TTennisCamFraming(const MGTTennisHumanPlayer* p, int32_t set) {
    if (p == nullptr) return {0, 1, 10, 0};
    TTennisFramingSphere spheres[kTTennisMaxFramingSpheres];
    const int32_t n = GetTTennisFramingSpheres(p, set, spheres);
    // The identity view makes the box lie along the world's axes, as the new camera has no view of
    // its own yet.
    return GetTTennisFramingCentre(spheres, n, kTTennisIdentityView);
}
}  // namespace

// The lowest bit of the draw picks framing set 0 or 1; the other sets have to be asked for.
void TTennisCamHumanParam::PickRandomFraming() { framingSet = Random15() & 1; }

MGBattingVec MGTTennisCamRally::EyeFor(MGBattingVec target) const {
    if (player == nullptr) return {0, 2, 10, 0};
    // Beside the player along the root's own x axis, which turns as the player faces the ball.
    float root[4][4];
    player->GetRootMatrix(root);
    const MGBattingVec x{root[0][0], root[0][1], root[0][2], 0.0f};
    const MGBattingVec at{root[3][0], root[3][1], root[3][2], 1.0f};
    // One unit to the player's side, +x for row 1 and -x otherwise. The eye then goes 2 further
    // away from the target on the level, and its height is replaced by the player's lean plus 2.
    const MGBattingVec b = at + x * (player->row == 1 ? 1.0f : -1.0f);
    const MGBattingVec d = TTennisCamFlat(b - target);
    MGBattingVec eye = b + d * 2.0f;
    eye.y = player->lean + 2.0f;
    return eye;
}

// Jumps straight to the place that Update would otherwise ease towards, so the camera does not
// glide in from where it was created.
void MGTTennisCamRally::Reset() {
    if (player == nullptr) return;
    const MGBattingVec t = GetTTennisTablePoint(player->side ^ 1, 0.5f, 0.5f);
    TTennisCamLook(this, EyeFor(t), t);
    SetFovDegrees(40.0f);
}

void MGTTennisCamRally::Update() {
    if (MGCameraHeld() || player == nullptr) return;
    const MGBattingVec e = TTennisCamGet(m_eye), c = TTennisCamGet(m_target);
    const MGBattingVec t = GetTTennisTablePoint(player->side ^ 1, 0.5f, 0.5f);
    // The eye aims for the place that suits the present target, not the final one, so eye and
    // target swing round together. A tenth of the way is covered per update: towards a fixed goal
    // about 35 % is left after ten.
    const MGBattingVec wanted = e + (EyeFor(c) - e) * 0.1f;
    TTennisCamLook(this, TTennisCamClip(e, wanted), c + (t - c) * 0.2f);
}

// Continues from the newest history entry, with its eye, direction, up, field of view and speeds,
// so that the change of camera does not show. Without a history only the ball is stored.
void MGTTennisCamBall::Setup(MGTTennisBallPlaying* followed) {
    ball = followed;
    if (g_Batting.cameraHistory == nullptr) return;
    const MGCameraHistoryEntry& h = g_Batting.cameraHistory->Newest();
    MGBattingVec a = TTennisCamGet(h.eye), b = TTennisCamGet(h.lookAt);
    float ev[4], tv[4];
    g_Batting.cameraHistory->GetEyeVelocity(ev);
    g_Batting.cameraHistory->GetLookAtVelocity(tv);
    const float ab = Length3(b - a);
    if (ab > 1.1920929e-7f && ball != nullptr) {
        // Slides the look-at point along the line of sight to the ball's distance, which leaves
        // the picture unchanged. If it was 4 away and the ball is 2 away, k is 0.5, and the
        // look-at velocity is halved with it.
        const float k = Length3(ball->Position() - a) / ab;
        b = a + (b - a) * k;
        for (float& v : tv) v *= k;
    }
    TTennisCamLook(this, a, b);
    // The up of the view it takes over (the view's second column), so a tilted camera stays tilted.
    m_up[0] = h.view[1], m_up[1] = h.view[5], m_up[2] = h.view[9];
    std::memcpy(m_view, h.view, sizeof m_view);
    SetFov(h.fov);
    std::memcpy(eyeVelocity, ev, sizeof ev);
    std::memcpy(targetVelocity, tv, sizeof tv);
}

void MGTTennisCamBall::Update() {
    if (MGCameraHeld()) return;
    const MGBattingVec look = TTennisCamGet(m_target), eye = TTennisCamGet(m_eye);
    // The pointer is compared before it is used, because the ball may have been deleted since
    // Setup. Once it is no longer the current ball, the camera aims at its own target and the
    // movement dies away.
    const MGBattingVec at = ball != nullptr && g_TTennis.ball == ball ? ball->Position() : look;
    for (int i = 0; i < 3; ++i) {
        // The target is steered through its velocity, not moved directly, so it starts softly:
        // from rest and 1 unit off, the pull is 0.1 and the first step 0.01. The eye is not
        // steered at all and coasts to a stop, losing a tenth of its speed per update.
        const float pull = ((&at.x)[i] - (&look.x)[i]) * 0.1f;
        targetVelocity[i] += (pull - targetVelocity[i]) * 0.1f;
        eyeVelocity[i] *= 0.9f;
    }
    const MGBattingVec wanted = eye + TTennisCamGet(eyeVelocity);
    const MGBattingVec clipped = TTennisCamClip(eye, wanted);
    // When the room stopped the eye, its velocity becomes the move really made, so it does not
    // keep pushing against the surface.
    if (Length3(clipped - wanted) > 0.0f) TTennisCamSet(eyeVelocity, clipped - eye);
    constexpr float kForty = 0.69813174f;
    // 40 degrees in radians. A narrower view opens towards it by a tenth of the gap per update; a
    // wider one is kept.
    if (GetFov() < kForty) SetFov(kForty + (GetFov() - kForty) * 0.9f);
    TTennisCamLook(this, clipped, look + TTennisCamGet(targetVelocity));
}

void MGTTennisCamHuman::Update() {
    if (MGCameraHeld() || player == nullptr) return;
    TTennisFramingSphere spheres[2 * kTTennisMaxFramingSpheres];
    int32_t n = GetTTennisFramingSpheres(player, framingSet, spheres);
    // The second player's spheres go behind the first's, so both are framed as one group. The
    // array holds two full sets.
    if (second != nullptr) n += GetTTennisFramingSpheres(second, secondSet, spheres + n);
    const MGBattingVec centre = GetTTennisFramingCentre(spheres, n, m_view);
    const MGBattingVec look = TTennisCamGet(m_target);
    TTennisCamLook(this, TTennisCamGet(m_eye), look + (centre - look) * 0.1f);
    // The target has just moved, so the view matrix is rebuilt before the field of view is
    // measured with it. The eye stays where the Start function put it.
    UpdateView();
    // The field of view widens to hold the framing, never narrows.
    const float wanted = GetTTennisFramingFov(spheres, n, m_view);
    if (GetFov() < wanted) SetFov(GetFov() + (wanted - GetFov()) * 0.1f);
}

void MGTTennisCamAround::Update() {
    if (MGCameraHeld()) return;
    framesLeft -= 1.0f;
    MGBattingVec eye = TTennisCamGet(m_eye), look = TTennisCamGet(m_target);
    // Moving 1 / (framesLeft + 1) of what remains gives steps of equal length. Starting from 5,
    // three updates take 1/5, 1/4 and 1/3 of the rest, each a fifth of the whole way, and the
    // fourth sets the goal itself. Later updates stay there.
    if (framesLeft > 1.0f) {
        const float k = 1.0f / (framesLeft + 1.0f);
        eye = eye + (TTennisCamGet(goalEye) - eye) * k;
        look = look + (TTennisCamGet(goalTarget) - look) * k;
    } else {
        eye = TTennisCamGet(goalEye);
        look = TTennisCamGet(goalTarget);
    }
    TTennisCamLook(this, eye, look);
}

void MGTTennisCamFirstPersonView::Update() {
    if (MGCameraHeld()) return;
    ++updates;
    // Counted down before the push below, so the update that reaches 0 no longer renews the slow
    // motion. This comes before the player test and so runs without a player as well.
    if (slowMotionHeld && --slowMotionFrames <= 0) slowMotionHeld = false;
    // The slow motion lasts while it is held: renewed for the coming frame at every update, so that the
    // release or the end of its 180 updates ends it.
    if (slowMotionHeld && g_TTennis.game != nullptr) g_TTennis.game->slowMotion.Push(2.0f, 0.1f);
    if (player == nullptr) return;
    const MGBattingVec chest = slowMotionHeld ? player->GetChestPoint4() : player->GetChestPoint2();
    // Smooths the stick: 0.4 of the new value and 0.6 of the old. Full deflection gives 0.1, then
    // 0.16, and settles at 0.25. The vertical axis is negated.
    stickOffset[0] = 0.4f * 0.25f * g_TTennisInput.h + 0.6f * stickOffset[0];
    stickOffset[1] = 0.4f * -0.25f * g_TTennisInput.v + 0.6f * stickOffset[1];
    const MGBattingVec eye = TTennisCamGet(m_eye), look = TTennisCamGet(m_target);
    // The stick moves the aim across the view: along the screen's right and up as seen from the eye.
    const auto cross = [](MGBattingVec a, MGBattingVec b) {
        return MGBattingVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
    };
    const auto unit = [](MGBattingVec v) {
        const float l = Length3(v);
        // A vector without direction becomes zero, so the stick offset along it vanishes instead
        // of dividing by zero.
        return l > 1.1920929e-7f ? v * (1.0f / l) : MGBattingVec{};
    };
    const MGBattingVec back = unit(eye - chest);
    const MGBattingVec right = unit(cross(TTennisCamGet(m_up), back));
    const MGBattingVec up = unit(cross(back, right));
    const MGBattingVec wanted = chest + right * stickOffset[0] + up * stickOffset[1];
    TTennisCamLook(this, eye, look + (wanted - look) * 0.2f);
    // An up direction taken over tilted from the previous camera is levelled slowly, by a
    // twentieth of the difference per update.
    for (int i = 0; i < 3; ++i) m_up[i] += ((i == 1 ? 1.0f : 0.0f) - m_up[i]) * 0.05f;
    // The angle that spans h at the target's distance. The view stays close with 0.25 while slow
    // motion is held or was never asked for, and opens to 0.6 once it has ended: at a distance of
    // 2.5 that is about 0.1 against 0.24 radians.
    const float h = slowMotionHeld || wantSlowMotion == 0 ? 0.25f : 0.6f;
    SetFov(GetFov() + (std::atan2(h, Length3(TTennisCamGet(m_target) - eye)) - GetFov()) * 0.1f);
}

void MGTTennisCamFirstPersonView::Release() { slowMotionHeld = false; }

MGTTennisCamRally* StartTTennisCamRally(MGTTennisHumanPlayer* player) {
    MGTTennisCamRally* camera = MGCreateCamera<MGTTennisCamRally>();
    if (camera == nullptr) return nullptr;
    camera->player = player;
    camera->Reset();
    return camera;
}

MGTTennisCamBall* StartTTennisCamBall(MGTTennisBallPlaying* ball) {
    MGTTennisCamBall* camera = MGCreateCamera<MGTTennisCamBall>();
    if (camera != nullptr) camera->Setup(ball);
    return camera;
}

MGTTennisCamHuman* StartTTennisCamHuman(const TTennisCamHumanParam& param) {
    MGTTennisCamHuman* camera = MGCreateCamera<MGTTennisCamHuman>();
    if (camera == nullptr) return nullptr;
    camera->framingSet = param.framingSet;
    camera->player = param.player;
    const MGBattingVec t = TTennisCamFraming(param.player, param.framingSet);
    MGBattingVec eye;
    if (param.twoPlayer != 0 && param.other != nullptr) {
        // The draws go into named values one after the other so that their order is fixed; inside
        // one expression it could vary.
        const float r1 = TTennisCamUnit(), r2 = TTennisCamUnit(), r3 = TTennisCamUnit();
        const MGBattingVec p = param.player->GetPosition() + MGBattingVec{0, 1, 0, 0};
        // The aim at the other player is between 0.6 and 1.4 above that player's position, while p
        // is always 1 above this one's.
        const MGBattingVec q = param.other->GetPosition() + MGBattingVec{0, 0.6f + 0.8f * r1, 0, 0};
        const MGBattingVec d = q - p;
        // (Q - P) x up: the horizontal perpendicular to the way from the player to the other.
        const MGBattingVec l = TTennisCamFlat({-d.z, 0, d.x, 0});
        // The sideways share is 0.8 to 1.6 with a random sign, so the eye is never exactly in line
        // with both players.
        float tt = 0.8f + 0.8f * r2;
        if (r3 < 0.5f) tt = -tt;
        const MGBattingVec dir = d + l * tt;
        const float len = Length3(dir);
        // Sixteen units back from p, away from the other player. The clip below shortens this to
        // the point where the way from the target meets the room.
        eye = len > 0.0f ? p - dir * (16.0f / len) : p;
    } else {
        const float r1 = TTennisCamUnit(), r2 = TTennisCamUnit();
        // -2.8 s: the new eye stays on the previous camera's side of the target.
        eye = TTennisCamBesideTable(t, 2.5f * r1 - 1.25f, -2.8f, 0.2f + 1.65f * r2);
    }
    eye = TTennisCamClip(t, eye);
    TTennisCamLook(camera, eye, t);
    const float d = Length3(t - eye);
    // Both limits come from the distance, so a near and a far eye show the target at similar
    // sizes. At a distance of 5 the field of view is drawn between about 0.05 and 0.197 radians.
    const float f1 = std::atan2(0.25f, d), f2 = std::atan2(1.0f, d);
    camera->SetFov(f1 + TTennisCamUnit() * (f2 - f1));
    return camera;
}

MGTTennisCamHumans* StartTTennisCamHumans(const TTennisCamHumansParam& param) {
    MGTTennisCamHumans* camera = MGCreateCamera<MGTTennisCamHumans>();
    if (camera == nullptr) return nullptr;
    camera->framingSet = param.framingSetA;
    camera->secondSet = param.framingSetB;
    camera->player = param.playerA;
    camera->second = param.playerB;
    TTennisFramingSphere spheres[2 * kTTennisMaxFramingSpheres];
    int32_t n = GetTTennisFramingSpheres(param.playerA, param.framingSetA, spheres);
    n += GetTTennisFramingSpheres(param.playerB, param.framingSetB, spheres + n);
    // n is 0 only when both players are null; the camera then looks at a fixed point.
    const MGBattingVec t = n > 0 ? GetTTennisFramingCentre(spheres, n, kTTennisIdentityView) : MGBattingVec{0, 1, 10, 0};
    const float r1 = TTennisCamUnit(), r2 = TTennisCamUnit(), r3 = TTennisCamUnit();
    // Across runs from -2.8 to 2.8, so this eye can land on either side of the table, close to its
    // middle line in the other direction and 0.2 to 1.85 up.
    const MGBattingVec eye = TTennisCamClip(t, TTennisCamBesideTable(t, 0.5f * r1 - 0.25f, 5.6f * r3 - 2.8f, 0.2f + 1.65f * r2));
    TTennisCamLook(camera, eye, t);
    const float d = Length3(t - eye);
    const float f1 = std::atan2(0.25f, d), f2 = std::atan2(1.0f, d);
    camera->SetFov(f1 + TTennisCamUnit() * (f2 - f1));
    return camera;
}

// Builds a straight dolly past the two points. It picks a point k beside the table, lays a level
// line through it at right angles to the way from the midpoint m, and cuts both ends at the room.
// The target meanwhile travels from the first point to the second.
MGTTennisCamAround* StartTTennisCamAround(MGBattingVec from, MGBattingVec to, float frames) {
    MGTTennisCamAround* camera = MGCreateCamera<MGTTennisCamAround>();
    if (camera == nullptr) return nullptr;
    const MGBattingVec m = (from + to) * 0.5f;
    const float r1 = TTennisCamUnit(), r2 = TTennisCamUnit(), r3 = TTennisCamUnit(), r4 = TTennisCamUnit(),
                r5 = TTennisCamUnit();
    float kx = 1.14375f + 0.76250005f * r3;
    if (r4 < 0.5f) kx = -kx;
    // The height lies between 0.36 and 0.25 above the midpoint; kx is 1.14 to 1.91 to either side
    // and kz within 0.685 of the table's origin.
    const float ky = 0.36f + (m.y + 0.25f - 0.36f) * r2;
    const float kz = 1.37f * r1 - 0.685f;
    const TTennisFrame table = GetTTennisTableMatrix();
    const MGBattingVec k = table.axis[3] + table.axis[0] * kx + table.axis[1] * ky + table.axis[2] * kz;
    const MGBattingVec d = k - m;
    MGBattingVec o = TTennisCamFlat({d.z, 0, -d.x, 0}) * 16.0f;
    if (r5 >= 0.5f) o = o * -1.0f;
    const MGBattingVec s = TTennisCamClip(k, k - o);
    // Swept from s, not from k, so the whole way between the two ends has been tested against the
    // room.
    const MGBattingVec e = TTennisCamClip(s, k + o);
    // The camera starts at the end farther from the midpoint and finishes at the nearer one.
    const bool sFarther = Length3(s - m) >= Length3(e - m);
    TTennisCamSet(camera->goalEye, sFarther ? e : s);
    TTennisCamSet(camera->goalTarget, to);
    camera->framesLeft = frames;
    TTennisCamLook(camera, sFarther ? s : e, from);
    // The dolly leans with its path: up is the world's up made perpendicular to the way from the middle of
    // the two players to the middle of the path's ends.
    const MGBattingVec way = TTennisCamUnitOr((s + e) * 0.5f - m, {});
    // Subtracting way * way.y removes the part of up that lies along the way. For a way of (0,
    // 0.6, 0.8) this leaves (0, 0.64, -0.48), which becomes (0, 0.8, -0.6). A vertical way leaves
    // nothing, and plain up is used.
    const MGBattingVec up = TTennisCamUnitOr(MGBattingVec{0, 1, 0, 0} - way * way.y, {0, 1, 0, 0});
    camera->m_up[0] = up.x;
    camera->m_up[1] = up.y;
    camera->m_up[2] = up.z;
    return camera;
}

MGTTennisCamFirstPersonView* StartTTennisCamFirstPersonView(const TTennisCamViewParam& param) {
    MGTTennisCamFirstPersonView* camera = MGCreateCamera<MGTTennisCamFirstPersonView>();
    if (camera == nullptr) return nullptr;
    camera->player = param.player;
    camera->wantSlowMotion = param.wantSlowMotion;
    // Starts exactly on the previous camera's picture. From then on Update turns only the target,
    // so the eye stays at the place taken over here.
    if (param.previous != nullptr) {
        TTennisCamLook(camera, TTennisCamGet(param.previous->m_eye), TTennisCamGet(param.previous->m_target));
        std::memcpy(camera->m_up, param.previous->m_up, sizeof camera->m_up);
        camera->SetFov(param.previous->GetFov());
    }
    if (param.wantSlowMotion != 0) {
        camera->slowMotionFrames = 180;
        camera->slowMotionHeld = true;
    }
    return camera;
}
