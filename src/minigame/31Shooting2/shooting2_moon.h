// The second gallery's moon, which the night backgrounds hang in the sky: a sphere that a pixel shader
// draws on the screen rectangle just covering it, with a crater texture of its own rendered once from the
// gallery's water map. The sky owns it; the environment aims and turns it every frame.
#pragma once

#include <cstdint>

class EffectSolarCycle;

namespace MGShooting {

struct MGShooting2MoonDesc {
    float size = 0.0f;
    float lightDirection[4] = {};
    float axes[3][4] = {};
    float positionDirection[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class MGShooting2Moon {
public:
    static constexpr uint32_t kTextureSize = 256;
    static constexpr uint32_t kTextureFormat = 0x8110ED57u;
    static constexpr float kNoExtent = 3.4028235e38f;

    // Null when the record or its render texture cannot be made.
    static MGShooting2Moon* Create(const MGShooting2MoonDesc& desc);
    MGShooting2Moon() = default;
    MGShooting2Moon(const MGShooting2Moon&) = delete;
    MGShooting2Moon& operator=(const MGShooting2Moon&) = delete;
    ~MGShooting2Moon() { Release(); }
    void Release();

    // Renders the surface texture until that has worked once (it waits for the water map).
    void RenderSurfaceOnce();
    // 1 once the surface is in the texture; 0 while there is no water map yet.
    int32_t RenderSurface();
    // The moon's rectangle on the view plane z = -1 and whether it overlaps the screen, for the current
    // view and projection.
    void UpdateScreenRect();
    // The moon on its rectangle, its light scaled (0.25 into the environment cube map, 1 in the scene).
    void Draw(float scale);
    // A turn about the third axis, 0.2 degree per unit of dt.
    void Spin(float dt);
    void SetPositionDirection(const float* direction) {
        for (int32_t i = 0; i < 4; ++i) m_positionDirection[i] = direction[i];
    }
    // The sun model whose light the moon reflects (the environment's); white light without one.
    void SetSunCycle(const EffectSolarCycle* cycle) { m_sunCycle = cycle; }

    int32_t m_surfaceReady = 0;
    int32_t m_texture = -1;
    float m_size = 0.0f;
    int32_t m_visible = 0;
    float m_rect[4] = {kNoExtent, kNoExtent, -kNoExtent, -kNoExtent};
    float m_lightDirection[4] = {};
    float m_axes[3][4] = {};
    float m_positionDirection[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_surfaceParams[3] = {0.2f, 0.2f, 3.0f};
    float m_frameScales[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float m_colour[3] = {3.0f, 2.8f, 2.0f};
    float m_ambient[3] = {0.02f, 0.02f, 0.02f};
    const EffectSolarCycle* m_sunCycle = nullptr;
};

}  // namespace MGShooting
