// The talk side of the conversation action: requests, the opening of a talk record, the set-up phases, the
// per-frame driving, cancelling, ending and the teardown of everything the talk side holds.
#include <cstring>

#include "src/action/action_manager.h"
#include "src/entity/entity.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/wanderer_talk_db.h"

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
}  // namespace ccc_talk
}  // namespace

SMsgHeader* CCCC::NodeImage(const WandererTalkEntry* node) { return node != nullptr ? node->image : nullptr; }

bool CCCC::CanStartTalkAnyState() const {
    return talkBlockCount <= 0 && talkCooldown <= 0.0f && CScenarioState::QueuedCount() == 0 && talkDbDirty == 0;
}

bool CCCC::CanStartTalk() const { return state == kCCCCStateReady && CanStartTalkAnyState(); }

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
    case 2:
        // Speech popups belong to the popup service; while a near talk is pending they are refused.
        return 0;
    case 3:
        if (IsMissionFlagBit31() != 0 && talkLockSpeaker != 0 && node != nullptr && int32_t(node->Id()) != talkLockSpeaker) return 0;
        talkContextSet = NodeImage(node);
        talkContextSpeaker = speaker;
        ApplyTalkEffects(talk, 1);
        talkContextSet = nullptr;
        talkContextSpeaker = 0;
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
    if (pauseRequestA != 0) ReleasePauseA();
    CMsgPlay* player = nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    if (encounterNode) {
        talkKind = kTalkKindEncount;
        player = new CMsgPlayEncount(0, 0, uint32_t(speaker), talkIndex);
    } else {
        talkKind = kind == 6 ? kTalkKindPhone : kind == 7 ? kTalkKindRadio : kTalkKindConversation;
        player = new CMsgPlay(uint32_t(speaker), talkIndex);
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
    }
    return 1;
}

