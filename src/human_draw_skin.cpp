// A person's skinning and the values its shaders read: the parts' bone matrices and palettes (the palettes
// computed by the frame's skinning jobs), the face of the parts that share the skeleton, the eyes' look
// angles, the wind vector, the spherical-harmonic ambient block and the constant rows, and the effect
// services that swap a texture or install a special face record.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "engine/collision/collision_matrix.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"
#include "src/face_table.h"
#include "src/file/file_face.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human_draw.h"
#include "src/human_draw_hostess.h"
#include "src/human_draw_object.h"
#include "src/human_draw_pass.h"
#include "src/human_draw_skin.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_human.h"
#include "src/stage/stage_sh_grid.h"
#include "src/stage/stage_wind.h"

namespace {
namespace human_draw_skin {

constexpr const char* kSource = "src/human_draw_skin";
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kAmbientIntensityMax = 0.99609375f;  // 255/256
constexpr float kAmbientBlend = 0.0625f;
constexpr float kTwoPi = 6.283185307179586f;

// The calling thread's work area for the face poses: three poses of a part, kept between calls.
struct FaceScratch {
    static constexpr uint32_t kBytes = 64 * 1024;
    alignas(64) uint8_t bytes[kBytes];
};
FaceScratch* ThreadFaceScratch() {
    thread_local std::unique_ptr<FaceScratch> scratch;
    if (!scratch) scratch = std::make_unique<FaceScratch>();
    return scratch.get();
}

// The rest pose of a skeleton's bones in model space: each bone's rest transform below its parent.
void RestPose(const vqd::cgs_model* model, float (*out)[16], uint32_t count) {
    for (uint32_t b = 0; b < count && b < model->node_count; ++b) {
        float local[4][4];
        vqd::MatrixFromQuat(local, model->nodes[b].vectors[1]);
        local[3][0] = model->nodes[b].vectors[0][0];
        local[3][1] = model->nodes[b].vectors[0][1];
        local[3][2] = model->nodes[b].vectors[0][2];
        local[3][3] = 1.0f;
        const uint16_t p = model->nodes[b].parent;
        if (p < b)
            vqd::MulMatrixAffine(reinterpret_cast<float(*)[4]>(out[b]), local, reinterpret_cast<const float(*)[4]>(out[p]));
        else
            std::memcpy(out[b], local, sizeof local);
    }
}

int16_t ClampAngle(int32_t v, int32_t limit) {
    if (v > limit) return int16_t(limit);
    if (v < -limit) return int16_t(-limit);
    return int16_t(v);
}

int32_t Angle16(float radians) { return int32_t(radians * (65536.0f / kTwoPi)); }

void Mul(const float a[16], const float b[16], float out[16]) {
    vqd::MulMatrixAffine(reinterpret_cast<float(*)[4]>(out), reinterpret_cast<const float(*)[4]>(a),
                         reinterpret_cast<const float(*)[4]>(b));
}

}  // namespace human_draw_skin
}  // namespace

// ---- skinning

void CHumanDraw::FinishSkinJobs() {
    for (human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next) {
        WaitSkinPaletteJob(o->jobSlot);
        o->jobSlot = -1;
    }
    m_skinningIdle = 1;
}

void CHumanDraw::WaitSkinning() {
    if (m_skinningIdle == 0) FinishSkinJobs();
    if (m_clothPrepPending != 0) {
        m_clothPrepPending = 0;
        PrepareCloth();
    }
}

bool CHumanDraw::CanSkin() const {
    return m_skeleton != nullptr && m_skeleton->model != nullptr && m_boneMatrices != nullptr && m_boneCount != 0;
}

