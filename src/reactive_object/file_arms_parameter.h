// FileArmsParameter: the one file that describes every reactive-object kind ("robj_parameter.rop"): a
// 352-byte row per kind, the model, texture and collision-set tables, the models' attachment points, their
// inline collision and rigid-body blocks, memory sizes and the stage-pack set. It also keeps the loaders and
// request counts of the kinds' files, so that kinds sharing a file load it once (the kind resources).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"
#include "src/file/file_mesh.h"
#include "src/mesh.h"

namespace vqd {
struct cgs_gmt_resource;
}
class CFileTexture;
class CFileKelthColi;
class FileWeaponCollision;
class FileRigidBodyData;

constexpr uint32_t kArmsParameterRowBytes = 352;
constexpr uint32_t kArmsHeaderBytes = 32;
constexpr uint32_t kArmsInlineVersion = 0x1000A;     // collision and rigid-body data inline
constexpr uint32_t kArmsMeshModelVersion = 0x1000B;  // column 268 may name a mesh model
constexpr int32_t kAttachListCount = 8;
constexpr const char* kArmsParameterFile = "data/reactive_obj/robj_parameter.rop";
constexpr const char* kRObjObjectFolder = "data/reactive_obj/object/";
constexpr const char* kRObjRockMotionFile = "data/reactive_obj/object/nas_rock.gmt";

// The path the parameter file is loaded from.
inline const char* g_ArmsParameterPath = kArmsParameterFile;

// The stages that have a reactive-object pack of their own: a bit count, then its bits in 32-bit words.
struct StagePackSet {
    const uint8_t* words = nullptr;  // the count word, then the bit words
    uint32_t count = 0;
    uint32_t WordCount() const { return count == 0 ? 0 : (count - 1) / 32 + 1; }
    bool Has(uint32_t stage) const;
};

// Prepares one inline rigid-body block of the parameter file in place (byte order and convex offsets);
// false, leaving it alone, when its shapes do not fit its bytes. `end`, when given, receives the offset just
// past its last shape: the preparation writes nothing beyond it.
bool FixupInlineRigidBodies(uint8_t* block, uint64_t available, uint64_t* end = nullptr);

// One kind row (the file's record, prepared to native order).
struct ArmsParameter {
    uint8_t name_key[16];       // two 64-bit numbers, the first character most significant
    int32_t broken_forms[4];    // spawned in this order at a break, -1 ends the list
    int32_t fragment_kind;
    int32_t durability;         // -1 unbreakable
    int32_t attack_power;
    int32_t throw_speed;        // km/h
    int32_t charges;            // -1 unlimited
    int32_t points;
    uint32_t life_frames;
    int32_t bomb_timer;
    int32_t unused64;
    int32_t grip_hands;
    uint32_t flags_a;
    int32_t model;              // -1: the kind has no files
    int32_t coli_set;
    float ramp_end;
    float ramp_start;
    int32_t unused92;
    int32_t object_class;
    float draw_value_a;
    float draw_value_b;
    int32_t sub_model;
    int32_t grip_kind;
    uint32_t flags_b;
    int32_t unused120;
    int32_t effect_slots[8];    // four (trigger type, start source) pairs
    int32_t effect_ids[8];
    uint8_t effect_colours[8][4];  // blue, green, red, unused: the file's order in either byte order
    int32_t sound_ids[8];       // cue sheet in the high 16 bits
    int32_t companion_kind;
    float ramp_value;
    int32_t variant;
    int32_t class_params[4];    // word 1 doubles as the mesh model of most classes
    uint32_t variant_redirect;
    uint8_t weapon_class;
    uint8_t unused285[2];
    uint8_t chance_percent;
    char label[64];
};
static_assert(sizeof(ArmsParameter) == kArmsParameterRowBytes);
static_assert(offsetof(ArmsParameter, object_class) == 96);
static_assert(offsetof(ArmsParameter, effect_colours) == 188);
static_assert(offsetof(ArmsParameter, sound_ids) == 220);
static_assert(offsetof(ArmsParameter, class_params) == 264);
static_assert(offsetof(ArmsParameter, variant_redirect) == 280);
static_assert(offsetof(ArmsParameter, label) == 288);