void CCCC::ApplyTalkEffects(SMsgTalk* talk, int32_t flush) {
    if (talk == nullptr) return;
    if ((talk->fields[3] & 0x08) != 0) talk->fields[3] |= 0x10;  // apply-marks-shown sets shown
    if (flush != 0) CScenarioState::FlushQueuedFlags();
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
        }
        pushPause = cameraKind != 1 ? 1 : 0;
    }
    if (soundSysFlag != 0) {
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
    ++hudHideCount;
    const SMsgTalkAttr* attrs = talkRecord != nullptr ? talkRecord->Attrs() : nullptr;
    for (int32_t i = 0; attrs != nullptr && i < talkRecord->attrCount; ++i) {
        const SMsgTalkAttr& a = attrs[i];
        const int32_t sub = ccc_talk::AttrS32(a, 0);
        switch (a.code) {
        case 47:
            if (sub == 0) {
                talkLockSpeaker = talkSpeaker;
                callbackMode = 1;
            } else if (sub == 1) {
                talkLockSpeaker = 0;
                callbackMode = 2;
            } else if (sub == 3) {
                hideWanderers = 1;
            } else if (sub == 4) {
                hideMarkers = 0;
            }
            break;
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
    ClearTalkParticipants();
    if (talkPartner == 0 && FindTalkEntity(0) != nullptr && FindTalkEntity(talkSpeaker) != nullptr) {
        TalkTargetSpec spec;
        spec.targetId = talkSpeaker;
        SetParticipantTarget(talkPartner, &spec);
        spec.targetId = talkPartner;
        SetParticipantTarget(talkSpeaker, &spec);
    }
    for (TalkCallback& cb : placeCallbacks) {
        if (cb.function != nullptr) cb.function(this, FindTalkEntity(0), FindTalkEntity(talkSpeaker));
        cb.function = nullptr;
    }
    talkPhase = 4;
}

void CCCC::RunPhase4() {
    for (TalkCallback& cb : sceneCallbacks) {
        if (cb.function != nullptr) cb.function(this, FindTalkEntity(0), FindTalkEntity(talkSpeaker));
        cb.function = nullptr;
    }
    talkPhase = 5;
}

void CCCC::RunPhase5() {
    CreateTalkCamera();
    talkHandOver = 0;
    talkContextSet = NodeImage(talkEntry);
    talkContextSpeaker = talkSpeaker;
    ApplyTalkEffects(talkRecord, 0);
    talkContextSet = nullptr;
    talkContextSpeaker = 0;
    const SMsgHeader* image = NodeImage(talkEntry);
    const SMsgEntry* first = image != nullptr ? image->Message(0) : nullptr;
    cameraFlags = first != nullptr ? first->kindBits >> 5 : image != nullptr ? image->modeBits >> 5 : 0;
    if (participantsPlaced != 0) RetargetParticipants(3);
    else
        for (int32_t i = 0; i < participantCount; ++i) RecomputeFacing(participants[i]);
    talkPhase = 6;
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
    if (switchTrigger != 0) {
        ApplyEntitySwitches();
        switchTrigger = 0;
        switchCooldown = 10;
    }
    if (pauseRequestA != 0 && ++pauseHoldFrames > ccc_talk::kPauseHoldLimit) ReleasePauseA();
    if (soundSysTimer > 0.0f) {
        down(soundSysTimer);
        if (soundSysTimer <= 0.0f) SetSoundSysSwitch(1, 0.0f, 0);
    }
    UpdateServices();
    if (m_choice != nullptr) m_choice->Update();
    if (talkPlayer != nullptr) {
        UpdateTalkPhase();
        talkPlayer->Update();
        if (talkPlayer != nullptr && talkPlayer->state != 7) talkPlayer->RunQueuedEvents();
        if (talkPlayer != nullptr && talkPlayer->state == 7) EndTalk();
        if (cancelRequest != -1 && talkPlayer != nullptr) CancelTalk(cancelRequest);
    }
    if (talkPlayer == nullptr && pendingSpeaker != -1) {
        const int32_t speaker = pendingSpeaker, partner = pendingPartner;
        const uint16_t index = pendingTalk;
        if (RequestTalk(speaker, index, 16, partner, 1) == 0) RequestTalk(speaker, index, 17, partner, 1);
    }
    UpdateTalkPrompt();
}

void CCCC::CancelTalk(int32_t speaker) {
    if (talkPlayer == nullptr) return;
    if (talkPlayer->uid == uint32_t(speaker)) {
        if (talkPlayer->state > 1) EndTalk();
        else cancelRequest = speaker;
    } else {
        cancelRequest = -1;
    }
}

void CCCC::EndTalk() {
    StopTalkVoices();
    ClearTalkParticipants();
    if (Entity* speaker = FindTalkEntity(talkSpeaker); speaker != nullptr && talkSpeaker != 0) speaker->SetFlags(speaker->GetFlags() & ~ccc_talk::kInTalkFlag);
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
    talkCooldown = 1.0f;
    autoTalkDelay = encounterDelay = 60.0f;
    if (hudHideCount > 0) --hudHideCount;
}

void CCCC::EndTalkUnlessSentence() {
    if (talkPlayer != nullptr && talkKind != kTalkKindSentence) EndTalk();
}

void CCCC::TearDownTalk() {
    if (GetTalkResultFlagC() != 0) ClearTalkResultFlagB();
    for (int32_t n = participantCount; n > 0 && participantCount > 0; --n) RemoveTalkParticipant(participants[0].entityId);
    ClearTalkParticipants();
    CloseShop();
    if (m_choice != nullptr) CloseChoice();
    choiceResult = -1;
    talkContextSet = nullptr;
    talkContextSpeaker = 0;
    DestroyAllPopups();
    StopTalkVoices();
    RemoveTalkCamera();
    if (talkPlayer != nullptr) EndTalk();
    if (requestValue != 0) {
        ccc_talk::PopRequest();
        requestValue = 0;
    }
    promptIndex = offeredSpeaker = -1;
    offeredLookAt = offeredVisible = 0;
    autoTalkSpeaker = 0;
    autoTalkTime = 0.0f;
    ReleasePauseA();
    ReleasePauseB();
    SetSoundSysSwitch(1, 0.0f, 1);
}

void CCCC::OpenSentenceTalk(const void*) {
    if (talkDbReady == 0 || talkDb == nullptr || talksEnabled == 0 || talkDbDirty != 0) return;
    if (switchCooldown != 0 && IsMissionFlagBit27() == 0) return;
    // The sentence player waits on the phone and sentence players, which are not built here.
}

void CCCC::OpenSmokingTalk() {
    if (talkPlayer != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    CMsgPlay* player = new CMsgPlay(0, 0);
    vqd::heap_pop_category();
    if (player == nullptr) return;
    talkKind = kTalkKindSmoking;
    talkPlayer = player;
    promptIndex = -1;
    talkPhase = 7;
    ClearTalkParticipants();
    if (FindTalkEntity(0) != nullptr) AddTalkParticipant(0);
    ++hudHideCount;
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

bool CCCC::IsTalkBusy() const { return talkPlayer != nullptr || pauseRequestA != 0 || pauseRequestB != 0; }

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
