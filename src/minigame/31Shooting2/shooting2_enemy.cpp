/*
 * Runs the enemies that hold the soft cubes. A spawn function builds an enemy, takes a reference
 * on its cube and registers it; from constructor to destructor the enemy sits on one shared list,
 * which the static functions walk to count, time, measure or destroy enemies. The core's Update
 * moves an invisible plane, pulls the formation toward a target matrix and then picks the facing
 * that the next update walks along. A part's Update watches its cube for damage, detaches it, runs
 * down a fuse and bursts. Both return 0 once they are finished or have lost their cube.
 */
#include "src/minigame/31Shooting2/shooting2_enemy.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_explosion.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_random.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_sound.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
constexpr float kEnemy2Pi = 3.14159265f;
// Extents and cosines at or below this count as zero, so nothing is divided by them.
constexpr float kEnemy2Tiny = 1.1920929e-7f;
// Upper limit of a part's fuse, well inside the range of int32_t.
constexpr float kEnemy2Fuse = 1.0e6f;

// Vectors built here have w = 0, so sums and differences of them act as directions, not points.
ShootingVec4 E2(float x, float y, float z) { return {x, y, z, 0.0f}; }
ShootingVec4 E2Add(const ShootingVec4& a, const ShootingVec4& b) { return E2(a.x + b.x, a.y + b.y, a.z + b.z); }
ShootingVec4 E2Sub(const ShootingVec4& a, const ShootingVec4& b) { return E2(a.x - b.x, a.y - b.y, a.z - b.z); }
ShootingVec4 E2Scale(const ShootingVec4& a, float s) { return E2(a.x * s, a.y * s, a.z * s); }
float E2Dot(const ShootingVec4& a, const ShootingVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float E2Length(const ShootingVec4& a) { return std::sqrt(E2Dot(a, a)); }
// A zero vector comes back unchanged instead of dividing by zero; Steer relies on this when there
// is no drift.
ShootingVec4 E2Normalise(const ShootingVec4& a) {
    const float l = E2Length(a);
    return l > 0.0f ? E2Scale(a, 1.0f / l) : a;
}
ShootingVec4 E2Cross(const ShootingVec4& a, const ShootingVec4& b) {
    return E2(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The weight is a fixed 1/8 per corner, so the result is the mean when all eight corners are
// present. The member pointer selects which corner field is averaged, here rest position or
// velocity.
ShootingVec4 CornerMean(const MGShooting2Cube& cube, ShootingVec4 MGShooting2CubeVertex::*field) {
    ShootingVec4 s = E2(0, 0, 0);
    for (const MGShooting2CubeVertex* v : cube.corners)
        if (v != nullptr) s = E2Add(s, E2Scale(v->*field, 0.125f));
    return s;
}

// Without a player the origin stands in, so steering still has a finite point to work from.
ShootingVec4 PlayerPosition() {
    const MGShooting2Player* p = MGShooting2Player::Instance();
    return p != nullptr ? ShootingVec4{p->m_position[0], p->m_position[1], p->m_position[2], 1.0f}
                        : ShootingVec4{0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace

const MGShooting2EnemyColours kShooting2EnemyColours[4] = {
    {{2, 4, 8, 0}, {4, 8, 24, 0}},
    {{8, 4, 2, 0}, {32, 16, 8, 0}},
    {{2, 8, 4, 0}, {8, 32, 32, 0}},
    {{4, 4, 4, 0}, {32, 32, 64, 0}},
};

// The 12 edges give 24 terms and a corner is counted once for each edge that ends in it. An even
// glow of 2.5 sums to 60 and stays under kShooting2BreakDamage, while 3 sums to 72 and passes it.
float Shooting2CubeDamage(const MGShooting2Cube& cube) {
    float sum = 0.0f;
    for (const MGShooting2CubeEdge* e : cube.edges) {
        if (e == nullptr) continue;
        for (const MGShooting2CubeVertex* v : e->ends)
            if (v != nullptr) sum += v->shade.x;
    }
    return sum;
}

int32_t Shooting2HasForeignCorner(const MGShooting2Cube& cube) {
    for (const MGShooting2CubeVertex* v : cube.corners)
        if (v != nullptr && v->groupId != cube.groupId) return 1;
    return 0;
}

// The owner is set before linking because First and Next return the link's owner. Even an enemy
// whose Init later fails is on the list by now, and its destructor takes it off.
MGShooting2EnemyCube::MGShooting2EnemyCube() {
    m_enemyLink.owner = this;
    m_enemyLink.PushFront(s_enemies);
}

MGShooting2EnemyCube::~MGShooting2EnemyCube() {
    if (m_cube != nullptr) m_cube->Release();
    m_cube = nullptr;
    m_enemyLink.Unlink();
}

// The downcast holds because LinkCore is what fills s_cores, and it links a core's own m_coreLink.
MGShooting2EnemyCubeCore* MGShooting2EnemyCube::FirstCore() {
    return s_cores.next != nullptr ? static_cast<MGShooting2EnemyCubeCore*>(s_cores.next->owner) : nullptr;
}

// ---- core

MGShooting2EnemyCubeCore::MGShooting2EnemyCubeCore() { m_coreLink.owner = this; }

MGShooting2EnemyCubeCore::~MGShooting2EnemyCubeCore() { m_coreLink.Unlink(); }

// The prev test makes a second call harmless: a link already in the list is left where it is.
void MGShooting2EnemyCubeCore::LinkCore() {
    if (m_coreLink.prev == nullptr) m_coreLink.PushFront(s_cores);
}

void MGShooting2EnemyCubeCore::GetColour(float* out) const {
    // cos(phase + pi) starts at -1, so phase 0 gives k = 0 and colour A, phase pi gives k = 1 and
    // colour B, and phase pi / 2 gives the midpoint.
    const float k = (std::cos(m_pulsePhase + kEnemy2Pi) + 1.0f) * 0.5f;
    const float* a = &m_colourA.x;
    const float* b = &m_colourB.x;
    for (int32_t i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * k;
}

// Larger formations turn less for the same facing. With sxz = sxy = 24 and yaw = 0.4, a1 = -0.25 *
// 0.4 = -0.1 and a2 = -0.5 * 0.4 = -0.2. The factor for a2 has no upper cap.
void MGShooting2EnemyCubeCore::TurnAngles(float sxz, float sxy, float yaw, float* a1, float* a2) {
    // With no extent in x and z the factor is capped at 1; a formation flat in x and y does not roll.
    *a1 = -(sxz > 0.0f ? std::fmin(1.0f, 6.0f / sxz) : 1.0f) * yaw;
    *a2 = sxy > kEnemy2Tiny ? -(12.0f / sxy) * yaw : 0.0f;
}

// Returns 0 before touching anything else when the spawn has no cube; the caller then destroys the
// core. The cube must be placed before the later steps, which measure it and set its shading.
int32_t MGShooting2EnemyCubeCore::Init(const MGShooting2EnemySpawn& spawn) {
    m_cube = spawn.cube;
    if (m_cube == nullptr) return 0;
    // This reference is given back by the destructor or by ReleaseAllEnemyCubes.
    ++m_cube->references;
    const float place[16] = {spawn.rows[0].x, spawn.rows[0].y, spawn.rows[0].z, 0.0f,
                             spawn.rows[1].x, spawn.rows[1].y, spawn.rows[1].z, 0.0f,
                             spawn.rows[2].x, spawn.rows[2].y, spawn.rows[2].z, 0.0f,
                             spawn.position.x, spawn.position.y, spawn.position.z, 1.0f};
    m_cube->Place(place);

    m_countdown = kAlive;
    m_value = spawn.value;
    // With the default rows the facing is (0, 0, -1), for which Steer computes a yaw of 0.
    m_facing = E2Scale(spawn.rows[2], -1.0f);
    m_swayPhase = 2.0f * kEnemy2Pi * Shooting2Random15Unit();
    // Pi / 120 per update, so one sway takes 240 updates.
    m_swaySpeed = 0.02617994f;
    // Halved because Steer multiplies it by 1 + cos, which runs from 0 to 2; the product then runs
    // from 0 to spawn.sway.
    m_swayAmplitude = spawn.sway * 0.5f;
    m_planeSpeed = spawn.planeSpeed;

    // Builds a tilted frame for the planar shade: g is the axis (0, 1, e) normalised, u and w are
    // perpendicular to it, and f is the frame's origin just off the rest centre. The y part of 1
    // keeps g from lining up with z, so the cross product for u cannot vanish.
    const ShootingVec4 rc = CornerMean(*m_cube, &MGShooting2CubeVertex::rest);
    const float e = 16.0f * Shooting2Random15Unit() - 8.0f;
    const ShootingVec4 f = E2Add(rc, E2(0.0f, 1.0f, e));
    const ShootingVec4 g = E2Normalise(E2(0.0f, 1.0f, e));
    const ShootingVec4 u = E2Normalise(E2Cross(E2(0.0f, 0.0f, 1.0f), g));
    const ShootingVec4 w = E2Cross(g, u);
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    const float ox = res != nullptr ? res->m_patternRef[0] : 0.0f, oy = res != nullptr ? res->m_patternRef[1] : 0.0f;
    const float third = 1.0f / 3.0f;
    // A point p maps to ((p - f).u / 3 + ox, (p - f).w / 3 + oy, (p - f).g / 3), so three rest
    // units make one pattern unit and f lands on the resource's reference point.
    const float shade[16] = {u.x * third, w.x * third, g.x * third, 0.0f,
                             u.y * third, w.y * third, g.y * third, 0.0f,
                             u.z * third, w.z * third, g.z * third, 0.0f,
                             -E2Dot(u, f) * third + ox, -E2Dot(w, f) * third + oy, -E2Dot(g, f) * third, 1.0f};
    m_cube->SetShadePlanar(shade);
    m_cube->SetShadeDistance(rc);

    m_pulsePhase = kEnemy2Pi * Shooting2Random15Unit();
    // The mask keeps the index inside the four-entry table: 5 picks entry 1 and -1 picks entry 3.
    const MGShooting2EnemyColours& c = kShooting2EnemyColours[spawn.colourIndex & 3];
    m_colourA = c.a;
    m_colourB = c.b;

    const MGShootingCubeBounds rest = m_cube->GetRestBounds();
    // Steer uses this rest depth to limit how far the plane may run ahead of the player.
    m_depth = rest.max.z - rest.min.z;
    LinkCore();
    AddPass(0);
    // The starting size that IsDefeated compares the surviving group against.
    m_initialCount = m_cube->CountGroupCubes();

    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    const ShootingVec4 n = env != nullptr ? E2(-env->m_driftDir[0], -env->m_driftDir[1], -env->m_driftDir[2])
                                          : E2(0.0f, 0.0f, -1.0f);
    const float plane[4] = {n.x, n.y, n.z, 0.0f};
    // The offset puts the player at a signed distance of -(extent + 16) from the plane, which
    // faces against the drift.
    m_plane = {n.x, n.y, n.z, -E2Dot(n, PlayerPosition()) - m_cube->GetRestExtent(plane) - 16.0f};
    GetColour(m_currentColour);
    return 1;
}

// The countdown loses 1 per update and the core ends when it drops below 0: with a delay of 2, two
// updates return 1 and the third returns 0. Clearing m_alive at once takes the core out of the
// alive selections while it is still dying.
void MGShooting2EnemyCubeCore::Detonate(float delay) {
    m_countdown = delay;
    m_alive = 0;
}

int32_t MGShooting2EnemyCubeCore::IsDefeated() const {
    if (m_cube == nullptr || m_countdown >= 0.0f) return 1;
    const int32_t count = m_cube->CountGroupCubes();
    // The quarter is an integer division and the comparison is strict: of 30 cubes, 8 left is
    // still alive and 7 is defeated. Damage of exactly 64 does not defeat the core.
    return m_initialCount / 4 < count && Shooting2CubeDamage(*m_cube) <= kShooting2BreakDamage ? 0 : 1;
}

int32_t MGShooting2EnemyCubeCore::Update(const MGShooting2UpdateContext& context) {
    if (m_cube == nullptr) return 0;
    // kAlive is hugely negative, so a countdown of 0 or more marks a dying core. It no longer
    // steers, and its pulse phase stands still.
    if (m_countdown >= 0.0f) {
        const ShootingVec4 warm = {8.0f, 4.0f, 2.0f, 0.0f};
        // Both pulse ends close a tenth of the remaining gap per update, so after ten updates
        // about 35% of the original distance to the warm colour is left.
        for (ShootingVec4* c : {&m_colourA, &m_colourB})
            *c = {c->x + (warm.x - c->x) * 0.1f, c->y + (warm.y - c->y) * 0.1f, c->z + (warm.z - c->z) * 0.1f,
                  c->w + (warm.w - c->w) * 0.1f};
        GetColour(m_currentColour);
        m_countdown -= 1.0f;
        return m_countdown >= 0.0f ? 1 : 0;
    }
    // Steer advances the pulse phase, so the colour is taken after it.
    Steer(context);
    GetColour(m_currentColour);
    return 1;
}

// Works in order: move the plane, step the target point toward it, build and ground the target
// matrix, pull the cubes, then choose a new heading. The walk and turn therefore use the facing
// left by the previous update.
void MGShooting2EnemyCubeCore::Steer(const MGShooting2UpdateContext& context) {
    m_swayPhase += m_swaySpeed;
    const ShootingVec4 n = E2(m_plane.x, m_plane.y, m_plane.z);
    const ShootingVec4 E = PlayerPosition();
    // Lowering w moves the plane along its normal. The player's signed distance is then held
    // between -32 - m_depth and 16: with a depth of 20, a distance of -60 is below -52, so w gains
    // 8.
    m_plane.w -= m_planeSpeed;
    const float v0 = E2Dot(n, E) + m_plane.w;
    if (v0 < -32.0f - m_depth) m_plane.w += (-32.0f - m_depth) - v0;
    else if (v0 > 16.0f) m_plane.w += 16.0f - v0;
    // Taken again because the clamp may have moved the plane; the projection of the player further
    // down needs the final value.
    const float v = E2Dot(n, E) + m_plane.w;

    const ShootingVec4 rc = CornerMean(*m_cube, &MGShooting2CubeVertex::rest);
    const ShootingVec4 C = m_cube->centre;
    float lo = 0.0f, hi = 0.0f;
    const float plane[4] = {m_plane.x, m_plane.y, m_plane.z, m_plane.w};
    m_cube->GetRange(plane, &lo, &hi);
    ShootingVec4 T = E2(C.x, C.y, C.z);
    const float k = E2Dot(n, m_facing);
    // Steps forward only when the whole range lies behind the plane and the facing has a part
    // along the normal. Moving -hi / k along the facing would just reach the plane, but a step
    // covers 5% of that, at most 1 unit: 10 away gives 0.5, 40 away gives 1.
    if (hi < 0.0f && k > kEnemy2Tiny) {
        ShootingVec4 P = E2Scale(m_facing, -hi / k);
        const float len = E2Length(P);
        const float want = std::fmin(1.0f, 0.05f * len);
        if (len > 0.0f) P = E2Scale(P, want / len);
        T = E2Add(T, P);
    }

    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    // The ground is looked up from 128 above the target point.
    const float probe[4] = {T.x, T.y + 128.0f, T.z, 1.0f};
    const float h = env != nullptr ? env->GetGroundHeight(probe) : 0.0f;

    const MGShootingCubeBounds rest = m_cube->GetRestBounds();
    const ShootingVec4 o = E2Sub(rest.max, rc), t = E2Sub(rest.min, rc);
    auto len2 = [](float a, float b) { return std::sqrt(a * a + b * b); };
    // Sums the distances of the four box corners from the rest centre, so it is four times their
    // mean radius. Half extents of 3 and 4 give 4 * 5 = 20, and TurnAngles then applies 6 / 20 =
    // 0.3 of the yaw.
    const float sxz = len2(o.x, o.z) + len2(o.x, t.z) + len2(t.x, o.z) + len2(t.x, t.z);
    const float sxy = len2(o.x, o.y) + len2(o.x, t.y) + len2(t.x, o.y) + len2(t.x, t.y);
    float a1 = 0.0f, a2 = 0.0f;
    TurnAngles(sxz, sxy, std::atan2(m_facing.x, -m_facing.z), &a1, &a2);
    const float s1 = std::sin(a1), c1 = std::cos(a1), s2 = std::sin(a2), c2 = std::cos(a2);
    // Rows for row vectors: roll by a2 about z first, then yaw by a1 about y.
    const ShootingVec4 r0 = E2(c2 * c1, s2, -c2 * s1), r1 = E2(-s2 * c1, c2, s2 * s1), r2 = E2(s1, 0.0f, c1);
    // Chosen so that the rest centre lands exactly on T after the rotation.
    const ShootingVec4 tr = E2Sub(T, E2Add(E2Add(E2Scale(r0, rc.x), E2Scale(r1, rc.y)), E2Scale(r2, rc.z)));
    float m[16] = {r0.x, r0.y, r0.z, 0.0f, r1.x, r1.y, r1.z, 0.0f, r2.x, r2.y, r2.z, 0.0f, tr.x, tr.y, tr.z, 1.0f};
    const float ground[4] = {0.0f, 1.0f, 0.0f, -h};
    const float lowest = m_cube->GetRestMinTransformed(ground, m);
    // Lifts the target until its lowest point is 1 above the ground: a lowest value of -2 raises
    // it by 3. A target already higher is not lowered.
    if (lowest < 1.0f) m[13] += 1.0f - lowest;
    // The cubes are drawn toward the matrix rather than set to it, so the formation can lag and
    // deform.
    m_cube->PullToTransform(0.1f, 2.0f, 0.0f, rc, m);

    const ShootingVec4 D = E2(context.drift[0], context.drift[1], context.drift[2]);
    // Against the drift is forward; q is the horizontal direction at right angles to it.
    const ShootingVec4 a = E2Scale(E2Normalise(D), -1.0f);
    const ShootingVec4 q = E2(a.z, 0.0f, -a.x);
    // The player projected onto the plane, then shifted back against six times the drift vector.
    const ShootingVec4 G = E2Sub(E2Sub(E, E2Scale(n, v)), E2Scale(D, 6.0f));
    ShootingVec4 e = E2Sub(G, C);
    e.y = 0.0f;
    float mn = 0.0f, mx = 0.0f;
    const float side[4] = {q.x, q.y, q.z, -E2Dot(q, C)};
    m_cube->GetRestRangeTransformed(side, m, &mn, &mx);
    // Shifts the sideways aim across the formation's width as the sway runs. With mn = -4, mx = 4
    // and a spawn sway of 1, L swings between 4 and -4.
    const float L = -mn - (1.0f + std::cos(m_swayPhase)) * m_swayAmplitude * (mx - mn);
    // Removes the part of e along a, so only the sideways error bends the heading. An error of 10
    // adds a unit vector across a unit forward one, a turn of 45 degrees.
    ShootingVec4 W = E2Normalise(E2Add(a, E2Scale(E2Add(E2Sub(e, E2Scale(a, E2Dot(e, a))), E2Scale(q, L)), 0.1f)));

    if (m_fight == 0) {
        const ShootingVec4 ext = E2Sub(rest.max, rest.min);
        const ShootingVec4 B = E2Add(E2Add(rest.min, E2Scale(ext, 0.5f)), E2Sub(C, rc));
        const ShootingVec4 p = E2Sub(E, B);
        // s grows from 0 at the half diagonal plus 1 to 1 fifteen units further out: with a half
        // diagonal of 10, that is 0 up to 11, 0.5 at 18.5 and 1 from 26.
        float s = (E2Length(p) - E2Length(ext) * 0.5f - 1.0f) * 0.06666667f;
        s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
        if (s < 1.0f) {
            ShootingVec4 A = E2(p.z, 0.0f, -p.x);
            // Of the two tangents around the player, takes the one that still leads forward. At s
            // = 0 the heading is this tangent alone; in between it blends with W.
            if (E2Dot(A, a) < 0.0f) A = E2Scale(A, -1.0f);
            A = E2Normalise(A);
            W = E2Normalise(E2Add(A, E2Scale(E2Sub(W, A), s)));
        }
    }
    m_wanted = W;
    // Turns 5% of the way per update and renormalises, since the plane step above needs a unit
    // facing to measure distance.
    m_facing = E2Normalise(E2Add(m_facing, E2Scale(E2Sub(W, m_facing), 0.05f)));
    // Pi / 30 per update, so a full pulse takes 60 updates.
    m_pulsePhase += 0.10471976f;
}

// ---- parts

void MGShooting2EnemyCubeParts::Detonate(float delay) {
    // Clamped before the conversion: a NaN or huge delay has no integer value.
    const float d = std::isfinite(delay) ? std::fmin(std::fmax(delay, 0.0f), kEnemy2Fuse) : 0.0f;
    // The fraction is dropped, so 2.9 becomes 2 frames.
    m_detonationTimer = int32_t(d);
    // 0 means an unarmed timer, so a delay below 1 is raised to 1 and fires on the next update.
    if (m_detonationTimer == 0) m_detonationTimer = 1;
}

int32_t MGShooting2EnemyCubeParts::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    if (m_cube == nullptr) return 0;
    // A refused detach (the pools too low for fresh corners and edges) leaves the cube in the formation: the
    // part stays alive and tries again on a later frame.
    if (m_alive != 0 && (Shooting2CubeDamage(*m_cube) > kShooting2BreakDamage || Shooting2HasForeignCorner(*m_cube)) &&
        m_cube->Detach() != 0) {
        // Stops the break test from running again on a detached cube. The fuse replaces one
        // already running, and its first tick is taken below in this same update.
        m_alive = 0;
        m_detonationTimer = kBrokenFuse;
        const float at[4] = {m_cube->centre.x, m_cube->centre.y, m_cube->centre.z, 1.0f};
        PlayCueAt(kCueShooting2EnemyHit, at);
    }
    // An unarmed timer of 0 is skipped; an armed one bursts on the tick that reaches 0.
    if (m_detonationTimer != 0 && --m_detonationTimer == 0) {
        // The corner mean has w = 0, so the ember's velocity does too.
        MGShooting2ExplosionSeed::SetUpArg seed;
        seed.plane = Shooting2GroundPlaneAt(m_cube->centre);
        SpawnEnemyCubeBurst<MGShooting2Explosion, MGShooting2ExplosionSeed>(
            m_cube->centre, CornerMean(*m_cube, &MGShooting2CubeVertex::velocity), seed);
        return 0;
    }
    return 1;
}

// ---- factories and the list

MGShooting2EnemyCubeCore* SpawnEnemyCubeCore(const MGShooting2EnemySpawn& spawn) {
    // The category covers the allocation alone and is popped before the null check, so the early
    // return leaves the stack balanced.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* core = new (std::nothrow) MGShooting2EnemyCubeCore;
    vqd::heap_pop_category();
    if (core == nullptr) return nullptr;
    if (core->Init(spawn) == 0) {
        core->Destroy(1);
        return nullptr;
    }
    return static_cast<MGShooting2EnemyCubeCore*>(MGShooting2Obj::RegisterOrDestroy(core));
}

MGShooting2EnemyCubeParts* SpawnEnemyCubeParts(MGShooting2Cube* cube) {
    if (cube == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* part = new (std::nothrow) MGShooting2EnemyCubeParts;
    vqd::heap_pop_category();
    if (part == nullptr) return nullptr;
    part->m_cube = cube;
    // Taken before registration, so a part destroyed there has a reference of its own for the
    // destructor to release.
    ++cube->references;
    return static_cast<MGShooting2EnemyCubeParts*>(MGShooting2Obj::RegisterOrDestroy(part));
}

int32_t MGShooting2EnemyCube::CountAliveEnemies() { return CountAliveListed<MGShooting2EnemyCube>(); }

// Counts broken and dying enemies too, as long as they are on the list.
int32_t MGShooting2EnemyCube::CountEnemies() {
    int32_t n = 0;
    for (const MGShooting2EnemyCube* e = MGShooting2EnemyCube::First(); e != nullptr; e = e->Next()) ++n;
    return n;
}

// Arming a part leaves m_alive set, so a later call selects it again and restarts its fuse; an
// armed core drops out.
void MGShooting2EnemyCube::ScheduleAliveDetonations(float first, float last) {
    ScheduleListedDetonations<MGShooting2EnemyCube>(first, last, [](const MGShooting2EnemyCube& e) { return e.m_alive != 0; });
}
void MGShooting2EnemyCube::ScheduleBrokenDetonations(float first, float last) {
    ScheduleListedDetonations<MGShooting2EnemyCube>(first, last, [](const MGShooting2EnemyCube& e) { return e.m_alive == 0; });
}
void MGShooting2EnemyCube::ScheduleAllDetonations(float first, float last) {
    ScheduleListedDetonations<MGShooting2EnemyCube>(first, last, [](const MGShooting2EnemyCube&) { return true; });
}

// An enemy without a cube belongs to no group: it is skipped here and selected by
// ScheduleOtherGroupDetonations, so the two split the list exactly.
void MGShooting2EnemyCube::ScheduleGroupDetonations(uint32_t group, float first, float last) {
    ScheduleListedDetonations<MGShooting2EnemyCube>(first, last, [group](const MGShooting2EnemyCube& e) {
        return e.m_cube != nullptr && e.m_cube->groupId == group;
    });
}
void MGShooting2EnemyCube::ScheduleOtherGroupDetonations(uint32_t group, float first, float last) {
    ScheduleListedDetonations<MGShooting2EnemyCube>(first, last, [group](const MGShooting2EnemyCube& e) {
        return !(e.m_cube != nullptr && e.m_cube->groupId == group);
    });
}

void MGShooting2EnemyCube::DetonateCore(float delay) {
    if (MGShooting2EnemyCubeCore* core = FirstCore()) core->Detonate(delay);
}

// Clearing the pointer keeps the destructor from releasing twice, and makes the next Update of a
// core or part return 0.
void MGShooting2EnemyCube::ReleaseAllEnemyCubes() {
    for (MGShooting2EnemyCube* e = First(); e != nullptr; e = e->Next()) {
        if (e->m_cube != nullptr) e->m_cube->Release();
        e->m_cube = nullptr;
    }
}

int32_t MGShooting2EnemyCube::GetAliveEnemyBounds(ShootingVec4* outMin, ShootingVec4* outMax) {
    return GetAliveEnemyBoundsTransformed(outMin, outMax, nullptr);
}

int32_t MGShooting2EnemyCube::GetAliveEnemyBoundsTransformed(ShootingVec4* outMin, ShootingVec4* outMax, const float* m) {
    // The box is taken in x, y and z; its w is 1.
    return ListedAliveBounds<MGShooting2EnemyCube>(
        outMin, outMax, [](const MGShooting2EnemyCube& e) { return e.m_cube; },
        [m](const ShootingVec4& p) {
            ShootingVec4 q{p.x, p.y, p.z, 1.0f};
            if (m != nullptr) {
                float* o = &q.x;
                // Row-vector transform with the translation in m[12] to m[14]. It reads p and
                // writes q, so no component is overwritten before use.
                for (int32_t c = 0; c < 3; ++c) o[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + m[12 + c];
            }
            return q;
        });
}

// Also 0 when there is no core.
int32_t MGShooting2EnemyCube::IsFirstCoreAlive() {
    const MGShooting2EnemyCubeCore* core = MGShooting2EnemyCube::FirstCore();
    return core != nullptr && core->IsDefeated() == 0 ? 1 : 0;
}

// Takes the head afresh each round because the last one is gone. The loop ends because destruction
// unlinks the enemy from the list.
void MGShooting2EnemyCube::DestroyAllEnemies() {
    while (MGShooting2EnemyCube* e = MGShooting2EnemyCube::First()) e->Destroy(1);
}

}  // namespace MGShooting
