// The files of the reactive-object kinds: one loader per model, texture slot, collision set and the shared
// rock motion, with a request count each, so that kinds sharing a file load it once and free it with the
// last user; the memory of counted requests; the cue sheets of the kinds' sounds.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_resource.h"
#include "src/file/file_kelth_coli.h"
#include "src/file/file_texture.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace {
namespace arms_kinds {

constexpr const char* kFolder = "reactive_obj/object/";
constexpr uint32_t kSheetNotLoaded = 2;  // sound ids of this sheet are never acquired here
// RequestTextures passes the same pair as literals, 12 for the second set and 1 for the first, so
// a change to either value has to be made in both places.
constexpr int32_t kMeshCategorySecond = 12;
constexpr int32_t kMeshCategoryFirst = 1;

// The folder of the kinds' files without its trailing '/'.
void Folder(char out[64]) {
    std::snprintf(out, 64, "%s", kFolder);
    const size_t n = std::strlen(out);
    // The callers' path formats add their own slash after the folder, so "reactive_obj/object/" is
    // cut to "reactive_obj/object" to keep it from being doubled.
    if (n > 0 && out[n - 1] == '/') out[n - 1] = '\0';
}

// An id carries its cue sheet in the high 16 bits: 0x00050012 belongs to sheet 5 and counts, while
// 0x00020007 belongs to sheet 2 and does not. The cast to unsigned keeps the shift from smearing a
// sign bit into the sheet number.
bool SoundCounted(int32_t id) { return id != -1 && (uint32_t(id) >> 16) != kSheetNotLoaded; }

// Replaces the last four characters of a path (the model's extension) with another.
void ReplaceExtension(char* path, size_t capacity, const char* extension) {
    const size_t n = std::strlen(path);
    // The length test comes first because n - 4 is unsigned and would wrap for a shorter path. The
    // second test keeps one byte for the terminator. When either fails, the path stays as it was.
    if (n < 4 || std::strlen(extension) > capacity - (n - 4) - 1) return;
    std::strcpy(path + n - 4, extension);
}

}  // namespace arms_kinds
}  // namespace

// ---- Loader classes.

CFileRObjMesh::CFileRObjMesh(const char* path, bool secondTextureSet)
    : CFileMeshT<CMesh>(path, secondTextureSet ? arms_kinds::kMeshCategorySecond : arms_kinds::kMeshCategoryFirst,
                        secondTextureSet ? 1 : 2, nullptr, 1, kFileLoadAlloc, 1, 0, 16, nullptr) {
    // Pairs with exactly one decrement, made either on arrival or in the destructor; `counted`
    // remembers which of the two is still owed.
    ++g_RObjMeshesLoading;
}

CFileRObjMesh::~CFileRObjMesh() {
    // A loader that never arrived leaves the count of meshes in flight here.
    if (counted) --g_RObjMeshesLoading;
    counted = false;
}

void CFileRObjMesh::Arrived() {
    // Makes the decrement happen once per loader, however often an arrival is reported and whether
    // or not the destructor follows.
    if (!counted) return;
    counted = false;
    --g_RObjMeshesLoading;
}

void CFileRObjMesh::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t handle) {
    // The base class handles the file before the count drops, so whoever waits for 0 does not go
    // on while this mesh is still being processed. The count drops whatever loadResult says, so a
    // failed load cannot hold the waiters up.
    CFileMeshT<CMesh>::OnLoaded(bytes, loadResult, handle);
    Arrived();
}

