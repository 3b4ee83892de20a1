/*
 * Keeps one playing effect's clocks, transform, wind, fades and lights, and prepares the
 * per-emitter records its particles are evaluated from. The constructor takes a reference on each
 * non-null body and allocates tables sized by emitter count for the loaded ones; the destructor
 * gives both back. AdvanceTime turns ticks into local times per body and decides between
 * finishing, running on and rewinding. Placement calls write m_world, from which the spawn
 * history, attached lights, fades and depth shifts are then derived. Much of this state hangs on
 * bits in m_insFlags, and once StartCutin has set the cut-in bit the position, angle and matrix
 * setters do nothing.
 */
#include "src/ptc/ptc_ins.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "src/fighter/fighter_math.h"
#include "src/hact/hact_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/light_manager/light_records.h"
#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int64_t kRawTimeWrap = 0x7FFFFFFF;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int32_t kCutinMaxSide = 512;
constexpr int32_t kCutinDefaultSide = 64;
// The stage on which only bodies marked for it start their lights.
constexpr int32_t kPtcLightlessStage = 102;

// One degree in radians: the cut-in camera uses a very narrow lens, so at distance 100 the view is
// about 1.75 units high and perspective is nearly flat.
constexpr float kCutinFovRadians = 0.017453292f;
constexpr float kCutinNear = 0.01f;
constexpr float kCutinFar = 500.0f;
constexpr uint8_t kPtcGroupHeatElement = 19;
constexpr uint32_t kPtcLightRemoval = 2;  // removed when the intensity fade ends

// The normalised quaternion of the rotation rows of a matrix.
void RotationQuat(const float m[16], float q[4]) {
    float rows[4][4];
    std::memcpy(rows, m, sizeof rows);
    const Vec4f v = QuatFromMatrix(rows);
    // A zero quaternion cannot be normalised, so the else branch returns the identity rotation
    // instead of dividing by zero.
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    if (n > 0.0f) {
        q[0] = v.x / n;
        q[1] = v.y / n;
        q[2] = v.z / n;
        q[3] = v.w / n;
    } else {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
    }
}

// v rotated about the unit axis by radians (Rodrigues).
void RotateAboutAxis(float v[3], const float axis[3], float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    // The dot and cross products are taken from the unchanged v before the loop overwrites it. The
    // axis must have length 1, otherwise v changes length as well as direction.
    const float d = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const float x[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2], axis[0] * v[1] - axis[1] * v[0]};
    for (int i = 0; i < 3; ++i) v[i] = v[i] * c + x[i] * s + axis[i] * d * (1.0f - c);
}

// A ramp between minimum and maximum over a period of the local time; the minimum for a period of 0 or less.
float Ramp(float minimum, float maximum, int32_t period, int32_t localTime) {
    // The ramp is a sawtooth: it climbs and then drops straight back to the minimum at each
    // multiple of the period. With 2 to 6 over 3000 ticks, time 4500 is halfway through the second
    // period and gives 4.
    if (period <= 0) return minimum;
    return minimum + (maximum - minimum) * (float(localTime % period) / float(period));
}

bool BodyLoaded(const CPtcBody* b) { return b != nullptr && (b->flags & kPtcBodyLoaded) != 0; }

}  // namespace

