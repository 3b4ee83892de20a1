/*
 * Trails a smoke ribbon from a cube by feeding the cube's corner positions to the shared ribbon
 * body each frame. While m_cube is set, Update turns the old head into a slice and moves the head
 * to the corners; once it is null, the head coasts and the remaining slices age away. The pointer
 * is not owned, so the bands sit in a shared list through which ForgetCube clears it.
 */
#include "src/minigame/26Shooting/shooting_smoke_band_cube.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {

ShootingVec4 CubeBandMid(const ShootingVec4& a, const ShootingVec4& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f};
}

ShootingVec4 CubeBandBack(const MGShootingCubeVertex& v) {
    return {v.position.x - v.velocity.x, v.position.y - v.velocity.y, v.position.z - v.velocity.z,
            v.position.w - v.velocity.w};
}

}  // namespace

int32_t MGShootingSmokeBandCube::Create(const SetUpArg& arg) {
    // SetUp dereferences both corners without a check, so they are tested before anything is
    // allocated.
    if (arg.cube == nullptr || arg.cube->corners[0] == nullptr || arg.cube->corners[1] == nullptr) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* b = new (std::nothrow) MGShootingSmokeBandCube;
    vqd::heap_pop_category();
    if (b == nullptr) return 0;
    b->SetUp(arg);
    return MGShootingObj::RegisterOrDestroy(b) != nullptr ? 1 : 0;
}

void MGShootingSmokeBandCube::SetUp(const SetUpArg& arg) {
    m_life = arg.life > 0 ? uint32_t(arg.life) : 0u;
    m_cube = arg.cube;
    const MGShootingCubeVertex& c0 = *m_cube->corners[0];
    const MGShootingCubeVertex& c1 = *m_cube->corners[1];
    m_width = 2.0f;
    m_clock = 0.0f;
    m_lastNodeTime = 0.0f;
    m_runningLength = float(Random15()) / 32767.0f;
    m_acrossOffset = float(Random15()) / 32767.0f;
    m_endA = c0.position;
    // The ribbon covers half the edge, from corner 0 to the midpoint; corners at x 0 and 4 give
    // ends at 0 and 2.
    m_endB = CubeBandMid(c0.position, c1.position);
    // Stepping back by the corner velocity makes the first slice leave with the cube's own motion,
    // as AddNode takes velocity from end minus previous.
    m_previousA = CubeBandBack(c0);
    m_previousB = CubeBandMid(CubeBandBack(c0), CubeBandBack(c1));
    m_passMask |= 2u;
    m_bandLink.Unlink();
    m_bandLink.PushFront(s_bands);
}

int32_t MGShootingSmokeBandCube::Update(const MGShootingUpdateContext& context) {
    // A life of 0 from the start skips the countdown, so such a band follows until its cube or a
    // corner is gone.
    if (m_life != 0) {
        const uint32_t frames = context.dt >= 1.0f && std::isfinite(context.dt) ? uint32_t(context.dt) : 0u;
        m_life -= std::min(m_life, frames);
        if (m_life == 0) m_cube = nullptr;
    }
    m_clock += 1.0f;
    if (m_cube != nullptr && m_cube->corners[0] != nullptr && m_cube->corners[1] != nullptr) {
        AddNode(m_cube->corners[0]->position, CubeBandMid(m_cube->corners[0]->position, m_cube->corners[1]->position));
    } else {
        m_cube = nullptr;
        Coast(context.drift);
    }
    const int32_t alive = UpdateNodes(context.drift);
    return m_cube != nullptr || alive != 0 ? 1 : 0;
}

void MGShootingSmokeBandCube::ForgetCube(MGShootingCube* cube) {
    // s_bands is only the list's head and has no owner to read, so the walk starts at next.
    for (ShootingObjRing<MGShootingSmokeBandCube>* l = s_bands.next; l != nullptr; l = l->next)
        if (l->owner->m_cube == cube) l->owner->m_cube = nullptr;
}

}  // namespace MGShooting
