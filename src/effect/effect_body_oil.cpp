/*
 * Coats a body with oil from the floor up once its human stands on the oil material, and draws it
 * in two layers. Every frame the manager's IsActive makes each state test the floor under its
 * human; a match marks the state as oiled and raises the levels of its low bones. RunPass draws
 * the oiled states only, first with the body damage shaders and then with the oil shaders. The
 * noise map belongs to the manager and is shared, while each state owns its coverage, bone states
 * and texture mask.
 */
#include "src/effect/effect_body_oil.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/collision/hit_result.h"
#include "engine/gs/texture_handle.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/stage/stage_action.h"
#include "src/stage/water_map.h"
#include "src/util/collision_query.h"

// RunPass passes the count 5 as a literal, so it must change along with this array.
const char* const kBodyOilSkippedSuffixes[5] = {"face_di", "eye_di", "eyea_di", "eye_b_di", "eye_c_di"};

int32_t BodyOilFloorQuery(const float from[3], const float to[3]) {
    uint8_t hitFlag = 0;
    ct::hit_result hit{};
    CheckLineCollision(&hitFlag, Brix::vec4{from[0], from[1], from[2], 1.0f}, Brix::vec4{to[0], to[1], to[2], 1.0f},
                       0xFFFF, &hit);
    // -1 stands for no hit, which keeps 0 free as a real attribute byte; an attribute of 0x1234
    // yields 0x12.
    if (hitFlag == 0) return -1;
    return int32_t((hit.attribute >> 8) & 0xFF);  // the attribute word's second byte
}

EffectBodyOil* EffectBodyOil::Create(Human* human, CHumanDraw* draw) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* s = new (std::nothrow) EffectBodyOil;
    const bool ok = s != nullptr && s->Init(human, draw);
    vqd::heap_pop_category();
    // Deleting null does nothing, so a failed allocation and a failed Init share this path.
    if (!ok) {
        delete s;
        return nullptr;
    }
    return s;
}

bool EffectBodyOil::Init(Human* h, CHumanDraw* d) {
    human = h;
    draw = d;
    if (draw == nullptr || draw->m_boneCount == 0 || draw->m_boneCount > kBodyMaxBones) return false;
    boneCount = draw->m_boneCount;
    coverage = new (std::nothrow) float[boneCount][4];
    states = new (std::nothrow) BodyOilBoneState[boneCount];
    if (coverage == nullptr || states == nullptr) return false;
    const float down[3] = {0.0f, -1.0f, 0.0f};
    for (uint32_t i = 0; i < boneCount; ++i) {
        const float r1 = BodyRandom(), r2 = BodyRandom(), r3 = BodyRandom();
        float dir[3] = {r3 - 0.5f, r2 - 0.5f, r1 - 0.5f};
        BodyNormalize(dir, down);
        // All bones use the length 0.6. The random direction is provisional: the first RaiseBones
        // that finds the bone's matrix replaces it.
        for (int k = 0; k < 3; ++k) coverage[i][k] = dir[k] * 0.6f;
    }
    for (uint32_t i = 0; i < boneCount; ++i) {
        const float L = 0.6f;
        // For 0.6 this gives rest -1.6 and range 2.2, so the top level is 0.6. The drawn level
        // starts at rest.
        states[i] = BodyOilBoneState{-1.0f - L, -1.0f - L, 2.0f * L + 1.0f, 0};
        coverage[i][3] = states[i].rest;
    }
    // Linked last, so the manager's floor test and passes see only states with filled arrays.
    EffectBodyOilMngr* m = CreateEffectManager<EffectBodyOilMngr>(1);
    if (m == nullptr) return false;
    listLink.insert_after(m->elements);
    return true;
}

EffectBodyOil::~EffectBodyOil() {
    listLink.unlink();
    delete[] coverage;
    delete[] states;
    // The mask is made by the first draw in RunPass but belongs to the state; it is still null if
    // the body was never drawn.
    delete[] mask;
}

bool EffectBodyOil::IsDrawable() const { return !BodyHumanHidden(human) && BodyDrawHasTextures(draw); }

float EffectBodyOil::GetDrawAlpha() const { return BodyHumanDrawAlpha(human); }

void EffectBodyOil::FloorTest() {
    if (human == nullptr || human->m_motion == nullptr) return;
    // Nothing rises before the motion's first full update has computed the pose.
    if (g_HumanMotionServices.poseComputed != nullptr && !g_HumanMotionServices.poseComputed(human->m_motion)) return;
    float origin[3], rotation[3][3];
    if (!BodyBoneWorld(human, 0, origin, rotation)) return;  // no bone matrices to raise
    float p[4] = {};
    human->GetRootPosition(p);
    // The probe goes from the root position 100 units straight down.
    const float below[3] = {p[0], p[1] - 100.0f, p[2]};
    // Without a floor query installed, or on another material, the state is left as it is; oil
    // already taken on is not removed.
    if (g_BodyOilFloorMaterial == nullptr || g_BodyOilFloorMaterial(p, below) != kBodyOilMaterial) return;
    // Nothing in this class clears the flag again, so a human who leaves the oil goes on being
    // drawn with it.
    oiled = 1;
    RaiseBones();
}

