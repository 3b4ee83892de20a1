/*
 * Keeps one shared state object and answers questions about prop kinds by passing them to the
 * parameter file it owns. A typical call takes a 16-byte key or a name, finds the row, swaps that
 * row for the current time of day and then asks the parameter file about the resulting index.
 * StartReactiveObjects has to run first, and lookups give their nothing value until the files have
 * loaded. Uses requested by name are counted per resolved row, so that a later release reaches the
 * same row. The two collision loaders check an image, prepare it in place and build a pointer
 * index over its records. Loaders released too early wait in a shared list that
 * PurgeDeferredLoaders empties.
 */
#include "src/reactive_object/reactive_object_manager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_archive.h"
#include "src/file/file_kelth_coli.h"
#include "src/file/file_manager.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_body_data.h"

namespace {
namespace robj_manager {

// The one instance of the layer.
struct Layer {
    FileArmsParameter* parameters = nullptr;
    CFileArchive* archive = nullptr;
    CFileBase* stagePack = nullptr;
    int32_t stagePackIndex = -1;
    // Indexed by the row after the redirect. It stays empty until the first counted request,
    // because its size comes from the loaded parameter file.
    std::vector<int32_t> useCounts;            // per row: counted uses taken by name
    // Indexed by the row before the redirect. Each inner list works as a stack: a counted request
    // pushes the row it used and a counted release pops one.
    std::vector<std::vector<int32_t>> resolved;  // per named row: the rows its counted uses resolved to
    std::vector<CFileBase*> deferred;          // released while loading
};

// The layer is built on the first call, so its use does not depend on the order in which static
// objects of other sources are constructed.
Layer& State() {
    static Layer layer;
    return layer;
}

// The parameter file when the layer is ready, else null.
FileArmsParameter* Ready() {
    // A null archive counts as having none, so the parameter file alone then decides. An archive
    // that exists but is still loading holds everything back.
    Layer& s = State();
    if (s.parameters == nullptr || !s.parameters->IsLoaded()) return nullptr;
    if (s.archive != nullptr && !s.archive->IsLoaded()) return nullptr;
    return s.parameters;
}

// These fallbacks have static storage, so the functions that return a matrix by reference can hand
// out the identity without a lifetime problem.
const float kZero[4] = {0, 0, 0, 0};
const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// The category pushed here is popped before returning, also when the allocation gives null, so the
// caller's category is current again. Callers test the result themselves.
void* AllocPhysics(size_t bytes, int line) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    void* p = vqd::heap_alloc_tagged(bytes, kRObjManagerSource, line);
    vqd::heap_pop_category();
    return p;
}

}  // namespace robj_manager
}  // namespace

// ---- Rigid-body file.

FileRigidBodyData::FileRigidBodyData(const char* path)
    : CFileBase(path, vqd::eHEAP_CATEGORY_PHYSICS, kFileLoadAlloc, 0) {}

// Both pointers name the same allocation, so it is freed once and both are cleared. The image is
// not freed here, since it is the loader's buffer or the caller's memory.
FileRigidBodyData::~FileRigidBodyData() {
    vqd::heap_free(index);
    index = index2 = nullptr;
}

// The arguments are ignored; the inherited result, buffer and size decide. After a failed load
// nothing is prepared and Image() stays null.
void FileRigidBodyData::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    Prepare(buffer, size);
}

// The old index is dropped before the new image is checked, so a failure leaves no index to the
// previous image. The check comes before any change to the data and supplies the record count that
// sizes the index. The image must outlive this loader, because the index points into it.
bool FileRigidBodyData::Prepare(void* source, uint32_t bytes) {
    vqd::heap_free(index);
    index = index2 = nullptr;
    end = nullptr;
    recordCount = 0;
    auto* data = static_cast<uint8_t*>(source);
    robj_data::RigidBodyWalk walk;
    if (!robj_data::CheckRigidBodyImage(data, bytes, &walk)) return false;
    auto** made = static_cast<uint8_t**>(robj_manager::AllocPhysics(sizeof(uint8_t*) * (size_t(walk.records) + 1), __LINE__));
    if (made == nullptr) return false;
    robj_data::PrepareRigidBodyImage(data, walk, made);
    // The extra entry ends the index with null: 3 records take 4 pointers and made[3] is null. A
    // valid file without records therefore still has an index, and Image() still answers.
    made[walk.records] = nullptr;
    image = data;
    index = index2 = made;
    recordCount = walk.records;
    // walk.end is an offset from the start of the image, turned into a pointer here.
    end = data + walk.end;
    imageBytes = bytes;
    return true;
}

