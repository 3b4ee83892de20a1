// The talk-event dispatcher, the codes that change the game state and open screens, and the three walks
// over a whole talk (apply at once, prepare, release).
#include "src/msg/talk_event.h"

#include "src/msg/experience_notice.h"
#include "src/msg/msg_camera.h"

#include "src/file/file_item.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/os/message_box.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/effect/effect_event_play.h"
#include "src/hact/hact_manager.h"
#include "src/msg/language_index.h"
#include "src/save_data/game_records.h"
#include "src/util/text_convert.h"
#include "src/action/screen_fade.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_money_input.h"
#include "src/msg/msg_picture.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_popup.h"
#include "src/msg/scenario_state.h"
#include "src/msg/system_event.h"
#include "src/msg/talk_state.h"
#include "src/menu/item_queries.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/util/number_text.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"
#include "src/action/action_revelation.h"
#include "src/chase/chase_screens.h"
#include "src/effect/screen_effect_manager.h"
#include "src/action/action_encount_preload.h"
#include "src/file/load_game.h"
#include "src/stage/picture_viewer.h"
#include "src/stage/stage_warp.h"
#include "src/human.h"
#include "src/item_inventory.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "src/snd_sys_cue/voice_kind_tables.h"
#include "src/app/shell_facade.h"
#include "src/hud/hud_misc.h"
#include "src/hud/hud_timer.h"
#include "src/hud/money_board.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/02CabaIkusei/mini02_caba_ikusei.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"

