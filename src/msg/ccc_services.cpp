// The conversation action's services beside the running talk: its popups, the shop window request and the
// purchase record, the pending gift windows, the suspension of one story flag, the deferred entity
// switches, the talk participants' list and the talk prompts.
#include <algorithm>
#include <cstring>
#include <new>

#include "src/file/file_base.h"
#include "src/file/file_item.h"
#include "src/action/action_manager.h"
#include "src/action/action_fighter_manager.h"
#include "src/cse/sprite.h"
#include "src/hact/hact_manager.h"
#include "src/hud/press_notice.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_state.h"
#include "src/msg/msg_eat.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_play_tel.h"
#include "src/msg/msg_popup.h"
#include "src/mission/mission_flags.h"
#include "src/wanderer/random15.h"
#include "src/save_data/save_data.h"

namespace {
constexpr int32_t kSuspendedNamedFlag = 847;
constexpr int32_t kCccShopKinds = 12;
constexpr int32_t kShopSend = 6;
constexpr int32_t kShopThrow = 5;
constexpr uint16_t kNoItem = 1179;
constexpr int32_t kItemSlotColumn = 25;
constexpr int32_t kStorageList = 2;
constexpr uint32_t kMoneyCounterFlags = 0x10000000u;

bool HasStorageSpace() {
    if (g_pSaveData == nullptr) return false;
    const int32_t n = g_pSaveData->GetInventoryCapacity(kStorageList, 0, 0);
    for (int32_t i = 0; i < n; ++i) {
        const InventoryEntry* e = g_pSaveData->GetInventoryEntry(kStorageList, uint32_t(i), 0, 4);
        if (e != nullptr && e->item == 0) return true;
    }
    return false;
}

bool HasSlotKind(uint16_t item) {
    if (item == kNoItem || g_pFileItem == nullptr) return false;
    const char* t = g_pFileItem->GetText(kItemSlotColumn, item);
    return t != nullptr && t[0] != '\0';
}
}  // namespace

// ---- popups

CMsgPopup* CCCC::OpenPopup(const PopupRequest* request, int32_t force) {
    if (request == nullptr) return nullptr;
    if (request->speakerId != -1 && force == 0)
        for (const PopupSlot& s : popupSlots)
            if (s.popup != nullptr && s.popup->request.speakerId == request->speakerId) return nullptr;
    // A full table refuses before anything is evicted.
    bool anyFree = false;
    for (const PopupSlot& s : popupSlots) anyFree = anyFree || s.popup == nullptr;
    if (!anyFree) return nullptr;
    if (request->kind == 1 && CountOpenPopups() >= kNoticeLimit) {
        int32_t oldest = -1;
        for (int32_t i = 0; i < kPopupSlots; ++i)
            if (popupSlots[i].popup != nullptr && popupSlots[i].popup->IsNotice() &&
                (oldest < 0 || popupSlots[i].popup->age > popupSlots[oldest].popup->age))
                oldest = i;
        if (oldest >= 0) {
            delete popupSlots[oldest].popup;
            popupSlots[oldest].popup = nullptr;
        }
    }
    for (PopupSlot& s : popupSlots) {
        if (s.popup != nullptr) continue;
        if (request->kind == 0) s.popup = new CMsgPopup(*request);
        else if (request->kind == 1) s.popup = new CMsgPopupNotice(*request);
        else return nullptr;
        s.word = 0;
        return s.popup;
    }
    return nullptr;
}

void CCCC::ClosePopup(CMsgPopup* popup) {
    if (popup == nullptr) return;
    for (PopupSlot& s : popupSlots)
        if (s.popup == popup) {
            s.popup = nullptr;
            delete popup;
            return;
        }
}

void CCCC::CloseAllPopups() {
    for (PopupSlot& s : popupSlots) {
        CMsgPopup* p = s.popup;
        if (p == nullptr) continue;
        s.popup = nullptr;
        if (p->request.onClosed != nullptr) p->request.onClosed(p->request.userData);
        delete p;
    }
}

int32_t CCCC::CountOpenPopups() const {
    int32_t n = 0;
    for (const PopupSlot& s : popupSlots)
        if (s.popup != nullptr && s.popup->IsNotice()) ++n;
    return n;
}

