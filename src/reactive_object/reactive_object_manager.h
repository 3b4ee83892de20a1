// The reactive-object layer as the rest of the program reaches it: free functions over the one parameter
// file (kind lookup by 16-byte key with the time-of-day redirect, rows, readiness and files of a kind,
// attachment points, counted uses by name), start-up and teardown, the loaders parked until the file
// manager lets go of them, and the loaders of the rigid-body (".rbb") and weapon-collision (".wcs") files.
// Every function answers its nothing value (null, 0, -1, the identity matrix, a zero vector) until the
// parameter file, and the parameter archive when there is one, have loaded.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "src/file/file_base.h"
#include "src/reactive_object/file_arms_parameter.h"

class CFileArchive;
class CMesh;
class CFileTexture;
class CFileKelthColi;

constexpr const char* kRObjArchiveFile = "data/reactive_obj/object.par";
constexpr const char* kRObjManagerSource = "src/reactive_object/reactive_object_manager";
constexpr int32_t kRObjCountedMode = 5;  // requests in this mode also count the kind's memory

// ---- The rigid-body and weapon-collision files of a model (older parameter layout).

class FileRigidBodyData : public CFileBase {
public:
    explicit FileRigidBodyData(const char* path);
    ~FileRigidBodyData() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Checks and prepares an image in place; false leaves the loader without index.
    bool Prepare(void* data, uint32_t bytes);
    // The prepared image (null without index), its top-level records and where they end.
    const uint8_t* Image() const { return index != nullptr ? image : nullptr; }
    uint32_t RecordCount() const { return recordCount; }
    const uint8_t* Record(uint32_t i) const { return index != nullptr && i < recordCount ? index[i] : nullptr; }

    uint8_t* image = nullptr;    // the prepared file image (the loader's buffer, or the caller's)
    uint8_t** index = nullptr;   // record count + 1 entries
    uint8_t** index2 = nullptr;  // the same index
    const uint8_t* end = nullptr;
    uint32_t recordCount = 0;
    uint32_t imageBytes = 0;  // bytes of the prepared image (its name table included)
};

class FileWeaponCollision : public CFileBase {
public:
    explicit FileWeaponCollision(const char* path);
    ~FileWeaponCollision() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    bool Prepare(void* data, uint32_t bytes);
    const uint8_t* Image() const { return index != nullptr ? image : nullptr; }
    uint32_t RecordCount() const { return recordCount; }
    // Record i as a variable-layout record (fixed-layout files: the converted copy).
    const uint8_t* Record(uint32_t i) const { return index != nullptr && i < recordCount ? index[i] : nullptr; }
    bool Variable() const { return variable; }

    uint8_t* image = nullptr;
    uint8_t** index = nullptr;
    uint8_t* converted = nullptr;  // fixed layout: 32 bytes per record
    uint32_t counts[4] = {};
    uint32_t recordCount = 0;
    bool variable = false;
    uint32_t imageBytes = 0;  // bytes of the prepared image (its name table included)
};

// ---- Loaders released while still loading.

// Deletes a loaded loader at once; cancels one still loading and parks it until it reports loaded. The
// pointer is cleared in both cases.
void ReleaseLoaderBase(CFileBase* loader);
template <typename T>
inline void ReleaseFileLoader(T*& loader) {
    static_assert(std::is_base_of_v<CFileBase, T>);
    if (loader == nullptr) return;
    ReleaseLoaderBase(loader);
    loader = nullptr;
}
// Deletes the parked loaders that have finished.
void PurgeDeferredLoaders();
// Adds the collision sets of kinds in use that have arrived to the world's collision sets, switched on.
// Run on the game thread between frames' queries (the arms-dispose frame), never from a loader.
void AddArrivedReactiveObjectCollisionSets();
uint32_t DeferredLoaderCount();

// ---- Start-up and teardown.

void StartReactiveObjects();
void ShutdownReactiveObjects();
void ReleaseReactiveObjectStagePack();
// The layer's objects (null before start-up), for the loaders and tests above it.
FileArmsParameter* GetArmsParameterFile();
CFileArchive* GetReactiveObjectArchive();
int32_t GetReactiveObjectStagePackIndex();
// Whether the parameter file (and the archive, when there is one) has loaded.
bool IsReactiveObjectLayerReady();

// ---- Kind lookup.

// The row a key names for a time of day (0 night, 1 day, 2 evening, 3 special), after the redirect.
int32_t GetReactiveObjectKindIndexAt(const uint8_t key[16], int32_t timeOfDay);
// The same for the current time of day.
int32_t GetReactiveObjectKindIndex(const uint8_t key[16]);
// The redirect alone: the row that stands for `kind` at the time of day (rows outside the table stay).
int32_t RedirectReactiveObjectKind(int32_t kind, int32_t timeOfDay);
uint32_t GetReactiveObjectKindCount();
const ArmsParameter* GetReactiveObjectParamRow(const uint8_t key[16]);
const ArmsParameter* GetReactiveObjectRow(int32_t kind);
int32_t GetReactiveObjectKindName(int32_t kind, char* buffer, uint32_t length);