// ---- Weapon-collision file.

FileWeaponCollision::FileWeaponCollision(const char* path)
    : CFileBase(path, vqd::eHEAP_CATEGORY_PHYSICS, kFileLoadAlloc, 0) {}

// Two allocations can belong to this loader: the pointer index and, for a fixed-layout file, the
// converted records. The image itself is left alone.
FileWeaponCollision::~FileWeaponCollision() {
    vqd::heap_free(index);
    vqd::heap_free(converted);
    index = nullptr;
    converted = nullptr;
}

void FileWeaponCollision::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    Prepare(buffer, size);
}

// Accepts two layouts and gives readers one. Variable records are prepared in place, while fixed
// ones are rewritten into a separate block as variable records of kind 0. Everything from an
// earlier image is freed and zeroed first, so a rejected image leaves no index and no counts.
bool FileWeaponCollision::Prepare(void* source, uint32_t bytes) {
    vqd::heap_free(index);
    vqd::heap_free(converted);
    index = nullptr;
    converted = nullptr;
    recordCount = 0;
    std::memset(counts, 0, sizeof counts);
    auto* data = static_cast<uint8_t*>(source);
    robj_data::WeaponCollisionWalk walk;
    if (!robj_data::CheckWeaponCollisionImage(data, bytes, &walk)) return false;
    // At least one pointer is allocated even for zero records, because a null index means that
    // nothing is prepared.
    auto** made = static_cast<uint8_t**>(
        robj_manager::AllocPhysics(sizeof(uint8_t*) * (walk.records == 0 ? 1 : size_t(walk.records)), __LINE__));
    if (made == nullptr) return false;
    if (walk.variable) {
        robj_data::PrepareVariableCollisionImage(data, walk, made, counts);
    } else {
        const bool big = data[robj_data::kByteOrderFlag] != 0;
        // Byte order has to be settled before the loop below copies values out of the records. The
        // header's six words at offset 8 are swapped first, then eight words for each 32-byte
        // record. The count is widened to 64 bits before the multiplication so that it cannot
        // overflow.
        if (big) robj_data::SwapWords(data + 8, 6);
        if (big) robj_data::SwapWords(data + robj_data::kImageHeaderBytes, uint64_t(walk.records) * 8);
        uint8_t* copies = nullptr;
        if (walk.records != 0) {
            copies = static_cast<uint8_t*>(
                robj_manager::AllocPhysics(size_t(walk.records) * robj_data::kWcsFixedRecordBytes, __LINE__));
            if (copies == nullptr) {
                // The new index is not yet stored in the member, so the destructor would not find
                // it and it has to be freed here.
                vqd::heap_free(made);
                return false;
            }
        }
        for (uint32_t i = 0; i < walk.records; ++i) {
            // Input and output records have the same size, so one offset serves both: record 2
            // starts 64 bytes into the record area and 64 bytes into the copies.
            const uint8_t* in = data + robj_data::kImageHeaderBytes + size_t(i) * robj_data::kWcsFixedRecordBytes;
            uint8_t* out = copies + size_t(i) * robj_data::kWcsFixedRecordBytes;
            // A kind-0 record of the variable layout: size, kind, node, reserved, position, radius.
            std::memset(out, 0, robj_data::kWcsFixedRecordBytes);
            robj_data::Store32(out, robj_data::kWcsFixedRecordBytes);
            // The fixed record has position and radius in bytes 0 to 15 and the node at 16. The
            // copy has the node at 8 and position with radius at 16. Bytes 20 to 31 of the input
            // are not carried over, and the cleared bytes supply kind 0 and the reserved word.
            std::memcpy(out + 8, in + 16, 4);
            std::memcpy(out + 16, in, 16);
            made[i] = out;
        }
        counts[0] = walk.records;
        // The image keeps one byte for each kind's count, while counts holds the full numbers. For
        // a fixed-layout file only kind 0 can be nonzero, since the array was cleared above.
        for (int k = 0; k < 4; ++k) data[robj_data::kWcsKindCounts + k] = uint8_t(counts[k]);
        // The data is in native order now. Clearing the flag keeps a later Prepare of the same
        // image from swapping it back.
        data[robj_data::kByteOrderFlag] = 0;
        // The index entries point into this block and not into the image, so it must live as long
        // as the index. It is null when the file has no records.
        converted = copies;
    }
    image = data;
    index = made;
    recordCount = walk.records;
    variable = walk.variable;
    imageBytes = bytes;
    return true;
}