CPtcIns::CPtcIns(CPtcBody* const* bodies, int32_t bodyCount, int32_t effectId) {
    auto* g = new CPtcInsGeometry(this);
    // The geometry has its own hidden state, so an entity that already starts hidden must pass
    // that on here.
    if (m_flags & kEntityFlagHidden) g->m_hidden = 1;
    AddGeometry(g);
    auto* r = new CPtcInsRender(this, g);
    AddRenderer(r);
    r->Register();
    // All eight slots get neutral values, not just those in use, because ValidBody accepts any
    // slot index whatever m_bodyCount is.
    for (int32_t i = 0; i < kPtcInsBodies; ++i) {
        m_bodySpeed[i] = 1.0f;
        std::memcpy(m_bodyMatrix[i], kIdentity, sizeof kIdentity);
        for (float& s : m_bodyScale[i]) s = 1.0f;
        m_windDirection[i][2] = 1.0f;
        m_fade[i] = 1.0f;
    }
    m_effectIdValue = effectId;
    m_bodyCount = bodyCount < 0 ? 0 : (bodyCount > kPtcInsBodies ? kPtcInsBodies : bodyCount);
    for (int32_t i = 0; i < m_bodyCount; ++i) {
        CPtcBody* b = bodies != nullptr ? bodies[i] : nullptr;
        m_bodies[i] = b;
        if (b == nullptr) continue;
        // Counted even for a body that is not loaded yet, since the destructor releases every
        // non-null slot. The body must outlive the instance.
        ++b->referenceCount;
        // The tables below are sized by the emitter count, so they are made for loaded bodies.
        // Without them GetCycleCounter answers 0.
        if (!BodyLoaded(b)) continue;
        const int32_t emitters = b->emitterCount;
        if (emitters > 0) m_cycleCounters[i] = new int32_t[size_t(emitters)]();
        // At least one record is allocated, so a loaded body without emitters still has a non-null
        // history.
        m_spawnHistories[i] = new PtcSpawnHistory[size_t(emitters > 0 ? emitters : 1)]();
        for (int32_t m = 0; m < emitters; ++m) {
            const CPtcEmit* e = b->emitters[m];
            if (e->IsEnabled())
                m_spawnHistories[i][m].period = e->GetPeriod();
            else
                m_spawnHistories[i][m].slot = -1;
        }
        // The second history starts as a copy, so both agree on periods and on which emitters are
        // switched off by slot -1.
        m_cameraSpawnHistories[i] = new PtcSpawnHistory[size_t(emitters > 0 ? emitters : 1)]();
        std::memcpy(static_cast<void*>(m_cameraSpawnHistories[i]), m_spawnHistories[i],
                    sizeof(PtcSpawnHistory) * size_t(emitters > 0 ? emitters : 1));
        if ((b->flags & (kPtcBodyOwnWind | kPtcBodyStageWind)) != 0 && emitters > 0) {
            // An echo count below 2 means a single set of trails. Three emitters with four echoes
            // give 12 records, grouped by echo: echo 2, emitter 1 is record 2 * 3 + 1 = 7.
            const int32_t echoes = b->echoCountMax >= 2 ? b->echoCountMax : 1;
            m_trailCounts[i] = emitters * echoes;
            m_trails[i] = new PtcTrail[size_t(m_trailCounts[i])]();
            for (int32_t k = 0; k < echoes; ++k)
                for (int32_t m = 0; m < emitters; ++m) {
                    PtcTrail& t = m_trails[i][k * emitters + m];
                    const CPtcEmit* e = b->emitters[m];
                    if (e->HasTrail()) {
                        t.period = e->GetPeriod();
                        t.length = e->GetTrailLength();
                    } else {
                        // A period of -1 marks the record of an emitter without a trail; the
                        // record stays in place so that the index arithmetic holds.
                        t.period = -1;
                    }
                }
        }
    }
}

CPtcIns::~CPtcIns() {
    // The render node was built on the geometry and both point back to this instance, so they go
    // first, renderers before geometries, while the members are still intact.
    DestroyRenderers();
    DestroyGeometries();
    for (int32_t i = 0; i < kPtcInsBodies; ++i) {
        delete[] m_trails[i];
        delete[] m_spawnHistories[i];
        delete[] m_cameraSpawnHistories[i];
        delete[] m_cycleCounters[i];
        // Releases the reference taken in the constructor; the body itself is not deleted here.
        if (m_bodies[i] != nullptr) --m_bodies[i]->referenceCount;
        m_trails[i] = nullptr;
        m_spawnHistories[i] = m_cameraSpawnHistories[i] = nullptr;
        m_cycleCounters[i] = nullptr;
        m_bodies[i] = nullptr;
    }
    delete m_cutinTexture;
    m_cutinTexture = nullptr;
}

int32_t CPtcIns::TrailCount(int32_t body) const { return ValidBody(body) ? m_trailCounts[body] : 0; }

int32_t CPtcIns::GetCycleCounter(int32_t body, int32_t emitter) const {
    if (!ValidBody(body) || m_cycleCounters[body] == nullptr || m_bodies[body] == nullptr) return 0;
    return emitter >= 0 && emitter < m_bodies[body]->emitterCount ? m_cycleCounters[body][emitter] : 0;
}

// ---- clock

void CPtcIns::RandomizeStartDelays() {
    for (int32_t i = 0; i < m_bodyCount; ++i) {
        const CPtcBody* b = m_bodies[i];
        if (b == nullptr) continue;
        // One draw per body, so the bodies of one instance start apart from each other.
        const float r = float(Random15());
        const float low = b->randomDelayMin, high = b->randomDelayMax;
        // The random part is added to the delay already set, so a second call adds a second one.
        // With limits of 0.5 and 1.5 seconds, a draw of 0 adds 1500 ticks and a draw of 32767 adds
        // 4500. The sum is made in 64 bits and then clamped.
        const int64_t delay = int64_t(m_startDelay[i]) +
                              PtcTruncate((double(r) / 32767.0 * (double(high) - low) + low) * kPtcTicksPerSecond);
        m_startDelay[i] = int32_t(delay > INT32_MAX ? INT32_MAX : (delay < INT32_MIN ? INT32_MIN : delay));
    }
}

