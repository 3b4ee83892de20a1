// System events: talk event 1's sub-codes.
#include "src/msg/system_event.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_popup_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_val.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_play_tel.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_event.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/msg/msg_camera.h"
#include "src/wanderer/random15.h"
#include "src/action/action_explanation.h"
#include "src/action/action_survival_caption.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/colosseum/arena_allstar.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_rules.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/ft_status.h"
#include "src/activity/coin_locker_hunt.h"
#include "src/activity/delusion.h"
#include "src/wanderer/path_manager.h"
#include "src/entity/entity.h"
#include "src/app/shell_facade.h"
#include "src/fighter/fighter.h"
#include "src/hud/money_board.h"
#include "src/human_draw.h"
#include "src/motion/motion_tables.h"
#include "src/hud/hud_timer.h"
#include "src/onigokko/chase_event.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_part_cue.h"
#include "src/wanderer/chip_sight.h"
#include "src/msg/talk_trigger.h"
#include "src/effect/entity_module.h"
#include "src/motion/talk_module.h"
#include "engine/base/angle.h"
#include "src/action/action_encount_mission.h"
#include "src/action/action_pause.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/chase/chase_screens.h"
#include "src/fighter/stalker_manager.h"
#include "src/menu/item_exchange.h"
#include "src/msg/msg_picture.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"
#include "src/save_data/farm_save_block.h"
#include "src/save_data/game_records.h"
#include "src/scene/shadow_map.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/wall_return_chip.h"

