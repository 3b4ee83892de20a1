// The HUD status panels (the enemy-gauge action's panels): a panel of a kind for an entity id shows a name, a
// value and its maximum; kind 1 is the weapon durability panel in whole points. Minimal for now: the HUD is
// not built; the last request is recorded and requests are counted.
#pragma once

#include <cstdint>
#include <cstring>

struct HudStatusPanelRequest {
    int32_t kind = 0;
    uint32_t id = 0;
    char name[32] = {};
    int32_t value = 0;
    int32_t maximum = 0;
};
inline HudStatusPanelRequest g_LastHudStatusPanel;
inline int32_t g_HudStatusPanelRequests = 0;

inline void ShowHudStatusPanel(int32_t kind, uint32_t id, const char* name, int32_t value, int32_t maximum) {
    HudStatusPanelRequest r;
    r.kind = kind;
    r.id = id;
    if (name != nullptr) std::strncpy(r.name, name, sizeof r.name - 1);
    r.value = value;
    r.maximum = maximum;
    g_LastHudStatusPanel = r;
    ++g_HudStatusPanelRequests;
}
