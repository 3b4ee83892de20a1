#include "src/msg/talk_trigger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/angle.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/action/action_random_encount.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/hud/press_notice.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/msg_popup.h"
#include "src/msg/talk_event.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/file/file_explanation.h"
#include "src/sixaxis_slot.h"
#include "src/stage/showpub_manager.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace {
namespace talk_trigger {

float Dir(int32_t heading, int32_t axis) { return axis == 0 ? vqd::angle16_sin(heading) : vqd::angle16_cos(heading); }

// The 36 placement ids the scan never offers (their talks are started by their own scenes).
constexpr uint32_t kSkippedIds[] = {
    0x1EE04CA, 0x1EE04EE, 0x1EE04FE, 0x1EE0505, 0x1EE0583, 0x1EE0584, 0x1EE0585, 0x1EE0586, 0x1EE0587,
    0x1EE0588, 0x1EE0589, 0x1EE058A, 0x1EE058C, 0x1EE058D, 0x1EE067F, 0x1EE0680, 0x1EE0317, 0x1EE0419,
    0x1EE041A, 0x1EE041B, 0x1EE041C, 0x1EE041D, 0x1EE041E, 0x1EE042F, 0x1EE0430, 0x1EE047D, 0x1EE0484,
    0x1EE04C9, 0x1EE058B, 0x1EE067A, 0x1EE067C, 0x1EE067D, 0x1EE067E, 0xEE01DC,  0x1EE0581, 0x1EE0582};
static_assert(sizeof kSkippedIds / sizeof kSkippedIds[0] == 36);

bool Skipped(uint32_t id) {
    for (uint32_t s : kSkippedIds)
        if (s == id) return true;
    return false;
}

bool CandidateKind(const WandererTalkEntry* e) {
    const uint32_t k = e->RecordKind();
    return k == 0 || k == 1 || k == 5 || k == 6;
}

bool Candidate(const WandererTalkEntry* e) { return CandidateKind(e) && e->image != nullptr; }

// What the scan tests of an entry that stays while the entry sits in a list (its record's kind and id): the
// scan's table of each list holds only the entries that pass it.
bool MayBeOffered(const WandererTalkEntry* e) { return CandidateKind(e) && !Skipped(e->Id()); }

bool Testable(const SMsgTalk* t, int32_t level) {
    return t != nullptr && (t->fields[3] & 0x10) == 0 && (t->fields[0] & 15) != 4 && (t->fields[3] & 3) >= level;
}

// Byte 15 bit 2 of a button talk: its person gets a talk indicator.
constexpr uint8_t kIndicatorTalkBit = 0x04;
constexpr int32_t kIndicatorCandidates = 64;
constexpr float kIndicatorReach = 33.0f;
constexpr int32_t kIndicatorNameAttribute = 32;
constexpr int32_t kIndicatorCounterAttribute = 33;
constexpr uint32_t kEntityStateBit22 = 1u << 22;
// Attribute 28 names the look-at target of an area, attribute 47 the talk's start and end settings.
constexpr int32_t kLookAtAttribute = 28;
constexpr int32_t kTalkSettingAttribute = 47;
// A random-encounter member in this state reaches 1 m farther and with a plain circle.
constexpr int32_t kEncounterAlertState = 10;

const SMsgTalkAttr* FindAttr(const SMsgTalk* t, int32_t code) {
    const SMsgTalkAttr* attrs = t->Attrs();
    for (int32_t i = 0; attrs != nullptr && i < t->attrCount; ++i)
        if (attrs[i].code == code) return &attrs[i];
    return nullptr;
}

int32_t AttrS32(const SMsgTalkAttr& a) {
    int32_t v;
    std::memcpy(&v, a.payload, 4);
    return v;
}

// The people of the scan's button talks that show a talk indicator.
struct IndicatorList {
    struct Item {
        uint32_t id;
        float height;
        uint8_t kindByte;
    };
    Item items[kIndicatorCandidates];
    int32_t count = 0;

