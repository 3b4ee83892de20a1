// The cloth factory, the per-model set-up lists with their start-up tables, and the per-model adjustments
// of hair-family cloth.
#include <cstring>
#include <memory>
#include <new>

#include "src/action/action_manager.h"
#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "src/cloth_mesh/cloth_mesh.h"
#include "src/cloth_obj_mesh.h"
#include "src/fighter/name_key.h"

namespace {
namespace cloth_setup_impl {

// ---- bone-name lists

enum ListId : uint8_t {
    // The enumerators are row numbers into kNameLists and into the key block built from it, so the
    // two lists must keep the same order. A new list goes before kListCount and at the same
    // position in kNameLists, otherwise every later id picks the wrong bones.
    kBreast1R, kBreast1L, kBreast2R, kBreast2L,
    kEarringL, kEarringR, kEarL, kEarR,
    kBackHair2, kBackHairL, kBackHairR,
    kCentre4, kCentre3, kCentreRoot, kCentreN,
    kRight4, kRight5, kRight3, kRight3b, kRightN,
    kLeft4, kLeft5, kLeft2, kLeft3, kLeftN,
    kSideR2, kSideL2, kSideL4, kSideR4,
    kTuftD, kTuftU,
    kNecktie, kScarf,
    kSodeL, kSodeR, kSusoL, kSusoR,
    kListCount
};

// Only the first count names are read, and the rest stay null. The limit of eight matches the
// second dimension of KeyLists, so a longer chain needs both raised.
struct NameList {
    const char* names[8];
    uint8_t count;
};

constexpr NameList kNameLists[kListCount] = {
    {{"breast1_r_n"}, 1}, {{"breast1_l_n"}, 1}, {{"breast2_r_n"}, 1}, {{"breast2_l_n"}, 1},
    {{"earring_l", "earring_l_n"}, 2}, {{"earring_r", "earring_r_n"}, 2},
    {{"left_ear2", "left_ear"}, 2}, {{"right_ear2", "right_ear"}, 2},
    {{"hair1_b", "hair2_b"}, 2}, {{"hair1_bl", "hair2_bl", "hair3_bl"}, 3}, {{"hair1_br", "hair2_br", "hair3_br"}, 3},
    {{"hair1", "hair2", "hair3", "hair4"}, 4}, {{"hair1", "hair2", "hair3"}, 3},
    {{"hair", "hair1", "hair2", "hair3"}, 4}, {{"hair1_c_n", "hair2_c_n", "hair3_c_n"}, 3},
    {{"hair1_r", "hair2_r", "hair3_r", "hair4_r"}, 4}, {{"hair1_r", "hair2_r", "hair3_r", "hair4_r", "hair5_r"}, 5},
    {{"hair1_r", "hair2_r", "hair3_r"}, 3}, {{"hair1_r2", "hair2_r2", "hair3_r2"}, 3},
    {{"hair_r1_n", "hair_r2_n", "hair_r3_n"}, 3},
    {{"hair1_l", "hair2_l", "hair3_l", "hair4_l"}, 4}, {{"hair1_l", "hair2_l", "hair3_l", "hair4_l", "hair5_l"}, 5},
    {{"hair1_l", "hair2_l"}, 2}, {{"hair1_l", "hair2_l", "hair3_l"}, 3}, {{"hair_l1_n", "hair_l2_n", "hair_l3_n"}, 3},
    {{"hair1_sr", "hair2_sr"}, 2}, {{"hair1_sl", "hair2_sl"}, 2},
    {{"hair1_sl", "hair2_sl", "hair3_sl", "hair4_sl"}, 4}, {{"hair1_sr", "hair2_sr", "hair3_sr", "hair4_sr"}, 4},
    {{"hair_dfl", "hair_dfl_n"}, 2}, {{"hair_ufl", "hair_ufl_n"}, 2},
    {{"necktie1_n", "necktie2_n", "necktie3_n"}, 3}, {{"scarf1_n", "scarf2_n", "scarf3_n"}, 3},
    {{"z_sode_l1", "z_sode_l2"}, 2}, {{"z_sode_r1", "z_sode_r2"}, 2},
    {{"z_suso_l2", "z_suso_l1"}, 2}, {{"z_suso_r2", "z_suso_r1"}, 2},
};

// The keys of one list lie next to each other, which lets a set-up record refer to a whole chain
// by one pointer and a count. Slots past a list's count stay zero because the block is
// value-initialised.
struct KeyLists {
    uint8_t keys[kListCount][8][32];
};

// Built once on first use; the records point into it for the rest of the run.
const KeyLists& Keys() {
    // The block is allocated and never freed, so the boneKeys pointers stored in records cannot
    // dangle, even during shutdown. The static initialiser also makes the first call safe from
    // several threads.
    static const KeyLists* lists = [] {
        auto* k = new KeyLists{};
        for (uint32_t l = 0; l < kListCount; ++l)
            for (uint32_t b = 0; b < kNameLists[l].count; ++b) MakeNameKey(k->keys[l][b], kNameLists[l].names[b]);
        return k;
    }();
    return *lists;
}

// ---- collider tables (content authored with the character models)

constexpr ClothCapsuleDef kHeadColliders[] = {
    {13, 13, 0.12f, {0, 0.05f, 0.01f, 1}, {0, 0.05f, 0.01f, 1}, -1},
    {3, 13, 0.10f, {0, 0, 0, 1}, {0, -0.05f, 0, 1}, -1},
    {10, 11, 0.075f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
    {14, 15, 0.075f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
};
constexpr ClothCapsuleDef kLongHairColliders[] = {
    {13, 13, 0.15f, {0, 0.05f, 0.01f, 1}, {0, 0.05f, 0.01f, 1}, -1},
    {2, 3, 0.16f, {0, 0, -0.02f, 1}, {0, 0, -0.02f, 1}, -1},
    {3, 13, 0.12f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
};
constexpr ClothCapsuleDef kBreastColliders[] = {
    {107, 109, 0.05f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
    {10, 11, 0.06f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
    {14, 15, 0.06f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
};
// The second value is the number of entries in the array beside it and is written by hand, so it
// has to change together with the array.
constexpr ClothColliderTable kHeadTable = {kHeadColliders, 4};
constexpr ClothColliderTable kLongHairTable = {kLongHairColliders, 3};
constexpr ClothColliderTable kBreastTable = {kBreastColliders, 3};

// ---- set-up rows

struct RecordDef {
    // Index into kCreators; it also decides whether the kAdjustments rows apply to the object.
    uint32_t kind;
    uint8_t variant;
    ListId list;
    // Name of the bone the strand hangs from, turned into rootKey by MakeRecord.
    const char* root;
};

// One model and part pair with its cloth records. Only the first count records are meaningful; the
// others are zero-filled and would read as kind 0 with the first bone list.
struct SetupRow {
    const char* model;
    const char* part;  // null: the model itself (empty part name)
    RecordDef records[6];
    uint8_t count;
};

// The per-character rows are content authored with the character models.
constexpr SetupRow kSetupRows[] = {
    {"c_cw_hostess01", nullptr, {{6, 0, kCentre3, "face"}, {13, 0, kEarringL, "face"}, {13, 101, kEarringR, "face"}}, 3},
    {"c_cw_story_female", nullptr,
     {{7, 0, kCentre4, "face"}, {14, 0, kRight4, "face"}, {14, 101, kLeft4, "face"}}, 3},
    {"c_cm_story_male", nullptr, {{9, 0, kNecktie, "mune_n"}}, 1},
    {"c_cc_child_a", nullptr, {{8, 8, kBackHair2, "face"}, {6, 4, kSideR2, "face"}, {6, 104, kSideL2, "face"}}, 3},
    {"c_cc_child_a", "c_cc_child_a_hat", {{9, 0, kScarf, "mune_n"}}, 1},
};

// Tuning for one model's hair-family cloth, applied over what the constructor set. The table is
// used whatever the negative fields say.
struct Adjustment {
    const char* model;
    const ClothColliderTable* table;
    float animWeight;   // < 0: unchanged
    float windFollow;   // < 0: unchanged
    float friction;     // < 0: unchanged
    bool loose;         // while the action manager's frame state is 1 or less: free hair, two sub-steps
};

// A negative value keeps the constructor's setting: "c_cc_child_a" gets animation weight 0.1 and
// wind follow 0.03 but keeps its friction.
constexpr Adjustment kAdjustments[] = {
    {"c_cw_hostess01", &kLongHairTable, 0.2f, 0.03f, -1.0f, false},
    {"c_cw_story_female", &kLongHairTable, 0.24f, -1.0f, 0.2f, true},
    {"c_cm_story_male", &kHeadTable, 0.1f, -1.0f, -1.0f, false},
    {"c_cc_child_a", &kHeadTable, 0.1f, 0.03f, -1.0f, false},
};
constexpr int32_t kLooseFrameStateMax = 1;
constexpr float kLooseFriction = 0.01f;
constexpr int32_t kLooseSubSteps = 2;

// Kinds that take the per-model adjustments. Neckties and scarves (kind 9) and earrings (kind 13)
// count as hair here, so a model's row changes them as well.
bool HairFamily(uint32_t kind) { return kind == 6 || kind == 7 || kind == 8 || kind == 9 || kind == 13 || kind == 14; }

using Creator = CClothObjChara* (*)(const ClothObjSetup&);
// One plain function per class, so that the creators fit in a constant table. A failed allocation
// gives null instead of throwing, and CreateClothObject passes that null on.
template <class T>
CClothObjChara* Create(const ClothObjSetup& s) {
    return new (std::nothrow) T(s);
}
// Indexed by record kind, so positions matter. A null entry marks a kind that CreateClothObject
// refuses.
constexpr Creator kCreators[15] = {
    Create<CClothObjBone>,            // 0
    nullptr, nullptr,                 // 1, 2
    Create<CClothObjBoneSode>,        // 3
    nullptr,                          // 4: the split-skirt hem is built only as a hem panel's base
    Create<CClothObjBoneSuso2X2>,     // 5
    Create<CClothObjBoneHair>,        // 6
    Create<CClothObjBoneHairFront>,   // 7
    Create<CClothObjBoneHairBack>,    // 8
    Create<CClothObjBoneSkarf>,       // 9
    nullptr,                          // 10
    Create<CClothObjBoneBreastFulc>,  // 11
    Create<CClothObjBoneBreastTip>,   // 12
    Create<CClothObjBoneEaring>,      // 13
    Create<CClothObjBoneHairAdd>,     // 14
};

// Null never matches, not even another null, so a model without a name finds no row. The
// comparison is case-sensitive.
bool NameIs(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Fills a record for a single strand. It starts from a cleared record, so fields not set here hold
// their defaults.
void MakeRecord(ClothObjSetup* r, uint32_t kind, uint8_t variant, ListId list, const char* root, uint8_t outputs,
                uint16_t nodes) {
    *r = ClothObjSetup{};
    r->param.kind = kind;
    r->param.variant = variant;
    r->param.strands = 1;
    r->param.nodes = nodes;
    const bool breast = kind == 11 || kind == 12;
    // Breast records leave the spacing at zero; the other kinds start from 0.07 between nodes.
    r->param.alongSpacing = breast ? 0.0f : 0.07f;
    r->param.crossSpacing = 0.0f;
    MakeNameKey(r->rootKey, root);
    // Points into the shared key block instead of copying, which is why that block has to outlive
    // every record.
    r->boneKeys = Keys().keys[list];
    r->boneCount = kNameLists[list].count;
    r->outputCount = outputs;
}

}  // namespace cloth_setup_impl
}  // namespace

// Turns a model and part name into the records to build. An unknown pair gives an empty list,
// which callers treat as no cloth.
void BuildSetupList(ClothSetupList* list, const char* modelName, const char* partName) {
    using namespace cloth_setup_impl;
    *list = ClothSetupList{};
    MakeNameKey(list->nameKey, modelName);
    const bool emptyPart = partName == nullptr || partName[0] == 0;
    // The length is tested first so that the fourth character exists. This branch returns early,
    // so such a model never reaches kSetupRows unless a part is named.
    if (modelName != nullptr && std::strlen(modelName) >= 4 && modelName[3] == 't' && emptyPart) {
        // The tips (kind 12) are rooted at the bones that the first two records (kind 11) move.
        const struct {
            uint32_t kind;
            ListId list;
            const char* root;
        } breast[4] = {{11, kBreast1R, "mune_n"}, {11, kBreast1L, "mune_n"}, {12, kBreast2R, "breast1_r_n"},
                       {12, kBreast2L, "breast1_l_n"}};
        for (const auto& b : breast) MakeRecord(&list->records[list->count++], b.kind, 0, b.list, b.root, 1, 2);
        return;
    }
    for (const SetupRow& row : kSetupRows) {
        // The search goes on past a row of the right model with the wrong part: "c_cc_child_a"
        // with its hat part skips the first child row and takes the scarf row.
        if (!NameIs(row.model, modelName)) continue;
        // A row without a part name is the model's own cloth; a row with one belongs to that costume part.
        if (row.part == nullptr ? !emptyPart : !NameIs(row.part, partName)) continue;
        // Bounded by the row and by the list's capacity; records beyond the capacity are dropped.
        for (uint32_t i = 0; i < row.count && list->count < kClothSetupListCapacity; ++i) {
            const RecordDef& d = row.records[i];
            const uint8_t bones = kNameLists[d.list].count;
            // Earrings drive two bones through one output on a strand of two nodes.
            const bool earring = d.kind == 13;
            // Apart from earrings, a chain has one output per bone and one node more than bones:
            // kCentre3 has three bones, so it gets three outputs and four nodes.
            MakeRecord(&list->records[list->count++], d.kind, d.variant, d.list, d.root, earring ? 1 : bones,
                       uint16_t(earring ? 2 : bones + 1));
        }
        return;
    }
}

// Builds one bone cloth from its record, then applies the model's tuning and colliders. The caller
// owns the result until it is put into a set; null means an unsupported kind or a failed
// allocation.
CClothObjChara* CreateClothObject(CClothHuman* set, const ClothObjSetup& record, const char* modelName,
                                  const char* /*partName*/) {
    using namespace cloth_setup_impl;
    // The range test has to come before the table look-up, since kind is used directly as the
    // index.
    if (record.param.kind >= 15 || kCreators[record.param.kind] == nullptr) return nullptr;
    CClothObjChara* o = kCreators[record.param.kind](record);
    if (o == nullptr) return nullptr;
    // Stays null for kinds outside the hair family other than 12, and for hair of a model without
    // an adjustment row.
    const ClothColliderTable* table = nullptr;
    if (HairFamily(record.param.kind)) {
        for (const Adjustment& a : kAdjustments) {
            if (!NameIs(a.model, modelName)) continue;
            table = a.table;
            // The default is written along with the current value so that both agree from the
            // start.
            if (a.animWeight >= 0.0f) o->m_animWeight = o->m_animWeightDefault = a.animWeight;
            if (a.windFollow >= 0.0f) o->m_windFollow = o->m_windFollowDefault = a.windFollow;
            if (a.friction >= 0.0f) o->m_friction = a.friction;
            // Runs after the row's own values and replaces them: for "c_cw_story_female", weight
            // 0.24 becomes 0 and friction 0.2 becomes 0.01. The state is read once, at creation,
            // so a later change of frame state does not alter this object.
            if (a.loose && g_pActionManager != nullptr && g_pActionManager->m_frameState <= kLooseFrameStateMax) {
                o->m_animWeight = o->m_animWeightDefault = 0.0f;
                o->m_friction = kLooseFriction;
                o->m_subSteps = o->m_subStepsDefault = kLooseSubSteps;
            }
            break;
        }
    } else if (record.param.kind == 12) {
        table = &kBreastTable;
    }
    int32_t bodyType = 0, category = 0;
    ClothBodyTypeFromName(modelName, &bodyType, &category);
    o->SetupColliders(table, category, bodyType, modelName);
    o->m_set = set;
    return o;
}

// ---------------------------------------------------------------- mesh cloth and costume parts

namespace {
namespace cloth_setup_mesh {

constexpr ClothCapsuleDef kMeshColliders[] = {
    {2, 3, 0.16f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
    {4, 5, 0.10f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
    {7, 8, 0.10f, {0, 0, 0, 1}, {0, 0, 0, 1}, -1},
};
constexpr ClothColliderTable kMeshTable = {kMeshColliders, 3};

// Selects the class MakeMesh builds; kPlain is the fallback for unlisted types.
enum MeshClass : uint8_t { kPlain, kCyl, kSuit, kSuitSekimon, kCoatTorigai, kSkirt, kSkirtChara };

// Ties a model name to a cloth class. A matching row takes precedence over the buffer's type
// number.
struct MeshRow {
    const char* model;
    MeshClass cls;
    uint8_t variant;
    float animWeight;  // < 0: unchanged
};

// The protagonists' suits and coats; further costume rows are content authored with the models.
constexpr MeshRow kMeshRows[] = {
    {"c_cm_hodan", kSuit, 5, 0.1f},
    {"c_cm_sekimon", kSuitSekimon, 0, -1.0f},
    {"c_cm_sekimon_narikin", kSuitSekimon, 0, -1.0f},
    {"c_cm_sekimon_mohuku", kSuitSekimon, 0, -1.0f},
    {"c_cm_torigai", kCoatTorigai, 0, -1.0f},
};

// The protagonists' base part models, whose first cloth (the suit or coat) drives their bones.
constexpr const char* kBasePartModels[] = {"B0_c_cm_hodan", "B0_c_cm_sekimon", "B0_c_cm_sekimon_narikin",
                                           "B0_c_cm_sekimon_mohuku", "B0_c_cm_torigai"};

// Takes the mesh by value, so it is released on return if the allocation fails and otherwise
// belongs to the new object.
CClothObjMesh* MakeMesh(MeshClass cls, const ClothSimParam& p, std::unique_ptr<cloth_mesh::Mesh> mesh) {
    switch (cls) {
        case kCyl: return new (std::nothrow) CClothObjMeshCyl(p, std::move(mesh));
        case kSuit: return new (std::nothrow) CClothObjMeshSuit(p, std::move(mesh));
        case kSuitSekimon: return new (std::nothrow) CClothObjMeshSuitSekimon(p, std::move(mesh));
        case kCoatTorigai: return new (std::nothrow) CClothObjMeshCoatTorigai(p, std::move(mesh));
        case kSkirt: return new (std::nothrow) CClothObjMeshSkirt(p, std::move(mesh));
        case kSkirtChara: return new (std::nothrow) CClothObjMeshSkirtChara(p, std::move(mesh));
        default: return new (std::nothrow) CClothObjMesh(p, std::move(mesh));
    }
}

}  // namespace cloth_setup_mesh
}  // namespace

CClothObjMesh* SetupMeshCloth(CClothHuman* set, ClothModel* model, const void* buffer, size_t size,
                              uint32_t typeNumber, const char* modelName) {
    using namespace cloth_setup_mesh;
    auto mesh = std::make_unique<cloth_mesh::Mesh>();
    // Without a model there is no skeleton to check against, so the format's own maximum is used
    // as the bone limit.
    const uint32_t bones = model != nullptr ? model->boneCount : cloth_mesh::kMaxSkinBones;
    if (cloth_mesh::Load(mesh.get(), buffer, size, bones) != cloth_mesh::kLoadOk) return nullptr;
    // Has to be read before the mesh is moved into the object below.
    ClothSimParam p = CClothObjMesh::ParamFor(*mesh);
    MeshClass cls = kPlain;
    const ClothColliderTable* table = nullptr;
    float weight = -1.0f;
    bool named = false;
    for (const MeshRow& row : kMeshRows) {
        if (!cloth_setup_impl::NameIs(row.model, modelName)) continue;
        cls = row.cls;
        p.variant = row.variant;
        weight = row.animWeight;
        table = &kMeshTable;
        named = true;
        break;
    }
    // Type numbers count only for models without a row. Type 11 gives the same class and variant
    // as the "c_cm_hodan" row, but leaves the animation weight unchanged.
    if (!named) {
        switch (typeNumber) {
            case 10: case 20: cls = kCyl; break;
            case 11: cls = kSuit; p.variant = 5; break;
            case 21: cls = kSkirt; break;
            case 22: cls = kSkirtChara; break;
            default: cls = kPlain; break;
        }
        // Plain cloth chosen by type number goes without this collider table.
        if (cls != kPlain) table = &kMeshTable;
    }
    CClothObjMesh* o = MakeMesh(cls, p, std::move(mesh));
    if (o == nullptr) return nullptr;
    // An object that ends up with no nodes is useless to the set, so it is deleted, together with
    // the mesh it owns.
    if (o->NodeCount() == 0) {
        delete o;
        return nullptr;
    }
    if (weight >= 0.0f) o->m_animWeight = o->m_animWeightDefault = weight;
    o->m_set = set;
    int32_t bodyType = 0, category = 0;
    ClothBodyTypeFromName(modelName, &bodyType, &category);
    o->SetupColliders(table, category, 0, "");
    o->SetUserValue(typeNumber);
    return o;
}

// Handles a part model in one of three ways: a base part is linked to the suit, addOnly attaches
// the part to existing cloth, and otherwise new bone cloth is built and bound to the part.
void CClothHuman::SetupPartModel(ClothModel* partModel, const char* partModelName, const char* partName,
                                 const char* modelName, int32_t addOnly) {
    using namespace cloth_setup_mesh;
    // Part names arrive as key text (folded to lower case), so the base models compare as name keys.
    bool base = false;
    if (partModelName != nullptr) {
        uint8_t key[32], baseKey[32];
        MakeNameKey(key, partModelName);
        for (const char* name : kBasePartModels)
            base = base || CompareNameKeys(MakeNameKey(baseKey, name), key) == 0;
    }
    if (base) {
        // Only the first object is looked at, so the suit or coat must already be at the front of
        // the set. If another class is there, the cast gives null and nothing is linked; either
        // way a base part gets no bone cloth.
        if (m_count != 0)
            if (auto* suit = dynamic_cast<CClothObjMeshSuit*>(m_objects[0])) suit->Link(partModel);
        return;
    }
    ClothSetupList list;
    BuildSetupList(&list, modelName, partName);
    // Runs from the last record because each object goes in through InsertFront: records 0, 1, 2
    // are inserted as 2, 1, 0 and so end in list order. Counting down to 1 and indexing with i - 1
    // keeps the unsigned counter from wrapping.
    for (uint32_t i = list.count; i > 0; --i) {
        const ClothObjSetup& record = list.records[i - 1];
        if (addOnly != 0) {
            // Looks the object up by kind and list position, so the names must give the same list
            // as when the cloth was built. Records without a matching object are skipped.
            if (CClothObjChara* o = GetCloth(int32_t(record.param.kind), int32_t(i - 1))) o->AddTargetModel(partModel);
            continue;
        }
        // A full set admits nothing more: no object (and no colliders) is built for it.
        if (m_count >= kClothSetCapacity) break;
        CClothObjChara* o = CreateClothObject(this, record, modelName, partName);
        if (o == nullptr) continue;
        // The set has not taken the object when insertion fails, so it is still owned here and
        // must be deleted.
        if (!InsertFront(o)) {
            delete o;
            continue;
        }
        // Done only after the insertion succeeded, so a rejected object is never bound to the part
        // model.
        o->BindSkeleton(partModel);
        o->AddTargetModel(partModel);
    }
}
