/*
 * Gives each bone of a human a bruise level and draws the skinned body again with it. Init picks a
 * random direction per bone and puts its level at a rest value that depends on the direction's
 * length L. Spread (by distance and facing) and RunPattern (by table) raise two values per bone, a
 * lasting one and a passing one. The manager's IsActive runs Decay once a frame, which lets the
 * passing part fall and moves the drawn level, the w of coverage, towards their sum. RunPass then
 * sends coverage to the shader, in draw list 3 for opaque humans and in the other list for fading
 * ones.
 */
#include "src/effect/effect_body_damage.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "src/effect/blood_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/stage/water_map.h"

namespace {
namespace effect_body_damage {

constexpr BodyDamagePatternEntry kFaceA[] = {
    {20, 0.1f, 0.4f, 0, 0.25f}, {21, 0.1f, 0.9f, 0, 0.5f}, {22, 0.1f, 0.9f, 0, 0.5f}, {23, 0.2f, 0.2f, 0, 0.1f},
    {24, 0.1f, 0.5f, 0, 0.25f}, {13, 0.1f, 0, 0, 0},       {11, 0.2f, 0.4f, 0, 0},    {10, 0.1f, 0.2f, 0, 0},
    {12, 0.2f, 0.4f, 0, 0.1f},  {25, 0, 0.4f, 0, 0.1f},    {48, 0, 0.4f, 0, 0.1f},    {kBodyPatternEnd, 0, 0, 0, 0}};
// The rows of kFaceA without bones 20, 21, 22 and 24; the values of the remaining bones are the
// same.
constexpr BodyDamagePatternEntry kFaceB[] = {
    {23, 0.2f, 0.2f, 0, 0.1f}, {13, 0.1f, 0, 0, 0},    {11, 0.2f, 0.4f, 0, 0},       {10, 0.1f, 0.2f, 0, 0},
    {12, 0.2f, 0.4f, 0, 0.1f}, {25, 0, 0.4f, 0, 0.1f}, {48, 0, 0.4f, 0, 0.1f}, {kBodyPatternEnd, 0, 0, 0, 0}};
constexpr BodyDamagePatternEntry kFixed[] = {
    {20, 0.05f, 0.2f, 0, 0.25f}, {21, 0.1f, 0.9f, 0, 0.5f}, {22, 0.1f, 0.9f, 0, 0.5f}, {23, 0.15f, 0.1f, 0, 0.1f},
    {24, 0.05f, 0.35f, 0, 0.25f}, {13, 0.1f, 0.1f, 0, 0},   {11, 0.2f, 0.4f, 0, 0},    {10, 0.1f, 0.2f, 0, 0},
    {12, 0.2f, 0.4f, 0, 0.1f},    {25, 0, 0.4f, 0, 0.1f},   {48, 0, 0.4f, 0, 0.1f},    {kBodyPatternEnd, 0, 0, 0, 0}};
constexpr BodyDamagePatternEntry kIndexed0[] = {
    {20, 0.05f, 0.2f, 0, 0.25f},  {21, 0.8f, 0.2f, 0, 0.5f}, {22, 0.8f, 0.2f, 0, 0.5f}, {23, 0.15f, 0.1f, 0, 0.1f},
    {24, 0.05f, 0.35f, 0, 0.25f}, {13, 0.1f, 0.1f, 0, 0},    {kBodyPatternEnd, 0, 0, 0, 0}};
// Differs from kIndexed0 in bone 22 alone, which drops from 0.8-1.0 to 0-0.05; kIndexed2 does the
// same to bone 21 instead.
constexpr BodyDamagePatternEntry kIndexed1[] = {
    {20, 0.05f, 0.2f, 0, 0.25f},  {21, 0.8f, 0.2f, 0, 0.5f}, {22, 0, 0.05f, 0, 0.5f}, {23, 0.15f, 0.1f, 0, 0.1f},
    {24, 0.05f, 0.35f, 0, 0.25f}, {13, 0.1f, 0.1f, 0, 0},    {kBodyPatternEnd, 0, 0, 0, 0}};
constexpr BodyDamagePatternEntry kIndexed2[] = {
    {20, 0.05f, 0.2f, 0, 0.25f},  {21, 0, 0.05f, 0, 0.5f}, {22, 0.8f, 0.2f, 0, 0.5f}, {23, 0.15f, 0.1f, 0, 0.1f},
    {24, 0.05f, 0.35f, 0, 0.25f}, {13, 0.1f, 0.1f, 0, 0},  {kBodyPatternEnd, 0, 0, 0, 0}};
// Indexed by the BodyDamagePattern enum, so both must keep one order; ApplyIndexedPattern also
// relies on the three indexed tables standing next to each other.
constexpr const BodyDamagePatternEntry* kPatterns[] = {kFaceA, kFaceB, kFixed, kIndexed0, kIndexed1, kIndexed2};

// Roots of the two hand chains, whose bones get a narrower spread of directions and a higher
// minimum length in Init.
constexpr int32_t kHandBoneR = 28;
constexpr int32_t kHandBoneL = 51;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The nearness factor of the player's face bones.
float PlayerFaceScale(uint32_t bone) {
    // Multiplies the nearness in Spread, so a direct hit that would raise bone 20 by 0.4 of its
    // range raises it by 0.004. Patterns do not pass through here and still mark these bones at
    // their table values.
    switch (bone) {
        case 13: case 16: case 17: case 18: case 19: return 0.05f;
        case 14: case 15: return 0.125f;
        case 20: case 21: case 22: case 24: return 0.01f;
        default: return 1.0f;
    }
}

// Bruises are not made while blood is turned off.
bool Suppressed() { return IsBloodSuppressed(); }

}  // namespace effect_body_damage
}  // namespace

