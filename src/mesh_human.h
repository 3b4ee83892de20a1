// The human meshes and the caches of human parts: CHumanMesh (the mesh of a character model), the
// reference-counted mesh containers (one per part model) and colours (one texture set per part and colour
// number), each in a list and a 1,024-bucket table keyed by the part's 32-byte name key, and the common
// human data loaders. A container or colour creates its loader (a bare interface that a character pack
// fills, or the loading form) and is destroyed when released or collected.
#pragma once

#include <cstdint>

#include "src/mesh.h"

namespace vqd {
struct cgs_model;
struct cgs_model_mesh;
}

class CFileHumanMeshInterface;
class CFileHumanTexInterface;

// The human draw globals, written by the character drawing code on the main thread before each draw.
inline uint64_t g_HumanPartMask = 0;      // an object, material or mesh is drawn when its part mask has all of it
inline int32_t g_HumanLodLevel = 1;       // 0-5
inline int32_t g_HumanDepthOverride = 15; // 15 = none
inline int32_t g_HumanDrawFlags = 1;      // bit 0 alpha test; bits 2 and 3 damage overlay
inline int32_t g_HumanDamageLevel = 9;    // 0-8 damage A01 ... C03; 9 = none
inline uint32_t g_HumanDamageSelector = 0;      // the damage overlay's low selector half
inline uint32_t g_HumanDamageSelectorHigh = 0;  // its high half (from the scene state)
inline bool g_HumanAltShaders = false;     // the human manager's alternate-shader flag
inline float g_HumanLodSizeScale = 1.0f;   // from the geometry-quality setting
inline int32_t g_HumanCameraKind = 0;      // the current camera's kind, set by the human passes
constexpr int32_t kHumanDrawAlphaTest = 1 << 0;
constexpr int32_t kHumanDrawDamage4 = 1 << 2;
constexpr int32_t kHumanDrawDamage8 = 1 << 3;
constexpr int32_t kHumanNoDepthOverride = 15;
constexpr int32_t kHumanNoDamage = 9;


constexpr uint32_t kHumanDamageTables = 9;
constexpr uint32_t kHumanPartPrefixes = 66;

class CHumanMesh;
class CHumanDraw;
// A human draw object: what the human draw hands to the level-of-detail wrapper.
struct HumanDrawObject {
    int32_t kind = 0;
    CHumanMesh* mesh = nullptr;
};
// A pass body: draws the mesh with the given skinning palette, 3x4 register rows per bone as the skinning
// job writes them (null: the thread's default palette, its node scratch read as 3x4 rows).
using HumanPassBody = void (*)(CHumanMesh* mesh, const float (*palette)[12]);
inline HumanPassBody g_HumanPassBody = nullptr;
// A per-object body.
using HumanObjectBody = void (*)(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);

// The mesh of a character's body, costume and accessories: 64-bit part masks per object, material and mesh
// number that the current human part mask tests, substitute shader tables ("c_", "a_" and their "[low]"
// forms) and the nine face damage texture tables.
class CHumanMesh : public CMesh {
public:
    explicit CHumanMesh(int32_t modelHandle);
    ~CHumanMesh() override;
    void OnMaterialBegin(const vqd::cgs_model_part* material) override;
    void OnMaterialSet(const vqd::cgs_model_part* material) override;
    void OnMaterialTexture(const vqd::cgs_model_part* material) override;
    void Draw(uint32_t passMask, int32_t depthMode, int32_t blendMode, const float (*matrices)[16], uint32_t first,
              uint32_t end) override;

    void SetupPartMasks();
    void SetupDamageTextures();
    void FreePartBlock();
    // Calls body(mesh, palette, i) for every object whose part mask holds the current human part mask.
    void ForEachVisibleObject(const float (*palette)[12], HumanObjectBody body);
    // The mesh number count of the model (one past the largest section mesh number).
    uint32_t MeshNumberCount() const { return meshNumbers; }
    // The model's shader table as built from the file.
    uint64_t* BaseShaders() const { return baseShaders; }
    uint32_t* BaseTextures() const { return baseTextures; }