// ---- A kind's files.

int32_t IsReactiveObjectResourceReady(const uint8_t key[16]);
int32_t GetReactiveObjectStatus(int32_t kind);
CMesh* GetReactiveObjectResource(const uint8_t key[16]);
CMesh* GetReactiveObjectMesh(int32_t kind);
CMesh* GetReactiveObjectSubMesh(int32_t kind);
const uint8_t* GetReactiveObjectCollision(int32_t kind);
// The loader of the kind's own weapon-collision file (its record index), or null for inline data.
FileWeaponCollision* GetReactiveObjectCollisionLoader(int32_t kind);
const uint8_t* GetReactiveObjectRigidBody(int32_t kind);
CFileKelthColi* GetReactiveObjectCollisionSet(int32_t kind);
const char* GetReactiveObjectTextureName(int32_t kind, uint32_t n);
CFileTexture* GetReactiveObjectTexture(int32_t kind, uint32_t n);
uint32_t GetReactiveObjectTextureCount(int32_t kind);
vqd::cgs_gmt_resource* GetReactiveObjectRockMotion();
int32_t RequestReactiveObjectResource(const uint8_t key[16], int32_t mode);
int32_t RequestReactiveObjectKind(int32_t kind, int32_t mode);
void ReleaseReactiveObjectResource(const uint8_t key[16], int32_t mode, int32_t alsoSounds);
void ReleaseReactiveObjectKind(int32_t kind, int32_t mode, int32_t alsoSounds);
void AcquireReactiveObjectSounds(int32_t kind, int32_t mode);
int32_t AreReactiveObjectSoundsReady(int32_t kind);
void DropReactiveObjectSounds(int32_t kind);
void ReleaseAllReactiveObjects();
// The same by model name (at most 15 characters, upper-cased into the kind key), for callers that name a
// prop rather than hold its key. The request's last argument is the callers' usual 1 and changes nothing; the
// release's is `alsoSounds`.
int32_t RequestReactiveObjectByName(const char* name, int32_t mode, int32_t flag);
void ReleaseReactiveObjectByName(const char* name, int32_t mode, int32_t alsoSounds);

// ---- Counted uses by name.

int32_t AcquireReactiveObjectByName(const char* name);
void ReleaseReactiveObjectCounted(const char* name);
// The counted uses of a row (0 before the first counted request).
int32_t GetReactiveObjectUseCount(int32_t kind);
// The developer tools' names for the counted uses; the unload releases every kind's files (ReleaseAll) and
// clears the counted uses, so that afterwards no kind holds files.
inline void RequestReactiveObjectFiles(const char* name) { AcquireReactiveObjectByName(name); }
inline void ReleaseReactiveObjectFiles(const char* name) { ReleaseReactiveObjectCounted(name); }
void UnloadAllReactiveObjectFiles();
uint64_t GetReactiveObjectUncountedBytes(const char* name);
uint64_t GetReactiveObjectCountedBytes();

// ---- Attachment points.

const ArmsMatrix& GetReactiveObjectMatrix(int32_t kind, int32_t list, uint32_t n);
const ArmsMatrix& GetReactiveObjectParam(const uint8_t key[16], int32_t list, uint32_t n);
const ArmsMatrix& GetReactiveObjectMatrixEx(int32_t kind, int32_t list, uint32_t n);
const ArmsMatrix& GetReactiveObjectMatrixExByKey(const uint8_t key[16], int32_t list, uint32_t n);
// Translation of point n of the collision list (2), w = 0; zero vector beyond it.
void GetReactiveObjectPoint(int32_t kind, uint32_t n, float out[4]);
void GetReactiveObjectPointByKey(const uint8_t key[16], uint32_t n, float out[4]);
uint32_t GetReactiveObjectPointCount(int32_t kind);
uint32_t GetReactiveObjectPointCountByKey(const uint8_t key[16]);
int32_t GetReactiveObjectPointPair(float position[4], float rotation[4], int32_t kind, int32_t list, uint32_t n);

// ---- Names of kinds for the stage data (range files name kinds by text).

// The row of a 16-byte name field (at most 15 characters); -1 before the file has loaded or for none.
int32_t FindReactiveObjectParam(const char name[16]);
// The name of a row into `out` (at most size - 1 characters); 0 before the file has loaded or outside.
int32_t GetReactiveObjectName(int32_t index, char* out, uint32_t size);