const BodyDamagePatternEntry* GetBodyDamagePattern(int32_t pattern) {
    // The bound 6 is the length of kPatterns and has to grow with it. Null for any other number is
    // accepted by RunPattern, which then does nothing.
    return pattern >= 0 && pattern < 6 ? effect_body_damage::kPatterns[pattern] : nullptr;
}

void BodyHitInfo::SetDirection(const float from[3], const float to[3]) {
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float fallback[3] = {0.0f, 0.0f, 1.0f};
    BodyNormalize(d, fallback);
    direction[0] = d[0], direction[1] = d[1], direction[2] = d[2], direction[3] = 0.0f;
}

void BodyDamageStyleConstants(int32_t style, float rows[2][4]) {
    const float a[4] = {1, 1, 1, 0};
    const float b0[4] = {0, -1, -1, 0};
    const float b1[4] = {0.35f, -0.75f, -0.75f, 0};
    std::memcpy(rows[0], a, sizeof a);
    // Style 1 has its own second row; every other value, not just 0, takes b0.
    std::memcpy(rows[1], style == 1 ? b1 : b0, sizeof b0);
}

// ---- creation

EffectBodyDamage* EffectBodyDamage::Create(int32_t style, Human* human, CHumanDraw* draw) {
    // The category covers the allocations made inside Init too, so the pop has to come after Init
    // on success and failure alike.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* s = new (std::nothrow) EffectBodyDamage;
    const bool ok = s != nullptr && s->Init(style, human, draw);
    vqd::heap_pop_category();
    // Init can stop at any step; the destructor copes with that because the pointers it frees
    // start as null.
    if (!ok && s != nullptr) {
        delete s;
        s = nullptr;
    }
    return s;
}

