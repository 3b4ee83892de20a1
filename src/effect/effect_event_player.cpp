/*
 * Builds event players by type id and runs the state changes they share. A new player is idle, so
 * its owner has to call SetActive before Tick has any effect beyond remembering the time. Override
 * players reach their effect through a linked list instead of drawing: their Begin puts a node
 * behind a head, and End takes it out again.
 */
#include "src/effect/effect_event_player.h"

#include <cstring>
#include <new>

#include "src/effect/effect_event_players_chara.h"
#include "src/effect/effect_event_players_weather.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_play_event.h"

namespace {
namespace effect_event_creators {

// Each instantiation has the same plain signature, so the table can hold function pointers. A
// failed allocation comes back as null, which a caller cannot tell from an unknown type.
template <class T>
EffectEventPlayer* Make() {
    return new (std::nothrow) T();
}

struct Creator {
    int32_t type;
    EffectEventPlayer* (*make)();
};
// The search takes the first match, so a type id may appear once only; the order is free.
constexpr Creator kCreators[] = {
    {1016, Make<EffectAura2EventPlayer>},
    {1017, Make<EffectAura2CapEventPlayer>},
    {1032, Make<EffectAfterImageEventPlayer>},
    {1044, Make<EffectSeaDataOverriderEventPlayer>},
    {1045, Make<EffectSeaFramePlayEventPlayer>},
    {1051, Make<EffectShockWaveEventPlayer>},
    {1052, Make<EffectGroundPtcGenEventPlayer>},
    {1054, Make<EffectGlassWaterEventPlayer>},
    {1057, Make<EffectDiscoballOverrideEventPlayer>},
    {1060, Make<EffectSeaTopEventPlayer>},
    {1065, Make<EffectGlassWaterOverriderEventPlayer>},
    {1069, Make<ShadowmapBlurEventPlayer>},
    {1072, Make<EffectBodyDamageEventPlayer>},
    {1073, Make<CharaFaceBloodEventPlayer>},
    {1076, Make<EffectHumanFlashEventPlayer>},
    {1078, Make<EffectReflectionEventPlayer>},
    {1079, Make<EffectRainFilterEventPlayer>},
    {1080, Make<EffectWindowRainEventPlayer>},
    {1081, Make<EffectStageRainLineEventPlayer>},
    {1082, Make<EffectBodyWetEventPlayer>},
    {1089, Make<EffectWindowRainMeshEventPlayer>},
};

}  // namespace effect_event_creators
}  // namespace

void EffectEventPlayer::SetActive(bool active) {
    if (active) {
        if (state == kEffectEventIdle) {
            // Forgetting the old time makes the first tick in the window count as new, even if the
            // timeline re-enters at the time it last showed.
            lastTime = -FLT_MAX;
            state = kEffectEventArmed;
        }
        return;
    }
    if (state == kEffectEventArmed || state == kEffectEventRunning) {
        // An armed player whose Begin has not succeeded gets End too, so an End must cope with
        // nothing having been started.
        End();
        state = kEffectEventIdle;
    }
}

void EffectEventPlayer::Tick(const EffectEventParams& params) {
    if (params.time == lastTime) return;  // a NaN on either side compares as different
    lastTime = params.time;
    if (state == kEffectEventArmed) {
        if (!Begin(params)) return;
        state = kEffectEventRunning;
        Update(params);
    } else if (state == kEffectEventRunning) {
        Update(params);
    }
}

void EffectOverrideNode::LinkFront(EffectOverrideNode* head) {
    if (head == nullptr || IsLinked()) return;
    prev = head;
    // With A linked, linking B gives head, B, A: B is in force, and A takes over again once B is
    // unlinked.
    next = head->next;
    if (next != nullptr) next->prev = this;
    head->next = this;
}

void EffectOverrideNode::Unlink() {
    if (!IsLinked()) return;
    if (prev != nullptr) prev->next = next;
    if (next != nullptr) next->prev = prev;
    prev = nullptr;
    next = nullptr;
}

bool EffectOverrideEventPlayer::BeginOverride(const EffectEventParams& params, EffectOverrideNode* head) {
    const EffectCmnData* e = params.element;
    if (e != nullptr && e->kind != nullptr && e->kindSize > 4) {
        // A kindSize of 36 copies 32 bytes and one of 100 stops at 64. Bytes beyond the copied
        // ones keep what the record held.
        const uint32_t n = e->kindSize - 4 < kRecordBytes ? e->kindSize - 4 : kRecordBytes;
        std::memcpy(record, e->kind + 4, n);
    }
    node.LinkFront(head);
    return true;
}

bool EffectSeaTopEventPlayer::Begin(const EffectEventParams&) {
    node.LinkFront(&g_EffectSeaTopOverrides);
    return true;
}

EffectEventPlayer* CreateEffectEventPlayer(int32_t type) {
    for (const effect_event_creators::Creator& c : effect_event_creators::kCreators)
        if (c.type == type) return c.make();
    return nullptr;
}
