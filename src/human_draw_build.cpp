// Building a person's draw: the model a name resolves to (scene sets, human lists, costume), its height,
// hostess parameters, colour word and material mask, skeleton and parts; the final set-up of loaded part
// meshes; the load steps and the cloth set-up; and the destruction.
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/fighter/model_body_class.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_draw_hostess.h"
#include "src/human_draw_object.h"
#include "src/human_draw_registry.h"
#include "src/mesh_human.h"
#include "src/minigame/club_hostess.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_globals.h"
#include "src/stage/after_image_types.h"
#include "src/wanderer/random15.h"

namespace {
namespace human_draw_build {

// The factor is 1/32767, so a 15-bit value maps to 0..1 with both ends included: 0 gives 0 and
// 0x7FFF gives about 1.
constexpr float kRandomScale = 3.0518509e-05f;
constexpr const char* kSource = "src/human_draw";

// The text of a name key starts at byte 2 and may fill all 30 remaining bytes, so the terminator
// is added here and cannot be counted on in the key itself.
void KeyText(const uint8_t* key, char out[31]) {
    std::memcpy(out, key + 2, 30);
    out[30] = 0;
}
bool KeyIs(const uint8_t* key, const char* name) {
    uint8_t k[32];
    return std::memcmp(key, MakeNameKey(k, name), 32) == 0;
}
// The length test comes first because s + n - m would point before the string when the tail is the
// longer one.
bool EndsWith(const char* s, const char* tail) {
    const size_t n = std::strlen(s), m = std::strlen(tail);
    return n >= m && std::strcmp(s + n - m, tail) == 0;
}

// Step 6 of the construction: a list name with entries stays (one generator step), an unknown name becomes
// the default model.
void ResolveModel(uint8_t key[32]) {
    // The key is rewritten in place. A list name that has entries is kept without asking for a
    // CHumanInfo of that name, so callers must look the info up afterwards and accept null. A list
    // without entries is treated like any other name.
    const human_draw::CHumanList* list = human_draw::CHumanList::FindByName(key);
    if (list != nullptr && list->EntryCount() != 0) {
        Random15();
        return;
    }
    if (human_draw::CHumanInfo::FindByName(key) == nullptr) MakeNameKey(key, "c_em_default");
}

// Gives -1 for a missing mesh, model or name table and for an unknown name, but also for a name
// whose index is not below bone_count. The draw's matrices are allocated per bone, so such an
// index would read past them.
int32_t BoneIndex(const CMesh* mesh, const char* name) {
    if (mesh == nullptr || mesh->model == nullptr || mesh->model->node_names == nullptr) return -1;
    vqd::gs_name_key k;
    MakeNameKey(k.bytes, name);
    const int32_t i = vqd::cgs_name_table_find(mesh->model->node_names, k);
    return i >= 0 && uint32_t(i) < mesh->model->bone_count ? i : -1;
}

// The first column is the preferred bone name and the second the fallback for skeletons that lack
// it; equal names mean there is no alternative. The row number is the slot in m_shadowBones, so
// reordering rows changes which bone each slot holds.
const char* const kShadowBones[11][2] = {
    {"face", "face"},         {"ude2_l_n", "ude2_l2_n"}, {"ude2_r_n", "ude2_r2_n"}, {"kosi_n", "kosi_n"},
    {"mune_n", "mune_n"},     {"ude1_l_n", "ude1_l_n"},  {"ude1_r_n", "ude1_r_n"},  {"asi1_l_n", "asi1_l_n"},
    {"asi1_r_n", "asi1_r_n"}, {"asi2_l_n", "asi2_l2_n"}, {"asi2_r_n", "asi2_r2_n"}};

}  // namespace human_draw_build
}  // namespace