// Rebuilds the points and their matrices from the model's bones. The two vectors of a list run in
// parallel: the matrix of point k starts at float 16 * k.
void CFileRObjMesh::NotifyMesh() {
    // Clearing before the early returns means a second call cannot append duplicates, and a loader
    // without a model ends with empty lists instead of stale ones.
    for (auto& list : points) list.clear();
    for (auto& list : matrices) list.clear();
    const CMesh* m = GetMesh();
    if (m == nullptr || m->model == nullptr) return;
    const vqd::cgs_model* model = m->model;
    for (int32_t list = 0; list < 3; ++list) {
        const char* prefix = g_RObjMeshPointBones[list];
        // The skip is essential: strncmp with length 0 reports a match, so an empty prefix would
        // take every bone of the model.
        if (prefix == nullptr || prefix[0] == '\0') continue;
        const size_t length = std::strlen(prefix);
        const vqd::cgs_name_table* names = model->node_names;
        if (names == nullptr || model->nodes == nullptr) continue;
        // Node n and name n describe the same bone, so the loop stops at the shorter of the two
        // tables.
        for (uint32_t n = 0; n < model->node_count && n < names->count; ++n) {
            // The text of a name entry starts two bytes into it.
            const char* name = reinterpret_cast<const char*>(names->names[n].bytes + 2);
            if (strncmp(name, prefix, length) != 0) continue;
            AttachPoint p{};
            // Each copy moves four floats: vector 0 of the node is the position, vector 1 the
            // rotation quaternion.
            std::memcpy(p.position, model->nodes[n].vectors[0], 16);
            std::memcpy(p.rotation, model->nodes[n].vectors[1], 16);
            points[list].push_back(p);
            // The translation sits in the last row, with a literal 1 in the corner, so the fourth
            // float of the position never reaches the matrix.
            float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {p.position[0], p.position[1], p.position[2], 1}};
            float r[4][4];
            vqd::MatrixRotateByQuat(r, t, p.rotation);
            matrices[list].insert(matrices[list].end(), &r[0][0], &r[0][0] + 16);
        }
    }
}

FileGMT::FileGMT(const char* path) : CFileBase(path, vqd::eHEAP_CATEGORY_PHYSICS, kFileLoadAlloc, 0) {}

FileGMT::~FileGMT() {
    // The resource was made from the buffer of the CFileBase part, which still exists here because
    // base destructors run after this body.
    if (resource != nullptr) vqd::cgs_gmt_resource_release(resource);
    resource = nullptr;
}

void FileGMT::OnLoaded(uint32_t, int32_t, uint32_t) {
    // Works from the members result, buffer and size, not from the arguments. After a failed load
    // `resource` stays null, and GetSharedRockMotion then returns null as it does before arrival.
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    resource = vqd::cgs_gmt_resource_acquire(buffer, size);
    vqd::heap_pop_category();
}

// ---- Requests.

int32_t FileArmsParameter::MeshCarrier(const ArmsParameter& row) const {
    // The mesh model wins when it is a valid index, otherwise the kind's own model carries the
    // mesh; -1 means that neither is valid.
    const int32_t mesh = ValidModel(ArmsMeshModel(row));
    return mesh >= 0 ? mesh : ValidModel(row.model);
}

// Adds one request to the slot of each entry in the model's texture list. ReleaseTextures walks
// the same list with the same set, so an entry that appears twice is counted twice and given back
// twice.
void FileArmsParameter::RequestTextures(int32_t model, bool second, int32_t mode) {
    if (!ModelOk(model)) return;
    char folder[64];
    arms_kinds::Folder(folder);
    const uint32_t category = second ? 12u : 1u;
    const uint32_t kindValue = second ? 1u : 2u;
    // The slot arrays hold both sets one after the other. With 100 textures, texture 7 uses slot 7
    // in the first set and slot 107 in the second.
    const uint32_t offset = second ? textureCount : 0;
    for (uint32_t i = 0; i < TextureListSize(model); ++i) {
        const int32_t t = TextureListEntry(model, i);
        const uint32_t slot = offset + uint32_t(t);
        if (textureRequests[slot] == 0 && textureLoaders[slot] == nullptr && TextureName(t) != nullptr) {
            char path[vqd::kPathChars];
            std::snprintf(path, sizeof path, "data/%s/%s.dds", folder, TextureName(t));
            textureLoaders[slot] = new CFileTexture(path, category, kindValue, true, 0, 0, 1, false);
        }
        // Counted even when the texture has no name and so no loader was made; the matching
        // release then still finds a count to take down.
        ++textureRequests[slot];
        if (mode == kRObjCountedMode) {
            // The size table has one word per texture: a second-set slot counts its texture's size.
            if (textureCounted[slot] == 0) countedTextureBytes += TextureSize(t);
            ++textureCounted[slot];
        }
    }
}

