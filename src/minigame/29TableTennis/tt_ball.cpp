/*
 * Moves and draws the table-tennis balls. A ball links itself into the global list when
 * constructed and unlinks itself when destroyed, so the list has to exist first; the list then
 * updates and draws whatever is linked. A trajectory ball reads its position from the path by its
 * clock and, once the path's duration is reached, goes on under gravity with bounces off the room.
 * Time steps come in frames of 1/30 s, while path times are in seconds. The rally's current ball
 * is also held in g_TTennis.ball, which its destructor clears.
 */
#include "src/minigame/29TableTennis/tt_ball.h"
#include "engine/base/fast_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"
#include "engine/collision/world_queries.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/transform_state.h"
#include "src/mesh.h"
#include "src/minigame/18BattingCenter/batting_target.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_match.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "src/util/collision_query.h"
#include "src/minigame/29TableTennis/tt_sound.h"

MGTTennisBall::MGTTennisBall() {
    if (g_TTennis.balls != nullptr) g_TTennis.balls->Link(this);
}

MGTTennisBall::~MGTTennisBall() {
    if (g_TTennis.balls != nullptr) g_TTennis.balls->Unlink(this);
}

void MGTTennisBall::SetPositionRow(MGBattingVec p) {
    // Matrices here use row vectors: row 3 holds the translation. Any rotation the ball had is
    // lost.
    static const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::memcpy(matrix, identity, sizeof matrix);
    matrix[3][0] = p.x, matrix[3][1] = p.y, matrix[3][2] = p.z;
}

namespace {
CMesh* TTennisBallMesh() { return g_TTennis.loader != nullptr ? g_TTennis.loader->GetItemMesh(0) : nullptr; }

// The view of the camera the current scene pass draws with.
const float* TTennisPassView() {
    const int32_t pass = SceneCameras.currentPass;
    int32_t camera = pass >= 0 && pass < kScenePassTableRows ? kScenePassTable[pass].camera : 0;
    // A pass outside the table, or a camera number out of range, falls back to camera 0 so the
    // lookup stays inside the array.
    if (camera < 0 || camera >= kSceneCameraCount) camera = 0;
    return SceneCameras.view[camera];
}

void TTennisDrawMeshAt(CMesh* mesh, MGBattingVec p, uint32_t passMask) {
    MGBattingMatrix world;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p.x, p.y, p.z, 1};
    std::memcpy(world.m, m, sizeof m);
    BattingDrawModel(mesh, world, passMask);
}
constexpr uint32_t kTTennisAllPasses = 0xFFFFu;
}  // namespace

void MGTTennisBall::DrawMesh(uint32_t passMask) const {
    if (mesh == nullptr) return;
    MGBattingMatrix world;
    std::memcpy(world.m, matrix, sizeof matrix);
    BattingDrawModel(mesh, world, passMask);
}

MGTTennisBallFix* MGTTennisBallFix::Create(const float m[4][4]) {
    auto* ball = new (std::nothrow) MGTTennisBallFix;
    if (ball == nullptr) return nullptr;
    ball->mesh = TTennisBallMesh();
    std::memcpy(ball->matrix, m, sizeof ball->matrix);
    // Both matrices start equal, so a new ball shows no movement between its previous and current
    // place.
    std::memcpy(ball->previousMatrix, m, sizeof ball->previousMatrix);
    return ball;
}

bool MGTTennisBallTrajectory::SetPath(MGTTennisPath& source) {
    path.Clear();
    path.MoveFrom(source);
    freeFlight = 0;
    clock = 0.0f;
    flashStart = kTTennisLowest;
    duration = path.GetDuration();
    velocity = path.GetStartVelocity();
    SetPositionRow(path.GetStartPosition());
    std::memcpy(previousMatrix, matrix, sizeof matrix);
    trailClock = 0.0f;
    const MGBattingVec p = path.GetStartPosition();
    // The trail ring restarts with one sample, the start point at trail time 0, so the first trail
    // points have something to blend towards. The fourth component of a sample is its time in
    // frames.
    trail[0][0] = p.x, trail[0][1] = p.y, trail[0][2] = p.z, trail[0][3] = 0.0f;
    trailCount = 1;
    mesh = TTennisBallMesh();
    return true;
}