    // The entity named by the talk's attribute 32 (with its height and kind bytes), else the person itself
    // when it is a plain person (kind byte 0).
    void Collect(const WandererTalkEntry* e, const SMsgTalk* t) {
        if (count >= kIndicatorCandidates) return;
        if (const SMsgTalkAttr* named = FindAttr(t, kIndicatorNameAttribute))
            items[count++] = Item{uint32_t(AttrS32(*named)), float(named->payload[4]) * 0.01f, named->payload[5]};
        else if ((e->Id() >> 24) == 0)
            items[count++] = Item{e->Id(), 0.0f, 0};
    }
};

// The kind of indicator a collected person gets; -1 for none. The second protagonist sees the offered
// speaker's story count (attribute 33) instead, or an indicator only over plain people and kind-1 people.
int32_t IndicatorKind(const CCCC& c, const IndicatorList::Item& item, const SMsgTalk* offeredTalk, int32_t* value) {
    *value = 0;
    if (GetCurrentProtagonist() == 1 && offeredTalk != nullptr && int32_t(item.id) == c.offeredSpeaker) {
        if (const SMsgTalkAttr* counter = FindAttr(offeredTalk, kIndicatorCounterAttribute)) {
            const int32_t n = counter->payload[0] | counter->payload[1] << 8;  // a 16-bit counter number
            *value = n < 512 ? CScenarioState::GetCounter(n) : 0;
            return 3;
        }
        return item.kindByte == 0 ? 1 : item.kindByte == 1 ? 4 : -1;
    }
    return item.kindByte == 1 ? 4 : 1;
}

void ShowTalkIndicators(const CCCC& c, const IndicatorList& list, const EntityVec4& ref, const SMsgTalk* offeredTalk) {
    CActionArrow* arrow = CActionArrow::Live();
    if (arrow == nullptr || (arrow->GetFlags() & kActionFlagSuspended) != 0 || arrow->TalkServedThisFrame()) return;
    for (int32_t i = 0; i < list.count; ++i) {
        const IndicatorList::Item& item = list.items[i];
        Entity* who = FindTalkPerson(item.id);
        if (who == nullptr || (who->GetFlags() & kEntityFlagHidden) != 0) continue;
        EntityVec4 at{};
        who->GetPosition(&at);
        const float dx = at.x - ref.x, dz = at.z - ref.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (!(distance < kIndicatorReach)) continue;
        int32_t value = 0;
        const int32_t kind = IndicatorKind(c, item, offeredTalk, &value);
        if (kind < 0) continue;
        if ((who->GetFlags() & kEntityFlagActive) != 0) {
            // A set-up person shows it over the body, higher while it carries state bit 22.
            who->GetCentrePoint(&at);
            at.y += item.height + ((who->GetFlags() & kEntityStateBit22) != 0 ? 0.3f : 0.0f);
        }
        const float point[3] = {at.x, at.y, at.z};
        ShowTalkIndicator(kind, point, std::clamp((distance - kIndicatorReach) / -3.0f, 0.0f, 1.0f), value);
    }
    arrow->MarkTalkServed();
}

}  // namespace talk_trigger
}  // namespace

int32_t TestTriggerArea(SMsgTalk* talk, const float rel[3], int32_t heading, float distanceSq, float distanceLimit,
                        float scale, int32_t facing) {
    return TestTriggerArea(nullptr, talk, rel, heading, distanceSq, distanceLimit, scale, facing);
}

int32_t TestTriggerArea(Entity* person, SMsgTalk* talk, const float rel[3], int32_t heading, float distanceSq,
                        float distanceLimit, float scale, int32_t facing) {
    if (talk == nullptr) return 0;
    const uint8_t b13 = talk->fields[1], b14 = talk->fields[2];
    if ((b14 & 4) != 0) return 1;
    // Seen from the first-person view the area doubles for a look-at target, and the target (or else the
    // person) must be on the screen.
    float cameraFactor = 1.0f;
    const bool firstPerson = IsFirstPersonView();
    if ((b14 & 2) != 0) {
        const SMsgTalkAttr* look = talk_trigger::FindAttr(talk, talk_trigger::kLookAtAttribute);
        Entity* target = look != nullptr ? FindTalkPerson(uint32_t(talk_trigger::AttrS32(*look))) : nullptr;
        if (target == nullptr || (target->GetFlags() & kEntityFlagHidden) != 0) return 0;
        float height = 0.0f;
        if (firstPerson) {
            height = float(look->payload[4]) * 0.01f;
            cameraFactor = 2.0f;
        } else if (look->payload[6] != 0) {
            return 0;
        }
        if (!IsOnScreen(target, height, look->payload[7])) return 0;
    } else if ((b13 & 1) == 0 && firstPerson && person != nullptr) {
        const uint32_t kind = person->GetId() >> 24;
        if ((person->GetFlags() & kEntityFlagHidden) != 0 || (kind != 0 && kind != 6) || !IsOnScreen(person, 1.0f, 0))
            return 0;
    }
    if (distanceLimit >= 0.0f && distanceSq >= distanceLimit) return 0;
    bool inside;
    const float r = talk->number10;
    if (r == 0.0f) {
        inside = true;
    } else {
        inside = true;
        if ((b13 & 8) != 0) {
            const float len = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
            const float dot = len > 0.0f ? (rel[0] * talk_trigger::Dir(facing, 0) + rel[2] * talk_trigger::Dir(facing, 2)) / len : 0.0f;
            inside = dot >= 0.75f;
        }
        if (inside) {
            const float w = r * 0.25f * scale * cameraFactor;
            const float s = talk->number11;
            const float sn = talk_trigger::Dir(heading, 0), cs = talk_trigger::Dir(heading, 2);
            if ((b13 & 0x20) != 0) {
                const float side = rel[0] * cs - rel[2] * sn;
                const float depth = rel[0] * sn + rel[2] * cs;
                inside = std::fabs(rel[1]) <= 0.5f && std::fabs(side) <= w / 2 && std::fabs(depth) <= (s * 0.25f * scale * cameraFactor) / 2;
            } else {
                const float shift = s * 0.01f * w;
                const float dx = rel[0] - sn * shift, dz = rel[2] - cs * shift;
                inside = dx * dx + dz * dz <= w * w;
            }
        }
    }
    if ((b13 & 0x40) != 0) {
        // A one-shot toggle: the area's holding flips bit 7; only the flip that sets it reports inside.
        const bool result = inside != ((b13 & 0x80) != 0);
        if (!result) return 0;
        const bool was = (b13 & 0x80) != 0;
        talk->fields[1] = uint8_t(b13 ^ 0x80);
        return was ? 0 : 1;
    }
    return inside != ((b13 & 0x10) != 0) ? 1 : 0;
}

