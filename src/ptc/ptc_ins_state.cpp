// The per-emitter state an instance keeps for each body and advances once a frame before the body's main
// pass draw: the spawn history (where the emitter was at 32 times of its period) and the trail (how far
// the wind has carried a particle of each age).
#include <cmath>
#include <cstring>

#include "engine/gs/constant_groups.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "src/fighter/fighter_math.h"
#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_ins.h"

namespace {

// The 32 slots bound 31 equal intervals of the period, so slot 0 and slot 31 stand for the same
// moment of a repeating period: its start and its end.
constexpr int32_t kLastSlot = kPtcHistorySlots - 1;  // 31

// Row-major product a x b. The result is built in a local array, so out may be one of the inputs,
// as in the second call of UpdateSpawnHistory.
void Mul(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// A zero quaternion is left as it is instead of being divided by its zero length.
void Normalise4(float q[4]) {
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (n > 0.0f)
        for (int i = 0; i < 4; ++i) q[i] /= n;
}

void QuatOf(const float m[16], float q[4]) {
    float rows[4][4];
    std::memcpy(rows, m, sizeof rows);
    const Vec4f v = QuatFromMatrix(rows);
    q[0] = v.x;
    q[1] = v.y;
    q[2] = v.z;
    q[3] = v.w;
    Normalise4(q);
}

// Hamilton product a x b, quaternions stored (x, y, z, w).
void QuatMul(float out[4], const float a[4], const float b[4]) {
    const float r[4] = {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                        a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                        a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    std::memcpy(out, r, sizeof r);
}

// Vectors 0 and 1 repeat slot 0, so the slots start at vector 2: slot 0 uses vectors 2 and 3, slot
// 31 uses 64 and 65.
float* SlotPosition(PtcSpawnHistory& h, int32_t k) { return h.vectors[2 + 2 * k]; }
float* SlotOrientation(PtcSpawnHistory& h, int32_t k) { return h.vectors[3 + 2 * k]; }

// Slot k on the straight path from the last sample (lp, lq) to the current one (p, q) at t.
void Interpolate(PtcSpawnHistory& h, int32_t k, const float lp[4], const float lq[4], const float p[4],
                 const float q[4], float t) {
    float* sp = SlotPosition(h, k);
    float* sq = SlotOrientation(h, k);
    for (int i = 0; i < 4; ++i) {
        sp[i] = lp[i] + (p[i] - lp[i]) * t;
        sq[i] = lq[i] + (q[i] - lq[i]) * t;
    }
    // A componentwise blend of two unit quaternions is shorter than 1, so it is brought back to
    // unit length. The caller has already put both ends on the same side.
    Normalise4(sq);
}

// A zero span means there is no distance to divide up; the result 1 puts the slot at the current
// sample.
float Ratio(float a, float b) { return b != 0.0f ? a / b : 1.0f; }

}  // namespace

// Places the emitter's current position and orientation in the history at its phase. The slots
// passed since the last call are filled by interpolation, and the slot just ahead of the phase is
// extrapolated, so that reading between the two slots around the phase gives the current sample
// back.
void CPtcIns::UpdateSpawnHistory(int32_t b, const PtcViewParams& view) {
    const CPtcBody* body = GetBody(b);
    if (body == nullptr || m_spawnHistories[b] == nullptr) return;
    float m[16];
    Mul(m, m_bodyMatrix[b], m_world);
    // Vectors are rows here (the translation sits in elements 12 to 14), so the body's own matrix
    // applies first, then the instance's matrix for that body, then the world.
    Mul(m, body->bodyMatrix, m);
    const float P[4] = {m[12], m[13], m[14], 1.0f};
    float Q[4];
    QuatOf(m, Q);
    for (int32_t e = 0; e < body->emitterCount; ++e) {
        PtcSpawnHistory& h = m_spawnHistories[b][e];
        const int32_t p = body->emitters[e]->GetPeriod();
        // Without a period there is no time along it to place the slots at.
        if (h.slot == -1 || p <= 0) continue;
        // The sum is 64-bit so that it cannot overflow, and a negative remainder is lifted into
        // the period: with p = 300, a sum of -10 becomes 290.
        const int64_t phase = (int64_t(m_localTime[b]) + body->phaseOffset) % p;
        const float u = float(phase < 0 ? phase + p : phase) * float(kLastSlot) / float(p);
        // With p = 310 and a phase of 25, u is 2.5: c is 3, the slot ahead, and f is 0.5, the way
        // already gone from slot 2.
        const int32_t c = int32_t(std::ceil(u));
        const float f = u - std::floor(u);
        // Any stored slot outside 0..31 other than -1 restarts from slot 0. A history at -1 was
        // skipped above and stays so, since nothing here moves it off -1.
        const int32_t d = h.slot < 0 || h.slot > kLastSlot ? 0 : h.slot;
        const float r = h.remainder;
        float lp[4], lq[4];
        // Both ends are copied out first because the first interpolation below writes into slot d
        // itself.
        std::memcpy(lp, SlotPosition(h, d), sizeof lp);
        std::memcpy(lq, SlotOrientation(h, d), sizeof lq);
        float Qs[4] = {Q[0], Q[1], Q[2], Q[3]};
        // q and -q are the same rotation. Taking the sign nearer to the stored one makes the blend
        // follow the short way round instead of passing close to zero.
        if (Qs[0] * lq[0] + Qs[1] * lq[1] + Qs[2] * lq[2] + Qs[3] * lq[3] < 0.0f)
            for (float& x : Qs) x = -x;
        // The span is measured in slots. From d = 3 with r = 0.5 to u = 5.25 (c = 6, f = 0.25) it
        // is 2.75, and slots 3, 4 and 5 fall at 0.18, 0.55 and 0.91 of it. When c equals d no slot
        // was passed and only slot c is rewritten below.
        if (c > d) {
            const float span = r + f + float(c - d - 1);
            for (int32_t j = 0; j < c - d; ++j) Interpolate(h, d + j, lp, lq, P, Qs, Ratio(float(j) + r, span));
        } else if (c < d) {
            // The phase wrapped, so the path runs up to slot 31 and on from slot 0. With d = 30, r
            // = 0.5, c = 2 and f = 0.5 the span is 3; slots 31 and 0 both land at 0.5, as they are
            // the same moment.
            const float span = c > 0 ? float(kLastSlot - d) + r + float(c - 1) + f : float(kLastSlot - d) + r + f;
            for (int32_t j = 0; j <= kLastSlot - d; ++j) Interpolate(h, d + j, lp, lq, P, Qs, Ratio(float(j) + r, span));
            if (c > 0) {
                for (int32_t j = 0; j < c; ++j)
                    Interpolate(h, j, lp, lq, P, Qs, Ratio(float(kLastSlot - d) + r + float(j), span));
            } else {
                // At c = 0 the sample lies exactly on the period's start, so slot 0 takes what
                // slot 31 just received.
                std::memcpy(SlotPosition(h, 0), SlotPosition(h, kLastSlot), 16);
                std::memcpy(SlotOrientation(h, 0), SlotOrientation(h, kLastSlot), 16);
            }
        }
        float* cp = SlotPosition(h, c);
        float* cq = SlotOrientation(h, c);
        if (f != 0.0f && c > 0) {
            // The slot after the sample is placed so that the sample lies at f between it and the one before.
            const float* bp = SlotPosition(h, c - 1);
            const float* bq = SlotOrientation(h, c - 1);
            for (int i = 0; i < 4; ++i) {
                // With 10 in the slot before, a sample of 12 and f = 0.5, the slot becomes 14, and
                // halfway between 10 and 14 is 12 again.
                cp[i] = bp[i] + (P[i] - bp[i]) / f;
                cq[i] = bq[i] + (Qs[i] - bq[i]) / f;
            }
            Normalise4(cq);
        } else {
            std::memcpy(cp, P, sizeof P);
            std::memcpy(cq, Q, sizeof Q);
        }
        h.slot = c;
        h.remainder = 1.0f - f;
        // The leading copy of slot 0 is refreshed last, once the slots have their final values for
        // this frame.
        std::memcpy(h.vectors[0], SlotPosition(h, 0), 16);
        std::memcpy(h.vectors[1], SlotOrientation(h, 0), 16);
        if (body->emitters[e]->IsCameraRelative() && m_cameraSpawnHistories[b] != nullptr) {
            PtcSpawnHistory& cam = m_cameraSpawnHistories[b][e];
            // The whole record is copied first, so positions, slot and remainder match; then the
            // orientations alone are turned by the camera's quaternion. UploadSpawnHistory picks
            // this copy by the same test.
            cam = h;
            QuatMul(cam.vectors[1], view.cameraQuat, h.vectors[1]);
            for (int32_t k = 0; k < kPtcHistorySlots; ++k) QuatMul(SlotOrientation(cam, k), view.cameraQuat, SlotOrientation(h, k));
        }
    }
}

void CPtcIns::UpdateTrails(int32_t b, const float stageWindDirection[3], float stageWindSpeed) {
    const CPtcBody* body = GetBody(b);
    if (body == nullptr || m_trails[b] == nullptr) return;
    float dir[3] = {0, 0, 0};
    float speed = 0.0f;
    // A body with its own wind uses its step as it stands, while the stage speed is divided down
    // to one tick, so speed is a distance per tick either way. With neither wind, direction and
    // speed stay zero.
    if (body->flags & kPtcBodyOwnWind) {
        std::memcpy(dir, m_windDirection[b], sizeof dir);
        speed = m_windStep[b];
    } else if (stageWindDirection != nullptr) {
        std::memcpy(dir, stageWindDirection, sizeof dir);
        speed = stageWindSpeed / float(kPtcTicksPerSecond);
    }
    const int32_t emitters = body->emitterCount;
    // The records lie in blocks of one per emitter: block 0 holds the trails themselves, block k
    // their echo k. Emitter 1 of 3 has its echo 2 at index 7.
    const int32_t echoes = emitters > 0 ? m_trailCounts[b] / emitters : 0;
    for (int32_t e = 0; e < emitters; ++e) {
        PtcTrail& t = m_trails[b][e];
        const int32_t period = t.period, h = t.length;
        // Trails without a period or a length have no ages to place their points at.
        if (period <= 0 || h <= 0) continue;
        const int64_t gl = (int64_t(body->phaseOffset) + m_localTime[b]) % period;
        const int32_t g = int32_t(gl < 0 ? gl + period : gl);
        const float u = 15.0f * float(g) / float(h);
        const int32_t i = PtcTruncate(std::ceil(u));
        const float o = u - std::floor(u);
        const int32_t L = t.lastPhase;
        // The state before this step is kept because the points are changed in place and the
        // echoes blend back towards it.
        const PtcTrail previous = t;
        const bool wrapped = g < L;
        for (int32_t n = 0; n < kPtcTrailPoints; ++n) {
            float* pt = t.vectors[1 + n];
            const float age = float(n) * float(h) / 15.0f;
            // Replaces the offset instead of adding to it, so a point whose age was passed in this
            // step loses its old drift.
            const auto fresh = [&] {
                for (int k = 0; k < 3; ++k) pt[k] = (float(n) - o) * speed * dir[k];
            };
            const auto move = [&](float dt) {
                for (int k = 0; k < 3; ++k) pt[k] += dt * speed * dir[k];
            };
            // With a length of 300 the ages are 20 ticks apart. Going from phase 50 to 90 gives i
            // = 5, so points 3 to 5 start afresh and the others drift on by 40 ticks.
            if (!wrapped) {
                if (age > float(L) && n <= i)
                    fresh();
                else
                    move(float(g - L));
            } else if (n <= i || age > float(L)) {
                fresh();
            } else {
                // After a wrap the step is the rest of the old period plus the new phase: period
                // 300, from 280 to 10, is 30 ticks.
                move(float(period + g - L));
            }
        }
        std::memcpy(t.vectors[0], t.vectors[1], 16);
        std::memcpy(t.vectors[16], t.vectors[1], 16);
        t.lastPhase = g;
        if (echoes < 2) continue;
        // Echo k follows the record with a lag: spread over the last step, or by the echo interval.
        const CPtcEmit* em = body->emitters[e];
        const int32_t interval = em->GetEchoInterval();
        // Echo 0 is the trail t itself, so chains that read echo k - 1 begin at the current trail.
        const auto echo = [&](int32_t k) -> PtcTrail& { return m_trails[b][k * emitters + e]; };
        const auto blend = [](float out[4], const float cur[4], const float prev[4], float w) {
            for (int k = 0; k < 4; ++k) out[k] = cur[k] + (prev[k] - cur[k]) * w;
        };
        // Without an interval the echoes divide the last step evenly: with 4 records, echoes 1 to
        // 3 lie at 1/3, 2/3 and all of the way back to the previous state.
        if (interval == 0) {
            for (int32_t k = 1; k < echoes; ++k)
                for (int32_t v = 0; v < kPtcTrailVectors; ++v)
                    blend(echo(k).vectors[v], t.vectors[v], previous.vectors[v], float(k) / float(echoes - 1));
        } else {
            // The fraction left over is carried between calls: 250 ticks at an interval of 100
            // with 0.2 carried gives 2.7, so 2 whole intervals and 0.7 to carry.
            const float w = float(m_localTime[b] - m_previousLocalTime[b]) / float(interval) + m_echoFraction[b];
            // Whole intervals passed this frame, 0..echoes (a clock that went back passes none).
            const int32_t whole = PtcTruncate(w);
            const int32_t A = whole < 0 ? 0 : (whole > echoes ? echoes : whole);
            m_echoFraction[b] = std::isfinite(w) && std::fabs(w) < 2.0e9f && whole >= 0 ? w - float(whole) : 0.0f;
            // Runs from the highest echo down, so each record is read by its neighbour before it
            // is overwritten.
            for (int32_t k = echoes - 1; k >= A + 1 && k >= 1 && A < echoes - 1; --k) echo(k) = echo(k - 1);
            // Vector 0 is left out of these loops because it is rebuilt from vector 1 at the end.
            for (int32_t k = A < 1 ? 1 : A; k < echoes; ++k)
                for (int32_t v = 1; v < kPtcTrailVectors; ++v) {
                    float* pt = echo(k).vectors[v];
                    const float* up = echo(k - 1).vectors[v];
                    if (k < 2 * A)
                        std::memcpy(pt, up, 16);
                    else
                        for (int c = 0; c < 4; ++c) pt[c] += (up[c] - pt[c]) * m_echoFraction[b];
                }
            // When several intervals passed at once, echoes 1 to A are spread over the step: for A
            // = 3 at 1/3, 2/3 and 1 of the way back. After a wrap they copy the current trail,
            // since blending would mix points of two periods.
            if (A > 1)
                for (int32_t k = 1; k <= A && k < echoes; ++k)
                    for (int32_t v = 1; v < kPtcTrailVectors; ++v) {
                        if (wrapped)
                            std::memcpy(echo(k).vectors[v], t.vectors[v], 16);
                        else
                            blend(echo(k).vectors[v], t.vectors[v], previous.vectors[v], float(k) / float(A));
                    }
        }
        for (int32_t k = 1; k < echoes; ++k) {
            PtcTrail& r = echo(k);
            r.period = t.period;
            r.length = t.length;
            r.lastPhase = t.lastPhase;
            std::memcpy(r.vectors[0], r.vectors[1], 16);
            std::memcpy(r.vectors[16], r.vectors[1], 16);
        }
    }
}

// Sends one emitter's history to the vertex shader registers; without a current render context
// nothing is sent.
void CPtcIns::UploadSpawnHistory(int32_t b, int32_t emitter) {
    const CPtcBody* body = GetBody(b);
    if (body == nullptr || emitter < 0 || emitter >= body->emitterCount || m_spawnHistories[b] == nullptr) return;
    const bool camera = body->emitters[emitter]->IsCameraRelative() && m_cameraSpawnHistories[b] != nullptr;
    const PtcSpawnHistory& h = camera ? m_cameraSpawnHistories[b][emitter] : m_spawnHistories[b][emitter];
    if (vqd::render_context* c = vqd::gs_current_render_context())
        vqd::gs_write_vs_registers(c, kPtcRegHistory, &h.vectors[0][0], kPtcHistoryVectors);
}

void CPtcIns::UploadTrail(int32_t b, int32_t record) {
    // The bound is the count of records, not of emitters, so an echo's record can be sent too.
    if (!ValidBody(b) || m_trails[b] == nullptr || record < 0 || record >= m_trailCounts[b]) return;
    if (vqd::render_context* c = vqd::gs_current_render_context())
        vqd::gs_write_vs_registers(c, kPtcRegTrail, &m_trails[b][record].vectors[0][0], kPtcTrailVectors);
}
