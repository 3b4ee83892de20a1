// Texture loaders: CFileTexture loads a texture file and, when asked, creates the texture from it under
// the path's name and lets the bytes go; CFileDFTexture names its texture apart from the path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

constexpr size_t kTextureNameBytes = 32;

// Creates a texture from texture-file bytes with the INSTANCE heap's block size set to 16 meanwhile (put
// back afterwards): the handle, or -1.
int32_t FileCreateTexture(const void* data, size_t size, const char* name, uint32_t textureFlags);

class CFileTexture : public CFileBase {
public:
    CFileTexture(const char* path, uint32_t heapCategory, uint32_t textureFlags, bool createOnLoad, int32_t blocking,
                 int32_t loadNow, uint8_t flagByte, bool rawPath);
    // Releases the texture.
    ~CFileTexture() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    int32_t texture = -1;
    uint32_t textureFlags;
    bool createOnLoad;
    uint8_t flagByte;

protected:
    // Creates the texture under the name (when create-on-load is set) and frees the bytes.
    void CreateAndFree(const char* name);
};

class CFileDFTexture : public CFileTexture {
public:
    CFileDFTexture(const char* path, const char* textureName, uint32_t heapCategory, uint32_t textureFlags,
                   bool createOnLoad, int32_t blocking, int32_t loadNow, uint8_t flagByte);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    char texture_name[kTextureNameBytes] = {};
};
