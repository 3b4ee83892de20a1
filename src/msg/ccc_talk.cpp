// The talk side of the conversation action: requests, the opening of a talk record, the set-up phases, the
// per-frame driving, cancelling, ending and the teardown of everything the talk side holds.
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/light_manager/light_manager.h"
#include "src/action/action_encount_mission.h"
#include "src/action/action_random_encount.h"
#include "src/hud/start_caption.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/camera/camera_manager.h"
#include "src/onigokko/chase_event.h"
#include "src/camera/camera_first_person.h"
#include "src/action/action_soundsys_manager.h"
#include "src/msg/msg_camera.h"
#include "src/hact/hact_manager.h"
#include "src/util/letterbox_request.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "src/effect/body_effect_modules.h"
#include "src/human_draw.h"
#include "src/entity/entity.h"
#include "src/entity/safety_range.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/stage/showpub_manager.h"
#include "src/stage/stage_action.h"
#include "src/util/collision_query.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/mission/mission_flags.h"
#include "src/map/action_map.h"
#include "src/wanderer/ai_chip.h"
#include "src/entity/translator.h"
#include "src/motion/motion_tables.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_result.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_snitch.h"
#include "src/stage/stage_range_check.h"
#include "src/msg/msg_eat.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/msg_play_tel.h"
#include "src/msg/msg_popup.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/msg/talk_event.h"
#include "src/wanderer/path_manager.h"

namespace {
namespace ccc_talk {
constexpr uint32_t kInTalkFlag = 1u << 23;
constexpr uint32_t kPauseHoldLimit = 18;

int32_t PushRequest() { return g_pActionManager != nullptr ? g_pActionManager->PushRequest(0) : 0; }
void PopRequest() {
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}
int32_t AttrS32(const SMsgTalkAttr& a, int32_t at) {
    int32_t v;
    std::memcpy(&v, a.payload + at, 4);
    return v;
}
int32_t AttrU16(const SMsgTalkAttr& a, int32_t at) {
    uint16_t v;
    std::memcpy(&v, a.payload + at, 2);
    return v;
}
// Point n of the image's point table (16-byte records {x, y, z, fourth value}); false when out of range.
bool ImagePoint(const SMsgHeader* image, int32_t n, float out[4], int32_t* fourth) {
    if (image == nullptr || n < 0 || n >= image->tableCount) return false;
    const auto* table = MsgOffsetTarget<const uint8_t>(image->tableOffset);
    if (table == nullptr) return false;
    std::memcpy(out, table + 16 * n, 12);
    std::memcpy(fourth, table + 16 * n + 12, 4);
    return true;
}
// A point dropped onto the ground under it.
struct GroundedPoint {
    float v[4];
};
GroundedPoint GroundPoint(const float point[4]) {
    const EntityVec4 g = TalkGroundBelow(EntityVec4{point[0], point[1], point[2], 1.0f});
    return GroundedPoint{{g.x, g.y, g.z, 1.0f}};
}
bool InSafetyArea(const EntityVec4& at) {
    auto* ranges = dynamic_cast<CActSeamlessEncountSafetyRangeManager*>(GetActionById(34));
    return ranges != nullptr && ranges->FindRangeContaining(at) != nullptr;
}
// The BGM manager's talk mode (its talk ducking).
void BgmTalkMode(bool on) {
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(127));
    if (bgm == nullptr) return;
    if (on) bgm->BeginTalkDuck();
    else bgm->EndTalkDuck();
}
bool HasEncounterRecord(int32_t speaker) {
    const auto* encounters = dynamic_cast<const CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
    return encounters != nullptr && encounters->GetSlotByTalk(speaker) != nullptr;
}
// The encounter's category, list and message, each kept inside what the encounter file holds.
void ClampEncounter(const CCCC& c, const EncounterTalkData& data, int32_t out[3]) {
    auto clamp = [](int32_t v, uint32_t count) { return count == 0 ? 0 : v < 0 ? 0 : v >= int32_t(count) ? int32_t(count) - 1 : v; };
    const SCCCEncount* file = c.encountData;
    out[0] = clamp(data.messageType, file != nullptr ? file->categoryCount : 0);
    const SCCCEncountCategory* category = file != nullptr ? file->Category(uint32_t(out[0])) : nullptr;
    out[1] = clamp(data.talkMode, category != nullptr ? category->listCount : 0);
    const SCCCEncountList* list = category != nullptr ? category->List(uint32_t(out[1])) : nullptr;
    out[2] = clamp(data.parameter, list != nullptr ? list->messageCount : 0);
}
// A talk event built from a talk attribute's payload, run as the message script would run it.
void RunAttributeEvent(CCCC& c, uint8_t code, uint8_t a, uint8_t t, uint8_t f, uint16_t x, uint32_t z) {
    SMsgInstr event{};
    event.kind = 3;
    event.code = code;
    event.a = a;
    event.t = t;
    event.f = f;
    event.x = x;
    event.z = z;
    SMsgHeader* const savedImage = c.talkContextSet;
    const int32_t savedSpeaker = c.talkContextSpeaker;
    c.talkContextSet = CCCC::NodeImage(c.talkEntry);
    c.talkContextSpeaker = c.talkSpeaker;
    DispatchTalkEvent(&event);
    c.talkContextSet = savedImage;
    c.talkContextSpeaker = savedSpeaker;
}
// Ends every AI chip the fighter runs (a talk poses the player itself).
void StopFighterChips(Fighter* fighter) {
    auto* translator = fighter != nullptr ? dynamic_cast<WandererTranslator*>(fighter->GetTranslator()) : nullptr;
    for (int32_t i = 0; translator != nullptr && translator->Root() != nullptr && i < 64; ++i) AIChipRunner::EndChip(&translator->Root());
}
// The action set of a column of the fighter's human-kind row.
void SetKindActionSet(Fighter* fighter, int32_t row, int32_t column) {
    if (fighter->m_motion != nullptr) fighter->m_motion->SetActionSet(GetHumanKindMotionSet(row, column));
}
constexpr int32_t kTalkStance = 240;
// The action set in which the end of a fight's talk restarts the player's motion out of position mode 1.
constexpr int32_t kReapplyAtEndActionSet = 2180;
// The sound system's switch a talk holds off: the player's footsteps, which stay quiet while he is posed.
void WriteSoundSysSwitch(int32_t value) {
    if (CActionSoundSysManager* sound = GetSoundSysManager()) sound->m_footstepEnable = uint8_t(value != 0 ? 1 : 0);
}
CCameraFirstPerson* CurrentFirstPersonCamera() {
    CCameraBase* current = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    return current != nullptr && current->GetKind() == kCameraKindFirstPerson ? dynamic_cast<CCameraFirstPerson*>(current) : nullptr;
}
// The staged street talks of the first protagonist advance a ladder of up to six flag groups after the group
// of named flag 60: each group's last flag marks it done, and the first group not done opens (its flag 0),
// unless it is the first rung.
void AdvanceStagedTalkGroups() {
    const CScenarioState* state = CScenarioState::IsReady() ? CScenarioState::Get() : nullptr;
    const ScenarioFlagRef base = CScenarioState::GetNamedFlag(60);
    if (state == nullptr || base.group < 0) return;
    for (int32_t k = 1; k <= 6; ++k) {
        const int32_t g = base.group + k;
        const ScenarioGroupEntry* group = state->Group(uint32_t(g));
        if (group == nullptr || group->flagCount == 0) return;
        if (CScenarioState::TestFlag(g, int32_t(group->flagCount) - 1, 1) != 0) continue;
        if (k != 1) CScenarioState::SetFlag(g, 0, 1);
        return;
    }
}
// The speakers whose talk motion is played standing on the ground.
constexpr int32_t kGroundMotionSpeakers[] = {0x0191029B, 0x01910387, 0x01910390};
// The message whose cancel raises the cancelled-talk result flag.
constexpr uint32_t kCancelFlagMessage = 0x010200EF;
// The frames over which the screen comes back clear at the end of a talk that faded it.
constexpr float kTalkEndFadeFrames = 60.0f;
void CloseEncounterPopup() {
    if (auto* encounter = dynamic_cast<CActionEncountMission*>(GetActionById(140))) encounter->ClosePopupWindow();
}
// The wanderer manager's free-cell test at the player's feet. The player is a registered human and always
// stands within the test's metre of his own feet, so he is named as the one standing there: otherwise no
// place would ever be free to light up.
bool SpotFreeAtPlayer(CActionWandererManager& wanderers, Entity* player) {
    if (player == nullptr) return true;
    EntityVec4 at{};
    player->GetPosition(&at);
    return wanderers.IsSpotFree(at, dynamic_cast<const Human*>(player)) != 0;
}
bool HeatActionActive() {
    auto* hact = dynamic_cast<CActionHActManager*>(GetActionById(kHActManagerAction));
    return hact != nullptr && hact->IsActive();
}
}  // namespace ccc_talk
}  // namespace

