#include "port/input_guide/glyph_texture_holder.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/base/format.h"
#include "engine/input/input_keyboard.h"
#include "port/input_guide/glyph_table.h"
#include "port/utf8_file.h"
#include "src/app/startup.h"
#include "src/file/file_texture.h"

namespace {
namespace glyph_holder {

// The glyph textures live in the read-buffer heap and are created as soon as their data arrives.
constexpr uint32_t kGlyphTextureHeap = 1;
constexpr uint32_t kGlyphTextureFlags = 7;
constexpr uint32_t kKindKeyboard = 1;
constexpr uint32_t kUnboundKey = 300;
constexpr uint32_t kUnboundPadButton = 255;
// The UK layout's key list swaps keys the glyph names already show in place.
constexpr int32_t kLayoutKeptAsIs = 3;

CFileTexture* NewGlyphTexture(const char* path) {
    return new CFileTexture(path, kGlyphTextureHeap, kGlyphTextureFlags, true, 0, 0, 1, false);
}

bool IsGlyphNameKind(uint32_t kind) { return kind == kKindKeyboard || (kind >= 3 && kind <= 6); }

const char* PadPrefix(uint32_t kind) {
    switch (kind) {
        case 3: return "xpad_";
        case 4: return "di_";
        case 5: return "ds4_";
        default: return "nx_";
    }
}

// The generic name format of a mouse code; null for a key code.
const char* MouseNameFormat(uint32_t code) {
    switch (code) {
        case 1: return "mouseleftINT_fs_%d";
        case 2: return "mouserightINT_fs_%d";
        case 4: return "mousemiddleINT_fs_%d";
        case 5: return "mousethumb1INT_fs_%d";
        case 6: return "mousethumb2INT_fs_%d";
        case 257: return "mousewheelupINT_fs_%d";
        case 258: return "mousewheeldownINT_fs_%d";
        case 259: return "mousemoveupINT_fs_%d";
        case 260: return "mousemovedownINT_fs_%d";
        case 261: return "mousemoveleftINT_fs_%d";
        case 262: return "mousemoverightINT_fs_%d";
        case 263: return "mousewheelINT_fs_%d";
        case 298: return "mousemoveallINT_fs_%d";
        case 299: return "0116INT_fs_%d";
        default: return nullptr;
    }
}

}  // namespace glyph_holder
}  // namespace

BGuideTextureHolder::~BGuideTextureHolder() = default;

std::string BGuideTextureHolder::GetButtonTexturePath(uint32_t kind, uint32_t index) {
    const char* format = nullptr;
    switch (kind) {
        case 1: format = "data/font_hd/Brix/keyboard/pc_vk%d_INT.dds"; break;
        case 3: format = "data/font_hd/Brix/xpad/%d.dds"; break;
        case 4: format = "data/font_hd/Brix/dinput_pad/DI_%d.dds"; break;
        case 5: format = "data/font_hd/Brix/ds4_pad/DS4_%d.dds"; break;
        default: return std::string();
    }
    char path[256];
    vqd::sprintf(path, format, static_cast<int32_t>(index));
    return path;
}

bool BGuideTextureHolder::RequestTexture(uint32_t kind, uint32_t index) {
    using namespace glyph_holder;
    if (m_atlases.empty()) {
        for (const int32_t size : kGlyphSizes) {
            char path[256];
            vqd::sprintf(path, "data/font_hd/Brix/keyboard/pc_all_%d.dds", size);
            m_atlases[static_cast<uint32_t>(size)] = NewGlyphTexture(path);
        }
    }
    // Keyboard glyphs come from the atlases alone.
    if (kind == kKindKeyboard) return false;
    const std::string path = GetButtonTexturePath(kind, index);
    // Looked for on the disk: a pad family's single glyphs are loose files beside the packs.
    if (path.empty() || !Brix::file_exists_utf8(path.c_str())) return false;
    CFileTexture*& slot = m_buttonTextures[kind][index];
    // A second request of the pair keeps the loader it already has.
    if (slot == nullptr) slot = NewGlyphTexture(path.c_str());
    return true;
}

bool BGuideTextureHolder::GetTextureId(CFileTexture* texture, uint32_t* id) {
    if (texture == nullptr) return false;
    if (id != nullptr) *id = static_cast<uint32_t>(texture->texture);
    return true;
}

bool BGuideTextureHolder::IsAtlasTexture(uint32_t texture) const {
    for (const auto& [size, loader] : m_atlases)
        if (loader != nullptr && static_cast<uint32_t>(loader->texture) == texture) return true;
    return false;
}

