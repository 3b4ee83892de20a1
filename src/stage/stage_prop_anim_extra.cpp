/*
 * Picks out the named props of certain stages, holds them still and later lets story flags drive
 * them. StageFindSpecialProps fills the slots through the caller's finder and freezes what it
 * found; StageUpdateSpecialProp then works on slot 0 of that result. Speed and weight are changed
 * on layer 0 of the prop's motion controller. The point test stands apart and needs no prop.
 */
#include "src/stage/stage_prop_anim_extra.h"

#include <cmath>

#include "engine/gs/gs_model_draw.h"
#include "engine/model/motion_ctrl.h"
#include "src/action/static_values.h"
#include "src/motion/simple_motion.h"
#include "src/stage/stage_prop_anim.h"

namespace {
namespace special_props_impl {

constexpr int32_t kSuiteStage = 54;
// Holds the last offset returned by StageTestSuitePoint; the next hit overwrites it, so callers
// should use the result before testing again.
float g_suiteOffset[4] = {};

struct StageProps {
    int32_t stage;
    uint32_t count;
    const char* names[3];
};
constexpr StageProps kProps[] = {
    {0, 3, {"manhole_a_scx012_anm.gmd", "manhole_b_scx012_anm.gmd", "manhole_c_scx012_anm.gmd"}},
    {54, 1, {"bed_anm.gmd", nullptr, nullptr}},
    {58, 1, {"manhole_anm.gmd", nullptr, nullptr}},
    {79, 1, {"manhole_futa_anm.gmd", nullptr, nullptr}},
};
// The row is the time of day, 0 to 2, and its two names go to slots 0 and 1.
constexpr const char* kHideout[3][2] = {
    {"st_merido_n_ajito_a_set_anm.gmd", "st_merido_n_ajito_b_set_anm.gmd"},
    {"st_merido_d_ajito_a_set_anm.gmd", "st_merido_d_ajito_b_set_anm.gmd"},
    {"st_merido_e_ajito_a_set_anm.gmd", "st_merido_e_ajito_b_set_anm.gmd"},
};

// Any missing link between the prop and its first layer gives null, which callers treat as nothing
// to change.
vqd::cgs_motion_ctrl_layer* Layer(CStageAnimation* prop) {
    if (prop == nullptr || prop->motion == nullptr) return nullptr;
    vqd::cgs_motion_ctrl* c = prop->motion->GetController();
    return c != nullptr && c->layer_count > 0 && c->layers != nullptr ? &c->layers[0] : nullptr;
}

// Rest pose: speed 0, node matrices from the keyframe buffer, weight 0, play mode 2 (not looping).
void Freeze(CStageAnimation* prop) {
    if (prop == nullptr) return;
    if (vqd::cgs_motion_ctrl_layer* l = Layer(prop)) l->speed = 0.0f;
    // Testing nodeMatrices covers worldMatrices too, as both point into one allocation. No new
    // pose is evaluated; the matrices follow from whatever the motion last wrote.
    if (prop->model != nullptr && prop->nodeMatrices != nullptr)
        vqd::gs_model_calc_node_matrices(prop->model, reinterpret_cast<float(*)[16]>(prop->worldMatrices),
                                         reinterpret_cast<const float(*)[16]>(prop->nodeMatrices));
    StagePropSetWeight(prop, 0.0f);
    if (prop->motion != nullptr) prop->motion->SetPlayMode(false);
}

}  // namespace special_props_impl
}  // namespace

void StagePropSetWeight(CStageAnimation* prop, float weight) {
    if (vqd::cgs_motion_ctrl_layer* l = special_props_impl::Layer(prop)) l->weight = weight;
}

void StageFindSpecialProps(StageSpecialProps* props, int32_t stageId, int32_t timeOfDay, StagePropFinder find,
                           void* context) {
    using namespace special_props_impl;
    if (props == nullptr) return;
    *props = StageSpecialProps{};
    const char* names[3] = {};
    uint32_t count = 0;
    if (stageId == 5) {
        // Any other time of day leaves the cleared result, with a count of 0.
        if (timeOfDay < 0 || timeOfDay > 2) return;
        names[0] = kHideout[timeOfDay][0];
        names[1] = kHideout[timeOfDay][1];
        count = 2;
    } else {
        for (const StageProps& p : kProps)
            if (p.stage == stageId) {
                count = p.count;
                for (uint32_t i = 0; i < p.count; ++i) names[i] = p.names[i];
            }
    }
    if (count == 0) return;
    // The count is the number of names looked up, not of props found, so a slot below it can still
    // be null.
    props->count = count;
    for (uint32_t i = 0; i < count; ++i) props->slots[i] = find != nullptr ? find(names[i], context) : nullptr;
    if (stageId == 5) {
        // The two props are frozen as a pair: if one is missing, the other is left running.
        if (props->slots[0] != nullptr && props->slots[1] != nullptr) {
            Freeze(props->slots[0]);
            Freeze(props->slots[1]);
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i) Freeze(props->slots[i]);
}

void StageSetSpecialPropPlaying(CStageAnimation* prop, bool playing) {
    using namespace special_props_impl;
    vqd::cgs_motion_ctrl_layer* l = Layer(prop);
    if (playing) {
        // Only the speed is restored; weight and play mode stay as they were last set.
        if (l != nullptr) l->speed = 1.0f;
        return;
    }
    if (l != nullptr) l->speed = 0.0f;
    if (prop != nullptr && prop->model != nullptr && prop->nodeMatrices != nullptr)
        vqd::gs_model_calc_node_matrices(prop->model, reinterpret_cast<float(*)[16]>(prop->worldMatrices),
                                         reinterpret_cast<const float(*)[16]>(prop->nodeMatrices));
}

void StageUpdateSpecialProp(const StageSpecialProps& props, int32_t stageId, bool flag825) {
    if (stageId != special_props_impl::kSuiteStage || props.count == 0 || props.slots[0] == nullptr) return;
    StagePropSetWeight(props.slots[0], flag825 ? 0.0f : 1.0f);
}

const float* StageTestSuitePoint(int32_t stageId, bool flag825, const float pos[4]) {
    using namespace special_props_impl;
    if (stageId != kSuiteStage || flag825 || pos == nullptr) return nullptr;
    const SuiteStagePointConstantsType& k = SuiteStagePointConstants;
    const float dx = pos[0] - k.centre.x, dz = pos[2] - k.centre.z;
    // Height is ignored, a point exactly on the radius is outside, and the negated test also turns
    // away NaN. With the centre at x -1, z 3 and radius 1.5, the position (0, 5, 3) has dx 1 and
    // dz 0, so it is a hit and yields (factor, 0, 0, 0).
    if (!(std::sqrt(dx * dx + dz * dz) < k.radius)) return nullptr;
    g_suiteOffset[0] = dx * k.factor;
    g_suiteOffset[1] = 0.0f;
    g_suiteOffset[2] = dz * k.factor;
    g_suiteOffset[3] = 0.0f;
    return g_suiteOffset;
}
