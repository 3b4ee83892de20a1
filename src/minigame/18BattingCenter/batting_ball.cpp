/*
 * Moves the batting balls and owns them in a doubly linked list, with new balls added at the tail
 * so that the head is the oldest. Velocities are per step of 1/30 second, while path time t is in
 * seconds. A ball on a path is placed from its path formula until the time runs out, then reports
 * its targets to the rule and turns into a free ball under gravity, drag and bounces. The helpers
 * at the end judge swing timing from the path time left.
 */
#include "src/minigame/18BattingCenter/batting_ball.h"
#include "engine/base/fast_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "src/camera/camera_base.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/minigame/18BattingCenter/batting_rule.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

namespace {
constexpr float kBattingPi = 3.14159265358979f;
// The cage's stage mesh of the ball.
constexpr int32_t kBattingBallMeshSlot = 0;
float BallFraction() { return static_cast<float>(Random15()) / 32767.0f; }
}  // namespace

MGBattingBallList::MGBattingBallList() { g_Batting.balls = this; }

MGBattingBallList::~MGBattingBallList() {
    Clear();
    // The global is cleared only if it still points here, so a list registered later stays
    // registered when this one goes.
    if (g_Batting.balls == this) g_Batting.balls = nullptr;
}

MGBattingBall* MGBattingBallList::Create(const MGBattingBallParams& p) {
    if (p.mode != kBallOnPath && p.mode != kBallFree && p.mode != kBallInHand) return nullptr;
    auto* ball = new (std::nothrow) MGBattingBall();
    if (ball == nullptr) return nullptr;
    ball->kind = p.kind;
    ball->mode = p.mode;
    ball->flags = p.flags;
    ball->owner = p.owner;
    // The count is clamped before the copy because both notify arrays hold four entries.
    ball->notifyCount = std::clamp(p.notifyCount, 0, kBallNotifyCapacity);
    for (int32_t i = 0; i < ball->notifyCount; ++i) ball->notify[i] = p.notify[i];
    // The ball is as large as the cage's ball mesh (its bounding sphere); without the mesh it keeps a
    // regulation ball's radius.
    if (g_Batting.resource != nullptr)
        if (const IStagePartMesh* mesh = g_Batting.resource->StageMesh(kBattingBallMeshSlot)) {
            const float r = mesh->BoundingRadius();
            if (std::isfinite(r) && r > 0.0f) ball->radius = r;
        }
    ball->swirlAmplitude = p.swirlAmplitude;
    ball->swirlAngle = p.swirlAngle;
    if (p.swirlAmplitude > 0.0f) {
        const float r1 = BallFraction(), r2 = BallFraction();
        // The y part is fixed at 0.5, so the length is at least 0.5 and the division below cannot
        // meet zero.
        MGBattingVec axis{r1 - 0.5f, 0.5f, r2 - 0.5f, 0.0f};
        ball->swirlAxis = axis * (1.0f / Length3(axis));
    }
    if (p.mode == kBallOnPath) {
        ball->t = 0.0f;
        ball->path = p.path;
        ball->position = p.path.P0;
        ball->velocity = p.path.V0 * (1.0f / 30.0f);
        ball->previous = ball->position;
        for (float* m : {ball->orientation, ball->previousOrientation}) {
            m[12] = ball->position.x;
            m[13] = ball->position.y;
            m[14] = ball->position.z;
        }
    } else {
        std::memcpy(ball->orientation, p.matrix, sizeof ball->orientation);
        std::memcpy(ball->previousOrientation, p.previousMatrix, sizeof ball->previousOrientation);
        ball->position = p.position;
        ball->velocity = p.velocity;
        ball->previous = p.position - p.velocity;
    }
    ball->prev = m_tail;
    if (m_tail != nullptr) m_tail->next = ball; else m_head = ball;
    m_tail = ball;
    return ball;
}

