/*
 * Loads archives of face tables, keeps each table in a fixed slot of its loader and hands it out
 * bound to a target model. Archive loads reach the RegisterMembers overrides, which turn a
 * member's file name into a slot; lookups then find models by comparing 32-byte name keys. One
 * global loader holds the face-hit tables, while a registry holds one loader per special-face
 * model, with its use count under the same index. The registry must be created before a special
 * face is requested. Releasing a face only lowers its count, and the loader goes at the next purge
 * or when the registry is destroyed.
 */
#include "src/file/file_face.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "src/face_table.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"

// Model folder names of the game's content: hostess faces, the same with "_up", further hostesses, the
// protagonists in two model sets, and other story characters.
const char* const kSpecialFaceModelNames[kSpecialFaceModels] = {
    "c_cw_hst01",    "c_cw_hst02",    "c_cw_hst03",    "c_cw_hst04",    "c_cw_hst05",    "c_cw_hst06",
    "c_cw_hst07",    "c_cw_hst01_up", "c_cw_hst02_up", "c_cw_hst03_up", "c_cw_hst04_up", "c_cw_hst05_up",
    "c_cw_hst06_up", "c_cw_hst07_up", "c_cw_hst08",    "c_cw_hst09",    "c_cw_hst10",    "c_cm_hero1",
    "c_cm_hero2",    "c_cm_hero3",    "c_cm_hero4",    "c_cm_hero1_b",  "c_cm_hero2_b",  "c_cm_hero3_b",
    "c_cm_hero4_b",  "c_cm_story01",  "c_cm_story02",  "c_cm_story03",  "c_cw_story04",
};
// Faces that get no face-hit table (masked faces and some battle and gang faces).
const char* const kFaceHitNoTableNames[kFaceHitNoTableModels] = {
    "c_fm_mask01", "c_fm_mask02", "c_fm_mask03", "c_fm_helmet", "c_fm_btl01",
    "c_fm_btl02",  "c_fm_gang01", "c_fm_gang02", "c_fm_gang03",
};
// Faces that use group 4 of the face-hit tables (heavy and muscular builds, gang faces, story characters).
const char* const kFaceHitGroup4Names[kFaceHitGroup4Models] = {
    "c_fm_heavy20", "c_fm_heavy30", "c_fm_heavy40", "c_fm_heavy50", "c_fm_heavy60", "c_fm_macho20",
    "c_fm_macho30", "c_fm_macho40", "c_fm_macho50", "c_fm_macho60", "c_fm_fat20",   "c_fm_fat30",
    "c_fm_fat40",   "c_fm_fat50",   "c_fm_fat60",   "c_fm_big20",   "c_fm_big30",   "c_fm_big40",
    "c_fm_gang04",  "c_fm_gang05",  "c_fm_gang06",  "c_fm_gang07",  "c_fm_gang08",  "c_fm_gang09",
    "c_fm_story01", "c_fm_story02", "c_fm_story03", "c_fm_story04", "c_fm_story05", "c_fm_story06",
    "c_fm_story07", "c_fm_story08",
};