// Adds one request for the model's files, starting them on the first. The kind matters only at
// that moment: its flags pick the mesh's texture set and whether a rigid-body file is loaded, and
// later kinds sharing the model get the loaders as they are.
int32_t FileArmsParameter::RequestModel(int32_t model, int32_t kind, int32_t mode) {
    if (!ModelOk(model)) return 1;
    const ArmsParameter& row = rows[kind];
    const size_t m = size_t(model);
    if (modelRequests[m] == 0 && meshLoaders[m] == nullptr && ModelFileName(model) != nullptr) {
        char folder[64];
        arms_kinds::Folder(folder);
        char path[vqd::kPathChars];
        std::snprintf(path, sizeof path, "data/%s/%s", folder, ModelFileName(model));
        meshLoaders[m] = new CFileRObjMesh(path, (row.flags_b & kArmsFlagsBMeshSecondSet) != 0);
        // In the newer layout collision and rigid bodies lie inline in the parameter file, so only
        // the older one has these companion files. They share the model's path apart from its last
        // four characters.
        if (!newLayout) {
            arms_kinds::ReplaceExtension(path, sizeof path, ".wcs");
            wcsLoaders[m] = new FileWeaponCollision(path);
            if ((row.flags_b & kArmsFlagsBNoRigidBodyFile) == 0) {
                // The path ends in ".wcs" by now; the replacement has the same length, so only the
                // extension changes again.
                arms_kinds::ReplaceExtension(path, sizeof path, ".rbb");
                rbbLoaders[m] = new FileRigidBodyData(path);
            }
        }
    }
    ++modelRequests[m];
    if (mode == kRObjCountedMode) {
        // Bytes are added only when the counted requests go from 0 to 1. Three counted requests
        // for a model of 5000 bytes add 5000, not 15000.
        if (modelCounted[m] == 0) countedModelBytes += ModelSize(model);
        ++modelCounted[m];
    }
    return GetModelStatus(model);
}

int32_t FileArmsParameter::RequestKind(int32_t kind, int32_t mode) {
    // The results share one scale with GetKindStatus: 0 no such kind or no tables, 1 a kind
    // without files, 2 nothing requested, 3 still loading, 4 arrived. Kinds that return 0 or 1
    // leave no request behind.
    if (!prepared || !KindOk(kind)) return 0;
    const ArmsParameter& row = rows[kind];
    if (row.model == -1 || !ModelOk(row.model)) return 1;
    // Both pushes come after the early returns and are undone in reverse order at the end. A new
    // return between them and the pops would leave the two stacks unbalanced.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    vqd::bool_stack_push(1);
    if (SetOk(row.coli_set)) {
        const size_t c = size_t(row.coli_set);
        if (coliRequests[c] == 0 && coliLoaders[c] == nullptr && ColiSetFileName(row.coli_set) != nullptr) {
            char path[vqd::kPathChars];
            std::snprintf(path, sizeof path, "%s%s", kRObjObjectFolder, ColiSetFileName(row.coli_set));
            coliLoaders[c] = new CFileKelthColi(path, vqd::eHEAP_CATEGORY_PHYSICS, kFileLoadAlloc, 0);
        }
        ++coliRequests[c];
    }
    if (row.object_class == 10) {
        // Kinds of class 10 share a single motion loader; rockUses counts their requests, and the
        // last release frees it.
        if (rockUses == 0 && rockLoader == nullptr) rockLoader = new FileGMT(kRObjRockMotionFile);
        ++rockUses;
    }
    const bool second = (row.flags_b & kArmsFlagsBTexturesSecondSet) != 0;
    RequestTextures(row.model, second, mode);
    const int32_t meshModel = ValidModel(ArmsMeshModel(row));
    // Textures are requested for both the kind's own model and its mesh model, but a mesh only for
    // one of them. If both indices are equal, the textures are requested twice, and
    // ReleaseKindFiles gives them back twice.
    if (meshModel >= 0) RequestTextures(meshModel, second, mode);
    int32_t status = RequestModel(meshModel >= 0 ? meshModel : row.model, kind, mode);
    if (ModelOk(row.sub_model)) {
        RequestTextures(row.sub_model, second, mode);
        // The lowest status wins: a main model at 4 with a sub model at 3 makes the kind 3.
        status = std::min(status, RequestModel(row.sub_model, kind, mode));
    }
    // Lets ReleaseKind and ReleaseAllKinds tell this kind's requests from those of other kinds
    // that share its files.
    ++kindRequests[size_t(kind)];
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
    return status;
}