namespace {
// The ids in this group are what GetActionById and CreateAction take. A lookup returns the base
// class, so the handlers dynamic_cast the result before using it, and an absent action or one of
// another class makes the handler skip its work.
constexpr int32_t kEncountPreloadActionId = 171;
constexpr int32_t kStageWarpActionId = 38;
constexpr int32_t kMemcardWindowActionId = 79;
constexpr int32_t kChaseSelectActionId = 195;
constexpr int32_t kTenkeiBlogActionId = 203;
constexpr int32_t kChaseExplanationActionId = 206;
constexpr int32_t kBigPictureActionId = 234;
// The upper 16 bits of a cue are its sheet, as TalkCueSkipped takes it apart: 0x1000A is cue
// 0x000A of sheet 1.
constexpr uint32_t kItemObtainedCue = 0x1000A;
constexpr int32_t kPendingGifts = 16;
// Section 10 of the game data holds the stored names (laid out in game_records.h).
constexpr int32_t kStoredNameSection = 10;
// Code81 uses this named flag only to find a flag group. It writes bits 0-12 of that group from
// its own table and never uses the bit the name itself resolves to.
constexpr int32_t kStatusFlagNamed = 1612;
constexpr int32_t kNoScenarioFlagName = -1;
// "COL_開始" in Shift-JIS: the collection start, which never preselects its scenario.
constexpr char kCollectionStartFlag[] = "COL_\x8A\x4A\x8E\x6E";
constexpr const char* kTalkModule = "TalkModule";

CActionBase* TalkActionOne() { return GetActionById(1); }

// Reuses the running action of this id and creates one under action 1 only when there is none, so
// a repeated event changes what is already shown. The result still has to be cast and tested by
// the caller.
CActionBase* TalkOpenUnder1(int32_t id) {
    if (CActionBase* a = GetActionById(id)) return a;
    return CreateAction(id, TalkActionOne());
}

// ---- inventory through the game data's lists of the protagonist being played

int32_t TalkListCapacity(int32_t list) { return g_pSaveData != nullptr ? g_pSaveData->GetInventoryCapacity(list, 0, 0) : 0; }

// Counts the entries whose item is 0; a null entry is not counted as free. The loop needs no test
// of g_pSaveData because TalkListCapacity is 0 without it. Code39 calls this again for each unit
// it hands out, since the previous unit may have taken the last slot.
int32_t CountEmptyTalkSlots(int32_t list) {
    int32_t n = 0;
    for (int32_t i = 0; i < TalkListCapacity(list); ++i) {
        const InventoryEntry* e = g_pSaveData->GetInventoryEntry(list, uint32_t(i), 0, 4);
        if (e != nullptr && e->item == 0) ++n;
    }
    return n;
}

// ---- codes

void Code0(SMsgInstr* e) {
    // The script author's box: name x with the talk's place in the caption.
    CCCC* c = GetTalkConversation();
    // The caption reads stepIndex through talkPlayer, so a conversation without a player shows no
    // box at all.
    if (c == nullptr || c->talkPlayer == nullptr) return;
    const char* text = GetTalkImageName(GetCurrentTalkImage(), e->x);
    char caption[64];
    std::snprintf(caption, sizeof caption, "uid:%08x sheet:%d page:%d", uint32_t(c->GetTalkSpeakerId()),
                  c->GetTalkIndex(), c->talkPlayer->stepIndex);
    plat::os::SystemMessageBoxA(nullptr, text != nullptr ? text : "", caption, plat::os::kMbOk);
}

void Code1(SMsgInstr* e) { RunSystemEvent(int32_t(e->z)); }

void Code2(SMsgInstr* e) {
    auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    if (dispose == nullptr) return;
    dispose->RunCommand(e->a, e->t, e->x, GetTalkImageName(GetCurrentTalkImage(), e->y));
}

// Shared end of codes 3 and 4, called after the scenario work is done. Code 4 with y 0xFFFF
// returns before it and so leaves the camera and the cooldown alone.
void TalkEndCommon() {
    CCCC* c = GetTalkConversation();
    if (c == nullptr) return;
    // The talk camera stops following its participants while the scene changes.
    if (CMsgCamera* camera = c->GetTalkCamera()) camera->refreshParticipants = 0;
    c->talkCooldown = 1.0f;
}

// Starts a battle in a fixed order: player start, scenario, the sceneTaken mark, then the preload
// action with its mode. The mark is set even when the preload cannot be created.
void Code3(SMsgInstr* e) {
    CScenarioManager* m = g_pScenarioManager;
    // Player starts run from 1 to 0xFFFE; y 0 and 0xFFFF mean that none is given. With x 0 the
    // start is left alone whatever y holds.
    if (e->y >= 1 && e->y <= 0xFFFE && e->x != 0 && m != nullptr) m->SetPlayerStart(e->y);
    // When PrepareTalkEvents has already moved to the talk's one scenario, searching the queued
    // triggers here could select again, so the search runs only without a preselection. A result
    // of -1 keeps the current scenario.
    if (g_TalkEvents.scenarioPreselected == 0 && m != nullptr) {
        const int32_t s = CScenarioState::FindQueuedScenarioTrigger();
        if (s != -1) m->SetCurrentScenario(s);
    }
    // ReleaseTalkEvents reads this mark: a preselected scenario that no scene has taken makes it
    // request mission command 12.
    g_TalkEvents.sceneTaken = 1;
    // The preload's mode (x) decides how the battle that follows starts.
    if (auto* preload = dynamic_cast<CActionEncountPreload*>(CreateAction(kEncountPreloadActionId, TalkActionOne())))
        preload->SetMode(e->x);
    TalkEndCommon();
}

void Code4(SMsgInstr* e) {
    // y 0xFFFF turns the whole event into a no-op, including the sceneTaken mark and the common
    // end.
    if (e->y == 0xFFFF) return;
    if (g_TalkEvents.scenarioPreselected != 0) g_TalkEvents.sceneTaken = 1;
    CScenarioManager* m = g_pScenarioManager;
    if (m != nullptr) {
        // The test against -1 has to come before GetScenarioKind: the cast to unsigned would
        // otherwise turn "no override" into a huge scenario index. The command is requested before
        // the player start is placed.
        if (IsMissionFlagBit31() != 0 && m->GetOverride() != -1 &&
            m->GetScenarioKind(uint32_t(m->GetOverride())) == 1)
            m->RequestMissionCommand12();
        m->PlacePlayerStart(e->y);
    }
    TalkEndCommon();
}

// The stage warp takes the whole event and the current talk id; at its end it starts scenario y as code 4
// does.
void Code5(SMsgInstr* e) {
    // The warp receives the instruction as raw bytes without a length, so a change to the size of
    // SMsgInstr has to stop the build here.
    static_assert(sizeof *e == 16);
    CActionStageWarpEx::RunInstruction(reinterpret_cast<const uint8_t*>(e));
}

void Code7(SMsgInstr* e) {
    // The group is stored before the refresh is called. The refresh also runs without a
    // conversation, when there is nowhere to store the group.
    if (CCCC* c = GetTalkConversation()) c->pathGroupRefresh = e->a;
    RefreshTalkPathBlock();
}

void Code8(SMsgInstr* e) {
    if (CCCC* c = GetTalkConversation()) c->SetTalkAvailable(int32_t(e->z), e->a, e->t != 0 ? 1 : 0);
}

void Code9(SMsgInstr* e) {
    if (e->a == 11) RequestPadVibration(11, 2, 5, 8, 0);
    else RequestPadVibration(e->a, 2, 1, 0, 0);
}

// Registers the switch first and then, for a 1 only, writes the queued story flags out at once
// instead of leaving them for the end of the talk. The flush does not depend on a conversation.
// ApplyStepEffects raises bits in switchTrigger as well, for every a.
void Code16(SMsgInstr* e) {
    CCCC* c = GetTalkConversation();
    if (c != nullptr) c->AddEntitySwitch(e->a, int32_t(e->z), e->t);
    if (e->a == 1) {
        CScenarioState::FlushQueuedFlags();
        if (c != nullptr) c->switchTrigger |= 2;
    }
}

// Some codes store a float in the integer operand z. The bytes are copied, not converted: z
// 0x3F800000 gives 1.0, where a cast would give 1065353216.0.
float TalkZFloat(const SMsgInstr* e) {
    float f = 0.0f;
    std::memcpy(&f, &e->z, sizeof f);
    return f;
}

// Reads the four bytes that begin at x, so the value reaches past x into the operand behind it. An
// event read this way cannot use that operand for something else.
int32_t TalkWide32(const SMsgInstr* e) {
    int32_t v = 0;
    std::memcpy(&v, &e->x, sizeof v);
    return v;
}

void Code36(SMsgInstr* e) { StartTalkFade(TalkZFloat(e), e->a, e->t, e->f); }

// Counterpart of StartTalkFade: the same two conversation fields and the same screen fade, but
// towards level 0. The colour is not set here, so the one from the last ScreenFadeSetColor stays.
void Code37(SMsgInstr* e) {
    // The length is cut to whole frames and is at least 1: z 0.4 becomes 0 and then 1. The
    // conversation and the screen fade get the same n, which keeps their lengths equal.
    const int32_t n = std::max(1, int32_t(TalkZFloat(e)));
    if (CCCC* c = GetTalkConversation()) {
        c->talkFadeLevel = 0.0f;
        c->talkFadeFrames = float(n);
    }
    ScreenFadeStart(n, 0.0f, 0xFFFF);
}

// Shows whatever g_TalkNoticeText holds at this moment, so the caller has to format its text
// first. The buffer is shared by codes 38, 39 and 43, each of which overwrites it.
void TalkShowNotice() {
    if (CCCC* c = GetTalkConversation()) c->ShowPopupText(g_TalkNoticeText, -1, 0);
}

// Adds the signed amount z to counter a. The top flag bit is set when t is 0, bit 28 for each
// counter other than 1. The notice needs both t and f, so an amount can change without any text.
void Code38(SMsgInstr* e) {
    const int32_t z = int32_t(e->z);
    uint32_t flags = e->t == 0 ? 0x80000000u : 0u;
    if (e->a != 1) flags |= 0x10000000u;
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(e->a, z, flags, 0, 4);
    if (e->t != 0 && e->f != 0) {
        char amount[64];
        // The number is printed without its sign, and the sign picks one of two texts instead: z
        // -500 prints 500 with the second text, z 500 prints 500 with the first. A z of 0 takes
        // the first text.
        FormatLargeNumber(amount, sizeof amount, z < 0 ? -z : z, e->a, false);
        std::snprintf(g_TalkNoticeText, sizeof g_TalkNoticeText, z >= 0 ? "%s\xE6\x89\x8B\xE3\x81\xAB\xE5\x85\xA5\xE3\x82\x8C\xE3\x81\x9F" : "%s\xE5\xA4\xB1\xE3\x81\xA3\xE3\x81\x9F", amount);
        TalkShowNotice();
    }
}

// The item's name as the shops and menus show it.
const char* TalkItemName(uint16_t item) {
    // The result goes into a %s of snprintf, which must not be given null, so an item without a
    // name gives an empty string.
    const char* n = GetItemName(item);
    return n != nullptr ? n : "";
}

void Code39(SMsgInstr* e) {
    const uint16_t item = e->x;
    // The count is a signed byte: 0xFE is -2 and takes two units away, 3 gives three. A count of 0
    // goes through the giving branch without adding anything, but can still show the notice and
    // play the cue.
    const int8_t a = int8_t(e->a);
    const char* name = TalkItemName(item);
    if (a < 0) {
        for (int32_t k = 0; k < -a && g_pSaveData != nullptr; ++k) {
            // Items with attribute 16 live in the kind list, all others in the bag; the storage
            // list is not searched. The lookup is repeated for each unit because the last removal
            // may have emptied the entry it found.
            const int32_t list = ItemHasAttr16(item) != 0 ? kInventoryKindList : kInventoryBag;
            // One unit per round: a stack keeps the rest, and an emptied entry is unequipped.
            if (InventoryEntry* slot = FindInventoryItem(list, item, 4)) RemoveInventoryItem(slot, 0, 0);
        }
        std::snprintf(g_TalkNoticeText, sizeof g_TalkNoticeText, "%s\xE3\x82\x92\xE5\xA4\xB1\xE3\x81\xA3\xE3\x81\x9F", name);
    } else {
        CCCC* c = GetTalkConversation();
        for (int32_t k = 0; k < a && g_pSaveData != nullptr; ++k) {
            if (ItemHasAttr16(item) != 0) {
                const int32_t slot = g_pSaveData->FindEmptyInventorySlot(kInventoryKindList);
                if (slot >= 0) g_pSaveData->AddInventoryItem(kInventoryKindList, slot, item, 0xFFFF, 0xFFFF, 1, 4);
            } else if (CountEmptyTalkSlots(kInventoryBag) > 0) {
                const int32_t slot = g_pSaveData->FindEmptyInventorySlot(kInventoryBag);
                if (slot >= 0) g_pSaveData->AddInventoryItem(kInventoryBag, slot, item, 0xFFFF, 0xFFFF, 1, 4);
            } else if (c != nullptr) {
                if (c->shopWindow != nullptr) {
                    // A 0 marks a free place, and the first free one takes the item. With no free
                    // place left the array stays as it is.
                    for (uint16_t& gift : c->pendingGifts)
                        if (gift == 0) {
                            gift = item;
                            break;
                        }
                } else {
                    // Kind 6 is used while the storage list has an empty slot, kind 5 when it has
                    // none.
                    c->OpenShop(CountEmptyTalkSlots(kInventoryStorage) > 0 ? 6 : 5, item);
                }
            }
        }
        std::snprintf(g_TalkNoticeText, sizeof g_TalkNoticeText, "%s\xE3\x82\x92\xE6\x89\x8B\xE3\x81\xAB\xE5\x85\xA5\xE3\x82\x8C\xE3\x81\x9F", name);
    }
    if (e->f != 0)
        if (CCCC* c = GetTalkConversation()) c->ShowPopupText(g_TalkNoticeText, -1.0f, -1, int32_t(e->y));
    // The cue depends on t and the popup on f, so either can occur without the other. Removing
    // items never plays the cue.
    if (e->t != 0 && a >= 0) snd_cue::Play(kItemObtainedCue, nullptr, 16, 18);
}

// Codes 40, 41 and 43 call this first, before any lookup that can fail, so the gauge view is
// touched even when no player fighter exists.
void TalkGaugeView() { TouchGaugeView(); }

void Code40(SMsgInstr* e) {
    TalkGaugeView();
    Fighter* f = GetPlayerFighter();
    if (f == nullptr) return;
    switch (e->a) {
    case 0: f->AddHealth(100); break;
    case 1: f->AddHealth(300); break;
    case 2: f->AddHealth(500); break;
    case 3: f->AddHealth(-100000); break;
    // x is a percentage of the maximum health and y a random spread; both are signed 16-bit
    // values, so x 0xFFE2 means -30. Random15 is called only for a spread other than 0, which
    // leaves the random sequence untouched for a fixed change.
    case 4: {
        const int32_t s = std::clamp<int32_t>(int16_t(e->y), -100, 100);
        const int32_t r = s != 0 ? Random15() : 0;
        f->AddHealth(TalkHealthChange(f->GetHealth(), f->GetMaxHealth(), int16_t(e->x), s, r));
        break;
    }
    // Full recovery for all four protagonists. The fighter is healed first and needs no save data;
    // the records follow.
    case 5: {
        f->AddHealth(f->GetMaxHealth());
        if (g_pSaveData == nullptr) break;
        const int32_t current = GetCurrentProtagonist();
        for (int32_t p = 0; p < 4; ++p) {
            CProtagonistRecord* r = g_pSaveData->GetProtagonistRecord(p);
            if (r == nullptr) continue;
            // The protagonist being played is skipped here because AddHealth on the fighter has
            // already handled that health. The meter is cleared for all four, the current one
            // included.
            if (p != current) r->health = r->maxHealth;
            r->ClearMeter();
        }
        break;
    }
    default: break;
    }
}

void Code41(SMsgInstr* e) {
    TalkGaugeView();
    Fighter* f = GetPlayerFighter();
    if (f == nullptr) return;
    // Only a 0 and a 1 change the heat. Any other value does no more than touch the gauge view.
    if (e->a == 0) f->AddHeat(-100000);
    else if (e->a == 1) f->AddHeat(100000);
}

// Record index 4 lies outside the 0-3 that code 40 walks, and code 43 uses it too. talkOption
// becomes 1 even when no record was found; code 82 writes the same field with a value of its own.
void Code42(SMsgInstr* e) {
    if (g_pSaveData != nullptr)
        if (CProtagonistRecord* r = g_pSaveData->GetProtagonistRecord(4)) r->AddMeter(int32_t(e->z));
    if (CCCC* c = GetTalkConversation()) c->talkOption = 1;
}

void Code43(SMsgInstr* e) {
    TalkGaugeView();
    // The notice is built from z alone and not from the record, so it can be formatted and shown
    // before the points are added, and also appears without save data.
    FormatExperienceNotice(g_TalkNoticeText, sizeof g_TalkNoticeText, int32_t(e->z));
    if (CCCC* c = GetTalkConversation()) c->ShowPopupText(g_TalkNoticeText, -1.0f, -1, 0);
    if (g_pSaveData != nullptr)
        if (CProtagonistRecord* r = g_pSaveData->GetProtagonistRecord(4)) r->AddPoints(e->z);
}

// The talk's screen effect of kind 0: a != 0 replaces a running one by {mode 2, value z} faded in over x
// frames; a 0 lets the running one end over x frames.
void Code46(SMsgInstr* e) {
    CScreenEffectManager* effects = GetScreenEffectManager();
    // The handle lives in g_TalkEvents because one event starts the effect and a later one ends
    // it; -1 means that none is running.
    int32_t& handle = g_TalkEvents.screenEffectHandle;
    const float frames = float(TalkWide32(e));
    if (e->a == 0) {
        if (handle != -1 && effects != nullptr) effects->FadeOut(0, handle, frames);
        // The handle is forgotten right after the fade-out is asked for, and also when there is no
        // effect manager. A second a 0 event therefore does nothing.
        handle = -1;
        return;
    }
    if (effects == nullptr) return;
    // The old request is stopped before its handle is overwritten below; without this nothing
    // would refer to it any more and it could not be ended.
    if (handle != -1) effects->StopRequest(0, handle);
    // The request is a zeroed block of 128 words of which only two are filled: word 0 with the
    // mode and word 1 with the bits of z, copied without conversion.
    alignas(16) uint32_t request[128] = {};
    request[0] = 2;
    std::memcpy(&request[1], &e->z, sizeof e->z);
    handle = effects->FadeIn(0, request, 0.0f, frames, 0);
}

// The talk music: x 0 stops it over z frames, otherwise "<name y>.adx" of the talk music folder starts.
void Code50(SMsgInstr* e) {
    CActionSoundBGMManager* bgm = GetBgmManager();
    if (bgm == nullptr) return;
    // z holds a float and is cut to whole frames, so 30.9 becomes 30. Unlike the screen fades, 0
    // is allowed here.
    const int32_t fade = int32_t(TalkZFloat(e));
    if (e->x == 0) {
        bgm->StopTalkBgm(fade);
        return;
    }
    const char* name = GetTalkImageName(GetCurrentTalkImage(), e->y);
    // A missing name leaves the music that is playing untouched; only x 0 stops it.
    if (name == nullptr) return;
    char file[128];
    std::snprintf(file, sizeof file, "%s.adx", name);
    bgm->PlayTalkBgm(file, fade);
}

// Codes 54, 55 and 56 all go through OpenShop and differ in the kind: 0-2 for this one, 3 and 4
// for the other two, while code 39 uses 5 and 6. An a above 2 falls back to kind 0.
void Code54(SMsgInstr* e) {
    if (CCCC* c = GetTalkConversation()) c->OpenShop(e->a <= 2 ? e->a : 0, e->x);
}

void Code55(SMsgInstr* e) {
    // Packs two operands into the one value OpenShop takes, with a above the 16 bits of x: a 1 and
    // x 0x0020 give 0x10020.
    if (CCCC* c = GetTalkConversation()) c->OpenShop(3, int32_t(uint32_t(e->a) << 16 | e->x));
}

void Code56(SMsgInstr* e) {
    // Three byte operands in one value, a highest: a 1, t 2 and f 3 give 0x010203.
    if (CCCC* c = GetTalkConversation()) c->OpenShop(4, int32_t(uint32_t(e->a) << 16 | uint32_t(e->t) << 8 | e->f));
}

// The save window, in its mode that hides the HUD while it is open.
void Code57(SMsgInstr*) {
    if (auto* window = dynamic_cast<CActionMemcardWindow*>(CreateAction(kMemcardWindowActionId, GetActionById(0))))
        window->Setup(2);
}

void Code59(SMsgInstr* e) {
    if (e->a != 0) {
        const char* name = GetTalkImageName(GetCurrentTalkImage(), e->x);
        // Tested before the action is opened, so that a missing name does not create a picture
        // action with nothing to show.
        if (name == nullptr) return;
        auto* p = dynamic_cast<CActionMsgPicture*>(TalkOpenUnder1(kMsgPictureActionId));
        if (p == nullptr) return;
        p->Show(name);
        // z is a float in seconds and becomes frames at 60 per second: 0.5 gives 30.
        p->SetFadeFrames(TalkZFloat(e) * 60.0f);
        p->SetPlacement(e->t);
    } else if (auto* p = dynamic_cast<CActionMsgPicture*>(GetActionById(kMsgPictureActionId))) {
        // Hiding only looks the action up and never creates one, so a 0 without a picture does
        // nothing.
        p->HideAll();
    }
}

void Code60(SMsgInstr* e) {
    if (auto* input = dynamic_cast<CMsgMoneyInput*>(CreateAction(kMsgMoneyInputActionId, TalkActionOne())))
        input->Setup(e->a, int32_t(e->z));
}

// The time limit display: t 0 removes a shown one; otherwise it is shown (made under action 1 when absent)
// and started with style x over z frames (with the values a and f), or stopped for t 0.
void Code61(SMsgInstr* e) {
    CActionBase* shown = GetActionById(kTimeLimitActionId);
    if (shown != nullptr && e->t == 0) {
        shown->Kill();
        return;
    }
    if (auto* limit = dynamic_cast<CActionTimeLimit*>(TalkOpenUnder1(kTimeLimitActionId)))
        limit->StartRun(e->t, e->x, e->a, e->f, int32_t(e->z));
}

// The club visit's talk command: kind a with the signed value t, f and the low bytes of x and y.
void Code62(SMsgInstr* e) { CabaretCommand(e->a, int8_t(e->t), e->f, e->x & 0xFF, e->y & 0xFF); }

// The karaoke game takes the talk's answer (a 0 only).
void Code66(SMsgInstr* e) {
    if (auto* karaoke = mng_karaoke::MiniGameKaraoke::Instance()) karaoke->SetMenuChoice(e->a, e->t);
}

void Code69(SMsgInstr* e) { g_CabaikuTalkValue = int32_t(e->z); }

// A name entry into stored name a of the game data, titled by names x and y of the talk.
void Code77(SMsgInstr* e) {
    // The money board is hidden before the checks, so it goes away even when no name entry can
    // open.
    HideMoneyBoardNow();
    const SMsgHeader* image = GetCurrentTalkImage();
    uint8_t* names = g_pSaveData != nullptr ? g_pSaveData->Section(kStoredNameSection) : nullptr;
    // a picks the place in the section to write to, so it must stay below the number of stored
    // names; anything higher would point past them.
    if (names == nullptr || e->a >= small_state::kNames) return;
    const char* title = GetTalkImageName(image, e->x);
    const char* prompt = GetTalkImageName(image, e->y);
    // The popup is handed an address inside the save data section itself, not a copy: kNamesAt
    // plus a times kNameBytes. The section has to stay in place while the entry is open. Missing
    // titles are replaced by empty strings.
    OpenTextInputPopup(title != nullptr ? title : "", prompt != nullptr ? prompt : "",
                       reinterpret_cast<char*>(names + small_state::kNamesAt + small_state::kNameBytes * uint32_t(e->a)));
}

void Code63(SMsgInstr* e) {
    uint32_t flags = 0;
    // The two bits are independent: a sets bit 26 and t sets bit 25, so the flags can carry none,
    // one or both.
    if (e->a != 0) flags |= 1u << 26;
    if (e->t != 0) flags |= 1u << 25;
    if (g_pSaveData != nullptr) g_pSaveData->AddProtagonistValue(e->x, flags);
}

void Code68(SMsgInstr* e) {
    const char* name = GetTalkImageName(GetCurrentTalkImage(), e->x);
    if (name == nullptr) return;
    CActionBase* a = GetActionById(kChaseSelectActionId);
    // The name "END" is a command and not a prefix: it closes an open chase select and never
    // creates one.
    if (std::strcmp(name, "END") == 0) {
        if (a != nullptr) a->Kill();
        return;
    }
    // A chase select that is open already keeps its name.
    if (a != nullptr) return;
    a = CreateAction(kChaseSelectActionId, GetActionById(0));
    if (auto* panel = dynamic_cast<CActionChaseSelect*>(a)) panel->SetNamePrefix(name);
}

// A revelation opens for its first showing of the instruction's row.
void Code70(SMsgInstr* instr) {
    auto* blog = dynamic_cast<CActionTenkeiBlog*>(CreateAction(kTenkeiBlogActionId, TalkActionOne()));
    if (blog != nullptr && instr != nullptr) blog->Open(0, instr->a);
}
void Code71(SMsgInstr* instr) {
    auto* explanation = dynamic_cast<CActionChaseExplanation*>(CreateAction(kChaseExplanationActionId, TalkActionOne()));
    if (explanation != nullptr && instr != nullptr) explanation->SetTalkId(uint32_t(instr->z));
}

void Code73(SMsgInstr*) {
    if (auto* s = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId))) s->StartStalking();
}

