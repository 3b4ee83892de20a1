// The soft cube world's frame step: body-diagonal springs, edge springs with damping along the edge,
// gravity and drag toward the drifting sea, the sea surface pushing back, and the screen projection that
// the shots test against.
#include <cmath>

#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_cube_lattice.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"

namespace MGShooting {

namespace {

constexpr float kPhysicsEpsilon = 1.1920929e-7f;
constexpr float kPhysicsGravity = -0.0027222224f;  // 9.8 / 60^2 units per frame per frame
constexpr float kPhysicsDrag = 0.98f;
constexpr float kPhysicsGroundFriction = 0.9f;
constexpr float kPhysicsGroundPush = 0.05f;

struct PhysicsEnvironment {
    float view[4][4];
    ShootingVec4 drift;
};

void Integrate(MGShootingCubeVertex& vertex, const PhysicsEnvironment& env) {
    const ShootingVec4& r = env.drift;
    ShootingVec4 v = {vertex.impulse.x + vertex.velocity.x, vertex.impulse.y + vertex.velocity.y + kPhysicsGravity,
                      vertex.impulse.z + vertex.velocity.z, vertex.impulse.w + vertex.velocity.w};
    vertex.impulse = {};
    v = {(v.x - r.x) * kPhysicsDrag + r.x, (v.y - r.y) * kPhysicsDrag + r.y, (v.z - r.z) * kPhysicsDrag + r.z,
         (v.w - r.w) * kPhysicsDrag + r.w};
    const ShootingVec4 p = {vertex.position.x + v.x, vertex.position.y + v.y, vertex.position.z + v.z,
                            vertex.position.w + v.w};
    // The sea does not stop a vertex at once: it brakes the sliding and pushes up over the next frames.
    if (p.y < 0.0f) {
        v.x = (v.x - r.x) * kPhysicsGroundFriction + r.x;
        v.z = (v.z - r.z) * kPhysicsGroundFriction + r.z;
        v.y += -p.y * kPhysicsGroundPush;
    }
    vertex.previousProjected = vertex.projected;
    ShootingVec4 q;
    float* out = &q.x;
    for (int32_t c = 0; c < 4; ++c)
        out[c] = p.x * env.view[0][c] + p.y * env.view[1][c] + p.z * env.view[2][c] + env.view[3][c];
    vertex.view = q;
    vertex.projected = q.z < -kPhysicsEpsilon ? ShootingVec4{q.x / q.z, q.y / q.z, q.z, 1.0f} : q;
    vertex.position = p;
    vertex.velocity = v;
}

}  // namespace

void MGShootingCubeWorld::Step() {
    for (MGShootingCube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner)
        LatticeApplyDiagonalSprings(*c);
    for (MGShootingCubeEdge* e = m_liveEdges.nextOwner; e != nullptr; e = e->liveLink.nextOwner) LatticeApplySpring(*e);

    PhysicsEnvironment env = {};
    for (int32_t i = 0; i < 4; ++i) env.view[i][i] = 1.0f;
    if (const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance())
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t c = 0; c < 4; ++c) env.view[i][c] = f->m_rows[i][c];
    if (const MGShootingEnvironment* e = MGShootingEnvironment::Instance())
        env.drift = {e->m_driftVelocity[0], e->m_driftVelocity[1], e->m_driftVelocity[2], e->m_driftVelocity[3]};

    for (MGShootingCubeVertex* v = m_liveVertices.nextOwner; v != nullptr; v = v->link.nextOwner) Integrate(*v, env);

    for (MGShootingCube* c = m_liveCubes.nextOwner; c != nullptr; c = c->link.nextOwner) {
        ShootingVec4 sum;
        for (const MGShootingCubeVertex* v : c->corners) {
            if (v == nullptr) continue;
            sum.x += v->position.x, sum.y += v->position.y, sum.z += v->position.z, sum.w += v->position.w;
        }
        c->centre = {sum.x / 8.0f, sum.y / 8.0f, sum.z / 8.0f, sum.w / 8.0f};
    }
}

}  // namespace MGShooting