// ---- Releases. Counts never go below 0: a release without its request does nothing.

void FileArmsParameter::ReleaseTextures(int32_t model, int32_t mode, bool second) {
    // The mode has to match that of the request. A counted request released in another mode gives
    // up its loader use but leaves its bytes in the total.
    if (!ModelOk(model)) return;
    const uint32_t offset = second ? textureCount : 0;
    for (uint32_t i = 0; i < TextureListSize(model); ++i) {
        const int32_t t = TextureListEntry(model, i);
        const uint32_t slot = offset + uint32_t(t);
        if (textureRequests[slot] > 0 && --textureRequests[slot] == 0) ReleaseFileLoader(textureLoaders[slot]);
        if (mode == kRObjCountedMode && textureCounted[slot] > 0 && --textureCounted[slot] == 0)
            countedTextureBytes -= std::min<uint64_t>(countedTextureBytes, TextureSize(t));
    }
}

void FileArmsParameter::ReleaseModel(int32_t model, int32_t mode) {
    if (!ModelOk(model)) return;
    const size_t m = size_t(model);
    // The subtraction is capped at the current total, because an unsigned total would otherwise
    // wrap to a huge value.
    if (mode == kRObjCountedMode && modelCounted[m] > 0 && --modelCounted[m] == 0)
        countedModelBytes -= std::min<uint64_t>(countedModelBytes, ModelSize(model));
    if (modelRequests[m] > 0 && --modelRequests[m] == 0) {
        ReleaseFileLoader(meshLoaders[m]);
        if (!newLayout) {
            ReleaseFileLoader(wcsLoaders[m]);
            ReleaseFileLoader(rbbLoaders[m]);
        }
    }
}

// Mirrors RequestKind step by step, working the same indices and flags out of the row again. A
// file added to one of the two methods needs its counterpart in the other. The caller has already
// taken down kindRequests.
void FileArmsParameter::ReleaseKindFiles(int32_t kind, int32_t mode) {
    const ArmsParameter& row = rows[kind];
    if (SetOk(row.coli_set)) {
        const size_t c = size_t(row.coli_set);
        if (coliRequests[c] > 0 && --coliRequests[c] == 0) ReleaseFileLoader(coliLoaders[c]);
    }
    if (row.object_class == 10 && rockUses > 0 && --rockUses == 0) ReleaseFileLoader(rockLoader);
    // The textures go back to the set the request took them from.
    const bool second = (row.flags_b & kArmsFlagsBTexturesSecondSet) != 0;
    const int32_t meshModel = ValidModel(ArmsMeshModel(row));
    const int32_t carrier = meshModel >= 0 ? meshModel : row.model;
    if (meshModel >= 0) ReleaseTextures(meshModel, mode, second);
    ReleaseTextures(row.model, mode, second);
    ReleaseModel(carrier, mode);
    if (ModelOk(row.sub_model)) {
        ReleaseTextures(row.sub_model, mode, second);
        ReleaseModel(row.sub_model, mode);
    }
}