// The full-screen picture of name x, once.
void Code78(SMsgInstr* e) {
    if (GetActionById(kBigPictureActionId) != nullptr) return;
    const char* name = GetTalkImageName(GetCurrentTalkImage(), e->x);
    // Unlike code 59, a missing name does not stop this event; the picture is opened with an empty
    // name.
    OpenBigPicture(name != nullptr ? name : "");
}

void Code79(SMsgInstr* e) {
    g_TalkEvents.values79[0] = e->x;
    g_TalkEvents.values79[1] = e->y;
}

void Code80(SMsgInstr* e) {
    CCCC* c = GetTalkConversation();
    // a 0-2 selects whose name replaces the text of option t. The test also guarantees the
    // talkPlayer that holds the options.
    if (c == nullptr || c->talkPlayer == nullptr || e->a > 2) return;
    c->talkPlayer->SetOptionText(e->t, GetCabaikuGirlName(e->a));
}

// The protagonist status flags: bit, protagonist, named flag (-1 none) and the columns for a = 0-5.
struct StatusRow {
    int32_t bit;
    int32_t protagonist;
    int32_t named;
    uint8_t columns[6];
};
// Example: the row of bit 3 applies only to protagonist 1 and flag 198. Its columns are 1 for a 0,
// 1, 2, 4 and 5 and 0 for a 3, so with a 3 the bit stays cleared even if flag 198 is set.
constexpr StatusRow kStatusRows[13] = {
    {0, 1, -1, {0, 0, 1, 0, 0, 0}},   {1, 1, -1, {0, 0, 1, 0, 0, 0}},   {2, 0, -1, {1, 0, 1, 0, 0, 0}},
    {3, 1, 198, {1, 1, 1, 0, 1, 1}},  {4, 1, 215, {1, 1, 1, 0, 1, 1}},  {5, 3, 232, {1, 1, 1, 0, 1, 1}},
    {6, 0, 181, {1, 0, 1, 1, 1, 1}},  {7, 1, 127, {1, 0, 1, 1, 1, 1}},  {8, 3, 165, {1, 0, 1, 1, 1, 1}},
    {9, 0, 147, {1, 0, 1, 1, 1, 1}},  {10, 3, 286, {1, 1, 0, 0, 1, 0}}, {11, 0, 250, {1, 1, 1, 0, 1, 0}},
    {12, 0, 268, {1, 1, 1, 0, 1, 0}},
};

