// The view volume of the main camera, kept in view space: a near and a far depth and four side planes
// through the eye. Every test takes an optional depth output (the shape centre's view z, written before any
// rejection) and answers 1 when the shape may be visible, 0 when it is certainly outside. Shapes come in
// view space, in world space with a view matrix, or in model space with a model and a view matrix.
// Matrices are four rows of four floats, row vectors (translation in row 3); the camera looks along -z.
#pragma once

#include <cstdint>

class CCullingFOV {
public:
    CCullingFOV();
    virtual ~CCullingFOV() = default;

    // fovAngle: vertical field of view in 16-bit angle units (0x10000 a turn); near and far positive;
    // aspect width / height. Rebuilds every field and ends any near override.
    void SetPerspective(uint32_t fovAngle, float nearDistance, float farDistance, float aspect);
    // Puts the near depth (a view-space depth, negative in front of the eye) in force until RestoreNear;
    // a second override keeps the depth saved by the first.
    void SetNearOverride(float nearDepth);
    void RestoreNear();

    // View space.
    int32_t IsBoxVisible(float* depth, const float* centre, const float (*axes)[4]) const;
    int32_t IsViewPointVisible(float* depth, const float* point) const;
    int32_t IsViewSphereVisible(float* depth, const float* centre, float radius) const;
    // World space with the view matrix.
    int32_t IsSphereVisible(float* depth, const float* centre, float radius, const float (*view)[4]) const;
    int32_t IsSphereVisible(float* depth, const float* centreAndRadius, const float (*view)[4]) const;
    int32_t IsAabbVisible(float* depth, const float* centre, const float* halfExtents, const float (*view)[4]) const;
    int32_t IsAabbVisible(float* depth, const float (*box)[4], const float (*view)[4]) const;  // centre, half extents
    int32_t IsQuatBoxVisible(float* depth, const float (*box)[4], const float (*view)[4]) const;  // + quaternion
    int32_t IsBoxAxesVisible(float* depth, const float* centre, const float (*axes)[4], const float (*view)[4]) const;
    // Model space with the model and the view matrix.
    int32_t IsOrientedBoxVisible(float* depth, const float* centre, const float* halfExtents, const float (*model)[4],
                                 const float (*view)[4]) const;
    int32_t IsOrientedBoxVisible(float* depth, const float (*box)[4], const float (*model)[4],
                                 const float (*view)[4]) const;
    int32_t IsModelBoxAxesVisible(float* depth, const float* centre, const float (*axes)[4], const float (*model)[4],
                                  const float (*view)[4]) const;

    // Fields in their stored order: side planes right, left, bottom, top (unit outward normals).
    alignas(16) float m_planes[4][4];
    alignas(16) float m_nearDepth[4];
    alignas(16) float m_farDepth[4];
    alignas(16) float m_planeX[4];
    alignas(16) float m_planeY[4];
    alignas(16) float m_planeZ[4];
    alignas(16) float m_savedNear[4];
    int32_t m_nearOverridden;
};

// The game's one view volume; null before game initialisation creates it.
inline CCullingFOV* g_pCullingFOV = nullptr;

// The rotation rows of a unit quaternion (x, y, z, w), as the box tests use them.
void QuaternionToRows(const float* q, float (*rows)[4]);

// Occlusion tests of the installed occluder set (1: may be visible, also when no set is installed).
int32_t OcclusionTestBox(const float* centre, const float (*axes)[4]);
int32_t OcclusionTestSphere(const float* centre, float radius);
int32_t OcclusionTestPoint(const float* point);
int32_t OcclusionTestAabb(const float (*box)[4], const float (*view)[4]);
int32_t OcclusionTestWorldSphere(const float* centre, float radius, const float (*view)[4]);
int32_t OcclusionTestModelBox(const float (*box)[4], const float (*model)[4], const float (*view)[4]);

// The position of the main camera in world space (the eye of the last view set on the view volume).
float* CullingCameraPosition();