// flags_b bits read here.
constexpr uint32_t kArmsFlagsBMeshSecondSet = 1u << 31;
constexpr uint32_t kArmsFlagsBTexturesSecondSet = 1u << 30;
constexpr uint32_t kArmsFlagsBNoRigidBodyFile = 1u << 12;

// The mesh model of a row: column 268 for kinds with a model, except the spray classes (3, 5, 7), whose
// class_params word 1 is a spray size; -1 when none.
int32_t ArmsMeshModel(const ArmsParameter& row);

// A colour word of the row (effect colour i, 0-7) as red, green, blue bytes: the file keeps blue, green,
// red whatever its byte order. Every reader of a colour goes through this.
struct ArmsColour {
    uint8_t r, g, b;
};
ArmsColour ArmsEffectColour(const ArmsParameter& row, int32_t i);

// An attachment point: position (w ignored) and rotation quaternion.
struct AttachPoint {
    float position[4];
    float rotation[4];
};

using ArmsMatrix = float[4][4];

// The mesh of one model of a kind. Grip and collision points of the older layout are read from the
// model's bones; which bones carry them is configuration (kRObjMeshPointBones), empty by default.
class CFileRObjMesh : public CFileMeshT<CMesh> {
public:
    CFileRObjMesh(const char* path, bool secondTextureSet);
    ~CFileRObjMesh() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    void NotifyMesh() override;

    // The grip points of the left and right hand and the collision points (older layout).
    std::vector<AttachPoint> points[3];
    std::vector<float> matrices[3];  // 16 floats per point
    bool counted = true;             // still counted among the meshes in flight

private:
    void Arrived();
};

// The bone-name prefixes whose bones give the mesh's points: left grip, right grip, collision points.
// Empty prefixes take no bone.
inline const char* g_RObjMeshPointBones[3] = {"", "", ""};
// Reactive-object meshes still loading; the mission layer waits until it is 0.
inline int32_t g_RObjMeshesLoading = 0;

// The shared rock motion: its loader turns the file into a motion resource.
class FileGMT : public CFileBase {
public:
    explicit FileGMT(const char* path);
    ~FileGMT() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    vqd::cgs_gmt_resource* resource = nullptr;
};

