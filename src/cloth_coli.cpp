/*
 * Turns a collider table into the capsule set of a cloth object, translating the table's bone ids
 * to the skeleton in use. ClothBodyTypeFromName derives a body type and a category from the model
 * name, and ClothRemapBoneId uses those two values to pick a compile-time table or leave the id
 * alone. SetupColliders copies each definition into a new CClothColiCap and hands it to the object
 * only once the whole set is built.
 */
#include "src/cloth_coli.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/cloth_obj.h"
#include "src/hact/hact_manager.h"

namespace {
namespace cloth_coli_impl {

constexpr int32_t kHActManagerId = 112;
constexpr int32_t kHeatExceptionArchive = 30070;
constexpr float kHeatExceptionRadius = 0.17f;
constexpr float kHeatExceptionWeight = -0.6f;
constexpr int32_t kHeadSphereBone = 13;
// The one story model whose head sphere grows during one heat action; authored with the character content.
constexpr const char* kHeatExceptionModel = "c_ct_story_female";

struct Table {
    uint8_t v[kClothRemapSize];
};

// Appends first to last inclusive and leaves at on the next free slot, so consecutive calls fill
// the table without gaps.
constexpr void Run(Table& t, size_t& at, int first, int last) {
    for (int v = first; v <= last; ++v) t.v[at++] = uint8_t(v);
}

// Both branches write exactly kClothRemapSize entries: 10 from the first run, 15 from mid, 22 and
// 23 from the later runs and 3 single ids, 73 in all. A shorter list would leave zeros at the end.
constexpr Table MakeTable(char body) {
    Table t{};
    size_t at = 0;
    Run(t, at, 0, 9);
    if (body == 's') {
        const uint8_t mid[] = {18, 19, 20, 21, 25, 28, 31, 32, 33, 34, 50, 54, 55, 56, 59};
        for (uint8_t id : mid) t.v[at++] = id;
        Run(t, at, 66, 87);
        Run(t, at, 89, 111);
        t.v[at++] = 113;
        t.v[at++] = 116;
        t.v[at++] = 117;
    } else {
        const uint8_t mid[] = {10, 11, 12, 13, 17, 20, 23, 24, 25, 26, 42, 46, 47, 48, 51};
        for (uint8_t id : mid) t.v[at++] = id;
        Run(t, at, 58, 79);
        Run(t, at, 81, 103);
        t.v[at++] = 105;
        // The standard and 'h' tables differ only in these last two entries, at indices 71 and 72.
        t.v[at++] = body == 'h' ? 108 : 110;
        t.v[at++] = body == 'h' ? 109 : 111;
    }
    return t;
}

constexpr Table kStandard = MakeTable('-');
constexpr Table kBodyH = MakeTable('h');
constexpr Table kBodyS = MakeTable('s');
// Index 25 is the first entry after mid, 47 the first after the 22-id run and 72 the last, so an
// id added or lost earlier shifts them and stops the build.
static_assert(kStandard.v[72] == 111 && kBodyH.v[72] == 109 && kBodyS.v[72] == 117);
static_assert(kStandard.v[25] == 58 && kStandard.v[47] == 81 && kBodyS.v[47] == 89);

}  // namespace cloth_coli_impl
}  // namespace

const uint8_t* ClothRemapTable(int32_t bodyType) {
    using namespace cloth_coli_impl;
    if (bodyType == 2) return kBodyS.v;
    if (bodyType == 3) return kBodyH.v;
    return kStandard.v;
}

void ClothBodyTypeFromName(const char* modelName, int32_t* bodyType, int32_t* category) {
    *bodyType = 0;
    *category = 0;
    // A three-letter name still yields a category. For c_ct_story_female the letters 'c' and 't'
    // give category 0 and body type 1.
    if (modelName == nullptr || std::strlen(modelName) < 4) {
        if (modelName != nullptr && std::strlen(modelName) >= 3) *category = modelName[2] == 'a' ? 1 : 0;
        return;
    }
    *category = modelName[2] == 'a' ? 1 : 0;
    switch (modelName[3]) {
        case 'h': *bodyType = 3; break;
        case 's': *bodyType = 2; break;
        case 't': *bodyType = 1; break;
        default: break;
    }
}