void FileArmsParameter::ReleaseKind(int32_t kind, int32_t mode, int32_t sounds) {
    if (!prepared || !KindOk(kind)) return;
    const ArmsParameter& row = rows[kind];
    if (row.model == -1 || !ModelOk(row.model)) {
        // A kind without files can still have sounds, and no file request exists to pair with, so
        // only the sounds are given back.
        if (sounds != 0) ReleaseKindSounds(kind);
        return;
    }
    // A release that no request of this kind pairs with would take another kind's files away.
    if (kindRequests[size_t(kind)] <= 0) return;
    // Taken down once per call, so each RequestKind allows one ReleaseKindFiles. An unpaired call
    // has already returned above, and its `sounds` argument then has no effect either.
    --kindRequests[size_t(kind)];
    ReleaseKindFiles(kind, mode);
    if (sounds != 0) ReleaseKindSounds(kind);
}

void FileArmsParameter::ReleaseAllKinds() {
    if (!prepared) return;
    for (uint32_t k = 0; k < kindCount; ++k) {
        // Each kind's own requests, once each: another kind's uses of a shared file stay with it until
        // that kind's turn.
        while (kindRequests[k] > 0) {
            --kindRequests[k];
            ReleaseKindFiles(int32_t(k), 0);
        }
        while (soundRequests[k] > 0) ReleaseKindSounds(int32_t(k));
    }
    // The loop does not know in which mode each request was made, so the counted numbers and both
    // byte totals are cleared together here.
    std::fill(modelCounted.begin(), modelCounted.end(), 0);
    std::fill(textureCounted.begin(), textureCounted.end(), 0);
    countedModelBytes = countedTextureBytes = 0;
}

// ---- Sounds: the first request of a kind takes the sheets of its cues, the last release drops exactly
// those.

void FileArmsParameter::RequestKindSounds(int32_t kind) {
    if (!prepared || !KindOk(kind)) return;
    const size_t k = size_t(kind);
    // Only the first request touches the sheets; later ones just raise the count.
    if (soundRequests[k] == 0) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
        const ArmsParameter& row = rows[kind];
        bool first = true;
        uint8_t taken = 0;
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t id = row.sound_ids[i];
            if (!arms_kinds::SoundCounted(id)) continue;
            const uint32_t sheet = uint32_t(id) >> 16;
            // Called for each counted cue, even when several share a sheet, so the release has to
            // make one call for each that succeeded.
            const bool ok = snd_cue::LoadSheet(sheet, nullptr, 0, 0) != 0;
            // One bit per sound slot: if slots 0 and 3 get their sheets, taken is 1 + 8 = 9. The
            // eight slots just fill the byte.
            if (ok) taken |= uint8_t(1u << i);
            // Only the sheet of the kind's first counted cue goes into the list; the others are
            // loaded but not listed.
            if (!first) continue;
            first = false;
            auto entry = std::find_if(sheets.begin(), sheets.end(), [&](const SheetEntry& e) { return e.sheet == sheet; });
            if (entry != sheets.end()) {
                ++entry->uses;
                // The flag is only ever set, so a failed load by a later kind does not take back
                // what an earlier one acquired.
                if (ok) entry->flags |= 1u;
            } else {
                if (sheets.size() == sheets.capacity()) sheets.reserve(sheets.size() + 16);
                sheets.push_back({sheet, 1, ok ? 1u : 0u, 0});
            }
        }
        soundsTaken[k] = taken;
        vqd::heap_pop_category();
    }
    ++soundRequests[k];
}