// The name is settled first (scene set, list member, default, costume), because body type, height
// class, hostess, mask and parts are all derived from the final key. Parts are only listed here:
// UpdateDrawObjects starts their loading and UpdateLoadState carries it on.
CHumanDraw::CHumanDraw(const char* nameArg, int32_t loadMode, int32_t heightCode, int32_t id, uint8_t withCloth,
                       Human* owner, uint8_t listIndex)
    : m_id(id), m_hasPartList(true), m_owner(owner) {
    using namespace human_draw_build;
    m_flags = 0x80000;
    m_face.Reset();
    if (HumanDrawRegistry* r = HumanDrawRegistry::Get()) m_registryId = r->Acquire(this);
    m_registryIdFloat = float(m_registryId);

    const char* name = ResolveSceneSetName(nameArg != nullptr ? nameArg : "");
    // This category stays pushed until the pop at the end of the constructor; an early return
    // added in between would leave it on the stack.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);

    // The per-person seed leaves the shared generator as it was.
    const uint32_t saved = g_Random15State;
    // The same id at the same story stage gives the same numbers each time. With id plus stage
    // equal to 10 the seed is 10 * 85 + 127 = 977; the next line makes 83172, masked to 17636,
    // which scales to about 0.538.
    m_seed = uint32_t((id + GetStoryStage()) * 85 + 127) & 0x7FFFu;
    m_random01 = float((m_seed * 85u + 127u) & 0x7FFFu) * kRandomScale;
    g_Random15State = saved;

    uint8_t key[32];
    MakeNameKey(key, name);
    if (human_draw::CHumanList* list = human_draw::CHumanList::FindByName(key)) {
        const uint32_t count = list->EntryCount();
        if (count != 0) {
            Random15();  // the weighted pick of the original draw order, result not kept
            int32_t entry;
            // Without an id, or with an index past the list, members are taken in turn. The
            // counter lives in the list, so persons using that list share it: with three entries,
            // rotation 2 moves on to 0. Otherwise the person's own random number picks, so the
            // same person gets the same pick.
            if (id == -1 || listIndex >= count) {
                list->rotation = int32_t(uint32_t(list->rotation + 1) % count);
                entry = list->rotation;
            } else {
                entry = PickHumanListEntry(list, m_random01);
            }
            // Index 0 means no explicit choice, so it leaves the pick above in place; 1 to count -
            // 1 override it, even after the rotation has moved on.
            if (listIndex != 0 && listIndex < count) entry = listIndex;
            if (const uint8_t* member = list->EntryName(uint32_t(entry))) std::memcpy(key, member, 32);
        }
    }
    ResolveModel(key);
    std::memcpy(m_modelKey, key, 32);
    m_info = human_draw::CHumanInfo::FindByName(m_modelKey);

    // The costume's model replaces the key entirely, so it goes through the same resolving and the
    // info is fetched again. This has to come before the body type and the other values read from
    // the key.
    if (const char* costume = GetCostumeModelName(m_modelKey, m_info)) {
        uint8_t c[32];
        MakeNameKey(c, costume);
        if (std::memcmp(c, m_modelKey, 32) != 0) {
            ResolveModel(c);
            std::memcpy(m_modelKey, c, 32);
            m_info = human_draw::CHumanInfo::FindByName(m_modelKey);
        }
    }

    char modelName[31];
    KeyText(m_modelKey, modelName);
    m_bodyType = GetBodyType(modelName);
    m_bodyClass = GetModelBodyClass(modelName);
    m_heightClass = ChooseHeightClass(heightCode, m_bodyClass, m_info);
    if (m_info != nullptr && (m_info->GetFlagByte() & 2) != 0) m_flags |= 0x20000;

    // Hostess parameters.
    HostessParam* hostessEntry = nullptr;
    const uint8_t* firstPart = m_info != nullptr ? m_info->GetFirstPart() : nullptr;
    if (firstPart != nullptr) m_hostess = GetHostessIndex(firstPart);
    if (m_hostess < kNoHostess) {
        const int32_t h = m_hostess;
        uint8_t c = GetClubHostessHair(h), d = GetClubHostessDress(h), g = GetClubHostessDressColour(h);
        uint64_t e = GetClubHostessFlags(h);
        bool edit = false;
        // Hostesses 7 to 10 take their dress from a record: the editor's while it is open, else
        // the saved one, whose index runs from 0 to 3. With the editor open, the final values go
        // to the separate edit entry instead of the hostess's own.
        if (h >= 7 && h <= 10) {
            const uint8_t* record;
            if (IsClubEditorOpen()) {
                GetHostessParam(kHostessEditEntry) = GetHostessParam(h);
                m_flags |= kFlagEditHostess;
                edit = true;
                record = GetClubEditorRecord();
            } else {
                record = GetClubSavedDress(h - 7);
            }
            m_dressColours = static_cast<float (*)[4]>(
                vqd::heap_alloc_aligned_tagged(sizeof(float[4]) * kHostessColours, 16, kSource, __LINE__));
            if (m_dressColours != nullptr) std::memset(m_dressColours, 0, sizeof(float[4]) * kHostessColours);
            LoadHostessDress(h, record, m_dressColours, edit);
            // Hair 0 and dress 255 mean that no choice was given, and the parameter entry fills
            // them in. The dress colour is replaced only together with the dress, so a chosen
            // dress keeps the colour that came with it.
            if (c == 0) c = GetHostessParam(h).hair;
            if (d == 255) {
                g = GetHostessParam(h).dressColour;
                d = GetHostessParam(h).dress;
            }
            // The flag word is copied from bytes 120 to 127 because the byte pointer promises no
            // alignment for a 64-bit read. Without a record it stays 0.
            uint64_t word = 0;
            if (record != nullptr) std::memcpy(&word, record + 120, 8);
            e = e == 0 ? word : MergeDrawFlagWords(word, e);
            // This comes after the fallbacks and the merge so that the mission's dress and flags
            // win over both.
            if (GetMissionSpecialFlag() != 0 && h == 10) {
                d = 8;
                e = 0x20000000000ull;
            }
            if (AreDressColoursEmpty(m_dressColours)) SetDefaultDressColours(h, m_dressColours);
            if (c == 0) SetDefaultHairColour(h, m_dressColours);
            m_flags |= kFlagHostessDress;
        }
        // The entry is a reference into a common table, not a copy owned by the draw. The pointer
        // is kept because the hair and dress parts added further down are named from it.
        hostessEntry = &GetHostessParam((m_flags & kFlagEditHostess) != 0 ? kHostessEditEntry : h);
        hostessEntry->flags = e;
        hostessEntry->hair = c;
        hostessEntry->dress = d;
        hostessEntry->dressColour = g;
        m_flags |= kFlagHostess;
    }

    const uint32_t colourWord = m_info != nullptr ? m_info->GetColourWord() : 0;
    uint64_t mask = m_info != nullptr ? m_info->GetMaterialMask() : 0x151000u;
    if ((m_flags & kFlagHostessDress) != 0 && firstPart != nullptr)
        mask = GetHostessDrawFlags(firstPart, mask, (m_flags & kFlagEditHostess) != 0);
    // The low seven bits are dropped, either bit of 0x30000 brings in 0x80, and 0x8000 excludes
    // 0x3000. The default 0x151000 contains 0x10000 but not 0x8000, so it ends as 0x151080.
    mask &= ~uint64_t(0x7F);
    if ((mask & 0x30000) != 0) mask |= 0x80;
    if ((mask & 0x8000) != 0) mask &= ~uint64_t(0x3000);
    m_materialMask = mask;

    // The head counts as separate only when the info names two parts; the six listed models and
    // first parts with "ft" as third and fourth letters are taken out again.
    if (m_info != nullptr && m_info->GetFirstPart() != nullptr && m_info->GetSecondPart() != nullptr) {
        m_flags |= kFlagSeparateHead;
        static const char* const kExtras[6] = {"c_em_S09_001", "c_em_S09_002", "c_em_S09_003",
                                               "c_em_S09_004", "c_ew_S09_001", "c_ew_S09_002"};
        for (const char* x : kExtras)
            if (KeyIs(m_modelKey, x)) m_flags &= ~kFlagSeparateHead;
        const char* p = reinterpret_cast<const char*>(m_info->GetFirstPart() + 2);
        // The tests run from left to right and stop at a terminator, so a name shorter than four
        // letters is not read past its end.
        if (p[0] != 0 && p[1] != 0 && p[2] == 'f' && p[3] == 't') m_flags &= ~kFlagSeparateHead;
    }
    // Only a draw with a separate head steps the generator here, giving 0 to 9; the others get the
    // fixed 9. Changing the flag rules above therefore also shifts the random numbers drawn later.
    m_textureVariation = (m_flags & kFlagSeparateHead) != 0 ? Random15() % 10 : 9;

    // The skeleton mesh is shared and not owned, so the destructor frees only the matrices that
    // SetSkeleton allocates for it.
    if (loadMode != 1 && m_bodyClass != -1) {
        if (CMesh* skeleton = GetSharedMesh(m_bodyClass)) SetSkeleton(skeleton);
    }
    // Cloth is only requested here. SetUpCloth runs from UpdateLoadState once the parts are ready,
    // and clears this flag.
    if (withCloth != 0) m_flags |= kFlagClothPending;
    m_loadMode = loadMode;

    if (m_info != nullptr)
        AddModelParts(m_info, loadMode, 0x80000000u);
    else
        AddDrawObject(m_modelKey, colourWord, loadMode, 2, 0x80000000u);
    std::memcpy(m_costumeA, GetModelKey(m_modelKey, m_info), 32);

    if (hostessEntry != nullptr) {
        const int32_t h = m_hostess;
        uint8_t k[32];
        if (const char* hair = GetHostessHairName(h, hostessEntry->hair))
            AddDrawObject(MakeNameKey(k, hair), 0, loadMode, 4, 0xFFFFFFFFu);
        // A dress is added only when the info brings no second part of its own, which would
        // otherwise be worn together with it.
        if (m_info == nullptr || m_info->GetSecondPart() == nullptr) {
            if (const char* dress = GetHostessDressName(h, hostessEntry->dress)) {
                AddDrawObject(MakeNameKey(k, dress), hostessEntry->dressColour, loadMode, 3, 0xFFFFFFFFu);
                // The dress key must be saved before the accessory below reuses the same buffer.
                // The cloth set-up reads it as the second costume.
                std::memcpy(m_costumeB, k, 32);
            }
            if ((m_flags & kFlagHostessDress) != 0)
                AddDrawObject(MakeNameKey(k, "c_ct_cd_accessory"), 0, loadMode, 0, 0xFFFFFFFFu);
        }
    }

    // Only a name longer than the ending itself counts. Numbered parts of such a model get all
    // mask bits, others just the top one.
    const bool yukata = std::strlen(modelName) > 6 && EndsWith(modelName, "yukata");
    AddNumberedParts(m_costumeA, colourWord, loadMode, yukata ? 0xFFFFFFFFu : 0x80000000u);

    m_face = HumanFaceState();
    m_face.Reset();
    AcquireFaceSpecialPack();
    AddStoryPart();
    vqd::heap_pop_category();
}