// Swaps the path under a ball already in play. Unlike SetPath it keeps the trail samples and the
// trail clock, so the trail runs on across the change; the position follows the new path from the
// next update.
float MGTTennisBallTrajectory::ReplacePath(MGTTennisPath& source) {
    path.Clear();
    path.MoveFrom(source);
    freeFlight = 0;
    clock = 0.0f;
    duration = path.GetDuration();
    return duration;
}

// Adds up the segments to the end of the first one that does not bounce on the table, then takes
// off the time already flown. With segments of 0.4 and 0.5 s that bounce, a third of 0.6 s that
// does not, and the clock at 0.3, the result is 1.2 s.
float MGTTennisBallTrajectory::TimeToFloor() const {
    if (freeFlight != 0) return 0.0f;
    float sum = 0.0f;
    for (uint32_t i = 0; i < path.GetSegmentCount(); ++i) {
        const TTennisSegment* s = path.GetSegment(i);
        sum += s->duration;
        if (s->bouncesOnTable != 1) break;
    }
    return sum - clock;
}

bool TTennisSweepSphere(MGBattingVec a, MGBattingVec b, float r, MGBattingVec* normal, MGBattingVec* stop) {
    ct::hit_result hit{};
    const ct::sphere at{{b.x, b.y, b.z, r}};
    // The end position is tested first: a sphere already touching the room there takes the normal
    // and resting place straight from the overlap query, and the line cast below is skipped.
    if (ct::sphere_overlap(&hit, at, kTTennisRoomMask) != 0) {
        *normal = {hit.normal.x, hit.normal.y, hit.normal.z, 0.0f};
        *stop = {hit.position.x, hit.position.y, hit.position.z, 0.0f};
        return true;
    }
    const MGBattingVec d = b - a;
    if (Length3(d) <= 0.0f) return false;
    ct::segment seg;
    MakeLineSegment(&seg, Brix::vec4{a.x, a.y, a.z, 0.0f}, Brix::vec4{b.x, b.y, b.z, 0.0f});
    hit = ct::hit_result{};
    if (ct::segment_cast(&hit, seg, kTTennisRoomMask) == 0) return false;
    const MGBattingVec n{hit.normal.x, hit.normal.y, hit.normal.z, 0.0f};
    const MGBattingVec h{hit.point.x, hit.point.y, hit.point.z, 0.0f};
    // l is the height of a above the surface plane along the normal. The centre must stop r above
    // that plane, which is the fraction (l - r) / l of the way to the hit: from 0.10 with r 0.02
    // the sphere goes 0.8 of the way. With l at 0 there is no such fraction and it stays at a.
    const float l = Dot3(n, a) - Dot3(n, h);
    *normal = n;
    *stop = l != 0.0f ? a + (h - a) * ((l - r) / l) : a;
    return true;
}

void MGTTennisBallTrajectory::FreeFlightStep(float s) {
    // Gravity of 9.8 m/s² in 1/30 s steps, 0.98 of the velocity kept per step.
    MGBattingVec v = velocity;
    MGBattingVec p = Position();
    // A whole frame skips the power function; the other branch gives the same result for s = 1.
    // With s = 2 the velocity keeps 0.98 squared, 0.9604, and the ball moves for 2/30 s.
    if (s == 1.0f) {
        v.y -= 0.32666668f;
        v = v * 0.98f;
        p = p + v * (1.0f / 30.0f);
    } else {
        v.y -= s * 0.32666668f;
        v = v * vqd::math_pow(0.98f, s);
        p = p + v * (s / 30.0f);
    }
    MGBattingVec n, q;
    if (TTennisSweepSphere(Position(), p, 0.02f, &n, &q)) {
        const float d = Dot3(n, v);
        // Only a ball moving into the surface is turned back. Adding 1.9 times the inward speed
        // returns 0.9 of it: d = -2 becomes +1.8, while the speed along the surface is unchanged.
        if (d < 0.0f) {
            v = v + n * (-1.9f * d);
            if (d < -0.3f && g_TTennis.sound != nullptr) {
                const float at[3] = {q.x, q.y, q.z};
                // Louder with the inward speed: 0.6 gives a volume of 0.4, and from 1.5 upwards it
                // is full.
                const float volume = -d * 0.6666667f;
                g_TTennis.sound->PlayBounceAt(at, volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume);
            }
        }
        // Taken also when the ball is already moving away, since the sweep can report a touch then
        // too.
        p = q;
    }
    velocity = v;
    SetPositionRow(p);
}