void MGBattingBallList::StepPath(MGBattingBall& ball, float step) {
    ball.previous = ball.position;
    ball.t += step / 30.0f;
    const float T = ball.path.T;
    const float u = std::min(ball.t, T);
    ball.position = ball.path.PositionAt(u);
    ball.velocity = ball.path.VelocityAt(u) * (1.0f / 30.0f);
    if (ball.t < T && ball.swirlAmplitude > 0.0f) {
        // The rotation reads and writes four floats.
        const float offset[4] = {0.0f, 0.0f, ball.swirlAmplitude * std::sin(kBattingPi * ball.t / T), 0.0f};
        const float axis[4] = {ball.swirlAxis.x, ball.swirlAxis.y, ball.swirlAxis.z, 0.0f};
        float turned[4];
        RotateAroundAxisRadians(turned, offset, axis, ball.t / T * ball.swirlAngle);
        ball.position = ball.position + MGBattingVec{turned[0], turned[1], turned[2], 0.0f};
        ball.velocity = ball.position - ball.previous;
    }
    if (ball.t < T) return;
    // The end of the path: every target it was sent at is told, then the ball falls freely.
    int32_t standing = 0;
    // Counted before the first report, so every target receives the same multiplier even if the
    // rule changes standing while it handles a hit.
    for (int32_t i = 0; i < ball.notifyCount; ++i)
        if (ball.notify[i] != nullptr && ball.notify[i]->standing != 0) ++standing;
    for (int32_t i = 0; i < ball.notifyCount; ++i) {
        if (g_Batting.rule == nullptr || ball.notify[i] == nullptr) continue;
        MGBattingTargetHit hit;
        hit.batter = ball.owner;
        hit.skip = 0;
        hit.multiplier = standing;
        hit.target = ball.notify[i];
        hit.position = ball.position;
        g_Batting.rule->OnTargetHit(hit);
    }
    ball.notifyCount = 0;
    ball.kind = kBallLoose;
    ball.mode = kBallFree;
    ball.swirlAmplitude = 0.0f;
    // Time past the end is turned back into steps and spent in free flight: T = 0.5 and t = 0.52
    // leave 0.6 of a step.
    const float rest = (ball.t - T) * 30.0f;
    if (rest > 0.0f) StepFree(ball, rest);
}

void MGBattingBallList::StepFree(MGBattingBall& ball, float s) {
    const MGBattingVec g{0.0f, -0.010888889f, 0.0f, 0.0f};
    ball.previous = ball.position;
    // Gravity per step squared is 9.8 / 900 = 0.0108889. Drag is 0.98 to the power of s, so two
    // half steps lose as much speed to drag as one whole step.
    MGBattingVec v = (ball.velocity + g * s) * vqd::math_pow(0.98f, s);
    MGBattingVec next = ball.position + v * s;
    if (Length3(v) > 1.1920929e-7f && g_Batting.field != nullptr) {
        MGBattingHitList hits;
        if (g_Batting.field->CastSphere(hits, ball.position, next, ball.radius)) {
            const MGBattingVec n{hits.plane.x, hits.plane.y, hits.plane.z, 0.0f};
            const float vn = Dot3(v, n);
            if (vn < 0.0f) {
                // The part along the surface slows more the harder the impact, and the part along
                // the normal comes back at half speed. With vn = -0.2 the first is divided by
                // 1.0735 and the second becomes +0.1.
                v = (v - n * vn) * (1.0f / (1.0f - 0.36764693f * vn)) - n * (0.5f * vn);
                next = hits.finalPoint;
                // Bit 0 marks a ball that has not bounced yet and is spent on the first cue. Later
                // bounces need an impact faster than 0.01, so a ball coming to rest does not sound
                // each step.
                if ((ball.flags & 1u) != 0) {
                    ball.flags &= ~1u;
                    if (g_Batting.sound != nullptr) g_Batting.sound->PlayCue(kBattingCueFirstBounce, next);
                } else if (vn < -0.01f && g_Batting.sound != nullptr) {
                    g_Batting.sound->PlayCue(kBattingCueBounce, next);
                }
            }
        }
    }
    ball.velocity = v;
    ball.position = next;
}

