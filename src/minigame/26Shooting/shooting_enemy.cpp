/*
 * Runs the enemies of a level. Each holds a counted reference to a soft cube and joins the shared
 * enemy list when constructed; the core also joins a list of its own during set-up. After the
 * spawn functions have registered them, the updates steer the core's formation through the view,
 * or watch an enemy cube for damage, break it off, fade it and set off its burst. The group
 * commands walk the shared list, core included.
 */
#include "src/minigame/26Shooting/shooting_enemy.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/fighter/fighter_math.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_explosion.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/minigame/26Shooting/shooting_water_ring.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

const ShootingVec4 kShootingEnemyColours[5] = {
    {1.0f, 2.0f, 4.0f, 0.0f}, {4.0f, 3.0f, 2.8f, 0.0f}, {3.0f, 2.8f, 4.0f, 0.0f},
    {4.0f, 2.8f, 3.0f, 0.0f}, {2.8f, 4.0f, 3.0f, 0.0f},
};

namespace {

constexpr float kEnemyEpsilon = 1.1920929e-7f;
constexpr float kEnemyFloatMax = 3.4028235e38f;
constexpr float kEnemyPi = 3.1415927f;
constexpr float kEnemyPulseStep = 0.10471976f;  // pi / 30
constexpr float kEnemyMaxStep = 0.13333334f;    // 8 units a second
constexpr float kEnemyFade = -0.033333335f;
constexpr float kEnemyPullSoftness[3] = {48.0f, 32.0f, 64.0f};
// The core hovers at the fraction base + depth * sin(phase) of the free height: 0.4 and 0.2 give
// 0.2 to 0.6. A speed of 0.020943952 takes 300 updates a cycle, 0.031415928 takes 200, and a
// negative one starts the swing the other way.
struct EnemySway {
    float speed, base, depth;
};
constexpr EnemySway kEnemySway[4] = {
    {0.020943952f, 0.4f, 0.2f}, {-0.031415928f, 0.5f, 0.2f}, {-0.031415928f, 0.4f, 0.2f}, {0.020943952f, 0.5f, 0.2f}};

float EnemyRandom() { return float(Random15()) / 32767.0f; }

// A C++ remainder takes the sign of the dividend, so the second step brings negative indices into
// range: -1 with n = 3 gives -1, then 2.
int32_t EnemyIndex(int32_t v, int32_t n) { return ((v % n) + n) % n; }

float EnemyDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

ShootingVec4 EnemyCornerMean(const MGShootingCube& cube, ShootingVec4 MGShootingCubeVertex::*field) {
    ShootingVec4 s;
    for (const MGShootingCubeVertex* v : cube.corners) {
        if (v == nullptr) continue;
        const ShootingVec4& p = v->*field;
        s.x += p.x * 0.125f, s.y += p.y * 0.125f, s.z += p.z * 0.125f, s.w += p.w * 0.125f;
    }
    return s;
}

// Rows 0-2 of `rows` (16 floats) with the translation that takes `centre` to `position`.
void EnemyPoseMatrix(float* out, const float (*rows)[4], const ShootingVec4& centre, const ShootingVec4& position) {
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c) out[r * 4 + c] = rows[r][c];
    const float* p = &position.x;
    for (int32_t c = 0; c < 3; ++c)
        out[12 + c] = -(centre.x * rows[0][c] + centre.y * rows[1][c] + centre.z * rows[2][c]) + p[c];
    out[15] = 1.0f;
}

// An enemy without a cube is in no group, so ScheduleOtherGroupDetonations picks it.
bool EnemyCubeInGroup(const MGShootingEnemy& e, uint32_t group) {
    const MGShootingCube* c = e.GetCube();
    return c != nullptr && c->groupId == group;
}

template <class Map>
int32_t EnemyBounds(ShootingVec4* outMin, ShootingVec4* outMax, Map map) {
    return ListedAliveBounds<MGShootingEnemy>(
        outMin, outMax, [](const MGShootingEnemy& e) { return e.GetCube(); }, map);
}

void EnemyBreakFeedback(const ShootingVec4& centre) {
    PlayCueAt(MakeCue(718, 2), &centre.x);
    RequestPadVibration(0, 2, 1, 0, 0);
}

}  // namespace

// ---- lists

MGShootingEnemy::MGShootingEnemy() {
    m_enemyLink.owner = this;
    m_enemyLink.PushFront(s_enemies);
}