float (*CHumanDraw::SkinMemory())[12] {
    using namespace human_draw_skin;
    // A second preparation in one frame rewrites what this frame's jobs still read.
    FinishSkinJobs();
    m_skinningIdle = 1;
    m_palette = nullptr;
    for (human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next) o->palette = nullptr;
    if (!CanSkin()) return nullptr;
    const uint32_t N = m_boneCount;
    // One block for every palette of the person: the shared one and those of parts with their own skeleton.
    uint32_t total = 0;
    bool sharedCounted = false;
    for (const human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next) {
        const uint32_t n = o->Mesh() != nullptr ? o->BoneCount() : 0;
        if (n == 0 || (n == N && sharedCounted)) continue;
        sharedCounted = sharedCounted || n == N;
        total += n;
    }
    float (*palettes)[12] = nullptr;
    if (total != 0) {
        palettes = static_cast<float(*)[12]>(vqd::gs_frame_alloc(total * sizeof(float[12])));
        if (palettes == nullptr) {
            // No frame memory on this thread (or none left): the draw's own store, which no job reads now.
            if (m_paletteStoreCount < total) {
                vqd::heap_free(m_paletteStore);
                m_paletteStore = static_cast<float(*)[12]>(
                    vqd::heap_alloc_aligned_tagged(total * sizeof(float[12]), 64, kSource, __LINE__));
                m_paletteStoreCount = m_paletteStore != nullptr ? total : 0;
            }
            palettes = m_paletteStore;
        }
    }
    return palettes;
}

void CHumanDraw::ReserveOwnBones(float (*palettes)[12], uint8_t eyelidFlag) {
    using namespace human_draw_skin;
    // The same walk as SkinPose's: the parts it skins, and of those the ones it copies onto their own bones.
    if (!CanSkin() || palettes == nullptr) return;
    const uint32_t N = m_boneCount;
    bool shared = false;
    for (human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next) {
        const CHumanMesh* mesh = o->Mesh();
        const uint32_t n = mesh != nullptr && mesh->model != nullptr ? o->BoneCount() : 0;
        if (n == 0) continue;
        if (n == N) {
            if (shared) continue;
            shared = true;
        }
        const bool direct = (n == N && eyelidFlag != 0) || (!o->HasBoneMap() && n <= N);
        if (direct || (o->bones != nullptr && o->boneCount == n)) continue;
        vqd::heap_free(o->bones);
        o->bones = static_cast<float(*)[16]>(vqd::heap_alloc_aligned_tagged(sizeof(float[16]) * n, 64, kSource, __LINE__));
        o->boneCount = o->bones != nullptr ? n : 0;
    }
}

void CHumanDraw::Skin(const float (*pose)[16], uint32_t poseCount, const float world[16], uint8_t eyelidFlag,
                      const void* eyelidRecord) {
    float (*palettes)[12] = SkinMemory();
    SkinPose(palettes, pose, poseCount, world, eyelidFlag, eyelidRecord);
}

