#include "src/minigame/29TableTennis/tt_ball.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"
#include "engine/collision/world_queries.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/util/collision_query.h"
#include "src/minigame/29TableTennis/tt_sound.h"

MGTTennisBall::MGTTennisBall() {
    if (g_TTennis.balls != nullptr) g_TTennis.balls->Link(this);
}

MGTTennisBall::~MGTTennisBall() {
    if (g_TTennis.balls != nullptr) g_TTennis.balls->Unlink(this);
}

void MGTTennisBall::SetPositionRow(MGBattingVec p) {
    static const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::memcpy(matrix, identity, sizeof matrix);
    matrix[3][0] = p.x, matrix[3][1] = p.y, matrix[3][2] = p.z;
}

MGTTennisBallFix* MGTTennisBallFix::Create(const float m[4][4]) {
    auto* ball = new (std::nothrow) MGTTennisBallFix;
    if (ball == nullptr) return nullptr;
    std::memcpy(ball->matrix, m, sizeof ball->matrix);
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
    trail[0][0] = p.x, trail[0][1] = p.y, trail[0][2] = p.z, trail[0][3] = 0.0f;
    trailCount = 1;
    return true;
}

float MGTTennisBallTrajectory::ReplacePath(MGTTennisPath& source) {
    path.Clear();
    path.MoveFrom(source);
    freeFlight = 0;
    clock = 0.0f;
    duration = path.GetDuration();
    return duration;
}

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
    const float l = Dot3(n, a) - Dot3(n, h);
    *normal = n;
    *stop = l != 0.0f ? a + (h - a) * ((l - r) / l) : a;
    return true;
}

void MGTTennisBallTrajectory::FreeFlightStep(float s) {
    // Gravity of 9.8 m/s² in 1/30 s steps, 0.98 of the velocity kept per step.
    MGBattingVec v = velocity;
    MGBattingVec p = Position();
    if (s == 1.0f) {
        v.y -= 0.32666668f;
        v = v * 0.98f;
        p = p + v * (1.0f / 30.0f);
    } else {
        v.y -= s * 0.32666668f;
        v = v * std::pow(0.98f, s);
        p = p + v * (s / 30.0f);
    }
    MGBattingVec n, q;
    if (TTennisSweepSphere(Position(), p, 0.02f, &n, &q)) {
        const float d = Dot3(n, v);
        if (d < 0.0f) {
            v = v + n * (-1.9f * d);
            if (d < -0.3f && g_TTennis.sound != nullptr) {
                const float at[3] = {q.x, q.y, q.z};
                const float volume = -d * 0.6666667f;
                g_TTennis.sound->PlayBounceAt(at, volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume);
            }
        }
        p = q;
    }
    velocity = v;
    SetPositionRow(p);
}

void MGTTennisBallTrajectory::PathStep(float previousClock) {
    const float t = clock < duration ? clock : duration;
    SetPositionRow(path.GetPositionAt(t));
    velocity = path.GetVelocityAt(t);
    if (clock >= duration) {
        freeFlight = 1;
        return;
    }
    const uint32_t before = path.GetSegmentIndexAt(previousClock > 0.0f ? previousClock : 0.0f);
    const uint32_t now = path.GetSegmentIndexAt(clock);
    if (before != now && g_TTennis.sound != nullptr) {
        const TTennisSegment* earlier = path.GetSegment(now - 1);
        const TTennisSegment* next = path.GetSegment(now);
        const float speed = Length3(earlier->flight.VelocityAt(earlier->duration));
        const MGBattingVec at = next->flight.P0;
        const float where[3] = {at.x, at.y, at.z};
        g_TTennis.sound->PlayTableBounceAt(where, speed);
    }
}

void MGTTennisBallTrajectory::Update(float dt) {
    std::memcpy(previousMatrix, matrix, sizeof matrix);
    const float previousClock = clock;
    clock += dt / 30.0f;
    if (freeFlight != 0)
        FreeFlightStep(dt);
    else
        PathStep(previousClock);
    trailClock += dt;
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
        const float* t = trail[((k % kTTennisTrailSamples) + kTTennisTrailSamples) % kTTennisTrailSamples];
        return MGBattingVec{t[0], t[1], t[2], t[3]};
    };
    float e = clock, f = trailClock;
    while (e > clock - 0.5f && n < capacity && n < kTTennisMaxTrailPoints) {
        if (e >= 0.0f && e < duration) {
            out[n++] = path.GetPositionAt(e);
        } else if (trailCount > 0) {
            const MGBattingVec s = sample(newest);
            if (f > s.w) {
                const float span = trailClock - s.w;
                out[n++] = span != 0.0f ? now + (s - now) * ((trailClock - f) / span) : now;
            } else {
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

MGTTennisBallPlaying::~MGTTennisBallPlaying() {
    if (g_TTennis.ball == this) g_TTennis.ball = nullptr;
}

MGTTennisBallPlaying* MGTTennisBallPlaying::Create(MGTTennisPath& source) {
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

MGTTennisBallList::~MGTTennisBallList() {
    while (!balls.empty()) delete balls.front();
    if (g_TTennis.balls == this) g_TTennis.balls = nullptr;
}

void MGTTennisBallList::Update(float dt) {
    // A ball may not go during the walk, so a copy of the list is walked.
    for (MGTTennisBall* ball : std::list<MGTTennisBall*>(balls)) ball->Update(dt);
}

void MGTTennisBallList::DestroyCurrent() { delete g_TTennis.ball; }

float GetTTennisBallClock() { return g_TTennis.ball != nullptr ? g_TTennis.ball->clock : kTTennisLowest; }