MGShootingEnemy::~MGShootingEnemy() { m_enemyLink.Unlink(); }

// ---- core

MGShootingEnemyCore::~MGShootingEnemyCore() {
    ReleaseCube();
    m_coreLink.Unlink();
}

void MGShootingEnemyCore::ReleaseCube() {
    if (m_cube != nullptr) m_cube->Release();
    // Cleared so that a second call does nothing: the destructor calls this again after
    // ReleaseAllEnemyCubes, and the reference must be given back only once.
    m_cube = nullptr;
}

int32_t MGShootingEnemyCore::Init(const MGShootingEnemySpawn& spawn) {
    m_cube = spawn.cube;
    ++m_cube->references;
    m_exploded = 0;
    m_level = int32_t(spawn.level);
    m_pullSoftness = kEnemyPullSoftness[EnemyIndex(spawn.pullIndex, 3)];
    const EnemySway& sway = kEnemySway[EnemyIndex(spawn.swayIndex, 4)];
    m_swaySpeed = sway.speed, m_swayBase = sway.base, m_swayDepth = sway.depth;
    m_swayPhase = 0.0f;
    m_position = spawn.position;
    m_facing = {-spawn.rows[2].x, -spawn.rows[2].y, -spawn.rows[2].z, 0.0f};
    m_restCentre = EnemyCornerMean(*m_cube, &MGShootingCubeVertex::rest);
    const float rows[3][4] = {{spawn.rows[0].x, spawn.rows[0].y, spawn.rows[0].z, spawn.rows[0].w},
                              {spawn.rows[1].x, spawn.rows[1].y, spawn.rows[1].z, spawn.rows[1].w},
                              {spawn.rows[2].x, spawn.rows[2].y, spawn.rows[2].z, spawn.rows[2].w}};
    float m[16];
    EnemyPoseMatrix(m, rows, m_restCentre, m_position);
    m_cube->Place(m);
    for (MGShootingCubeVertex* v : m_cube->corners)
        if (v != nullptr) v->shade.y = 1.0f;
    m_pulsePhase = EnemyRandom() * kEnemyPi;
    const int32_t colour = spawn.colourIndex >= 0 && spawn.colourIndex < 5 ? spawn.colourIndex : 0;
    m_colour = kShootingEnemyColours[colour];
    m_coreLink.Unlink();
    m_coreLink.PushFront(s_cores);
    m_passMask |= 1u;
    m_initialCount = m_cube->CountGroupCubes();
    return 1;
}

int32_t MGShootingEnemyCore::Update(const MGShootingUpdateContext& context) {
    (void)context;
    if (m_cube == nullptr) return 0;
    // An exploded core no longer steers. Its colour closes a tenth of the gap to the target each
    // update, so an x of 1 goes to 1.3, then 1.57.
    if (m_exploded != 0) {
        const float target[3] = {4.0f, 2.0f, 1.0f};
        float* c = &m_colour.x;
        for (int32_t i = 0; i < 3; ++i) c[i] += (target[i] - c[i]) * 0.1f;
        m_colour.w += (0.0f - m_colour.w) * 0.1f;
        return 1;
    }
    if (m_mode == kModeHold) return 1;
    m_swayPhase += m_swaySpeed;
    Steer();
    m_pulsePhase += kEnemyPulseStep;
    return 1;
}