void CHumanDraw::SkinPose(float (*palettes)[12], const float (*pose)[16], uint32_t poseCount, const float world[16],
                          uint8_t eyelidFlag, const void* eyelidRecord) {
    using namespace human_draw_skin;
    if (!CanSkin()) return;
    const uint32_t N = m_boneCount;
    const float* W = world != nullptr ? world : kIdentity;

    // The skeleton's matrices: the pose (copied, so that the motion may evaluate again while the jobs read
    // them), the rest pose where the pose has no matrices.
    if (pose == nullptr || poseCount < N) RestPose(m_skeleton->model, m_boneMatrices, N);
    if (pose != nullptr) std::memcpy(m_boneMatrices, pose, sizeof(float[16]) * (poseCount < N ? poseCount : N));
    ApplyHeadTurn(m_boneMatrices);

    const bool facial = m_bodyClass <= 55 && m_detailLevel <= 2;
    if (facial) {
        m_face.Modulate();
        if (m_face.lookYawOffset != 0 || m_face.lookPitchOffset != 0 || m_face.values[kFaceBlinkChannel] > 0.0f)
            m_eyelidsOn = 1;
        if (m_face.values[kFaceTalkChannel] > 0.0f) m_faceOn = 1;
        if (eyelidFlag == 0) m_faceOn = m_eyelidsOn = 1;
    }
    const bool runFace = facial && (m_faceOn != 0 || m_eyelidsOn != 0);

    float (*shared)[12] = nullptr;
    uint32_t used = 0;
    bool lookApplied = false;
    FaceScratch* scratch = runFace ? ThreadFaceScratch() : nullptr;
    for (human_draw::CDrawObject* o = m_first; palettes != nullptr && o != nullptr; o = o->next) {
        o->jobSlot = -1;
        const CHumanMesh* mesh = o->Mesh();
        const uint32_t n = mesh != nullptr && mesh->model != nullptr ? o->BoneCount() : 0;
        if (n == 0) continue;
        float (*palette)[12];
        if (n == N) {
            if (shared != nullptr) {
                // Drawn with the shared palette; skinned once with the first part.
                o->palette = shared;
                continue;
            }
            palette = shared = palettes + used;
        } else {
            palette = palettes + used;
        }
        used += n;
        const float (*source)[16] = m_boneMatrices;
        // A part without a map of its own takes the skeleton's bones in order; it must not have more of them.
        const bool direct = (n == N && eyelidFlag != 0) || (!o->HasBoneMap() && n <= N);
        if (palette == shared) m_sharedSkinMapped = direct ? 0 : 1;
        if (direct) {
            if (o->skipOnce != 0) {
                o->skipOnce = 0;
            } else if (runFace) {
                // Work poses: from the thread's scratch when it holds them, else for this call alone.
                const uint32_t bytes = FacePoseBytes(n);
                uint8_t* work = scratch != nullptr && 3 * bytes <= FaceScratch::kBytes ? scratch->bytes : nullptr;
                uint8_t* owned = nullptr;
                if (work == nullptr)
                    work = owned = static_cast<uint8_t*>(vqd::heap_alloc_aligned_tagged(3 * bytes, 64, kSource, __LINE__));
                if (work != nullptr) {
                    FacePose facePose{work, n};
                    o->Skin(m_boneMatrices, N, &facePose, m_face.values, m_faceOn, m_eyelidsOn,
                                m_face.faceTranslation, m_face.faceRotation, eyelidRecord);
                }
                vqd::heap_free(owned);
                // The eyes turn once a frame, however many parts place the face.
                if (!lookApplied) ApplyLookAngles(m_boneMatrices);
                lookApplied = true;
            }
            // A part of fewer bones keeps its own copy too: the mesh routines draw it with its own matrices.
            if (n != N && o->bones != nullptr && o->boneCount == n)
                std::memcpy(o->bones, m_boneMatrices, sizeof(float[16]) * n);
        } else {
            if (o->bones == nullptr || o->boneCount != n) {
                vqd::heap_free(o->bones);
                o->bones = static_cast<float(*)[16]>(
                    vqd::heap_alloc_aligned_tagged(sizeof(float[16]) * n, 64, kSource, __LINE__));
                o->boneCount = o->bones != nullptr ? n : 0;
            }
            if (o->bones == nullptr) continue;
            o->CopySkin(m_boneMatrices, N, kIdentity, o->bones);
            o->skipOnce = 0;
            source = o->bones;
        }
        o->palette = palette;
        o->jobSlot = SubmitSkinningJob(W, palette, source, mesh->model);
        if (o->jobSlot >= 0) m_skinningIdle = 0;
    }
    if (facial) m_face.RestoreModulated();
    m_palette = shared;
    m_clothPrepPending = 1;
    TakeClothPose();
}

// ---- look

