// The person's shadow casters (one oriented box per limb row of the caster table, the skeleton mesh's own
// boxes for body class 57, or one sphere for everyone else), the offset shadow view, the bounds visibility
// test, the material override around a part's draw and the person's screen rectangle.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "src/fighter/fighter_math.h"
#include "src/human_draw.h"
#include "src/human_draw_pass.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_human.h"
#include "src/render_target/render_target.h"
#include "src/scene/culling.h"
#include "src/scene/shadow_map.h"

const HumanShadowRow g_HumanShadowRows[kHumanShadowRows] = {
    {{0.0f, 0.0625f, 0.0f}, {0.125f, 0.175f, 0.15f}, {0.3f, 0.175f, 0.3f}},
    {{0.34f, 0.0f, 0.02f}, {0.2f, 0.1f, 0.1f}, {0.25f, 0.1f, 0.1f}},
    {{-0.34f, 0.0f, 0.02f}, {0.2f, 0.1f, 0.1f}, {0.25f, 0.1f, 0.1f}},
    {{0.0f, 0.0f, 0.0f}, {0.25f, 0.2f, 0.2f}, {0.25f, 0.2f, 0.2f}},
    {{0.0f, 0.15f, -0.01f}, {0.25f, 0.25f, 0.2f}, {0.25f, 0.25f, 0.2f}},
    {{0.2f, 0.0f, 0.02f}, {0.25f, 0.1f, 0.1f}, {0.25f, 0.1f, 0.1f}},
    {{-0.2f, 0.0f, 0.02f}, {0.25f, 0.1f, 0.1f}, {0.25f, 0.1f, 0.1f}},
    {{0.0f, -0.25f, 0.0f}, {0.175f, 0.25f, 0.175f}, {0.175f, 0.25f, 0.175f}},
    {{0.0f, -0.25f, 0.0f}, {0.175f, 0.25f, 0.175f}, {0.175f, 0.25f, 0.175f}},
    {{0.0f, -0.3f, 0.07f}, {0.175f, 0.3f, 0.23f}, {0.175f, 0.25f, 0.175f}},
    {{0.0f, -0.3f, 0.07f}, {0.175f, 0.3f, 0.23f}, {0.175f, 0.25f, 0.175f}},
};

float g_HumanOffsetShadowView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {
namespace human_draw_shadow {

// The state flags that restrict the casters to single rows, and their rows, in adding order.
struct RestrictRow {
    uint32_t flag;
    int32_t row;
};
constexpr RestrictRow kRestrictRows[] = {
    {0x8000000, 0}, {0x4000000, 1}, {0x2000000, 2}, {0x1000000, 5}, {0x800000, 6},
};
constexpr uint32_t kRestrictFlags = 0x8000000 | 0x4000000 | 0x2000000 | 0x1000000 | 0x800000;

// out = a x b (rows, row vectors); out may not alias.
void Mul(const float* a, const float* b, float* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = s;
        }
}

void Point(const float* m, const float p[3], float out[4]) {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

const float* CurrentView() {
    const vqd::render_context* c = vqd::gs_current_render_context();
    return c != nullptr ? &c->transform.view.m[0][0] : nullptr;
}

// Whether the box (centre, half extents, rotation) may be seen by the current view; true without a view
// volume.
bool BoxSeen(const float centre[4], const float half[4], const float q[4]) {
    const float* view = CurrentView();
    if (g_pCullingFOV == nullptr || view == nullptr) return true;
    float box[3][4];
    std::memcpy(box[0], centre, sizeof box[0]);
    std::memcpy(box[1], half, sizeof box[1]);
    std::memcpy(box[2], q, sizeof box[2]);
    return g_pCullingFOV->IsQuatBoxVisible(nullptr, box, reinterpret_cast<const float(*)[4]>(view)) != 0;
}

// The normalised rotation of a matrix (identity for a degenerate one).
void Rotation(const float* m, float q[4]) {
    float rows[4][4];
    std::memcpy(rows, m, sizeof rows);
    const Vec4f v = QuatFromMatrix(rows);
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    if (!(n > 0.0f)) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    q[0] = v.x / n, q[1] = v.y / n, q[2] = v.z / n, q[3] = v.w / n;
}

// Saved override values of the first 64 materials of the last overridden mesh.
constexpr uint32_t kOverrideMaterials = 64;
struct OverrideSave {
    bool valid = false;
    const CHumanMesh* mesh = nullptr;
    uint32_t count = 0;
    float parameter[kOverrideMaterials];
    uint32_t alpha[kOverrideMaterials];
};
OverrideSave g_overrideSave;

constexpr uint32_t kOverrideFlag = 1u << 3;

}  // namespace human_draw_shadow
}  // namespace