void MGTTennisBallTrajectory::PathStep(float previousClock) {
    // The time is held at the path's end, so on the step that reaches it the ball stands on the
    // last point with the final velocity. Free flight continues from there at the next update;
    // what the clock overshot is not flown.
    const float t = clock < duration ? clock : duration;
    SetPositionRow(path.GetPositionAt(t));
    velocity = path.GetVelocityAt(t);
    if (clock >= duration) {
        freeFlight = 1;
        return;
    }
    const uint32_t before = path.GetSegmentIndexAt(previousClock > 0.0f ? previousClock : 0.0f);
    const uint32_t now = path.GetSegmentIndexAt(clock);
    // A new segment index means the ball has passed a bounce. The clock moves forward, so now is
    // above before and now - 1 is a valid segment. The sound takes its speed from the end of that
    // segment and its place from the start of the new one; if one step crosses several bounces,
    // only the last is heard.
    if (before != now && g_TTennis.sound != nullptr) {
        const TTennisSegment* earlier = path.GetSegment(now - 1);
        const TTennisSegment* next = path.GetSegment(now);
        const float speed = Length3(earlier->flight.VelocityAt(earlier->duration));
        const MGBattingVec at = next->flight.P0;
        const float where[3] = {at.x, at.y, at.z};
        g_TTennis.sound->PlayTableBounceAt(where, speed);
    }
}

// The old matrix is saved before the ball moves. dt is in frames: 2 adds 0.0667 s to clock but 2
// to trailClock, and the two must not be mixed.
void MGTTennisBallTrajectory::Update(float dt) {
    std::memcpy(previousMatrix, matrix, sizeof matrix);
    const float previousClock = clock;
    clock += dt / 30.0f;
    if (freeFlight != 0)
        FreeFlightStep(dt);
    else
        PathStep(previousClock);
    trailClock += dt;
    // trailCount counts every sample stored, not the ones still held, so it also gives the ring
    // position: after 64 samples the newest is in slot 63 and the next overwrites slot 0.
    const int32_t newest = (trailCount + kTTennisTrailSamples - 1) % kTTennisTrailSamples;
    if (trailCount == 0 || trailClock - trail[newest][3] >= 0.45f) {
        const int32_t slot = trailCount % kTTennisTrailSamples;
        const MGBattingVec p = Position();
        trail[slot][0] = p.x, trail[slot][1] = p.y, trail[slot][2] = p.z, trail[slot][3] = trailClock;
        ++trailCount;
    }
}