// Turns the wind direction of bodies with their own wind about a freshly drawn random axis on each
// call, so it wanders instead of circling steadily. It also stores how far the wind moves in these
// ticks.
void CPtcIns::UpdateWind(int32_t ticks) {
    for (int32_t i = 0; i < m_bodyCount; ++i) {
        const CPtcBody* b = m_bodies[i];
        if (!BodyLoaded(b) || (b->flags & kPtcBodyOwnWind) == 0) continue;
        const int32_t r0 = Random15(), r1 = Random15(), r2 = Random15(), r3 = Random15();
        float axis[3] = {0, 0, 0};
        axis[r0 % 3] = 1.0f;
        // Rotates two components of the axis in their plane. This keeps the axis at length 1,
        // which RotateAboutAxis relies on.
        const auto turn = [&axis](int a, int bIdx, int32_t angle) {
            const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
            const float u = axis[a], v = axis[bIdx];
            axis[a] = c * u - s * v;
            axis[bIdx] = s * u + c * v;
        };
        turn(1, 2, r1);  // about X
        turn(2, 0, r2);  // about Y
        turn(0, 1, r3);  // about Z
        // The rate is in degrees per tick: 0.02 over 50 ticks turns the direction by 1 degree.
        const float rate = Ramp(b->windRateMin, b->windRateMax, b->windRatePeriod, m_localTime[i]);
        RotateAboutAxis(m_windDirection[i], axis, rate * float(ticks) * kDegreesToRadians);
        // This is the distance for this update alone; it is replaced, not accumulated.
        m_windStep[i] = Ramp(b->windSpeedMin, b->windSpeedMax, b->windSpeedPeriod, m_localTime[i]) * float(ticks);
    }
}

bool CPtcIns::AreBodiesLoaded() const {
    // An instance with no bodies counts as not loaded. Callers rely on a true result to use the
    // body pointers without null checks.
    if (m_bodyCount <= 0) return false;
    for (int32_t i = 0; i < m_bodyCount; ++i)
        if (!BodyLoaded(m_bodies[i])) return false;
    return true;
}

void CPtcIns::AdvanceTime(int32_t ticks) {
    // Runs before the checks below, so the wind keeps moving while the instance is not playing or
    // is frozen. It sees the local times from before this step.
    UpdateWind(ticks);
    if (!AreBodiesLoaded() || (m_insFlags & kPtcInsPlaying) == 0) return;
    // Swallows one advance and clears itself. Being tested after the playing check, the request
    // stays pending until the instance is loaded and playing.
    if (m_insFlags & kPtcInsSkipAdvance) {
        m_insFlags &= ~kPtcInsSkipAdvance;
        return;
    }
    // Freezing stops the clocks alone; the end tests further down still run.
    if ((m_insFlags & kPtcInsFrozen) == 0) {
        for (int32_t i = 0; i < m_bodyCount; ++i) {
            // Taken even while the start delay holds the local time still, so that the two times
            // then agree and span no interval.
            m_previousLocalTime[i] = m_localTime[i];
            // A speed read from data may be huge or not a number: the step saturates (NaN gives 0).
            const int64_t step = PtcTruncate(double(ticks) * double(m_timeScale) * double(m_bodySpeed[i]) *
                                             double(m_bodies[i]->speed));
            int64_t raw = int64_t(m_rawTime[i]) + step;
            // The raw clock runs modulo 0x7FFFFFFF in both directions.
            raw %= kRawTimeWrap;
            // The remainder of a negative number is negative in C++, so it is lifted back into
            // range: raw time 100 with a step of -300 gives -200, which becomes 2147483447.
            if (raw < 0) raw += kRawTimeWrap;
            m_rawTime[i] = int32_t(raw);
            // Until the raw time reaches the start delay, the local time keeps its value. With a
            // delay of 1500, raw time 1600 gives local time 100.
            if (m_rawTime[i] >= m_startDelay[i]) m_localTime[i] = m_rawTime[i] - m_startDelay[i];
        }
    }
    const bool stopping = IsStopping();
    bool loops = false;
    // One looping body keeps the whole instance going, unless it has been told to stop.
    for (int32_t i = 0; i < m_bodyCount; ++i) loops = loops || (m_bodies[i]->flags & kPtcBodyLoops) != 0;
    loops = loops && !stopping;

    // The instance ends with its slowest body. The sum with the extra end time is made in 64 bits
    // so that large values cannot overflow.
    const auto allEnded = [this] {
        for (int32_t i = 0; i < m_bodyCount; ++i)
            if (int64_t(m_localTime[i]) < int64_t(m_bodies[i]->endTime) + m_extraEndTime) return false;
        return true;
    };
    bool emittersDone = stopping;
    if (stopping)
        for (int32_t i = 0; i < m_bodyCount && emittersDone; ++i)
            for (int32_t m = 0; m < m_bodies[i]->emitterCount; ++m) {
                // A stopping instance waits until each emitter's clock has passed its cycle
                // counter plus three periods. With period 600 and counter 4, that is local time
                // 4200.
                const int64_t p = m_bodies[i]->emitters[m]->GetPeriod();
                if (int64_t(m_localTime[i]) < p * (int64_t(GetCycleCounter(i, m)) + 3)) {
                    emittersDone = false;
                    break;
                }
            }
    // Two ways lead to the end: nothing keeps the effect alive (no loop, hold or repeat), or it is
    // stopping and its emitters have run out. A hold or repeat therefore does not prevent a stop.
    if ((!loops && (m_insFlags & (kPtcInsHeld | kPtcInsRepeat)) == 0) || emittersDone) {
        // Finishing just sets a flag, and it waits for a still shining attached light even when
        // all bodies have ended.
        if (allEnded() && !HasLiveAttachedLight()) m_insFlags |= kPtcInsFinished;
        return;
    }
    // Repeat rewinds all bodies together once the last has ended. The raw time goes to 0 too, so
    // start delays are waited out again, and the previous time is cleared so that no interval
    // spans the jump.
    if ((m_insFlags & kPtcInsRepeat) != 0 && !loops && allEnded())
        for (int32_t i = 0; i < m_bodyCount; ++i) m_localTime[i] = m_previousLocalTime[i] = m_rawTime[i] = 0;
}