// Picks a target in view space, takes it into world space, moves at most one step towards it,
// eases the facing and pulls the cube towards the resulting pose. Without a frustum the position
// and facing stay and no pull is made.
void MGShootingEnemyCore::Steer() {
    const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance();
    if (f == nullptr) return;
    const float* V1 = f->m_rows[1];
    const float* V3 = f->m_rows[3];
    const float* W[4] = {f->m_rows[4], f->m_rows[5], f->m_rows[6], f->m_rows[7]};
    const float* planes[4] = {f->m_rows[20], f->m_rows[21], f->m_rows[22], f->m_rows[23]};

    const MGShootingCubeBounds box = m_cube->GetViewBounds();
    const ShootingVec4 av = EnemyCornerMean(*m_cube, &MGShootingCubeVertex::view);
    const float b[3] = {box.min.x, box.min.y, box.min.z};
    const float e[3] = {box.max.x, box.max.y, box.max.z};
    const float a[3] = {av.x, av.y, av.z};
    // The plane heights are taken above the box's minimum corner; a level plane gives no height.
    auto planeHeight = [&](const float* P) {
        return std::fabs(P[1]) > kEnemyEpsilon ? b[1] - (EnemyDot3(P, b) + P[3]) / P[1] : b[1];
    };
    // h1 is the core's height with the box's lower face on planes[2], h2 with its upper face on
    // planes[3]. The sway picks a point between them: at a fraction of 0.4, h1 = -5 and h2 = 15
    // give 3.
    const float h1 = planeHeight(planes[2]) + (a[1] - b[1]);
    const float h2 = planeHeight(planes[3]) + (a[1] - e[1]);
    // Sideways the core keeps its distance from the box's minimum x, at least 4, which puts that
    // side at view x 0 or more. In depth, a box reaching 10 beyond the core gives -10.5; a small
    // one stops at -8.
    float m[4] = {std::max(a[0] - b[0], 4.0f),
                  h1 + (h2 - h1) * (m_swayBase + m_swayDepth * std::sin(m_swayPhase)),
                  std::min(b[2] - a[2] - 0.5f, -8.0f), 1.0f};
    if (m_mode == kModeStayInView && m_cube->IsVisible() == 0) {
        for (const float* P : planes) {
            // With a unit normal, s is the signed distance to the plane, and taking away s times
            // the normal brings a point with s = -3 back onto it. Each plane sees the corrections
            // made for those before it.
            const float s = EnemyDot3(P, m) + P[3];
            if (s < 0.0f)
                for (int32_t i = 0; i < 4; ++i) m[i] -= s * P[i];
        }
    }
    // Keep the whole formation above the water once the core reaches the target. The box is the formation's
    // bounds moved so that the core sits on the target (corner - core + target): taken the other way round,
    // as corner + core - target, it would move away from the core and push the formation further under.
    if (std::fabs(V1[1]) > kEnemyEpsilon) {
        const float gd = -EnemyDot3(V1, V3);
        float lowest = kEnemyFloatMax;
        for (int32_t k = 0; k < 8; ++k) {
            float p[3];
            // The bits of k choose minimum or maximum on each axis: k = 5 takes maximum x, minimum
            // y and maximum z.
            for (int32_t i = 0; i < 3; ++i) p[i] = ((k >> i & 1) != 0 ? e[i] : b[i]) - a[i] + m[i];
            lowest = std::fmin(lowest, EnemyDot3(V1, p) + gd);
        }
        // Only y moves, so the lift is divided by the normal's y. Twice the depth mirrors the
        // lowest corner: one 3 under the plane ends 3 above it.
        if (lowest < 0.0f) m[1] += -2.0f * lowest / V1[1];
    }
    float t[3];
    for (int32_t i = 0; i < 3; ++i) t[i] = m[0] * W[0][i] + m[1] * W[1][i] + m[2] * W[2][i] + W[3][i];
    // Applied in world space after the water lift, so these limits have the last word on the
    // target's height.
    t[1] = std::clamp(t[1], 1.0f, 24.0f);
    float d[3] = {t[0] - m_position.x, t[1] - m_position.y, t[2] - m_position.z};
    const float dl = std::sqrt(EnemyDot3(d, d));
    if (dl > kEnemyMaxStep)
        for (float& c : d) c *= kEnemyMaxStep / dl;
    m_position.x += d[0], m_position.y += d[1], m_position.z += d[2];

    // W[0] is where the view's x axis points in the world; the facing turns towards it with y
    // reversed and halved. Each update closes 2.5% of the gap and normalises again, because
    // blending two different unit vectors shortens the result.
    float fr[3] = {W[0][0], W[0][1] * -0.5f, W[0][2]};
    const float fl = std::sqrt(EnemyDot3(fr, fr));
    if (fl > kEnemyEpsilon)
        for (float& c : fr) c /= fl;
    float face[3] = {m_facing.x + (fr[0] - m_facing.x) * 0.025f, m_facing.y + (fr[1] - m_facing.y) * 0.025f,
                     m_facing.z + (fr[2] - m_facing.z) * 0.025f};
    const float facel = std::sqrt(EnemyDot3(face, face));
    if (facel > kEnemyEpsilon)
        for (float& c : face) c /= facel;
    m_facing = {face[0], face[1], face[2], 0.0f};

    // The shortest turn from -z to the facing.
    Vec4f q{0.0f, 0.0f, 0.0f, 1.0f};
    const float onePlusDot = 1.0f - face[2];
    // The sum nears zero as the facing nears +z, where dividing by s would blow up, so the
    // identity stays. A facing of (1, 0, 0) gives s = 1.414 and q = (0, -0.707, 0, 0.707), a
    // quarter turn about y.
    if (onePlusDot >= 1.0f / 65536.0f) {
        const float s = std::sqrt(2.0f * onePlusDot);
        q = Vec4f{face[1] / s, -face[0] / s, 0.0f, s * 0.5f};
    }
    float base[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {m_position.x, m_position.y, m_position.z, 1}};
    float rot[4][4];
    MatrixRotateByQuat(rot, q, base);
    float pull[16];
    EnemyPoseMatrix(pull, rot, m_restCentre, m_position);
    m_cube->PullToTransform(0.5f, m_pullSoftness, 0.0f, m_restCentre, pull);
}

