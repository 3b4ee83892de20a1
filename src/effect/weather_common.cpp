/*
 * Supplies the matrix arithmetic, random draws, stage queries and request selection that the
 * weather actions build on. Local matrix operations are chained from identity, outermost first, to
 * turn the cube [-1, 1]^3 into a placed box; the inverse then answers whether a world point lies
 * inside. The random helpers read one program-wide state, so the order of draws decides what each
 * caller gets. The stage lookups turn a missing stage into null or false.
 */
#include "src/effect/weather_common.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/cloth_obj.h"
#include "src/effect/weather_managers.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_rain.h"
#include "src/stage/stage_range_check.h"
#include "src/wanderer/random15.h"

namespace weather {

void MatIdentity(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void MatMul(float* out, const float* a, const float* b) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    // The product is finished in a local before it is copied, because the helpers below pass m as
    // both output and right factor; writing in place would change elements that later rows still
    // read.
    std::memcpy(out, r, sizeof r);
}

// The offset is measured along m's own axes and in its current scale: after a scale by 2, a
// translation of 3 along x moves the result by 6.
void MatPreTranslate(float* m, float x, float y, float z) {
    float t[16];
    MatIdentity(t);
    t[12] = x, t[13] = y, t[14] = z;
    MatMul(m, t, m);
}

void MatPreScale(float* m, float x, float y, float z) {
    // Scaling rows 0 to 2 equals a multiplication by a diagonal matrix on the left. Row 3 is left
    // alone, so the origin of the volume stays where it was.
    for (int j = 0; j < 4; ++j) m[j] *= x, m[4 + j] *= y, m[8 + j] *= z;
}

void MatPreRotateY16(float* m, int32_t angle) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    float r[16];
    MatIdentity(r);
    // A positive angle turns local +z toward +x: at 0x4000, a quarter turn, (0, 0, 1) becomes (1,
    // 0, 0).
    r[0] = c, r[2] = -s, r[8] = s, r[10] = c;
    MatMul(m, r, m);
}

void MatPreRotateZ16(float* m, int32_t angle) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    float r[16];
    MatIdentity(r);
    r[0] = c, r[1] = s, r[4] = -s, r[5] = c;
    MatMul(m, r, m);
}

// Takes q as x, y, z, w and expects unit length, since nothing here normalises it; (0, 0, 0, 1)
// leaves m unchanged.
void MatPreRotateQuat(float* m, const float* q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    float r[16];
    MatIdentity(r);
    r[0] = 1 - 2 * (y * y + z * z), r[1] = 2 * (x * y + z * w), r[2] = 2 * (x * z - y * w);
    r[4] = 2 * (x * y - z * w), r[5] = 1 - 2 * (x * x + z * z), r[6] = 2 * (y * z + x * w);
    r[8] = 2 * (x * z + y * w), r[9] = 2 * (y * z - x * w), r[10] = 1 - 2 * (x * x + y * y);
    MatMul(m, r, m);
}

void MatPoint(float* out, const float* m, float x, float y, float z) {
    float r[3];
    for (int j = 0; j < 3; ++j) r[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    std::memcpy(out, r, sizeof r);
}

void MatDir(float* out, const float* m, float x, float y, float z) {
    float r[3];
    for (int j = 0; j < 3; ++j) r[j] = x * m[j] + y * m[4 + j] + z * m[8 + j];
    std::memcpy(out, r, sizeof r);
}

bool MatInvert(float* out, const float* in) {
    float a[4][4], r[4][4];
    std::memcpy(a, in, sizeof a);
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(in[i])) {
            MatIdentity(out);
            return false;
        }
    if (!InvertMatrix44(r, a)) {
        MatIdentity(out);
        return false;
    }
    std::memcpy(out, r, sizeof r);
    return true;
}

int32_t StepRaw() { return Random15(); }
float Step() { return float(Random15()) / 32767.0f; }

float Peek(int32_t steps) {
    uint32_t x = g_Random15State;
    // The mask keeps the state in 15 bits, so the product cannot overflow after the first pass.
    // From state 0, one step gives 127 / 32767, about 0.0039; a count of 0 or less reads the
    // present state.
    for (int32_t i = 0; i < steps; ++i) x = (x * 85u + 127u) & 0x7FFFu;
    return float(x) / 32767.0f;
}

