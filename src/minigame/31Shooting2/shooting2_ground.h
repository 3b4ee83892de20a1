// The second gallery's endless ground. Minimal for now: it holds the cell pattern texture its first update
// draws (the cell pattern itself is built) and the water level it eases toward; the heightfield, its
// drawing and its queries come with the ground.
#pragma once

#include <cstdint>

namespace MGShooting {

// The ground under a point: squared distance from the query start (3.4028235e38 for none), hit point and
// surface normal.
struct MGShooting2GroundHit {
    float distanceSq = 3.4028235e38f;
    float point[4] = {};
    float normal[4] = {0.0f, 1.0f, 0.0f, 0.0f};
};

class MGShooting2Ground {
public:
    MGShooting2Ground() { s_instance = this; }
    ~MGShooting2Ground();
    MGShooting2Ground(const MGShooting2Ground&) = delete;
    MGShooting2Ground& operator=(const MGShooting2Ground&) = delete;
    static MGShooting2Ground* Instance() { return s_instance; }

    // Draws a fresh seamless cell pattern into render target 20 and filters it into the pattern texture;
    // false when the triangulation failed (the next update tries again with new sites).
    bool DrawCellPattern();
    // Makes the pattern texture and draws the cell pattern until that has succeeded once.
    void UpdatePattern();
    void SetWaterTarget(float level) { m_waterTarget = level; }
    // Moves the ground with the world's drift for a step of `step` frames; nothing moves until the
    // heightfield exists.
    void Scroll(const float* velocity, float step) { (void)velocity, (void)step; }
    // The surface under a world point; false until the heightfield exists.
    bool QueryHeight(MGShooting2GroundHit* result, const float* point) const {
        (void)result, (void)point;
        return false;
    }

    static constexpr int32_t kShadingCount = 19;
    static constexpr float kDefaultShading[kShadingCount] = {0.25f, 0.25f, 0.25f, 0.125f, 1.0f, 3.0f, 1.8f, 1.4f, 1.0f, 0.1f, 0.1f, 0.1f, 0.994f, 0.5f, 1.0f, 2.0f, 0.8f, 0.8f, 0.8f};
    void SetShading(const float* params) { for (int32_t i = 0; i < kShadingCount; ++i) m_shading[i] = params[i]; }
    void GetBounds(float* min, float* max) const { for (int32_t i = 0; i < 4; ++i) min[i] = max[i] = 0.0f; }
    float m_shading[kShadingCount] = {0.25f, 0.25f, 0.25f, 0.125f, 1.0f, 3.0f, 1.8f, 1.4f, 1.0f, 0.1f, 0.1f, 0.1f, 0.994f, 0.5f, 1.0f, 2.0f, 0.8f, 0.8f, 0.8f};
    int32_t m_patternTexture = -1;  // 128 x 128 render texture
    int32_t m_patternDrawn = 0;
    float m_waterTarget = 0.0f;

private:
    static inline MGShooting2Ground* s_instance = nullptr;
};

}  // namespace MGShooting