// Rows with a named flag depend on that flag alone. The three rows without one (bits 0, 1 and 2)
// depend on flag 3, and bit 0 also accepts the span in which 1617 is set and 1618 is not yet.
bool StatusCondition(const StatusRow& row) {
    if (row.named >= 0) return CScenarioState::TestNamedFlag(row.named, 1) != 0;
    if (row.bit == 0)
        return CScenarioState::TestNamedFlag(3, 1) != 0 ||
               (CScenarioState::TestNamedFlag(1617, 1) != 0 && CScenarioState::TestNamedFlag(1618, 1) == 0);
    return CScenarioState::TestNamedFlag(3, 1) != 0;
}

// Rebuilds all 13 status bits from the table at each call, so the result depends only on a, the
// protagonist, the story flags and the stalkers, not on what an earlier call left.
void Code81(SMsgInstr* e) {
    const ScenarioFlagRef g = CScenarioState::GetNamedFlag(kStatusFlagNamed);
    if (g.group < 0) return;
    CScenarioState* state = CScenarioState::Get();
    const uint32_t hooks = state != nullptr ? state->hooksEnabled : 0;
    // Clearing and setting the bits again would look like real flag changes, so hooksEnabled is 0
    // during the loop and gets its old value back at the end. The only early return comes before
    // this line; a new return further down would leave it at 0.
    if (state != nullptr) state->hooksEnabled = 0;
    bool stalkerActive = false;
    if (auto* s = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId)))
        stalkerActive = s->count != 0;
    const int32_t current = GetCurrentProtagonist();
    for (const StatusRow& row : kStatusRows) {
        // Cleared before any test, so a bit whose conditions no longer hold goes out. While
        // stalkers are active all 13 bits end up cleared.
        CScenarioState::SetFlag(g.group, row.bit, 0);
        // Columns past 5 are not in the table: such an a sets nothing.
        if (stalkerActive || e->a > 5 || current != row.protagonist || row.columns[e->a] != 1) continue;
        if (StatusCondition(row)) CScenarioState::SetFlag(g.group, row.bit, 1);
    }
    if (state != nullptr && hooks != 0) state->hooksEnabled = hooks;
}

