// An item picture loader ("data/boot/default.dds" at boot, the item icons of the menus later).
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: the picture file is read and kept; no texture is made from it and the icon draw is not
// built (it waits on the shop windows, the result screen and the pause item page, subsystems 31, 33 and 35).
class CFilePauseItem : public CFileBase {
public:
    CFilePauseItem(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileBase(path, heapCategory, loadMode, 0) {}

    // Draws the icon centred on (x, y) with the side and draw order, in the icon's colour. Minimal for now
    // (game data files and loaders): no texture is made, so each draw is recorded.
    struct IconDraw {
        float x, y, side;
        int32_t order;
        uint32_t colour;
    };
    void DrawIcon(float x, float y, float side, int32_t order) {
        lastDraw = IconDraw{x, y, side, order, colour};
        ++draws;
    }
    void SetColour(uint32_t argb) { colour = argb; }
    uint32_t colour = 0xFFFFFFFFu;
    IconDraw lastDraw = {};
    int32_t draws = 0;
};

// The default item picture the boot load creates; null until then and after its unload.
inline CFilePauseItem* g_pFilePauseItem = nullptr;