int32_t MGTTennisBallTrajectory::CollectTrailPoints(MGBattingVec* out, int32_t capacity) const {
    int32_t n = 0;
    const int32_t newest = (trailCount + kTTennisTrailSamples - 1) % kTTennisTrailSamples;
    const MGBattingVec now = Position();
    const auto sample = [&](int32_t k) {
        // The index is wrapped twice because counting back from the newest can go below zero: -1
        // becomes 63.
        const float* t = trail[((k % kTTennisTrailSamples) + kTTennisTrailSamples) % kTTennisTrailSamples];
        return MGBattingVec{t[0], t[1], t[2], t[3]};
    };
    // e and f are the same moment on two clocks, seconds for the path and frames for the samples.
    // Both step back by 0.425 of a frame, 0.0141667 s, so half a second holds at most 36 points.
    float e = clock, f = trailClock;
    while (e > clock - 0.5f && n < capacity && n < kTTennisMaxTrailPoints) {
        // Moments inside the path are computed from it exactly. Those before its start, after a
        // ReplacePath, or past its end, in free flight, come from the stored samples.
        if (e >= 0.0f && e < duration) {
            out[n++] = path.GetPositionAt(e);
        } else if (trailCount > 0) {
            const MGBattingVec s = sample(newest);
            if (f > s.w) {
                // The moment is newer than the last sample, so it lies between that sample and the
                // present position. With the sample at 10.0, the trail clock at 10.4 and f at
                // 10.1, the point is 0.75 of the way back to the sample.
                const float span = trailClock - s.w;
                out[n++] = span != 0.0f ? now + (s - now) * ((trailClock - f) / span) : now;
            } else {
                // Only slots already written are searched, and the pair that would join the newest
                // to the oldest across the ring is left out. A moment older than the oldest sample
                // adds no point, so n can stay below the number of steps.
                const int32_t limit = trailCount < kTTennisTrailSamples ? trailCount : kTTennisTrailSamples;
                for (int32_t k = 0; k + 1 < limit; ++k) {
                    const MGBattingVec a = sample(newest - k), b = sample(newest - k - 1);
                    if (b.w <= f && f <= a.w) {
                        out[n++] = a.w != b.w ? a + (b - a) * ((a.w - f) / (a.w - b.w)) : a;
                        break;
                    }
                }
            }
        }
        e -= 0.014166667f;
        f -= 0.425f;
    }
    return n;
}

// Copies of the ball along its trail, the newest first, fading towards the oldest.
void MGTTennisBallTrajectory::DrawTrail() {
    if (mesh == nullptr) return;
    MGBattingVec points[kTTennisMaxTrailPoints];
    const int32_t n = CollectTrailPoints(points, kTTennisMaxTrailPoints);
    if (n == 0) return;
    vqd::gs_set_blend_mode(1);
    // Copy i from the newest is the (n - i)-th from the oldest: 0.4 for the newest down to 0.4 / n.
    for (int32_t i = 0; i < n; ++i) {
        vqd::gs_set_color_alpha(0.4f * static_cast<float>(n - i) / static_cast<float>(n));
        TTennisDrawMeshAt(mesh, points[i], kTTennisAllPasses);
    }
    // Blend mode and alpha are shared drawing state, so they go back to their plain values for
    // later draws.
    vqd::gs_set_blend_mode(0);
    vqd::gs_set_color_alpha(1.0f);
}

// The timing flash: a bright fan around the ball that swells and fades over the flash's span and turns
// twice a second, drawn in view space so it always faces the eye.
void MGTTennisBallTrajectory::DrawFlash() {
    if (flashStart == kTTennisLowest) return;
    // flashRate is one over the flash's length in seconds, so u runs from 0 to 1 over it; a rate
    // of 4 gives a quarter of a second.
    const float u = (clock - flashStart) * flashRate;
    if (!(u > 0.0f && u < 1.0f)) return;
    const float c = std::max(0.0f, std::sin(3.14159265f * u));
    // The fourth power narrows the peak. At u = 0.25 the sine is 0.707 and k is 0.25, for a radius
    // of 0.109; at u = 0.5 k is 1 and the radius 0.25.
    const float k = c * c * c * c;
    const float* view = TTennisPassView();
    float saved[16];
    std::memcpy(saved, view, sizeof saved);
    const float x = matrix[3][0], y = matrix[3][1], z = matrix[3][2];
    const float centre[3] = {x * saved[0] + y * saved[4] + z * saved[8] + saved[12],
                             x * saved[1] + y * saved[5] + z * saved[9] + saved[13],
                             x * saved[2] + y * saved[6] + z * saved[10] + saved[14]};
    struct FanVertex {
        float x, y, z;
        uint32_t colour;
    };
    // Thirteen vertices: the centre, 11 on the rim, and the first rim vertex again to close the
    // fan. The rim is colour 0, so the light fades outwards from the centre.
    constexpr uint32_t kRim = 11;
    auto* out = static_cast<FanVertex*>(vqd::gs_begin_triangle_fan(kRim + 2, sizeof(FanVertex)));
    // Leaving here needs no clean-up, because the view matrix and blend mode are changed only
    // below.
    if (out == nullptr) return;
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The vertices are already in view space, so the view matrix must be identity until the fan
    // has been ended.
    vqd::gs_set_view_matrix(identity);
    const auto byte = [](float v) { return static_cast<uint32_t>(static_cast<uint8_t>(v)); };
    out[0] = {centre[0], centre[1], centre[2], 0xFF000000u | byte(k * 224.0f) << 16 | byte(k * 240.0f) << 8 | byte(k * 255.0f)};
    const float radius = 0.1875f * k + 0.0625f;
    for (uint32_t i = 0; i < kRim; ++i) {
        const float a = static_cast<float>(i) * 0.5711987f + clock * 12.566371f;
        out[1 + i] = {centre[0] + radius * std::cos(a), centre[1] + radius * std::sin(a), centre[2], 0u};
    }
    out[kRim + 1] = out[1];
    vqd::gs_set_blend_mode(3);
    vqd::gs_end_triangle_fan();
    vqd::gs_set_blend_mode(0);
    vqd::gs_set_view_matrix(saved);
}