HumanAfterImageDraw g_HumanAfterImageDraw = nullptr;

void CHumanDraw::DrawAfterImage(float opacity) {
    if (g_HumanAfterImageDraw != nullptr) g_HumanAfterImageDraw(this, opacity);
}

CHumanDraw::~CHumanDraw() {
    // The frame's load selection may still name this draw; the next LoadSelected must not reach it.
    ForgetForLoad(this);
    // Skinning jobs still running read the bone matrices and write the palettes freed below.
    FinishSkinJobs();
    // The trails read the palette and bone data: they go first.
    DeleteAfterImage();
    // The cloth reads the bone matrices and part palettes freed below.
    DestroyCloth();
    // Id 0 means that none was acquired, so there is nothing to give back.
    if (m_registryId != 0)
        if (HumanDrawRegistry* r = HumanDrawRegistry::Get()) r->Release(m_registryId);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    while (human_draw::CDrawObject* o = m_first) {
        // The head moves on before the part is deleted, so m_first does not point at freed memory
        // while Release runs.
        m_first = o->next;
        o->Release();
        delete o;
    }
    m_last = nullptr;
    m_objectCount = 0;
    vqd::heap_free(m_boneMatrices);
    m_boneMatrices = nullptr;
    vqd::heap_free(m_paletteStore);
    m_paletteStore = nullptr;
    vqd::heap_free(m_dressColours);
    m_dressColours = nullptr;
    vqd::heap_free(m_screenRect);
    m_screenRect = nullptr;
    ReleaseFacePack();
    vqd::heap_pop_category();
}