void CCCC::StartClosingPopups() {
    for (PopupSlot& s : popupSlots)
        if (s.popup != nullptr) s.popup->StartClosing();
}

void CCCC::StartClosingNotices() {
    for (PopupSlot& s : popupSlots)
        if (s.popup != nullptr && s.popup->IsNotice()) s.popup->StartClosing();
}

CMsgPopup* CCCC::ShowPopupText(const char* text, int32_t speakerId, int32_t force) {
    if (text == nullptr) return nullptr;
    PopupRequest r;
    r.kind = speakerId == -1 ? 1 : 0;
    r.text = text;
    r.duration = 0.1f * float(std::strlen(text)) + 2.0f;
    r.speakerId = speakerId;
    r.fontSize = speakerId == -1 ? 28 : 24;
    return OpenPopup(&r, force);
}

CMsgPopup* CCCC::ShowPopupText(const char* text, float seconds, int32_t speakerId, int32_t value) {
    if (text == nullptr) return nullptr;
    PopupRequest r;
    r.kind = speakerId == -1 ? 1 : 0;
    r.text = text;
    r.duration = seconds >= 0.0f ? seconds : 0.1f * float(std::strlen(text)) + 2.0f;
    r.appearTime = 0.6f;
    r.speakerId = speakerId;
    r.fontSize = 28;
    r.priority = uint16_t(value);
    return OpenPopup(&r, 0);
}

void CCCC::UpdateServices() {
    const float target = talkPlayer != nullptr ? 0.0f : 1.0f;
    for (PopupSlot& s : popupSlots) {
        CMsgPopup* p = s.popup;
        if (p == nullptr) continue;
        if (p->alpha < target) p->alpha = std::min(target, p->alpha + 1.0f / 30.0f);
        else if (p->alpha > target) p->alpha = std::max(target, p->alpha - 1.0f / 30.0f);
        p->Update();
        if (p->IsFinished() && s.popup == p) {
            s.popup = nullptr;
            delete p;
        }
    }
    if (shopWindow == nullptr) OpenPendingGift();
    // The entity switches and their cooldown belong to the talk driving (once a frame), not to the services.
}

void CCCC::DrawServices() {
    for (PopupSlot& s : popupSlots)
        if (s.popup != nullptr) s.popup->Draw();
}

void CCCC::ReleaseServices() {
    delete eatProduction;
    eatProduction = nullptr;
    eatProductionOpen = 0;
    KeepShopFile(nullptr);
    for (PopupSlot& s : popupSlots) {
        delete s.popup;
        s.popup = nullptr;
    }
}

// ---- shop windows and their result

void CCCC::OpenPendingGift() {
    for (uint16_t& gift : pendingGifts) {
        if (gift == 0) continue;
        const uint16_t item = gift;
        gift = 0;
        OpenShop(!HasSlotKind(item) && HasStorageSpace() ? kShopSend : kShopThrow, item);
        return;
    }
}

void CCCC::OpenEatProduction(int32_t fadeFromBlack) {
    if (eatProduction == nullptr) eatProduction = new (std::nothrow) CMsgShopEatProduction(fadeFromBlack);
    eatProductionOpen = eatProduction != nullptr ? 1 : 0;
}

// ---- story-flag suspension

void CCCC::SuspendStoryFlag() {
    if (flagSuspended == 0 && CScenarioState::TestNamedFlag(kSuspendedNamedFlag, 1) != 0) {
        CScenarioState::SetNamedFlag(kSuspendedNamedFlag, 0);
        flagSuspended = 1;
    }
}

void CCCC::RestoreStoryFlag() {
    if (flagSuspended != 0) {
        CScenarioState::SetNamedFlag(kSuspendedNamedFlag, 1);
        flagSuspended = 0;
    }
}

// ---- entity switches

void CCCC::AddEntitySwitch(int32_t bit, int32_t id, int32_t option) {
    if (switchCount >= 8 || bit < 0 || bit > 7) return;
    switches[switchCount++] = EntitySwitch{0, uint8_t(1u << bit), id, uint8_t(option)};
}