void MGTTennisBallList::DrawCasterBounds() const {
    for (const MGTTennisBall* ball : balls) {
        if (ball->mesh == nullptr) continue;
        const float centre[4] = {ball->matrix[3][0], ball->matrix[3][1], ball->matrix[3][2], 0.0f};
        const float half[4] = {0.02f, 0.02f, 0.02f, 0.0f};
        CShadowMap::AddCasterBoundsOriented(centre, half, &ball->matrix[0][0], 1);
    }
}
void MGTTennisBallList::DrawShadow() const {
    for (const MGTTennisBall* ball : balls) ball->DrawMesh(kTTennisAllPasses);
}
void MGTTennisBallList::DrawOpaque() const {
    for (const MGTTennisBall* ball : balls) ball->DrawMesh(kTTennisAllPasses);
}
void MGTTennisBallList::DrawEffects() const {
    for (MGTTennisBall* ball : balls) {
        ball->DrawTrail();
        ball->DrawFlash();
    }
}

MGTTennisBallPlaying::~MGTTennisBallPlaying() {
    // The check keeps a ball that is not the current one from clearing the pointer to the one that
    // is.
    if (g_TTennis.ball == this) g_TTennis.ball = nullptr;
}

MGTTennisBallPlaying* MGTTennisBallPlaying::Create(MGTTennisPath& source) {
    // Deleting the old ball clears g_TTennis.ball through its destructor, so the pointer is null
    // if the allocation below fails.
    delete g_TTennis.ball;
    auto* ball = new (std::nothrow) MGTTennisBallPlaying;
    if (ball == nullptr) return nullptr;
    g_TTennis.ball = ball;
    if (!ball->SetPath(source)) {
        delete ball;
        return nullptr;
    }
    return ball;
}

MGTTennisBallList::MGTTennisBallList() { g_TTennis.balls = this; }

void MGTTennisBallList::Unlink(MGTTennisBall* ball) {
    auto it = std::find(balls.begin(), balls.end(), ball);
    if (it == balls.end()) return;
    // During Update the walk's next position must step off this ball before the erase, which makes
    // iterators to it invalid.
    if (updating_ && next_ == it) ++next_;
    balls.erase(it);
}

// Each delete makes the ball unlink itself, which is what shortens the list and ends the loop. The
// global pointer must still lead here while that happens, so it is cleared last.
MGTTennisBallList::~MGTTennisBallList() {
    while (!balls.empty()) delete balls.front();
    if (g_TTennis.balls == this) g_TTennis.balls = nullptr;
}

void MGTTennisBallList::Update(float dt) {
    // The list itself is walked (no copy each frame); a ball that goes on the way moves the walk past itself.
    updating_ = true;
    for (auto it = balls.begin(); it != balls.end(); it = next_) {
        // Fetched before the update, because the ball may be destroyed inside it. A ball linked
        // while the last one is updating waits for the next call, as next_ is already the end.
        next_ = std::next(it);
        (*it)->Update(dt);
    }
    updating_ = false;
}

void MGTTennisBallList::DestroyCurrent() { delete g_TTennis.ball; }

float GetTTennisBallClock() { return g_TTennis.ball != nullptr ? g_TTennis.ball->clock : kTTennisLowest; }