// Appends one part to the tail of the list and returns it, or returns null and leaves the list
// unchanged when the key is no known element. List order matters: GetMainModel takes the first
// part that has a mesh.
human_draw::CDrawObject* CHumanDraw::AddDrawObject(const uint8_t key[32], uint32_t colourWord, int32_t loadMode,
                                                   int32_t partKind, uint32_t partMask) {
    // The first part to give a non-zero body type settles it, except that a part of kind 3
    // replaces it each time.
    if (partKind == 3 || m_bodyType == 0) {
        char name[31];
        human_draw_build::KeyText(key, name);
        m_bodyType = GetBodyType(name);
    }
    // The colour word packs two pairs: bytes 0 and 2 hold colour and variation for most kinds,
    // bytes 1 and 3 for kind 4. From 0x04030201, kind 4 reads colour 2 and variation 4, another
    // kind colour 1 and variation 3.
    int32_t c = int32_t(partKind == 4 ? (colourWord >> 8) & 0xFF : colourWord & 0xFF);
    int32_t n = 1, b = 0;
    if (!LookupElement(key, &n, &b)) return nullptr;
    if (!IsColourIndexValid(c, n, b)) c = 0;
    const int32_t variation = int32_t(partKind == 4 ? (colourWord >> 24) & 0xFF : (colourWord >> 16) & 0xFF);
    human_draw::CDrawObject* o = human_draw::CDrawObject::Create(
        partKind, key, static_cast<CHumanMesh*>(nullptr), c, n + b, variation, loadMode, partMask);
    m_hasPartList = true;
    o->prev = m_last;
    if (m_last != nullptr)
        m_last->next = o;
    else
        m_first = o;
    m_last = o;
    ++m_objectCount;
    // A new part is not loaded yet, so a draw that was already ready must go through
    // UpdateLoadState again.
    m_state = 0;
    return o;
}

