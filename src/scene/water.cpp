// The water state and the ripple bookkeeping.
#include "src/scene/water.h"

#include <cmath>
#include <cstring>

namespace {
namespace water_state {

struct Reflection {
    float matrix[16];
    uint32_t cameraSet;
    uint32_t cameraData[16];
};

struct State {
    CRippleManager* ripples = nullptr;
    Reflection* reflection = nullptr;
    float level = 0.0f;
    uint32_t scrollOn = 0;
    float scroll[4] = {};
    uint32_t requesters[2] = {};
    float areaSize = 0.0f;
};
State g_water;

void MirrorMatrix(float nx, float ny, float nz, float d, float* m) {
    const float r[16] = {1 - 2 * nx * nx, -2 * nx * ny,    -2 * nx * nz,    0,
                         -2 * nx * ny,    1 - 2 * ny * ny, -2 * ny * nz,    0,
                         -2 * nx * nz,    -2 * ny * nz,    1 - 2 * nz * nz, 0,
                         -2 * nx * d,     -2 * ny * d,     -2 * nz * d,     1};
    std::memcpy(m, r, sizeof r);
}

int32_t Append(const float* p, float radius, float strength, int32_t oneShot) {
    CRippleManager* m = g_water.ripples;
    if (m == nullptr) return 0;
    auto* r = new RippleRecord{{p[0], p[1], p[2], 0.0f}, radius, strength, 0, oneShot, nullptr};
    if (m->m_last != nullptr)
        m->m_last->next = r;
    else
        m->m_first = r;
    m->m_last = r;
    return 1;
}

}  // namespace water_state
}  // namespace

void WaterState::EnableReflection(int32_t requester) {
    using namespace water_state;
    if (requester < 0 || requester > 1) return;
    if (g_water.reflection == nullptr) {
        g_water.reflection = new Reflection{};
        MirrorMatrix(0, 1, 0, 0, g_water.reflection->matrix);
    }
    g_water.requesters[requester] = 1;
}

void WaterState::DisableReflection(int32_t requester) {
    using namespace water_state;
    if (requester < 0 || requester > 1) return;
    g_water.requesters[requester] = 0;
    if (g_water.requesters[requester ^ 1] == 0) {
        delete g_water.reflection;
        g_water.reflection = nullptr;
    }
}

bool WaterState::HasReflection() { return water_state::g_water.reflection != nullptr; }

void WaterState::SetReflectionPlane(float nx, float ny, float nz, float d) {
    if (water_state::g_water.reflection != nullptr) water_state::MirrorMatrix(nx, ny, nz, d, water_state::g_water.reflection->matrix);
}

int32_t WaterState::GetReflectionMatrix(float* out16) {
    if (water_state::g_water.reflection == nullptr) return 0;
    if (out16 != nullptr) std::memcpy(out16, water_state::g_water.reflection->matrix, 64);
    return 1;
}

void WaterState::SetWaterLevel(float y) {
    water_state::g_water.level = y;
    // The plane y = level: (0, 1, 0, -level).
    SetReflectionPlane(0, 1, 0, -y);
}

float WaterState::GetWaterLevel() { return water_state::g_water.level; }

void WaterState::SetWaveScroll(float x, float z) {
    using namespace water_state;
    if (x != 0.0f || z != 0.0f) {
        const float s[4] = {x / 60.0f, 0.0f, z / 60.0f, 0.0f};
        std::memcpy(g_water.scroll, s, sizeof s);
        g_water.scrollOn = 1;
    } else {
        std::memset(g_water.scroll, 0, sizeof g_water.scroll);
        g_water.scrollOn = 0;
    }
}

const float* WaterState::GetWaveScroll() { return water_state::g_water.scroll; }
int32_t WaterState::IsWaveScrollOn() { return static_cast<int32_t>(water_state::g_water.scrollOn); }
void WaterState::SetRippleAreaSize(float size) { water_state::g_water.areaSize = size; }
float WaterState::GetRippleAreaSize() { return water_state::g_water.areaSize; }

void WaterState::Reset() {
    using namespace water_state;
    CRippleManager::Destroy();
    delete g_water.reflection;
    g_water = State{};
}

CRippleManager::~CRippleManager() {
    while (RippleRecord* r = m_first) {
        m_first = r->next;
        delete r;
    }
}

void CRippleManager::Create() {
    if (water_state::g_water.ripples == nullptr) water_state::g_water.ripples = new CRippleManager();
}

void CRippleManager::Destroy() {
    delete water_state::g_water.ripples;
    water_state::g_water.ripples = nullptr;
}

CRippleManager* CRippleManager::Get() { return water_state::g_water.ripples; }

int32_t CRippleManager::AddRipple(const float* p, float radius, float strength, int32_t oneShot) {
    if (p[1] > water_state::g_water.level) return 0;
    return water_state::Append(p, radius, strength, oneShot);
}

int32_t CRippleManager::AddRippleCrossing(const float* from, const float* to, float radius, float strength,
                                          int32_t oneShot) {
    const float level = water_state::g_water.level;
    const float a = from[1] - level, b = to[1] - level;
    if ((a > 0.0f) == (b > 0.0f)) return 0;
    float p[3] = {from[0], from[1], from[2]};
    if (std::fabs(from[1] - to[1]) >= 0.001f) {
        const float t = a / (a - b);
        for (int k = 0; k < 3; ++k) p[k] = from[k] + (to[k] - from[k]) * t;
    }
    p[1] = level;
    return water_state::Append(p, radius, strength, oneShot);
}

int32_t CRippleManager::AddRippleSphere(const float* centre, float radius, float strength, int32_t oneShot) {
    const float c = centre[1] - water_state::g_water.level;
    if (!(std::fabs(c) <= radius) || radius <= 0.0f) return 0;
    const float q = c / radius;
    const float p[3] = {centre[0], water_state::g_water.level, centre[2]};
    return water_state::Append(p, radius * std::sqrt(1.0f - q * q), strength, oneShot);
}

void CRippleManager::Step() {
    CRippleManager* m = Get();
    if (m == nullptr) return;
    RippleRecord* previous = nullptr;
    for (RippleRecord* r = m->m_first; r != nullptr;) {
        RippleRecord* next = r->next;
        bool leaves = false;
        if (r->age == 1 || r->age == 2) {
            ++r->age;
        } else {
            leaves = r->age == 3 || r->oneShot != 0;
            if (r->age == 0) r->age = 1;
        }
        if (leaves) {
            if (previous != nullptr)
                previous->next = next;
            else
                m->m_first = next;
            if (m->m_last == r) m->m_last = previous;
            delete r;
        } else {
            previous = r;
        }
        r = next;
    }
    m->m_current = (m->m_current + 1) % 3;
}

void CRippleManager::ClearRipples() {
    CRippleManager* m = Get();
    if (m == nullptr) return;
    while (RippleRecord* r = m->m_first) {
        m->m_first = r->next;
        delete r;
    }
    m->m_last = nullptr;
}

uint32_t CRippleManager::RippleCount() {
    uint32_t n = 0;
    for (const RippleRecord* r = FirstRipple(); r != nullptr; r = r->next) ++n;
    return n;
}

const RippleRecord* CRippleManager::FirstRipple() { return Get() != nullptr ? Get()->m_first : nullptr; }
