/*
 * Turns loaded texture-file bytes into a texture and holds its handle until the loader is
 * destroyed. Both loaders' OnLoaded lead to CreateAndFree and differ just in the name they pass;
 * it calls FileCreateTexture and then lets go of the buffer. With create-on-load unset, no texture
 * is made and the bytes stay in the buffer.
 */
#include "src/file/file_texture.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/texture_handle.h"

int32_t FileCreateTexture(const void* data, size_t size, const char* name, uint32_t textureFlags) {
    // Read before 16 is set, because this is the value put back after the creation.
    const uint32_t previous = vqd::heap_get_category_stat(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    vqd::heap_set_category_granularity(16, vqd::eHEAP_CATEGORY_INSTANCE, 0);
    const int32_t texture = vqd::gs_create_texture_from_memory(data, size, name, -1, textureFlags);
    vqd::heap_set_category_granularity(previous, vqd::eHEAP_CATEGORY_INSTANCE, 0);
    vqd::heap_pop_category();
    return texture;
}

CFileTexture::CFileTexture(const char* path, uint32_t category, uint32_t flags, bool create, int32_t blockingArg,
                           int32_t loadNow, uint8_t flag, bool rawPath)
    : CFileBase(path, category, kFileLoadAlloc, blockingArg, loadNow, false, nullptr, 0, rawPath),
      textureFlags(flags),
      createOnLoad(create),
      flagByte(flag) {}

CFileTexture::~CFileTexture() {
    if (texture != -1) vqd::gs_release_texture(texture);
    texture = -1;
}

void CFileTexture::CreateAndFree(const char* name) {
    if (!createOnLoad) return;
    // A failed load makes no texture, so the handle stays -1, but the buffer is still dropped
    // below.
    if (result == 1 && buffer != nullptr) texture = FileCreateTexture(buffer, size, name, textureFlags);
    if (!externalBuffer) vqd::heap_free(buffer);
    buffer = nullptr;
}

void CFileTexture::OnLoaded(uint32_t, int32_t, uint32_t) { CreateAndFree(path); }

CFileDFTexture::CFileDFTexture(const char* path, const char* textureName, uint32_t category, uint32_t flags,
                               bool create, int32_t blockingArg, int32_t loadNow, uint8_t flag)
    : CFileTexture(path, category, flags, create, blockingArg, loadNow, flag, true) {
    // Copies at most 31 characters; the array starts zeroed, so its last byte remains the
    // terminator.
    if (textureName != nullptr) std::strncpy(texture_name, textureName, sizeof texture_name - 1);
}

void CFileDFTexture::OnLoaded(uint32_t, int32_t, uint32_t) { CreateAndFree(texture_name); }