float EncounterRangeScale(bool item905, bool item903, bool inState1or2) {
    if (item905) return 2.0f;
    if (item903 || !inState1or2) return 0.5f;
    return 1.0f;
}

void ShareTalkOffer(CCCC& c) {
    c.m_conversationState = c.promptIndex;
    c.m_partnerId = uint32_t(c.offeredSpeaker);
}

Entity* FindTalkPerson(uint32_t id) { return g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr; }

int32_t CheckIdleTalk(CCCC& c, bool anyInput, float frameTime) {
    const bool allowed = IsMissionFlagBit31() != 0 && c.missionModeLevel == 0 && c.nearTalkPending == 0 &&
                         IsEscapeMissionActive() == 0 && IsPursuitMissionActive() == 0 && c.talkPlayer == nullptr;
    if (!allowed || anyInput) {
        c.idleTime = 0.0f;
        return 0;
    }
    c.idleTime += frameTime;
    if (c.idleTime < kIdleTalkUnits) return 0;
    c.idleTime = 0.0f;
    c.OpenSmokingTalk();
    return 1;
}

bool IsFirstPersonView() {
    const CCameraBase* current = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    return current != nullptr && current->GetKind() == kCameraKindFirstPerson;
}

bool HasAnyPadInput(const CCCC& c) {
    const PadButtonState* pad = c.padListener != nullptr ? c.padListener->GetInputState() : nullptr;
    if (pad == nullptr) return false;
    return pad->held != 0 || pad->left_x != 0.0f || pad->left_y != 0.0f || pad->right_x != 0.0f || pad->right_y != 0.0f;
}

int32_t TalkButtonIndex() { return g_talkButtonIndex >= 0 ? g_talkButtonIndex : ConfirmButtonIndex; }

bool TalkButtonPressed(const CCCC& c) {
    const PadButtonState* pad = c.padListener != nullptr ? c.padListener->GetInputState() : nullptr;
    if (pad == nullptr || (pad->held & kTalkButtonRefusingBits) != 0) return false;
    return PadTestButtons(pad, 1u << (TalkButtonIndex() & 31)) != 0;
}

int32_t CheckIdleTalk(CCCC& c) {
    // The idle break waits while the story gives no objective, in the first-person view, during the pub show
    // and while the club-management game runs.
    const bool objective = g_pFileExplanation != nullptr && g_pFileExplanation->GetCurrentText(1) != nullptr;
    if (!objective || IsFirstPersonView() || IsShowPubShowRunning() || GetActionById(224) != nullptr) {
        c.idleTime = 0.0f;
        return 0;
    }
    const float step = c.GetTimeFactor() > 0.0f ? c.GetTimeFactor() : 1.0f;
    return CheckIdleTalk(c, HasAnyPadInput(c), step);
}

PlayerTalkStateQuery SetPlayerTalkStateQuery(PlayerTalkStateQuery query) {
    PlayerTalkStateQuery old = s_playerTalkStateQuery;
    s_playerTalkStateQuery = query;
    return old;
}

void UpdatePlayerStateTimes(CCCC& c, float frameTime) {
    Fighter* player = GetPlayerFighter();
    for (int32_t n = 0; n < 3; ++n) {
        const bool holds = player != nullptr && s_playerTalkStateQuery != nullptr && s_playerTalkStateQuery(player, n);
        c.playerStateTimes[n] = holds ? c.playerStateTimes[n] + frameTime : 0.0f;
    }
}

bool TestPlayerState(const CCCC& c, int32_t type, float amount) {
    Fighter* player = GetPlayerFighter();
    switch (type) {
    case 0:
    case 1:
    case 2:
        return player != nullptr && s_playerTalkStateQuery != nullptr && s_playerTalkStateQuery(player, type) &&
               c.playerStateTimes[type] / 60.0f >= amount;
    case 3: return IsFirstPersonView();
    case 4: return player != nullptr && player->GetHealthPercent() <= kTalkLowHealthPercent;  // the amount is not read
    default: return true;
    }
}

