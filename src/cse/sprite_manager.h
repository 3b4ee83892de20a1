// The sprite manager of the 2-D system: the textures of the common sprite files by sprite texture id (48 is
// the page-curl shadow gradient, 125 and 126 the letterbox pictures). It exists from the sprite system's start
// to its end; UpdateCommonTextures fills its slots once the files have loaded.
#pragma once

#include <cstdint>

class CSpriteManager {
public:
    static constexpr uint32_t kTextureIds = 512;

    // The texture handle of sprite texture id (0 when absent).
    uint32_t GetTextureById(uint32_t id) const { return id < kTextureIds ? m_textures[id] : 0; }
    void SetTexture(uint32_t id, uint32_t handle) {
        if (id < kTextureIds) m_textures[id] = handle;
    }

    uint32_t m_textures[kTextureIds] = {};
};

inline CSpriteManager* g_pSpriteManager = nullptr;

// The sprite manager, or none before the 2-D system exists.
inline CSpriteManager* GetSpriteManager() { return g_pSpriteManager; }

// Start and end the sprite system (the manager).
void SpriteSystemInit();
void SpriteSystemRelease();
// The height of the 2-D screen: the display's, at least 600.
int32_t GetDisplayHeight();