void CHumanDraw::LookAtPoint(const float point[4], const float matrix[16]) {
    using namespace human_draw_skin;
    if (m_boneMatrices == nullptr || m_skeleton == nullptr || m_skeleton->model == nullptr) return;
    const auto valid = [this](int32_t b) {
        return b >= 0 && uint32_t(b) < m_boneCount && uint32_t(b) < m_skeleton->model->node_count;
    };
    if (!valid(m_faceBone) || !valid(m_eyeBoneR) || !valid(m_eyeBoneL)) return;
    float face[16];
    Mul(m_boneMatrices[m_faceBone], matrix != nullptr ? matrix : kIdentity, face);
    // The origin moves to the midpoint of the eyes' rest positions in the face's space.
    const float* r = m_skeleton->model->nodes[m_eyeBoneR].vectors[0];
    const float* l = m_skeleton->model->nodes[m_eyeBoneL].vectors[0];
    const float mid[3] = {0.5f * (r[0] + l[0]), 0.5f * (r[1] + l[1]), 0.5f * (r[2] + l[2])};
    for (int c = 0; c < 3; ++c) face[12 + c] += mid[0] * face[c] + mid[1] * face[4 + c] + mid[2] * face[8 + c];
    alignas(16) float inverse[16];
    alignas(16) float faceRows[16];
    std::memcpy(faceRows, face, sizeof faceRows);
    InvertMatrix44(reinterpret_cast<ct::vec4*>(inverse), reinterpret_cast<const ct::vec4*>(faceRows));
    float v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = point[0] * inverse[c] + point[1] * inverse[4 + c] + point[2] * inverse[8 + c] + inverse[12 + c];
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f) || !std::isfinite(length)) return;  // a singular face matrix gives no direction
    float x = v[0] / length, y = v[1] / length, z = v[2] / length;
    x = x < -1.0f ? -1.0f : x;
    y = y < -1.0f ? -1.0f : y;
    // Halving the angle: forward counts once more, and behind counts as sideways at most.
    z = (z > 0.0f ? z : 0.0f) + 1.0f;
    const int32_t yaw = Angle16(std::atan2(x, z));
    const int32_t pitch = Angle16(std::atan2(y, std::sqrt(x * x + z * z)));
    m_face.lookYaw = ClampAngle(yaw, m_face.lookYawLimit);
    m_face.lookPitch = ClampAngle(-pitch, m_face.lookPitchLimit);
}

void CHumanDraw::SmoothLookAngles() {
    if (m_face.lookPreset != 255) {
        if (m_face.lookPreset < kLookPresets) LookAtPoint(g_LookPresets[m_face.lookPreset], m_world);
        m_face.lookPreset = 255;
    }
    m_face.SmoothLookOffsets();
}

void CHumanDraw::ApplyHeadTurn(float (*bones)[16]) const {
    using namespace human_draw_skin;
    if (bones == nullptr || (m_headYaw == 0 && m_headPitch == 0)) return;
    if (m_skeleton == nullptr || m_skeleton->model == nullptr) return;
    const vqd::cgs_model* model = m_skeleton->model;
    const uint32_t n = m_boneCount < model->node_count ? m_boneCount : model->node_count;
    if (m_faceBone < 0 || uint32_t(m_faceBone) >= n) return;
    const uint32_t face = uint32_t(m_faceBone);
    alignas(16) float rows[16], turned[16], inverse[16], delta[16];
    std::memcpy(rows, bones[face], sizeof rows);
    std::memcpy(turned, rows, sizeof turned);
    auto* t = reinterpret_cast<float(*)[4]>(turned);
    vqd::MatrixRotateY16(t, t, m_headYaw);
    vqd::MatrixRotateX16(t, t, m_headPitch);
    InvertMatrix44(reinterpret_cast<ct::vec4*>(inverse), reinterpret_cast<const ct::vec4*>(rows));
    // The change of the face bone, applied to it and to every bone hanging from it.
    Mul(inverse, turned, delta);
    for (uint32_t b = 0; b < n; ++b) {
        bool below = b == face;
        // A parent chain never runs longer than the node count; a looped one stops there.
        for (uint32_t p = model->nodes[b].parent, steps = 0; !below && p < model->node_count && steps < model->node_count;
             p = model->nodes[p].parent, ++steps)
            below = p == face;
        if (!below) continue;
        float moved[16];
        Mul(bones[b], delta, moved);
        std::memcpy(bones[b], moved, sizeof moved);
    }
}

void CHumanDraw::ApplyLookAngles(float (*bones)[16]) const {
    if (bones == nullptr) return;
    const auto valid = [this](int32_t b) { return b >= 0 && uint32_t(b) < m_boneCount; };
    if (!valid(m_eyeBoneR) || !valid(m_eyeBoneL)) return;
    for (int32_t eye : {m_eyeBoneR, m_eyeBoneL}) {
        auto* m = reinterpret_cast<float(*)[4]>(bones[eye]);
        if (m_face.lookYawOffset != 0) vqd::MatrixRotateY16(m, m, m_face.lookYawOffset);
        if (m_face.lookPitchOffset != 0) RotateMatrixX16(bones[eye], m_face.lookPitchOffset, bones[eye]);
    }
}