bool IsOnScreen(Entity* entity, float height, int32_t rayKind) {
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (entity == nullptr || camera == nullptr) return false;
    EntityVec4 at{};
    entity->GetPosition(&at);
    const float p[3] = {at.x, at.y + (height > 0.0f ? height : 0.0f), at.z};
    const float* eye = camera->GetEye();
    const float* target = camera->GetTarget();
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (!(fl > 0.0f)) return false;
    for (float& v : f) v /= fl;
    // The camera frame: right = up x forward, up' = forward x right.
    float r[3] = {f[2], 0.0f, -f[0]};
    const float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    if (!(rl > 0.0f)) return false;
    r[0] /= rl;
    r[2] /= rl;
    const float u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    const float d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    const float z = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    if (z <= 0.0f) return false;
    const float x = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
    const float y = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    // On the 1280 x 720 design screen; a point given a height may lie up to 64 units past an edge.
    const float t = std::tan(camera->GetFov() * 0.5f);
    const float sx = 640.0f + 640.0f * x / (z * t * (16.0f / 9.0f));
    const float sy = 360.0f - 360.0f * y / (z * t);
    const float margin = height > 0.0f ? 64.0f : 0.0f;
    if (sx < -margin || sx > 1280.0f + margin || sy < -margin || sy > 720.0f + margin) return false;
    if (rayKind == 1 || rayKind == 2) {
        uint8_t hit = 0;
        const Brix::vec4 a{eye[0], eye[1], eye[2], 1.0f}, b{p[0], p[1], p[2], 1.0f};
        CheckLineCollision(&hit, a, b, rayKind == 1 ? 4u : 32u, nullptr);
        if (hit != 0) return false;
    }
    return true;
}

namespace {
// The balloon over a speaker for an AI or interest line: only while no talk runs and talks may start, over a
// speaker that is shown and seen from the camera.
CMsgPopup* ShowSpeakerLine(CCCC& c, int32_t speaker, const char* text) {
    if (text == nullptr || c.talkPlayer != nullptr || !c.CanStartTalk()) return nullptr;
    Entity* who = FindTalkEntity(speaker);
    if (who == nullptr || (who->GetFlags() & kEntityFlagHidden) != 0) return nullptr;
    if (const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr) {
        EntityVec4 head{};
        who->GetEyePosition(&head);
        const float* eye = camera->GetEye();
        uint8_t hit = 0;
        CheckLineCollision(&hit, Brix::vec4{eye[0], eye[1], eye[2], 1.0f}, Brix::vec4{head.x, head.y, head.z, 1.0f}, 4u, nullptr);
        if (hit != 0) return nullptr;
    }
    // A passer-by's balloon: the balloon font (24, not the notices' 28), grown in over 0.6 seconds and shown
    // for 2 seconds plus a tenth of a second a byte.
    PopupRequest r;
    r.kind = 0;
    r.text = text;
    r.duration = 2.0f + 0.1f * float(std::strlen(text));
    r.appearTime = 0.6f;
    r.speakerId = speaker;
    r.fontSize = 24;
    return c.OpenPopup(&r, 0);
}
}  // namespace

CMsgPopup* ShowAiPopup(CCCC& c, int32_t speaker, int32_t aiChipKind, uint32_t row, int32_t line) {
    const int32_t kind = AiPopupKind(aiChipKind);
    if (kind < 0) return nullptr;
    // A row past the table (or too large to be one) is refused by the lookup.
    const int32_t r = row <= uint32_t(INT32_MAX) ? int32_t(row) : -1;
    return ShowSpeakerLine(c, speaker, c.GetChatPopupText(kind, r, line));
}

CMsgPopup* ShowInterestPopup(CCCC& c, Entity* entity) {
    if (entity == nullptr) return nullptr;
    const auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
    const int32_t state = encounters != nullptr ? encounters->GetMemberMode(entity->GetId()) : 0;
    const uint32_t row = state == 1 ? 23 : state == 2 ? 22 : 21;
    return ShowSpeakerLine(c, int32_t(entity->GetId()), c.GetChatPopupText(0, int32_t(row), -1));
}