// One switch goes to the world's entity managers: one id is brought in line with the placement by each
// manager, id -1 has every list applied. Option 0 also refreshes the people already present.
void CCCC::ApplyEntitySwitch(int32_t id, int32_t option) {
    const int32_t refresh = option == 0 ? 1 : 0;
    if (id != -1) {
        for (int32_t manager : {30, 29, 28, 112}) CallChildManagerSlotById(manager, id, 0);
        for (int32_t manager : {31, 32, 35, 40, 160, 167}) CallChildManagerSlotById(manager, id, refresh);
        return;
    }
    CallChildManagerSlot(160, 35, refresh);
    for (int32_t manager : {30, 29, 28}) CallChildManagerSlot(manager, 36, 0);
    for (int32_t manager : {28, 29, 30, 112}) CallChildManagerSlot(manager, 35, 0);
    for (int32_t manager : {40, 31, 32, 35}) CallChildManagerSlot(manager, 35, refresh);
}

void CCCC::ApplyEntitySwitches() {
    bool pending = false;
    for (uint32_t i = 0; i < switchCount && i < 8; ++i) {
        EntitySwitch& e = switches[i];
        if (e.applied != 0) continue;
        if ((e.mask & switchTrigger) == 0) {
            pending = true;
            continue;
        }
        ApplyEntitySwitch(e.id, e.option);
        e.applied = 1;
    }
    if (!pending) {
        switchCount = 0;
        std::memset(switches, 0, sizeof switches);
    }
}

// ---- HUD

// The fighter manager keeps the HUD hidden while the count is above 0. A lowering with nothing raised
// leaves the count at 0, so that an unmatched talk end cannot cancel the next talk's hiding.
void CCCC::AddHudHide(int32_t raise) {
    if (raise != 0) ++hudHideCount;
    else if (hudHideCount > 0) --hudHideCount;
    const bool managerHides = g_pActionManager != nullptr && g_pActionManager->m_hudHideCount > 0;
    SetFighterManagerLocked(hudHideCount > 0 || managerHides ? 1 : 0);
}

int32_t GetTalkHudHideCount() {
    const CCCC* c = GetCCCC();
    return c != nullptr ? c->hudHideCount : 0;
}

// ---- talk image and participants

SMsgHeader* CCCC::GetTalkImage() const {
    if (talkContextSet != nullptr) return talkContextSet;
    return talkPlayer != nullptr ? talkPlayer->image : nullptr;
}

int32_t CCCC::GetTalkIndex() const {
    if (talkPlayer == nullptr || talkPlayer->image == nullptr || talkPlayer->talk == nullptr) return 0;
    return talkPlayer->talkIndex;
}


// ---- talk popups and the players without a script file

namespace {
constexpr int32_t kAttrPopupStyle = 29;
constexpr int32_t kAttrPopupTiming = 30;
constexpr int32_t kTalkShownField = 16;
constexpr int32_t kTalkShowingField = 17;

// The popup's end: unless the talk is marked as shown for good, it may show again.
void ResetTalkShown(void* user) {
    auto* talk = static_cast<SMsgTalk*>(user);
    if (talk != nullptr && GetMsgTalkField(talk, kTalkShownField) == 0) SetMsgTalkField(talk, kTalkShowingField, 0);
}

int32_t CountStepEvents(const SMsgTalk* talk) {
    int32_t n = 0;
    for (int32_t s = 0; s < talk->stepCount; ++s)
        if (const SMsgStep* step = talk->Step(s)) n += step->eventCount;
    return n;
}
}  // namespace