// Applies the same end test as AdvanceTime but ignores the loop, hold and repeat flags and changes
// nothing.
bool CPtcIns::HasEnded() const {
    if (!AreBodiesLoaded()) return false;
    for (int32_t i = 0; i < m_bodyCount; ++i)
        if (int64_t(m_localTime[i]) < int64_t(m_bodies[i]->endTime) + m_extraEndTime) return false;
    return !HasLiveAttachedLight();
}

bool CPtcIns::HasLiveAttachedLight() const {
    if ((m_insFlags & kPtcInsAttachedLights) == 0) return false;
    for (const FlashHandle& link : m_lightLinks)
        if (link.Get() != nullptr) return true;
    return false;
}

// ---- body queries

namespace {
// Uses the pointers unchecked, so callers must have a true AreBodiesLoaded first.
bool AnyBodyFlag(CPtcBody* const* bodies, int32_t count, uint32_t flag) {
    for (int32_t i = 0; i < count; ++i)
        if (bodies[i]->flags & flag) return true;
    return false;
}
}  // namespace

bool CPtcIns::IsLooping() const {
    return AreBodiesLoaded() && !IsStopping() && AnyBodyFlag(m_bodies, m_bodyCount, kPtcBodyLoops);
}
bool CPtcIns::HasRefractionBody() const { return AreBodiesLoaded() && AnyBodyFlag(m_bodies, m_bodyCount, kPtcBodyRefracts); }
bool CPtcIns::HasUprightBody() const { return AreBodiesLoaded() && AnyBodyFlag(m_bodies, m_bodyCount, kPtcBodyUpright); }
bool CPtcIns::HasTintedBody() const { return AreBodiesLoaded() && AnyBodyFlag(m_bodies, m_bodyCount, kPtcBodyTinted); }
bool CPtcIns::HasLitBody() const { return AreBodiesLoaded() && AnyBodyFlag(m_bodies, m_bodyCount, kPtcBodyLit); }
bool CPtcIns::SamplesSceneLight() const {
    return AreBodiesLoaded() && AnyBodyFlag(m_bodies, m_bodyCount, kPtcBodySamplesLights);
}
// Checks each body by itself, so unlike the queries above it can answer true while another body is
// still loading.
bool CPtcIns::HasWaterMaskA() const {
    for (int32_t i = 0; i < m_bodyCount; ++i)
        if (BodyLoaded(m_bodies[i]) && (m_bodies[i]->flags & kPtcBodyWaterMaskA)) return true;
    return false;
}
bool CPtcIns::HasWaterMaskB() const {
    for (int32_t i = 0; i < m_bodyCount; ++i)
        if (BodyLoaded(m_bodies[i]) && (m_bodies[i]->flags & kPtcBodyWaterMaskB)) return true;
    return false;
}
bool CPtcIns::IsFarSorted() const {
    // The instance flags outrank the bodies, and forcing far wins when both flags are set.
    if (m_insFlags & kPtcInsForceFar) return true;
    if (m_insFlags & kPtcInsNeverFar) return false;
    return AreBodiesLoaded() && AnyBodyFlag(m_bodies, m_bodyCount, kPtcBodyFarSort);
}