// ---- Parked loaders.

void ReleaseLoaderBase(CFileBase* loader) {
    // Takes over ownership: the caller must not use the pointer afterwards, whichever branch runs.
    // The deletion of a parked loader is left to PurgeDeferredLoaders or to the shutdown.
    if (loader == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    if (loader->IsLoaded()) {
        delete loader;
    } else {
        loader->CancelLoad();
        robj_manager::State().deferred.push_back(loader);
    }
    vqd::heap_pop_category();
}

void PurgeDeferredLoaders() {
    std::vector<CFileBase*>& list = robj_manager::State().deferred;
    // The position moves on only when an entry is kept, because erasing shifts the next one into
    // its place. With finished A, loading B and finished C, A goes at 0, B is kept at 0 and C goes
    // at 1.
    for (size_t i = 0; i < list.size();) {
        if (list[i]->IsLoaded()) {
            delete list[i];
            list.erase(list.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

uint32_t DeferredLoaderCount() { return uint32_t(robj_manager::State().deferred.size()); }

// ---- Start-up and teardown.

void StartReactiveObjects() {
    robj_manager::Layer& s = robj_manager::State();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    vqd::bool_stack_push(1);
    // The null tests let a repeated call keep the objects that exist. If an allocation fails the
    // pointer stays null: without the parameter file the layer never becomes ready, and without
    // the archive it is treated as having none.
    if (s.parameters == nullptr) s.parameters = new (std::nothrow) FileArmsParameter();
    if (s.archive == nullptr)
        s.archive = new (std::nothrow) CFileArchive(kRObjArchiveFile, vqd::eHEAP_CATEGORY_PHYSICS, nullptr, kFileLoadAlloc);
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
    s.stagePackIndex = -1;
}

void ShutdownReactiveObjects() {
    // This asks the parameter file directly, since ReleaseAllReactiveObjects would do nothing
    // while the archive is still loading.
    robj_manager::Layer& s = robj_manager::State();
    // Each kind's own requests go before the file that keeps the loaders.
    if (s.parameters != nullptr && s.parameters->HasTables()) s.parameters->ReleaseAllKinds();
    delete s.parameters;
    s.parameters = nullptr;
    // Empty vectors mark that no counted request has been made, so after a new start
    // AcquireReactiveObjectByName sizes them again from the newly loaded file.
    s.useCounts.clear();
    s.useCounts.shrink_to_fit();
    s.resolved.clear();
    delete s.archive;
    s.archive = nullptr;
    delete s.stagePack;
    s.stagePack = nullptr;
    s.stagePackIndex = -1;
    // The wait comes after the deletes above and before the purge, so loaders parked by then get
    // the chance to finish and be deleted the ordinary way.
    if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
    PurgeDeferredLoaders();
    // A loader that never finished is cancelled by its own teardown.
    for (CFileBase* f : s.deferred) delete f;
    s.deferred.clear();
    s.deferred.shrink_to_fit();
}

// Clears pointer and index together, so the index reads -1 once the pack is gone.
void ReleaseReactiveObjectStagePack() {
    robj_manager::Layer& s = robj_manager::State();
    delete s.stagePack;
    s.stagePack = nullptr;
    s.stagePackIndex = -1;
}

FileArmsParameter* GetArmsParameterFile() { return robj_manager::State().parameters; }
CFileArchive* GetReactiveObjectArchive() { return robj_manager::State().archive; }
int32_t GetReactiveObjectStagePackIndex() { return robj_manager::State().stagePackIndex; }
bool IsReactiveObjectLayerReady() { return robj_manager::Ready() != nullptr; }

// ---- Kind lookup.

int32_t RedirectReactiveObjectKind(int32_t kind, int32_t timeOfDay) {
    FileArmsParameter* f = robj_manager::Ready();
    const ArmsParameter* row = f != nullptr ? f->Row(kind) : nullptr;
    if (row == nullptr) return kind;
    // The word packs three values: the top two bits hold the row's own time plus one, the next 15
    // bits substitute A and the low 15 bits substitute B. For example 0x80028009 gives own time 1
    // (day), A = 5 and B = 9. At night the table picks B, row 9; in the evening it picks A, row 5;
    // by day the row stays.
    const uint32_t word = row->variant_redirect;
    if (word == 0 || timeOfDay == 3) return kind;
    const int32_t own = int32_t(word >> 30) - 1;
    // Top bits of zero give -1, meaning no own time, and keep the row. These tests also keep the
    // column within the table and skip its diagonal, which has no substitute.
    if (own < 0 || own == timeOfDay || timeOfDay < 0 || timeOfDay > 2) return kind;
    const int32_t a = int32_t(word >> 15 & 0x7FFF);
    const int32_t b = int32_t(word & 0x7FFF);
    // Rows: own time; columns: the current time (night, day, evening).
    static const char kPick[3][3] = {{'-', 'A', 'B'}, {'B', '-', 'A'}, {'A', 'B', '-'}};
    if (own > 2) return kind;
    const int32_t target = kPick[own][timeOfDay] == 'A' ? a : b;
    // A substitute outside the table keeps the row itself.
    return uint32_t(target) < f->KindCount() ? target : kind;
}

int32_t GetReactiveObjectKindIndexAt(const uint8_t key[16], int32_t timeOfDay) {
    FileArmsParameter* f = robj_manager::Ready();
    if (f == nullptr) return -1;
    const int32_t kind = f->FindKind(key);
    // A key without a row gives -1 before the redirect is tried, the same answer as when the layer
    // is not ready.
    return kind < 0 ? -1 : RedirectReactiveObjectKind(kind, timeOfDay);
}

// The time of day is read at each call, so the same key can give another row later. An index taken
// earlier may therefore differ from what the key gives now.
int32_t GetReactiveObjectKindIndex(const uint8_t key[16]) { return GetReactiveObjectKindIndexAt(key, g_GameTimeOfDay); }

uint32_t GetReactiveObjectKindCount() {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->KindCount() : 0;
}

const ArmsParameter* GetReactiveObjectRow(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->Row(kind) : nullptr;
}

const ArmsParameter* GetReactiveObjectParamRow(const uint8_t key[16]) {
    return GetReactiveObjectRow(GetReactiveObjectKindIndex(key));
}

// Copies at most 16 bytes and adds no terminator of its own: a length of 4 and the name ABCDEF
// leave ABCD without a zero. Bytes of the buffer past 16 are not touched. GetReactiveObjectName is
// the variant that ends the text.
int32_t GetReactiveObjectKindName(int32_t kind, char* buffer, uint32_t length) {
    const ArmsParameter* row = GetReactiveObjectRow(kind);
    if (row == nullptr || buffer == nullptr) return 0;
    char text[17];
    ReadNameKey16(row->name_key, text);
    std::memcpy(buffer, text, length < 16 ? length : 16);
    return 1;
}

// ---- A kind's files.

int32_t GetReactiveObjectStatus(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetKindStatus(kind) : 0;
}
// The status is that of the row standing in for the key at the current time of day, not
// necessarily the row the key itself names.
int32_t IsReactiveObjectResourceReady(const uint8_t key[16]) {
    if (robj_manager::Ready() == nullptr) return 0;
    return GetReactiveObjectStatus(GetReactiveObjectKindIndex(key));
}
CMesh* GetReactiveObjectMesh(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetKindMesh(kind) : nullptr;
}
CMesh* GetReactiveObjectResource(const uint8_t key[16]) {
    if (robj_manager::Ready() == nullptr) return nullptr;
    return GetReactiveObjectMesh(GetReactiveObjectKindIndex(key));
}
CMesh* GetReactiveObjectSubMesh(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetSubModelMesh(kind) : nullptr;
}
const uint8_t* GetReactiveObjectCollision(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetKindCollision(kind) : nullptr;
}
FileWeaponCollision* GetReactiveObjectCollisionLoader(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetKindCollisionLoader(kind) : nullptr;
}
const uint8_t* GetReactiveObjectRigidBody(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetKindRigidBody(kind) : nullptr;
}
void AddArrivedReactiveObjectCollisionSets() {
    if (FileArmsParameter* f = robj_manager::Ready()) f->AddArrivedCollisionSets();
}
// More than a plain getter: the call may register the set with the world, hence the thread rule
// below. The set is returned even when it has not arrived yet, so a non-null answer does not mean
// it is registered.
CFileKelthColi* GetReactiveObjectCollisionSet(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    CFileKelthColi* set = f != nullptr ? f->GetKindCollisionSet(kind) : nullptr;
    // The set joins the world's collision sets once it has arrived, on the game thread.
    if (set != nullptr && set->collisionSet == ct::kInvalidHandle && set->RegisterArrived())
        CFileKelthColi::SetActive(set, 1);
    return set;
}
const char* GetReactiveObjectTextureName(int32_t kind, uint32_t n) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetKindMeshTextureName(kind, n) : nullptr;
}
CFileTexture* GetReactiveObjectTexture(int32_t kind, uint32_t n) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetKindMeshTexture(kind, n) : nullptr;
}
uint32_t GetReactiveObjectTextureCount(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetKindTextureCount(kind) : 0;
}
vqd::cgs_gmt_resource* GetReactiveObjectRockMotion() {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetSharedRockMotion() : nullptr;
}

int32_t RequestReactiveObjectKind(int32_t kind, int32_t mode) {
    FileArmsParameter* f = robj_manager::Ready();
    if (f == nullptr) return 0;
    vqd::bool_stack_push(1);
    // The result is held in a local so that the pushed flag is popped before the return.
    const int32_t r = f->RequestKind(kind, mode);
    vqd::bool_stack_pop();
    return r;
}
// An unknown key passes -1 on to the parameter file as the kind; only a layer that is not ready is
// answered here.
int32_t RequestReactiveObjectResource(const uint8_t key[16], int32_t mode) {
    if (robj_manager::Ready() == nullptr) return 0;
    return RequestReactiveObjectKind(GetReactiveObjectKindIndex(key), mode);
}
void ReleaseReactiveObjectKind(int32_t kind, int32_t mode, int32_t alsoSounds) {
    if (FileArmsParameter* f = robj_manager::Ready()) f->ReleaseKind(kind, mode, alsoSounds);
}
void ReleaseReactiveObjectResource(const uint8_t key[16], int32_t mode, int32_t alsoSounds) {
    if (robj_manager::Ready() == nullptr) return;
    ReleaseReactiveObjectKind(GetReactiveObjectKindIndex(key), mode, alsoSounds);
}
// The second argument has no effect on the request.
void AcquireReactiveObjectSounds(int32_t kind, int32_t) {
    if (FileArmsParameter* f = robj_manager::Ready()) f->RequestKindSounds(kind);
}
int32_t AreReactiveObjectSoundsReady(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr && f->AreKindSoundsReady(kind) ? 1 : 0;
}
void DropReactiveObjectSounds(int32_t kind) {
    if (FileArmsParameter* f = robj_manager::Ready()) f->ReleaseKindSounds(kind);
}
// The name becomes a key and takes the key's path, redirect included. The use counts are not
// changed, whatever the mode, so ReleaseReactiveObjectCounted is not the partner of this call.
int32_t RequestReactiveObjectByName(const char* name, int32_t mode, int32_t) {
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    return RequestReactiveObjectResource(key, mode);
}
void ReleaseReactiveObjectByName(const char* name, int32_t mode, int32_t alsoSounds) {
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    ReleaseReactiveObjectResource(key, mode, alsoSounds);
}
// Leaves the counted uses as they are; UnloadAllReactiveObjectFiles also clears those.
void ReleaseAllReactiveObjects() {
    if (FileArmsParameter* f = robj_manager::Ready()) f->ReleaseAllKinds();
}

// ---- Counted uses by name.

int32_t AcquireReactiveObjectByName(const char* name) {
    // Two indexes are in play. If the name finds row 12 and the redirect gives row 40,
    // useCounts[40] goes up and resolved[12] receives 40.
    FileArmsParameter* f = robj_manager::Ready();
    if (f == nullptr) return 0;
    robj_manager::Layer& s = robj_manager::State();
    if (s.useCounts.empty()) {
        s.useCounts.assign(f->KindCount(), 0);
        s.resolved.assign(f->KindCount(), {});
    }
    const int32_t named = f->FindKindByName(name);
    if (named < 0) return 0;
    // The redirect gives back either the row itself or one below KindCount, so the result is a
    // valid index into both vectors.
    const int32_t kind = RedirectReactiveObjectKind(named, g_GameTimeOfDay);
    ++s.useCounts[size_t(kind)];
    // The release drops the row this request resolved, whatever the time of day is by then.
    s.resolved[size_t(named)].push_back(kind);
    // The use is already counted at this point, so it stays counted whatever the request returns.
    // A result of 0 for an unknown name or an unready layer, in contrast, comes without a count.
    return RequestReactiveObjectKind(kind, kRObjCountedMode);
}

void ReleaseReactiveObjectCounted(const char* name) {
    FileArmsParameter* f = robj_manager::Ready();
    robj_manager::Layer& s = robj_manager::State();
    if (f == nullptr || s.useCounts.empty()) return;
    const int32_t named = f->FindKindByName(name);
    if (named < 0 || s.resolved[size_t(named)].empty()) return;
    // The row comes from the stack and not from a fresh redirect. If row 12 was resolved to 40 at
    // night, a release by day still lowers useCounts[40] and releases row 40. A release without a
    // matching request finds an empty stack and returns above.
    const int32_t kind = s.resolved[size_t(named)].back();
    s.resolved[size_t(named)].pop_back();
    if (s.useCounts[size_t(kind)] <= 0) return;
    --s.useCounts[size_t(kind)];
    ReleaseReactiveObjectKind(kind, kRObjCountedMode, 0);
}

int32_t GetReactiveObjectUseCount(int32_t kind) {
    const robj_manager::Layer& s = robj_manager::State();
    // The range test also covers the empty vector before the first counted request, and a kind of
    // -1.
    return kind >= 0 && size_t(kind) < s.useCounts.size() ? s.useCounts[size_t(kind)] : 0;
}

void UnloadAllReactiveObjectFiles() {
    if (robj_manager::Ready() == nullptr) return;
    ReleaseAllReactiveObjects();
    robj_manager::Layer& s = robj_manager::State();
    std::fill(s.useCounts.begin(), s.useCounts.end(), 0);
    // Only the inner lists are emptied; both vectors keep one entry per row. A counted release
    // that comes after the unload finds nothing to pop and does nothing.
    for (auto& kinds : s.resolved) kinds.clear();
}

uint64_t GetReactiveObjectUncountedBytes(const char* name) {
    FileArmsParameter* f = robj_manager::Ready();
    if (f == nullptr) return 0;
    // No redirect is applied, so the bytes are those of the row the name itself finds, also when
    // another row stands in for it at this time of day.
    const int32_t kind = f->FindKindByName(name);
    return kind < 0 ? 0 : f->GetUncountedKindBytes(kind);
}

uint64_t GetReactiveObjectCountedBytes() {
    FileArmsParameter* f = robj_manager::Ready();
    return f != nullptr ? f->GetCountedModelBytes() + f->GetCountedTextureBytes() : 0;
}

// ---- Attachment points.

namespace {
namespace robj_manager {

// Matrix n of a list from the older layout's mesh loader (lists 0-2), or the identity.
const ArmsMatrix& MeshLoaderMatrix(FileArmsParameter* f, int32_t model, int32_t list, uint32_t n) {
    // The list range is tested before points[list] is read, so the order of these conditions
    // matters. The bound comes from the points, which relies on the loader keeping one matrix for
    // each point.
    CFileRObjMesh* mesh = f->GetMeshLoader(model);
    if (mesh == nullptr || !mesh->IsLoaded() || list < 0 || list > 2 || n >= mesh->points[list].size())
        return kIdentity;
    // Matrices lie one after another as 16 floats each, so matrix 2 starts at float 32. The
    // reference points into the loader's own storage and must not be kept after that loader is
    // gone.
    return *reinterpret_cast<const ArmsMatrix*>(&mesh->matrices[list][size_t(n) * 16]);
}

const ArmsMatrix& Matrix(int32_t kind, int32_t list, uint32_t n, bool anyList) {
    FileArmsParameter* f = Ready();
    const ArmsParameter* row = f != nullptr ? f->Row(kind) : nullptr;
    if (row == nullptr || list < 0 || list >= kAttachListCount) return kIdentity;
    if (f->NewLayout()) return f->ListMatrix(row->model, list, n);
    // Despite its name, the flag narrows the choice: with it set, the older layout answers only
    // lists 0 and 1, and list 2 gives the identity. The newer layout has returned above and
    // ignores it.
    if (anyList && list > 1) return kIdentity;
    return MeshLoaderMatrix(f, row->model, list, n);
}

}  // namespace robj_manager
}  // namespace

// For the older layout this variant also reaches list 2, which GetReactiveObjectMatrixEx does not.
const ArmsMatrix& GetReactiveObjectMatrix(int32_t kind, int32_t list, uint32_t n) {
    return robj_manager::Matrix(kind, list, n, false);
}
const ArmsMatrix& GetReactiveObjectParam(const uint8_t key[16], int32_t list, uint32_t n) {
    if (robj_manager::Ready() == nullptr) return robj_manager::kIdentity;
    return GetReactiveObjectMatrix(GetReactiveObjectKindIndex(key), list, n);
}
const ArmsMatrix& GetReactiveObjectMatrixEx(int32_t kind, int32_t list, uint32_t n) {
    return robj_manager::Matrix(kind, list, n, true);
}
const ArmsMatrix& GetReactiveObjectMatrixExByKey(const uint8_t key[16], int32_t list, uint32_t n) {
    if (robj_manager::Ready() == nullptr) return robj_manager::kIdentity;
    return GetReactiveObjectMatrixEx(GetReactiveObjectKindIndex(key), list, n);
}

void GetReactiveObjectPoint(int32_t kind, uint32_t n, float out[4]) {
    // The output is cleared before any test, so each early return leaves a zero vector. Later
    // copies write only 12 bytes, which keeps the fourth component at 0.
    std::memcpy(out, robj_manager::kZero, 16);
    FileArmsParameter* f = robj_manager::Ready();
    const ArmsParameter* row = f != nullptr ? f->Row(kind) : nullptr;
    if (row == nullptr) return;
    if (f->NewLayout()) {
        if (const AttachPoint* p = f->ListPoint(row->model, 2, n)) std::memcpy(out, p->position, 12);
        return;
    }
    CFileRObjMesh* mesh = f->GetMeshLoader(row->model);
    if (mesh != nullptr && mesh->IsLoaded() && n < mesh->points[2].size())
        std::memcpy(out, mesh->points[2][n].position, 12);
}
void GetReactiveObjectPointByKey(const uint8_t key[16], uint32_t n, float out[4]) {
    // Needed in addition to the clearing in GetReactiveObjectPoint, because the return for an
    // unready layer comes before that call.
    std::memcpy(out, robj_manager::kZero, 16);
    if (robj_manager::Ready() == nullptr) return;
    GetReactiveObjectPoint(GetReactiveObjectKindIndex(key), n, out);
}
// Uses the same list and the same loaded test as GetReactiveObjectPoint, so for the older layout a
// point number below this count has a stored point.
uint32_t GetReactiveObjectPointCount(int32_t kind) {
    FileArmsParameter* f = robj_manager::Ready();
    const ArmsParameter* row = f != nullptr ? f->Row(kind) : nullptr;
    if (row == nullptr) return 0;
    if (f->NewLayout()) return f->ListSize(row->model, 2);
    CFileRObjMesh* mesh = f->GetMeshLoader(row->model);
    return mesh != nullptr && mesh->IsLoaded() ? uint32_t(mesh->points[2].size()) : 0;
}
uint32_t GetReactiveObjectPointCountByKey(const uint8_t key[16]) {
    if (robj_manager::Ready() == nullptr) return 0;
    return GetReactiveObjectPointCount(GetReactiveObjectKindIndex(key));
}

// Returns 1 when both outputs are written. On 0 they keep whatever the caller had in them, unlike
// GetReactiveObjectPoint, which clears its output.
int32_t GetReactiveObjectPointPair(float position[4], float rotation[4], int32_t kind, int32_t list, uint32_t n) {
    FileArmsParameter* f = robj_manager::Ready();
    const ArmsParameter* row = f != nullptr ? f->Row(kind) : nullptr;
    if (row == nullptr || list < 0 || list >= kAttachListCount) return 0;
    const AttachPoint* p = nullptr;
    if (f->NewLayout()) {
        p = f->ListPoint(row->model, list, n);
    } else if (list <= 2) {
        CFileRObjMesh* mesh = f->GetMeshLoader(row->model);
        if (mesh != nullptr && mesh->IsLoaded() && n < mesh->points[list].size()) p = &mesh->points[list][n];
    }
    if (p == nullptr) return 0;
    // All four components are copied, so the fourth is the stored one and not the 0 that
    // GetReactiveObjectPoint gives.
    std::memcpy(position, p->position, 16);
    std::memcpy(rotation, p->rotation, 16);
    return 1;
}

// ---- Names of kinds.

int32_t FindReactiveObjectParam(const char name[16]) {
    FileArmsParameter* f = robj_manager::Ready();
    if (f == nullptr || name == nullptr) return -1;
    // The field may fill all 16 bytes without a terminator. Copying 15 into a zeroed buffer
    // guarantees one, and a sixteenth character is dropped. The index returned is the named row
    // without the time-of-day redirect.
    char text[16] = {};
    std::memcpy(text, name, 15);
    return f->FindKindByName(text);
}

int32_t GetReactiveObjectName(int32_t index, char* out, uint32_t size) {
    const ArmsParameter* row = GetReactiveObjectRow(index);
    // A size of 0 has to be refused here, because size - 1 would wrap to the largest 32-bit value
    // and the copy would no longer be limited.
    if (row == nullptr || out == nullptr || size == 0) return 0;
    char text[17];
    ReadNameKey16(row->name_key, text);
    // One byte is kept for the terminator: a size of 5 and the name ROCKET copy 4 characters and
    // give ROCK.
    const size_t n = std::min(std::strlen(text), size_t(size - 1));
    std::memcpy(out, text, n);
    out[n] = '\0';
    return 1;
}
