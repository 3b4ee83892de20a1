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

// The human draw globals, set by the character drawing code on the main thread before it draws.
constexpr uint32_t kHumanDrawKeepParam = 1u << 0;      // keep the material's integer draw parameter
constexpr uint32_t kHumanDrawModelTexture = 1u << 2;   // force the model's texture for each material
constexpr uint32_t kHumanDrawOverrideForm = 1u << 3;   // material set-up in the override form
constexpr int32_t kHumanDrawNoLayerOverride = 15;
inline uint64_t g_HumanPartMask = 0;  // the parts to draw: an entry or section is drawn when it has all of them
inline uint32_t g_HumanDrawMode = 0;
inline int32_t g_HumanDrawLayerOverride = kHumanDrawNoLayerOverride;

constexpr uint32_t kHumanDamageTables = 9;

// The mesh of a character model: per-material and per-section part masks hide body parts, per-material
// damage texture tables, and material hooks and a draw that follow the human draw globals.
class CHumanMesh : public CMesh {
public:
    explicit CHumanMesh(int32_t modelSlot);
    ~CHumanMesh() override;
    void OnMaterialBegin(const vqd::cgs_model_part* material) override;
    void OnMaterialSet(const vqd::cgs_model_part* material) override;
    void OnMaterialTexture(const vqd::cgs_model_part* material) override;
    void Draw(uint32_t passMask, int32_t layer, int32_t blendMode, const float (*matrices)[16], uint32_t first,
              uint32_t end) override;

    uint32_t* damageTextures[kHumanDamageTables] = {};  // one texture handle per material each, one block
    uint64_t* entryPartMasks = nullptr;                 // one per material
    uint64_t* primitivePartMasks = nullptr;             // one per section
    void* workBuffer = nullptr;

private:
    // The integer draw parameter of the material under the current draw mode.
    void SetDrawParam(const vqd::cgs_model_part* material) const;
    void BuildPartMasks();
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