bool EffectBodyDamage::Init(int32_t styleValue, Human* h, CHumanDraw* d) {
    using namespace effect_body_damage;
    style = styleValue;
    human = h;
    draw = d;
    // The upper limit also protects the fixed faded buffer in RunPass, which has room for
    // kBodyMaxBones rows.
    if (draw == nullptr || draw->m_boneCount == 0 || draw->m_boneCount > kBodyMaxBones) return false;
    WaterMapParams params;
    InitWaterMapParams(&params);
    params.kind = 1;
    noiseMap = GetWaterMap(params);
    if (noiseMap == nullptr) return false;
    boneCount = draw->m_boneCount;
    coverage = new (std::nothrow) float[boneCount][4];
    states = new (std::nothrow) BodyBoneState[boneCount];
    if (coverage == nullptr || states == nullptr) return false;

    // Hand chains: bones 28 and 51 and every bone whose parent chain reaches one of them.
    const uint32_t skeleton = BodySkeletonBones(draw);
    // The skeleton may have a different bone count from the draw object, so the flag arrays are
    // bounded on their own.
    const uint32_t flagged = skeleton < kBodyMaxBones ? skeleton : kBodyMaxBones;
    uint8_t hand[kBodyMaxBones] = {};
    uint16_t parent[kBodyMaxBones];
    for (uint32_t i = 0; i < kBodyMaxBones; ++i) parent[i] = 0xFFFF;
    if (uint32_t(kHandBoneR) < flagged) hand[kHandBoneR] = 1;
    if (uint32_t(kHandBoneL) < flagged) hand[kHandBoneL] = 1;
    for (uint32_t i = 0; i < flagged; ++i) {
        // One pass is enough: a parent has a lower index, so its hand flag is already final when
        // the child reads it.
        const uint16_t p = BodyBoneParent(draw, i);
        // Parents precede children; any other parent index is no parent.
        if (p < i) {
            parent[i] = p;
            hand[i] |= hand[p];
        }
    }
    const float up[3] = {0.0f, 0.0f, 1.0f};
    for (uint32_t i = 0; i < boneCount; ++i) {
        const bool isHand = i < kBodyMaxBones && hand[i] != 0;
        float dir[3];
        if (isHand) {
            const float r1 = BodyRandom(), r2 = BodyRandom();
            // The fixed 2 on y outweighs the small x and z offsets, so hand directions stay close
            // to the bone's own y axis; two draws of 0.5 give exactly (0, 1, 0).
            dir[0] = r2 - 0.5f, dir[1] = 2.0f, dir[2] = r1 - 0.5f;
        } else {
            const float r1 = BodyRandom(), r2 = BodyRandom(), r3 = BodyRandom();
            // The small constant keeps z above zero even for a draw of 0, so the direction points
            // to the +z half and has a length to normalize.
            dir[0] = r3 - 0.5f, dir[1] = r2 - 0.5f, dir[2] = r1 * 0.5f + kBodyEpsilon;
        }
        BodyNormalize(dir, up);
        // Turns a child away from its parent's direction so that neighbours do not bruise on the
        // same side. With dir (0.6, 0, 0.8) and parent (0, 0, 1), h2 is 0.8, which leaves (0.6, 0,
        // 0) and then (1, 0, 0). The final flip returns the result to the +z half and keeps it
        // perpendicular. Hands and directions already facing away from the parent are left alone.
        if (!isHand && i < kBodyMaxBones && parent[i] != 0xFFFF) {
            const float* pd = coverage[parent[i]];
            const float h2 = dir[0] * pd[0] + dir[1] * pd[1] + dir[2] * pd[2];
            if (h2 > 0.0f) {
                for (int k = 0; k < 3; ++k) dir[k] -= h2 * pd[k];
                BodyNormalize(dir, up);
                if (dir[2] < 0.0f)
                    for (float& c : dir) c = -c;
            }
        }
        coverage[i][0] = dir[0], coverage[i][1] = dir[1], coverage[i][2] = dir[2], coverage[i][3] = 0.0f;
    }
    // Scaling waits for a second loop because the projection above needs the parents' directions
    // at unit length.
    for (uint32_t i = 0; i < boneCount; ++i) {
        const bool isHand = i < kBodyMaxBones && hand[i] != 0;
        const float r = BodyRandom();
        // L runs from 0.48 to 0.6 for hand bones and from 0.12 to 0.6 for the others, for draws
        // from 0 to 1.
        const float s = isHand ? (r * 0.2f + 0.8f) * 0.6f : (r * 0.8f + 0.2f) * 0.6f;
        for (int k = 0; k < 3; ++k) coverage[i][k] *= s;
        const float L = std::sqrt(coverage[i][0] * coverage[i][0] + coverage[i][1] * coverage[i][1] +
                                  coverage[i][2] * coverage[i][2]);
        // Rest plus range is always L: for L = 0.6, rest is -1.6, range is 2.2 and the top is 0.6.
        // The drawn level starts at rest as well, so a new state shows no bruise.
        states[i] = BodyBoneState{0.0f, -1.0f - L, -1.0f - L, 2.0f * L + 1.0f};
        coverage[i][3] = -1.0f - L;
    }
    // Linking is the last step, so the manager cannot decay or draw a state whose arrays are not
    // filled.
    EffectBodyDamageMngr* m = CreateEffectManager<EffectBodyDamageMngr>(1);
    if (m == nullptr) return false;
    listLink.insert_after(m->elements);
    return true;
}

