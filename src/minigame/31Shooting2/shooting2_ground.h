// The second gallery's endless ground: a 256 x 256 heightfield of 16 x 16 cells that repeats in x and z,
// flooded below a moving water level, shaded with the cell pattern and scrolled under the camera. Objects
// ask it for the surface under a point.
#pragma once

#include <cstdint>
#include <memory>

namespace vqd {
struct cgs_vertex_buffer;
struct cgs_index_buffer;
}  // namespace vqd

namespace MGShooting {

// The ground under a point: squared distance from the query start (3.4028235e38 for none), hit point and
// surface normal.
struct MGShooting2GroundHit {
    float distanceSq = 3.4028235e38f;
    float point[4] = {};
    float normal[4] = {0.0f, 1.0f, 0.0f, 0.0f};
};

// One collision triangle: corners, edge vectors, edge moments (corner k x corner k + 1) and face plane.
struct MGShooting2GroundTriangle {
    float corners[3][4];
    float edges[3][4];
    float moments[3][4];
    float plane[4];
};

// A cell's collision surface: 2 x 2 sub-quads over 3 x 3 samples, two triangles each, and their box.
struct MGShooting2GroundPatch {
    float samples[3][3][4];
    MGShooting2GroundTriangle triangles[8];
    float boxCentre[4];  // w: the half-extent's length
    float boxHalf[4];
};

struct MGShooting2GroundPoint {
    float normal[4];
    float height;
    int32_t cells[4];
};

struct MGShooting2GroundCell {
    int32_t dirty;
    int32_t rect[4];     // texels x0, y0, x1, y1 in the 64 x 64 textures
    int32_t corners[4];  // points: this, next row, next column, next row and column
};

struct MGShooting2Heightfield {
    static constexpr int32_t kSide = 16;
    static constexpr int32_t kCount = kSide * kSide;

    int32_t dirty = 0;
    MGShooting2GroundPoint points[kCount];
    MGShooting2GroundCell cells[kCount];
    int32_t dirtyList[kCount];
    int32_t dirtyCount = 0;
    MGShooting2GroundPatch patches[kCount];
};

class MGShooting2Ground {
public:
    static constexpr float kPeriod = 256.0f;
    static constexpr float kCellSize = 16.0f;
    static constexpr int32_t kGridSide = 57;  // vertices per side of the draw mesh
    static constexpr int32_t kGridIndices = 6494;
    static constexpr int32_t kShadingCount = 19;

    MGShooting2Ground() { s_instance = this; }
    ~MGShooting2Ground();
    MGShooting2Ground(const MGShooting2Ground&) = delete;
    MGShooting2Ground& operator=(const MGShooting2Ground&) = delete;
    static MGShooting2Ground* Instance() { return s_instance; }

    // Builds the heightfield, the three textures and the draw mesh; the ground, or null (with everything
    // made released) on any failure. The noise table draws from the game's Mersenne generator.
    MGShooting2Ground* Create();
    // Releases the mesh buffers, the three textures and the heightfield.
    void Destroy();
    bool Exists() const { return m_field != nullptr; }

    // Draws a fresh seamless cell pattern into render target 20 and filters it into the pattern texture;
    // false when the triangulation failed (the next update tries again with new sites).
    bool DrawCellPattern();
    // Makes the pattern texture and draws the cell pattern until that has succeeded once.
    void UpdatePattern();
    // Once a frame: the pattern until drawn, then the textures of the dirty cells.
    void Update();
    void Draw();
    // Water target = 1 + 1.5 cos(2 pi x).
    void SetWaterTarget(float x);
    // Moves the ground with the world's drift for a step of `step` frames; the water eases toward its target.
    void Scroll(const float* velocity, float step);
    // The surface under a world point; false for no hit or a non-finite point.
    bool QueryHeight(MGShooting2GroundHit* result, const float* point) const;
    // The box around every collision patch in cell coordinates (both zero without a heightfield).
    void GetBounds(float* min, float* max) const;
    void SetShading(const float* values);

    // The vertex and index data of the draw mesh (57 x 57 positions, one strip).
    static void BuildGridVertices(float* out);
    static int32_t BuildGridIndices(uint16_t* out);
    // The fractal value noise of the heightfield over the table, at (u, v) in tile units.
    static float FractalNoise(const float* table, float u, float v);

    const MGShooting2Heightfield* Field() const { return m_field.get(); }
    // The window the draw places the mesh at (snapped start, relative to the origin) for a camera.
    static void WindowCentre(const float* cameraToWorld, float sx, float sy, float* out);

    int32_t m_patternTexture = -1;  // 128 x 128 render texture
    int32_t m_planeTexture = -1;
    int32_t m_filteredTexture = -1;
    int32_t m_patternDrawn = 0;
    float m_origin[4] = {};
    float m_waterLevel = 1.0f;
    float m_waterTarget = 1.0f;
    float m_shading[kShadingCount] = {0.25f, 0.25f, 0.25f, 0.125f, 1.0f, 3.0f, 1.8f, 1.4f, 1.0f, 0.1f,
                                      0.1f,  0.1f,  0.994f, 0.5f,  1.0f, 2.0f, 0.8f, 0.8f, 0.8f};
    static constexpr float kDefaultShading[kShadingCount] = {0.25f, 0.25f, 0.25f, 0.125f, 1.0f, 3.0f, 1.8f,
                                                             1.4f,  1.0f,  0.1f,  0.1f,   0.1f, 0.994f, 0.5f,
                                                             1.0f,  2.0f,  0.8f,  0.8f,   0.8f};
    float m_windowStart[2] = {};
    vqd::cgs_vertex_buffer* m_gridVertices = nullptr;
    vqd::cgs_index_buffer* m_gridIndices = nullptr;

private:
    void BuildHeightfield(const float* noise);
    void DrawDirtyCells();

    std::unique_ptr<MGShooting2Heightfield> m_field;
    static inline MGShooting2Ground* s_instance = nullptr;
};

}  // namespace MGShooting
