#include "src/minigame/29TableTennis/tt_ball.h"

#include <cmath>
#include <cstring>
#include <new>

#include "src/minigame/29TableTennis/tt_globals.h"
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

void MGTTennisBallTrajectory::FreeFlightStep(float s) {
    // Gravity of 9.8 m/s² in 1/30 s steps, 0.98 of the velocity kept per step. The room's collision is
    // not swept here: a free ball falls through to the end of the rally.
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
