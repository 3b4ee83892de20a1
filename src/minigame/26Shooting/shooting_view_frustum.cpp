/*
 * Turns the camera's view and projection matrices into axes, an eye point and two sets of side
 * planes, all kept in one table of rows. Update fetches the current camera, Build takes its
 * matrices and BuildFrom fills the table, working out the planes in view space before turning them
 * into world space.
 */
#include "src/minigame/26Shooting/shooting_view_frustum.h"

#include <cmath>

#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"

namespace MGShooting {

namespace {
MGShootingViewFrustum* g_shootingViewFrustum = nullptr;

// The plane through the eye and the two view directions, its normal facing the inside point.
void SidePlane(const float* c, const float* e, const float* inside, float* out) {
    float n[3] = {c[1] * e[2] - c[2] * e[1], c[2] * e[0] - c[0] * e[2], c[0] * e[1] - c[1] * e[0]};
    const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const float inv = len2 > 0.0f ? 1.0f / std::sqrt(len2) : 0.0f;
    // The cross product may point either way, so it is flipped towards the inside point. Corners
    // (1,1,-1) and (1,-1,-1) give (-2,0,-2), which already faces (0,0,-1) and becomes
    // (-0.707,0,-0.707).
    float sign = n[0] * inside[0] + n[1] * inside[1] + n[2] * inside[2] < 0.0f ? -inv : inv;
    for (int32_t i = 0; i < 3; ++i) out[i] = n[i] * sign;
    out[3] = 0.0f;
}

}  // namespace

void MGShootingViewFrustum::SidePlanes(float right, float left, float top, float bottom, float (*out)[4]) {
    const float inside[3] = {(right + left) * 0.5f, (top + bottom) * 0.5f, -1.0f};
    const float rt[3] = {right, top, -1.0f}, rb[3] = {right, bottom, -1.0f};
    const float lt[3] = {left, top, -1.0f}, lb[3] = {left, bottom, -1.0f};
    SidePlane(rt, rb, inside, out[0]);
    SidePlane(lt, lb, inside, out[1]);
    SidePlane(lt, rt, inside, out[2]);
    SidePlane(lb, rb, inside, out[3]);
}

MGShootingViewFrustum::MGShootingViewFrustum() { g_shootingViewFrustum = this; }
MGShootingViewFrustum::MGShootingViewFrustum(float innerRight) : m_innerRight(innerRight) {}
MGShootingViewFrustum::~MGShootingViewFrustum() { ClearInstance(); }
void MGShootingViewFrustum::ClearInstance() {
    if (g_shootingViewFrustum == this) g_shootingViewFrustum = nullptr;
}
MGShootingViewFrustum* MGShootingViewFrustum::Instance() { return g_shootingViewFrustum; }

void MGShootingViewFrustum::BuildFrom(const float* view, const float* projection) {
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) m_rows[r][c] = view[4 * r + c];
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t r = 0; r < 3; ++r) m_rows[4 + i][r] = view[4 * r + i];
        m_rows[4 + i][3] = 0.0f;
    }
    const float* v3 = m_rows[3];
    // Undoes the view translation held in row 3, which works only while the upper 3x3 is a pure
    // rotation. With no rotation and a row 3 of (0,0,-5), the eye is (0,0,5).
    for (int32_t i = 0; i < 3; ++i)
        m_rows[7][i] = -(m_rows[i][0] * v3[0] + m_rows[i][1] * v3[1] + m_rows[i][2] * v3[2]);
    m_rows[7][3] = v3[3];

    // A projection with a zero diagonal has no finite side planes: keep the previous ones.
    if (projection[0] == 0.0f || projection[5] == 0.0f) return;
    // The reciprocals are the half-width and half-height of the view at z = -1. A projection[0] of
    // 2 gives 0.5, so the full left edge is -0.5 and the inner one -0.4.
    const float a = 1.0f / projection[0];
    const float b = 1.0f / projection[5];
    SidePlanes(m_innerRight * a, -0.8f * a, 0.8f * b, -0.8f * b, &m_rows[12]);
    SidePlanes(a, -a, b, -b, &m_rows[20]);
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t set : {8, 16}) {
            // View planes sit four rows after their world planes in both sets. The normal is
            // turned by the axes, and w[3] is chosen so that the plane passes through the eye;
            // points inside give a positive result.
            const float* n = m_rows[set + 4 + p];
            float* w = m_rows[set + p];
            for (int32_t i = 0; i < 3; ++i) w[i] = n[0] * m_rows[4][i] + n[1] * m_rows[5][i] + n[2] * m_rows[6][i];
            w[3] = -(w[0] * m_rows[7][0] + w[1] * m_rows[7][1] + w[2] * m_rows[7][2]);
        }
}

void MGShootingViewFrustum::Build(const CCameraBase* camera) {
    if (camera != nullptr) BuildFrom(camera->m_view, camera->m_projection);
}

void MGShootingViewFrustum::Update() {
    if (g_pActionCameraManager != nullptr) Build(g_pActionCameraManager->GetCurrentCamera());
}

}  // namespace MGShooting