// ---- transform

void CPtcIns::Refresh(bool entity) {
    // Fills just those bodies whose filled bit is clear, so an ordinary move does not erase the
    // recorded path.
    FillSpawnHistory();
    if (SamplesSceneLight()) SampleSceneLights();
    MoveAttachedLights();
    if (entity) {
        m_position = EntityVec4{m_world[12], m_world[13], m_world[14], 1.0f};
        float z = m_world[10];
        // Rounding or scale can push the element outside -1 to 1, which would make the square root
        // below take a negative number.
        z = z < -1.0f ? -1.0f : (z > 1.0f ? 1.0f : z);
        m_angle = vqd::math_atan2_angle16(std::sqrt(1.0f - z * z), z) & 0xFFFF;
    }
}

void CPtcIns::SetPosition(const EntityVec4& position, int64_t, int64_t) {
    if (IsCutin()) return;
    m_world[12] = m_positionOffset[0] + position.x;
    m_world[13] = m_positionOffset[1] + position.y;
    m_world[14] = m_positionOffset[2] + position.z;
    m_world[15] = 1.0f;
    Refresh(false);
    // Set after the move and without the position offset: the entity reports the position it was
    // given, while m_world holds the shifted one.
    m_position = position;
}

void CPtcIns::SetAngle(int32_t angle) {
    if (IsCutin()) return;
    vqd::t_matrix_stack<1> stack;
    stack.rotate_y16(angle & 0xFFFF);
    // Copies the three rotation rows and leaves the translation in elements 12-14 alone. Any scale
    // or tilt from an earlier SetMatrix is lost.
    std::memcpy(m_world, stack.top, 12 * sizeof(float));
    FillSpawnHistory();
    m_angle = angle;
}

void CPtcIns::SetMatrix(const float matrix[16]) {
    if (IsCutin() || matrix == nullptr) return;
    // The matrix is taken whole, without adding m_positionOffset; the entity position and angle
    // are then derived from it.
    std::memcpy(m_world, matrix, sizeof m_world);
    Refresh(true);
}

void CPtcIns::TakeStackMatrix() {
    const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    SetMatrix(stack->top);
}

void CPtcIns::SetVisible(int32_t on) {
    if (on != 0)
        m_insFlags &= ~kPtcInsHidden;
    else
        m_insFlags |= kPtcInsHidden;
}

int32_t CPtcIns::IsDrawn() const {
    return (m_insFlags & (kPtcInsHidden | kPtcInsFinished)) == 0 && (m_insFlags & kPtcInsDrawnLast) != 0 ? 1 : 0;
}

void CPtcIns::SetUniformScale(float s) { m_insScale[0] = m_insScale[1] = m_insScale[2] = m_insScale[3] = s; }
void CPtcIns::SetScale(float x, float y, float z) {
    m_insScale[0] = x;
    m_insScale[1] = y;
    m_insScale[2] = z;
    m_insScale[3] = 1.0f;
}
void CPtcIns::SetPositionOffset(float x, float y, float z) {
    // The offset is just stored and takes effect with the next SetPosition.
    m_positionOffset[0] = x;
    m_positionOffset[1] = y;
    m_positionOffset[2] = z;
    m_positionOffset[3] = 0.0f;
}
void CPtcIns::SetPositionOffsetVector(const float v[4]) { std::memcpy(m_positionOffset, v, sizeof m_positionOffset); }
void CPtcIns::GetPositionOffset(float out[4]) const { std::memcpy(out, m_positionOffset, sizeof m_positionOffset); }
void CPtcIns::GetScale(float out[4]) const { std::memcpy(out, m_insScale, sizeof m_insScale); }
void CPtcIns::SetParameterOverride(float a, float b) {
    m_override[0] = a;
    m_override[1] = b;
    m_insFlags |= kPtcInsOverride;
}
void CPtcIns::SetBodyMatrix(int32_t body, const float m[16]) {
    if (ValidBody(body) && m != nullptr) std::memcpy(m_bodyMatrix[body], m, sizeof m_bodyMatrix[body]);
}
void CPtcIns::SetBodyScale(int32_t body, const float s[4]) {
    if (ValidBody(body) && s != nullptr) std::memcpy(m_bodyScale[body], s, sizeof m_bodyScale[body]);
}
// Copies all eight entries whatever the body count, so the caller must supply a full array; the
// bulk setters below need the same.
void CPtcIns::SetBodyMatrices(const float m[kPtcInsBodies][16]) { std::memcpy(m_bodyMatrix, m, sizeof m_bodyMatrix); }
void CPtcIns::SetBodyScales(const float s[kPtcInsBodies][4]) { std::memcpy(m_bodyScale, s, sizeof m_bodyScale); }
// Local times are not touched here; they follow from the new raw times at the next unfrozen
// advance.
void CPtcIns::SetRawTimes(const int32_t t[kPtcInsBodies]) { std::memcpy(m_rawTime, t, sizeof m_rawTime); }
void CPtcIns::SetStartDelays(const int32_t t[kPtcInsBodies]) { std::memcpy(m_startDelay, t, sizeof m_startDelay); }

