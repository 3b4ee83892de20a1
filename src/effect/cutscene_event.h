// The running cut-scene event (action 36) and the two index tables its pack hands it.
// Minimal for now: the event keeps the "spd" and "ind" tables and the window-override flag, and plays
// nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_base.h"

constexpr int32_t kActionIdEvent = 36;

class CActionEvent final : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionEvent() override {
        vqd::heap_free(m_spdTable);
        vqd::heap_free(m_indTable);
    }

    // Frees the table held, then copies the big-endian count at byte 16 and that many 32-bit words from
    // byte 32 into a new table (heap category EFFECT), swapped to host order; a null buffer leaves the
    // table empty. The caller has checked that the buffer holds the words its count names.
    static void TakeTable(uint32_t** table, uint32_t* count, const void* buffer) {
        vqd::heap_free(*table);
        *table = nullptr;
        *count = 0;
        if (buffer == nullptr) return;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        uint32_t n = 0;
        std::memcpy(&n, bytes + 16, 4);
        n = __builtin_bswap32(n);
        if (n == 0) return;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
        auto* words = static_cast<uint32_t*>(vqd::heap_alloc_tagged(sizeof(uint32_t) * n, "src/effect/cutscene_event", __LINE__));
        vqd::heap_pop_category();
        if (words == nullptr) return;
        std::memcpy(words, bytes + 32, sizeof(uint32_t) * n);
        for (uint32_t i = 0; i < n; ++i) words[i] = __builtin_bswap32(words[i]);
        *table = words;
        *count = n;
    }

    // The cut-scene camera's sample: 1 with eye, target, up and field of view (radians) while the scene
    // plays (event states 27 and 30), else 0. Minimal for now: the sample and state tests set.
    int32_t GetCameraSample(float* eye, float* target, float* up, float* fov) const {
        if (m_eventState != 27 && m_eventState != 30) return 0;
        std::memcpy(eye, m_sampleEye, sizeof m_sampleEye);
        std::memcpy(target, m_sampleTarget, sizeof m_sampleTarget);
        std::memcpy(up, m_sampleUp, sizeof m_sampleUp);
        *fov = m_sampleFov;
        return 1;
    }
    int32_t m_eventState = 0;
    float m_sampleEye[4] = {};
    float m_sampleTarget[4] = {};
    float m_sampleUp[4] = {0, 1, 0, 0};
    float m_sampleFov = 0.87266463f;

    uint32_t* m_spdTable = nullptr;
    uint32_t m_spdCount = 0;
    uint32_t* m_indTable = nullptr;
    uint32_t m_indCount = 0;
    // Copied in by the event mission when it starts the scene (zero otherwise): while set, music does not
    // run on through the scene in the story-phase window.
    uint32_t m_windowOverride = 0;
};

inline void CutSceneEventTakeSpd(CActionEvent* event, const void* buffer) {
    if (event != nullptr) CActionEvent::TakeTable(&event->m_spdTable, &event->m_spdCount, buffer);
}
inline void CutSceneEventTakeInd(CActionEvent* event, const void* buffer) {
    if (event != nullptr) CActionEvent::TakeTable(&event->m_indTable, &event->m_indCount, buffer);
}