void MGShootingEnemyCore::Detonate(float delay) {
    (void)delay;
    // m_exploded switches Update to the colour fade, and m_alive takes the core out of the alive
    // count and bounds. Update still returns 1 while the cube is held.
    m_exploded = 1;
    m_alive = 0;
    // Plain, at the core: the explosions' cool-down and its random draw are theirs alone.
    PlayCueAt(kCueEnemyBlast, &m_position.x);
    if (m_cube == nullptr) return;
    MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    for (int32_t i = 0; i < 3; ++i) {
        const float r1 = EnemyRandom(), r2 = EnemyRandom();
        MGShootingWaterRingSpawn ring;
        ring.life = (0.2f + 0.9f * r1) * 60.0f;
        ring.radius = 1.0f;
        ring.growth = (0.2f + 0.9f * r2) * 5.6666665f;
        ring.centre = m_cube->centre;
        MGShootingWaterRing::Spawn(env != nullptr ? &env->m_rings : nullptr, ring);
    }
}

int32_t MGShootingEnemyCore::IsDefeated() const {
    if (m_cube == nullptr) return 1;
    // Defeated once the count falls to a quarter of the start or the damage passes the limit. The
    // division rounds down: from 30 cubes the threshold is 7, so 8 hold out and 7 do not.
    const int32_t count = m_cube->CountGroupCubes();
    return m_initialCount / 4 < count && m_cube->GetDamage() <= kShootingBreakDamage ? 0 : 1;
}

// ---- cube

MGShootingEnemyCube::MGShootingEnemyCube(MGShootingCube* cube) : m_cube(cube) {
    if (m_cube != nullptr) ++m_cube->references;
}

MGShootingEnemyCube::~MGShootingEnemyCube() { ReleaseCube(); }

void MGShootingEnemyCube::ReleaseCube() {
    if (m_cube != nullptr) m_cube->Release();
    m_cube = nullptr;
}

void MGShootingEnemyCube::Detonate(float delay) {
    // Converting a float outside int32_t's range is undefined, hence the clamp; 2147483520 is the
    // largest float below 2^31. NaN, infinity and anything below 1 end up as 1, since 0 means an
    // unarmed timer. A delay of 12.7 gives 12.
    const float frames = std::isfinite(delay) ? std::clamp(delay, -1.0f, 2147483520.0f) : 1.0f;
    m_detonationTimer = std::max(int32_t(frames), 1);
}

int32_t MGShootingEnemyCube::Update(const MGShootingUpdateContext& context) {
    (void)context;
    if (m_cube == nullptr) return 0;
    // A refused detach (too few free corners or edges) leaves the cube joined: it stays alive and breaks
    // off on a later frame.
    if (m_alive != 0 && (m_cube->GetDamage() > kShootingBreakDamage || m_cube->HasForeignCorner() != 0) &&
        m_cube->Detach() != 0) {
        // Both countdowns start in this same update: counting it as the first, the edges stop
        // being hittable on the 30th and the fading starts on the 61st. The cleared m_alive also
        // keeps Detach from being called again.
        m_alive = 0;
        m_fadeDelay = 60;
        m_edgeDelay = 30;
        EnemyBreakFeedback(m_cube->centre);
    }
    if (m_edgeDelay != 0 && --m_edgeDelay == 0)
        for (MGShootingCubeEdge* e : m_cube->edges)
            if (e != nullptr) e->hittable = 0;
    if (m_alive == 0) {
        if (m_fadeDelay != 0) {
            --m_fadeDelay;
        } else {
            m_cube->FadeCorners(kEnemyFade);
            // A cube that has faded out leaves before the timer is looked at, so a burst still
            // pending is dropped.
            if (m_cube->IsFadedOut() != 0) return 0;
        }
    }
    if (m_detonationTimer != 0 && --m_detonationTimer == 0) {
        SpawnEnemyCubeBurst<MGShootingExplosion, MGShootingExplosionSeed>(
            m_cube->centre, EnemyCornerMean(*m_cube, &MGShootingCubeVertex::velocity), {});
        return 0;
    }
    return 1;
}