class FileArmsParameter : public CFileBase {
public:
    // Starts loading g_ArmsParameterPath (null: no load; Prepare may then be fed directly).
    FileArmsParameter();
    explicit FileArmsParameter(const char* path);
    ~FileArmsParameter() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Checks and prepares a file image in place (native order, self-relative offsets, matrices, work
    // block). False refuses a file whose counts, offsets or blocks do not fit, or whose distinct inline
    // blocks share bytes; it is left without tables.
    // The image must stay alive as long as this object.
    bool Prepare(void* image, uint32_t bytes);
    // Whether the tables may be used: loaded and prepared.
    bool HasTables() const { return prepared; }

    uint32_t Version() const { return version; }
    bool NewLayout() const { return newLayout; }
    uint32_t KindCount() const { return kindCount; }
    uint32_t ModelCount() const { return modelCount; }
    uint32_t TextureCount() const { return textureCount; }
    uint32_t ColiSetCount() const { return coliSetCount; }

    const ArmsParameter* Row(int32_t kind) const;
    // The first row whose key equals the 16-byte key; -1 when none.
    int32_t FindKind(const uint8_t key[16]) const;
    // The first row of a name (at most 15 characters, upper-cased); -1 when none.
    int32_t FindKindByName(const char* name) const;

    // Attachment lists of model m (list 0-7).
    uint32_t ListSize(int32_t model, int32_t list) const;
    const AttachPoint* ListPoint(int32_t model, int32_t list, uint32_t n) const;
    // The matrix of point n of the list, or the identity (beyond the list, no list, no model).
    const ArmsMatrix& ListMatrix(int32_t model, int32_t list, uint32_t n) const;
    const ArmsMatrix& Identity() const;

    // Texture list of model m (indices 0 to K-1, checked).
    uint32_t TextureListSize(int32_t model) const;
    int32_t TextureListEntry(int32_t model, uint32_t i) const;
    // Base names (the part after the last '/'; a name without one whole), or null.
    const char* ModelFileName(int32_t model) const;
    const char* TextureName(int32_t texture) const;
    const char* ColiSetFileName(int32_t set) const;
    uint32_t ModelSize(int32_t model) const;
    uint32_t TextureSize(int32_t texture) const;
    // Inline blocks of the newer layout (prepared), or null.
    uint8_t* InlineCollision(int32_t model) const;
    uint8_t* InlineRigidBody(int32_t model) const;
    // The bytes of the prepared file from p to its end (0 for a pointer outside it): the bound of an inline
    // block's reads.
    uint64_t BytesFrom(const void* p) const {
        const auto* q = static_cast<const uint8_t*>(p);
        return prepared && q >= base && q < base + bytes_ ? uint64_t(base + bytes_ - q) : 0;
    }
    // The stage-pack set: whether stage n has a pack of its own.
    bool StageHasPack(uint32_t stage) const;

    // ---- Kind resources: requests, releases and readiness of a kind's files.
    int32_t RequestKind(int32_t kind, int32_t mode);
    void ReleaseKind(int32_t kind, int32_t mode, int32_t sounds);
    void ReleaseAllKinds();
    void RequestKindSounds(int32_t kind);
    bool AreKindSoundsReady(int32_t kind) const;
    void ReleaseKindSounds(int32_t kind);
    int32_t GetKindStatus(int32_t kind) const;
    int32_t GetModelStatus(int32_t model) const;
    uint64_t GetCountedModelBytes() const { return countedModelBytes; }
    uint64_t GetCountedTextureBytes() const { return countedTextureBytes; }
    uint64_t GetUncountedModelBytes(int32_t model) const;
    uint64_t GetUncountedTextureBytes(int32_t model, bool secondSet) const;
    uint64_t GetUncountedKindBytes(int32_t kind) const;
    CMesh* GetKindMesh(int32_t kind) const;
    CMesh* GetSubModelMesh(int32_t kind) const;
    CFileTexture* GetKindTexture(int32_t kind, uint32_t i) const;
    CFileTexture* GetKindMeshTexture(int32_t kind, uint32_t i) const;
    const char* GetKindTextureName(int32_t kind, uint32_t i) const;
    const char* GetKindMeshTextureName(int32_t kind, uint32_t i) const;
    uint32_t GetKindTextureCount(int32_t kind) const;
    const uint8_t* GetKindCollision(int32_t kind) const;
    const uint8_t* GetKindRigidBody(int32_t kind) const;
    FileWeaponCollision* GetKindCollisionLoader(int32_t kind) const;
    FileRigidBodyData* GetKindRigidBodyLoader(int32_t kind) const;
    CFileKelthColi* GetKindCollisionSet(int32_t kind) const;
    // Registers every requested collision set whose file has arrived and is not in the world yet, on.
    void AddArrivedCollisionSets();
    vqd::cgs_gmt_resource* GetSharedRockMotion() const;
    CFileRObjMesh* GetMeshLoader(int32_t model) const { return ModelOk(model) ? meshLoaders[size_t(model)] : nullptr; }

    // Bookkeeping, for the layer above and its tests.
    int32_t ModelRequests(int32_t model) const { return ModelOk(model) ? modelRequests[size_t(model)] : 0; }
    int32_t TextureRequests(uint32_t slot) const { return slot < textureRequests.size() ? textureRequests[slot] : 0; }
    CFileTexture* TextureLoader(uint32_t slot) const { return slot < textureLoaders.size() ? textureLoaders[slot] : nullptr; }
    int32_t ColiSetRequests(int32_t set) const { return SetOk(set) ? coliRequests[size_t(set)] : 0; }
    int32_t KindRequests(int32_t kind) const { return KindOk(kind) ? kindRequests[size_t(kind)] : 0; }
    int32_t SoundRequests(int32_t kind) const { return KindOk(kind) ? soundRequests[size_t(kind)] : 0; }
    int32_t RockMotionUses() const { return rockUses; }
    // The cue-sheet list: (sheet, use count, flags bit 0 acquired).
    struct SheetEntry {
        uint32_t sheet;
        int32_t uses;
        uint32_t flags;
        uint32_t unused;
    };
    const std::vector<SheetEntry>& SheetList() const { return sheets; }

private:
    bool KindOk(int32_t k) const { return k >= 0 && uint32_t(k) < kindCount; }
    bool ModelOk(int32_t m) const { return m >= 0 && uint32_t(m) < modelCount; }
    bool SetOk(int32_t s) const { return s >= 0 && uint32_t(s) < coliSetCount; }
    bool Validate(const uint8_t* image, uint64_t bytes);
    bool CopyTextureLists(const uint8_t* image, uint64_t bytes, bool big);
    bool Convert(uint8_t* image);
    bool PrepareInlineBlocks(uint8_t* image);
    void BuildMatrices();
    bool NamesStillEnd(const uint8_t* image, uint64_t bytes) const;
    void ClearTables();
    int32_t MeshCarrier(const ArmsParameter& row) const;
    int32_t ValidModel(int32_t m) const { return ModelOk(m) ? m : -1; }
    void RequestTextures(int32_t model, bool second, int32_t mode);
    int32_t RequestModel(int32_t model, int32_t kind, int32_t mode);
    void ReleaseTextures(int32_t model, int32_t mode, bool second);
    void ReleaseModel(int32_t model, int32_t mode);
    void ReleaseKindFiles(int32_t kind, int32_t mode);
    bool TexturesLoaded(int32_t model, bool second) const;
    void ReleaseAllLoaders();

    bool prepared = false;
    bool newLayout = false;
    uint32_t version = 0;
    uint32_t kindCount = 0, modelCount = 0, textureCount = 0, coliSetCount = 0;
    uint8_t* base = nullptr;
    uint64_t bytes_ = 0;
    ArmsParameter* rows = nullptr;

    // Per model: attachment block (8 counts then points), texture list, names, inline blocks.
    struct ModelTables {
        const uint8_t* attach = nullptr;  // null: no lists
        uint32_t listSize[kAttachListCount] = {};
        uint32_t listFirst[kAttachListCount] = {};  // index of the list's first point in the model's block
        const uint8_t* textures = nullptr;          // count then indices
        // The list as it was checked: its first index and count in listWords (converting the image in place
        // may rewrite words a list shares with another table).
        uint32_t texturesFirst = 0, texturesCount = 0;
        const char* name = nullptr;
        uint8_t* collision = nullptr;
        uint8_t* rigidBody = nullptr;
        uint32_t firstMatrix = 0;                   // index into the matrix block of the model's first point
        uint32_t size = 0;
    };
    std::vector<ModelTables> models;
    // The words the models' texture lists cover, as read: lists, however many and however they overlap, are
    // ranges of this one copy.
    std::vector<uint32_t> listWords;
    std::vector<const char*> textureNames;
    std::vector<uint32_t> textureSizes;
    std::vector<const char*> coliNames;
    uint32_t modelSizeOffset = 0, textureSizeOffset = 0;
    StagePackSet stagePacks;
    std::vector<float> matrixBlock;     // identity, then every model's points in list order (16 floats each)

    // Work block.
    std::vector<int32_t> modelRequests, modelCounted;
    std::vector<int32_t> textureRequests, textureCounted;  // 2K slots
    std::vector<CFileRObjMesh*> meshLoaders;
    std::vector<CFileTexture*> textureLoaders;
    std::vector<FileWeaponCollision*> wcsLoaders;
    std::vector<FileRigidBodyData*> rbbLoaders;
    std::vector<int32_t> coliRequests;
    std::vector<int32_t> soundRequests;
    std::vector<CFileKelthColi*> coliLoaders;
    // Per kind: its own outstanding requests (so a full release drops each kind's own uses once) and the
    // sound ids whose sheets its first sound request took.
    std::vector<int32_t> kindRequests;
    std::vector<uint8_t> soundsTaken;
    uint64_t countedModelBytes = 0;
    uint64_t countedTextureBytes = 0;
    std::vector<SheetEntry> sheets;
    FileGMT* rockLoader = nullptr;
    int32_t rockUses = 0;
};