int32_t CPtcIns::GetCutinTextureId() const {
    return IsCutin() && m_cutinTexture != nullptr ? m_cutinTexture->m_colourId : -1;
}

void CPtcIns::FillSpawnHistory() {
    float q[4];
    RotationQuat(m_world, q);
    const float p[4] = {m_world[12], m_world[13], m_world[14], 1.0f};
    for (int32_t i = 0; i < m_bodyCount; ++i) {
        // Body i owns bit 0x10 << i, so body 3 uses 0x80. RefillSpawnHistory clears all eight bits
        // to request a new fill.
        const uint32_t bit = kPtcInsFilledFirst << i;
        CPtcBody* b = m_bodies[i];
        // A body that is not loaded keeps its bit clear and is tried again on the next call.
        if ((m_insFlags & bit) != 0 || !BodyLoaded(b)) continue;
        if (m_spawnHistories[i] == nullptr)
            m_spawnHistories[i] = new PtcSpawnHistory[size_t(b->emitterCount > 0 ? b->emitterCount : 1)]();
        for (int32_t m = 0; m < b->emitterCount; ++m) {
            PtcSpawnHistory& h = m_spawnHistories[i][m];
            if (h.slot == -1) continue;
            // Even vectors hold the position and odd ones the orientation. Giving all of them the
            // current placement makes the emitter appear to have been here all along, so no
            // particle is drawn from an old place.
            for (int32_t v = 0; v < kPtcHistoryVectors; v += 2) {
                std::memcpy(h.vectors[v], p, sizeof p);
                std::memcpy(h.vectors[v + 1], q, sizeof q);
            }
        }
        m_insFlags |= bit;
    }
}

// ---- draw preparation