SMsgHeader* CCCC::NodeImage(const WandererTalkEntry* node) { return node != nullptr ? node->image : nullptr; }

bool CCCC::CanStartTalkAnyState() const {
    return talkBlockCount <= 0 && talkCooldown <= 0.0f && CScenarioState::QueuedCount() == 0 && talkDbDirty == 0;
}

bool CCCC::CanStartTalk() const {
    return state == kCCCCStateReady && CanStartTalkAnyState() && !ccc_talk::HeatActionActive() && IsStartCaptionPlaying() == 0;
}

void CCCC::ResetRequest() {
    ++m_requestResets;
    pendingSpeaker = pendingPartner = -1;
    pendingTalk = 0xFFFF;
}

bool CCCC::HasTalk(int32_t speaker, uint16_t talkIndex, int32_t listIndex, int32_t partner) const {
    if (talkDbReady == 0 || talkDb == nullptr || talkDbDirty != 0) return false;
    if (switchCooldown != 0 && IsMissionFlagBit27() == 0) return false;
    if (FindTalkEntity(speaker) == nullptr || FindTalkEntity(partner) == nullptr) return false;
    for (WandererTalkEntry* e : talkDb->Snapshot(uint32_t(listIndex))) {
        if (int32_t(e->Id()) != speaker) continue;
        const SMsgEntry* first = e->image != nullptr ? e->image->Message(0) : nullptr;
        return first != nullptr && talkIndex < first->talkCount;
    }
    return false;
}

int32_t CCCC::RequestTalk(int32_t speaker, uint16_t talkIndex, int32_t listIndex, int32_t partner, int32_t posePlayer) {
    m_lastTalk = TalkRequest{speaker, talkIndex, listIndex, partner, posePlayer};
    ++m_talkRequests;
    bool allowed = talkDbReady != 0 && talkDb != nullptr && talksEnabled != 0 && talkDbDirty == 0;
    if (IsMissionFlagBit27() == 0) allowed = allowed && switchCooldown == 0;
    allowed = allowed && FindTalkEntity(speaker) != nullptr && FindTalkEntity(partner) != nullptr;
    if (talkPlayer != nullptr) allowed = allowed && talkPlayer->state > 1;
    externalPlayerStance = posePlayer == 0 ? 1 : 0;
    if (!allowed) {
        pendingSpeaker = speaker;
        pendingPartner = partner;
        pendingTalk = talkIndex;
        return 0;
    }
    // The record is found and checked before the running talk is ended: a request that then fails leaves
    // the running talk alone.
    WandererTalkEntry* node = nullptr;
    for (WandererTalkEntry* e : talkDb->Snapshot(uint32_t(listIndex)))
        if (int32_t(e->Id()) == speaker) {
            node = e;
            break;
        }
    const SMsgEntry* first = node != nullptr && node->image != nullptr ? node->image->Message(0) : nullptr;
    if (first == nullptr || talkIndex >= first->talkCount) return 0;
    if (talkPlayer != nullptr) EndTalk();
    pendingSpeaker = pendingPartner = -1;
    pendingTalk = 0xFFFF;
    return OpenTalk(node, speaker, talkIndex, first->Talk(talkIndex), partner);
}

