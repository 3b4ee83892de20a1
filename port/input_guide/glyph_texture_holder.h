// The one owner of the textures button prompts draw from: the glyph atlas of each glyph size and the
// single-button textures of the pad families. Game start-up creates it and preloads; teardown deletes it
// with every texture it holds.
#pragma once

#include <cstdint>
#include <map>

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

// The texture requests and the glyph lookup that read these containers come with the glyph requests
// (port/input_guide/glyph_requests.h). Minimal for now: no request loads anything.
class BGuideTextureHolder : public IBGuideTextureHolder<uint32_t, CFileTexture*> {
public:
    ~BGuideTextureHolder() override;
    bool RequestTexture(uint32_t, uint32_t) override { return false; }
    bool GetTextureId(CFileTexture* texture, uint32_t* id) override {
        if (texture == nullptr) return false;
        if (id != nullptr) *id = 0;
        return true;
    }
};

inline BGuideTextureHolder* g_pGuideTextureHolder = nullptr;

// Creates the holder, stores it in g_pGuideTextureHolder and preloads its textures.
BGuideTextureHolder* create_guide_texture_holder();
// Deletes the holder with all its textures and clears the pointer.
void destroy_guide_texture_holder();