namespace {
namespace face_files {

// The position in this list plus one is the group number, since group 0 stands for a file name
// with none of these texts.
constexpr const char* kGroupNames[] = {"01", "02", "03", "04"};
constexpr const char* kPartNames[] = {"leftunder", "rightunder", "leftside", "rightside", "upper"};

// Owned here: created by LoadFaceHitFile, deleted by ReleaseFaceHitFile, and null outside that
// span.
CFileFaceHit* g_faceHit = nullptr;

// Two blocks allocated together: the loaders and their use counts, by special-face model index.
struct SpecialRegistry {
    CFileFaceSpecial* loaders[kSpecialFaceModels];
    uint8_t uses[kSpecialFaceModels];
};
// Null until CreateSpecialFaceRegistry runs and again after the destroy call, so the functions
// below test it before use.
SpecialRegistry* g_special = nullptr;

// The rows are sized for the longest of the three lists, 32 names. The shorter ones fill only the
// front, and count keeps Find away from the zeroed rows behind them. A list that grows past 32
// names needs a larger array here.
struct KeyTable {
    uint8_t keys[kFaceHitGroup4Models][32];
    uint32_t count;
};

// The rows follow the order of kSpecialFaceModelNames, so an index found here also selects the
// loader and the use count in the registry. The static local is built on the first call only.
const KeyTable& SpecialKeys() {
    static const KeyTable table = [] {
        KeyTable t{};
        for (uint32_t i = 0; i < kSpecialFaceModels; ++i) MakeNameKey(t.keys[i], kSpecialFaceModelNames[i]);
        t.count = kSpecialFaceModels;
        return t;
    }();
    return table;
}

// The two exception lists, made once on first use.
struct ExceptionLists {
    KeyTable none;
    KeyTable group4;
};
const ExceptionLists& Exceptions() {
    static const ExceptionLists lists = [] {
        ExceptionLists l{};
        for (uint32_t i = 0; i < kFaceHitNoTableModels; ++i) MakeNameKey(l.none.keys[i], kFaceHitNoTableNames[i]);
        l.none.count = kFaceHitNoTableModels;
        for (uint32_t i = 0; i < kFaceHitGroup4Models; ++i) MakeNameKey(l.group4.keys[i], kFaceHitGroup4Names[i]);
        l.group4.count = kFaceHitGroup4Models;
        return l;
    }();
    return lists;
}

// All 32 bytes are compared, including those behind the end of a short name, so both sides have to
// come from the same key routine.
int32_t Find(const KeyTable& table, const uint8_t* key) {
    for (uint32_t i = 0; i < table.count; ++i)
        if (std::memcmp(table.keys[i], key, 32) == 0) return int32_t(i);
    return -1;
}

// Reads a member whole and prepares it as a face table; the member's buffer is freed when refused.
void* ReadTable(const char* memberPath) {
    uint32_t bytes = 0;
    void* data = HumanReadMember(memberPath, vqd::eHEAP_CATEGORY_CHARA, false, &bytes);
    void* table = SwapFaceChannelData(data, bytes);
    if (table == nullptr) vqd::heap_free(data);
    return table;
}

// Stores a table in a slot; a table the slot held already goes.
void Store(void*& slot, void* table) {
    // Two members can map to the same slot; the later one then replaces the earlier, whose memory
    // is freed here. The second test keeps a table from being freed just before it is stored
    // again.
    if (slot != nullptr && slot != table) vqd::heap_free(slot);
    slot = table;
}

template <size_t N>
void FreeTables(void* (&tables)[N]) {
    // Each slot is cleared after its table is freed, so no slot keeps a dangling pointer.
    for (void*& t : tables) {
        vqd::heap_free(t);
        t = nullptr;
    }
}

}  // namespace face_files
}  // namespace

// ---- CFileFaceHit

CFileFaceHit::CFileFaceHit(const char* path)
    : CFileArchive(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAllocFlagged, 0, false, true) {}

CFileFaceHit::~CFileFaceHit() {
    // The load has to be over before the tables are freed, because RegisterMembers writes to the
    // same slots. This belongs in the derived destructor: once it has finished, a virtual call no
    // longer reaches this class's override.
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
    face_files::FreeTables(tables);
}