// Answers with the acquired flag of the first of the kind's sheets that is in the list, which for
// a kind with requested sounds is that of its first counted cue. A kind without counted cues gets
// false, so a caller waiting for true would wait forever.
bool FileArmsParameter::AreKindSoundsReady(int32_t kind) const {
    if (!prepared || !KindOk(kind)) return false;
    for (int32_t id : rows[kind].sound_ids) {
        if (!arms_kinds::SoundCounted(id)) continue;
        const uint32_t sheet = uint32_t(id) >> 16;
        for (const SheetEntry& e : sheets)
            if (e.sheet == sheet) return (e.flags & 1u) != 0;
    }
    return false;
}

void FileArmsParameter::ReleaseKindSounds(int32_t kind) {
    if (!prepared || !KindOk(kind)) return;
    const size_t k = size_t(kind);
    // Nothing happens while other requests remain. The test for 0 or less comes before the
    // decrement, so an extra release cannot push the count negative.
    if (soundRequests[k] <= 0 || --soundRequests[k] != 0) return;
    const ArmsParameter& row = rows[kind];
    bool first = true;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t id = row.sound_ids[i];
        if (!arms_kinds::SoundCounted(id)) continue;
        // Drops only the sheets this kind took; a cue whose load failed has no bit and is passed
        // over.
        if ((soundsTaken[k] & (1u << i)) != 0) snd_cue::ReleaseSheetOfCue(uint32_t(id), 0);
        if (!first) continue;
        first = false;
        const uint32_t sheet = uint32_t(id) >> 16;
        auto entry = std::find_if(sheets.begin(), sheets.end(), [&](const SheetEntry& e) { return e.sheet == sheet; });
        // The first counted cue is found by the same rule as in RequestKindSounds, so the use
        // taken there is the one given back. The entry disappears with its last user.
        if (entry != sheets.end() && --entry->uses <= 0) sheets.erase(entry);
    }
    soundsTaken[k] = 0;
}

// ---- Readiness.

int32_t FileArmsParameter::GetModelStatus(int32_t model) const {
    if (!ModelOk(model)) return 1;
    const size_t m = size_t(model);
    // The numbers are ordered so that callers can combine them with std::min. In the older layout
    // 4 also needs the collision file, and the rigid-body file if one was requested.
    if (meshLoaders[m] == nullptr) return 2;
    if (!meshLoaders[m]->IsLoaded()) return 3;
    if (newLayout) return 4;
    if (wcsLoaders[m] != nullptr && !wcsLoaders[m]->IsLoaded()) return 3;
    if (rbbLoaders[m] != nullptr && !rbbLoaders[m]->IsLoaded()) return 3;
    return 4;
}

bool FileArmsParameter::TexturesLoaded(int32_t model, bool second) const {
    const uint32_t offset = second ? textureCount : 0;
    for (uint32_t i = 0; i < TextureListSize(model); ++i) {
        const CFileTexture* t = textureLoaders[offset + uint32_t(TextureListEntry(model, i))];
        // A slot without a loader does not hold the answer back, and an empty list counts as
        // loaded.
        if (t != nullptr && !t->IsLoaded()) return false;
    }
    return true;
}

int32_t FileArmsParameter::GetKindStatus(int32_t kind) const {
    if (!prepared || kind == -1) return 0;
    const ArmsParameter* row = Row(kind);
    if (row == nullptr) return 0;
    if (row->model == -1 || !ModelOk(row->model)) return 1;
    int32_t s;
    const int32_t meshModel = ValidModel(ArmsMeshModel(*row));
    if (meshModel < 0) {
        s = GetModelStatus(row->model);
    } else {
        // The mesh model's own files and the textures of `model` in the set its loader chose.
        const CFileRObjMesh* loader = meshLoaders[size_t(meshModel)];
        if (loader == nullptr) {
            s = 2;
        } else {
            // The set is read from the loader because the kind that first requested the mesh chose
            // it, and that need not be the kind asked about.
            const bool second = loader->creationArgument == 1;
            // An arrived mesh with one texture still on its way gives min(4, 3) = 3.
            s = std::min(GetModelStatus(meshModel), TexturesLoaded(row->model, second) ? 4 : 3);
        }
    }
    // The check matters: GetModelStatus returns 1 for an invalid index, and the minimum would turn
    // a ready kind into one without files.
    if (ModelOk(row->sub_model)) s = std::min(s, GetModelStatus(row->sub_model));
    return s;
}