float CPtcIns::ComputeFade(int32_t body, const float cameraPosition[3]) const {
    const CPtcBody* b = GetBody(body);
    if (b == nullptr) return 0.0f;
    const float dx = m_world[12] - cameraPosition[0], dy = m_world[13] - cameraPosition[1],
                dz = m_world[14] - cameraPosition[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    float fade = 1.0f;
    const float start = b->farFadeStart, length = b->farFadeLength;
    // No far fade applies when start and length are both 0, when the start is negative, or within
    // the start distance. With start 50 and length 20, a distance of 60 gives 0.5 and 70 gives 0.
    if (!((start == 0.0f && length == 0.0f) || start < 0.0f || d <= start)) {
        // A fade length of 0 or less cuts at the start instead of dividing by it.
        fade = length > 0.0f ? 1.0f - (d - start) / length : 0.0f;
        if (fade < 0.0f) fade = 0.0f;
    }
    if ((b->flags & kPtcBodyNearFade) != 0 && b->nearFadeStart >= 0.0f && d < b->nearFadeStart) {
        // The near fade mirrors the far one: with start 5 and length 4, a distance of 3 gives 0.5
        // and 1 gives 0.
        float near = b->nearFadeLength > 0.0f ? 1.0f - (b->nearFadeStart - d) / b->nearFadeLength : 0.0f;
        if (near < 0.0f) near = 0.0f;
        fade *= near;
    }
    // The instance factor is applied after the clamping, so a factor above 1 can raise the result
    // above 1.
    return fade * m_insFactor;
}

void CPtcIns::ComputeBodyScale(int32_t body, PtcViewParams* view) const {
    const CPtcBody* b = GetBody(body);
    if (b == nullptr || view == nullptr) return;
    float s[3];
    for (int i = 0; i < 3; ++i) s[i] = m_insScale[i] * b->scale[i] * m_bodyScale[body][i];
    view->bodyScale[0] = s[0];
    view->bodyScale[1] = s[1];
    view->bodyScale[2] = s[2];
    // The absolute matrix elements weigh the axes by how the camera is turned. For scales 2, 3, 4
    // with a = 0.25 and bb = 0.5, the horizontal scale is 3.5, c is 2.5 and the vertical scale is
    // 2.75.
    const float a = std::fabs(view->camera[0][0]), bb = std::fabs(view->camera[1][1]);
    view->horizontalScale = s[2] + (s[0] - s[2]) * a;
    const float c = s[0] + (s[2] - s[0]) * a;
    view->verticalScale = c + (s[1] - c) * bb;
}

void CPtcIns::ComputeDepthShifts(const float (*p)[4], const float forward[3]) {
    for (int32_t i = 0; i < kPtcInsBodies; ++i) {
        // Cleared for all eight slots first, so a slot skipped below has no shift left from an
        // earlier camera.
        m_depthShift[i] = 0.0f;
        const CPtcBody* b = i < m_bodyCount ? m_bodies[i] : nullptr;
        if (b == nullptr || b->depthShiftDistance == 0.0f || p == nullptr || forward == nullptr) continue;
        const auto depth = [p](const float v[3]) {
            const float z = v[0] * p[0][2] + v[1] * p[1][2] + v[2] * p[2][2] + p[3][2];
            const float w = v[0] * p[0][3] + v[1] * p[1][3] + v[2] * p[2][3] + p[3][3];
            return w != 0.0f ? z / w : 0.0f;
        };
        const float t[3] = {m_world[12], m_world[13], m_world[14]};
        const float x = b->depthShiftDistance;
        // The shift is the difference in projected depth between the instance and a point moved
        // along the camera's forward axis. Projected depth is not linear in distance, so the
        // result is valid only for this camera and position.
        const float u[3] = {t[0] + x * forward[0], t[1] + x * forward[1], t[2] + x * forward[2]};
        m_depthShift[i] = depth(t) - depth(u);
    }
}

int32_t CPtcIns::CutinTextureSide(int32_t width, int32_t height) {
    const int32_t larger = width > height ? width : height;
    if (larger <= 0) return kCutinDefaultSide;
    // Takes the next power of two, capped at 512: 100 gives 128, 300 gives 512 and 900 also gives
    // 512.
    int32_t side = 2;
    while (side < larger && side < kCutinMaxSide) side *= 2;
    return side;
}

namespace {
void LookAt(float out[16], const float eye[3], const float target[3], const float up[3]) {
    // The z axis points from the target back to the eye, so the view looks along negative z.
    // Coinciding points, or an up vector parallel to the view, give zero axes instead of a
    // division by zero.
    float z[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    for (float& c : z) c = zl > 0.0f ? c / zl : 0.0f;
    float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (float& c : x) c = xl > 0.0f ? c / xl : 0.0f;
    // Needs no normalising, being the cross product of two perpendicular unit vectors.
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    const float m[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                         -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]),
                         -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]),
                         -(z[0] * eye[0] + z[1] * eye[1] + z[2] * eye[2]), 1};
    std::memcpy(out, m, sizeof m);
}
}  // namespace

void CPtcIns::StartCutin(int32_t width, int32_t height, float distance) {
    // The texture is made once; a later call with another size keeps it and renews just the view
    // and projection.
    if (m_cutinTexture == nullptr) {
        const float side = float(CutinTextureSide(width, height));
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
        m_cutinTexture = new CRenderTexture(side, side, kRenderTargetFormat, 0, 0, "ptc_cutin");
        vqd::heap_pop_category();
        // A new texture starts clear, so that nothing shows it before its first draw with stale memory.
        if (m_cutinTexture->m_colourId >= 0) {
            // The current binding is saved and put back around the clear, so the caller's render
            // target is unchanged.
            const uint64_t previous = PtcBindOwnTarget(m_cutinTexture->m_colourId);
            vqd::gs_clear(1 | 2 | 4, 0);
            PtcRestoreBinding(previous);
        }
    }
    const float eye[3] = {0.0f, 0.0f, distance};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    LookAt(m_cutinView, eye, target, up);
    // A 0 x 0 request has no aspect: 0 lets the projection take the viewport's.
    const float aspect = width > 0 && height > 0 ? float(width) / float(height) : 0.0f;
    const float f = 1.0f / std::tan(kCutinFovRadians * 0.5f);
    std::memset(m_cutinProjection, 0, sizeof m_cutinProjection);
    m_cutinProjection[0] = aspect > 0.0f ? f / aspect : f;
    m_cutinProjection[5] = f;
    // Together with elements 11 and 14 this maps the near plane to depth 0 and the far plane to
    // depth 1.
    m_cutinProjection[10] = kCutinFar / (kCutinNear - kCutinFar);
    m_cutinProjection[11] = -1.0f;
    m_cutinProjection[14] = kCutinNear * kCutinFar / (kCutinNear - kCutinFar);
    // From here on the placement setters are ignored, so m_world keeps the placement it had before
    // the cut-in started.
    m_insFlags |= kPtcInsCutin;
}