void CHumanDraw::AddModelParts(const human_draw::CHumanInfo* info, int32_t loadMode, uint32_t partMask) {
    if (info == nullptr) return;
    const uint32_t colourWord = info->GetColourWord();
    const uint8_t* first = info->GetFirstPart();
    const uint8_t* second = info->GetSecondPart();
    if (first != nullptr) AddDrawObject(first, colourWord, loadMode, GetPartKind(first), partMask);
    if (second != nullptr) AddDrawObject(second, colourWord, loadMode, GetPartKind(second), partMask);
    // An info that names neither part is itself the part, with its own key and kind.
    if (first == nullptr && second == nullptr) AddDrawObject(info->nameKey, colourWord, loadMode, info->GetPartKind(), partMask);
}

void CHumanDraw::AddNumberedParts(const uint8_t key[32], uint32_t colourWord, int32_t loadMode, uint32_t partMask) {
    using namespace human_draw_build;
    char name[31];
    KeyText(key, name);
    if (std::strstr(name, "_nocloth") != nullptr) return;
    const size_t len = std::strlen(name);
    // The ending is cut before the part names are built, so "c_ft_x_up" looks for "b0_c_ft_x",
    // "b1_c_ft_x" and so on. The length test guarantees that the letters read at 2 and 3 exist.
    if (len > 4 && name[2] == 'f' && name[3] == 't' && (EndsWith(name, "_up") || EndsWith(name, "_mm"))) {
        const bool up = EndsWith(name, "_up");
        char shortName[31];
        std::memcpy(shortName, name, len - 3);
        shortName[len - 3] = 0;
        // Three hostess faces keep their longer name: the first with "_up", the others with either ending.
        int32_t fixed = -1;
        for (int32_t i = 0; i < 3; ++i)
            if (std::strcmp(shortName, GetHostessFaceName(7 + i)) == 0) fixed = i;
        const bool keepLong = fixed >= 0 && (up || fixed != 0);
        if (!keepLong) std::memcpy(name, shortName, len - 2);
    } else {
        // Two models of one story character share the numbered parts of a third.
        static const char* const kPairs[3][2] = {{"c_cm_sekimon_kt", "c_cm_sekimon"},
                                                 {"c_am_sekimon_kt", "c_am_sekimon"},
                                                 {"c_am_minegawa_185_mohuku", "c_am_minegawa_mohuku"}};
        // Each replacement is shorter than the name it overwrites, so the copy fits the 31-byte
        // buffer; a new pair must keep to that buffer too.
        for (const auto& p : kPairs)
            if (std::strcmp(name, p[0]) == 0) std::strcpy(name, p[1]);
    }
    // The numbers must run from 0 without a gap, since the first missing element ends the search:
    // with b0 and b2 present, only b0 is added.
    for (int32_t n = 0; n <= 9; ++n) {
        char part[48];
        std::snprintf(part, sizeof part, "b%d_%s", n, name);
        uint8_t k[32];
        MakeNameKey(k, part);
        if (FindElement(k) == nullptr) break;
        AddDrawObject(k, colourWord, loadMode, 5, partMask);
    }
}

