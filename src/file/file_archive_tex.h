// CFileArchiveTex: a texture pack whose every member becomes a texture. A pack loaded whole has each member
// read and turned into a texture during the walk; an index-only pack gets one blocking texture loader per
// member. The base of the layout, sprite and human texture archives.
#pragma once

#include <cstdint>

#include "src/file/file_archive.h"

class CFileTexture;

struct ArchiveTextureNode {
    int32_t texture;        // -1 for none
    CFileTexture* loader;   // index-only packs: the member's loader
    ArchiveTextureNode* next;
};

class CFileArchiveTex : public CFileArchive {
public:
    CFileArchiveTex(const char* path, uint32_t heapCategory, uint32_t textureFlags, const char* mountName,
                    int32_t loadNow, bool indexOnly, bool registerMembers, void* callerBuffer = nullptr,
                    uint32_t callerSize = 0);
    // Releases every texture, deletes every loader and frees the nodes.
    ~CFileArchiveTex() override;
    void RegisterMembers(const char* memberPath) override;
    // The texture of this pack registered under the name key of `name` (its base name), -1 when none.
    int32_t FindTexture(const char* name) const;
    // The same by a name key made beforehand (32 bytes).
    int32_t FindTextureByKey(const uint8_t* key) const;

    uint32_t textureFlags;
    ArchiveTextureNode* first = nullptr;
    ArchiveTextureNode* last = nullptr;

protected:
    // The walk has ended: a pack read whole lets its bytes go; the file manager stops stepping this frame.
    void FinishWalk();

private:
    void Append(ArchiveTextureNode* node);
};