EffectBodyDamage::~EffectBodyDamage() {
    // Leaves the manager's list before the arrays go, since the manager walks that list every
    // frame.
    listLink.unlink();
    if (noiseMap != nullptr) noiseMap->Release();
    delete[] coverage;
    delete[] states;
}

// The destructor is private, so holders free a state through this call and must drop their pointer
// afterwards.
void EffectBodyDamage::Destroy() { delete this; }

// ---- hits and patterns

void EffectBodyDamage::Spread(const BodyHitInfo& hit, float strength, bool playerScaling) {
    using namespace effect_body_damage;
    const bool player = playerScaling && hit.target != nullptr && hit.target == GetPlayerFighter();
    // The hit direction runs towards the target; reversed, it points back at the attacker and can
    // be compared with the side a bone's coverage faces.
    const float negated[3] = {-hit.direction[0], -hit.direction[1], -hit.direction[2]};
    for (uint32_t i = 0; i < boneCount; ++i) {
        float position[3], rotation[3][3];
        if (!BodyBoneWorld(human, i, position, rotation)) continue;
        const float dx = hit.position[0] - position[0], dy = hit.position[1] - position[1],
                    dz = hit.position[2] - position[2];
        // Nearness is 1 at the bone, 1/3 at distance 0.5 and 1/9 at distance 1.
        float n = 1.0f / (1.0f + 8.0f * (dx * dx + dy * dy + dz * dz));
        if (player) n *= PlayerFaceScale(i);
        float local[3];
        // Multiplying by the rotation rows brings the world direction into the bone's space, where
        // coverage is kept.
        for (int r = 0; r < 3; ++r)
            local[r] = rotation[r][0] * negated[0] + rotation[r][1] * negated[1] + rotation[r][2] * negated[2];
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        BodyNormalize(local, zero);
        float unit[3] = {coverage[i][0], coverage[i][1], coverage[i][2]};
        BodyNormalize(unit, zero);
        BodyBoneState& st = states[i];
        // Facing is mapped from -1..1 to 0..1, so a bone turned fully away gets nothing and a zero
        // vector counts as half. At full strength, nearness 1 and perfect facing, k is 0.4; with L
        // = 0.6 the candidate is -1.6 + 0.4 * 2.2 = -0.72.
        const float k = (unit[0] * local[0] + unit[1] * local[1] + unit[2] * local[2] + 1.0f) * 0.5f * strength * n * 0.4f;
        const float candidate = st.rest + k * st.range;
        // Values are raised to the maximum, not added up, so repeating an equal blow does not
        // deepen the lasting part.
        if (candidate > st.accumulated) {
            st.accumulated = candidate;
            // Shows a quarter of the change at once and leaves the rest to Decay: in the same
            // example w goes from -1.6 to -1.38. The sum uses the passing part from before this
            // hit, which is raised only below.
            coverage[i][3] = coverage[i][3] * 0.75f + (candidate + st.transient) * 0.25f;
        }
        if (k * st.range > st.transient) st.transient = k * st.range;
    }
}

void EffectBodyDamage::ApplyHit(const BodyHitInfo& hit) {
    if (effect_body_damage::Suppressed()) return;
    Spread(hit, hit.strength, true);
}