void EffectBodyOil::RaiseBones() {
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < boneCount; ++i) {
        float position[3], rotation[3][3];
        if (!BodyBoneWorld(human, i, position, rotation)) continue;
        float u[3];
        // World up expressed in the bone's own space, where coverage directions are kept.
        for (int r = 0; r < 3; ++r) u[r] = rotation[r][0] * up[0] + rotation[r][1] * up[1] + rotation[r][2] * up[2];
        BodyNormalize(u, zero);
        BodyOilBoneState& st = states[i];
        // The level depends on world height: y = 0 gives 0.6 of the range, y = 0.25 gives 0.3, and
        // from 0.5 up it is 0. At y = 0 the target is -1.6 + 2.2 * 0.6 = -0.28.
        float f = 1.0f - 2.0f * position[1];
        f = (f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f)) * 0.6f;
        st.target = st.rest + st.range * f;
        // The level only rises, so a bone that dipped into the oil keeps its coat after it is
        // lifted.
        if (st.target > coverage[i][3]) coverage[i][3] = st.target;
        // The side facing down at the first raise is stored once, in bone space, and then turns
        // with the bone. Setting it anew every frame would make the oil slide around the limb.
        if (st.directionSet == 0) {
            st.directionSet = 1;
            for (int k = 0; k < 3; ++k) coverage[i][k] = -0.6f * u[k];
        }
    }
}

EffectBodyOilMngr::~EffectBodyOilMngr() {
    opaqueLink.unlink();
    fadingLink.unlink();
    while (EffectBodyOil* s = elements.next_owner()) s->listLink.unlink();
    // The states are only unlinked above, but the shared map is the manager's own reference and is
    // released here.
    if (noiseMap != nullptr) noiseMap->Release();
}

int32_t EffectBodyOilMngr::Setup() {
    // Setup can run several times before it succeeds; a map obtained earlier is kept and not
    // requested again.
    if (noiseMap == nullptr) {
        WaterMapParams params;
        InitWaterMapParams(&params);
        params.kind = 1;
        noiseMap = GetWaterMap(params);
        if (noiseMap == nullptr) return 0;  // pending: asked again next frame
    }
    for (int32_t entry : {0, 1, 2, 4, 5}) GetVertexFormatAdapter(entry);
    oilTexture = 0;
    if (IsFishingStage()) {
        uint8_t key[32];
        MakeNameKey(key, "s_qev_fishi_oil01_r");
        const int32_t found = vqd::gs_find_resource_by_key(key, 1);
        // Zero and negative results both end up as 0, the same value other stages use.
        oilTexture = found > 0 ? found : 0;
    }
    MoveEffectUpdaterToGroup(this, 3, &opaqueLink);
    MoveEffectUpdaterToGroup(this, 8, &fadingLink);
    return 1;
}

int32_t EffectBodyOilMngr::IsActive() {
    // The floor tests run inside this query, before the passes of RunPass can use their result.
    for (EffectBodyOil* s = elements.next_owner(); s != nullptr; s = s->listLink.next_owner()) s->FloorTest();
    return elements.empty() ? 0 : 1;
}

void EffectBodyOilMngr::RunPass(int32_t drawList) {
    const int32_t map = noiseMap != nullptr ? noiseMap->GetMapId() : -1;
    if (map == -1) return;
    const bool opaque = drawList == 3;
    const float constants[2][4] = {{0.2f, 0.05f, 0.02f, 0.0f}, {0.2f, 0.05f, 0.03f, 0.0f}};
    // All bodies finish the first layer before the second begins, so the draw state changes once
    // per layer and not once per body.
    for (int pass = 0; pass < 2; ++pass) {
        bool first = true;
        for (EffectBodyOil* s = elements.next_owner(); s != nullptr; s = s->listLink.next_owner()) {
            if (s->oiled == 0 || !s->IsDrawable()) continue;
            const float a = s->GetDrawAlpha();
            if (opaque != (a >= 1.0f)) continue;
            // Built on the first draw, after IsDrawable has confirmed the textures, and then kept
            // for the life of the state.
            if (s->mask == nullptr) {
                s->mask = BuildBodyTextureMask(s->draw, kBodyOilSkippedSuffixes, 5, &s->maskCount);
                if (s->mask == nullptr) continue;  // tried again next frame
            }
            // Placed after all the skips, so a pass with nothing to draw leaves the draw state
            // untouched. The flag starts anew in each layer because blend and programs differ.
            if (first) {
                effect_draw::SetDepthMode(1);
                effect_draw::SetBlendPreset(pass == 0 ? 3 : 4);
                effect_draw::SetShadingType(7);
                effect_draw::SetCullMode(0);
                effect_draw::SetTexture(0, map);
                if (pass == 1) effect_draw::SetTexture(1, oilTexture);
                effect_draw::SetPrograms(pass == 0 ? "vs_body_damage_skin0" : "vs_body_oil_skin0",
                                         pass == 0 ? "ps_body_damage" : "ps_body_oil");
                effect_draw::SetEffectConstants(constants, 2);
                first = false;
            }
            BodySectionStyle style;
            if (pass == 0) {
                style.vertexShader = "vs_body_damage_skin0";
            } else {
                // Numbers 4 and 5 also appear in the list Setup requests, so the two places must
                // agree.
                style.adapters[0] = -1, style.adapters[1] = 4, style.adapters[2] = 5;
                style.vertexShader = "vs_body_oil_skin0";
            }
            style.mask = s->mask;
            style.maskCount = s->maskCount;
            style.coverageCount = s->boneCount;
            alignas(16) float faded[kBodyMaxBones][4];
            if (opaque) {
                style.coverage = s->coverage;
            } else {
                // Fades a copy, so the stored coverage keeps its full level for later frames.
                BodyFadeCoverage(s->coverage, &s->states[0].rest, sizeof(BodyOilBoneState), s->boneCount, a, faded);
                style.coverage = faded;
            }
            DrawBodySections(s->draw, style);
        }
    }
}