// Reads m_info, so it must follow the final model lookup. Its mask 0x40000000 shares no bit with
// the 0x80000000 of the model's own parts, so a mask can select one without the other.
void CHumanDraw::AddStoryPart() {
    const CMission* mission = GetCurrentMission();
    if (mission == nullptr || mission->m_number != 304 || !IsProtagonistKind(m_info)) return;
    uint8_t k[32];
    MakeNameKey(k, "c_cm_minegawa_afro");
    if (const human_draw::CHumanInfo* afro = human_draw::CHumanInfo::FindByName(k))
        AddModelParts(afro, 0, 0x40000000u);
    else
        AddDrawObject(k, 0, 0, GetPartKind(k), 0x40000000u);
}

// The result points into the info or is the caller's own key, so the constructor copies it instead
// of keeping the pointer.
const uint8_t* CHumanDraw::GetModelKey(const uint8_t* defaultKey, const human_draw::CHumanInfo* info) {
    if (info != nullptr) {
        if (const uint8_t* k = info->GetFirstPart()) return k;
        if (const uint8_t* k = info->GetSecondPart()) return k;
    }
    return defaultKey;
}

void CHumanDraw::AllocateBoneMatrices(uint32_t count) {
    // An unchanged count keeps the matrices and the pose in them; only a new count starts again
    // from identity.
    if (m_boneMatrices != nullptr && count == m_boneCount) return;
    vqd::heap_free(m_boneMatrices);
    m_boneMatrices = nullptr;
    m_boneCount = count;
    if (count == 0) return;
    m_boneMatrices = static_cast<float (*)[16]>(
        vqd::heap_alloc_aligned_tagged(sizeof(float[16]) * count, 64, human_draw_build::kSource, __LINE__));
    // The count goes back to 0 with the pointer, so that a non-zero m_boneCount always has
    // matrices behind it.
    if (m_boneMatrices == nullptr) {
        m_boneCount = 0;
        return;
    }
    // In a 4x4 matrix stored as 16 floats, the indices divisible by 5 (0, 5, 10, 15) are the
    // diagonal.
    for (uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 16; ++k) m_boneMatrices[i][k] = k % 5 == 0 ? 1.0f : 0.0f;
}

