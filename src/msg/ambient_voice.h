// Ambient voice lines of the message layer: a passer-by in view says a line of a category (the walk's
// chatter, a group leader's line, a tout's calls). The game loads no bank of these lines (no loader or cue
// table names one), so a request is only kept as the last one and counted: the sound of the request is
// left out rather than guessed.
#pragma once

#include <cstdint>

struct AmbientVoiceRequest {
    uint32_t entityId = 0;
    int32_t characterKind = 0;
    int32_t category = 0;
    int32_t variant = 0;
};
inline AmbientVoiceRequest g_LastAmbientVoice = {};
inline int32_t g_AmbientVoiceRequests = 0;

// Plays an ambient voice line for an entity (entity id, character kind, category, -1).
inline void PlayAmbientVoice(uint32_t entityId, int32_t characterKind, int32_t category, int32_t variant) {
    g_LastAmbientVoice = AmbientVoiceRequest{entityId, characterKind, category, variant};
    ++g_AmbientVoiceRequests;
}
