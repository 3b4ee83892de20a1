#include "src/human_draw_registry.h"

#include "engine/system/debug_output.h"
#include "src/human_draw_pass.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"

namespace {
namespace human_draw_registry {
HumanDrawRegistry* g_registry = nullptr;
}
}  // namespace

HumanDrawRegistry* HumanDrawRegistry::Create() {
    if (human_draw_registry::g_registry == nullptr) {
        human_draw_registry::g_registry = new HumanDrawRegistry();
        human_draw_registry::g_registry->Init();
    }
    // The render nodes draw people through the pass operations from then on.
    HumanDrawPassesInstall();
    return human_draw_registry::g_registry;
}

void HumanDrawRegistry::Destroy() {
    delete human_draw_registry::g_registry;
    human_draw_registry::g_registry = nullptr;
}

HumanDrawRegistry* HumanDrawRegistry::Get() { return human_draw_registry::g_registry; }

void HumanDrawRegistry::Init() {
    if (initialised != 0) return;
    initialised = 1;
    for (uint32_t i = 0; i < kSlots; ++i) {
        freeRing[i] = uint8_t(i);
        draws[i] = nullptr;
        inUse[i] = false;
    }
    writePos = 0;
    readPos = 1;
    freeCount = 255;
    capacity = 255;
    visibleCount = newCount = 0;
    currentTarget = previousTarget = kNoTarget;
}

uint32_t HumanDrawRegistry::Acquire(CHumanDraw* draw) {
    if (freeCount == 0) return 0;
    const uint32_t slot = freeRing[readPos];
    readPos = (readPos + 1) % kSlots;
    --freeCount;
    draws[slot] = draw;
    inUse[slot] = true;
    return slot;
}

bool HumanDrawRegistry::Release(uint32_t slot) {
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
    if (enabled == 0 || slot >= kSlots || draws[slot] == nullptr || visibleCount >= capacity) return;
    visible[visibleCount++] = uint8_t(slot);
}

void HumanDrawRegistry::QueueNew(uint32_t slot) {
    if (enabled == 0 || slot >= kSlots) return;
    newSlots[newCount % kSlots] = uint8_t(slot);
    ++newCount;
}

bool HumanDrawRegistry::PrepareSampling(float* blendFactor) {
    float factor;
    if (currentTarget == kNoTarget) {
        currentTarget = 27;
        previousTarget = 28;
        factor = 1.0f;
    } else {
        const int32_t t = currentTarget;
        currentTarget = previousTarget;
        previousTarget = t;
        factor = resetRequest != 0 ? 1.0f : 0.15f;
        if (enabled != 0) resetRequest = 0;
    }
    if (blendFactor != nullptr) *blendFactor = factor;
    if (enabled == 0) {
        resetRequest = 1;
        return false;
    }
    return visibleCount != 0;
}