// Shadow bones found under neither name become -1. A null mesh frees the matrices and sets all
// eleven slots to -1.
void CHumanDraw::SetSkeleton(CMesh* mesh) {
    m_skeleton = mesh;
    AllocateBoneMatrices(mesh != nullptr && mesh->model != nullptr ? mesh->model->bone_count : 0);
    for (int32_t row = 0; row < 11; ++row) {
        int32_t b = human_draw_build::BoneIndex(mesh, human_draw_build::kShadowBones[row][0]);
        if (b < 0) b = human_draw_build::BoneIndex(mesh, human_draw_build::kShadowBones[row][1]);
        m_shadowBones[row] = b;
    }
    FindFaceBones(mesh);
}

// A bone the mesh lacks leaves the earlier index in place, unlike the shadow bones, which are
// overwritten with -1.
void CHumanDraw::FindFaceBones(const CMesh* mesh) {
    const int32_t face = human_draw_build::BoneIndex(mesh, "face");
    const int32_t r = human_draw_build::BoneIndex(mesh, "_eye_r");
    const int32_t l = human_draw_build::BoneIndex(mesh, "_eye_l");
    if (face >= 0) m_faceBone = face;
    if (r >= 0) m_eyeBoneR = r;
    if (l >= 0) m_eyeBoneL = l;
}

// Parts without a mesh are skipped, so the answer can be null at first and can change while parts
// are still loading.
CHumanMesh* CHumanDraw::GetMainModel() const {
    for (human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next)
        if (CHumanMesh* mesh = o->Mesh()) return mesh;
    return nullptr;
}

void CHumanDraw::GrowBounds(const float sphere[4]) {
    float root[3] = {0, 0, 0};
    if (m_skeleton != nullptr && m_skeleton->model != nullptr && m_skeleton->model->node_count != 0)
        for (int i = 0; i < 3; ++i) root[i] = m_skeleton->model->nodes[0].vectors[0][i];
    const float dx = sphere[0] - root[0], dy = sphere[1] - root[1], dz = sphere[2] - root[2];
    // Distance from the root plus the sphere's radius reaches its farthest point. With the root at
    // the origin, a sphere at (3, 4, 0) of radius 2 needs 5 + 2 = 7. Only the radius is changed
    // here, and it only grows.
    const float r = std::sqrt(dx * dx + dy * dy + dz * dz) + sphere[3];
    if (r > m_bounds[3]) m_bounds[3] = r;
}

void CHumanDraw::UpdateDrawObjects(CHumanDraw* draw) {
    if (draw == nullptr) return;
    for (human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next) o->StartLoad(draw->m_loadMode);
}

// The draw is as far as its least advanced part: one part at state 1 holds it at 1 while others
// are further on. With no parts in the list it counts as ready at once.
int32_t CHumanDraw::UpdateLoadState(CHumanDraw* draw) {
    if (draw == nullptr) return 0;
    if (draw->m_state == kReady || !draw->m_hasPartList) return draw->m_state;
    int32_t lowest = kReady;
    for (human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next) {
        // Bounded: a part moves through at most four states.
        for (int step = 0; step < 4 && o->StepLoad(draw); ++step) {
        }
        if (o->loadState < lowest) lowest = o->loadState;
    }
    if (lowest != draw->m_state) {
        // Cloth is built before the ready state is stored, since it needs the parts' meshes and
        // bones. If parts added later bring the draw to ready a second time, the cleared pending
        // flag keeps the cloth from being built again.
        if (lowest == kReady) SetUpCloth(draw);
        draw->m_state = lowest;
    }
    return lowest;
}