void EffectBodyDamage::ApplyStrike(const BodyHitInfo& hit) {
    if (effect_body_damage::Suppressed()) return;
    // The body gets a tenth of the strength, without the face reduction for the player; the marks
    // on the face come from the pattern that follows.
    Spread(hit, hit.strength * 0.1f, false);
    if ((hit.attributes & BodyHitInfo::kFaceStrike) == 0) return;
    if (hit.target != nullptr && hit.target == GetPlayerFighter())
        RunPattern(GetBodyDamagePattern(kPatternFaceA), hit.strength * 0.8f, 0.7f, 0.9f);
    else if (hit.target != nullptr && hit.target->IsType4())
        RunPattern(GetBodyDamagePattern(kPatternFaceB), hit.strength * 0.8f, 0.7f, 0.9f);
    else
        RunPattern(GetBodyDamagePattern(kPatternFaceA), hit.strength * 1.05f, 0.7f, 0.9f);
}

void EffectBodyDamage::ApplyIndexedPattern(int32_t index, float strength) {
    if (effect_body_damage::Suppressed() || index < 0 || index > 2) return;
    // Index 0-2 becomes pattern 3-5, hence the range check before the addition.
    RunPattern(GetBodyDamagePattern(kPatternIndexed0 + index), strength, 0.8f, 0.9f);
}

void EffectBodyDamage::ApplyFixedPattern() {
    if (effect_body_damage::Suppressed()) return;
    RunPattern(GetBodyDamagePattern(kPatternFixed), 1.05f, 0.8f, 0.9f);
}

// Raises the listed bones directly, with no regard to where the hit landed. The draws are random
// but balanced: from the second row on, each is limited so that the running sum after k rows lies
// between lo * k and hi * k where a draw of 0 to 1 can achieve it. A pattern therefore comes out
// neither very faint nor full everywhere.
void EffectBodyDamage::RunPattern(const BodyDamagePatternEntry* e, float s, float lo, float hi) {
    using namespace effect_body_damage;
    if (e == nullptr) return;
    float sum1 = 0.0f, sum2 = 0.0f;
    for (int32_t k = 1; e->bone != kBodyPatternEnd; ++e, ++k) {
        const float r1 = BodyRandom(), r2 = BodyRandom();
        float f1 = r1, f2 = r2;
        if (k > 1) {
            // With lo 0.7, hi 0.9 and a first draw of 0.2, row 2 has both bounds clamped to 1,
            // making the sum 1.2; row 3 may then take 0.9 to 1, for a sum of 2.1 to 2.2.
            const float l1 = Clamp01(lo * float(k) - sum1), u1 = Clamp01(hi * float(k) - sum1);
            const float l2 = Clamp01(lo * float(k) - sum2), u2 = Clamp01(hi * float(k) - sum2);
            f1 = l1 + r1 * (u1 - l1);
            f2 = l2 + r2 * (u2 - l2);
        }
        sum1 += f1;
        sum2 += f2;
        // Skipped only after the sums are updated, so an absent bone still uses up its share and
        // the later rows keep their balance.
        if (e->bone < 0 || uint32_t(e->bone) >= boneCount) continue;  // a bone the skeleton does not have
        BodyBoneState& st = states[e->bone];
        // Strength 1.05 can lift a bone slightly above its top: a full fraction with L = 0.6 gives
        // -1.6 + 1.05 * 2.2 = 0.71.
        const float acc = st.rest + (e->accumulatedMin + f1 * e->accumulatedSpan) * s * st.range;
        const float tr = (e->transientMin + f2 * e->transientSpan) * s * st.range;
        if (acc > st.accumulated) st.accumulated = acc;
        if (tr > st.transient) st.transient = tr;
    }
}

void EffectBodyDamage::Decay(float t) {
    const float fall = t * 0.0027833334f;
    // The power form makes the blend independent of the frame step: t = 2 gives 0.19, the same as
    // two steps of 0.1 towards a fixed goal. The usual t = 1 skips the pow call.
    const float c = t == 1.0f ? 0.1f : 1.0f - std::pow(0.9f, t);
    for (uint32_t i = 0; i < boneCount; ++i) {
        BodyBoneState& st = states[i];
        // Only the passing part falls, and before the blend uses it; the lasting part stays. A
        // value of 0.88 takes about 317 frames to reach zero at t = 1.
        if (st.transient > 0.0f) st.transient = st.transient - fall > 0.0f ? st.transient - fall : 0.0f;
        coverage[i][3] = coverage[i][3] * (1.0f - c) + (st.accumulated + st.transient) * c;
    }
}