int32_t ClothRemapBoneId(int32_t id, int32_t category, int32_t bodyType) {
    // Only ids below 72 are remapped, with or without the category flag: 72 and the cloth-attached ids
    // (106 and above) name the same thing on every skeleton type.
    const bool remapped = id >= 0 && id < 72;
    if (category != 0) return remapped ? ClothRemapTable(bodyType)[id] : id;
    // Id 25 becomes 58 here but stays 25 for body types 0, 2 and 3. With the category flag set,
    // body type 2 turns it into 66.
    if (bodyType == 1 && remapped) return ClothRemapTable(0)[id];
    return id;
}

CClothColiCap::CClothColiCap(uint32_t count) : m_count(count) {
    if (count == 0) return;
    m_capsules = new (std::nothrow) ClothCapsule[count]();
    m_defs = new (std::nothrow) Def[count]();
    m_states = new (std::nothrow) State[count]();
    // A failed allocation shows only as a zero m_count, which SetupColliders compares with the
    // table's count. Arrays that did succeed are freed by the destructor.
    if (m_capsules == nullptr || m_defs == nullptr || m_states == nullptr) m_count = 0;
}

CClothColiCap::~CClothColiCap() {
    delete[] m_capsules;
    delete[] m_defs;
    delete[] m_states;
}

void CClothObjChara::SetupColliders(const ClothColliderTable* table, int32_t category, int32_t bodyType,
                                    const char* modelName) {
    using namespace cloth_coli_impl;
    if (table == nullptr || table->capsules == nullptr || table->count == 0 || m_secondary != 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    auto* set = new (std::nothrow) CClothColiCap(table->count);
    vqd::heap_pop_category();
    if (set == nullptr) return;
    if (set->m_count != table->count) {
        delete set;
        return;
    }
    bool heatException = false;
    // Checked once per build, so the heat action must already be playing at this moment.
    if (category == 0 && bodyType == 1 && modelName != nullptr && std::strcmp(modelName, kHeatExceptionModel) == 0) {
        auto* hact = dynamic_cast<CActionHActManager*>(GetActionById(kHActManagerId));
        heatException = hact != nullptr && hact->GetPlayingArchiveNo() == kHeatExceptionArchive;
    }
    for (uint32_t i = 0; i < table->count; ++i) {
        const ClothCapsuleDef& d = table->capsules[i];
        CClothColiCap::Def& def = set->m_defs[i];
        def.radius = d.radius;
        std::memcpy(def.startOffset, d.startOffset, sizeof def.startOffset);
        std::memcpy(def.endOffset, d.endOffset, sizeof def.endOffset);
        def.spare = d.spare;
        CClothColiCap::State& st = set->m_states[i];
        st.startBone = ClothRemapBoneId(d.startBone, category, bodyType);
        st.endBone = ClothRemapBoneId(d.endBone, category, bodyType);
        for (int r = 0; r < 8; ++r) {
            std::memset(st.rows[r], 0, sizeof st.rows[r]);
            // The two branches together set the diagonal: rows 0-3 and rows 4-7 each start as an
            // identity matrix.
            if ((r & 3) < 3) st.rows[r][r & 3] = 1.0f;
            else st.rows[r][3] = 1.0f;
        }
        // Compares the table's own ids, not the remapped ones in st.
        if (heatException && d.startBone == kHeadSphereBone && d.endBone == kHeadSphereBone) {
            def.radius = kHeatExceptionRadius;
            m_animWeight = m_animWeightDefault = kHeatExceptionWeight;
        }
    }
    // The old set goes only after every failure exit, so a failed build keeps the previous
    // colliders. A set the object does not own is replaced without being deleted.
    if (m_ownsColliders) delete m_colliders;
    m_colliders = set;
    m_ownsColliders = 1;
}
