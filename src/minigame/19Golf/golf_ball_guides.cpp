// The ball's predictions and guides: where an ideal shot lands, where the actual launch first touches, the
// end of the putting guide over the ground, the recorded trail and the pulsing guide alpha.
#include <cmath>

#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_course.h"

namespace mng_golf {
namespace {

// PredictFirstContact gives up on the 151st step with no ground under the ball. The misses are a
// total over the whole flight, since the counter is not reset when ground is found again.
constexpr int32_t kFirstContactMisses = 150;
constexpr float kGuideStep = 1.093f;
constexpr float kGuideNearCup = 35.0f;

// Kinds a prediction passes through when swept: the pass-through and decoration surfaces.
bool IsPredictionPassKind(int32_t kind) { return kind >= 64 && kind <= 82; }
// Only the putting guide uses this range. It is narrower than the prediction's: kind 70 is passed
// by the landing sweep but ends the guide.
bool IsGuideSkipKind(int32_t kind) { return kind >= 77 && kind <= 80; }

}  // namespace

// Flies a simulated ball along m_idealDir rather than m_vel. The power sets both the speed and the
// longest flight: 1800 gives 2 units per step and at most 1800 steps. When nothing is hit, the
// answer is the last x and z at the height of m_startPos, with kNoLanding set.
void CGolfBall::PredictLanding(GolfVec* out) {
    m_landingFlags = 0;
    GolfVec v = Unit3(m_idealDir) * (m_power / 900.0f);
    GolfVec p = m_pos;
    if (m_power <= 0) {
        *out = {m_pos.x, m_startPos.y, m_pos.z, 0};
        m_landingFlags |= kNoLanding;
        return;
    }
    for (int32_t step = 0; float(step) < m_power; ++step) {
        v.y -= 0.010000001f;
        // Drag comes after gravity and takes 1/80 of the horizontal speed per step, but only half
        // that share of the vertical speed.
        v.x -= v.x / 80.0f;
        v.y -= v.y / 80.0f * 0.5f;
        v.z -= v.z / 80.0f;
        const GolfVec q = p + v;
        GolfContact c;
        if (GolfSweep(p, q, &c)) {
            if (!IsPredictionPassKind(c.kind)) {
                SetLandingFlags(c.kind);
                *out = c.point;
                return;
            }
            p = q;
            continue;
        }
        // Tests the start of the step, for a ball already touching something the sweep did not
        // report. Here a pass-through kind counts as a landing too.
        if (GolfOverlap(p, &c)) {
            SetLandingFlags(c.kind);
            *out = c.point;
            return;
        }
        // Missing ground alone does not end the flight. The ball must also have sunk below its
        // starting height, so a high shot may cross a gap.
        if (!GolfRayDown(q, nullptr) && q.y < m_startPos.y) {
            *out = {q.x, m_startPos.y, q.z, 0};
            m_landingFlags |= kNoLanding;
            return;
        }
        p = q;
    }
    *out = {p.x, m_startPos.y, p.z, 0};
    m_landingFlags |= kNoLanding;
}

void CGolfBall::PredictFirstContact(GolfVec* out) {
    m_landingFlags = 0;
    GolfVec p = m_pos, v = m_vel;
    if (m_power <= 0) {
        *out = {p.x, -100.0f, p.z, 0};
        m_landingFlags |= kNoLanding;
        return;
    }
    int32_t misses = 0;
    for (int32_t step = 0; float(step) < m_power; ++step) {
        const GolfVec prev = p;
        Integrate(p, v, 1);
        GolfContact c;
        // Unlike in PredictLanding, any kind of surface ends this flight, pass-through kinds
        // included.
        if (GolfSweep(prev, p, &c) || GolfOverlap(prev, &c)) {
            SetLandingFlags(c.kind);
            *out = c.point;
            return;
        }
        if (!GolfRayDown(p, nullptr) && ++misses > kFirstContactMisses) {
            *out = {prev.x, prev.y - 100.0f, prev.z, 0};
            m_landingFlags |= kNoLanding;
            return;
        }
    }
    *out = {p.x, -100.0f, p.z, 0};
    m_landingFlags |= kNoLanding;
}

void CGolfBall::GetGroundGuideEnd(GolfVec* out, float selector) const {
    // The full length is 16.395 for a selector below 0.7 and 32.79 from 0.7 up.
    const float full = (selector < 0.7f ? 15.0f : 30.0f) * kGuideStep;
    float length = full;
    if (Length3(m_pos - m_holePos) > kGuideNearCup) {
        // Far from the cup the guide stops at the first obstacle in front of the ball.
        const GolfVec high = m_pos + GolfVec{0, 0.8f, 0, 0};
        GolfContact c;
        if (GolfSegmentCast(high, m_aimDir, full, &c)) length = Length3(c.point - high);
        const GolfVec low = m_pos + GolfVec{0, 0.1f, 0, 0};
        // The second, lower cast catches obstacles that the one at 0.8 passes over. The nearer of
        // the two hits sets the length.
        if (GolfSegmentCast(low, m_aimDir, full, &c)) length = std::fmin(length, Length3(c.point - low));
    }
    GolfVec e = m_pos + m_aimDir * length;
    e.y = 50.0f;
    GolfContact c;
    if (!GolfRayDown(e, &c)) {
        *out = {e.x, m_pos.y + 0.1f, e.z, 0};
        return;
    }
    if (!IsGuideSkipKind(c.kind)) {
        *out = c.point + GolfVec{0, 0.1f, 0, 0};
        return;
    }
    GolfVec from = c.point;
    GolfVec lastStart = from;
    // Looks through up to five skipped layers, each cast starting 0.05 under the last hit so that
    // it does not meet the same surface again. With no ground further down, the last skipped
    // surface is the answer.
    for (int32_t i = 0; i < 5; ++i) {
        lastStart = from - GolfVec{0, 0.05f, 0, 0};
        GolfContact below;
        if (!GolfRayDown(lastStart, &below)) break;
        if (!IsGuideSkipKind(below.kind)) {
            *out = below.point + GolfVec{0, 0.1f, 0, 0};
            return;
        }
        from = below.point;
    }
    *out = lastStart + GolfVec{0, 0.05f, 0, 0};
}

void CGolfBall::PushTrail() {
    // Runs from the oldest point down, so each point is copied before it is overwritten.
    for (int32_t i = kTrailPoints - 1; i > 0; --i) m_trail[i] = m_trail[i - 1];
    m_trail[0] = m_pos;
}

void CGolfBall::ResetTrail() {
    for (GolfVec& p : m_trail) p = m_pos;
}

void CGolfBall::PulseGuideAlpha() {
    if (m_guideAlphaRising != 0) {
        // The call that finds the limit only flips the direction: at 100 one call leaves the alpha
        // alone and the next gives 98.
        if (m_guideAlpha < 100.0f) m_guideAlpha += 2.0f;
        else m_guideAlphaRising = 0;
    } else {
        if (m_guideAlpha > 0.0f) m_guideAlpha -= 2.0f;
        else m_guideAlphaRising = 1;
    }
}

void CGolfBall::HideBall() {
    if (m_entity != nullptr) m_entity->m_geometry->m_visible = 0;
}

void CGolfBall::HideBallIfSunk() {
    if (m_inWater == 1) HideBall();
}

}  // namespace mng_golf