int32_t CCCC::OpenTalk(WandererTalkEntry* node, int32_t speaker, uint16_t talkIndex, SMsgTalk* talk, int32_t partner) {
    if (talk == nullptr) return 0;
    if (IsMissionFlagBit31() != 0 && talkLockSpeaker != 0 && talkLockSpeaker != speaker) return 0;
    const SMsgTalkAttr* attrs = talk->Attrs();
    for (int32_t i = 0; attrs != nullptr && i < talk->attrCount; ++i)
        if (attrs[i].code == 57) talkIndex = attrs[i].payload[0];
    const int32_t kind = talk->fields[0] & 15;
    const bool encounterNode = node != nullptr && node->IsEncounterMember();
    switch (kind) {
    case 1:
    case 2: {
        // A speech balloon instead of a talk; refused while a near talk is pending.
        if (nearTalkPending != 0) return 0;
        talkContextSet = NodeImage(node);
        talkContextSpeaker = speaker;
        CMsgPopup* popup = OpenTalkPopup(talk, kind, speaker);
        talkContextSet = nullptr;
        talkContextSpeaker = 0;
        if (popup != nullptr) SetMsgTalkField(talk, 17, 1);
        return 0;
    }
    case 3:
        if (IsMissionFlagBit31() != 0 && talkLockSpeaker != 0 && node != nullptr && int32_t(node->Id()) != talkLockSpeaker) return 0;
        if (encounterNode && !ccc_talk::HasEncounterRecord(speaker)) {
            SetMsgTalkField(talk, 17, 1);
            return 0;
        }
        ApplyTalkEffects(node, speaker, talk, 1);
        return 0;
    case 0:
    case 4:
    case 6:
    case 7: break;
    default: return 0;
    }
    Entity* speakerEntity = FindTalkEntity(speaker);
    if (speakerEntity == nullptr) return 0;
    speakerEntity->SetFlags(speakerEntity->GetFlags() | ccc_talk::kInTalkFlag);
    if (pauseRequestA != 0) {
        ReleasePauseA();
        if (auto* map = dynamic_cast<CActionMap*>(GetActionById(kActionMapId))) map->pendingMarker = 0;
    }
    CMsgPlay* player = nullptr;
    int32_t encounter[3] = {};
    if (encounterNode) {
        // The street encounter names the message its leader opens with; without a record there is no talk.
        auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
        const EncounterTalkData* data = encounters != nullptr ? encounters->OnEncounterTalk(speaker) : nullptr;
        if (data == nullptr) {
            SetMsgTalkField(talk, 17, 1);
            return 0;
        }
        ccc_talk::ClampEncounter(*this, *data, encounter);
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    if (encounterNode) {
        talkKind = kTalkKindEncount;
        player = new CMsgPlayEncount(encounter[0], encounter[1], uint32_t(speaker), talkIndex);
    } else {
        talkKind = kind == 6 ? kTalkKindPhone : kind == 7 ? kTalkKindRadio : kTalkKindConversation;
        // A call takes the payload of the talk's call attribute (31), when it has one.
        const uint8_t* call = nullptr;
        for (int32_t i = 0; attrs != nullptr && i < talk->attrCount; ++i)
            if (attrs[i].code == 31) call = attrs[i].payload;
        if (kind == 6) player = new CMsgPlayTel(uint32_t(speaker), talkIndex, call);
        else if (kind == 7) player = new CMsgPlayRadio(uint32_t(speaker), talkIndex, call);
        else player = new CMsgPlay(uint32_t(speaker), talkIndex);
    }
    vqd::heap_pop_category();
    if (player == nullptr) {
        talkKind = kTalkKindNone;
        return 0;
    }
    talkPlayer = player;
    talkPhase = 1;
    talkEntry = node;
    talkSpeaker = speaker;
    talkRecord = talk;
    talkPartner = partner;
    participantsPlaced = 0;
    if ((IsMissionFlagBit31() == 0 && IsMissionFlagBit30() == 0) || GetActionById(143) != nullptr) {
        RunPhase2();
        RunPhase3();
        RunPhase4();
        RunPhase5();
        talkPhase = 7;
    } else {
        RunPhase1();
        // A stepwise talk takes its talk option before its first line.
        for (int32_t st = 0; st < talk->stepCount; ++st) {
            SMsgStep* step = talk->Step(st);
            SMsgInstr* events = step != nullptr ? step->Events() : nullptr;
            for (int32_t e = 0; events != nullptr && e < step->eventCount; ++e)
                if (events[e].kind == 3 && events[e].code == 82 && !events[e].Done()) {
                    events[e].bits |= 1u;
                    ::DispatchTalkEvent(&events[e]);
                }
        }
    }
    ccc_talk::CloseEncounterPopup();
    return 1;
}

void CCCC::ApplyTalkEffects(const WandererTalkEntry* node, int32_t speaker, SMsgTalk* talk, int32_t flush) {
    talkContextSet = NodeImage(node);
    talkContextSpeaker = speaker;
    ApplyStepEffects(talk, flush);
    talkContextSet = nullptr;
    talkContextSpeaker = 0;
}

void CCCC::UpdateTalkPhase() {
    switch (talkPhase) {
    case 1: RunPhase1(); break;
    case 2: RunPhase2(); break;
    case 3: RunPhase3(); break;
    case 4: RunPhase4(); break;
    case 5: RunPhase5(); break;
    case 6: RunPhase6(); break;
    case 7: UpdateTalkParticipants(); break;
    default: break;
    }
}

void CCCC::RunPhase1() {
    phoneAllowed = 0;
    int32_t pushPause = 1;
    const SMsgTalkAttr* attrs = talkRecord != nullptr ? talkRecord->Attrs() : nullptr;
    const int32_t approach = talkRecord != nullptr ? talkRecord->fields[2] >> 3 & 3 : 0;
    if (approach == 0) {
        cameraKind = 0;
        for (int32_t i = 0; attrs != nullptr && i < talkRecord->attrCount; ++i) {
            if (attrs[i].code == 42) cameraKind = ccc_talk::AttrS32(attrs[i], 0);
            if (attrs[i].code == 56) phoneAllowed = 1;
            // A talk that offers a chase start tells the chase.
            if (attrs[i].code == 47 && ccc_talk::AttrS32(attrs[i], 0) == 2)
                if (auto* chase = dynamic_cast<CActionChase*>(GetActionById(kChaseActionId))) chase->talkMode = 1;
        }
        pushPause = cameraKind != 1 ? 1 : 0;
        // A close-up from the first-person view keeps that view where it is until the talk ends.
        if (auto* firstPerson = ccc_talk::CurrentFirstPersonCamera(); firstPerson != nullptr && cameraKind == 8) firstPerson->m_frozen = 1;
    }
    if (soundSysFlag != 0) {
        ccc_talk::WriteSoundSysSwitch(0);
        soundSysFlag = 0;
        soundSysTimer = 0.0f;
    }
    if (pushPause != 0) {
        ccc_talk::PushRequest();
        stancePause = 1;
    }
    talkPhase = 2;
}

void CCCC::RunPhase2() {
    ccc_talk::BgmTalkMode(true);
    Fighter* player = GetPlayerFighter();
    if (externalPlayerStance == 0 && talkPartner == 0 && player != nullptr) {
        // The talk poses the player: the talking pose of the record, from his own action set or his kind's.
        ccc_talk::StopFighterChips(player);
        const bool pose = talkRecord != nullptr && (talkRecord->fields[3] & 0x20) != 0;
        const int32_t current = player->m_motion != nullptr ? player->m_motion->actionSet : 0;
        if (pose && IsMissionFlagBit30() != 0) {
            player->EnterTalkState(1, current);
            ccc_talk::SetKindActionSet(player, 16, 0);
        } else if (pose && player->stanceByte == ccc_talk::kTalkStance) {
            ccc_talk::SetKindActionSet(player, player->m_kindByte, 2);
            player->EnterTalkState(1, 0);
        } else {
            ccc_talk::SetKindActionSet(player, player->m_kindByte, 1);
            player->EnterTalkState(pose ? 1 : 0, 0);
        }
    }
    AddHudHide(1);
    const SMsgTalkAttr* attrs = talkRecord != nullptr ? talkRecord->Attrs() : nullptr;
    for (int32_t i = 0; attrs != nullptr && i < talkRecord->attrCount; ++i) {
        const SMsgTalkAttr& a = attrs[i];
        const int32_t sub = ccc_talk::AttrS32(a, 0);
        switch (a.code) {
        case 47:
            if (sub == 0) {
                talkLockSpeaker = talkSpeaker;
                AddTalkCallback(placeCallbacks, TalkAreaPlacementCallback);
                AddTalkCallback(sceneCallbacks, TalkAreaClearingCallback);
                callbackMode = 1;
                SaveFreeCamera();
                if (GetCurrentProtagonist() == 0) {
                    CScenarioState::AddNamedCounter(3, 1);
                    if (CScenarioState::GetNamedCounter(3) >= 1) ccc_talk::AdvanceStagedTalkGroups();
                }
            } else if (sub == 1) {
                talkLockSpeaker = 0;
                // After the fight the speaker talks with a clean face and his glasses back on.
                if (auto* speaker = dynamic_cast<Human*>(FindTalkEntity(talkSpeaker))) {
                    RemoveEntityModule(speaker, kHumanBodyDamageName);
                    if (speaker->m_humanDraw != nullptr) speaker->m_humanDraw->PutOnGlasses();
                }
                callbackMode = 2;
                AddTalkCallback(placeCallbacks, TalkAreaEndCallback);
                RestoreFreeCamera();
                CScenarioState::AddNamedCounter(1, 1);
            } else if (sub == 3) {
                hideWanderers = 1;
            } else if (sub == 4) {
                hideMarkers = 0;
            } else if (sub == 5) {
                SaveFreeCamera();
            } else if (sub == 6) {
                RestoreFreeCamera();
            }
            break;
        case 49: playerWasFree = player != nullptr && player->IsFreeToConverse() ? 1 : 0; break;
        // A gossip talk: the player loads the gossip table and draws from the row the attribute names.
        case 53: LoadSnitchTable(talkPlayer, a.payload[0]); break;
        case 50:
            if (requestValue == 0) ccc_talk::PushRequest();
            requestValue = a.payload[0] + 1;
            break;
        case 52: ApplyVoiceAttribute(NodeImage(talkEntry), ccc_talk::AttrS32(a, 4)); break;
        case 58: cameraPreset = ccc_talk::AttrS32(a, 0); break;
        default: break;
        }
    }
    talkPhase = 3;
}

void CCCC::RunPhase3() {
    Entity* player = FindTalkEntity(0);
    Entity* speaker = FindTalkEntity(talkSpeaker);
    const int32_t approach = talkRecord != nullptr ? talkRecord->fields[2] >> 3 & 3 : 0;
    const int32_t placement = talkRecord != nullptr ? talkRecord->fields[2] >> 5 & 3 : 0;
    auto* human = dynamic_cast<Human*>(player);
    const bool precisePlayer = human != nullptr && human->m_motion != nullptr;
    size_t payloadSize = 0;
    const uint8_t* payload = speaker != nullptr ? GetPlacementPayload(speaker, &payloadSize) : nullptr;
    if (talkPartner == 0 && player != nullptr && speaker != nullptr && approach == 1 && payload != nullptr &&
        payloadSize >= kWandererPayloadHeading + 2) {
        // The speaker stands on its placement point; the player 1.2 in front of it, facing it.
        float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(at, payload, 12);
        uint16_t h;
        std::memcpy(&h, payload + kWandererPayloadHeading, 2);
        const float point[4] = {at[0] + 1.2f * vqd::angle16_sin(h), at[1] + 0.3f, at[2] + 1.2f * vqd::angle16_cos(h), 1.0f};
        if (placement >= 2) {
            // Placed through his motion, then onto the ground once more.
            PlaceTalkEntity(player, point, h + 0x8000, 1, 0, 0);
            if (precisePlayer) PlaceTalkEntity(player, point, h + 0x8000, 1, 0, 1);
        } else {
            PlaceTalkEntity(player, ccc_talk::GroundPoint(point).v, h + 0x8000, 0, 0, 0);
        }
        participantsPlaced = 1;
        PlaceTalkEntity(speaker, at, h, 0, 0, 0);
        SwitchTalkStalkers(false, speaker);
    } else if (talkPartner == 0 && player != nullptr && speaker != nullptr && approach == 2) {
        // The player steps to the speaker: onto the line between them, facing it.
        EntityVec4 pp{}, sp{};
        player->GetPosition(&pp);
        speaker->GetPosition(&sp);
        float ex = pp.x - sp.x, ez = pp.z - sp.z;
        const float len2 = ex * ex + ez * ez;
        const float len = std::sqrt(len2);
        if (len > 0.0f) {
            ex /= len;
            ez /= len;
        } else {
            ez = 1.0f;
        }
        const int32_t toPlayer = int32_t(std::lround(std::atan2(ex, ez) * 65536.0 / (2.0 * 3.14159265358979323846))) & 0xFFFF;
        const auto* encount = dynamic_cast<const CMsgPlayEncount*>(talkPlayer);
        const float distance = callbackMode == 1 && encount != nullptr && encount->encountB == 4 && len2 > 2.25f ? 2.0f : 1.2f;
        const float point[4] = {sp.x + distance * ex, sp.y + 0.5f, sp.z + distance * ez, 1.0f};
        const int32_t heading = (toPlayer - 0x8000) & 0xFFFF;
        if (callbackMode == 1 && placement != 1 && ccc_talk::InSafetyArea(pp) && ccc_talk::InSafetyArea(sp)) {
            // Inside a staging area the player must not be pushed through its walls.
            player->SetAngle(heading);
            MoveTalkEntityChecked(player, TalkGroundBelow(EntityVec4{point[0], point[1], point[2], 1.0f}), 0xFFFF);
            PrepareTalkEntity(player);
        } else if (callbackMode != 1 && placement != 1) {
            PlaceTalkEntity(player, point, heading, 1, 0, precisePlayer ? 1 : 0);
        } else {
            // Only his position is set: his motion is not placed with it.
            PlaceTalkEntity(player, ccc_talk::GroundPoint(point).v, heading, 0, 0, 0);
        }
        if ((uint32_t(talkSpeaker) >> 24) == 0) speaker->SetAngle(toPlayer);
        PrepareTalkEntity(speaker);
        participantsPlaced = 1;
        SwitchTalkStalkers(false, speaker);
    } else if (talkPartner == 0 && player != nullptr && speaker != nullptr) {
        SwitchTalkStalkers(false, speaker);
    }
    for (TalkCallback& cb : placeCallbacks)
        if (cb.function != nullptr) cb.function(this, player, speaker);
    ClearTalkParticipants();
    if (talkPartner == 0 && player != nullptr && speaker != nullptr) {
        TalkTargetSpec spec;
        spec.targetId = talkSpeaker;
        SetParticipantTarget(talkPartner, &spec);
        spec.targetId = talkPartner;
        SetParticipantTarget(talkSpeaker, &spec);
    }
    for (TalkCallback& cb : placeCallbacks) cb.function = nullptr;
    if (talkKind == kTalkKindEncount)
        if (auto* emotion = FindEntityModule<HumanTalkEmotion>(FindTalkEntity(1), kHumanTalkEmotionName)) emotion->SetIdle(true);
    const SMsgHeader* image = NodeImage(talkEntry);
    const SMsgTalkAttr* attrs = talkRecord != nullptr ? talkRecord->Attrs() : nullptr;
    for (int32_t i = 0; attrs != nullptr && i < talkRecord->attrCount; ++i) {
        if (attrs[i].code != 37) continue;
        Entity* e = FindTalkEntity(ccc_talk::AttrS32(attrs[i], 0));
        float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        int32_t heading;
        if (e == nullptr || !ccc_talk::ImagePoint(image, ccc_talk::AttrU16(attrs[i], 4), point, &heading)) continue;
        PlaceTalkEntity(e, point, heading, attrs[i].payload[6], attrs[i].payload[7], 1);
        AddTalkParticipant(ccc_talk::AttrS32(attrs[i], 0));
        participantsPlaced = 1;
    }
    talkPhase = 4;
}

void CCCC::RunPhase4() {
    const SMsgHeader* image = NodeImage(talkEntry);
    const SMsgTalkAttr* attrs = talkRecord != nullptr ? talkRecord->Attrs() : nullptr;
    const int32_t n = attrs != nullptr ? talkRecord->attrCount : 0;
    for (int32_t i = 0; i < n; ++i) {
        if (attrs[i].code != 38) continue;
        // The point and its flags are in the entry that follows; the last entry has none.
        if (i + 1 >= n) break;
        const int32_t idA = ccc_talk::AttrS32(attrs[i], 0), idB = ccc_talk::AttrS32(attrs[i], 4);
        Entity* a = FindTalkEntity(idA);
        Entity* b = FindTalkEntity(idB);
        float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        int32_t fourth;
        if (a == nullptr || b == nullptr || !ccc_talk::ImagePoint(image, ccc_talk::AttrU16(attrs[i + 1], 0), point, &fourth)) continue;
        EntityVec4 bp{};
        b->GetPosition(&bp);
        const int32_t bh = b->GetAngle();
        const float sn = vqd::angle16_sin(bh), cs = vqd::angle16_cos(bh);
        const float placed[4] = {bp.x + point[0] * cs + point[2] * sn, bp.y + point[1], bp.z - point[0] * sn + point[2] * cs, 1.0f};
        PlaceTalkEntity(a, placed, fourth + bh, attrs[i + 1].payload[2], attrs[i + 1].payload[3], 1);
        AddTalkParticipant(idA);
        AddTalkParticipant(idB);
        participantsPlaced = 1;
    }
    for (TalkCallback& cb : sceneCallbacks) {
        if (cb.function != nullptr) cb.function(this, FindTalkEntity(0), FindTalkEntity(talkSpeaker));
        cb.function = nullptr;
    }
    talkPhase = 5;
}

void CCCC::RunPhase5() {
    const SMsgTalkAttr* attrs = talkRecord != nullptr ? talkRecord->Attrs() : nullptr;
    const int32_t n = attrs != nullptr ? talkRecord->attrCount : 0;
    const SMsgHeader* talkImage = NodeImage(talkEntry);
    const char* motionName = nullptr;
    int32_t paramA = 0, paramB = 255, paramC = 0;
    bool has44 = false, has52 = false;
    for (int32_t i = 0; i < n; ++i) {
        if (attrs[i].code == 42) {
            cameraKind = ccc_talk::AttrS32(attrs[i], 0);
            motionName = GetTalkImageName(talkImage, uint32_t(ccc_talk::AttrU16(attrs[i], 4)));
        } else if (attrs[i].code == 44) {
            has44 = true;
            paramA = attrs[i].payload[0];
            paramB = attrs[i].payload[1];
            paramC = ccc_talk::AttrU16(attrs[i], 2);
        } else if (attrs[i].code == 52) {
            has52 = true;
        }
    }
    if (!has44 && has52) paramA = 3;
    CreateTalkCamera();
    talkHandOver = 0;
    for (int32_t i = 0; i < n; ++i) {
        const SMsgTalkAttr& a = attrs[i];
        if (a.code == 43 && talkCamera != nullptr && a.payload[0] == 0) {
            // The camera's own placement: the keys queued so far go.
            talkCamera->ClearKeys();
            continue;
        }
        if (a.code == 43 && talkCamera != nullptr) {
            float eye[4] = {0.0f, 0.0f, 0.0f, 1.0f}, target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            int32_t eyeValue = 0, unused = 0;
            if (!ccc_talk::ImagePoint(talkImage, ccc_talk::AttrU16(a, 4), eye, &eyeValue) ||
                !ccc_talk::ImagePoint(talkImage, ccc_talk::AttrU16(a, 6), target, &unused))
                continue;
            size_t size = 0;
            Entity* speaker = FindTalkEntity(talkSpeaker);
            const uint8_t* placement = speaker != nullptr ? GetPlacementPayload(speaker, &size) : nullptr;
            if (cameraPreset == -1 && a.payload[0] == 2 && placement != nullptr && size >= kWandererPayloadHeading + 2) {
                // Points given relative to the speaker's placement.
                float at[3];
                std::memcpy(at, placement, 12);
                uint16_t h;
                std::memcpy(&h, placement + kWandererPayloadHeading, 2);
                const float sn = vqd::angle16_sin(h), cs = vqd::angle16_cos(h);
                for (float* p : {eye, target}) {
                    const float x = p[0], z = p[2];
                    p[0] = at[0] + x * cs + z * sn;
                    p[1] += at[1];
                    p[2] = at[2] - x * sn + z * cs;
                }
            }
            if (a.payload[0] == 1 || a.payload[0] == 2) {
                talkCamera->AddKey(a.payload[1], float(ccc_talk::AttrU16(a, 2)), eye, target, uint16_t(eyeValue));
            }
            continue;
        }
        if (a.code == 54 && talkCamera != nullptr) {
            talkCamera->LoadMotion(GetTalkImageName(talkImage, uint32_t(ccc_talk::AttrU16(a, 0))));
            continue;
        }
        if (a.code == 35) {
            const int32_t id = ccc_talk::AttrS32(a, 0);
            int32_t target = id != 0 ? talkPartner : talkSpeaker;
            if (a.payload[5] != 0) {
                // The explicit target is the first word of the following entry; the last entry has none.
                if (i + 1 >= n) continue;
                target = attrs[i + 1].code;
            } else {
                Entity* own = FindTalkEntity(id);
                for (int32_t k = 0; k < participantCount; ++k)
                    if (FindTalkEntity(participants[k].entityId) != own) {
                        target = participants[k].entityId;
                        break;
                    }
            }
            TalkTargetSpec spec;
            spec.targetId = target;
            spec.turnMode = a.payload[4];
            spec.lookOn = spec.turnMode != 5 ? 1 : 0;
            spec.blendKind = cameraKind == 1 ? 1 : 3;
            SetParticipantTarget(id, &spec);
        } else if (a.code == 40) {
            // A gesture: entity, name, play or queue, blend.
            ccc_talk::RunAttributeEvent(*this, 10, a.payload[6], a.payload[7], 0, uint16_t(ccc_talk::AttrU16(a, 4)),
                                        uint32_t(ccc_talk::AttrS32(a, 0)));
        } else if (a.code == 41) {
            // A talk motion from a motion set; a player who was free to talk keeps his own motion.
            if (playerWasFree != 0) continue;
            uint8_t ground = a.payload[2], applyNow = a.payload[3];
            // A person already standing by for a near talk takes the motion at once.
            if (IsNearTalkPending()) applyNow = 1;
            for (int32_t id : ccc_talk::kGroundMotionSpeakers)
                if (talkSpeaker == id) ground = 1;
            ccc_talk::RunAttributeEvent(*this, 19, 0, ground, applyNow, uint16_t(ccc_talk::AttrU16(a, 0)),
                                        uint32_t(ccc_talk::AttrS32(a, 4)));
        } else if (a.code == 59) {
            ccc_talk::RunAttributeEvent(*this, 11, 0, 0, 0, uint16_t(ccc_talk::AttrU16(a, 4)), uint32_t(ccc_talk::AttrS32(a, 0)));
        } else if (a.code == 45) {
            // Lights: the selector, the light set and the blend byte, as the light talk event takes them.
            ccc_talk::RunAttributeEvent(*this, 44, a.payload[2], a.payload[3], 0, uint16_t(ccc_talk::AttrU16(a, 0)), 0);
        } else if (a.code == 48) {
            const int32_t id = ccc_talk::AttrS32(a, 0);
            RemoveTalkParticipant(id);
            for (int32_t k = 0; k < participantCount; ++k)
                if (participants[k].targetId == id) participants[k].targetId = -1;
        }
    }
    // The conversation data's copy of the talk takes effect as the talk opens; the lines and their events
    // come from the talk's own script.
    if (talkRecord != nullptr) ApplyTalkEffects(talkEntry, talkSpeaker, talkRecord, 0);
    const SMsgHeader* image = NodeImage(talkEntry);
    const SMsgEntry* first = image != nullptr ? image->Message(0) : nullptr;
    cameraFlags = first != nullptr ? first->kindBits >> 5 : image != nullptr ? image->modeBits >> 5 : 0;
    if (participantsPlaced != 0) RetargetParticipants(3);
    else
        for (int32_t i = 0; i < participantCount; ++i) RecomputeFacing(participants[i]);
    // The camera hand-over: from the first-person view a close-up talk is shown without a talk camera;
    // otherwise a camera switch made while the talk was set up is undone (a pub show keeps its own cameras).
    if (CActionCameraManager* cameras = g_pActionCameraManager) {
        CCameraBase* current = cameras->GetCurrentCamera();
        if (current != nullptr && current->GetKind() == kCameraKindFirstPerson) {
            if (cameraKind == 8) cameraKind = 1;
        } else if (!IsShowPubShowRunning() && cameraBeforeTalk != -1 && cameraBeforeTalk != cameras->GetCurrentCameraId() &&
                   cameras->FindCamera(cameraBeforeTalk) != nullptr) {
            cameras->RequestSwitch(cameraBeforeTalk, 1, 0);
        }
    }
    if (talkCamera != nullptr) StartTalkCameraShot(motionName, paramA, paramB, paramC);
    // The view light follows the talk camera's shot, so it is set once the shot has started.
    for (int32_t i = 0; i < n; ++i)
        if (attrs[i].code == 46) ccc_talk::RunAttributeEvent(*this, 47, 0, 0, 0, 0, uint32_t(ccc_talk::AttrS32(attrs[i], 0)));
    if (hideWanderers != 0)
        if (auto* wanderers = GetWandererManager()) {
            // The passers-by leave the scene; the people of the talk stay in it.
            wanderers->SetListVisible(0, 1);
            for (int32_t i = 0; i < participantCount; ++i)
                if (Entity* e = FindTalkEntity(participants[i].entityId)) e->SetHidden(1);
        }
    if (pathGroupRefresh != 0) RefreshTalkPathBlock();
    talkPhase = 6;
}

void CCCC::StartTalkCameraShot(const char* motionName, int32_t paramA, int32_t paramB, int32_t paramC) {
    CActionCameraManager* cameras = g_pActionCameraManager;
    CCameraBase* current = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    if (current != nullptr && current != talkCamera) {
        const float* eye = current->GetEye();
        const float* target = current->GetTarget();
        if (current->GetKind() == kCameraKindFirstPerson && callbackMode != 1)
            if (CCameraBase* free = cameras->FindFreeCamera()) {
                eye = free->GetEye();
                target = free->GetTarget();
            }
        float e[4], t[4];
        std::memcpy(e, eye, sizeof e);
        std::memcpy(t, target, sizeof t);
        // A view with no direction or no number is no view: look ahead from above the player instead.
        const bool finite = std::isfinite(e[0] + e[1] + e[2] + t[0] + t[1] + t[2]);
        if (!finite || (e[0] == t[0] && e[1] == t[1] && e[2] == t[2])) {
            EntityVec4 at{};
            if (Entity* player = FindTalkEntity(0)) player->GetPosition(&at);
            const float fe[4] = {at.x, at.y + 2.0f, at.z - 3.0f, 1.0f}, ft[4] = {at.x, at.y + 1.5f, at.z, 1.0f};
            std::memcpy(e, fe, sizeof e);
            std::memcpy(t, ft, sizeof t);
        }
        talkCamera->SetEye(e);
        talkCamera->SetTarget(t);
    }
    const int32_t kind = callbackMode == 1 && current != nullptr && current->GetKind() == kCameraKindFree ? 10 : cameraKind;
    talkCamera->Start(kind, motionName, current == talkCamera ? 1u : 0u);
    // The talk's camera parameters are its depth focus: kind, amount and transition frames.
    talkCamera->SetFocus(paramA, paramB, float(paramC));
    if (cameraKind == 1) {
        RemoveTalkCamera();
        return;
    }
    if (callbackMode == 1 || callbackMode == 2) {
        // A talk with callbacks frames its people from their places before the camera switches to it.
        talkCamera->Reframe();
        if (cameras != nullptr) cameras->RequestSwitch(talkCameraId, 1, 0);
        CloseAllPopups();
    }
}

void CCCC::RunPhase6() {
    if (talkPlayer == nullptr || talkPlayer->state <= 1) return;
    UpdateTalkParticipants();
    SetSoundSysSwitch(1, 0.0f, 0);
    if (stancePause != 0) {
        ccc_talk::PopRequest();
        stancePause = 0;
    }
    ReleasePauseA();
    talkPhase = 7;
}

void CCCC::SetSoundSysSwitch(int32_t value, float time, int32_t force) {
    if (force == 0 && value == 1 && soundSysFlag == 0 && soundSysTimer > 0.0f) return;
    if (force == 0 && value == soundSysFlag) return;
    ccc_talk::WriteSoundSysSwitch(value);
    soundSysFlag = value;
    soundSysTimer = time;
}

void CCCC::DriveTalk() {
    const float dt = GetTimeFactor() > 0.0f ? GetTimeFactor() : 1.0f;
    auto down = [dt](float& v) { v = v > dt ? v - dt : 0.0f; };
    down(talkCooldown);
    down(autoTalkDelay);
    down(encounterDelay);
    if (switchCooldown > 0) --switchCooldown;
    ReevaluateTalkDb(*this);
    // A world without wanderer placement (a minigame's) has no database to re-evaluate: a change marked on
    // it is taken at once, or it would hold every talk the game starts itself for ever.
    if (talkDb == nullptr) talkDbDirty = 0;
    if (switchTrigger != 0) {
        ApplyEntitySwitches();
        switchTrigger = 0;
        switchCooldown = 10;
    }
    if (pauseRequestA != 0 && ++pauseHoldFrames > ccc_talk::kPauseHoldLimit) ReleasePauseA();
    if (requestValue == 1 && talkPlayer != nullptr && talkPlayer->state >= 6 && ccc_talk::HeatActionActive()) {
        ccc_talk::PopRequest();
        requestValue = 0;
    }
    down(talkFadeFrames);
    if (soundSysTimer > 0.0f) {
        down(soundSysTimer);
        if (soundSysTimer <= 0.0f) SetSoundSysSwitch(1, 0.0f, 0);
    }
    UpdateServices();
    if (m_choice != nullptr) m_choice->Update();
    // The message player waits on this while people and their motions load.
    m_participantsReady = AreParticipantsReady() ? 1 : 0;
    if (talkPlayer != nullptr) {
        UpdateTalkPhase();
        UpdateTalkVoice();
        talkPlayer->Update();
        if (talkPlayer != nullptr && talkPlayer->state != 7) talkPlayer->RunQueuedEvents();
        if (talkPlayer != nullptr && talkPlayer->state == 7) {
            Brix::clear_letterbox_request();
            // A finished talk ends, or first hands its camera back to the game for one frame.
            const bool held = talkPlayer->holdFlagsA != 0 || talkPlayer->holdFlagsB != 0;
            const bool handBack = !held && !IsVoiceGameMode() ? talkHandOver == 0 : IsVoiceGameMode() && IsMissionFlagBit29() != 0;
            if (!handBack || !HandTalkCameraBack()) EndTalk();
        }
        if (cancelRequest != -1 && talkPlayer != nullptr) CancelTalk(cancelRequest);
    }
    if (talkPlayer == nullptr && pendingSpeaker != -1) {
        const int32_t speaker = pendingSpeaker, partner = pendingPartner;
        const uint16_t index = pendingTalk;
        if (RequestTalk(speaker, index, 16, partner, 1) == 0) RequestTalk(speaker, index, 17, partner, 1);
    }
    UpdateDetectorCue();
    UpdateTalkPrompt();
}

bool CCCC::HandTalkCameraBack() {
    CMsgCamera* camera = GetTalkCamera();
    CActionCameraManager* cameras = g_pActionCameraManager;
    if (camera == nullptr || cameras == nullptr || cameras->GetCurrentCamera() != camera || camera->holdsRequest != 0 ||
        GetActionById(143) != nullptr || ScreenFadeIsActive())
        return false;
    camera->SetFocus(0, 128, 0.0f);
    ccc_talk::PushRequest();
    camera->holdsRequest = 1;
    return true;
}

void CCCC::CancelTalk(int32_t speaker) {
    if (talkPlayer == nullptr) return;
    // This message's scene keeps its letterbox bars after a cancel, until the screen that ends it.
    if (talkPlayer->uid == ccc_talk::kCancelFlagMessage) SetTalkResultFlagA();
    if (talkPlayer->uid == uint32_t(speaker)) {
        if (talkPlayer->state > 1) EndTalk();
        else cancelRequest = speaker;
    } else {
        cancelRequest = -1;
    }
}

void CCCC::EndTalk() {
    // A story flag a talk suspended comes back with the talk's end.
    RestoreStoryFlag();
    Brix::clear_letterbox_request();
    const bool voiceStreamUsed = IsVoiceGameMode() && voicesPrepared != 0 && voiceMode == 0;
    StopTalkVoices();
    // A player that holds the scene (or a voice stream going on) keeps the people and the camera as they are.
    const bool restore = (talkPlayer == nullptr || (talkPlayer->holdFlagsA == 0 && talkPlayer->holdFlagsB == 0)) && !voiceStreamUsed;
    // The player comes out of the talk's pose (a smoking break that posed him itself hands him back to it).
    const bool smokingEnded = talkKind == kTalkKindSmoking;
    if (Fighter* player = GetPlayerFighter()) {
        if (smokingEnded && externalPlayerStance != 0) player->LeaveTalkState(1);
        ccc_talk::StopFighterChips(player);
        // He walks off as his stance has him (carrying, a heavy build), not in the talk's set.
        if (auto* motion = FindEntityModule<MotionModule>(player, kMotionModuleName)) motion->ApplyStanceActionSet(false);
        if (CheckCharaGameDataFlags() != 0) {
            // The talk of an encounter scenario leads into its fight: the player keeps his stance for it and
            // his face is his own again, even when the scene holds. His feet settle on the ground in the fine
            // step, so that the fight does not open with a visible drop.
            player->LeaveTalkState(1);
            if (Motion::HumanMotion* motion = player->m_motion) {
                // In this set his motion leaves position mode 1 and starts again as it stands.
                if (motion->actionSet == ccc_talk::kReapplyAtEndActionSet) {
                    motion->SetPositionMode(motion->positionMode & ~1);
                    motion->RequestMotion(motion->GetMotionId());
                    motion->ApplyNow();
                }
                motion->optionFlags |= Motion::kOptionGroundAdjustFine;
            }
            if (auto* emotion = FindEntityModule<HumanTalkEmotion>(player, kHumanTalkEmotionName)) emotion->SetHold(false);
        } else if (externalPlayerStance == 0 && !ccc_talk::HeatActionActive()) {
            player->LeaveTalkState(restore && !smokingEnded ? 0 : 1);
        }
        // In a mission fight the things in his hands take their poses again.
        if (IsMissionFlagBit30() != 0) {
            player->RefreshHand0();
            player->RefreshHand1();
        }
    }
    externalPlayerStance = 0;
    if (restore) {
        for (int32_t n = participantCount; n > 0 && participantCount > 0; --n) RemoveTalkParticipant(participants[0].entityId);
        if (hideWanderers != 0)
            if (auto* wanderers = GetWandererManager()) wanderers->SetListVisible(1, 1);
        if (talkHandOver == 0) RemoveTalkCamera();
        // A talk that faded the screen gives it back clear over a second, unless a script holds the fade.
        if (!ccc_talk::HeatActionActive() && (IsMissionFlagBit31() != 0 || IsMissionFlagBit30() != 0) && fadeBlock == 0 &&
            (talkFadeLevel != 0.0f || talkFadeFrames != 0.0f)) {
            talkFadeLevel = 0.0f;
            talkFadeFrames = ccc_talk::kTalkEndFadeFrames;
            ScreenFadeStart(int32_t(ccc_talk::kTalkEndFadeFrames), 0.0f, 0xFFFF);
        }
    }
    ClearTalkParticipants();
    if (CCameraFirstPerson* firstPerson = ccc_talk::CurrentFirstPersonCamera()) firstPerson->m_frozen = 0;
    if (Entity* speaker = FindTalkEntity(talkSpeaker); speaker != nullptr && talkSpeaker != 0) speaker->SetFlags(speaker->GetFlags() & ~ccc_talk::kInTalkFlag);
    // The shop files a talk kept for its windows go with it.
    KeepShopFile(nullptr);
    if (talkPlayer != nullptr) {
        CMsgPlay* done = talkPlayer;
        talkPlayer = nullptr;
        delete done;
    }
    talkKind = kTalkKindNone;
    cameraPreset = -1;
    talkPhase = 0;
    if (stancePause != 0) {
        ccc_talk::PopRequest();
        stancePause = 0;
    }
    cancelRequest = -1;
    talkEntry = nullptr;
    talkSpeaker = 0;
    talkRecord = nullptr;
    talkPartner = participantsPlaced = cameraFlags = playerWasFree = callbackMode = phoneAllowed = hideWanderers = 0;
    pathGroupRefresh = 1;
    hideMarkers = 1;
    if (soundSysFlag != 0) SetSoundSysSwitch(0, 8.0f, 1);
    talkOption = 0;
    ccc_talk::BgmTalkMode(false);
    // A story talk may have let the story's motions go: they are asked for again (not inside a chase).
    if (MotionManager* motions = MotionManager::Get();
        motions != nullptr && IsMissionFlagBit31() != 0 && IsEscapeMissionActive() == 0 && IsPursuitMissionActive() == 0)
        motions->RequestModeArchives(0);
    talkCooldown = 1.0f;
    autoTalkDelay = encounterDelay = 60.0f;
    AddHudHide(0);
    // People the talk's events hid or showed for its end take that visibility now.
    for (uint32_t i = 0; i < hiddenCount && i < 8; ++i)
        if (Entity* e = FindTalkEntity(hiddenIds[i])) e->SetHidden(hiddenStates[i]);
    hiddenCount = 0;
    // The path-group manager's talk word: its area-wall tests come back with the talk's end.
    if (CActWandererPathGroupManager* groups = GetPathGroupManager()) groups->m_areaWallTestsOff = 0;
    // So does the street's usual crowd, when the talk asked for a fuller one.
    if (auto* wanderers = GetWandererManager()) wanderers->crowdBoost = 0;
    // The light the talk's camera shone on its people goes out with the talk.
    if (CActLightManager* lights = GetLightManager()) lights->DisableCharaOverrideLight();
    NotifyTalkEnded();
}

void CCCC::EndTalkUnlessSentence() {
    if (talkPlayer != nullptr && talkKind != kTalkKindSentence) EndTalk();
}

void CCCC::TearDownTalk() {
    if (GetTalkResultFlagC() != 0) {
        Brix::clear_letterbox_request();
        ClearTalkResultFlagB();
        ClearTalkResultFlagC();
    }
    ccc_talk::StopFighterChips(GetPlayerFighter());
    for (int32_t n = participantCount; n > 0 && participantCount > 0; --n) RemoveTalkParticipant(participants[0].entityId);
    ClearTalkParticipants();
    // The camera stops following the people who are leaving.
    if (talkCamera != nullptr) talkCamera->refreshParticipants = 0;
    CloseShop();
    delete eatProduction;
    eatProduction = nullptr;
    eatProductionOpen = 0;
    if (m_choice != nullptr) CloseChoice();
    choiceResult = -1;
    talkContextSet = nullptr;
    talkContextSpeaker = 0;
    DestroyAllPopups();
    StopTalkVoices();
    if (talkCamera != nullptr) {
        talkCamera->freeze = 1;
        RemoveTalkCamera();
        // The stage's first range-check slot lets go of what the talk held there.
        if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(7)); stage != nullptr && stage->rangeChecks != nullptr)
            stage->rangeChecks->ReleaseSlotCallbacks(0, 0, 1);
    }
    if (talkPlayer != nullptr) EndTalk();
    if (requestValue != 0) {
        ccc_talk::PopRequest();
        requestValue = 0;
    }
    promptIndex = offeredSpeaker = -1;
    ShareTalkOffer(*this);
    offeredLookAt = offeredVisible = 0;
    autoTalkSpeaker = 0;
    autoTalkTime = 0.0f;
    ReleasePauseA();
    ReleasePauseB();
    SetSoundSysSwitch(1, 0.0f, 1);
    ccc_talk::CloseEncounterPopup();
}

