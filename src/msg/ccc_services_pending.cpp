// The conversation action's services beside the popups: timed notices, the HUD reset, the eating queries,
// talk markers, the detector cue, the chat-popup lines and the world managers' reset.
#include <algorithm>
#include <cmath>

#include "engine/gs/transform_state.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/cse/font.h"
#include "src/entity/entity.h"
#include "src/entity/entity_management_method.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_eat.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/msg_popup.h"
#include "src/msg/msg_shop.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/ptc/ptc_manager.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"

namespace {
constexpr int32_t kMarkerAttribute = 34;
constexpr int32_t kMarkerFontSize = 28;
constexpr int32_t kMarkerTextSize = 34;
constexpr float kMarkerPersonLift = 0.7f;
constexpr uint32_t kMarkerReferencePointIds = 0xFFFFFFu;  // ids above it use their reference point as is
constexpr uint16_t kDetectorItem = 926;
constexpr uint32_t kDetectorCue = 0x0003002A;
constexpr int32_t kDetectorCueCategory = 18;
constexpr int32_t kArmsDisposeManagerId = 159;
constexpr int32_t kParticleManagerId = 35;
constexpr int32_t kChatColumns = 7;
constexpr int32_t kStageActionId = 7;

float GroundDistanceSquared(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The three line lists of a chat-popup entry, the third for weather 1, the second for another time of day.
int32_t ChatListOrder(int32_t order[3]) {
    const auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    const int32_t time = stage != nullptr ? stage->timeOfDay : 0;
    const int32_t weather = stage != nullptr ? stage->weather : 0;
    int32_t n = 0;
    if (weather == 1) order[n++] = 2;
    if (time != 0) order[n++] = 1;
    order[n++] = 0;
    return n;
}
}  // namespace

// The popups go without their ends: a talk shown as a balloon stays marked shown when the talk side is torn
// down, where closing them one by one would make it available again.
void CCCC::DestroyAllPopups() {
    for (PopupSlot& s : popupSlots) {
        CMsgPopup* p = s.popup;
        s.popup = nullptr;
        s.word = 0;
        delete p;
    }
}
// The talk lists' re-evaluation refreshes the popups; the popups take their fade and distance from the
// per-frame update and keep nothing the re-evaluation changes, so there is nothing to redo here.
void CCCC::RefreshPopups() {}

CMsgPopup* ShowTalkNotice(const char* text, float seconds, uint16_t value) {
    CCCC* c = GetCCCC();
    if (c == nullptr) return nullptr;
    return c->ShowPopupText(text, seconds, -1, value);
}

// ---- HUD and the eating queries

void CCCC::ResetHudHide() {
    hudHideCount = 0;
    // The action manager's own hiding keeps the fighters locked.
    SetFighterManagerLocked(g_pActionManager != nullptr && g_pActionManager->m_hudHideCount > 0 ? 1 : 0);
    talkBlockCount = 0;
    talkLockSpeaker = 0;
}

bool CCCC::IsShopEatingShown() const {
    if (shopWindow != nullptr) return shopWindow->IsEatingShown();
    return eatProduction != nullptr && eatProduction->IsShown();
}

bool CCCC::IsShopEatingBusy() const {
    if (shopWindow != nullptr) return shopWindow->IsEatingBusy();
    return eatProduction != nullptr && eatProduction->IsBusy();
}

// ---- talk markers

bool CCCC::AddTalkMarker(Entity* entity, const WandererTalkEntry* record, const SMsgTalk* talk) {
    if (markerCount >= kTalkMarkers || entity == nullptr || record == nullptr || talk == nullptr) return false;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return false;
    const SMsgTalkAttr* name = nullptr;
    const SMsgTalkAttr* attrs = talk->Attrs();
    for (int32_t i = 0; attrs != nullptr && i < talk->attrCount; ++i)
        if (attrs[i].code == kMarkerAttribute) name = &attrs[i];
    if (name == nullptr) return false;
    const int32_t stringNumber = name->payload[0] | name->payload[1] << 8;
    const float reach = float(name->payload[2]) * 0.25f;
    EntityVec4 at, from;
    entity->GetPosition(&at);
    player->GetPosition(&from);
    const float distance = std::sqrt(GroundDistanceSquared(at, from));
    if (distance > reach) return false;
    const char* text = record->image != nullptr ? record->image->Name(stringNumber) : nullptr;
    markers[markerCount++] = TalkMarker{int32_t(record->Id()), text, reach, distance, name->payload[3]};
    return true;
}

void CCCC::DrawTalkMarkers() {
    if (hideMarkers != 0 && talkCamera != nullptr) return;
    if (g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->SetSize(kMarkerFontSize);
    for (int32_t i = 0; i < markerCount; ++i) {
        const TalkMarker& m = markers[i];
        Entity* e = FindTalkEntity(m.entityId);
        if (e == nullptr || m.text == nullptr || (e->GetFlags() & kEntityFlagHidden) != 0) continue;
        // The name hangs over the entity's reference point (a person's neck), lifted higher for people.
        EntityVec4 at;
        e->GetCentrePoint(&at);
        float point[4] = {at.x, at.y, at.z, 1.0f};
        if (uint32_t(m.entityId) <= kMarkerReferencePointIds) point[1] += kMarkerPersonLift;
        point[1] += float(m.heightStep) * 0.01f;
        float projected[4] = {};
        vqd::gs_project_to_screen(point, projected);
        // The projection's third value is the view-space z, below 0 in front of the camera; a point behind
        // it would be mirrored onto the screen.
        if (!(projected[2] < 0.0f)) continue;
        float screen[4] = {};
        vqd::gs_unit_to_screen(projected, screen);
        if (screen[0] < 0.0f || screen[0] > 1280.0f || screen[1] < 0.0f || screen[1] > 720.0f) continue;
        const float alpha = std::clamp((m.reach - m.distance) * 0.5f, 0.0f, 1.0f);
        g_pFont->SetSize(kMarkerTextSize);
        g_pFont->m_colour = 0xFFFFFFFFu;
        g_pFont->m_alpha = int32_t(alpha * 255.0f);
        g_pFont->m_x = int32_t(screen[0]);
        g_pFont->m_y = int32_t(screen[1]);
        g_pFont->Printf("%s", m.text);
    }
}

// ---- the detector cue

void CCCC::ScanDetectorTargets() {
    std::fill(std::begin(detectorFlags), std::end(detectorFlags), uint8_t(0));
    detectorTimer = 0.0f;
    if (talkDb == nullptr) return;
    for (uint32_t list : {1u, 2u})
        for (const TalkDbLink* l = talkDb->lists[list].head; l != nullptr; l = l->next) {
            if (l->entry == nullptr) continue;
            const uint32_t id = l->entry->Id();
            for (int32_t i = 0; i < kDetectorTargets; ++i)
                if (detectorTargetIds[i] != 0 && detectorTargetIds[i] == id) detectorFlags[i] = 1;
        }
}

void CCCC::UpdateDetectorCue() {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || IsPlayerItemEquipped(kDetectorItem) == 0 || IsMissionNotFinishing() != 0 ||
        talkPlayer != nullptr || !CanStartTalk() || !CanStartTalkAnyState()) {
        detectorTimer = 0.0f;
        return;
    }
    EntityVec4 from;
    player->GetPosition(&from);
    float d = 100.0f;
    for (int32_t i = 0; i < kDetectorTargets; ++i) {
        if (detectorFlags[i] == 0) continue;
        if (Entity* target = FindTalkEntity(int32_t(detectorTargetIds[i]))) {
            EntityVec4 at;
            target->GetPosition(&at);
            d = std::min(d, GroundDistanceSquared(at, from));
        }
    }
    const float step = g_pActionManager != nullptr ? g_pActionManager->m_frameLength * 60.0f : 1.0f;
    detectorTimer += step;
    float interval = 60.0f;
    if (d < 9.0f) {
        interval = 60.0f;
    } else if (d < 100.0f) {
        interval = 120.0f;
    } else {
        detectorTimer = 0.0f;
    }
    if (detectorTimer > interval) {
        snd_cue::Play(kDetectorCue, nullptr, 0, kDetectorCueCategory);
        detectorTimer = 0.0f;
    }
}

// ---- chat-popup lines

const char* CCCC::GetChatPopupText(int32_t column, int32_t row, int32_t variant) const {
    const SCCCPopup* table = popupData;
    if (table == nullptr || row < 0 || uint32_t(row) >= table->rowCount || column < 0 || column >= kChatColumns)
        return nullptr;
    auto cell = [table](int32_t r, int32_t k) -> const SCCCPopupCell* {
        const SCCCPopupRow* line = table->Row(uint32_t(r));
        return line != nullptr ? line->Cell(k) : nullptr;
    };
    const SCCCPopupCell* entry = cell(row, column);
    if (entry == nullptr) entry = cell(0, column);
    if (entry == nullptr) entry = cell(row, 0);
    if (entry == nullptr) entry = cell(0, 0);
    if (entry == nullptr || entry->lineCount == 0) return nullptr;
    const uint32_t k = variant < 0 ? uint32_t(Random15() / 3) % entry->lineCount : uint32_t(variant);
    int32_t order[3];
    const int32_t lists = ChatListOrder(order);
    for (int32_t i = 0; i < lists; ++i)
        if (const char* text = entry->Line(order[i], k); text != nullptr && text[0] != '\0') return text;
    return nullptr;
}

// ---- the world managers' reset

void ResetWorldManagers(int32_t skipArmsDispose, int32_t clearParticles) {
    for (int32_t i = kCCCCChildCount - 1; i >= 0; --i) {
        const int32_t id = kCCCCChildTable[i].actionId;
        if (id == kArmsDisposeManagerId && skipArmsDispose != 0) continue;
        if (id == kParticleManagerId && clearParticles != 0) {
            if (CActionPtcMan* particles = GetPtcManager()) particles->KillAll();
            continue;
        }
        if (auto* manager = dynamic_cast<EntityManagementMethod*>(GetActionById(id))) manager->DeleteAllEntities();
    }
}