CCameraBase* CurrentCamera() {
    return g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera(1) : nullptr;
}

CActionStage* StageAction() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

stage::CStageRain* StageRain() {
    CActionStage* s = StageAction();
    return s != nullptr ? s->rain : nullptr;
}

bool IsRainingAt(const float* p) {
    const CActionStage* s = StageAction();
    return s != nullptr && s->IsOpenSkyAnyWeather(p) != 0;
}

bool IsInBlocker(const float* p) {
    const stage::CStageRain* rain = StageRain();
    return rain != nullptr && rain->IsInCover(p) != 0;
}

WeatherShelters::WeatherShelters() {
    for (float* m : inverse) MatIdentity(m);
}

bool WeatherShelters::Add(const float* position, const float* quaternion, const float* extents) {
    if (count >= kCapacity) return false;
    float m[16];
    MatIdentity(m);
    MatPreTranslate(m, position[0], position[1], position[2]);
    MatPreRotateQuat(m, quaternion);
    MatPreScale(m, extents[0], extents[1], extents[2]);
    // On failure count does not advance, so the next box added reuses this slot.
    if (!MatInvert(inverse[count], m)) return false;  // a flat box shelters nothing
    std::memcpy(centre[count], position, 3 * sizeof(float));
    centre[count][3] = 0.0f;
    ++count;
    return true;
}

void WeatherShelters::Collect() {
    count = 0;
    const stage::CStageRangeCheckMan* ranges = stage::GetStageRangeCheckMan();
    if (ranges == nullptr) return;
    for (uint32_t r = 0; r < ranges->GetRangeCount() && count < kCapacity; ++r) {
        const stage::SStageRange* range = ranges->GetRange(r);
        if (range == nullptr) continue;
        for (uint32_t i = 0; i < range->itemCount; ++i) {
            if (range->items[i] == nullptr || range->items[i]->kind != stage::kRangeKindRainCover) continue;
            Add(range->centre, range->rotation, range->extents);
            // One box per range is enough: a second matching item would add the same box again and
            // use up a slot.
            break;
        }
    }
}

bool WeatherShelters::IsSheltered(const float* p, float margin) const {
    for (uint32_t b = 0; b < count; ++b) {
        float q[3] = {p[0], p[1], p[2]};
        // A positive margin widens the shelter. With half extents of 1 around the origin, a point
        // 1.3 above the centre and a margin of 0.5 is tested at 0.8 and counts as sheltered.
        if (margin != 0.0f) {
            float d[3] = {centre[b][0] - q[0], centre[b][1] - q[1], centre[b][2] - q[2]};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (len > 0.0f)
                for (int k = 0; k < 3; ++k) q[k] += d[k] / len * margin;
        }
        float l[3];
        MatPoint(l, inverse[b], q[0], q[1], q[2]);
        if (l[0] >= -1.0f && l[0] <= 1.0f && l[1] >= -1.0f && l[1] <= 1.0f && l[2] >= -1.0f && l[2] <= 1.0f) return true;
    }
    return false;
}

bool TakeRequest(CActWeatherRequestManager& manager, void* block, uint32_t blockBytes) {
    int32_t best = -1;
    float bestStart = 0.0f;
    for (int32_t i = 0; i < manager.RequestCount(); ++i) {
        const uint32_t bytes = manager.RequestBytesAt(i);
        // The last 8 bytes of a request are a trailer that begins with the start time, so a
        // shorter one cannot be read and is passed over. The trailer is also left out of the
        // copied block.
        if (bytes < 8) continue;
        float start = 0.0f;
        std::memcpy(&start, manager.RequestAt(i) + bytes - 8, 4);
        if (best < 0 || start >= bestStart) best = i, bestStart = start;
    }
    if (best >= 0) {
        const uint32_t bytes = manager.RequestBytesAt(best) - 8;
        std::memcpy(block, manager.RequestAt(best), bytes < blockBytes ? bytes : blockBytes);
    }
    manager.ClearRequests();
    return best >= 0;
}

int32_t SaturatingInt(float value) {
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31. Casting a float outside the int32_t range is
    // undefined, so both ends are answered before the cast.
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

float ManagerFrameTime() { return g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 0.0f; }

}  // namespace weather