namespace {
namespace talk_trigger {
// The area of a talk between the player (or the reference point standing for him) and a person: on the
// person (byte 14 bit 0), oriented by the person's heading, with the player inside; else on the player,
// oriented by the player's heading, with the person inside. Either way the facing test asks the player to
// face the person.
int32_t TestTalkArea(Entity* person, SMsgTalk* t, const float at[3], int32_t personHeading, const float ref[3],
                     int32_t playerHeading, float distanceSq, float limit, float scale) {
    float rel[3];
    int32_t heading, facing;
    if ((t->fields[2] & 1) != 0) {
        for (int k = 0; k < 3; ++k) rel[k] = ref[k] - at[k];
        heading = personHeading;
        facing = (playerHeading + 0x8000) & 0xFFFF;  // from the person back to the player
    } else {
        for (int k = 0; k < 3; ++k) rel[k] = at[k] - ref[k];
        heading = playerHeading;
        facing = playerHeading;
    }
    return TestTriggerArea(person, t, rel, heading, distanceSq, limit, scale, facing);
}

bool IsPreferredPrompt(int32_t prompt) { return prompt == 2 || prompt == 5; }

float FrameTime(const CCCC& c) { return c.GetTimeFactor() > 0.0f ? c.GetTimeFactor() : 1.0f; }

// An automatic talk holds once the player has pushed towards its person long enough: the count is the
// person's own, and it starts again whenever there is no mission, the mission is finishing, the stick is at
// rest, or the player does not face against the person.
bool AutomaticTalkHeld(CCCC& c, const WandererTalkEntry* e, Entity* person, Fighter* player) {
    if (c.autoTalkSpeaker != int32_t(e->Id())) {
        c.autoTalkSpeaker = int32_t(e->Id());
        c.autoTalkTime = 0.0f;
    }
    const PadButtonState* pad = c.padListener != nullptr ? c.padListener->GetInputState() : nullptr;
    const bool stickAtRest = pad == nullptr || (pad->left_x == 0.0f && pad->left_y == 0.0f);
    const int32_t ph = player->GetAngle(), eh = person->GetAngle();
    const float dot = Dir(ph, 0) * Dir(eh, 0) + Dir(ph, 2) * Dir(eh, 2);
    if (GetCurrentMission() == nullptr || IsMissionNotFinishing() != 0 || stickAtRest || dot >= 0.0f) {
        c.autoTalkTime = 0.0f;
        return false;
    }
    c.autoTalkTime += FrameTime(c);
    const float delay = g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f;
    return c.autoTalkTime >= delay / 2.0f;
}

// The person the offered talk speaks for: a talk with an indicator or a look-at target names it by its
// attribute 32 (a plain person) and attribute 28, the later one winning.
int32_t OfferedSpeakerOf(const WandererTalkEntry* e, const SMsgTalk* t) {
    int32_t speaker = int32_t(e->Id());
    if ((t->fields[3] & kIndicatorTalkBit) == 0 && (t->fields[2] & 2) == 0) return speaker;
    if (const SMsgTalkAttr* named = FindAttr(t, kIndicatorNameAttribute))
        if ((uint32_t(AttrS32(*named)) >> 24) == 0) speaker = AttrS32(*named);
    if (const SMsgTalkAttr* look = FindAttr(t, kLookAtAttribute)) speaker = AttrS32(*look);
    return speaker;
}

// A street-encounter member that has just been through a fight or a heat action keeps its start-of-talk
// encounters back while the delay runs.
bool HeldBackByEncounterDelay(const CCCC& c, const WandererTalkEntry* e) {
    if (IsMissionFlagBit31() == 0 || !(c.encounterDelay > 0.0f) || !e->IsEncounterMember()) return false;
    const SMsgTalk* t1 = e->SlotTalk(1);
    const SMsgTalkAttr* setting = t1 != nullptr ? FindAttr(t1, kTalkSettingAttribute) : nullptr;
    return setting != nullptr && AttrS32(*setting) == 0;
}
}  // namespace talk_trigger
}  // namespace

bool HasNearTalk(CCCC& c) {
    WandererTalkDb* db = c.talkDb;
    if (db == nullptr) return false;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return false;
    EntityVec4 pp{};
    player->GetPosition(&pp);
    const float ref[3] = {pp.x, pp.y, pp.z};
    for (uint32_t list : {1u, 2u}) {
        for (WandererTalkEntry* e : db->Snapshot(list)) {
            // The scan's candidate test: a talk lock in free roam and the encounter delay hold it back too.
            if (!talk_trigger::Candidate(e) || talk_trigger::HeldBackByEncounterDelay(c, e)) continue;
            if (IsMissionFlagBit31() != 0 && c.talkLockSpeaker != 0 && int32_t(e->Id()) != c.talkLockSpeaker) continue;
            SMsgTalk* t = e->SlotTalk(1);
            if (!talk_trigger::Testable(t, c.missionModeLevel)) continue;
            const int32_t kind = t->fields[0] & 15;
            if (kind == 3 || (t->fields[1] & 2) != 0) continue;
            // The person need not exist yet: its placement stands for it.
            float at[4];
            int32_t heading = 0;
            if (!TalkRecordPosition(c, e->record, at)) continue;
            TalkRecordHeading(c, e->record, &heading);
            const uint8_t saved = t->fields[1];
            const int32_t inside = talk_trigger::TestTalkArea(nullptr, t, at, heading, ref, player->GetAngle(), 0.0f, -1.0f, 1.0f);
            t->fields[1] = saved;  // the test must not spend a one-shot talk
            if (inside != 0) return true;
        }
    }
    return false;
}