// ---- factories and group commands

int32_t SpawnEnemyCore(const MGShootingEnemySpawn& spawn) {
    if (spawn.cube == nullptr) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* core = new (std::nothrow) MGShootingEnemyCore;
    vqd::heap_pop_category();
    if (core == nullptr) return 0;
    core->Init(spawn);
    return MGShootingObj::RegisterOrDestroy(core) != nullptr ? 1 : 0;
}

int32_t SpawnEnemyCube(const MGShootingEnemyCubeSpawn& spawn) {
    if (spawn.cube == nullptr) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* cube = new (std::nothrow) MGShootingEnemyCube(spawn.cube);
    vqd::heap_pop_category();
    if (cube == nullptr) return 0;
    return MGShootingObj::RegisterOrDestroy(cube) != nullptr ? 1 : 0;
}

int32_t CountAliveEnemies() {
    return CountAliveListed<MGShootingEnemy>();
}

// With first 0, last 60 and three enemies alive, the delays are 0, 24 and 48. The core takes a
// place in the spread but goes off at once.
void ScheduleAliveDetonations(float first, float last) {
    ScheduleListedDetonations<MGShootingEnemy>(first, last, [](const MGShootingEnemy& e) { return e.m_alive != 0; });
}
void ScheduleBrokenDetonations(float first, float last) {
    ScheduleListedDetonations<MGShootingEnemy>(first, last, [](const MGShootingEnemy& e) { return e.m_alive == 0; });
}
void ScheduleAllDetonations(float first, float last) {
    ScheduleListedDetonations<MGShootingEnemy>(first, last, [](const MGShootingEnemy&) { return true; });
}
void ScheduleGroupDetonations(uint32_t group, float first, float last) {
    ScheduleListedDetonations<MGShootingEnemy>(first, last, [group](const MGShootingEnemy& e) { return EnemyCubeInGroup(e, group); });
}
void ScheduleOtherGroupDetonations(uint32_t group, float first, float last) {
    ScheduleListedDetonations<MGShootingEnemy>(first, last, [group](const MGShootingEnemy& e) { return !EnemyCubeInGroup(e, group); });
}

void DetonateCore(float delay) {
    if (MGShootingEnemyCore* core = MGShootingEnemyCore::First()) core->Detonate(delay);
}

int32_t IsFirstCoreAlive() {
    const MGShootingEnemyCore* core = MGShootingEnemyCore::First();
    return core != nullptr && core->IsDefeated() == 0 ? 1 : 0;
}

void ReleaseAllEnemyCubes() {
    // ReleaseCube leaves the enemy in the list, so Next() can still be read afterwards. Without a
    // cube, each core or enemy cube returns 0 from its next update.
    for (MGShootingEnemy* e = MGShootingEnemy::First(); e != nullptr; e = e->Next()) e->ReleaseCube();
}

int32_t GetAliveEnemyBounds(ShootingVec4* min, ShootingVec4* max) {
    return EnemyBounds(min, max, [](const ShootingVec4& p) { return p; });
}

int32_t GetAliveEnemyBoundsTransformed(ShootingVec4* min, ShootingVec4* max, const float* m) {
    return EnemyBounds(min, max, [m](const ShootingVec4& p) {
        ShootingVec4 r;
        float* o = &r.x;
        // The point counts as having w = 1; p.w is not read. Mapping each corner before taking the
        // minimum and maximum gives a tight box in the space of m, not a turned copy of the world
        // box.
        for (int32_t c = 0; c < 4; ++c) o[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + m[12 + c];
        return r;
    });
}

}  // namespace MGShooting
