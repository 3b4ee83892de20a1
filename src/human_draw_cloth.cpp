// A person's cloth: the cloth set created on first use, its set-up once the person's parts are ready (the
// costume's own cloth, the mesh cloth of the costume sets and the bone cloth of numbered costume parts), the
// skeletons the cloth reads and writes, the owner adapter that gives the set the person's place, and the
// per-frame hooks (preparation after skinning, level of detail, reset, length scale).
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/cloth_human.h"
#include "src/cloth_obj_mesh.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_skin.h"
#include "src/mesh_human.h"

static_assert(sizeof(vqd::gs_name_key) == 32, "bone name keys are read as 32-byte keys");

namespace {
namespace human_draw_cloth {

// The cloth slot of the registered mesh with the name key, as its mesh interface loaded it. Where a cloth
// buffer keeps its type number is not given, so records carry type 0 (the class then follows the model
// name alone).
bool MeshClothRecord(const uint8_t* nameKey, uint32_t index, HumanClothMeshRecord* out) {
    human_draw::CHumanMeshContainer* container = nameKey != nullptr ? HumanMeshContainerFind(nameKey) : nullptr;
    CFileHumanMeshInterface* mesh = container != nullptr ? container->loader : nullptr;
    void* data = mesh != nullptr ? mesh->GetCloth(index) : nullptr;
    if (data == nullptr || out == nullptr) return false;
    out->data = data;
    out->size = mesh->GetClothSize(index);
    out->typeNumber = 0;
    return true;
}

void KeyName(const uint8_t* key, char out[31]) {
    std::memcpy(out, key + 2, 30);
    out[30] = 0;
}
bool HasSuffix(const char* s, const char* tail) {
    const size_t n = std::strlen(s), m = std::strlen(tail);
    return n >= m && std::strcmp(s + n - m, tail) == 0;
}

// The set's view of the person: the human's frame (its motion's world matrix, else its position turned by its
// heading), the motion playing now and the ground under it.
class HumanClothOwner final : public ClothOwner {
public:
    explicit HumanClothOwner(const Human* human) : m_human(human) {}
    void GetWorldMatrix(float out[4][4]) const override {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out[r][c] = r == c ? 1.0f : 0.0f;
        if (m_human != nullptr) m_human->GetWorldMatrix(&out[0][0]);
    }
    // The motion's ground point, else the point under the human's feet.
    bool GetGroundPoint(float out[4]) const override {
        if (m_human == nullptr) return false;
        uint32_t flags = 0;
        if (m_human->m_motion != nullptr && g_HumanMotionServices.groundRecord != nullptr &&
            g_HumanMotionServices.groundRecord(m_human->m_motion, &flags, out))
            return true;
        m_human->GetRootPosition(out);
        return true;
    }
    int32_t GetCurrentMotion() const override {
        if (m_human == nullptr || m_human->m_motion == nullptr || g_HumanMotionServices.currentMotionId == nullptr)
            return -1;
        return g_HumanMotionServices.currentMotionId(m_human->m_motion);
    }

private:
    const Human* m_human;
};

}  // namespace human_draw_cloth
}  // namespace

HumanClothMeshLookup g_HumanClothMeshLookup = human_draw_cloth::MeshClothRecord;

namespace human_draw {

// A cloth skeleton over a mesh's bones: the bone name keys and rest transforms copied out of the model's
// nodes, its inverse bind matrices, and the bone matrices the cloth reads and writes. The cloth works on a
// copy of the draw's bones taken after each skinning: the skinning jobs read the draw's own matrices while
// the cloth runs, so what the cloth writes reaches them (and the palette drawn from them) only once the
// jobs have finished.
struct HumanClothSkeleton {
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ClothModel model;
    std::vector<float> rotation, translation;  // 4 per bone
    std::vector<float> inverseBind;            // 16 per bone
    std::vector<float> bones, taken;           // 16 per bone: the cloth's matrices, and the pose they started from
    uint8_t changed = 0;
    CHumanDraw* draw = nullptr;
    CDrawObject* part = nullptr;  // a part with bones of its own; null: the draw's shared skeleton