namespace {
// DartsCardChoice uses this both as the size of its picture table and as the option count. Index 0
// is the picture without a card and 1-10 are dartscard01 to dartscard10, so a new picture needs
// this number raised with it.
constexpr int32_t kDartsOptions = 11;
constexpr int32_t kOnedariGaugeActionId = 200;
constexpr int32_t kHomeWindowActionId = 78;
constexpr int32_t kTaxiMapActionId = 147;
constexpr int32_t kItemModelWindowActionId = 214;
constexpr int32_t kPointCardActionId = 179;
constexpr int32_t kLearnHactSelectActionId = 308;
// RandomGift draws from the five consecutive item ids that start here, 280 to 284.
constexpr int32_t kGiftItemFirst = 280;
constexpr int32_t kGiftCounterNamed = 26;
constexpr int32_t kRewardCounterNamed = 9;
constexpr int32_t kTaxiCounterNamed = 10;
constexpr int32_t kDartsSection = 19;
constexpr int32_t kPartnerSignalCommand = 10;
constexpr char kLapelGrabPlayerMotion[] = "P_stand_sync_btl_lapel_st";
constexpr char kLapelGrabPartnerMotion[] = "E_stand_sync_btl_lapel_st";  // the grabbed side of the same sync
constexpr char kDefaultHostess[] = "\x83\x4C\x83\x83\x83\x6F\x8E\x71";  // "キャバ子" in Shift-JIS
// A byte offset into the darts section of the save data, which DartsNameEntry writes with memcpy
// because the section is handled as raw bytes.
constexpr uint32_t kDartsNameShownAt = 240;  // u32: the darts game shows the entry's name while set
constexpr char kHereText[] = "\xE3\x81\x93\xE3\x81\x93";  // "ここ": the talk takes place in the district
constexpr char kDefaultRival[] = "\x83\x89\x83\x43\x83\x6F\x83\x8B\x8E\x71";  // "ライバル子" in Shift-JIS

CActionBase* SysRoot() { return GetActionById(0); }
CActionBase* SysActionOne() { return GetActionById(1); }

// Opens an action under action 1 (or the root) only when none with that id exists.
CActionBase* SysOpenOnce(int32_t id, bool underRoot = false) {
    // An action that is already open is returned under whatever parent it has, so underRoot
    // matters only when a new one is created.
    if (CActionBase* a = GetActionById(id)) return a;
    return CreateAction(id, underRoot ? SysRoot() : SysActionOne());
}

// A null conversation or a slot outside 0 to kParamTexts - 1 is ignored, and a null text empties
// the slot. snprintf cuts a long text to the slot and still terminates it; the "%s" keeps a
// percent sign inside a name from being read as a format.
void SysSetParamText(CCCC* c, int32_t n, const char* text) {
    if (c == nullptr || n < 0 || n >= CCCC::kParamTexts) return;
    std::snprintf(c->paramTexts[n], CCCC::kParamTextBytes, "%s", text != nullptr ? text : "");
}

const char* SysDbText(int32_t row, int32_t column) { return GetDbTable14Text(uint32_t(row), uint32_t(column)); }

// GetNamedCounter reads a named counter's value, so zeroing one takes its value away.
void ZeroNamedCounter(int32_t n) { CScenarioState::AddNamedCounter(n, -CScenarioState::GetNamedCounter(n)); }

bool SysNamed(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

// Lets a system event reuse another talk event: it builds a zeroed kind-3 instruction with just
// the code and its first argument set, then sends it through the dispatcher. RunSystemEvent(0),
// for example, becomes talk event 9 with a = 3.
void SysRunWithA(uint8_t code, uint8_t a) {
    SMsgInstr e{};
    e.kind = 3;
    e.code = code;
    e.a = a;
    DispatchTalkEvent(&e);
}

// Offers the darts cards as pictures. The option texts stay empty because the picture table
// carries what is shown, and the chosen index ends up in g_LastDartsCardChoice, where the next
// opening finds it.
void DartsCardChoice(CCCC* c) {
    static const char* const kPictures[kDartsOptions] = {
        "2d_cf_picture_batsu.dds", "dartscard01.dds", "dartscard02.dds", "dartscard03.dds",
        "dartscard04.dds",         "dartscard05.dds", "dartscard06.dds", "dartscard07.dds",
        "dartscard08.dds",         "dartscard09.dds", "dartscard10.dds"};
    SMsgChoiceRequest r;
    InitChoiceRequest(&r);
    SMsgChoicePictureSet pictures{};
    pictures.result = &g_LastDartsCardChoice;
    for (int32_t i = 0; i < kDartsOptions; ++i) {
        r.options[i].text = "";
        pictures.pictures[i] = kPictures[i];
    }
    r.count = kDartsOptions;
    r.cancelMode = 1;
    r.callback = &OnDartsCardChoice;
    r.user = &g_LastDartsCardChoice;
    // The cursor starts on the card chosen last time. The clamp keeps a remembered value outside
    // 0-10 from pointing past the options: 15 would start on 10, -1 on 0.
    r.initialCursor = std::clamp(g_LastDartsCardChoice, 0, kDartsOptions - 1);
    c->OpenChoice(r, kMsgChoiceWithPictures, &pictures, 0);
}

// The outcomes are not handed to the choice. OnHostessChoice builds the same list again to turn
// the index into an outcome, so the flags and the protagonist that shape the list must not change
// while the choice is open.
void HostessChoice(CCCC* c) {
    const char* texts[5] = {};
    int32_t outcomes[5] = {};
    const int32_t n = BuildHostessOptions(texts, outcomes);
    SMsgChoiceRequest r;
    InitChoiceRequest(&r);
    for (int32_t i = 0; i < n; ++i) r.options[i].text = texts[i];
    r.count = n;
    r.cancelMode = 2;
    r.callback = &OnHostessChoice;
    c->OpenChoice(r);
}

// Gives one random item by issuing talk event 39 as a script would, then counts the gift in named
// counter 26.
void RandomGift() {
    const int32_t x = Random15();
    SMsgInstr e{};
    e.kind = 3;
    e.code = 39;
    e.a = 1;
    e.t = 1;
    e.f = 1;
    // The remainder picks one of the five items: a draw of 17 gives 17 % 5 = 2, so item 282.
    e.x = uint16_t(kGiftItemFirst + x % 5);
    DispatchTalkEvent(&e);
    MarkMsgWindowDirty();
    CScenarioState::AddNamedCounter(kGiftCounterNamed, 1);
}

// Works out three result slots from flags alone. d counts how many of three consecutive flags are
// set, l is the entry in question (0-9), k counts the entries this protagonist already has, and
// fresh tells that entry l is not among them. RecordCollectionStep later reads slot 1.
void EvaluateCollection(CCCC* c) {
    // Protagonists 0, 1, 2, 3 own the flag blocks 3, 0, 1, 2. The clamp in the next line keeps the
    // lookup inside the table.
    static const int32_t kSide[4] = {3, 0, 1, 2};
    const int32_t p = std::clamp(GetCurrentProtagonist(), 0, 3);
    const int32_t m = kSide[p];
    const ScenarioFlagRef gb = CScenarioState::GetNamedFlag(1298);
    const ScenarioFlagRef l2 = CScenarioState::GetNamedFlag(1278);
    const ScenarioFlagRef g3 = CScenarioState::GetNamedFlag(1299);
    int32_t d = 0;
    for (int32_t i = 0; i < 3; ++i) d += CScenarioState::TestFlag(gb.group, gb.bit + i, 1) != 0 ? 1 : 0;
    int32_t l = 0;
    // The entries' flags are two bits apart, starting one past the named flag: entry 3 is tested
    // at bit + 7. The first one set wins, and l stays 0 when none is set.
    for (int32_t i = 0; i < 10; ++i)
        if (CScenarioState::TestFlag(l2.group, l2.bit + 1 + 2 * i, 1) != 0) {
            l = i;
            break;
        }
    int32_t k = 0, fresh = 0;
    for (int32_t j = 0; j < 10; ++j) {
        // Each protagonist has ten consecutive bits, so block 2, entry 4 lies at bit + 24.
        const int32_t b = g3.bit + 10 * m + j;
        if (CScenarioState::TestFlag(g3.group, b, 1) != 0) {
            ++k;
        } else if (j == l) {
            // The entry is queued only when d is above 0; with d = 0 it is still reported as fresh
            // but not recorded. It is not added to k either, so k is the count before this one.
            fresh = 1;
            if (d > 0) CScenarioState::QueueFlag(g3.group, b, 1);
        }
    }
    // Indexed by the number of entries held before this one. With k = 0 slot 2 stays 0 and the
    // table is not read.
    static const int32_t kPrize[10] = {1, 2, 3, 2, 1, 2, 3, 2, 1, 2};
    // Packs both findings into one number: the low bit is fresh and the rest is d. With d = 2, a
    // fresh entry and k = 4, the slots become 5, 4 and kPrize[4] = 1.
    c->resultSlots[0] = uint16_t(2 * d + fresh);
    c->resultSlots[1] = uint16_t(fresh == 1 && d > 0 ? k : 0);
    c->resultSlots[2] = uint16_t(c->resultSlots[1] != 0 && k < 10 ? kPrize[k] : 0);
}

// Depends on the count EvaluateCollection left in result slot 1, so event 115 has to run before
// event 117 and nothing may overwrite the slot in between.
void RecordCollectionStep(CCCC* c) {
    static const int32_t kSide[4] = {3, 0, 1, 2};
    const int32_t m = kSide[std::clamp(GetCurrentProtagonist(), 0, 3)];
    const ScenarioFlagRef g = CScenarioState::GetNamedFlag(1304 + m);
    const ScenarioFlagRef b = CScenarioState::GetNamedFlag(1304 + c->resultSlots[1]);
    if (g.group >= 0 && b.bit >= 0) CScenarioState::SetFlag(g.group, b.bit, 1);
}

// Rebuilds a range of flags from the system bits, then opens shop window 11 only if at least one
// flag in 1-40 counts for the current protagonist. The rebuild must come first because the search
// reads the flags it writes.
void OpenRewardWindow(CCCC* c) {
    CScenarioState* state = CScenarioState::Get();
    const uint32_t hooks = state != nullptr ? state->hooksEnabled : 0;
    // The hooks stay off for the 32 flag writes that follow and get their old value back
    // afterwards, so the temporary clearing does not run them.
    if (state != nullptr) state->hooksEnabled = 0;
    const ScenarioFlagRef f = CScenarioState::GetNamedFlag(1075);
    // Only the group of named flag 1075 is used; the bit numbers below are absolute positions
    // inside that group.
    const int32_t g = f.group;
    for (int32_t bit = 25; bit <= 40; ++bit) CScenarioState::SetFlag(g, bit, 0);
    const bool second = SysNamed(1);
    for (int32_t bit = 25; bit <= 40; ++bit) {
        const int32_t transient = bit - 25;
        // The condition groups as (bit <= 32 || second) ? system bit : false. Flags 25-32
        // therefore follow system bits 0-7 in every case, while 33-40 follow bits 8-15 only when
        // named flag 1 is set and are otherwise left cleared.
        const bool on = bit <= 32 || second ? TestSystemBit(transient) != 0 : false;
        CScenarioState::SetFlag(g, bit, on ? 1 : 0);
    }
    if (state != nullptr && hooks != 0) state->hooksEnabled = hooks;
    const int32_t p = GetCurrentProtagonist();
    const bool shared = SysNamed(2) || SysNamed(4);
    bool found = false;
    // The search goes on past a set flag that does not count. Flag 5 counts only for protagonist 0
    // and flag 20 only for protagonist 2, unless named flag 2 or 4 makes them shared; other set
    // flags count for everyone.
    for (int32_t k = 1; k <= 40 && !found; ++k) {
        if (CScenarioState::TestFlag(g, k, 1) == 0) continue;
        found = shared || (k != 5 && k != 20) || (k == 5 && p == 0) || (k == 20 && p == 2);
    }
    if (found) {
        c->OpenShop(11, 0);
    } else {
        // With nothing to offer no window opens; the old shop result is cleared before the state
        // is set to 3, so no earlier purchase is taken for the answer.
        c->ResetShopResult();
        c->m_shopState = 3;
    }
}

// The free camera takes the talk camera's view: target first, then eye.
void HandTalkViewToFreeCamera(CCCC* c) {
    CMsgCamera* talk = c->GetTalkCamera();
    CCameraBase* free = g_pActionCameraManager != nullptr ? g_pActionCameraManager->FindFreeCamera() : nullptr;
    // Both cameras are needed before anything is written, so the free camera keeps its own view
    // when either is missing.
    if (talk == nullptr || free == nullptr) return;
    free->SetTarget(talk->GetTarget());
    free->SetEye(talk->GetEye());
}

// Both pause requests of the conversation go at once, each through a clear request.
void ReleasePauseRequests(CCCC* c) {
    for (int32_t* request : {&c->pauseRequestA, &c->pauseRequestB}) {
        // Zero means no request is held. Because each field is zeroed after its clear request,
        // running event 33 twice does not push a second clear for the same pause.
        if (*request == 0) continue;
        g_pActionManager->PushClearRequest();
        *request = 0;
    }
}

void ProtagonistNameText(CCCC* c) {
    // An index outside 0-3 gives a null text, which SysSetParamText turns into an empty slot
    // instead of reading past the name table.
    const int32_t p = GetCurrentProtagonist();
    SysSetParamText(c, 0, p >= 0 && p < 4 ? ProtagonistNameTexts[p] : nullptr);
}

void StakeText(CCCC* c) {
    char text[CCCC::kParamTextBytes];
    // The counter holds the stake in units of 10000, so a counter of 25 is formatted as 250000.
    FormatLargeNumber(text, sizeof text, GetCabaikuNamedCounter() * 10000, 0, true);
    SysSetParamText(c, 0, text);
}

// The stage of the stage action is the street (stage 0); false without the stage action.
bool OnStreetStage() {
    // The cast also covers a missing action 7, since a dynamic_cast of null yields null.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    return stage != nullptr && stage->GetStageId() == 0;
}

// Needs both the play timer and the chase; without either the timer is left running. Once both
// exist the timer stops even if the formation has no name or there is no save data, and only the
// record is skipped.
void RecordChaseResult() {
    auto* timer = dynamic_cast<CActionTimer*>(GetActionById(kPlayTimerActionId));
    CActionChase* chase = GetChaseAction();
    if (timer == nullptr || chase == nullptr) return;
    timer->Stop();
    if (const char* name = chase->GetFormationName(); name != nullptr && g_pSaveData != nullptr)
        g_pSaveData->RecordChaseTime(name, timer->m_lastRecorded);
}

// The talk partner's placement payload: its start point (x, y, z, 0) and 16-bit heading.
bool PartnerStartPoint(float point[4], int32_t* heading) {
    Entity* partner = FindTalkEntity(1);
    // A partner that was not placed from a record has no start point, and the callers then do
    // nothing.
    if (partner == nullptr || partner->HasPlacementRecord() == 0) return false;
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(partner, &size);
    // The payload must reach through the two heading bytes before anything is copied, so a short
    // record leaves the outputs untouched.
    if (payload == nullptr || size < kWandererPayloadHeading + 2) return false;
    std::memcpy(point, payload, 12);
    point[3] = 0.0f;
    // The fields are copied with memcpy because the payload is a plain byte block without
    // guaranteed alignment. The heading is read unsigned, so it comes out as 0 to 65535.
    uint16_t h;
    std::memcpy(&h, payload + kWandererPayloadHeading, 2);
    *heading = h;
    return true;
}

// 47-50: a chase start offered at the partner's point, from the partner (49, 50) or judged by the view of
// the free camera toward the player (47, 48); 48 and 50 leave the talk mode.
void OfferChaseStart(int32_t z) {
    float point[4];
    int32_t heading = 0;
    // Without a start point no start is offered and the talk mode stays as it is, for all four
    // events.
    if (!PartnerStartPoint(point, &heading)) return;
    CActionChase* chase = GetChaseAction();
    if (z == 49 || z == 50) {
        if (chase == nullptr) return;
        // Events 49 and 50 do not look at the camera and pass a fixed half turn (0x8000 of a
        // 65536-unit circle) as the angle.
        chase->OfferStart(point, 0x8000, 1);
        if (z == 50) chase->talkMode = 0;
        return;
    }
    CCameraBase* free = g_pActionCameraManager != nullptr ? g_pActionCameraManager->FindFreeCamera() : nullptr;
    Fighter* player = GetPlayerFighter();
    if (free == nullptr || player == nullptr || chase == nullptr) return;
    const float* eye = free->GetEye();
    const float dx = player->m_position.x - eye[0], dz = player->m_position.z - eye[2];
    // The direction from the camera's eye to the player on the ground plane; height plays no part.
    const int32_t view = vqd::math_atan2_angle16(dx, dz);
    const int32_t d = AngleDiff16(view, heading);
    chase->OfferStart(point, d, 1);
    // 8192 units are 45 degrees, so event 48 leaves the talk mode only when the view is turned
    // further than that from the partner's heading. A difference of 12288 (67.5 degrees) leaves
    // it, one of 4096 (22.5 degrees) does not; the start is offered in both cases.
    if (z == 48 && (d < -8192 || d > 8192)) chase->talkMode = 0;
}

// As system event 0, then the partner's controller is told command 10 with a message whose first float is
// the partner's encounter value.
void SignalTalkPartner(CCCC* c) {
    // This runs before the partner is looked up, so it takes effect even when there is no partner
    // to signal.
    SysRunWithA(9, 3);
    Entity* partner = FindTalkEntity(1);
    if (partner == nullptr) return;
    TalkCommandBlock message{};
    const float value = GetEncountParam(*c, c->GetTalkSpeakerId());
    // The block is zeroed first, so everything after the leading float reaches the controller as
    // 0.
    std::memcpy(message.bytes, &value, sizeof value);
    partner->TranslatorCommand(kPartnerSignalCommand, &message);
}

// The lapel grab: the player takes the partner by the lapels when both stand on one level; each plays its
// motion of the motion bank, then the encounter's talk mode becomes 2 (talk event 67).
void PlayLapelGrab() {
    Entity* player = FindTalkEntity(0);
    Entity* partner = FindTalkEntity(1);
    if (player == nullptr || partner == nullptr) return;
    EntityVec4 a, b;
    player->GetPosition(&a);
    partner->GetPosition(&b);
    // A height difference of 0.01 or more cancels the whole grab, including the change of talk
    // mode at the end, because the two motions are played as a matching pair.
    if (std::fabs(a.y - b.y) >= 0.01f) return;
    // A missing talk module or an unknown motion name skips just that side; the other side still
    // plays and the talk mode is still set.
    auto play = [](Entity* who, const char* name) {
        auto* talk = FindEntityModule<TalkModule>(who, kTalkModuleName);
        const int32_t motion = TalkMotionIdByName(name);
        if (talk != nullptr && motion > 0) talk->PlayBankMotion(motion, 0, 1);
    };
    play(player, kLapelGrabPlayerMotion);
    play(partner, kLapelGrabPartnerMotion);
    SysRunWithA(67, 2);
}

// The player takes the talk stance of its kind (the free one while it may converse freely), then enters
// its talk state.
void TakePlayerTalkStance() {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    // The stance is the player's kind row of the human-kind table (its draw knows the kind).
    auto* talk = FindEntityModule<TalkModule>(player, kTalkModuleName);
    // Only the stance depends on the module and the draw. Without them the player still enters the
    // talk state below.
    if (talk != nullptr && player->m_humanDraw != nullptr)
        talk->SetActionSet(GetHumanKindMotionSet(player->m_humanDraw->GetInfoClass(),
                                                 player->IsFreeToConverse() ? 2 : 1));
    player->EnterTalkState(1, 0);
}

// The name the darts card records: the board's rolls end at once, the game is told to show the entry's
// name, and the name entry writes into the entry of the protagonist being played.
void DartsNameEntry() {
    // The rolls are finished even when there is no darts section to write to.
    FinishMoneyBoardRolls(1);
    uint8_t* darts = g_pSaveData != nullptr ? g_pSaveData->Section(kDartsSection) : nullptr;
    if (darts == nullptr) return;
    const uint32_t shown = 1;
    std::memcpy(darts + kDartsNameShownAt, &shown, sizeof shown);
    // The popup gets a pointer into the save section itself, not a temporary buffer, so the typed
    // name lands in the save data directly and the section has to stay in place while the entry is
    // open.
    if (uint8_t* entry = GetDartsEntry(darts, GetCurrentProtagonist()))
        OpenTextInputPopup(CardNamePromptText, "", reinterpret_cast<char*>(entry));
}

void ItemWindowWithTexts(CCCC* c, int32_t number, void (*hook)()) {
    // An open window (of any kind) is returned as it is; the hook is then set on it.
    if (CMsgShopBase* w = c->OpenShop(4, number)) w->onLoaded = hook;
}
}  // namespace

// Fills both arrays in step and returns the number of entries. An outcome is the number of the
// named flag OnHostessChoice sets. Protagonist 0 can get at most four entries and the others
// fewer, so five slots are enough. With protagonist 0 and only flag 254 set, the list is 109, 111,
// 112.
int32_t BuildHostessOptions(const char* texts[5], int32_t outcomes[5]) {
    const int32_t p = GetCurrentProtagonist();
    int32_t n = 0;
    auto add = [&](const char* text, int32_t outcome) {
        texts[n] = text;
        outcomes[n] = outcome;
        ++n;
    };
    if (p == 0 && SysNamed(236)) add(GetCabaikuGirlName(0), 108);
    if (p == 0 && SysNamed(254)) add(GetCabaikuGirlName(1), 109);
    if (p == 3 && SysNamed(272)) add(GetCabaikuGirlName(2), 110);
    // The general entry is dropped once flag 239 or 257 is set for protagonist 0, or 275 for
    // protagonist 3. Protagonists 1 and 2 always get it.
    if (!((p == 0 && (SysNamed(239) || SysNamed(257))) || (p == 3 && SysNamed(275)))) add(SysDbText(1, 106), 111);
    // Added without a condition, so the list is never empty.
    add(SysDbText(1, 107), 112);
    return n;
}

void OnDartsCardChoice(int32_t index, int32_t, void* user) {
    // The choice passes the address of g_LastDartsCardChoice as user, so this is what moves the
    // starting cursor of the next opening. Index 0 is stored too but leaves the history alone,
    // while picking the same card again still clears it.
    if (user != nullptr) *static_cast<int32_t*>(user) = index;
    // Choosing a card starts a new darts history.
    if (index != 0 && g_pSaveData != nullptr)
        if (uint8_t* darts = g_pSaveData->Section(kDartsSection)) ClearDartsHistory(darts);
}

void OnHostessChoice(int32_t index, int32_t, void*) {
    const char* texts[5] = {};
    int32_t outcomes[5] = {};
    // The position of an outcome shifts with the flags, so the index means something only against
    // a freshly built list.
    const int32_t n = BuildHostessOptions(texts, outcomes);
    // An index outside the list sets no flag and does not move the talk on.
    if (index < 0 || index >= n) return;
    CScenarioState::SetNamedFlag(outcomes[index], 1);
    // The flag is set before the talk player is asked to step ahead, so the step already finds the
    // chosen outcome recorded.
    if (CMsgPlay* p = GetCurrentMsgPlay()) p->ProposeRelative(1);
}

// The codes for which RunSystemEvent puts up a selection: the darts cards, the hostess choice and
// selection action 308. A code added here needs its own case there.
int32_t IsDeferredSystemEvent(int32_t z) { return z == 68 || z == 90 || z == 116 ? 1 : 0; }

// Returns 0 only when the action manager or the conversation is missing. Every other path returns
// 1, including unknown codes and events whose target does not exist, so 1 means the code was
// consumed and not that something happened.
int32_t RunSystemEvent(int32_t z) {
    if (g_pActionManager == nullptr) return 0;
    CCCC* c = GetMsgConversation();
    if (c == nullptr) return 0;
    // The unsigned cast rejects negative codes with the same test, since -1 becomes the largest
    // 32-bit value.
    if (uint32_t(z) >= kSystemEventCount) return 1;
    // May be null; the cases that use it test it first.
    CMsgPlay* player = c->talkPlayer;
    switch (z) {
    case 0: SysRunWithA(9, 3); break;
    case 1:
        c->talkHandOver = 1;
        if (CMsgCamera* cam = c->GetTalkCamera()) cam->refreshParticipants = 0;
        break;
    case 2: c->fadeBlock = 1; break;
    case 3: HandTalkViewToFreeCamera(c); break;
    case 4: c->cameraRemoveMode = 1; break;
    case 5: RefreshTalkPathBlock(); break;
    case 6:
    case 7:
        // The flag is written before the refresh, which takes no argument of its own. Event 5 is
        // the same refresh with the flag left as it was.
        c->pathBlockCamera = z == 6 ? 1 : 0;
        RefreshTalkPathBlock();
        break;
    case 8:
        // The player steps back from the partner who pushed him, to stand in front of it again.
        StartWallReturn(dynamic_cast<Human*>(FindTalkEntity(0)), FindTalkEntity(1));
        break;
    case 9:
    case 10:
        if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->bgmHold = z == 9 ? 1 : 0;
        break;
    case 11:
        // Ringing belongs to talk kind 4 alone, while events 12 and 13 accept kinds 4 and 5 and
        // therefore cast to the shared base class.
        if (player != nullptr && c->talkKind == 4)
            if (auto* tel = dynamic_cast<CMsgPlayTel*>(player)) tel->StartRinging();
        break;
    case 12:
    case 13:
        if (player != nullptr && (c->talkKind == 4 || c->talkKind == 5))
            if (auto* tel = dynamic_cast<CMsgPlayTelBase*>(player)) tel->pendingSide = z == 12 ? 1 : 0;
        break;
    case 14:
        // Index 4 lies past the four protagonists (0-3), so this clears the meter of a separate
        // record whoever is being played.
        if (g_pSaveData != nullptr)
            if (CProtagonistRecord* r = g_pSaveData->GetProtagonistRecord(4)) r->ClearMeter();
        break;
    case 15:
        if (CActStalkerManager* stalkers = GetStalkerManager()) stalkers->StartStalking();
        break;
    case 16: c->OpenShop(7, 1); break;
    case 17: c->OpenShop(7, 0); break;
    case 18: c->OpenShop(8, 0); break;
    case 19: c->OpenShop(8, 1); break;
    case 20: c->OpenShop(9, 0); break;
    case 21: c->PayShopMoney(); break;
    case 22: c->OpenEatProduction(0); break;
    case 129: c->OpenEatProduction(1); break;
    case 23: c->ResetShopResult(); break;
    case 24: TakePlayerTalkStance(); break;
    case 25: SignalTalkPartner(c); break;
    case 26: PlayLapelGrab(); break;
    case 27:
    case 28:
    case 29:
        if (auto* encounter = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) {
            if (z == 27) {
                // The reward is granted before counter 9 is emptied. Events 28 and 29 only prepare
                // a reward of their kind and leave the counter alone.
                encounter->GrantReward();
                ZeroNamedCounter(kRewardCounterNamed);
            } else {
                encounter->PrepareRewardForKind(z == 28 ? 2 : 1);  // the reward kind itself: 2 an item, 1 money
            }
        }
        break;
    case 31:
    case 32:
    case 119:
    case 120:
        // All four events act on the running encounter mission and do nothing when there is none.
        if (auto* mission = dynamic_cast<CActionEncountMission*>(GetActionById(kEncountMissionActionId))) {
            if (z == 31) mission->Complete();             // ended by the talk
            else if (z == 32) mission->finishRequest = 1;
            else if (z == 119) mission->Abort();          // the done flag set
            else mission->Unblock();                      // the done flag cleared
        }
        break;
    case 33: ReleasePauseRequests(c); break;
    case 34: ProtagonistNameText(c); break;
    case 36:
        if (GetActionById(kItemExchangeActionId) == nullptr) OpenItemExchangeWindow();
        break;
    case 39:
        // The player is placed at the start of the scenario chosen before (the taxi map's destination).
        if (GetActionById(7) != nullptr && GetActionById(kRandomEncountActionId) != nullptr) {
            // The stalkers' start request below is made even if there is no scenario manager to
            // place the player.
            if (g_pScenarioManager != nullptr) g_pScenarioManager->PlacePlayerStart(MissionGlobals().pendingScenario);
            if (CActStalkerManager* stalkers = GetStalkerManager()) stalkers->startRequest = 1;
        }
        break;
    case 40:
        if (OnStreetStage()) EndStagePartCue();
        break;
    case 41:
        if (OnStreetStage()) ArmStagePartCue();
        break;
    case 44: RecordChaseResult(); break;
    case 47:
    case 48:
    case 49:
    case 50: OfferChaseStart(z); break;
    case 42: SetActionPauseFlags(GetActionById(kPauseManagerId), 0); break;
    case 45:
    case 46:
        if (auto* select = dynamic_cast<CActionChaseSelect*>(GetActionById(kActionChaseSelectId)))
            select->scriptFlag = z == 45 ? 1 : 0;
        break;
    case 93:
    case 94:
        // Event 93 shrinks the shadow scale to a fifth and only event 94 brings it back to 1, so a
        // talk that uses the first needs the second as well.
        if (g_pShadowMap != nullptr) g_pShadowMap->shadowScale = z == 93 ? 0.2f : 1.0f;
        break;
    case 102: StakeText(c); break;
    case 113:
        if (auto* wanderers = GetWandererManager())
            wanderers->crowdBoost = 1;
        break;
    case 118: DecayDiscipleStats(); break;  // the trained disciples' decline
    case 121:
    case 122:
    case 123:
        // The page values are not in event order: 121 gives 2, 122 gives 0 and 123 gives 1.
        if (auto* picture = dynamic_cast<CActionMsgPicture*>(GetActionById(kMsgPictureActionId)))
            picture->SetPageValue(z == 121 ? 2 : z - 122);
        break;
    case 35: SysOpenOnce(kHomeWindowActionId); break;
    // The coin-locker hunt of the bank the player stands at: the underground arcade's below the area's
    // height, the street's otherwise.
    case 37: CreateAction(ChooseCoinLockerBank(kCoinLockerAnyBankId), SysActionOne()); break;
    case 38:
        // The counter is emptied even when the map is already open and SysOpenOnce merely returns
        // it.
        ZeroNamedCounter(kTaxiCounterNamed);
        SysOpenOnce(kTaxiMapActionId);
        break;
    case 43: SysOpenOnce(kOnedariGaugeActionId); break;
    // Screens opened by id; what each screen does once open is its own.
    case 51:
    case 58:
    case 59:
    case 61: OpenArenaRules(z); break;  // the arena rules screen with its content
    // This and the other direct CreateAction cases do not test for an action already open, unlike
    // those that go through SysOpenOnce.
    case 52: CreateAction(135, SysActionOne()); break;
    case 53: CreateAction(132, SysActionOne()); break;
    // The arena start: the match the selection screen set up, its story flags by the tournament kind.
    case 54: StartArenaMatch(); break;
    case 55: CreateAction(134, SysActionOne()); break;
    case 60: CreateAction(196, SysActionOne()); break;
    case 62: CreateAction(133, SysActionOne()); break;
    case 63:
    case 64: OpenArenaAllStarEntry(z == 64 ? 1 : 0); break;  // the all-star entry screen, 64 the tag variant
    case 66: CreateAction(148, SysActionOne()); break;
    case 67: CreateAction(149, SysActionOne()); break;
    case 70: CreateAction(183, SysActionOne()); break;
    case 78:
    case 79:
    case 80:
        // The survival captions a talk can call up, each after its sound.
        if (GetActionById(kSurvivalCaptionActionId) != nullptr && g_pActionManager != nullptr) {
            snd_cue::Play(0x30005, nullptr, 0, 18);
            // The caption numbers do not follow the event numbers: 78 shows 1, 79 shows 3 and 80
            // shows 2.
            g_pActionManager->SendSurvivalCaption(z == 78 ? 1 : (z == 79 ? 3 : 2), 30);
        }
        break;
    case 91: AdvanceMissionExplanation(0); break;
    case 92: FinishMissionExplanation(); break;
    case 98: CreateAction(292, SysActionOne()); break;
    case 100: CreateAction(236, SysActionOne()); break;
    case 101: CreateAction(237, SysActionOne()); break;
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 130:
    case 131:
    case 132:
    case 133:
    case 134:
        // ---- the disciple's card: result form (103-107) or summary form (130-134) of disciple 0-4
        if (auto* card = dynamic_cast<CActionFT_PersonalInfo*>(CreateAction(kFtPersonalInfoActionId, SysActionOne()))) {
            // The disciple is set before the form is prepared. Events 105 and 132 both select
            // disciple 2, the first as a result and the second as a summary.
            card->Setup(z >= 130 ? z - 130 : z - 103);
            if (z >= 130) card->PrepareSummaryMode();
            else card->PrepareResultMode();
        }
        break;
    case 108: CreateAction(306, SysActionOne()); break;
    case 68: DartsCardChoice(c); break;
    // ---- the club-training game: the trainee's name entry and check, her name, the manager's panel
    case 69: DartsNameEntry(); break;
    case 71: CabaikuRequestNameEntry(); break;
    case 72: CabaikuCheckName(); break;
    // The braces are needed because the case declares initialized variables, which later case
    // labels may not jump past.
    case 73: {
        // The record's name field need not end in a terminator.
        char name[cabaiku_block::kNameBytes + 1] = {};
        if (const CabaikuGirlRecord girl = GetCurrentCabaikuGirl(); girl.IsValid())
            std::memcpy(name, girl.Values().Name(), cabaiku_block::kNameBytes);
        // The buffer starts zeroed, so an invalid record and an empty name both lead to the
        // default name.
        SysSetParamText(c, 0, name[0] != '\0' ? name : kDefaultHostess);
        break;
    }
    case 75:
        if (g_pCabaikuManager != nullptr) g_pCabaikuManager->Close();
        break;
    case 76:
        if (g_pCabaikuManager != nullptr) g_pCabaikuManager->ShowNotice(3, nullptr);
        break;
    case 74: {
        const char* name = GetCabaikuFixedName();
        SysSetParamText(c, 0, name != nullptr && name[0] != '\0' ? name : kDefaultRival);
        break;
    }
    case 87:
    case 88:
    case 89: {
        // Events 87, 88 and 89 stand for girls 0, 1 and 2; a missing or empty name falls back to
        // the default.
        const char* name = GetCabaikuGirlName(uint32_t(z - 87));
        SysSetParamText(c, 0, name != nullptr && name[0] != '\0' ? name : kDefaultHostess);
        break;
    }
    case 83: SysOpenOnce(kItemModelWindowActionId, true); break;
    case 84:
        // Copies system bits 23-26 into named flags 1608-1611. Cleared bits are written too, so a
        // flag set earlier is taken back when its system bit is off.
        for (int32_t n = 0; n < 4; ++n) CScenarioState::SetNamedFlag(1608 + n, TestSystemBit(23 + n));
        break;
    // On the street the parameter reads as "here"; on another stage, or without a stage action, it
    // is the first town name.
    case 85: SysSetParamText(c, 0, OnStreetStage() ? kHereText : TownNameTexts[0]); break;
    case 86: SysOpenOnce(kDelusionCtrlActionId, true); break;
    case 90: HostessChoice(c); break;
    case 95: RandomGift(); break;
    case 96: c->OpenShop(10, 0); break;
    case 97: SysOpenOnce(kPointCardActionId, true); break;
    case 109: ItemWindowWithTexts(c, 0x480001, &SetItemUseTexts); break;
    case 135: ItemWindowWithTexts(c, 0x4E0000, &SetItemPlacementTexts); break;
    case 110: OpenRewardWindow(c); break;
    case 111:
        // Replaces the texts of options 0-2 with the names of girls 0-2.
        if (player != nullptr)
            for (int32_t n = 0; n < 3; ++n) player->SetOptionText(n, GetCabaikuGirlName(uint32_t(n)));
        break;
    case 112:
        // The path-group manager's area-wall tests are off until the talk ends.
        if (CActWandererPathGroupManager* groups = GetPathGroupManager()) groups->m_areaWallTestsOff = 1;
        break;
    case 114: CScenarioState::SetNamedFlag(1268, 1); break;
    // Named flag 1723 chooses between two neighbouring texts of row 1: column 127 when set, 126
    // when not.
    case 128: SysSetParamText(c, 0, SysDbText(1, SysNamed(1723) ? 127 : 126)); break;
    case 127: UnlockTrophy(17); break;
    case 115: EvaluateCollection(c); break;
    case 116: SysOpenOnce(kLearnHactSelectActionId); break;
    case 117: RecordCollectionStep(c); break;
    // Events 125 and 126 form a pair: the story flag suspended here is brought back by the second.
    case 125: c->SuspendStoryFlag(); break;
    case 126: c->RestoreStoryFlag(); break;
    case 136: SysOpenOnce(kPlaygoPopupActionId); break;
    // Codes within the range that have no case, such as 30, end here and still count as handled.
    default: break;
    }
    return 1;
}