void CPtcIns::MoveAttachedLights() {
    if ((m_insFlags & kPtcInsAttachedLights) == 0) return;
    for (FlashHandle& link : m_lightLinks)
        if (EffectFlash* flash = link.Get()) {
            flash->position[0] = m_world[12];
            flash->position[1] = m_world[13];
            flash->position[2] = m_world[14];
        }
}

void CPtcIns::SampleSceneLights() {
    const CActLightManager* lights = GetLightManager();
    if (lights == nullptr) {
        // A count of 0 makes GetLightSample return null, so an earlier sample is not used.
        m_lightSampleCount = 0;
        return;
    }
    const float at[4] = {m_world[12], m_world[13], m_world[14], 1.0f};
    m_lightSampleCount = lights->FindNearestLights(at, m_lightSample);
}

void CPtcIns::StartLights() {
    if (IsHActActive() && m_group != kPtcGroupHeatElement) return;
    CActLightManager* lights = GetLightManager();
    // Without a stage action the cast gives null and the stage counts as an ordinary one.
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    const bool lightlessStage = stage != nullptr && stage->m_stageId == kPtcLightlessStage;
    for (int32_t i = 0; i < m_bodyCount; ++i) {
        const CPtcBody* b = m_bodies[i];
        if (!BodyLoaded(b) || (b->flags & kPtcBodyPointLight) == 0) continue;
        // On the one stage without particle lights only the bodies marked for it light (and none after
        // the first that is not).
        if ((b->flags & kPtcBodyLightOnStage102) == 0 && lightlessStage) return;
        if ((b->flags & kPtcBodyAttachedLight) != 0) {
            const float position[3] = {m_world[12], m_world[13], m_world[14]};
            // An intensity of 6 over a time of 2 fades by 3 per unit of time; a time of 0 gives
            // rate 0 instead of a division by zero.
            const float fadeRate = b->lightTime != 0.0f ? b->lightIntensity / b->lightTime : 0.0f;
            AddLightElementFlash(&m_lightLinks[i], b->lightIntensity, fadeRate, b->lightRadius, position, b->lightColour);
            // Turns on MoveAttachedLights and the wait in HasLiveAttachedLight, so the light
            // follows the instance and delays its finish.
            m_insFlags |= kPtcInsAttachedLights;
            continue;
        }
        // Tested here and not at the top, because attached lights do not go through the light
        // manager.
        if (lights == nullptr) continue;
        SOneshotPLightDesc desc{};
        desc.point.light.kind = kLightKindPoint;
        std::memcpy(desc.point.light.colour, b->lightColour, 4);
        desc.point.light.radius = b->lightRadius;
        desc.point.light.intensity = b->lightIntensity;
        // The position is copied once; this light does not follow later moves, since it is not in
        // m_lightLinks.
        desc.point.light.position[0] = m_world[12];
        desc.point.light.position[1] = m_world[13];
        desc.point.light.position[2] = m_world[14];
        desc.point.enabled = 1;
        desc.point.mask = kPointLightChara;
        desc.point.plightKind = static_cast<uint32_t>(b->lightKind);
        desc.point.animId = -1;
        // The light decays over its time and is removed when the decay ends; a time of 0 has no decay to
        // divide by and the light ends at once.
        desc.fadeBRate = b->lightTime != 0.0f ? std::fabs(b->lightIntensity / b->lightTime) : 0.0f;
        desc.fadeBTarget = 0.0f;
        desc.lifetimeFlags = kPtcLightRemoval;
        // The light is added together with a one-shot link that lasts only for the call: the manager's own
        // record carries the light from then on, and the instance keeps no hold on it.
        otl::link<SOneshotPLight> oneshot;
        lights->AddPointLight(desc);
        oneshot.Reset();
        oneshot.LinkUnlink();
    }
}
