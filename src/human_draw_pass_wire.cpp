// Hands the human draw passes to the human render nodes, which call them through their operation table, and
// the after-image copies to the draw with opacity.
#include "src/human_draw_pass.h"

#include <cstring>

#include "engine/model/model_instance.h"
#include "src/cloth_obj.h"
#include "src/human_draw.h"
#include "src/mesh.h"

namespace {
namespace human_draw_pass_wire {

// a x b, row vectors (a applied first).
void Mul(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            r[i * 4 + k] = a[i * 4] * b[k] + a[i * 4 + 1] * b[4 + k] + a[i * 4 + 2] * b[8 + k] + a[i * 4 + 3] * b[12 + k];
    std::memcpy(out, r, sizeof r);
}

// The inverse of an affine matrix (rows, translation last); false when it is singular.
bool InverseAffine(float out[16], const float m[16]) {
    return InvertMatrix44(reinterpret_cast<float(*)[4]>(out), reinterpret_cast<const float(*)[4]>(m));
}

}  // namespace human_draw_pass_wire
}  // namespace

bool HumanAfterImagePose(const CHumanDraw* draw, const float (*palette)[12], float (*out)[16]) {
    using namespace human_draw_pass_wire;
    if (draw == nullptr || palette == nullptr || out == nullptr || draw->m_skeleton == nullptr ||
        draw->m_skeleton->model == nullptr)
        return false;
    const vqd::cgs_model* model = draw->m_skeleton->model;
    // The palette is the transpose of bind x node x world, three rows a bone.
    float inverseWorld[16];
    if (!InverseAffine(inverseWorld, draw->m_world)) return false;
    for (uint32_t n = 0; n < draw->m_boneCount; ++n) {
        float p[16];
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 3; ++r) p[c * 4 + r] = palette[n][r * 4 + c];
            p[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
        }
        Mul(p, p, inverseWorld);
        float inverseBind[16];
        if (model->bone_matrices != nullptr && n < model->bone_matrix_count &&
            InverseAffine(inverseBind, &model->bone_matrices[n][0][0]))
            Mul(p, inverseBind, p);
        std::memcpy(out[n], p, sizeof p);
    }
    return true;
}

void HumanAfterImageDrawWithOpacity(CHumanDraw* draw, float opacity) {
    // The parts on the whole skeleton draw with the shared palette, which the trail has made this copy's.
    if (draw == nullptr || draw->m_palette == nullptr || draw->m_boneCount == 0) return;
    draw->DrawWithOpacity(opacity);
}

#if __has_include("src/human_render.h")
#include "src/human_render.h"

void HumanDrawPassesInstall() {
    g_HumanDrawPasses.drawOpaque = &HumanPassDrawOpaque;
    g_HumanDrawPasses.drawSort = &HumanPassDrawSort;
    g_HumanDrawPasses.drawOpaqueLuminanceMap = &HumanPassDrawOpaqueLuminanceMap;
    g_HumanDrawPasses.drawSortLuminanceMap = &HumanPassDrawSortLuminanceMap;
    g_HumanDrawPasses.drawShadowMap = &HumanPassDrawShadowMap;
    g_HumanDrawPasses.setUpOverlap = &HumanPassSetUpOverlap;
    g_HumanDrawPasses.enterShadowGeometry = &HumanPassEnterShadowGeometry;
    g_HumanAfterImageDraw = &HumanAfterImageDrawWithOpacity;
}
#else
// Without the render nodes there is nothing to hand the passes to.
void HumanDrawPassesInstall() { g_HumanAfterImageDraw = &HumanAfterImageDrawWithOpacity; }
#endif
