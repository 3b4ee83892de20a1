// The current camera in the forms the gallery's objects use: the view matrix, the camera's axes and eye
// in the world, and the side planes of the whole view and of its inner part, in view and world space.
#pragma once

#include <cstdint>

class CCameraBase;

namespace MGShooting {

class MGShootingViewFrustum {
public:
    MGShootingViewFrustum();
    ~MGShootingViewFrustum();
    MGShootingViewFrustum(const MGShootingViewFrustum&) = delete;
    MGShootingViewFrustum& operator=(const MGShootingViewFrustum&) = delete;
    static MGShootingViewFrustum* Instance();
    void ClearInstance();

    // From a view matrix and a projection matrix (16 floats each, rows).
    void BuildFrom(const float* view, const float* projection);
    void Build(const CCameraBase* camera);
    // Build with the camera in use; nothing without one.
    void Update();

    // The four side planes (right, left, top, bottom; unit inward normals, d = 0) of the view section
    // x in [left, right], y in [bottom, top] at z = -1.
    static void SidePlanes(float right, float left, float top, float bottom, float (*out)[4]);

    // Rows: 0-3 view matrix, 4-6 the camera's axes, 7 eye, 8-11 inner planes (world), 12-15 inner planes
    // (view), 16-19 full planes (world), 20-23 full planes (view); planes right, left, top, bottom.
    float m_rows[24][4] = {};

protected:
    // The inner part's right edge as a share of the half-width: 0 keeps the gun left of the centre line.
    explicit MGShootingViewFrustum(float innerRight);

private:
    float m_innerRight = 0.0f;
};

}  // namespace MGShooting