    void Attach(CHumanDraw* d, CDrawObject* p) {
        draw = d;
        part = p;
        model.refresh = &HumanClothSkeleton::Refresh;
        model.refreshContext = this;
    }
    // The matrices the draw skins with (the part's own, else the draw's), when they still hold every bone.
    float (*Source() const)[16] {
        if (draw == nullptr) return nullptr;
        if (part != nullptr) return part->bones != nullptr && part->boneCount >= model.boneCount ? part->bones : nullptr;
        return draw->m_boneMatrices != nullptr && draw->m_boneCount >= model.boneCount ? draw->m_boneMatrices : nullptr;
    }
    // After the draw skinned: the cloth starts from this pose. A draw skinned again after the cloth wrote in
    // this same frame (prepared once the cloth frame is over, before any pass applied it) keeps what the cloth
    // wrote over the fresh pose, still marked as written, so that the pass after the skinning applies it.
    // Writes from an earlier frame (the cloth ran while the person was not prepared) were made against an
    // old pose: they are dropped, and the cloth starts from the fresh pose whole.
    void TakePose() {
        float (*source)[16] = Source();
        if (source == nullptr || bones.empty()) return;
        if (changed != 0 && WroteThisFrame()) {
            for (uint32_t i = 0; i < model.boneCount; ++i) {
                float* row = &bones[size_t(i) * 16];
                if (std::memcmp(row, &taken[size_t(i) * 16], sizeof(float[16])) == 0)
                    std::memcpy(row, source[i], sizeof(float[16]));
            }
        } else {
            std::memcpy(bones.data(), source, bones.size() * sizeof(float));
            changed = 0;
        }
        std::memcpy(taken.data(), source, taken.size() * sizeof(float));
    }
    bool WroteThisFrame() const {
        const CClothHuman* set = draw != nullptr ? draw->m_cloth : nullptr;
        return set != nullptr && set->m_ranInFrame != CClothHuman::kNeverRan &&
               set->m_ranInFrame == CClothHuman::s_preparationFrame;
    }
    static void Refresh(void* context) { static_cast<HumanClothSkeleton*>(context)->Apply(); }

    // Skins the listed rows of a palette again: each row depends on its own bone alone.
    static void SkinRows(const vqd::cgs_model* model, float (*palette)[12], const float (*nodes)[16],
                         const float world[16], const std::vector<uint32_t>& rows) {
        for (uint32_t b : rows)
            if (b < model->bone_count)
                vqd::gs_model_palette34_range_base(model, reinterpret_cast<vqd::gs_matrix34*>(palette + b),
                                                   reinterpret_cast<const vqd::gs_matrix44*>(nodes + b), world, b, 1);
    }
    // A part of its own bones takes the skeleton's through its map, as the skinning did; the rows whose bone
    // came out different are skinned again.
    static void RemapPart(CDrawObject* o, const float (*skeleton)[16], uint32_t count, const float world[16]) {
        const uint32_t n = o->boneCount;
        std::vector<float>& fresh = ThreadRemap();
        fresh.resize(size_t(n) * 16);
        float (*mapped)[16] = reinterpret_cast<float(*)[16]>(fresh.data());
        // Rows the map leaves alone keep the part's own bones, as when the skinning writes into them.
        std::memcpy(fresh.data(), o->bones, fresh.size() * sizeof(float));
        o->CopySkin(skeleton, count, kIdentity, mapped);
        std::vector<uint32_t>& rows = ThreadRows(1);
        rows.clear();
        for (uint32_t b = 0; b < n; ++b) {
            if (std::memcmp(o->bones[b], mapped[b], sizeof(float[16])) == 0) continue;
            std::memcpy(o->bones[b], mapped[b], sizeof(float[16]));
            rows.push_back(b);
        }
        SkinRows(o->Mesh()->model, o->palette, o->bones, world, rows);
    }
    static std::vector<float>& ThreadRemap() {
        thread_local std::vector<float> scratch;
        return scratch;
    }
    static std::vector<uint32_t>& ThreadRows(int which) {
        thread_local std::vector<uint32_t> scratch[2];
        return scratch[which];
    }