void Code82(SMsgInstr* e) {
    if (CCCC* c = GetTalkConversation()) c->talkOption = e->a;
}

constexpr uint32_t kPlayerStateFlag26 = 1u << 26;

// The talk music's volume over x frames (a 0), or the music manager's volume scale over its streams (a 1).
void Code51(SMsgInstr* e) {
    float frames = 0.0f;
    // These are the same four bytes that TalkWide32 reads as an integer for code 46; here they
    // hold a float number of frames.
    std::memcpy(&frames, &e->x, sizeof frames);
    CActionSoundBGMManager* bgm = GetBgmManager();
    if (bgm == nullptr) return;
    // a 0: the talk music's own volume; a 1: the manager's volume scale over its streams.
    if (e->a == 0) bgm->SetTalkBgmVolume(TalkZFloat(e), int32_t(frames));
    else if (e->a == 1) bgm->SetDuckFactor(TalkZFloat(e), int32_t(frames));
}

void Code53(SMsgInstr* e) {
    if (CCCC* c = GetTalkConversation()) c->SetSoundSysSwitch(e->a, 0.0f, 0);
}

// A heat action by name at point y of the talk image.
void Code58(SMsgInstr* e) {
    const SMsgHeader* image = GetCurrentTalkImage();
    CActionHActManager* hact = GetHActManager();
    if (image == nullptr || hact == nullptr) return;
    // The name index comes from z here, while the other name lookups in these handlers use x or y.
    const char* name = GetTalkImageName(image, e->z);
    float point[4] = {};
    // Both the name and the point must exist, otherwise no heat action is requested.
    if (name == nullptr || !GetTalkImagePoint(image, e->y, point)) return;
    // The point's fourth word is an integer heading, not a float.
    int32_t heading = 0;
    std::memcpy(&heading, &point[3], sizeof heading);
    // Once copied out, the heading's bits would be a meaningless number in the position, so the
    // fourth component is cleared before the point is passed on.
    point[3] = 0.0f;
    hact->RequestByName(name, point, heading);
}

void Code72(SMsgInstr* e) {
    if (CActEffectEventPlay* effects = GetEffectEventPlay()) effects->Play(e->a == 0 ? 25 : 26, true);
}

