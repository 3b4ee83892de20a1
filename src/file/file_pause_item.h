// An item picture loader ("data/boot/default.dds" at boot, the item icons of the menus later): once the
// picture has loaded it becomes a texture (the bytes are let go), which DrawIcon draws as one quad.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "src/file/file_base.h"

class CFilePauseItem : public CFileBase {
public:
    CFilePauseItem(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileBase(path, heapCategory, loadMode, 0) {
        std::snprintf(requested, sizeof requested, "%s", path != nullptr ? path : "");
    }
    // True when the loader was made for this path (as its maker gave it).
    bool IsPath(const char* other) const { return other != nullptr && std::strcmp(requested, other) == 0; }
    // Releases the texture.
    ~CFilePauseItem() override;
    CFilePauseItem(const CFilePauseItem&) = delete;
    CFilePauseItem& operator=(const CFilePauseItem&) = delete;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Draws the icon centred on (x, y), side by side pixels, at the draw order, in the icon's colour; nothing
    // is drawn before the texture exists. Each call is recorded (the last one and the count), for the screens
    // that report what they drew.
    struct IconDraw {
        float x, y, side;
        int32_t order;
        uint32_t colour;
    };
    void DrawIcon(float x, float y, float side, int32_t order);
    void SetColour(uint32_t argb) { colour = argb; }
    uint32_t colour = 0xFFFFFFFFu;
    IconDraw lastDraw = {};
    int32_t draws = 0;
    int32_t texture = -1;
    char requested[vqd::kPathChars] = {};  // the path the maker asked for
};

// The default item picture the boot load creates; null until then and after its unload.
inline CFilePauseItem* g_pFilePauseItem = nullptr;
