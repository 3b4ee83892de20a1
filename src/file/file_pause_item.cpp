/*
 * Turns the loaded picture into one texture that the object owns, drops the file bytes, and draws
 * the texture as a single square quad.
 */
#include "src/file/file_pause_item.h"

#include "engine/base/heap.h"
#include "engine/gs/texture_handle.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"

CFilePauseItem::~CFilePauseItem() {
    if (texture != -1) vqd::gs_release_texture(texture);
    texture = -1;
}

void CFilePauseItem::OnLoaded(uint32_t, int32_t, uint32_t) {
    // A texture that already exists is kept, so a second arrival cannot overwrite its handle and
    // leak it.
    if (result == 1 && buffer != nullptr && texture == -1) texture = FileCreateTexture(buffer, size, path, 0);
    if (!externalBuffer) vqd::heap_free(buffer);
    buffer = nullptr;
}

void CFilePauseItem::DrawIcon(float x, float y, float side, int32_t order) {
    lastDraw = IconDraw{x, y, side, order, colour};
    ++draws;
    if (texture < 0) return;
    CSprite quad;
    quad.SetTextureHandle(texture);
    quad.SetPosition(x, y, uint32_t(order));
    quad.SetSize(side, side);
    quad.SetColor(colour);
    quad.Draw();
}