// The caption of name x, looked up in the caption row of the database; none removes the caption.
void Code75(SMsgInstr* e) {
    const char* name = GetTalkImageName(GetCurrentTalkImage(), e->x);
    // The name is UTF-8 and is converted to Shift-JIS for the lookup. The zeroed buffer stays
    // empty when there is no name, which skips the lookup and leads to the removal below.
    char sjis[512] = {};
    if (name != nullptr) Brix::utf8_to_sjis(sjis, int(sizeof sjis), name);
    const char* text = sjis[0] != '\0' ? FindDbTable4Text(24, sjis, 0) : nullptr;
    auto* caption = dynamic_cast<CActionMsgTelop*>(GetActionById(kMsgTelopActionId));
    if (text == nullptr || text[0] == '\0') {
        if (caption != nullptr) caption->Kill();
        return;
    }
    // A caption that is already up is reused and only gets its new text and position; one is
    // created under action 1 only when there is none.
    if (caption == nullptr) caption = dynamic_cast<CActionMsgTelop*>(CreateAction(kMsgTelopActionId, GetActionById(1)));
    if (caption == nullptr) return;
    caption->SetText(text);
    caption->position = e->a;
}

// The encounter's talk mode for the person spoken to; modes 2-4 also raise the player's state flag 26.
void Code67(SMsgInstr* e) {
    auto* encounter = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
    if (encounter == nullptr) return;
    CCCC* c = GetTalkConversation();
    // Without a conversation the encounter gets speaker id 0, the same value that
    // GetCurrentTalkSpeaker gives for nobody.
    encounter->SetTalkMode(c != nullptr ? c->GetTalkSpeakerId() : 0, e->a);
    if (e->a >= 2 && e->a <= 4)
        if (Fighter* player = GetPlayerFighter()) player->stateFlags |= kPlayerStateFlag26;
}

void Code65(SMsgInstr* e);
// Keeps the table free of null entries for codes 52, 64, 74 and 83. Code 52 still has an effect:
// PrepareTalkEvents registers its voice before the talk plays.
void TalkNothing(SMsgInstr*) {}

}  // namespace

// The staging codes live beside the camera's and the participants' code.
void TalkEventStaging(SMsgInstr* event);
void TalkEventPhonePicture(int32_t picture);

namespace {
void Code65(SMsgInstr* e) { TalkEventPhonePicture(e->a); }
}  // namespace

// The position in this list is the event code, so an entry must never be inserted or removed, only
// replaced. TalkEventStaging stands for many codes and has to read event->code to tell them apart.
const TalkEventHandler TalkEventHandlers[kTalkEventCodes] = {
    Code0,  Code1,  Code2,  Code3,  Code4,  Code5,  TalkEventStaging, Code7,  Code8,  Code9,   // 0-9
    TalkEventStaging, TalkEventStaging, TalkEventStaging, TalkEventStaging, TalkEventStaging,  // 10-14
    TalkEventStaging, Code16, TalkEventStaging, TalkEventStaging, TalkEventStaging,           // 15-19
    TalkEventStaging, TalkEventStaging, TalkEventStaging, TalkEventStaging, TalkEventStaging,  // 20-24
    TalkEventStaging, TalkEventStaging, TalkEventStaging, TalkEventStaging, TalkEventStaging,  // 25-29
    TalkEventStaging, TalkEventStaging, TalkEventStaging, TalkEventStaging, TalkEventStaging,  // 30-34
    TalkEventStaging, Code36, Code37, Code38, Code39,                                          // 35-39
    Code40, Code41, Code42, Code43, TalkEventStaging, TalkEventStaging, Code46,                // 40-46
    TalkEventStaging, TalkEventStaging, TalkEventStaging, Code50, Code51, TalkNothing, Code53,   // 47-53
    Code54, Code55, Code56, Code57, Code58, Code59, Code60, Code61, Code62, Code63,                  // 54-63
    TalkNothing, Code65, Code66, Code67, Code68, Code69, Code70, Code71, Code72, Code73,              // 64-73
    TalkNothing, Code75, TalkEventStaging, Code77, Code78, Code79, Code80, Code81, Code82,            // 74-82
    TalkNothing,                                                                                   // 83
};

// Runs one event through the table. Codes past the table are ignored. The kind is not looked at
// here, so the caller has to pass only events of the kind that uses these codes, as
// ApplyStepEffects does with kind 3.
void DispatchTalkEvent(SMsgInstr* event) {
    if (event == nullptr || event->code >= kTalkEventCodes) return;
    if (TalkEventHandler h = TalkEventHandlers[event->code]) h(event);
}

void CCCC::DispatchTalkEvent(CMsgPlay*, SMsgInstr* event) {
    if (event == nullptr) return;
    // Keeps the last 16 events in a ring: the count only rises, and the 17th event overwrites
    // entry 0. The entries are pointers into the talk data, not copies. Events run by
    // ApplyStepEffects call the free function and are not recorded.
    m_talkEvents[m_talkEventCount % 16] = event;
    ++m_talkEventCount;
    ::DispatchTalkEvent(event);
}

// Turns a percentage p with spread s into a health change that leaves at least 1 health. Example:
// health 50, maximum 400, p -20, s 10, random 7. The span is 20, so p becomes -20 + 7 - 10 = -23
// and the change -92; 50 - 92 is below 1, so -49 is returned.
int32_t TalkHealthChange(int32_t health, int32_t maxHealth, int32_t p, int32_t s, int32_t random) {
    p = std::clamp(p, -100, 100);
    s = std::clamp(s, -100, 100);
    if (s != 0) {
        const int32_t span = 2 * s;
        // For a positive s the result lies between p - s and p + s - 1. It can leave the
        // percentage range, which is why p is clamped a second time.
        p = p + (random % span) - s;
        p = std::clamp(p, -100, 100);
    }
    // Multiplied in 64 bits so that a large maximum health cannot overflow before the division,
    // which rounds towards 0.
    int32_t change = int32_t((int64_t(maxHealth) * p) / 100);
    // Only the lower end is limited here. A gain beyond the maximum is returned as it is, and the
    // caller passes it to AddHealth.
    if (health + change < 1) change = 1 - health;
    return change;
}

// ---- talk data seen by the handlers

CCCC* GetTalkConversation() { return GetMsgConversation(); }

SMsgHeader* GetCurrentTalkImage() {
    CCCC* c = GetMsgConversation();
    return c != nullptr ? c->GetTalkImage() : nullptr;
}

int32_t GetCurrentTalkIndex() {
    CCCC* c = GetMsgConversation();
    return c != nullptr ? c->GetTalkIndex() : 0;
}

int32_t GetCurrentTalkSpeaker() {
    CCCC* c = GetMsgConversation();
    return c != nullptr ? c->GetTalkSpeakerId() : 0;
}

// Returns 0 for an unknown name, a null name or a missing property file alike;
// PrepareTalkMotionSet treats 0 as nothing to load.
int32_t TalkMotionIdByName(const char* name) {
    MotionManager* motions = MotionManager::Get();
    const CFileMotionProperty* names = motions != nullptr ? motions->GetPropertyFile() : nullptr;
    return names != nullptr && name != nullptr ? names->FindByName(name) : 0;
}

