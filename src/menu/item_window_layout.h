// The 2-D layout an item window owns: created under the 2-D heap, built once its project has loaded, and
// the text nodes it prints at. A project that cannot be read leaves the window ready without it, so that a
// caller waiting for the window never waits forever; nothing is then drawn from the layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_item.h"
#include "src/file/file_texture.h"

// The scene pass of the item windows' 2-D draw (pass 22).
constexpr uint32_t kItemWindowDrawPass = 0x400000;

class CItemWindowLayout {
public:
    CItemWindowLayout() = default;
    ~CItemWindowLayout() { Release(); }
    CItemWindowLayout(const CItemWindowLayout&) = delete;
    CItemWindowLayout& operator=(const CItemWindowLayout&) = delete;

    // Starts loading the project (once); its objects start shown (1) or hidden (0) when built.
    void Create(const char* name, int32_t show) {
        if (m_layout != nullptr) return;
        m_show = show;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
        m_layout = new CCSEObjAll(name, 0);
        vqd::heap_pop_category();
    }
    // Builds the objects once loaded; true from then on, and also when the project could not be read.
    bool Step() {
        if (m_layout == nullptr) return false;
        if (!m_layout->IsBuilt()) m_layout->Setup(m_show);
        return IsReady();
    }
    bool IsReady() const { return m_layout != nullptr && (m_layout->IsBuilt() || m_layout->HasFailed()); }
    bool IsBuilt() const { return m_layout != nullptr && m_layout->IsBuilt(); }
    CSEObj* Obj(int32_t n) const { return IsBuilt() ? m_layout->GetObj(n) : nullptr; }
    const char* Name() const { return m_layout != nullptr ? m_layout->GetName() : nullptr; }
    void Release() {
        delete m_layout;
        m_layout = nullptr;
    }
    // Prints a text at a text node of an object (nothing without the object, the font or a text).
    void Print(int32_t object, uint32_t node, const char* text) const {
        CSEObj* o = Obj(object);
        if (o == nullptr || g_pFont == nullptr || text == nullptr || text[0] == '\0') return;
        o->SetupFontFromNode(node, 0);
        g_pFont->Printf("%s", text);
    }
    // Sets an object hidden or shown (nothing without it).
    void SetHidden(int32_t object, int32_t hidden) const {
        if (CSEObj* o = Obj(object)) o->SetHidden(hidden);
    }

private:
    CCSEObjAll* m_layout = nullptr;
    int32_t m_show = 1;
};

// One picture an item window shows: an item's icon (by its icon path in the item table) or a picture by
// path. Loaded on demand; drawn once its texture exists, never before.
class CItemWindowPicture {
public:
    static constexpr uint32_t kHeap = 10;  // 2-D
    static constexpr uint32_t kTextureFlags = 7;
    CItemWindowPicture() = default;
    ~CItemWindowPicture() { Release(); }
    CItemWindowPicture(const CItemWindowPicture&) = delete;
    CItemWindowPicture& operator=(const CItemWindowPicture&) = delete;

    // The icon of an item; an item without an icon path shows nothing. The same item again keeps its load.
    void SetItem(uint16_t item) {
        char path[128];
        if (CFileItem::FormatIconPath(path, sizeof path, item) == 0) path[0] = '\0';
        SetPath(path);
    }
    void SetPath(const char* path) {
        if (path == nullptr) path = "";
        if (std::strcmp(path, m_path) == 0 && (m_texture != nullptr || path[0] == '\0')) return;
        Release();
        // A path cut to fit would name another file: a path that does not fit shows nothing.
        size_t length = std::strlen(path);
        if (length >= sizeof m_path) length = 0;
        std::memcpy(m_path, path, length);
        m_path[length] = '\0';
        if (m_path[0] != '\0') m_texture = new CFileTexture(m_path, kHeap, kTextureFlags, true, 0, 0, 0, false);
    }
    const char* Path() const { return m_path; }
    bool IsLoaded() const { return m_texture != nullptr && m_texture->IsLoaded() && m_texture->texture >= 0; }
    // Nothing is left to wait for: no picture, or its load has ended (loaded or failed).
    bool IsSettled() const { return m_texture == nullptr || m_texture->IsLoaded(); }
    // Draws the picture centred at (x, y), size x size, at a 2-D priority.
    void Draw(float x, float y, float size, uint32_t priority) {
        if (!IsLoaded()) return;
        m_sprite.SetTextureHandle(m_texture->texture);
        m_sprite.SetPosition(x, y, priority);  // a sprite's position is its centre
        m_sprite.SetSize(size, size);
        m_sprite.Draw();
    }
    void Release() {
        delete m_texture;
        m_texture = nullptr;
        m_path[0] = '\0';
    }

private:
    char m_path[128] = {};
    CFileTexture* m_texture = nullptr;
    CSprite m_sprite;
};