CMsgPopup* CCCC::OpenTalkPopup(SMsgTalk* talk, int32_t kind, int32_t speakerId) {
    const SMsgStep* first = talk != nullptr ? talk->Step(0) : nullptr;
    if (first == nullptr || first->Text() == nullptr || (kind != 1 && kind != 2)) return nullptr;
    PopupRequest r;
    r.kind = 0;
    r.speakerId = speakerId;
    r.fontSize = 24;
    r.maxDistance = (float(talk->number11) * 0.01f + 1.0f) * (float(talk->number10) * 0.25f * 1.5f);
    bool byProtagonist = false;
    const SMsgTalkAttr* attrs = talk->Attrs();
    for (int32_t i = 0; attrs != nullptr && i < talk->attrCount; ++i) {
        const SMsgTalkAttr& a = attrs[i];
        if (a.code == kAttrPopupStyle) {
            r.windowStyle = a.payload[0];
            r.styleExtra = a.payload[1];
            r.tailFlag = a.payload[2];
        } else if (a.code == kAttrPopupTiming) {
            r.appearTime = float(a.payload[1]) / 60.0f;
            r.closeTime = float(a.payload[2]) / 60.0f * 4.0f;
            r.tailFlag = a.payload[0];
            r.windowStyle = a.payload[3];
            byProtagonist = a.payload[6] != 0;
        }
    }
    r.onClosed = &ResetTalkShown;
    r.userData = talk;
    const char* text = first->Text();
    char block[kPopupTextBytes];
    if (kind == 1) {
        // Each step's text, one after the other: gathered step by step rather than read on from step 0's
        // text, which need not be followed by the others in the image.
        size_t used = 0;
        int32_t texts = 0;
        for (int32_t s = 0; s < talk->stepCount; ++s) {
            const SMsgStep* step = talk->Step(s);
            const char* t = step != nullptr && step->Text() != nullptr ? step->Text() : "";
            const size_t n = strnlen(t, sizeof block - 1);
            if (used + n + 1 > sizeof block) break;
            std::memcpy(block + used, t, n);
            block[used + n] = '\0';
            used += n + 1;
            ++texts;
        }
        r.text = block;
        r.textCount = std::max(1, texts);
        r.duration = talk->stepCount == 1 ? 0.1f * float(std::strlen(text)) + 2.0f : 0.1f;
        r.events = first->Events();
        r.eventCount = CountStepEvents(talk);
    } else {
        const int32_t steps = std::max<int32_t>(1, talk->stepCount);
        const int32_t line = byProtagonist ? GetCurrentProtagonist() % steps : (Random15() / 3) % steps;
        // The line is the line-th of the zero-terminated strings in step 0's text, within its stored length.
        const char* end = text + first->textLength;
        const char* p = text;
        for (int32_t i = 0; i < line && p < end; ++i) p += strnlen(p, size_t(end - p)) + 1;
        if (p >= end) p = text;
        r.text = p;
        r.textCount = 1;
        r.duration = 0.1f * float(strnlen(p, size_t(end - p))) + 2.0f;
        const SMsgStep* source = byProtagonist ? first : talk->Step(line);
        if (source == nullptr) source = first;
        r.events = source->Events();
        r.eventCount = source->eventCount;
    }
    return OpenPopup(&r, 0);
}


// ---- the prompts: the talk-prompt button shown while a talk is offered or a call rings, and the button
// prompts a caller lists for the talk.

namespace {
namespace ccc_prompt {

// The prompt value of a ringing phone or radio call.
constexpr int32_t kRingingPrompt = 4;

bool CallRinging(const CCCC& talk) {
    if (talk.talkKind != kTalkKindPhone && talk.talkKind != kTalkKindRadio) return false;
    const auto* call = dynamic_cast<const CMsgPlayTelBase*>(talk.talkPlayer);
    return call != nullptr && call->ringStarted == 1 && call->ringOver == 0;
}

void Submit(int32_t word0, int32_t word1) {
    CSpriteCommand command;
    command.SetParam(0, word0);
    command.SetParam(1, word1);
    command.Submit();
}

}  // namespace ccc_prompt
}  // namespace

void CCCC::UpdateTalkPrompt() {
    // The button prompt action shows nothing of ours while it shows a prompt of its own.
    const auto* button = dynamic_cast<const CActionButton*>(GetActionById(kButtonActionId));
    if (button == nullptr || button->GetKind() != 0) return;
    int32_t value = 0;
    if (talkPlayer == nullptr && promptIndex != -1 && !IsHActActive()) value = promptIndex + 1;
    else if (talkPlayer != nullptr && ccc_prompt::CallRinging(*this)) value = ccc_prompt::kRingingPrompt;
    if (value != 0) ccc_prompt::Submit(value, 0);
    if (promptBit == 0) return;
    for (int32_t i = 0; i < buttonGuideCount; ++i)
        ccc_prompt::Submit(int32_t(buttonGuides[i].button), int32_t(buttonGuides[i].textId));
}

void CCCC::UpdateTalk() {
    buttonGuideCount = 0;
    promptBit = 0;
}

bool CCCC::AddButtonGuide(uint32_t button, uint32_t textId, int32_t option) {
    if (buttonGuideCount >= kButtonGuides) return false;
    buttonGuides[buttonGuideCount++] = ButtonGuide{button, textId, option};
    return true;
}
