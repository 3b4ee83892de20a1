// Screen sprites and the per-frame steps of the 2-D layouts. Minimal for now: nothing is drawn.
#pragma once

#include <cstdint>

inline void SpriteColorUpdate() {}
inline void UpdateCommonTextures() {}
inline uint32_t GetUiColor(int32_t /*n*/) { return 0xFF000000u; }

class CSprite {
public:
    void SetScreenAdjust(int32_t, int32_t) {}
    void SetUvMode(int32_t) {}
    void SetPosition(float, float, uint32_t) {}
    void SetSize(float, float) {}
    void SetColor(uint32_t) {}
    void Draw() {}
};