// ---- manager

EffectBodyDamageMngr::~EffectBodyDamageMngr() {
    opaqueLink.unlink();
    fadingLink.unlink();
    while (EffectBodyDamage* s = elements.next_owner()) s->listLink.unlink();
}

int32_t EffectBodyDamageMngr::Setup() {
    for (int32_t entry : {0, 1, 2}) GetVertexFormatAdapter(entry);
    MoveEffectUpdaterToGroup(this, 3, &opaqueLink);
    MoveEffectUpdaterToGroup(this, 8, &fadingLink);
    return 1;
}

int32_t EffectBodyDamageMngr::IsActive() {
    const float t = EffectFrameStep();
    // The decay happens inside this query, so a second call in one frame would age the bruises
    // twice.
    for (EffectBodyDamage* s = elements.next_owner(); s != nullptr; s = s->listLink.next_owner()) s->Decay(t);
    return elements.empty() ? 0 : 1;
}

void EffectBodyDamageMngr::RunPass(int32_t drawList) {
    const bool opaque = drawList == 3;
    bool first = true;
    int32_t lastStyle = 0;
    for (EffectBodyDamage* s = elements.next_owner(); s != nullptr; s = s->listLink.next_owner()) {
        if (BodyHumanHidden(s->human)) continue;
        const float a = BodyHumanDrawAlpha(s->human);
        // Each visible human passes this test in one of the two lists only, so no bruise is drawn
        // twice.
        if (opaque != (a >= 1.0f)) continue;
        // The shared draw state is set once per pass, before the first body; a change of style
        // resends just the constants.
        if (first || s->style != lastStyle) {
            if (first) {
                effect_draw::SetDepthMode(1);
                effect_draw::SetBlendPreset(3);
                effect_draw::SetShadingType(7);
                effect_draw::SetCullMode(0);
                effect_draw::SetPrograms("vs_body_damage_skin0", "ps_body_damage");
            }
            float rows[2][4];
            BodyDamageStyleConstants(s->style, rows);
            effect_draw::SetEffectConstants(rows, 2);
            first = false;
            lastStyle = s->style;
        }
        const int32_t map = s->noiseMap != nullptr ? s->noiseMap->GetMapId() : -1;
        if (map == -1) continue;
        effect_draw::SetTexture(0, map);
        BodySectionStyle style;
        style.vertexShader = "vs_body_damage_skin0";
        style.drawChoosesPieces = true;  // the protagonists' cloth-driven parts stay as the cloth left them
        style.coverageCount = s->boneCount;
        // Must live until DrawBodySections returns, since style.coverage points into it.
        alignas(16) float faded[kBodyMaxBones][4];
        if (opaque) {
            style.coverage = s->coverage;
        } else {
            // The address of the first rest value and the size of a state let the function step
            // through the rest values of all bones.
            BodyFadeCoverage(s->coverage, &s->states[0].rest, sizeof(BodyBoneState), s->boneCount, a, faded);
            style.coverage = faded;
        }
        DrawBodySections(s->draw, style);
    }
}

// ---- the timeline player

bool EffectBodyDamageEventPlayer::Begin(const EffectEventParams& params) {
    const EffectCmnData* e = params.element;
    // Bytes 8 to 15 are read below, so shorter data is ignored; the player still reports success.
    if (params.human == nullptr || e == nullptr || e->kind == nullptr || e->kindSize < 16) return true;
    int32_t index;
    float strength;
    // Copied bytewise because the data is a plain byte pointer with no promise of alignment.
    std::memcpy(&index, e->kind + 8, 4);
    std::memcpy(&strength, e->kind + 12, 4);
    AddHumanBodyDamagePart(params.human, index, strength);
    return true;
}
