/*
 * Hands out slot numbers to people's draws and keeps a running average of the screen behind each
 * visible person, one cell per slot, for the shaders. A ring holds the free slots, and the slot
 * number also fixes the person's cell. BeginFrame empties the frame's lists and decides whether
 * sampling is on, so it has to run before AddVisible and QueueNew, which drop slots while it is
 * off. OnScenePass then uses those lists in pass 10: Sample swaps the two average targets,
 * measures people with GetScreenBounds and blends their colours into the current target.
 */
#include "src/human_draw_registry.h"

#include <algorithm>

#include "engine/system/debug_output.h"
#include "src/human_draw.h"
#include "src/human_draw_pass.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_pass.h"

namespace {
namespace human_draw_registry {
HumanDrawRegistry* g_registry = nullptr;

constexpr int32_t kSamplePass = 10;
constexpr int32_t kAverageTargetA = 27, kAverageTargetB = 28;
constexpr int32_t kCellTarget = 20, kBlurTarget = 23, kSceneColour = 3;
constexpr uint32_t kAverageTextureSlot = 11;
constexpr float kCell = 8.0f;   // pixels of a slot's cell
constexpr uint32_t kCellColumns = 16;
constexpr float kNearW = 0.1f;  // corners nearer than this are left out

// p (row vector, w 1) x m.
void Transform(const float p[3], const float m[16], float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// a x b, row vectors (a applied first).
void Mul(const float a[16], const float b[16], float out[16]) {
    // Built apart from out because GetScreenBounds passes one array as both a and out; writing
    // directly would change a[i * 4] before the next column reads it.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            r[i * 4 + k] = a[i * 4] * b[k] + a[i * 4 + 1] * b[4 + k] + a[i * 4 + 2] * b[8 + k] + a[i * 4 + 3] * b[12 + k];
    std::copy(r, r + 16, out);
}

uint32_t WithAlpha(float a) {
    const float c = std::clamp(a, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest byte, and alpha goes in the top byte over white: 0.15 gives
    // 38.75, cut to 38, so the colour is 0x26FFFFFF.
    return (uint32_t(c * 255.0f + 0.5f) << 24) | 0x00FFFFFFu;
}

void ScenePassStep(int32_t pass) {
    if (HumanDrawRegistry* r = HumanDrawRegistry::Get()) r->OnScenePass(pass);
}

}  // namespace human_draw_registry
}  // namespace

// A repeated call keeps the existing registry with its slots and only installs the hooks again.
HumanDrawRegistry* HumanDrawRegistry::Create() {
    if (human_draw_registry::g_registry == nullptr) {
        human_draw_registry::g_registry = new HumanDrawRegistry();
        human_draw_registry::g_registry->Init();
    }
    // The render nodes draw people through the pass operations from then on; the scene passes run the human
    // renderer's steps: the screen average in pass 10 and the offset shadow view before each shadow pass.
    HumanDrawPassesInstall();
    g_HumanRenderPassStep = &human_draw_registry::ScenePassStep;
    g_HumanRenderShadowConstants = &CHumanDraw::BuildOffsetShadowView;
    return human_draw_registry::g_registry;
}

void HumanDrawRegistry::Destroy() {
    // A hook is cleared only while it still holds the function Create put there, so a replacement
    // set since then stays.
    if (g_HumanRenderPassStep == &human_draw_registry::ScenePassStep) g_HumanRenderPassStep = nullptr;
    if (g_HumanRenderShadowConstants == &CHumanDraw::BuildOffsetShadowView) g_HumanRenderShadowConstants = nullptr;
    delete human_draw_registry::g_registry;
    human_draw_registry::g_registry = nullptr;
}

HumanDrawRegistry* HumanDrawRegistry::Get() { return human_draw_registry::g_registry; }

void HumanDrawRegistry::Init() {
    // Running the setup twice would list slots as free that draws still hold.
    if (initialised != 0) return;
    initialised = 1;
    for (uint32_t i = 0; i < kSlots; ++i) {
        freeRing[i] = uint8_t(i);
        draws[i] = nullptr;
        inUse[i] = false;
    }
    // Reading starts at position 1, which passes over slot 0. The reader gets to position 0 only
    // after a release has filled it, because 255 acquisitions without one bring freeCount to 0.
    writePos = 0;
    readPos = 1;
    freeCount = 255;
    capacity = 255;
    visibleCount = newCount = 0;
    currentTarget = previousTarget = kNoTarget;
}

uint32_t HumanDrawRegistry::Acquire(CHumanDraw* draw) {
    if (freeCount == 0) return 0;
    // Slots are reused in order of release: if 1, 2 and 3 are out and 2 comes back, it goes to
    // ring position 0 and is handed out again only after 255.
    const uint32_t slot = freeRing[readPos];
    readPos = (readPos + 1) % kSlots;
    --freeCount;
    draws[slot] = draw;
    inUse[slot] = true;
    return slot;
}

bool HumanDrawRegistry::Release(uint32_t slot) {
    // The inUse test refuses a double release, which would put the slot in the ring twice and give
    // two draws the same cell. Slot 0 is refused silently, as it is what a full registry answers.
    if (slot == 0 || slot >= kSlots || !inUse[slot]) {
        if (slot != 0) vqd::debug_print("human draw registry: release of slot %u refused\n", slot);
        return false;
    }
    inUse[slot] = false;
    draws[slot] = nullptr;
    freeRing[writePos] = uint8_t(slot);
    writePos = (writePos + 1) % kSlots;
    ++freeCount;
    return true;
}

bool HumanDrawRegistry::SamplingAllowed(int32_t stage, int32_t timeOfDay, bool missionBit, bool heatAction) {
    return stage == 0 && (timeOfDay == 1 || timeOfDay == 2) && missionBit && !heatAction;
}

void HumanDrawRegistry::BeginFrame() {
    visibleCount = 0;
    newCount = 0;
    const bool missionBit = GetCurrentMission() != nullptr && (IsMissionFlagBit31() != 0 || IsMissionFlagBit30() != 0);
    enabled = SamplingAllowed(CMissionStack::GetStageId(), g_GameTimeOfDay, missionBit, IsHActActive()) ? 1 : 0;
}

void HumanDrawRegistry::AddVisible(uint32_t slot) {
    // Slot 0 drops out here because draws[0] stays null.
    if (enabled == 0 || slot >= kSlots || draws[slot] == nullptr || visibleCount >= capacity) return;
    visible[visibleCount++] = uint8_t(slot);
}

void HumanDrawRegistry::QueueNew(uint32_t slot) {
    if (enabled == 0 || slot >= kSlots) return;
    // The index wraps while newCount runs on, so the 257th entry overwrites the first; Sample caps
    // its loop at kSlots for this reason.
    newSlots[newCount % kSlots] = uint8_t(slot);
    ++newCount;
}

bool HumanDrawRegistry::PrepareSampling(float* blendFactor) {
    float factor;
    if (currentTarget == kNoTarget) {
        // These numbers must match kAverageTargetA and kAverageTargetB, which Sample clears just
        // before this first choice.
        currentTarget = 27;
        previousTarget = 28;
        factor = 1.0f;
    } else {
        const int32_t t = currentTarget;
        currentTarget = previousTarget;
        previousTarget = t;
        factor = resetRequest != 0 ? 1.0f : 0.15f;
        // A reset request stays pending while sampling is off. Being off also raises one below, so
        // the first frame back on replaces the old average at full weight instead of blending with
        // it.
        if (enabled != 0) resetRequest = 0;
    }
    if (blendFactor != nullptr) *blendFactor = factor;
    if (enabled == 0) {
        resetRequest = 1;
        return false;
    }
    return visibleCount != 0;
}

void HumanDrawRegistry::GetScreenBounds(const CHumanDraw* draw, const float viewProjection[16], float out[4]) {
    using namespace human_draw_registry;
    out[0] = out[1] = out[2] = out[3] = -1.0f;
    if (draw == nullptr || draw->m_boneMatrices == nullptr || viewProjection == nullptr) return;
    const int32_t row = draw->m_heightClass;
    const float scale = row >= 0 && uint32_t(row) < kHumanHeightClasses ? HumanHeightTable[row].scale[0] : 1.0f;
    // These starting values also limit the result to the screen: a person wholly to the right, x
    // from 1.2 to 1.5, ends with both x bounds at 1, a rectangle of no width rather than -1.
    float lo[2] = {1.0f, 1.0f}, hi[2] = {0.0f, 0.0f};
    bool any = false;
    for (int32_t r = 0; r < kHumanShadowRows; ++r) {
        const int32_t bone = draw->m_shadowBones[r];
        if (bone < 0 || uint32_t(bone) >= draw->m_boneCount) continue;
        const HumanShadowRow& box = g_HumanShadowRows[r];
        float toScreen[16];
        Mul(draw->m_boneMatrices[bone], draw->m_world, toScreen);
        Mul(toScreen, viewProjection, toScreen);
        for (int corner = 0; corner < 8; ++corner) {
            float p[3];
            // Each bit of corner picks the side on one axis: corner 5, binary 101, is +x, -y, +z.
            // The height scale changes the box's size, not its centre.
            for (int k = 0; k < 3; ++k) p[k] = box.centre[k] + ((corner >> k) & 1 ? 1.0f : -1.0f) * box.half[k] * scale;
            float clip[4];
            Transform(p, toScreen, clip);
            // Dividing by a w near zero or negative would throw the point far off or mirror it.
            if (clip[3] < kNearW) continue;
            const float x = (clip[0] / clip[3] + 1.0f) * 0.5f, y = (1.0f - clip[1] / clip[3]) * 0.5f;
            lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
            hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
            any = true;
        }
    }
    if (!any) return;
    out[0] = std::clamp(lo[0], 0.0f, 1.0f);
    out[1] = std::clamp(lo[1], 0.0f, 1.0f);
    out[2] = std::clamp(hi[0], 0.0f, 1.0f);
    out[3] = std::clamp(hi[1], 0.0f, 1.0f);
}

void HumanDrawRegistry::Sample() {
    using namespace human_draw_registry;
    if (!CRenderTarget::Exists()) return;
    // 1. The two average targets: chosen and cleared once, then swapped every frame.
    if (currentTarget == kNoTarget) {
        const int32_t before = CRenderTarget::Select(kAverageTargetA);
        CRenderTarget::ClearColour(0);
        CRenderTarget::Select(kAverageTargetB);
        CRenderTarget::ClearColour(0);
        CRenderTarget::Select(before);
    }
    float factor = 1.0f;
    // 2. Nothing to sample (sampling off, or nobody drawn near).
    if (!PrepareSampling(&factor)) return;
    float viewProjection[16];
    Mul(SceneCameras.view[0], SceneCameras.projection[0], viewProjection);
    const int32_t before = CRenderTarget::Select(kCellTarget);
    // 3. Each visible person's screen rectangle, a little widened, into its cell.
    for (uint32_t i = 0; i < visibleCount; ++i) {
        const uint32_t s = visible[i];
        float b[4];
        GetScreenBounds(draws[s], viewProjection, b);
        // Skips people with no usable corner, and slots released since they were listed, whose
        // draw is null.
        if (b[0] < 0.0f) continue;
        const float wx = (b[2] - b[0]) / 32.0f, wy = (b[3] - b[1]) / 32.0f;
        // Slot 37 goes to x 16, y 40: 37 / 16 is 2 and 37 % 16 is 5, each times 8 pixels.
        CRenderTarget::DrawTextureRect(kSceneColour, float(s / kCellColumns) * kCell, float(s % kCellColumns) * kCell,
                                       kCell, kCell, 0xFFFFFFFFu, b[0] - wx, b[1] - wy, b[2] + wx, b[3] + wy);
    }
    // 4. The cells averaged.
    CRenderTarget::Select(kBlurTarget);
    // The size is that of the selected target, so kBlurTarget must be selected first.
    CRenderTarget::DrawTextureRect(kCellTarget, 0.0f, 0.0f, CRenderTarget::GetCurrentWidth(),
                                   CRenderTarget::GetCurrentHeight(), 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 1.0f);
    // 5. Blended over the previous average; a person new this frame takes its own value.
    CRenderTarget::Select(currentTarget);
    CRenderTarget::BindPixelTexture(previousTarget, 1);
    const float w = CRenderTarget::GetCurrentWidth(), h = CRenderTarget::GetCurrentHeight();
    CRenderTarget::DrawTextureRect(kBlurTarget, 0.0f, 0.0f, w, h, WithAlpha(factor), 0.0f, 0.0f, 1.0f, 1.0f);
    // The blurred target holds one texel per cell.
    for (uint32_t i = 0; i < std::min(newCount, kSlots); ++i) {
        const uint32_t s = newSlots[i];
        const float x = float(s % kCellColumns), y = float(s / kCellColumns), n = float(kCellColumns);
        CRenderTarget::DrawTextureRect(kBlurTarget, y, x, 1.0f, 1.0f, 0xFFFFFFFFu, x / n, y / n, (x + 1.0f) / n,
                                       (y + 1.0f) / n);
    }
    // 6. Back to the pass's target.
    CRenderTarget::Select(before);
}

void HumanDrawRegistry::OnScenePass(int32_t pass) {
    using namespace human_draw_registry;
    if (pass != kSamplePass) return;
    Sample();
    // The binding is made even when Sample drew nothing, so the shaders still have a texture once
    // the targets have been chosen.
    if (currentTarget != kNoTarget) CRenderTarget::BindPixelTexture(currentTarget, kAverageTextureSlot);
}