// ---- Memory of counted requests.

uint64_t FileArmsParameter::GetUncountedModelBytes(int32_t model) const {
    // Answers what a counted request would add now: nothing once the model has been counted,
    // otherwise its full size.
    if (!ModelOk(model) || modelCounted[size_t(model)] != 0) return 0;
    return ModelSize(model);
}

uint64_t FileArmsParameter::GetUncountedTextureBytes(int32_t model, bool secondSet) const {
    if (!ModelOk(model)) return 0;
    const uint32_t offset = secondSet ? textureCount : 0;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < TextureListSize(model); ++i) {
        const int32_t t = TextureListEntry(model, i);
        if (textureCounted[offset + uint32_t(t)] == 0) sum += TextureSize(t);
    }
    return sum;
}

// An upper bound on what a counted RequestKind would add. The parts are summed separately, so a
// texture listed by two of the kind's models is included twice here, while a request adds its size
// once.
uint64_t FileArmsParameter::GetUncountedKindBytes(int32_t kind) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || row->model == -1 || !ModelOk(row->model)) return 0;
    const bool second = (row->flags_b & kArmsFlagsBTexturesSecondSet) != 0;
    uint64_t sum = GetUncountedTextureBytes(row->model, second);
    const int32_t meshModel = ValidModel(ArmsMeshModel(*row));
    if (meshModel >= 0) sum += GetUncountedTextureBytes(meshModel, second);
    sum += GetUncountedModelBytes(meshModel >= 0 ? meshModel : row->model);
    if (ModelOk(row->sub_model))
        sum += GetUncountedTextureBytes(row->sub_model, second) + GetUncountedModelBytes(row->sub_model);
    return sum;
}

// ---- Accessors.

CMesh* FileArmsParameter::GetKindMesh(int32_t kind) const {
    // The returned mesh still belongs to the loader, so it may be used only while a request keeps
    // that loader.
    const ArmsParameter* row = Row(kind);
    if (row == nullptr) return nullptr;
    const int32_t carrier = MeshCarrier(*row);
    if (carrier < 0) return nullptr;
    CFileRObjMesh* loader = meshLoaders[size_t(carrier)];
    // GetModelStatus does not look at result, so a kind with status 4 can still give null here.
    if (loader == nullptr || !loader->IsLoaded() || loader->result != 1) return nullptr;
    return loader->GetMesh();
}

CMesh* FileArmsParameter::GetSubModelMesh(int32_t kind) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || row->model == -1 || !ModelOk(row->sub_model)) return nullptr;
    CFileRObjMesh* loader = meshLoaders[size_t(row->sub_model)];
    if (loader == nullptr || !loader->IsLoaded() || loader->result != 1) return nullptr;
    return loader->GetMesh();
}

CFileTexture* FileArmsParameter::GetKindTexture(int32_t kind, uint32_t i) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || !ModelOk(row->model) || i >= TextureListSize(row->model)) return nullptr;
    // Looks at the loader of the kind's own model. A kind with a valid mesh model requests no mesh
    // there, so it finds one only if that model was requested in another role; GetKindMeshTexture
    // goes through the carrier instead.
    const CFileRObjMesh* loader = meshLoaders[size_t(row->model)];
    if (loader == nullptr) return nullptr;
    const uint32_t offset = loader->creationArgument == 1 ? textureCount : 0;
    return textureLoaders[offset + uint32_t(TextureListEntry(row->model, i))];
}