    uint32_t* damageTextures[kHumanDamageTables] = {};  // one texture handle per model texture each, one block
    uint64_t wholeMask = 0;
    uint64_t* objectParts = nullptr;
    uint64_t* materialParts = nullptr;
    uint64_t* meshParts = nullptr;
    uint64_t* shadersC = nullptr;
    uint64_t* shadersA = nullptr;
    uint64_t* shadersCLow = nullptr;
    uint64_t* shadersALow = nullptr;
    void* partBlock = nullptr;

private:
    void ApplyAlphaRef(const vqd::cgs_model_part* material) const;
    uint32_t meshNumbers = 0;
    uint64_t* baseShaders = nullptr;
    uint32_t* baseTextures = nullptr;
};

// The level of detail (0-5) for a human at view-space depth z, from the current level, the projection
// matrix (rows) and the near flag.
int32_t HumanMeshLodLevel(int32_t level, float z, const float (*projection)[4], bool nearFlag);
// The level-of-detail class bits for a level and whether the draw object is of kind 4.
uint64_t HumanLodClass(int32_t level, bool kind4);
// Runs the installed pass body for the draw object's mesh at the current level.
void HumanDrawWithLod(const HumanDrawObject* object, const float (*palette)[12]);
// One piece of a person's mesh that a body effect draws again: a section of the mesh and the palette it is
// skinned with (null: the section's own matrices).
struct HumanMeshPiece {
    CHumanMesh* mesh = nullptr;
    const vqd::cgs_model_mesh* section = nullptr;
    const float (*palette)[16] = nullptr;
};
// Writes the sections of the mesh that the part mask shows, in section order and at most room of them,
// each with the palette; returns how many.
uint32_t WriteMeshPieces(CHumanMesh* mesh, HumanMeshPiece* out, uint32_t room, const float (*palette)[16], uint64_t pass);
// The part mask with its level-of-detail bits replaced by the class of the level (kind-4 parts have their own).
uint64_t HumanLodPartMask(uint64_t mask, int32_t level, bool kind4);
// Writes the model objects (their indexes) whose part masks hold the required bits: how many.
uint32_t HumanMeshCollectObjects(const HumanDrawObject* object, uint32_t* out, uint32_t capacity, uint64_t hidden,
                                 int32_t level);

