// CFileArchiveCSETex: the texture pack of one 2-D layout project. Its texture list member names the
// project's textures in order; every ".dds" member becomes a texture whose handle goes to the list entry
// its path matches; when the walk ends the project and the ordered handles are bound to the layout
// toolkit's texture bank of the project's slot.
#pragma once

#include <cstdint>

#include "src/file/file_archive_tex.h"

constexpr uint32_t kCseTextureNameBytes = 260;

class CFileArchiveCSETex : public CFileArchiveTex {
public:
    CFileArchiveCSETex(const char* path, uint32_t heapCategory, uint32_t textureFlags, uint32_t bank, void* project);
    // Frees the name slots and the handle array, then the texture pack's teardown.
    ~CFileArchiveCSETex() override;
    void RegisterMembers(const char* memberPath) override;
    // Reads the texture list (size bytes of text) into the name slots.
    void LoadProjectArcStart(const char* text, uint32_t size);
    // Frees the project record and forgets it.
    void ReleaseProject();
    // Binds the project and the handles to the bank again (nothing once the project is released).
    void BindBank();

    uint32_t bank;
    void* project;
    uint32_t texture_count = 0;
    int32_t* texture_handles = nullptr;
    char** texture_names = nullptr;

private:
    void FreeTables();
    void TakeTexture(const char* memberPath);
    void TakeList(const char* memberPath);
};
