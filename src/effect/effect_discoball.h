// The disco-ball effect of the environment effects: a rotating ball and its light spots, made from a
// descriptor (a word of the ball mesh's model, the position, the path of its settings file) and shown while
// enabled. Minimal for now: the effect keeps its descriptor and enabled flag and counts the live effects;
// nothing is drawn. Its control side can make creation fail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "src/stage/stage_names.h"

struct EffectDiscoballDesc {
    uint32_t word = 0;
    float position[4] = {};
    char settingsPath[260] = {};
};

class EffectDiscoball {
public:
    explicit EffectDiscoball(const EffectDiscoballDesc& desc) : m_desc(desc) { ++s_live; }
    virtual ~EffectDiscoball() { --s_live; }
    EffectDiscoball(const EffectDiscoball&) = delete;
    EffectDiscoball& operator=(const EffectDiscoball&) = delete;

    // A new effect, enabled; null when it cannot be made.
    static EffectDiscoball* Create(const EffectDiscoballDesc& desc) {
        if (s_failCreation) return nullptr;
        return new (std::nothrow) EffectDiscoball(desc);
    }

    // The settings file of the ball that record `recordId` places in stage `stageId`; empty for the balls that
    // use the default settings.
    static void FindSettingsPath(char* out, size_t size, int32_t stageId, uint32_t recordId) {
        if (out == nullptr || size == 0) return;
        out[0] = '\0';
        const bool known = (recordId == 1 && (stageId == 93 || stageId == 94 || stageId == 102)) ||
                           (recordId == 2 && stageId == 2);
        const char* name = known ? stage::StageFolderName(stageId) : nullptr;
        if (name == nullptr) return;
        const int n = std::snprintf(out, size, "data/effect/discoball/%s%03u", name, recordId);
        if (n < 0 || size_t(n) >= size) out[0] = '\0';
    }

    int32_t m_enabled = 1;
    EffectDiscoballDesc m_desc;

    // Control side.
    static inline bool s_failCreation = false;
    static inline int32_t s_live = 0;
};