// Example: a file name with "02" and "leftside" gives group 2 and part 2, so slot 5 x 2 + 2 = 12.
// The highest slot is 5 x 4 + 4 = 24, the last of the 25.
void CFileFaceHit::RegisterMembers(const char* memberPath) {
    using namespace face_files;
    // Leaving here comes before the category push, so every push below meets its pop.
    if (result != 1 || buffer == nullptr || memberPath == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    char name[vqd::kPathChars];
    vqd::path_get_part(name, vqd::kPathChars, memberPath, vqd::kPathBaseName);
    uint32_t group = 0, part = 0;
    // The search ends at the first text of the list that occurs in the name, so the list order
    // decides when a name contains several.
    for (uint32_t g = 0; g < 4 && group == 0; ++g)
        if (std::strstr(name, kGroupNames[g]) != nullptr) group = g + 1;
    for (uint32_t p = 0; p < 5; ++p) {
        if (std::strstr(name, kPartNames[p]) == nullptr) continue;
        part = p;
        break;
    }
    // A member that gives no table leaves the slot as it was.
    if (void* table = ReadTable(memberPath)) Store(tables[5 * group + part], table);
    vqd::heap_pop_category();
}

// ---- CFileFaceSpecial

CFileFaceSpecial::CFileFaceSpecial(const char* path)
    : CFileArchive(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAlloc, 0, false, true) {}

CFileFaceSpecial::~CFileFaceSpecial() {
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
    face_files::FreeTables(tables);
}

void CFileFaceSpecial::RegisterMembers(const char* memberPath) {
    if (result != 1 || buffer == nullptr || memberPath == nullptr) return;
    char name[vqd::kPathChars];
    vqd::path_get_part(name, vqd::kPathChars, memberPath, vqd::kPathBaseName);
    if (std::strchr(name, '_') == nullptr) return;
    uint32_t number = 0;
    // The digits are read from the front, so "12_x" gives 1 and then 12. The loop stops as soon as
    // the number reaches 50, which keeps a long run of digits from overflowing: the largest value
    // it can leave is 49 x 10 + 9 = 499, refused by the next check.
    for (const char* p = name; *p >= '0' && *p <= '9' && number < kFaceSpecialSlots; ++p) number = number * 10 + uint32_t(*p - '0');
    if (number >= kFaceSpecialSlots) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    if (void* table = face_files::ReadTable(memberPath)) face_files::Store(tables[number], table);
    vqd::heap_pop_category();
}

// ---- the face-hit loader

void LoadFaceHitFile() {
    // A second call keeps the existing loader and its tables.
    if (face_files::g_faceHit != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    face_files::g_faceHit = new CFileFaceHit("data/chara_common/face_hit.par");
    vqd::heap_pop_category();
}

void ReleaseFaceHitFile() {
    // Pointers obtained from FindFaceHitTable die with the loader, which owns the tables. Clearing
    // the global lets a later LoadFaceHitFile start afresh.
    delete face_files::g_faceHit;
    face_files::g_faceHit = nullptr;
}

CFileFaceHit* GetFaceHitFile() { return face_files::g_faceHit; }

void* FindFaceHitTable(const char* modelName, int32_t slot, const vqd::cgs_model* target) {
    using namespace face_files;
    if (g_faceHit == nullptr || target == nullptr || modelName == nullptr) return nullptr;
    uint8_t key[32];
    MakeNameKey(key, modelName);
    const ExceptionLists& lists = Exceptions();
    // A model on this list gets no table whatever slot is asked for.
    if (Find(lists.none, key) >= 0) return nullptr;
    // Group 4 starts at slot 5 x 4 = 20, so a caller's part 3 becomes slot 23. The upper range
    // check must follow this step: slot 5 would become 25, one past the end.
    if (Find(lists.group4, key) >= 0) slot += 20;
    if (slot < 0 || uint32_t(slot) >= kFaceHitSlots || g_faceHit->tables[slot] == nullptr) return nullptr;
    // The stored table itself is bound and returned, not a copy, so callers asking for the same
    // slot share it.
    ResolveFaceChannelBones(g_faceHit->tables[slot], target);
    return g_faceHit->tables[slot];
}

// ---- the special-face registry

void CreateSpecialFaceRegistry() {
    if (face_files::g_special != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    face_files::g_special = static_cast<face_files::SpecialRegistry*>(vqd::heap_alloc_any_thread(sizeof(face_files::SpecialRegistry)));
    vqd::heap_pop_category();
    // The memory comes raw from the heap. Zero bytes give null loaders and zero counts, the state
    // the other functions expect. If the allocation failed, later requests return 0.
    if (face_files::g_special != nullptr) std::memset(face_files::g_special, 0, sizeof(face_files::SpecialRegistry));
}

// Use counts don't protect a loader here: all are deleted, and table pointers handed out earlier
// become invalid.
void DestroySpecialFaceRegistry() {
    face_files::SpecialRegistry* r = face_files::g_special;
    if (r == nullptr) return;
    for (uint32_t i = 0; i < kSpecialFaceModels; ++i) {
        r->uses[i] = 0;
        delete r->loaders[i];
        r->loaders[i] = nullptr;
    }
    vqd::heap_free_any_thread(r);
    face_files::g_special = nullptr;
}

int32_t FindSpecialFaceIndex(const uint8_t nameKey[32]) {
    return nameKey != nullptr ? face_files::Find(face_files::SpecialKeys(), nameKey) : -1;
}

int32_t RequestSpecialFace(const uint8_t nameKey[32]) {
    const int32_t i = FindSpecialFaceIndex(nameKey);
    face_files::SpecialRegistry* r = face_files::g_special;
    if (i < 0 || r == nullptr) return 0;
    // A loader whose count fell to 0 but which was not purged yet is taken up again without a new
    // load.
    if (r->loaders[i] == nullptr) {
        char name[31] = {};
        // The index found above proves that nameKey is not null and matches one of the listed
        // models, so only their names reach the path.
        std::memcpy(name, nameKey + 2, 30);  // a name that fills all 30 bytes is read through this terminated copy
        char path[vqd::kPathChars];
        std::snprintf(path, sizeof path, "data/chara_common/face_sp/%s.par", name);
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        r->loaders[i] = new CFileFaceSpecial(path);
        vqd::heap_pop_category();
    }
    // The count is 8 bits: it stops at its top rather than wrapping to no use.
    if (r->uses[i] < 0xFF) ++r->uses[i];
    // This confirms the request, not the load; AreSpecialFacesLoaded tells when the data is there.
    return 1;
}

void ReleaseSpecialFace(const uint8_t nameKey[32]) {
    const int32_t i = FindSpecialFaceIndex(nameKey);
    face_files::SpecialRegistry* r = face_files::g_special;
    if (i < 0 || r == nullptr || r->loaders[i] == nullptr) return;
    // A surplus release stops at 0; the 8-bit count would otherwise wrap to 255 and keep the
    // loader from being purged.
    if (r->uses[i] > 0) --r->uses[i];
}

// After two requests and one release the count is 1 and the loader stays; a second release makes
// it 0 and the next purge deletes it. Deleting a loader that is still loading waits for that load
// to end.
void PurgeSpecialFaces() {
    face_files::SpecialRegistry* r = face_files::g_special;
    if (r == nullptr) return;
    for (uint32_t i = 0; i < kSpecialFaceModels; ++i) {
        if (r->uses[i] != 0 || r->loaders[i] == nullptr) continue;
        delete r->loaders[i];
        r->loaders[i] = nullptr;
    }
}

int32_t AreSpecialFacesLoaded() {
    face_files::SpecialRegistry* r = face_files::g_special;
    if (r == nullptr) return 1;
    // Loaders that nobody uses any more but that were not purged are waited for as well.
    for (CFileFaceSpecial* l : r->loaders)
        if (l != nullptr && !l->IsLoaded()) return 0;
    return 1;
}

void* FindSpecialFaceTable(const uint8_t nameKey[32], uint32_t column, const vqd::cgs_model* target) {
    face_files::SpecialRegistry* r = face_files::g_special;
    if (r == nullptr || target == nullptr) return nullptr;
    const int32_t i = FindSpecialFaceIndex(nameKey);
    if (i < 0 || column >= kFaceSpecialSlots) return nullptr;
    CFileFaceSpecial* l = r->loaders[i];
    // The slots are read only after the load is over, since the load is what fills them.
    if (l == nullptr || !l->IsLoaded() || l->tables[column] == nullptr) return nullptr;
    ResolveFaceChannelBones(l->tables[column], target);
    return l->tables[column];
}

CFileFaceSpecial* GetSpecialFaceLoader(uint32_t index) {
    // Both tests guard the array access, because the conditional operator binds more loosely than
    // &&.
    return face_files::g_special != nullptr && index < kSpecialFaceModels ? face_files::g_special->loaders[index] : nullptr;
}

uint8_t GetSpecialFaceUses(uint32_t index) {
    return face_files::g_special != nullptr && index < kSpecialFaceModels ? face_files::g_special->uses[index] : 0;
}