// ---- wind, ambient light and the constant rows

void CHumanDraw::UpdateWindVector() {
    float w[4] = {0.1f, 0.0f, 0.1f, 0.0f};
    if (const CStageWind* wind = g_pStageWind; wind != nullptr && wind->power.maxStrength > 0.0f) {
        const float s = wind->power.power / wind->power.maxStrength;
        for (int i = 0; i < 4; ++i) w[i] = s * wind->GetDirection()[i];
    }
    const float l2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3];
    if (!(l2 > 0.0f)) {
        // No wind blows: a still vector rather than a division by zero.
        for (float& c : m_windVector) c = 0.0f;
        return;
    }
    float r = 1.0f / std::sqrt(l2);
    r = r * (1.5f - 0.5f * l2 * r * r);
    for (int i = 0; i < 4; ++i) m_windVector[i] = 0.1f * w[i] * r;
}

void CHumanDraw::UpdateAmbientLight() {
    using namespace human_draw_skin;
    if (const CActLightManager* lights = GetLightManager()) {
        m_ambientScale = lights->albedo[0];
        const float intensity = float(lights->hemisphereLevel) / 255.0f;
        m_ambientIntensity = intensity < kAmbientIntensityMax ? intensity : kAmbientIntensityMax;
    } else {
        m_ambientScale = 0.0f;
        m_ambientIntensity = kAmbientIntensityMax;
    }
    if ((m_flags & kFlagAmbientReset) != 0) m_frameFlags &= ~2u;
    float* block = &AmbientBlock()[0][0];
    if (!(m_ambientScale > 0.0f)) {
        std::memset(block, 0, sizeof(float) * 48);
        return;
    }
    if ((m_flags & kFlagAmbientReset) != 0) {
        SHLightLookup(block, m_position);
        m_flags &= ~kFlagAmbientReset;
    } else {
        SHLightLookupBlend(block, m_position, block, kAmbientBlend);
    }
}

void CHumanDraw::UploadConstants() {
    using namespace human_draw_skin;
    m_windVector[3] = m_registryIdFloat;
    const float weight = m_face.faceOffsetWeight;
    for (int i = 0; i < 4; ++i) {
        m_constants[0][i] = weight * m_face.faceTranslation[i];
        m_constants[1][i] = weight * m_face.faceRotation[i];
    }
    m_constants[2][0] = m_ambientScale;
    m_constants[2][1] = m_ambientIntensity;
    m_constants[2][2] = m_materialOverride[0];
    m_constants[2][3] = m_materialOverride[1];
    m_constants[3][0] = m_windVector[0];
    m_constants[3][1] = m_windVector[1];
    m_constants[3][2] = m_windVector[2];
    m_constants[3][3] = m_colourScale;
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    vqd::gs_write_vs_registers(c, kHumanConstantRegister, &m_constants[0][0], kHumanConstantRows);
    vqd::gs_write_ps_registers(c, kHumanConstantRegister, &m_constants[0][0], kHumanConstantRows);
    if ((m_flags & kFlagHostessDress) != 0 && m_hostess < kHostessCount && m_hostess >= 0 && m_dressColours != nullptr)
        vqd::gs_write_ps_registers(c, kHumanDressRegister, &m_dressColours[0][0], kHostessColours);
}

// ---- effect services

void CHumanDraw::ReplaceTextureId(const uint8_t oldKey[32], const uint8_t newKey[32]) {
    const int32_t a = vqd::gs_find_resource_by_key(oldKey, kHumanTextureRegistry);
    const int32_t b = vqd::gs_find_resource_by_key(newKey, kHumanTextureRegistry);
    if (a < 0 || b < 0) return;
    // Texture tables hold the public id + 1.
    const uint32_t from = uint32_t(a) + 1, to = uint32_t(b) + 1;
    for (human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next) {
        uint32_t* list = o->textures;
        uint32_t count = o->textureCount;
        if (list == nullptr && o->colour != nullptr) {
            list = o->colour->newHandles;
            count = o->colour->textureCount;
        }
        for (uint32_t i = 0; list != nullptr && i < count; ++i)
            if (list[i] == from) list[i] = to;
    }
}