void CHumanDraw::AddShadowCasters(const float* parent, const float (*bones)[16], uint32_t layer, int32_t alternative) {
    using namespace human_draw_shadow;
    if (!CShadowMap::Exists() || (m_flags & kFlagHidden) != 0 || bones == nullptr || m_boneCount == 0) return;
    const bool offset = (m_flags & kFlagShadowOffset) != 0;
    if (m_bodyClass >= 0 && m_bodyClass <= 55) {
        int32_t rows[kHumanShadowRows];
        int32_t count = 0;
        if ((m_flags & kRestrictFlags) != 0) {
            for (const RestrictRow& r : kRestrictRows)
                if ((m_flags & r.flag) != 0) rows[count++] = r.row;
        } else {
            for (int32_t r = 0; r < kHumanShadowRows; ++r) rows[count++] = r;
        }
        for (int32_t i = 0; i < count; ++i) {
            const int32_t bone = m_shadowBones[rows[i]];
            if (bone < 0 || uint32_t(bone) >= m_boneCount) continue;
            const HumanShadowRow& row = g_HumanShadowRows[rows[i]];
            float m[16];
            if (parent != nullptr) Mul(bones[bone], parent, m);
            else std::memcpy(m, bones[bone], sizeof m);
            float local[3] = {row.centre[0], row.centre[1], row.centre[2]};
            if (offset)
                for (int k = 0; k < 3; ++k) local[k] += g_HumanShadowOffset[k];
            float centre[4];
            Point(m, local, centre);
            const float* extents = alternative != 0 ? row.alternative : row.half;
            float half[4] = {extents[0], extents[1], extents[2], 0.0f};
            for (int k = 0; k < 3; ++k) {
                if ((m_flags & kFlagShadowDouble) != 0) half[k] *= 2.0f;
                if (offset) half[k] *= g_HumanShadowScale[k];
            }
            centre[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
            float q[4];
            Rotation(m, q);
            if ((m_flags & kFlagShadowNoCull) == 0 && !BoxSeen(centre, half, q)) continue;
            CShadowMap::AddCasterBoundsOriented(centre, half, q, layer);
        }
        return;
    }
    // Class 57 has no limb rows: its skeleton mesh's own boxes (model space) follow the chest bone.
    if (m_bodyClass == kBoxListBodyClass && AddSkeletonBoxCasters(parent, bones, layer)) return;
    // Everyone else (and a class-57 skeleton without boxes) casts one sphere of the bounds around the root.
    float m[16];
    if (parent != nullptr) Mul(bones[0], parent, m);
    else std::memcpy(m, bones[0], sizeof m);
    float centre[4];
    Point(m, m_bounds, centre);
    centre[3] = m_bounds[3];
    const float half[4] = {m_bounds[3], m_bounds[3], m_bounds[3], 0.0f};
    CShadowMap::AddCasterBounds(centre, half, layer);
}

bool CHumanDraw::AddSkeletonBoxCasters(const float* parent, const float (*bones)[16], uint32_t layer) {
    using namespace human_draw_shadow;
    const vqd::cgs_model* mdl = m_skeleton != nullptr ? m_skeleton->model : nullptr;
    if (mdl == nullptr || mdl->volumes == nullptr || mdl->volume_count == 0) return false;
    int32_t bone = 0;
    {
        const vqd::gs_name_key key = vqd::gs_make_name_key("mune1_n");
        uint32_t index = 0, subtree = 0;
        if (vqd::cgs_model_find_node(mdl, &index, &subtree, key) >= 0 && index < m_boneCount) bone = int32_t(index);
    }
    float m[16];
    if (parent != nullptr) Mul(bones[bone], parent, m);
    else std::memcpy(m, bones[bone], sizeof m);
    // The boxes are in the model's bind pose: into the bone's space first, when the mesh has its matrices.
    if (mdl->bone_matrices != nullptr && uint32_t(bone) < mdl->bone_matrix_count) {
        float bound[16];
        Mul(&mdl->bone_matrices[bone][0][0], m, bound);
        std::memcpy(m, bound, sizeof m);
    }
    float q[4];
    Rotation(m, q);
    for (uint32_t i = 0; i < mdl->volume_count; ++i) {
        const float(&b)[3][4] = mdl->volumes[i].bounds;
        float centre[4];
        Point(m, b[0], centre);
        float half[4] = {b[1][0], b[1][1], b[1][2], 0.0f};
        centre[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
        if ((m_flags & kFlagShadowNoCull) == 0 && !BoxSeen(centre, half, q)) continue;
        CShadowMap::AddCasterBoundsOriented(centre, half, q, layer);
    }
    return true;
}

int32_t CHumanDraw::IsSphereVisible(float* out, const float* a, const float* b) const {
    using namespace human_draw_shadow;
    float centre[4] = {m_bounds[0], m_bounds[1], m_bounds[2], 1.0f};
    float t[4];
    if (a != nullptr) {
        Point(a, centre, t);
        std::memcpy(centre, t, sizeof(float) * 3);
    }
    if (b != nullptr) {
        Point(b, centre, t);
        std::memcpy(centre, t, sizeof(float) * 3);
    }
    if (g_pCullingFOV == nullptr) {
        if (out != nullptr) *out = centre[2];
        return 1;
    }
    return g_pCullingFOV->IsViewSphereVisible(out, centre, m_bounds[3]);
}

void CHumanDraw::BuildOffsetShadowView() {
    const vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    const float(*v)[4] = c->transform.view.m;
    // o = -0.1 x the camera's forward axis + 0.05 x the main light vector (zero without a light manager).
    float o[3] = {0.0f, 0.0f, 0.0f};
    if (const CActLightManager* lm = g_pLightManager) {
        // The camera looks along -z of the view: its forward axis in the world is minus the view's third
        // column.
        const float forward[3] = {-v[0][2], -v[1][2], -v[2][2]};
        for (int k = 0; k < 3; ++k) o[k] = -0.1f * forward[k] + 0.05f * lm->shadowDirection[k];
    }
    std::memcpy(g_HumanOffsetShadowView, v, sizeof g_HumanOffsetShadowView);
    // Moving the world by o moves the view translation by o through the view's rotation.
    for (int c2 = 0; c2 < 3; ++c2)
        g_HumanOffsetShadowView[12 + c2] += o[0] * v[0][c2] + o[1] * v[1][c2] + o[2] * v[2][c2];
}

void CHumanDraw::ApplyMaterialOverride(CHumanMesh* mesh, float a, float b) {
    using namespace human_draw_shadow;
    if (mesh == nullptr || mesh->model == nullptr || mesh->model->parts == nullptr) return;
    vqd::cgs_model* model = mesh->model;
    const uint32_t n = std::min<uint32_t>(model->part_count, kOverrideMaterials);
    uint32_t any = 0;
    for (uint32_t i = 0; i < model->part_count; ++i) any |= model->parts[i].material_flags;
    if ((any & kOverrideFlag) == 0) return;
    g_overrideSave.mesh = mesh;
    g_overrideSave.count = n;
    for (uint32_t i = 0; i < n; ++i) {
        g_overrideSave.parameter[i] = model->parts[i].values[0];
        g_overrideSave.alpha[i] = model->parts[i].alpha_ref;
    }
    g_overrideSave.valid = true;
    for (uint32_t i = 0; i < n; ++i) {
        vqd::cgs_model_part& p = model->parts[i];
        if ((p.material_flags & kOverrideFlag) == 0) continue;
        if (a >= 0.0f) p.values[0] = float(int32_t(std::min(a, 65535.0f)));
        if (b >= 0.0f) p.alpha_ref = uint32_t(std::lround(std::clamp(b, 0.0f, 1.0f) * 255.0f));
    }
}

void CHumanDraw::RestoreMaterialOverride(CHumanMesh* mesh) {
    using namespace human_draw_shadow;
    // Only the mesh whose values were saved takes them back.
    if (!g_overrideSave.valid || mesh == nullptr || mesh != g_overrideSave.mesh || mesh->model == nullptr) return;
    for (uint32_t i = 0; i < g_overrideSave.count && i < mesh->model->part_count; ++i) {
        mesh->model->parts[i].values[0] = g_overrideSave.parameter[i];
        mesh->model->parts[i].alpha_ref = g_overrideSave.alpha[i];
    }
    g_overrideSave.valid = false;
}

void CHumanDraw::SetScreenRect(float fx, float fy, float fw, float fh) {
    if (m_screenRect == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        m_screenRect = static_cast<int32_t*>(vqd::heap_alloc_tagged(sizeof(int32_t) * 4, "src/human_draw", __LINE__));
        vqd::heap_pop_category();
        if (m_screenRect == nullptr) return;
    }
    const RenderTargetDescriptor& target = RenderTargetDescriptorOf(40);
    m_screenRect[0] = int32_t(fx * target.width);
    m_screenRect[1] = int32_t(fy * target.height);
    m_screenRect[2] = int32_t(fw * target.width);
    m_screenRect[3] = int32_t(fh * target.height);
}

void CHumanDraw::BeginScreenRect() { vqd::gs_set_screen_rect(m_screenRect, 7); }

void CHumanDraw::EndScreenRect() { vqd::gs_set_screen_rect(nullptr, 7); }