    // Once the frame's skinning jobs are done: the bones the cloth wrote go into the draw's matrices and the
    // palette rows drawn from them are computed again (under the draw's world matrix). The cloth's own copy
    // goes back to the pose, so that it reads the animated bones next time, as when the pose is taken anew.
    void Apply() {
        CHumanDraw* d = draw;
        float (*source)[16] = Source();
        if (changed == 0 || d == nullptr || source == nullptr) return;
        changed = 0;
        std::vector<uint32_t>& written = ThreadRows(0);
        written.clear();
        for (uint32_t i = 0; i < model.boneCount; ++i) {
            float* row = &bones[size_t(i) * 16];
            const float* pose = &taken[size_t(i) * 16];
            if (std::memcmp(row, pose, sizeof(float[16])) == 0) continue;
            std::memcpy(source[i], row, sizeof(float[16]));
            std::memcpy(row, pose, sizeof(float[16]));
            written.push_back(i);
        }
        if (written.empty()) return;
        if (part != nullptr) {
            CDrawObject* o = part;
            const CHumanMesh* mesh = o->Mesh();
            if (o->palette == nullptr || o->palette == d->m_palette || mesh == nullptr || mesh->model == nullptr ||
                o->boneCount < mesh->model->bone_count)
                return;
            SkinRows(mesh->model, o->palette, o->bones, d->m_world, written);
            return;
        }
        // The shared palette, from the source the skinning took for the part it was skinned for; and every
        // part that takes the first bones of the skeleton straight into a palette of its own.
        const uint32_t N = d->m_boneCount;
        bool shared = false;
        for (CDrawObject* o = d->m_first; o != nullptr; o = o->next) {
            const CHumanMesh* mesh = o->Mesh();
            if (o->palette == nullptr || mesh == nullptr || mesh->model == nullptr) continue;
            const uint32_t n = o->BoneCount();
            const bool ownCopy = o->bones != nullptr && o->boneCount == n;
            if (o->palette == d->m_palette) {
                if (shared || n > N) continue;
                shared = true;
                // The draw hands the shared palette out read-only; it is its own memory of this frame.
                float (*palette)[12] = const_cast<float(*)[12]>(d->m_palette);
                if (d->m_sharedSkinMapped != 0) {
                    if (ownCopy) RemapPart(o, d->m_boneMatrices, N, d->m_world);
                } else {
                    SkinRows(mesh->model, palette, d->m_boneMatrices, d->m_world, written);
                }
            } else if (!o->HasBoneMap() && n < N) {
                SkinRows(mesh->model, o->palette, d->m_boneMatrices, d->m_world, written);
                if (ownCopy)
                    for (uint32_t b : written)
                        if (b < n) std::memcpy(o->bones[b], d->m_boneMatrices[b], sizeof(float[16]));
            } else if (o->HasBoneMap() && ownCopy) {
                RemapPart(o, d->m_boneMatrices, N, d->m_world);
            }
        }
        if (!shared && d->m_palette != nullptr && d->m_skeleton != nullptr && d->m_skeleton->model != nullptr &&
            d->m_skeleton->model->bone_count <= N)
            SkinRows(d->m_skeleton->model, const_cast<float(*)[12]>(d->m_palette), d->m_boneMatrices, d->m_world,
                     written);
    }

    bool Build(const CMesh* mesh, const float (*source)[16], uint32_t sourceCount) {
        const vqd::cgs_model* m = mesh != nullptr ? mesh->model : nullptr;
        if (m == nullptr || source == nullptr || m->node_names == nullptr || m->nodes == nullptr) return false;
        // Every index the cloth may use must lie inside the draw's matrices, the node array and the name table.
        uint32_t n = m->bone_count;
        if (n > sourceCount) n = sourceCount;
        if (n > m->node_count) n = m->node_count;
        if (n > m->node_names->count) n = m->node_names->count;
        if (n == 0) return false;
        rotation.assign(size_t(n) * 4, 0.0f);
        translation.assign(size_t(n) * 4, 0.0f);
        for (uint32_t i = 0; i < n; ++i) {
            std::memcpy(&rotation[size_t(i) * 4], m->nodes[i].vectors[1], sizeof(float[4]));
            std::memcpy(&translation[size_t(i) * 4], m->nodes[i].vectors[0], sizeof(float[4]));
            translation[size_t(i) * 4 + 3] = 1.0f;
        }
        bones.assign(source[0], source[0] + size_t(n) * 16);
        taken = bones;
        // The palette puts each bone's inverse bind matrix before its node matrix; mesh cloth skins the same
        // way. Bones past the model's bind matrices have none (identity), as in the palette.
        model.inverseBind = nullptr;
        inverseBind.clear();
        if (m->bone_matrices != nullptr) {
            inverseBind.assign(size_t(n) * 16, 0.0f);
            for (uint32_t i = 0; i < n; ++i) {
                float* out = &inverseBind[size_t(i) * 16];
                if (i < m->bone_matrix_count)
                    std::memcpy(out, m->bone_matrices[i], sizeof(float[16]));
                else
                    out[0] = out[5] = out[10] = out[15] = 1.0f;
            }
            model.inverseBind = reinterpret_cast<const float(*)[4][4]>(inverseBind.data());
        }
        model.bones = reinterpret_cast<float(*)[4][4]>(bones.data());
        model.boneCount = n;
        model.boneNames = reinterpret_cast<const uint8_t(*)[32]>(m->node_names->names);
        model.restRotation = reinterpret_cast<const float(*)[4]>(rotation.data());
        model.restTranslation = reinterpret_cast<const float(*)[4]>(translation.data());
        model.paletteChanged = &changed;
        return true;
    }
};

// Everything the draw keeps for its cloth set besides the set itself.
struct HumanClothData {
    HumanClothSkeleton skeleton;
    bool hasSkeleton = false;
    std::vector<std::unique_ptr<HumanClothSkeleton>> parts;
    std::unique_ptr<human_draw_cloth::HumanClothOwner> owner;
};

}  // namespace human_draw