namespace {
namespace human_draw_pieces {

// The protagonists' base parts: their suit or coat cloth writes the bones and draws them, so a body effect
// drawn over their pose would show where the cloth is not.
constexpr const char* kClothDrivenParts[] = {"B0_c_cm_hodan", "B0_c_cm_sekimon", "B0_c_cm_sekimon_narikin",
                                             "B0_c_cm_sekimon_mohuku", "B0_c_cm_torigai"};

constexpr size_t kClothDrivenPartCount = sizeof kClothDrivenParts / sizeof kClothDrivenParts[0];

bool IsClothDrivenPart(const uint8_t key[32]) {
    // The names' keys are made once: the body effects ask for every part of every person each frame.
    static const auto keys = [] {
        std::array<std::array<uint8_t, 32>, kClothDrivenPartCount> made{};
        for (size_t i = 0; i < kClothDrivenPartCount; ++i) MakeNameKey(made[i].data(), kClothDrivenParts[i]);
        return made;
    }();
    for (const auto& k : keys)
        if (std::memcmp(key, k.data(), k.size()) == 0) return true;
    return false;
}

}  // namespace human_draw_pieces
}  // namespace

const float (*CHumanDraw::PaletteOf(const human_draw::CDrawObject* o) const)[16] {
    // A part with the whole skeleton draws with the person's matrices, any other with its own.
    return o->BoneCount() == m_boneCount && m_boneMatrices != nullptr ? m_boneMatrices : o->bones;
}

uint64_t CHumanDraw::PieceMaskOf(const human_draw::CDrawObject* o) const {
    return HumanLodPartMask(HumanRenderMask(m_materialMask), m_detailLevel, o->kind == 4);
}

uint32_t CHumanDraw::CollectMeshPieces(HumanMeshPiece* out, uint32_t room) const {
    uint32_t total = 0;
    for (human_draw::CDrawObject* o = m_first; o != nullptr && total < room; o = o->next) {
        if (human_draw_pieces::IsClothDrivenPart(o->nameKey)) continue;
        total += WriteMeshPieces(o->Mesh(), out + total, room - total, PaletteOf(o), PieceMaskOf(o));
    }
    return total;
}

int32_t CHumanDraw::SetSpecialFaceChannel(int32_t record, int32_t slot) {
    // Special face packs hold records 0-49; the parts have channel slots 0-19.
    if (record < 0 || uint32_t(record) >= kFaceSpecialSlots || slot < 0 || uint32_t(slot) >= kHumanFaceSlots) return 0;
    const uint8_t* key = m_info != nullptr && m_info->GetFirstPart() != nullptr ? m_info->GetFirstPart() : m_modelKey;
    void* table = FindSpecialFaceTable(key, uint32_t(record), m_skeleton != nullptr ? m_skeleton->model : nullptr);
    if (table == nullptr) return 0;
    if (m_first != nullptr) {
        m_first->SetChannelData(uint32_t(slot), table);
        if (slot == 17 || slot == 19) {
            // The record's limit entries carry the look limits: yaw in x, pitch in y (16-bit angles).
            const auto* b = static_cast<const uint8_t*>(table);
            const uint32_t count = FaceTableCount(table);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* e = b + kFaceTableHeaderBytes + i * kFaceRecordBytes;
                int32_t bone;
                float t[4];
                std::memcpy(&bone, e + 96, 4);
                std::memcpy(t, e + 80, 16);
                if (bone != kFaceNodeLimit) continue;
                m_face.lookYawLimit = int16_t(std::fabs(t[0]) < 32767.0f ? int32_t(std::fabs(t[0])) : 32767);
                m_face.lookPitchLimit = int16_t(std::fabs(t[1]) < 32767.0f ? int32_t(std::fabs(t[1])) : 32767);
            }
        }
    }
    return 1;
}