CFileTexture* FileArmsParameter::GetKindMeshTexture(int32_t kind, uint32_t i) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr) return nullptr;
    // The kind's own list (of `model`), in the set of the loader that carries the mesh.
    const int32_t carrier = MeshCarrier(*row);
    if (carrier < 0 || !ModelOk(row->model) || i >= TextureListSize(row->model)) return nullptr;
    const CFileRObjMesh* loader = meshLoaders[size_t(carrier)];
    if (loader == nullptr) return nullptr;
    const uint32_t offset = loader->creationArgument == 1 ? textureCount : 0;
    return textureLoaders[offset + uint32_t(TextureListEntry(row->model, i))];
}

const char* FileArmsParameter::GetKindTextureName(int32_t kind, uint32_t i) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || !ModelOk(row->model)) return nullptr;
    return TextureName(TextureListEntry(row->model, i));
}

const char* FileArmsParameter::GetKindMeshTextureName(int32_t kind, uint32_t i) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || !ModelOk(row->model)) return nullptr;
    const int32_t meshModel = ValidModel(ArmsMeshModel(*row));
    // Reads the mesh model's own list, whereas GetKindMeshTexture indexes the list of `model`; the
    // same i can therefore stand for different textures in the two.
    return TextureName(TextureListEntry(meshModel >= 0 ? meshModel : row->model, i));
}

uint32_t FileArmsParameter::GetKindTextureCount(int32_t kind) const {
    const ArmsParameter* row = Row(kind);
    return row != nullptr ? TextureListSize(row->model) : 0;
}

const uint8_t* FileArmsParameter::GetKindCollision(int32_t kind) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || !ModelOk(row->model)) return nullptr;
    // Inline blocks need no request, since they come with the prepared tables. In the older layout
    // the image is given out only after its file has arrived.
    if (newLayout) return InlineCollision(row->model);
    const FileWeaponCollision* w = wcsLoaders[size_t(row->model)];
    return w != nullptr && w->IsLoaded() ? w->Image() : nullptr;
}

const uint8_t* FileArmsParameter::GetKindRigidBody(int32_t kind) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || !ModelOk(row->model)) return nullptr;
    if (newLayout) return InlineRigidBody(row->model);
    const FileRigidBodyData* r = rbbLoaders[size_t(row->model)];
    return r != nullptr && r->IsLoaded() ? r->Image() : nullptr;
}

FileWeaponCollision* FileArmsParameter::GetKindCollisionLoader(int32_t kind) const {
    const ArmsParameter* row = Row(kind);
    // No such loader is ever created in the newer layout. Unlike GetKindCollision, this also
    // returns a loader that is still waiting for its file.
    if (row == nullptr || newLayout || !ModelOk(row->model)) return nullptr;
    return wcsLoaders[size_t(row->model)];
}

FileRigidBodyData* FileArmsParameter::GetKindRigidBodyLoader(int32_t kind) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || newLayout || !ModelOk(row->model)) return nullptr;
    return rbbLoaders[size_t(row->model)];
}

CFileKelthColi* FileArmsParameter::GetKindCollisionSet(int32_t kind) const {
    const ArmsParameter* row = Row(kind);
    if (row == nullptr || row->model == -1 || !SetOk(row->coli_set)) return nullptr;
    CFileKelthColi* c = coliLoaders[size_t(row->coli_set)];
    return c != nullptr && c->IsLoaded() ? c : nullptr;
}

void FileArmsParameter::AddArrivedCollisionSets() {
    // Can be called repeatedly: a set that already has a handle is passed over, and one whose
    // registration returns false is not activated and is tried again on the next call if its
    // handle is still invalid.
    for (CFileKelthColi* c : coliLoaders)
        if (c != nullptr && c->collisionSet == ct::kInvalidHandle && c->RegisterArrived()) CFileKelthColi::SetActive(c, 1);
}

vqd::cgs_gmt_resource* FileArmsParameter::GetSharedRockMotion() const {
    return rockLoader != nullptr ? rockLoader->resource : nullptr;
}