// Resolves two steps: the header's offset leads to a table of offsets, and entry n leads to the
// string. An offset of 0 means absent at both steps. The string lies inside the talk image, so the
// pointer must not be kept beyond it, and callers have to expect null.
const char* GetTalkImageName(const SMsgHeader* image, uint32_t n) {
    if (image == nullptr || n >= image->nameCount || image->nameOffset == 0) return nullptr;
    const int32_t* table = MsgOffsetTarget<const int32_t>(image->nameOffset);
    return table[n] != 0 ? MsgOffsetTarget<const char>(table[n]) : nullptr;
}

// Copies one 16-byte record unchanged, since its last word need not be a float; code 58 reads it
// as an integer. On false, out is not written.
bool GetTalkImagePoint(const SMsgHeader* image, uint32_t n, float out[4]) {
    if (image == nullptr || n >= image->tableCount || image->tableOffset == 0) return false;
    const uint8_t* record = MsgOffsetTarget<const uint8_t>(image->tableOffset) + size_t(n) * 16;
    std::memcpy(out, record, 16);
    return true;
}

// Id 0 stands for the player and id 1 for the person spoken to; every other id is looked up
// directly. When the player or speaker cannot be found, 0 and 1 are looked up as plain ids too, so
// the result can still be null.
Entity* ResolveTalkEntity(int32_t id) {
    if (id == 0)
        if (Fighter* player = GetPlayerFighter()) return player;
    if (id == 1) {
        const int32_t speaker = GetCurrentTalkSpeaker();
        // A speaker of 0 means nobody, and a speaker of 1 would only repeat the lookup of id 1
        // that follows below.
        if (speaker != 0 && speaker != 1)
            if (Entity* e = FindTalkEntityById(speaker)) return e;
    }
    return FindTalkEntityById(id);
}

void* FindEntityModule(Entity* entity, const char* name) {
    return entity != nullptr && name != nullptr ? entity->FindModuleByName(name) : nullptr;
}

// The colour is set before the fade starts. The conversation gets level 1 and the same whole
// number of frames, at least 1, as the screen fade; code 37 later takes both back to level 0.
void StartTalkFade(float frames, uint8_t r, uint8_t g, uint8_t b) {
    ScreenFadeSetColor(r, g, b, 0);
    const int32_t n = std::max(1, int32_t(frames));
    if (CCCC* c = GetMsgConversation()) {
        c->talkFadeLevel = 1.0f;
        c->talkFadeFrames = float(n);
    }
    ScreenFadeStart(n, 1.0f, 0xFFFF);
}

// ---- the walks over a whole talk

namespace {
// Visits all events in play order, step by step, skipping empty steps. f gets a pointer into the
// talk itself. A return inside the callback ends only that event, not the walk.
template <typename F>
void ForEachEvent(SMsgTalk* talk, F&& f) {
    if (talk == nullptr) return;
    for (uint32_t s = 0; s < talk->stepCount; ++s) {
        SMsgStep* step = talk->Step(s);
        if (step == nullptr) continue;
        SMsgInstr* events = step->Events();
        if (events == nullptr) continue;
        for (uint32_t i = 0; i < step->eventCount; ++i) f(&events[i]);
    }
}
}  // namespace

namespace {
// The cue of a cue event: z itself (48), or talk voice line a of the human z's voice kind (49; 0 when z is
// no loaded human).
uint32_t TalkEventCue(const SMsgInstr* e) {
    if (e->code == 48) return e->z;
    auto* human = dynamic_cast<Human*>(ResolveTalkEntity(int32_t(e->z)));
    if (human == nullptr || human->m_motion == nullptr || (human->GetFlags() & kEntityFlagActive) == 0) return 0;
    return snd_cue::GetTalkVoiceCue(e->a, Human::GetVoiceKind(human));
}

// Missions that keep their own sound leave the talk's cues alone unless the story asks for them or their
// sheet is ready anyway.
bool TalkCueSkipped(uint32_t cue) {
    if (IsMissionFlagBit30() == 0) return false;
    auto named = [](int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; };
    // Each pair of named flags marks a span of the story: from the moment the first is set until
    // the second is. Inside either span the cues are kept.
    if ((named(1426) && !named(1427)) || (named(1428) && !named(1429))) return false;
    // The sheet number is the upper half of the cue, so 0x1000A asks about sheet 1.
    return snd_cue::IsSheetReady(cue >> 16) == 0;
}

// A talk motion's set is asked for before the talk plays it.
void PrepareTalkMotionSet(const SMsgInstr* e) {
    MotionManager* motions = MotionManager::Get();
    const int32_t set = TalkMotionIdByName(GetTalkImageName(GetCurrentTalkImage(), e->x));
    // Set 0 means the name was not found. A set that is already resident is not requested again.
    if (motions != nullptr && set != 0 && motions->IsMotionSetResident(set) == 0) motions->RequestMotionSet(set);
}
}  // namespace

// Looks ahead over the whole talk before it runs: it loads motion sets, cue sheets and voices, and
// finds the scenarios the talk's flags would trigger. If there is exactly one, the game moves to
// it now. No event is carried out or changed here; ReleaseTalkEvents undoes the preparation.
void PrepareTalkEvents(SMsgTalk* talk) {
    int32_t scenarios[16];
    int32_t count = 0;
    int32_t keep = 1;
    CScenarioManager* m = g_pScenarioManager;
    CCCC* c = GetMsgConversation();
    ForEachEvent(talk, [&](SMsgInstr* e) {
        // Only events that may set a flag count, so a 0, which clears one, is passed over. The
        // value 2, which inverts the flag, is included.
        if (e->kind == 1 && e->code == 5 && e->a != 0 && m != nullptr) {
            const int32_t s = m->FindScenarioByFlag(e->x, e->y, 1);
            const char* trigger = s != -1 ? m->GetTriggerFlagName(s) : nullptr;
            if (s != -1 && (trigger == nullptr || std::strcmp(trigger, kCollectionStartFlag) != 0)) {
                bool known = false;
                // Two flags can lead to the same scenario. It is listed once, so the count stays
                // at 1 and the preselection remains possible.
                for (int32_t i = 0; i < count; ++i) known = known || scenarios[i] == s;
                if (!known && count < 16) scenarios[count++] = s;
                else if (!known) count = 16;  // two or more: no preselection either way
            }
        } else if (e->kind == 3) {
            if (e->code == 1) keep = keep != 0 && e->z != 39 ? 1 : 0;
            else if (e->code == 3 || e->code == 58) keep = e->x != 403 ? 1 : 0;
            else if (e->code == 19) PrepareTalkMotionSet(e);
            else if ((e->code == 48 || e->code == 49) && c != nullptr) {
                const uint32_t cue = TalkEventCue(e);
                // Leaves the callback for this event only, before its sheet is loaded or its cue
                // is listed.
                if (TalkCueSkipped(cue)) return;
                snd_cue::LoadSheetOfCue(cue, nullptr);
                // The sheet is loaded for each cue event, but a cue is listed once and at most 16
                // are kept. ReleaseTalkEvents releases by walking the events again, not by this
                // list.
                bool held = false;
                for (uint32_t i = 0; i < c->talkCueCount; ++i) held = held || c->talkCues[i] == cue;
                if (!held && c->talkCueCount < 16) c->talkCues[c->talkCueCount++] = cue;
            } else if (e->code == 52 && c != nullptr) {
                // This is all that code 52 does: its entry in the handler table is empty.
                if (const char* voice = GetTalkImageName(GetCurrentTalkImage(), e->x)) c->AddTalkVoice(voice);
            }
        }
    });
    // With one scenario the move happens now, and scenarioPreselected tells codes 3 and 4 and
    // ReleaseTalkEvents about it. Several scenarios clear both marks. With none, the marks keep
    // their values.
    if (count == 1 && keep != 0 && m != nullptr) {
        g_TalkEvents.scenarioPreselected = 1;
        g_TalkEvents.sceneTaken = 0;
        m->GoToScenario(scenarios[0]);
    } else if (count > 1) {
        g_TalkEvents.scenarioPreselected = 0;
        g_TalkEvents.sceneTaken = 0;
    }
    (void)kNoScenarioFlagName;
}

