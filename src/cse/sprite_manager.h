// The sprite manager of the 2-D system: the textures of the common sprite files by sprite texture id (48 is
// the page-curl shadow gradient, 125 and 126 the letterbox pictures). It exists from the sprite system's start
// to its end; UpdateCommonTextures fills its slots once the files have loaded.
#pragma once

#include <cstdint>

class CSpriteManager {
public:
    static constexpr uint32_t kTextureIds = 512;
    static constexpr int32_t kNoTexture = -1;

    CSpriteManager() {
        for (int32_t& t : m_textures) t = kNoTexture;
    }
    // The texture handle of sprite texture id, -1 when absent (texture handles start at 0, so 0 is a
    // texture).
    int32_t GetTextureById(uint32_t id) const { return id < kTextureIds ? m_textures[id] : kNoTexture; }
    void SetTexture(uint32_t id, int32_t handle) {
        if (id < kTextureIds) m_textures[id] = handle;
    }
    // The screen-layout query: true while the 2-D screen is 16:9 or wider, so that the layout page fills
    // its height; false on a narrower screen.
    bool IsWideScreenLayout() const;

    int32_t m_textures[kTextureIds];
};

inline CSpriteManager* g_pSpriteManager = nullptr;

// The sprite manager, or none before the 2-D system exists.
inline CSpriteManager* GetSpriteManager() { return g_pSpriteManager; }

// Start and end the sprite system (the manager).
void SpriteSystemInit();
void SpriteSystemRelease();
// The height of the 2-D screen: the display's, at least 600.
int32_t GetDisplayHeight();
