// What timelines (cut-scene characters, heat actions) ask of a person's draw each frame: the effect frame
// and its draw flags, the pattern channel, the culled, reflection and fixed-view draws and the visibility
// of the bounds.
#include <cstring>

#include "engine/gs/render_context.h"
#include "engine/gs/gs_context.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_sample.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/mesh_human.h"
#include "src/scene/culling.h"

void CHumanDraw::ResetEffectState() {
    m_flags |= kFlagKeepChannelSpeeds;
    SetAllEffectChannelSpeeds(-1.0f / 16.0f);
    m_flags &= ~kDrawFlagBits;
    m_effectValue16 = 0xFF01;
    for (float& s : m_effectColour) s = 1.0f;
    m_effectFloat = 0.0f;
    m_effectFlagWord = kEffectFlagWordReset;
}

// Maps n to one bit of m_flags: 1 to 8 go down from bit 30 to bit 23, so n = 3 sets bit 28. 9 sets
// nothing, and any other value, 0 and negatives included, falls through to bit 31. Bits are only
// added, so successive calls accumulate.
void CHumanDraw::ApplyDrawFlag(int32_t n) {
    if (n >= 1 && n <= 8) {
        m_flags |= 1u << (31 - n);
    } else if (n == 10) {
        m_flags |= 1u << 13;
    } else if (n == 11) {
        m_flags |= 1u << 12;
    } else if (n != 9) {
        m_flags |= 1u << 31;
    }
}

// Looks the node up by name on every call and stores nothing; -1 stands for no mesh, no model or
// no such node, and SamplePatternTrack skips negative channels.
int32_t CHumanDraw::FindPatternChannel() const {
    const CHumanMesh* mesh = GetMainModel();
    if (mesh == nullptr || mesh->model == nullptr) return -1;
    vqd::gs_name_key key;
    MakeNameKey(key.bytes, "pattern_n");
    uint32_t index = 0, subtree = 0;
    if (vqd::cgs_model_find_node(mesh->model, &index, &subtree, key) < 0) return -1;
    return int32_t(index);
}

void CHumanDraw::SamplePatternTrack(cgs_motion_ctrl* controller) {
    if (m_patternChannel < 0 || controller == nullptr) return;
    vqd::cgs_channel_record sample{};
    // A failed sample leaves m_patternSample as it was, so the last good values stay in place.
    if (controller->sample_node_channels(&sample, uint32_t(m_patternChannel), 0) < 0) return;
    static_assert(sizeof sample.pattern == sizeof m_patternSample);
    std::memcpy(m_patternSample, sample.pattern, sizeof m_patternSample);
}

void CHumanDraw::DrawCulled(float /*x*/) { DrawIfVisible(); }

// A null matrix means the person's own m_world; without a current render context the view goes on
// as null.
int32_t CHumanDraw::IsVisibleInView(const float* matrix) const {
    const vqd::render_context* c = vqd::gs_current_render_context();
    const float* view = c != nullptr ? c->transform.view.m[0] : nullptr;
    return IsSphereVisible(nullptr, matrix != nullptr ? matrix : m_world, view);
}