bool IsSmokingPlace() {
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(7));
    Fighter* player = GetPlayerFighter();
    if (stage == nullptr || stage->IsLoaded() == 0 || player == nullptr) return false;
    EntityVec4 at{};
    player->GetPosition(&at);
    if (stage->m_stageId == 0) {
        const int32_t area = stage->GetCurrentAreaId();
        for (int32_t id : {68, 142, 144, 145, 146, 176})
            if (area == id) return false;
        return !(at.x > 10.0f && at.x < 20.0f && at.z > -90.0f && at.z < -80.0f);
    }
    if (stage->m_stageId == 84) return !(at.x > -122.85f && at.x < -108.85f && at.z > -10.42f && at.z < 9.18f);
    return true;
}

int32_t SmokeResult(bool playerFree, bool busy, bool placeOk, bool smokeFlag, bool slot84) {
    if (playerFree || busy) return 0;
    if (placeOk && !smokeFlag) return slot84 ? 6 : 5;
    return 2;
}

void CCCC::OpenSmokingTalk() {
    if (talkPlayer != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    CMsgPlay* player = new CMsgPlaySmoking();
    vqd::heap_pop_category();
    if (player == nullptr) return;
    talkKind = kTalkKindSmoking;
    talkPlayer = player;
    promptIndex = -1;
    ShareTalkOffer(*this);
    talkPhase = 7;
    // The player may light up only where smoking is allowed and nobody stands in the way.
    bool placeOk = IsSmokingPlace();
    if (auto* wanderers = GetWandererManager(); placeOk && wanderers != nullptr)
        placeOk = ccc_talk::SpotFreeAtPlayer(*wanderers, FindTalkEntity(0));
    ccc_talk::BgmTalkMode(true);
    const bool smokeFlag = CScenarioState::TestNamedFlag(847, 1) != 0;
    Fighter* fighter = GetPlayerFighter();
    const bool free = fighter != nullptr && fighter->IsFreeToConverse();
    if (fighter != nullptr) {
        // A free player lights up where he stands; a story that holds smoking back still poses him.
        if (free) {
            ccc_talk::SetKindActionSet(fighter, fighter->m_kindByte, fighter->stanceByte == ccc_talk::kTalkStance ? 2 : 1);
            fighter->EnterTalkState(1, 0);
            externalPlayerStance = 1;
        } else if (smokeFlag) {
            fighter->EnterTalkState(1, 0);
            externalPlayerStance = 1;
        } else {
            ccc_talk::SetKindActionSet(fighter, fighter->m_kindByte, 1);
            fighter->EnterTalkState(0, 0);
            externalPlayerStance = 0;
        }
    } else {
        externalPlayerStance = smokeFlag ? 1 : 0;
    }
    auto* human = dynamic_cast<Human*>(FindTalkEntity(0));
    const bool busy = human != nullptr && human->IsMotionBusy();
    ClearTalkParticipants();
    if (FindTalkEntity(0) != nullptr) AddTalkParticipant(0);
    AddHudHide(1);
    smokeResult = SmokeResult(free, busy, placeOk, smokeFlag, fighter != nullptr && fighter->IsSmokeReady() != 0);
    // The player's controller takes the result as its smoking event, in the first word of a command block
    // (the translator reads every command's parameters as one).
    if (fighter != nullptr) {
        WandererCommandBlock block{};
        block.w[0] = uint32_t(smokeResult);
        fighter->TranslatorCommand(12, &block);
    }
    ccc_talk::CloseEncounterPopup();
}

CMsgPlay* CCCC::OpenSentenceTalk(const SentenceRequest& request) {
    if (talkDbReady == 0 || talkDb == nullptr || talksEnabled == 0 || talkDbDirty != 0) return nullptr;
    if (switchCooldown != 0 && IsMissionFlagBit27() == 0) return nullptr;
    if (talkPlayer != nullptr) EndTalk();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    CMsgPlay* player = new CMsgPlaySentence(request);
    vqd::heap_pop_category();
    if (player == nullptr) return nullptr;
    talkPlayer = player;
    talkKind = kTalkKindSentence;
    promptIndex = -1;
    ShareTalkOffer(*this);
    talkPhase = 7;
    ccc_talk::BgmTalkMode(true);
    externalPlayerStance = 0;
    if (Fighter* fighter = GetPlayerFighter()) {
        // A player free to talk keeps his place and is posed by the sentence; otherwise he stands for it.
        if (fighter->IsFreeToConverse()) {
            ccc_talk::SetKindActionSet(fighter, fighter->m_kindByte, fighter->stanceByte == ccc_talk::kTalkStance ? 2 : 1);
            fighter->EnterTalkState(1, fighter->m_motion != nullptr ? fighter->m_motion->actionSet : 0);
            externalPlayerStance = 1;
        } else {
            fighter->EnterTalkState(0, 0);
        }
    }
    ClearTalkParticipants();
    if (FindTalkEntity(0) != nullptr) AddTalkParticipant(0);
    AddHudHide(1);
    return talkPlayer;
}

void CCCC::SetTalkAvailable(int32_t speaker, uint16_t talkIndex, int32_t available) {
    WandererTalkEntry* e = FindTalkEntryById(talkDb, uint32_t(speaker));
    SMsgEntry* first = e != nullptr && e->image != nullptr ? e->image->Message(0) : nullptr;
    if (first == nullptr) return;
    for (int32_t t = 0; t < first->talkCount; ++t) {
        if (talkIndex != 0xFFFF && t != talkIndex) continue;
        if (SMsgTalk* talk = first->Talk(t)) SetMsgTalkField(talk, 17, available != 0 ? 0 : 1);
    }
}

bool CCCC::IsTalkBusy() const {
    return talkPlayer != nullptr || ccc_talk::HeatActionActive() || pauseRequestA != 0 || pauseRequestB != 0;
}

int32_t CCCC::GetPhoneTalkSide() const {
    const auto* tel = dynamic_cast<const CMsgPlayTelBase*>(talkPlayer);
    if (tel == nullptr) return 0;
    return tel->pendingSide != -1 ? tel->pendingSide : tel->side;
}

int32_t IsTalkBusy() {
    const CCCC* c = GetCCCC();
    return c != nullptr && c->IsTalkBusy() ? 1 : 0;
}

bool CCCC::IsTalkOptionFree() const { return talkPlayer == nullptr || talkOption != 0 || GetActionById(143) != nullptr; }

void CCCC::RequestPauseA() {
    if (pauseRequestA != 0) return;
    ccc_talk::PushRequest();
    pauseRequestA = 1;
    pauseHoldFrames = 0;
}

void CCCC::RequestPauseB() {
    if (pauseRequestB != 0) return;
    ccc_talk::PushRequest();
    pauseRequestB = 1;
}

void CCCC::ReleasePauseA() {
    if (pauseRequestA == 0) return;
    ccc_talk::PopRequest();
    pauseRequestA = 0;
    pauseHoldFrames = 0;
}

void CCCC::ReleasePauseB() {
    if (pauseRequestB == 0) return;
    ccc_talk::PopRequest();
    pauseRequestB = 0;
}