const char* GetGlyphLayoutSuffix() {
    const uint32_t id = g_LanguageWord.load(std::memory_order_relaxed);
    switch (id & 0xFF) {
        case 0x04: return "CHI";
        case 0x07: return "GER";
        case 0x0A: return (id >> 8) == 0x08 ? "SPA" : "ESP";
        case 0x0C: return "FRA";
        case 0x10: return "ITA";
        case 0x15: return "POL";
        default: break;
    }
    if (id == 0x0416) return "BRA";
    if (id == 0x0816) return "POR";
    return "INT";
}

bool BGuideTextureHolder::LookupGlyph(GlyphKey key, uint32_t* texture, float* u, float* v, float* du, float* dv,
                                      int32_t* size) {
    using namespace glyph_holder;
    *u = 0.0f;
    *v = 0.0f;
    *du = 1.0f;
    *dv = 1.0f;
    if (!IsGlyphNameKind(key.kind)) {
        if (key.code == kUnboundPadButton || key.kind == 0) {
            *texture = 0;
            return true;
        }
        const auto kind = m_buttonTextures.find(key.kind);
        if (kind == m_buttonTextures.end()) return false;
        const auto loader = kind->second.find(key.code);
        if (loader == kind->second.end()) return false;
        return GetTextureId(loader->second, texture);
    }
    // Nothing bound: the whole texture tells the text to draw its own sign. A pad button of 255 has no
    // glyph either, and any cell of the atlas would show as one.
    if (key.code == kUnboundKey || (key.kind != kKindKeyboard && key.code == kUnboundPadButton)) {
        *texture = 0;
        return true;
    }
    uint32_t code = key.code;
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    if (keyboard != nullptr && keyboard->GetLayoutKind() != kLayoutKeptAsIs)
        code = static_cast<uint32_t>(keyboard->TranslateKeyForLayout(static_cast<int32_t>(code)));

    // The size: the one asked for, the next one up, 48 for the middle sizes, else the largest there is.
    // Before any atlas exists there is no largest size, and the size stays as asked.
    if (!m_atlases.empty()) {
        const int32_t largest = static_cast<int32_t>(m_atlases.rbegin()->first);
        const auto present = [this](int64_t s) {
            return s >= 0 && s <= INT32_MAX && m_atlases.count(static_cast<uint32_t>(s)) != 0;
        };
        if (*size == -1) *size = largest;
        // The next size up is formed wide: the largest signed size has none.
        const int64_t next = int64_t{*size} + 1;
        if (present(*size)) {
        } else if (present(next)) {
            *size = static_cast<int32_t>(next);
        } else if (next >= 33 && next <= 48 && present(48)) {
            *size = 48;
        } else {
            *size = largest;
        }
    }

    char generic[256] = "empty";
    char layout[256] = "empty";
    if (key.kind == kKindKeyboard) {
        const int32_t hex = static_cast<int32_t>(code);
        vqd::sprintf(generic, "%s%02X%s_fs_%d", "vk", hex, "INT", *size);
        vqd::sprintf(layout, "%s%02X%s_fs_%d", "vk", hex, GetGlyphLayoutSuffix(), *size);
        if (const char* mouse = MouseNameFormat(code)) vqd::sprintf(generic, mouse, *size);
    } else {
        vqd::sprintf(generic, "%s%d%s_fs_%d", PadPrefix(key.kind), static_cast<int32_t>(code), "INT", *size);
    }

    const float side = static_cast<float>(GlyphAtlasSide(*size));
    *u = *v = *du = *dv = 0.1f;
    const auto atlas = *size >= 0 ? m_atlases.find(static_cast<uint32_t>(*size)) : m_atlases.end();
    if (atlas == m_atlases.end() || atlas->second == nullptr) return false;
    const GlyphCell* cell = FindGlyphCellByName(layout);
    if (cell == nullptr) cell = FindGlyphCellByName(generic);
    if (cell != nullptr) {
        *u = static_cast<float>(static_cast<uint32_t>(cell->x)) / side;
        *v = static_cast<float>(static_cast<uint32_t>(cell->y)) / side;
        *du = static_cast<float>(static_cast<uint32_t>(cell->width)) / side;
        *dv = static_cast<float>(static_cast<uint32_t>(cell->height)) / side;
    }
    return GetTextureId(atlas->second, texture);
}

BGuideTextureHolder* create_guide_texture_holder() {
    auto* holder = new BGuideTextureHolder();
    g_pGuideTextureHolder = holder;
    holder->PreloadTextures();
    return holder;
}

void destroy_guide_texture_holder() {
    delete g_pGuideTextureHolder;
    g_pGuideTextureHolder = nullptr;
}
