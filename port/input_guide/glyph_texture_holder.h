// The one owner of the textures button prompts draw from: the glyph atlas of each glyph size and the
// single-button textures of the pad families. Game start-up creates it and preloads; teardown deletes it
// with every texture it holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CFileTexture;

template <class Key, class Texture>
class IBGuideTextureHolder {
public:
    IBGuideTextureHolder() = default;
    IBGuideTextureHolder(const IBGuideTextureHolder&) = delete;
    IBGuideTextureHolder& operator=(const IBGuideTextureHolder&) = delete;
    // Every texture is deleted exactly once: an entry is nulled as its texture goes, and null entries are
    // skipped.
    virtual ~IBGuideTextureHolder() {
        for (auto& [kind, buttons] : m_buttonTextures) {
            for (auto& [index, texture] : buttons) {
                if (texture != nullptr) {
                    delete texture;
                    texture = nullptr;
                }
            }
            buttons.clear();
        }
        m_buttonTextures.clear();
        for (auto& [size, texture] : m_atlases) {
            if (texture != nullptr) {
                delete texture;
                texture = nullptr;
            }
        }
        m_atlases.clear();
    }
    // Loads the texture of (device kind, index); true when one was loaded.
    virtual bool RequestTexture(Key kind, Key index) = 0;
    // The texture's 32-bit handle; false for no texture.
    virtual bool GetTextureId(Texture texture, uint32_t* id) = 0;

    // The fixed preload: pad buttons 0-39 of kinds 3, 4 and 5 (the first request loads the atlases), then
    // the keyboard codes 8-226 and 257-265, each result ignored. Kind 6 draws from the atlases alone.
    bool PreloadTextures() {
        for (Key i = 0; i < 40; ++i) {
            RequestTexture(3, i);
            RequestTexture(4, i);
            RequestTexture(5, i);
        }
        for (Key i = 8; i <= 226; ++i) RequestTexture(1, i);
        for (Key i = 257; i <= 265; ++i) RequestTexture(1, i);
        return true;
    }

    std::map<Key, std::map<Key, Texture>> m_buttonTextures;
    std::map<Key, Texture> m_atlases;
};

// What selects a button-prompt glyph: the input device kind, then the key code (kind 1) or pad button.
struct GlyphKey {
    uint32_t kind;
    uint32_t code;
};

// The holder of the game: the first request loads the atlas of every glyph size, and each request then
// loads the single-button texture of a pad family when its file is on disk.
class BGuideTextureHolder : public IBGuideTextureHolder<uint32_t, CFileTexture*> {
public:
    ~BGuideTextureHolder() override;
    bool RequestTexture(uint32_t kind, uint32_t index) override;
    // The loader's texture handle (-1 while it is still loading); false, the handle untouched, for none.
    bool GetTextureId(CFileTexture* texture, uint32_t* id) override;

    // The glyph of the key in the atlas of the size (settled and written back to *size): the atlas handle
    // and the glyph's rectangle in texture units. 0, 0, 1, 1 (the whole texture) means no atlas glyph.
    bool LookupGlyph(GlyphKey key, uint32_t* texture, float* u, float* v, float* du, float* dv, int32_t* size);
    // Whether one of the atlases has this texture handle.
    bool IsAtlasTexture(uint32_t texture) const;
    // The single-button texture file of a kind and index; empty for kinds without one.
    static std::string GetButtonTexturePath(uint32_t kind, uint32_t index);
};

// The layout tag of the glyph names for the keyboard layout in use ("GER", "FRA", ...; "INT" for others).
const char* GetGlyphLayoutSuffix();

inline BGuideTextureHolder* g_pGuideTextureHolder = nullptr;

// Creates the holder, stores it in g_pGuideTextureHolder and preloads its textures.
BGuideTextureHolder* create_guide_texture_holder();
// Deletes the holder with all its textures and clears the pointer.
void destroy_guide_texture_holder();
