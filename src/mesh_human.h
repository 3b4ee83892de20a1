// The human meshes and the caches of human parts: CHumanMesh (the mesh of a character model), the
// reference-counted mesh containers (one per part model) and colours (one texture set per part and colour
// number), each found by the part's 32-byte name key, and the common human data loaders.
// Minimal for now: the caches are plain lists searched in order; a container or colour only creates its
// loader (a bare interface that a character pack fills, or the loading form) and is destroyed when
// released; the human mesh builds no part masks or damage textures.
#pragma once

#include <cstdint>

#include "src/mesh.h"

class CFileHumanMeshInterface;
class CFileHumanTexInterface;

class CHumanMesh : public CMesh {
public:
    explicit CHumanMesh(int32_t modelSlot);
    ~CHumanMesh() override;
};

// Part folders by folder index 0-5 (null: no folder).
constexpr int32_t kHumanFolderCount = 6;
extern const char* g_HumanFolders[kHumanFolderCount];

namespace human_draw {

class CHumanMeshContainer {
public:
    CHumanMeshContainer(const uint8_t nameKey[32], int32_t folderIndex, const char* folder);
    virtual ~CHumanMeshContainer();
    // Once only: mode 2 creates a bare mesh interface, any other mode the loading form for the folder.
    void StartLoad(int32_t mode);

    int32_t refCount = 1;
    CHumanMeshContainer* newer = nullptr;
    CHumanMeshContainer* older = nullptr;
    int32_t folderIndex;
    int32_t state = 0;  // 0 created, 1 load started, 3 loaded
    uint8_t nameKey[32];
    const char* folder;
    CFileHumanMeshInterface* loader = nullptr;
};

class CHumanColor {
public:
    CHumanColor(const uint8_t nameKey[32], int32_t colour, int32_t mode, const char* folder);
    virtual ~CHumanColor();
    // Once only: mode 2 creates a bare texture interface for the colour, any other mode (with a folder)
    // the loading form.
    void StartLoad(int32_t mode);

    int32_t refCount = 1;
    CHumanColor* newer = nullptr;
    CHumanColor* older = nullptr;
    int32_t state = 0;
    uint8_t nameKey[32];
    const char* folder;
    CFileHumanTexInterface* loader = nullptr;
    uint8_t colour;
};

}  // namespace human_draw

human_draw::CHumanMeshContainer* HumanMeshContainerFind(const uint8_t nameKey[32]);
// A new container (one reference) for folder index 0-5; null for another index or a folder not set. The
// load starts at once when mode is not 0.
human_draw::CHumanMeshContainer* HumanMeshContainerCreate(const uint8_t nameKey[32], int32_t folderIndex, void* owner,
                                                          int32_t mode);
human_draw::CHumanColor* HumanColorFind(const uint8_t nameKey[32], int32_t colour);
// A new colour (one reference): with a variant flag below 2 colour 0 without a folder, else the colour and the
// folder of the index. The load starts at once when mode is not 0 or there is no folder.
human_draw::CHumanColor* HumanColorCreate(const uint8_t nameKey[32], int32_t folderIndex, int32_t colour, int32_t mode,
                                          int32_t variantFlag);
// Unlinks and deletes an entry.
void HumanMeshContainerDestroy(human_draw::CHumanMeshContainer* container);
void HumanColorDestroy(human_draw::CHumanColor* colour);
// Ends deferred release and deletes the unreferenced entries of a cache whose pending flag is set.
void HumanCachesCollect();
// Sets both deferred-release flags: releasing code then leaves finished unreferenced entries for the next
// collection.
void HumanCachesDeferRelease();
uint32_t HumanMeshContainerCount();
uint32_t HumanColorCount();

struct HumanCacheFlags {
    uint8_t containerDefer = 0;
    uint8_t containerPending = 0;
    uint8_t colourDefer = 0;
    uint8_t colourPending = 0;
};
extern HumanCacheFlags g_HumanCacheFlags;

// The common human data: the skeleton archive and the common texture, colour-list, info and list files.
class CFileHumanBoneASync;
class CFileHumanCommonTex;
class CFileColorListASync;
class CFileHumanInfoASync;
class CFileHumanListASync;
struct HumanCommonFiles {
    CFileHumanCommonTex* commonTex = nullptr;
    CFileHumanBoneASync* bones = nullptr;
    CFileColorListASync* colours = nullptr;
    CFileHumanInfoASync* info = nullptr;
    CFileHumanListASync* lists = nullptr;
};
extern HumanCommonFiles g_HumanCommonFiles;
// Creates the skeleton archive's loader when absent.
void HumanBoneArchiveLoad();
// Creates the common texture, colour-list, info and list loaders, each only when its slot is empty.
void HumanCommonFilesLoad();
// Deletes the common loaders (skeleton archive included), then collects both caches.
void HumanCommonFilesRelease();