CClothHuman* CHumanDraw::GetCloth() {
    if (m_cloth == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        m_cloth = new (std::nothrow) CClothHuman();
        vqd::heap_pop_category();
    }
    return m_cloth;
}

void CHumanDraw::DestroyCloth() {
    delete m_cloth;
    m_cloth = nullptr;
    delete m_clothData;
    m_clothData = nullptr;
}

void CHumanDraw::SetUpCloth(CHumanDraw* draw) {
    using namespace human_draw_cloth;
    if (draw == nullptr || (draw->m_flags & kFlagClothPending) == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    ++draw->m_clothSetUps;
    draw->m_flags &= ~kFlagClothPending;
    CClothHuman* set = draw->GetCloth();
    if (set != nullptr) {
        if (draw->m_clothData == nullptr) draw->m_clothData = new (std::nothrow) human_draw::HumanClothData();
        human_draw::HumanClothData* data = draw->m_clothData;
        if (data != nullptr) {
            data->hasSkeleton = data->skeleton.Build(draw->m_skeleton, draw->m_boneMatrices, draw->m_boneCount);
            if (data->hasSkeleton) data->skeleton.Attach(draw, nullptr);
            draw->BuildClothObjects(set, data);
        }
        if (set->Count() == 0 || data == nullptr) {
            draw->DestroyCloth();
        } else {
            const Human* human = draw->m_owner;
            data->owner = std::make_unique<HumanClothOwner>(human);
            set->SetOwner(data->owner.get());
            set->ResetAll();
            const int32_t row = draw->m_heightClass;
            const float scale = row >= 0 && row < kHumanHeightRows ? HumanHeightTable[row].scale[0] : 1.0f;
            set->AttachDraw(data->hasSkeleton ? &data->skeleton.model : nullptr, scale);
        }
    }
    vqd::heap_pop_category();
}

void CHumanDraw::BuildClothObjects(CClothHuman* set, human_draw::HumanClothData* data) {
    using namespace human_draw_cloth;
    ClothModel* skeleton = data->hasSkeleton ? &data->skeleton.model : nullptr;
    char costumeA[31], costumeB[31], model[31];
    KeyName(m_costumeA, costumeA);
    KeyName(m_costumeB, costumeB);
    KeyName(m_modelKey, model);
    const bool twoSets = std::memcmp(m_costumeA, m_costumeB, 32) != 0 && costumeB[0] != 0;

    // The costume's own cloth: only "c_ct_" / "c_bt_" costumes (fourth character 't') carry any; a costume named
    // like a model must not pick up that model's hair. The model's own bone cloth (its hair, ties, breasts)
    // follows the person's model, whatever costume it wears.
    const bool costumeCloth = std::strlen(costumeA) >= 4 && costumeA[3] == 't';
    if (costumeCloth) set->SetupBoneCloth(skeleton, costumeA);
    if (model[0] != 0 && !(costumeCloth && std::strcmp(model, costumeA) == 0)) set->SetupBoneCloth(skeleton, model);

    // Mesh cloth of the costume sets, in record order until the first missing record.
    const bool drawnEverywhere = std::strcmp(model, "c_cm_hodan_yukata") == 0;
    const uint8_t* setKeys[2] = {m_costumeA, twoSets ? m_costumeB : nullptr};
    for (const uint8_t* key : setKeys) {
        if (key == nullptr || key[2] == 0 || g_HumanClothMeshLookup == nullptr) continue;
        char setName[31];
        KeyName(key, setName);
        for (uint32_t i = 0; i < kHumanClothMeshRecords; ++i) {
            // A full set admits nothing more: no mesh (and no colliders) is built for it.
            if (set->Count() >= kClothSetCapacity) break;
            HumanClothMeshRecord record;
            if (!g_HumanClothMeshLookup(key, i, &record)) break;
            CClothObjMesh* o = SetupMeshCloth(set, skeleton != nullptr ? &data->skeleton.model : nullptr,
                                              record.data, record.size, record.typeNumber, setName);
            if (o == nullptr) continue;  // a record that makes no cloth is skipped
            o->SetDrawMask(drawnEverywhere ? 0xFFFFFFFFu : 0x80000000u);
            if (!set->Add(o)) delete o;
        }
    }

    // Bone cloth of the numbered costume parts "b<n>_" + set name.
    const char* setNames[2] = {costumeA, twoSets ? costumeB : nullptr};
    for (const char* raw : setNames) {
        if (raw == nullptr || raw[0] == 0) continue;
        char name[31];
        std::strcpy(name, raw);
        if (HasSuffix(name, "_up") || HasSuffix(name, "_mm")) {
            name[std::strlen(name) - 3] = 0;
        } else {
            static const char* const kSharedParts[3][2] = {{"c_cm_sekimon_kt", "c_cm_sekimon"},
                                                           {"c_am_sekimon_kt", "c_am_sekimon"},
                                                           {"c_am_minegawa_185_mohuku", "c_am_minegawa_mohuku"}};
            for (const auto& p : kSharedParts)
                if (std::strcmp(name, p[0]) == 0) std::strcpy(name, p[1]);
        }
        for (human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next) {
            char partName[31];
            KeyName(o->nameKey, partName);
            for (int32_t n = 0; n <= 9; ++n) {
                char expected[48];
                std::snprintf(expected, sizeof expected, "b%d_%s", n, name);
                if (std::strcmp(partName, expected) != 0) continue;
                ClothModel* partModel = nullptr;
                CHumanMesh* mesh = o->Mesh();
                if (o->bones != nullptr && mesh != nullptr) {
                    auto own = std::make_unique<human_draw::HumanClothSkeleton>();
                    if (own->Build(mesh, o->bones, o->boneCount)) {
                        own->Attach(this, o);
                        partModel = &own->model;
                        data->parts.push_back(std::move(own));
                    }
                } else if (data->hasSkeleton) {
                    partModel = &data->skeleton.model;
                }
                if (partModel == nullptr) break;
                const uint32_t before = set->Count();
                // The part's rows belong to the person's model and the costume the part is named after.
                set->SetupPartModel(partModel, partName, name, model, 0);
                // A part the person's part mask hides keeps its cloth undrawn.
                if ((o->value & m_partMask) == 0)
                    for (uint32_t k = 0; k + before < set->Count() && k < set->Count(); ++k)
                        set->At(k)->SetDrawMask(0);
                break;
            }
        }
    }
}

void CHumanDraw::ResetCloth(CHumanDraw* draw) {
    if (draw != nullptr && draw->m_cloth != nullptr) draw->m_cloth->m_reset = 1;
}

void CHumanDraw::TakeClothPose() {
    if (m_clothData == nullptr) return;
    if (m_clothData->hasSkeleton) m_clothData->skeleton.TakePose();
    for (const auto& part : m_clothData->parts) part->TakePose();
}

void CHumanDraw::PrepareCloth() {
    if (m_cloth == nullptr) return;
    // What the cloth wrote this frame is read once the cloth task is done with the set.
    m_cloth->JoinClothTask();
    if (m_clothData != nullptr) {
        if (m_clothData->hasSkeleton) m_clothData->skeleton.Apply();
        for (const auto& part : m_clothData->parts) part->Apply();
    }
    m_cloth->PrepareAll();
}

void CHumanDraw::SetClothLevelOfDetail(int32_t level) {
    if (m_cloth != nullptr) m_cloth->SetLevelOfDetail(level);
}

void CHumanDraw::SetClothScale(float scale) {
    if (m_cloth == nullptr) return;
    for (uint32_t i = 0; i < m_cloth->Count(); ++i) m_cloth->At(i)->m_lengthScale = scale;
}

void CHumanDraw::DrawCloth(uint32_t mask, void (*callback)(CClothObjChara* object, void* context), void* context,
                           int32_t globalClothOption) {
    if (m_cloth != nullptr) m_cloth->DrawCloth(mask, callback, context, globalClothOption);
}