int32_t TalkTriggerScan(CCCC& c, int32_t mayStartByButton) {
    UpdatePlayerStateTimes(c, talk_trigger::FrameTime(c));
    g_TalkEvents.battleLatch = g_TalkEvents.sceneLatch = g_TalkEvents.heatLatch = 0;
    Fighter* player = GetPlayerFighter();
    if (c.talkDb == nullptr || c.talkDbReady == 0 || !c.CanStartTalk() || player == nullptr) return 0;
    // One talk at a time: while one runs (its line waiting for the button that pressed it open, say), no
    // person's talk opens over it and takes its message player away.
    if (c.talkPlayer != nullptr || c.talkPhase != 0) return 0;
    c.promptIndex = -1;
    c.offeredSpeaker = -1;
    c.offeredVisible = 0;
    // Withdrawn for the people's chips too, so an encounter opened below leaves no old offer behind.
    ShareTalkOffer(c);
    // The name markers are rebuilt by every scan that walks the people.
    c.ClearTalkMarkers();
    talk_trigger::IndicatorList indicators;
    SMsgTalk* offeredTalk = nullptr;
    // The player's position, or in the first-person view the point the camera looks at.
    const bool firstPerson = IsFirstPersonView();
    EntityVec4 refPos{};
    player->GetPosition(&refPos);
    if (firstPerson) {
        if (const CCameraBase* camera = g_pActionCameraManager->GetCurrentCamera()) {
            const float* target = camera->GetTarget();
            refPos = EntityVec4{target[0], target[1], target[2], 1.0f};
        }
    }
    const EntityVec4& ref = refPos;
    const float refXyz[3] = {ref.x, ref.y, ref.z};
    const int32_t playerHeading = player->GetAngle();
    const int32_t level = c.talkLockSpeaker != 0 ? 0 : c.missionModeLevel;
    WandererTalkEntry* candidate = nullptr;
    SMsgTalk* candidateTalk = nullptr;
    int32_t candidateIndex = 0;
    float slotLimit[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    bool appliedPromptOnly = false;
    int32_t lastHeldPrompt = -1;  // prompt of the last button talk that held in this scan
    int32_t foundSpeaker = -1;    // the speaker found for the offer, kept for the visibility test
    const bool talkButton = TalkButtonPressed(c);
    const bool talkAllowed = !firstPerson || c.firstPersonTalkAllowed != 0;
    const auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
    // Street encounters notice the player from farther or nearer by what he wears and does.
    const bool inState1or2 = s_playerTalkStateQuery != nullptr && (s_playerTalkStateQuery(player, 1) || s_playerTalkStateQuery(player, 2));
    const float encounterScale = EncounterRangeScale(IsPlayerItemEquipped(uint16_t(kItemFarTalk)) != 0,
                                                     IsPlayerItemEquipped(uint16_t(kItemNearTalk)) != 0, inState1or2);
    for (uint32_t list : {12u, 13u}) {
        for (WandererTalkEntry* e : c.talkDb->Filtered(list, &talk_trigger::MayBeOffered)) {
            if (!c.CanStartTalk()) break;
            if (e->image == nullptr) continue;
            if (IsMissionFlagBit31() != 0 && c.talkLockSpeaker != 0 && int32_t(e->Id()) != c.talkLockSpeaker) continue;
            if (talk_trigger::HeldBackByEncounterDelay(c, e)) continue;
            Entity* person = FindTalkPerson(e->Id());
            if (person == nullptr) continue;
            EntityVec4 pos{};
            person->GetPosition(&pos);
            const float at[3] = {pos.x, pos.y, pos.z};
            const float dx = ref.x - pos.x, dz = ref.z - pos.z;
            const float distSq = dx * dx + dz * dz;
            const int32_t heading = person->GetAngle();
            const bool alerted = e->IsEncounterMember() && encounters != nullptr &&
                                 encounters->GetMemberMode(e->Id()) == talk_trigger::kEncounterAlertState;
            auto area = [&](SMsgTalk* t, float limit, float scale) {
                if (!alerted) return talk_trigger::TestTalkArea(person, t, at, heading, refXyz, playerHeading, distSq, limit, scale);
                // The raise is for this test only.
                const uint8_t range = t->number10, second = t->number11;
                t->number10 = uint8_t(std::min(255, range + 4));
                t->number11 = 0;
                const int32_t inside = talk_trigger::TestTalkArea(person, t, at, heading, refXyz, playerHeading, distSq, limit, scale);
                t->number10 = range;
                t->number11 = second;
                return inside;
            };
            for (int32_t slot : {1, 3}) {
                SMsgTalk* t = e->SlotTalk(slot);
                if (!talk_trigger::Testable(t, level)) continue;
                c.AddTalkMarker(person, e, t);
                if (area(t, slotLimit[slot], 1.0f) == 0) continue;
                if ((t->fields[1] & 2) != 0 && !talk_trigger::AutomaticTalkHeld(c, e, person, player)) continue;
                if ((t->fields[0] & 15) == 3) {
                    c.ApplyTalkEffects(e, int32_t(e->Id()), t, 1);
                    appliedPromptOnly = true;
                    continue;
                }
                candidate = e;
                candidateTalk = t;
                candidateIndex = e->talkSlots[slot];
                slotLimit[slot] = distSq;
                break;
            }
            SMsgTalk* t2 = e->SlotTalk(2);
            if (talk_trigger::Testable(t2, level) && area(t2, -1.0f, e->IsEncounterMember() ? encounterScale : 1.0f) != 0) {
                if (c.OpenTalk(e, int32_t(e->Id()), e->talkSlots[2], t2, 0) != 0) return 1;
            }
            SMsgTalk* t0 = e->SlotTalk(0);
            if (mayStartByButton == 0 || c.autoTalkDelay > 0.0f || IsMissionNotFinishing() != 0 || !talk_trigger::Testable(t0, level))
                continue;
            c.AddTalkMarker(person, e, t0);
            const int32_t prompt = t0->fields[0] >> 4;
            float limit0 = slotLimit[0];
            bool takeable = true;
            if (firstPerson && lastHeldPrompt >= 0) {
                // Seen from the first-person view the talks of prompts 2 and 5 come first.
                const bool preferred = talk_trigger::IsPreferredPrompt(prompt);
                const bool lastPreferred = talk_trigger::IsPreferredPrompt(lastHeldPrompt);
                if (preferred && !lastPreferred) limit0 = -1.0f;
                if (!preferred && lastPreferred) takeable = false;
            }
            if (takeable && area(t0, limit0, 1.0f) != 0) {
                slotLimit[0] = distSq;
                lastHeldPrompt = prompt;
                if (talkButton && talkAllowed) {
                    // The nearest person the button reaches is the one talked to.
                    candidate = e;
                    candidateTalk = t0;
                    candidateIndex = e->talkSlots[0];
                } else {
                    foundSpeaker = talk_trigger::OfferedSpeakerOf(e, t0);
                    c.offeredLookAt = (t0->fields[2] & 2) != 0 ? 1 : 0;
                    offeredTalk = t0;
                    // Without the first-person camera's permission the offer is withdrawn; the speaker found
                    // still decides what the screen shows.
                    c.promptIndex = talkAllowed ? prompt : -1;
                    c.offeredSpeaker = talkAllowed ? foundSpeaker : -1;
                }
            }
            // A button talk that shows an indicator is collected whether or not its area holds.
            if ((t0->fields[3] & talk_trigger::kIndicatorTalkBit) != 0) indicators.Collect(e, t0);
        }
    }
    ShareTalkOffer(c);
    talk_trigger::ShowTalkIndicators(c, indicators, ref, offeredTalk);
    // A screen effect dims the world around an offered speaker that cannot be seen.
    if (foundSpeaker != -1) {
        const uint32_t kind = uint32_t(foundSpeaker) >> 24;
        Entity* speaker = (kind == 0 || kind == 6) ? FindTalkPerson(uint32_t(foundSpeaker)) : nullptr;
        c.offeredVisible = c.offeredLookAt != 0 || (speaker != nullptr && IsOnScreen(speaker, 0.1f, 0)) ? 1 : 0;
    }
    if (!c.CanStartTalk()) return AnyTalkLatchSet();
    if (candidate != nullptr && c.OpenTalk(candidate, int32_t(candidate->Id()), uint16_t(candidateIndex), candidateTalk, 0) != 0)
        return 1;
    if (c.IsNearTalkPending() && !appliedPromptOnly) {
        c.nearTalkPending = 0;
        if (IsScreenFadeRunning() != 0) ScreenFadeStart(60, 0.0f, 0x3000);
    }
    if (CheckIdleTalk(c) != 0) return 1;
    return AnyTalkLatchSet();
}

void SetTalkImageLevel(SMsgHeader* image, int32_t level) {
    for (int32_t m = 0; image != nullptr && m < image->msgCount; ++m) {
        SMsgEntry* entry = image->Message(m);
        for (int32_t t = 0; entry != nullptr && t < entry->talkCount; ++t)
            if (SMsgTalk* talk = entry->Talk(t)) talk->fields[3] = uint8_t((talk->fields[3] & ~3) | (level & 3));
    }
}

EncountVariant PickEncountVariant(CCCC& c, uint32_t categoryIndex) {
    EncountVariant v;
    v.category = uint8_t(categoryIndex);
    const SCCCEncountCategory* category = c.encountData != nullptr ? c.encountData->Category(categoryIndex) : nullptr;
    if (category == nullptr) return v;
    int32_t best = -1;
    uint32_t bestFresh = 0, bestUsed = 0, bestTotal = 1;
    for (uint32_t l = 0; l < 5 && l < category->listCount; ++l) {
        const SCCCEncountList* list = category->List(l);
        if (list == nullptr || list->Messages() == nullptr || list->messageCount == 0) continue;
        uint32_t fresh = 0;
        for (uint32_t k = 0; k < list->messageCount; ++k) fresh += list->Used(k) ? 0 : 1;
        if (fresh == 0) continue;
        const uint32_t used = list->messageCount - fresh;
        // The smallest used share wins; ties keep the earlier list.
        if (best < 0 || uint64_t(used) * bestTotal < uint64_t(bestUsed) * list->messageCount) {
            best = int32_t(l);
            bestFresh = fresh;
            bestUsed = used;
            bestTotal = list->messageCount;
        }
    }
    const uint32_t x = uint32_t(Random15());
    if (best >= 0) {
        SCCCEncountList* list = category->List(uint32_t(best));
        uint32_t pick = (x >> 3) % bestFresh;
        for (uint32_t k = 0; k < list->messageCount; ++k) {
            if (list->Used(k)) continue;
            if (pick-- == 0) {
                list->SetUsed(k);
                v.list = uint8_t(best);
                v.message = uint16_t(k);
                return v;
            }
        }
    }
    uint32_t candidates[4];
    uint32_t n = 0;
    for (uint32_t l : {0u, 1u, 2u, 4u}) {
        const SCCCEncountList* list = category->List(l);
        if (list != nullptr && list->Messages() != nullptr && list->messageCount != 0) candidates[n++] = l;
    }
    if (n == 0) return v;
    const uint32_t l = candidates[(x >> 3) % n];
    const uint32_t x2 = uint32_t(Random15());
    v.list = uint8_t(l);
    v.message = uint16_t((x2 >> 3) % category->List(l)->messageCount);
    return v;
}

int32_t WrapEncountIndex(const CCCC& c, uint32_t* category, uint32_t* list, uint32_t* item) {
    const SCCCEncount* data = c.encountData;
    if (data == nullptr || data->categoryCount == 0) {
        *category = *list = *item = 0;
        return 0;
    }
    *category %= data->categoryCount;
    const SCCCEncountCategory* cat = data->Category(*category);
    if (cat->listCount == 0) {
        *list = *item = 0;
        return 0;
    }
    *list %= cat->listCount;
    const SCCCEncountList* l = cat->List(*list);
    if (l->Messages() == nullptr || l->messageCount == 0) {
        *list = *item = 0;
        return 0;
    }
    const uint32_t quotient = *item / l->messageCount;
    *item %= l->messageCount;
    return int32_t(quotient);
}

void SetEncountMessage(CCCC& c, WandererTalkEntry* entry, int32_t enable, const EncountVariant* variant) {
    if (entry == nullptr) return;
    const EncountVariant v = variant != nullptr ? *variant : EncountVariant{};
    if (enable == 1) {
        entry->SetModeMask(3);
        entry->SetTalkKind(0);
        uint32_t category = v.category, list = v.list, item = v.message;
        WrapEncountIndex(c, &category, &list, &item);
        const SCCCEncountCategory* cat = c.encountData != nullptr ? c.encountData->Category(category) : nullptr;
        const SCCCEncountList* l = cat != nullptr ? cat->List(list) : nullptr;
        if (l != nullptr && l->Message(item) != nullptr) entry->image = l->Message(item);
        c.talkDbDirty = 1;
    } else if (enable == 0) {
        if (entry->ModeMask() != 0) c.talkDbDirty = 1;
        entry->SetModeMask(0);
    }
    entry->modeAndKind |= 0x80;
}

void SetEncountMessageById(CCCC& c, uint32_t id, uint32_t category, uint32_t list, uint32_t item) {
    const EncountVariant v{uint8_t(category), uint8_t(list), uint16_t(item)};
    SetEncountMessage(c, FindTalkEntryById(c.talkDb, id), 1, &v);
}

namespace {
namespace talk_trigger {
template <class Fn>
void ForEachEncountList(const CCCC& c, Fn fn) {
    const SCCCEncount* data = c.encountData;
    for (uint32_t i = 0; data != nullptr && i < data->categoryCount; ++i) {
        const SCCCEncountCategory* cat = data->Category(i);
        for (uint32_t l = 0; l < cat->listCount; ++l) fn(*cat->List(l));
    }
}
}  // namespace talk_trigger
}  // namespace

void ResetEncountUsage(CCCC& c) {
    talk_trigger::ForEachEncountList(c, [](SCCCEncountList& list) {
        if (uint32_t* u = list.Usage())
            for (uint32_t w = 0; w < (list.messageCount + 31) / 32; ++w) u[w] = 0;
    });
}

float GetEncountParam(const CCCC& c, int32_t id) {
    for (uint32_t i = 0; c.encountData != nullptr && i < c.encountData->paramCount; ++i)
        if (c.encountData->Param(i)->id == id) return c.encountData->Param(i)->value;
    return 0.0f;
}

void SetTalkLevel(CCCC& c, int32_t level) {
    talk_trigger::ForEachEncountList(c, [level](SCCCEncountList& list) {
        for (uint32_t k = 0; k < list.messageCount; ++k) SetTalkImageLevel(list.Message(k), level);
    });
}

void ClearEncountTalkFlags(CCCC& c) {
    talk_trigger::ForEachEncountList(c, [](SCCCEncountList& list) {
        for (uint32_t k = 0; k < list.messageCount; ++k)
            if (SMsgHeader* image = list.Message(k)) ClearMsgTalkFlags(image, sizeof(SMsgHeader), 0);
    });
}

int32_t AiPopupKind(int32_t k) {
    switch (k) {
    case 0: case 2: case 3: case 4: return 4;
    case 1: return 2;
    case 5: return 6;
    case 6: case 9: case 10: case 12: case 13: case 14: case 15: return 3;
    case 7: return 5;
    case 8: case 11: return 1;
    case 16: case 20: case 21: case 22: case 24: return -1;
    default: return 0;
    }
}

int32_t RunTalkTriggerScan(int32_t mayStartByButton) {
    CCCC* c = GetCCCC();
    return c != nullptr ? TalkTriggerScan(*c, mayStartByButton) : 0;
}