void MGBattingBallList::Update(float step) {
    // The next pointer is read after the step, so nothing a target hit sets off may remove the
    // ball being stepped. A ball appended meanwhile is still reached in this pass.
    for (MGBattingBall* b = m_head; b != nullptr; b = b->next) {
        if (b->mode == kBallOnPath) StepPath(*b, step);
        else if (b->mode == kBallFree) StepFree(*b, step);
    }
}

MGBattingBall* MGBattingBallList::FindFirst(int32_t kind) const { return FindNext(kind, nullptr); }

MGBattingBall* MGBattingBallList::FindNext(int32_t kind, const MGBattingBall* after) const {
    for (MGBattingBall* b = after != nullptr ? after->next : m_head; b != nullptr; b = b->next)
        if (b->kind == kind) return b;
    return nullptr;
}

int32_t MGBattingBallList::Count(int32_t kind) const {
    int32_t n = 0;
    for (MGBattingBall* b = m_head; b != nullptr; b = b->next) n += b->kind == kind ? 1 : 0;
    return n;
}

MGBattingBall* MGBattingBallList::FindNewest(int32_t kind) const {
    for (MGBattingBall* b = m_tail; b != nullptr; b = b->prev)
        if (b->kind == kind) return b;
    return nullptr;
}

// The ball must belong to this list. It is deleted here, so pointers kept elsewhere are dangling
// afterwards.
void MGBattingBallList::Remove(MGBattingBall* ball) {
    if (ball == nullptr) return;
    if (ball->prev != nullptr) ball->prev->next = ball->next; else m_head = ball->next;
    if (ball->next != nullptr) ball->next->prev = ball->prev; else m_tail = ball->prev;
    delete ball;
}

void MGBattingBallList::RemoveKind(int32_t kind) {
    for (MGBattingBall* b = m_head; b != nullptr;) {
        MGBattingBall* next = b->next;
        if (b->kind == kind) Remove(b);
        b = next;
    }
}

// Drops the oldest first: five balls with n = 3 lose the first two. A negative n counts as 0.
void MGBattingBallList::KeepNewest(int32_t kind, int32_t n) {
    while (Count(kind) > std::max(n, 0)) Remove(FindFirst(kind));
}

void MGBattingBallList::Clear() {
    while (m_head != nullptr) Remove(m_head);
}

MGBattingBall* FindSwingBall(const MGBattingBallList& list) {
    for (MGBattingBall* b = list.FindFirst(kBallPitched); b != nullptr; b = list.FindNext(kBallPitched, b))
        if (b->Remaining() >= 0.1f) return b;
    return nullptr;
}

bool SwingInContact(const MGBattingBall& ball, float m) {
    const float shortened = ball.path.T - 0.1f;
    if (!(shortened > 0.0f)) return false;
    // The window opens at 80% of the shortened time, or earlier on short paths so that it spans at
    // least 2m/60 seconds. With m = 1, T = 0.6 opens it at t = 0.4, and T = 0.2 at about 0.067.
    const float window = std::min(0.8f, 1.0f - (2.0f * m / 60.0f) / shortened);
    return ball.t / shortened >= window;
}

MGBattingSwingRate SwingRateFor(float b) {
    const float c = 0.1f / b;
    // Start and acceleration are matched so that the rate summed over b seconds is 0.1 in every
    // case; b must be above zero. For b = 0.1 the rate is a constant 1; for b = 0.2 it climbs from
    // 0.25 to 0.75 in 6 steps; from b = 0.3 on it starts at 0.
    const float w = std::min(std::max(0.0f, 1.5f * c - 0.5f), c);
    const float k = (0.2f / (b * b) - 2.0f * w / b) / 30.0f;
    return {w, k, 30.0f * b};
}
