// The sprite manager of the 2-D system: the textures of the sprite files by sprite texture id.
// Minimal for now: the 2-D system does not load sprite files yet, so the table holds what was put in it.
#pragma once

#include <cstdint>

class CSpriteManager {
public:
    static constexpr uint32_t kTextureIds = 512;

    // The texture handle of sprite texture id (0 when absent).
    uint32_t GetTextureById(uint32_t id) const { return id < kTextureIds ? m_textures[id] : 0; }

    uint32_t m_textures[kTextureIds] = {};
};

inline CSpriteManager* g_pSpriteManager = nullptr;

// The sprite manager, or none before the 2-D system exists.
inline CSpriteManager* GetSpriteManager() { return g_pSpriteManager; }