// Pass bodies.
void HumanPassShadowShaderBlend4(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassShadowShader(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassShadowShaderWithObjects(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassLuminanceOpaque(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassOpaqueWithDamage(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassOpaqueThenBlended(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassBlended(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassMaterialD0(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassMaterialD1(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassFixedShaderD0(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassFixedShaderD1(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassDepthOnly(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassObjectsBlend1(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassObjectsBlend3(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassObjectsOpaque(CHumanMesh* mesh, const float (*palette)[12]);
void HumanPassLuminanceSorted(CHumanMesh* mesh, const float (*palette)[12]);
// Per-object bodies.
void HumanObjShadowShaderBlend4(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);
void HumanObjShadowShader(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);
void HumanObjShadowShaderBlend1(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);
void HumanObjMaterialBlend1(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);
void HumanObjMaterialBlend3(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);
void HumanObjMaterialOpaque(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);
void HumanObjBlended(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);
void HumanObjBlendedFixedShader(CHumanMesh* mesh, const float (*palette)[12], uint32_t object);
// Per-section bodies.
int32_t HumanSectionShadowShader(CMesh* mesh, const vqd::cgs_model_mesh* section);
int32_t HumanSectionAlphaTested(CMesh* mesh, const vqd::cgs_model_mesh* section);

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

    // In state 1 with a ready loader: loaded (state 3); the mesh and the loader's 20 sub-records are taken.
    void Update();
    // Whether the part is usable by the draw: false while not loaded (state 3) or its loader is busy; true
    // at once without a loader or mesh; otherwise the mesh is attached (the draw keeps the first skinned
    // one as its base and grows its bounds by each) and, the first time, the node remap against the
    // draw's base is made.
    bool AttachToDraw(CHumanDraw* draw);

    int32_t refCount = 1;
    CHumanMeshContainer* newer = nullptr;
    CHumanMeshContainer* older = nullptr;
    CHumanMeshContainer* bucketPrev = nullptr;
    CHumanMeshContainer* bucketNext = nullptr;
    int32_t folderIndex;
    int32_t state = 0;  // 0 created, 1 load started, 3 loaded
    uint8_t nameKey[32];
    const char* folder;
    CFileHumanMeshInterface* loader = nullptr;
    CHumanMesh* mesh = nullptr;
    void* owner = nullptr;
    void* parts[20] = {};
    uint8_t* nodeRemap = nullptr;  // against the draw's base model; null when every node maps to itself
};

class CHumanColor {
public:
    CHumanColor(const uint8_t nameKey[32], int32_t colour, int32_t mode, const char* folder);
    virtual ~CHumanColor();
    // Once only: mode 2 creates a bare texture interface for the colour, any other mode (with a folder)
    // the loading form.
    void StartLoad(int32_t mode);

    // In state 1, once the loader is ready (or without one): the textures of the part mesh's model in this
    // colour (state 3). The model is first put back on its own texture table, so the colour is made from
    // the model's own handles whatever table was swapped in.
    void Update(const CHumanMesh* mesh);

    int32_t refCount = 1;
    CHumanColor* newer = nullptr;
    CHumanColor* older = nullptr;
    CHumanColor* bucketPrev = nullptr;
    CHumanColor* bucketNext = nullptr;
    uint8_t cacheKey[32];
    int32_t state = 0;  // 0 created, 1 load started, 3 applied
    uint8_t nameKey[32];
    const char* folder;
    CFileHumanTexInterface* loader = nullptr;
    uint8_t colour;
    uint32_t textureCount = 0;
    uint32_t* newHandles = nullptr;   // the model's texture handles in this colour (owns both arrays)
    uint32_t* baseHandles = nullptr;  // the model's handles before colouring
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
// Drops a reference a draw object holds: at zero the entry goes now, or (while release is deferred) waits
// for the next collection unless its loader is still busy.
void HumanMeshContainerRelease(human_draw::CHumanMeshContainer* container);
void HumanColorRelease(human_draw::CHumanColor* colour);
// The cache key of a colour: the part name with its first two characters replaced by the colour's two
// digits when it starts with 'c', else the two digits followed by the whole name.
void HumanColorCacheKey(const uint8_t nameKey[32], int32_t colour, uint8_t out[32]);
// The colour-load mode: 2 for kinds 0, 1, 4, 6-10, else bits 10-11 of the flags.
int32_t HumanTextureMode(uint32_t flags, int32_t kind);
// The node remap of a part model against a base model: for each node of the part, the first node of the
// base with the same name (255 none). Null when both are one model, either is missing, or every node maps
// to itself; else an allocation the caller frees.
uint8_t* HumanNodeRemap(const vqd::cgs_model* part, const vqd::cgs_model* base);

// Whether a human's bounding sphere (centre x, y, z, radius, as its record keeps them) may be seen: the
// centre placed by the top of the thread's matrix stack, the radius as it is, tested against the view
// volume through the thread's camera view. The centre's view depth goes to depth (when not null).
int32_t HumanSphereVisible(const float* sphere, float* depth);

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
// Game start: the 8 MiB scratch ring and empty tables. Game teardown: the ring, the shared meshes and the
// common files go, and both caches are collected.
void HumanCommonInit();
void HumanCommonShutdown();
// True without a skeleton archive, else whether it has loaded.
bool HumanBoneArchiveReady();

// The size of the scratch ring HumanCommonInit makes and installs as the process-wide matrix ring
// (circular_buffer::matrices()).
constexpr size_t kHumanScratchBytes = 8u << 20;