// Ends what PrepareTalkEvents began. The cue of a code 49 event is worked out anew from the
// speaking human, so the talk's participants must still be loaded when this runs; otherwise the
// cue comes out as 0.
void ReleaseTalkEvents(SMsgTalk* talk) {
    ForEachEvent(talk, [&](SMsgInstr* e) {
        if (e->kind != 3) return;
        // System event 10 goes with the music manager's bgmHold, which is set back to 0 when a
        // talk containing that event is released.
        if (e->code == 1 && e->z == 10) {
            if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->bgmHold = 0;
        } else if (e->code == 48 || e->code == 49) {
            snd_cue::ReleaseSheetOfCue(TalkEventCue(e), 0);
        }
    });
    // The scenario was chosen in advance, but neither code 3 nor code 4 took the scene. The marks
    // have to be read here before the next lines clear them for the next talk.
    if (g_TalkEvents.scenarioPreselected != 0 && g_TalkEvents.sceneTaken == 0 && g_pScenarioManager != nullptr)
        g_pScenarioManager->RequestMissionCommand12();
    g_TalkEvents.scenarioPreselected = 0;
    g_TalkEvents.sceneTaken = 0;
    if (CCCC* c = GetMsgConversation()) {
        c->talkCueCount = 0;
        std::memset(c->talkCues, 0, sizeof c->talkCues);
    }
}

// Carries out a whole talk at once instead of playing it. After the preparation it goes through
// the events that are not done yet, in order: kind 1 is handled here as flag and counter work,
// kind 3 goes to DispatchTalkEvent, other kinds are ignored.
void ApplyStepEffects(SMsgTalk* talk, int32_t flush) {
    PrepareTalkEvents(talk);
    int32_t rememberedGroup = -1, rememberedBit = -1;
    int32_t hold = 0, holdWarp = 0;
    CScenarioManager* m = g_pScenarioManager;
    ForEachEvent(talk, [&](SMsgInstr* e) {
        if (e->Done()) return;
        if (e->kind == 1) {
            // y is read as signed for the counters, so 0xFFFF adds -1. The flag cases use e->y
            // directly, because a bit number is unsigned.
            const int32_t x = e->x, y = int16_t(e->y);
            switch (e->code) {
            case 5: {
                // The value 2 inverts the flag: its present state is tested and the opposite is
                // queued. Other values are queued as they are.
                const int32_t v = e->a == 2 ? (CScenarioState::TestFlag(x, e->y, 1) == 0 ? 1 : 0) : e->a;
                CScenarioState::QueueFlag(x, e->y, v);
                if (e->a != 2 && m != nullptr) {
                    const char* name = CScenarioState::Get() != nullptr ? CScenarioState::Get()->FlagName(x, e->y) : nullptr;
                    // Remembers the last flag that triggers a scenario, for a later code 58 in the
                    // same talk. An inverted flag is not remembered.
                    if (name != nullptr && m->FindScenarioByFlagName(name) != -1) {
                        rememberedGroup = x;
                        rememberedBit = e->y;
                    }
                }
                break;
            }
            case 8:
                // Operands outside the range are ignored: codes 8 to 12 accept indexes below 128,
                // the counters of codes 13 and 14 indexes below 512.
                if (x < 128) {
                    CScenarioState::ResetCounting(x);
                    CScenarioState::StartCounting(x);
                }
                break;
            case 9: if (x < 128) CScenarioState::InvalidateCounting(x); break;
            case 10: if (x < 128) CScenarioState::ClearCounting(x); break;
            case 11: if (x < 128) CScenarioState::StartCounting(x); break;
            case 12: if (x < 128) CScenarioState::AddValue32(x, e->y); break;
            case 13: if (x < 512) CScenarioState::SetCounter(x, y); break;
            case 14: if (x < 512) CScenarioState::AddCounter(x, y); break;
            default: break;
            }
            return;
        }
        if (e->kind != 3) return;
        if (e->code == 58) {
            // This has to come before the dispatch below, which requests the heat action, so that
            // the scenario has already changed by then. Without a remembered flag the scenario
            // stays.
            if (e->a >= 31 && e->a <= 35 && rememberedGroup >= 0 && m != nullptr)
                m->GoToScenario(m->FindScenarioByFlag(rememberedGroup, rememberedBit, 1));
            if (e->x >= 1 && e->x <= 6) hold = 1;
        }
        DispatchTalkEvent(e);
        if (e->code == 3) {
            // Codes 3, 4, 5 and some of code 58 hand over to another scene. The flags queued so
            // far then stay queued instead of being written at the end of this function.
            hold = 1;
            g_TalkEvents.battleLatch = 1;
        } else if (e->code == 4 || e->code == 5) {
            holdWarp = 1;
            g_TalkEvents.sceneLatch = 1;
        } else if (e->code == 58) {
            g_TalkEvents.heatLatch = 1;
        } else if (e->code == 16) {
            // Set after the handler has run. Code16 itself raises bit 1 only for a 1, while here
            // bits 0 and 1 are raised for every a.
            if (CCCC* c = GetMsgConversation()) c->switchTrigger |= 3;
        }
    });
    // The queued flags are written only if the caller asks for it and no event has started a scene
    // change. Code 16 with a 1 may have flushed some of them earlier.
    if (flush != 0 && hold == 0 && holdWarp == 0) CScenarioState::FlushQueuedFlags();
    // The mark goes into the talk data itself, and only for talks whose field 16 is not 0.
    if (talk != nullptr && GetMsgTalkField(talk, 16) != 0) SetMsgTalkField(talk, 17, 1);
}
