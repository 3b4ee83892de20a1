/*
 * Runs a fishing game as a numbered phase machine and owns the objects it needs: camera, input
 * listener, tackle, fish control, layout and sound streams. Each update calls the handler of the
 * current phase, then moves the rod and line if the phase is one spent at the water. Drawing uses
 * a parallel table indexed by the same phase number, plus a replaceable overlay function for
 * message texts. The free functions are null-tolerant bridges to the save record, the talk system
 * and the item window. The constructor takes hold of the camera, the input and the scenario flags,
 * and the destructor reports the catch and gives them back.
 */
#include "src/minigame/27Fishing/fishing_manager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/action/listed_entity_managers.h"
#include "src/file/file_item.h"
#include "src/input_device_manager.h"
#include "src/minigame/27Fishing/fishing_camera.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/bc_sea_trail.h"
#include "src/minigame/27Fishing/fishing_layout.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_rod.h"
#include "src/minigame/27Fishing/fishing_tables.h"
#include "src/minigame/27Fishing/mini27_fishing.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/msg_shop.h"
#include "src/msg/scenario_state.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/ptc/ptc_manager.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {

constexpr uint32_t kFishingListenerSlot = 0;
constexpr uint32_t kFishingListenerRow = 7;
constexpr int32_t kMessageWindowId = 75;
constexpr int32_t kFishingStageActionId = 7;
constexpr int32_t kModelWindowId = 214;
constexpr int32_t kItemGetWindowId = 162;
constexpr int32_t kFishingTalkList = 2;
constexpr uint16_t kFishingRodMeshId = 500;
constexpr uint16_t kFishingLineMeshId = 501;
// The listener reads every button; the eight low bits are its axis claims (both sticks and the four others).
constexpr uint32_t kFishingListenerAxes = 0xFF;

// Indexed by fish kind, so the order is fixed: the same index selects the row in the saved record.
// Index 12 is the attaché case whose content the treasure message announces.
constexpr const char* kFishingKindNames[kFishingKindCount] = {
    "シーラカンス", "カジキ", "マグロ", "イカ", "カレイ", "真鯛", "オニカサゴ", "カワハギ", "車エビ",
    "アナゴ", "ハゼ", "ドラム缶", "アタッシュケース", "傘", "ホオジロザメ", "イトウ", "リュウグウノツカイ", "タカアシガニ",
};
constexpr const char* kFishingModels[4] = {"c_am_hodan", "c_am_torigai", "c_am_sekimon", "c_am_minegawa_185"};

constexpr const char* kFishingRequest1Done = "ONEDARI012_fish1_終了";
constexpr const char* kFishingRequest2Done = "ONEDARI013_fish2_終了";

// A request counts as open while its start flag is set and its named completion flag is not;
// finishing it therefore closes it without clearing the start flag.
bool FishingRequestOpen(int32_t flag, const char* doneName) {
    return CScenarioState::TestNamedFlag(flag, 1) != 0 && CScenarioState::IsFlagSetByName(doneName) == 0;
}

// Null without save data. The accessors below build on that: reads then give 0 and writes are
// dropped, so callers need no check of their own.
uint8_t* FishingRecordBytes() { return g_pSaveData != nullptr ? g_pSaveData->Record() : nullptr; }

}  // namespace

// ---- the game data's fishing record
namespace fishing_record {

// The record is a plain byte block, so wider values are copied with memcpy instead of being read
// through a cast pointer, which would depend on alignment.
uint32_t CaughtMask() {
    const uint8_t* r = FishingRecordBytes();
    uint32_t v = 0;
    if (r != nullptr) std::memcpy(&v, r + kCaughtMaskAt, 4);
    return v;
}

void SetCaughtMask(uint32_t mask) {
    if (uint8_t* r = FishingRecordBytes()) std::memcpy(r + kCaughtMaskAt, &mask, 4);
}

// Each kind has four bytes in the record: the size in the first two, the catcher in the last two.
// Kind 3 has its size at kKindRecordAt + 12 and its catcher at + 14. A kind out of range reads as
// 0, the same as an empty entry.
uint16_t BestSize(int32_t kind) {
    const uint8_t* r = FishingRecordBytes();
    uint16_t v = 0;
    if (r != nullptr && kind >= 0 && kind < int32_t(kFishingKindCount)) std::memcpy(&v, r + kKindRecordAt + 4 * kind, 2);
    return v;
}

uint16_t Catcher(int32_t kind) {
    const uint8_t* r = FishingRecordBytes();
    uint16_t v = 0;
    if (r != nullptr && kind >= 0 && kind < int32_t(kFishingKindCount)) std::memcpy(&v, r + kKindRecordAt + 4 * kind + 2, 2);
    return v;
}

// Overwrites size and catcher together without comparing with the stored size; deciding whether
// the catch is a record is up to the caller.
void SetKindRecord(int32_t kind, uint16_t size, uint16_t catcher) {
    uint8_t* r = FishingRecordBytes();
    if (r == nullptr || kind < 0 || kind >= int32_t(kFishingKindCount)) return;
    std::memcpy(r + kKindRecordAt + 4 * kind, &size, 2);
    std::memcpy(r + kKindRecordAt + 4 * kind + 2, &catcher, 2);
}

uint8_t CastCounter() {
    const uint8_t* r = FishingRecordBytes();
    return r != nullptr ? r[kCastCounterAt] : 0;
}

void SetCastCounter(uint8_t value) {
    if (uint8_t* r = FishingRecordBytes()) r[kCastCounterAt] = value;
}

}  // namespace fishing_record

// Protagonists 1 and 2 swap places as fishing characters (1 gives 2, 2 gives 1), 3 stays 3, and
// every other value falls to character 0.
int32_t FishingCharacterOfProtagonist(int32_t protagonist) {
    switch (protagonist) {
        case 1: return 2;
        case 2: return 1;
        case 3: return 3;
        default: return 0;
    }
}

// An index out of range falls back to the first model, so the result is never null.
const char* FishingCharacterModel(int32_t character) {
    return character >= 0 && character < 4 ? kFishingModels[character] : kFishingModels[0];
}

// An index out of range gives an empty string rather than null, because the result goes straight
// into a %s of the catch text.
const char* FishingKindName(int32_t kind) {
    return kind >= 0 && kind < int32_t(kFishingKindCount) ? kFishingKindNames[kind] : "";
}

// ---- talks
bool FishingTalkSystemPresent() { return GetCCCC() != nullptr; }

bool FishingTalkerPresent(int32_t talkId) { return GetCCCC() != nullptr && FindTalkEntity(talkId) != nullptr; }

namespace {

// With the stage's talks built, the speaker's talks are those of his placement record, and they stay so
// until the stage changes: an entry he does not have is a talk that never comes.
bool FishingTalkEntryMissing(CCCC& talk, int32_t talkId, int32_t entry) {
    // While the talk database is absent or marked dirty nothing can be said about the entry, so it
    // is not reported missing and the caller goes on to its other checks.
    if (talk.talkDb == nullptr || talk.talkDbDirty != 0) return false;
    const WandererTalkEntry* record = FindTalkEntryById(talk.talkDb, uint32_t(talkId));
    if (record == nullptr) return true;
    const SMsgEntry* first = record->image != nullptr ? record->image->Message(0) : nullptr;
    // Entries count from 0: with a talkCount of 3, entries 0 to 2 exist and 3 is missing. A record
    // without an image or a first message has no talks at all.
    return first == nullptr || entry < 0 || entry >= int32_t(first->talkCount);
}

}  // namespace

// Gives one of three answers: not yet (ask again next frame), missing (go on without the talk) or
// asked (the request was handed over). A caller that treats missing like not yet would wait
// forever, since the speaker's talks stay the same until the stage changes.
int32_t RequestFishingTalk(int32_t talkId, int32_t entry) {
    CCCC* talk = GetCCCC();
    if (talk == nullptr) return kFishingTalkNotYet;
    // With the stage's talks loaded and the speaker at the spot, a request the talk system cannot open yet
    // (the game's mission still switching in, a talk's cool-down, the speaker not yet among the stage's
    // present people) would be dropped, and the phase would wait for a talk that never comes: the phase asks
    // again the next frame instead. A talk the speaker does not have at all is passed over.
    if (talk->talkDbReady != 0 && FindTalkEntity(talkId) != nullptr) {
        if (FishingTalkEntryMissing(*talk, talkId, entry)) {
            vqd::debug_print("fishing: speaker %08X has no talk %d; the game goes on without it\n", uint32_t(talkId),
                             entry);
            return kFishingTalkMissing;
        }
        // The entry is tested for existence first, so a refusal here is taken as temporary and
        // answered with a retry.
        if (!talk->CanStartTalk() || !talk->HasTalk(talkId, uint16_t(entry), kFishingTalkList, talkId))
            return kFishingTalkNotYet;
    }
    // Also reached when the stage's talks are not ready or the speaker is not found; the request
    // is then made without the checks above and still reported as asked.
    talk->RequestTalk(talkId, static_cast<uint16_t>(entry), kFishingTalkList, talkId, 1);
    return kFishingTalkAsked;
}

bool FishingTalkRunning() {
    const CCCC* talk = GetCCCC();
    return talk != nullptr && talk->IsTalkBusy();
}

// Without a talk system the answer is -1.
int32_t FishingLastChoice() {
    const CCCC* talk = GetCCCC();
    return talk != nullptr ? talk->choiceResult : -1;
}

CMsgShopBase* FishingItemWindow() {
    CCCC* talk = GetCCCC();
    return talk != nullptr ? talk->shopWindow : nullptr;
}

// The rows are tested before the cursor is asked for its row, as the window can exist without any.
// -1 stands for no item under the cursor.
int32_t FishingItemWindowCursorItem() {
    CMsgShopBase* window = FishingItemWindow();
    const ShopRow* row = window != nullptr && window->rows != nullptr ? window->CursorRow() : nullptr;
    return row != nullptr ? int32_t(row->itemId) : -1;
}

int32_t FishingItemChoiceConfirmed() {
    // A transaction of the item window (the yes of its question) is what leaves the talk's shop state at 1.
    const CCCC* talk = GetCCCC();
    return talk != nullptr && talk->m_shopState == 1 ? 1 : 0;
}

// ---- tackle
CFishingTackle::CFishingTackle() {
    // The rod and the line are meshes of the fishing spot's area, not models of their own.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kFishingStageActionId));
    // The area current at construction is the one searched; the tackle keeps the meshes found here
    // and does not look them up again.
    stage::CStageArea* area = stage != nullptr ? stage->streaming.currentArea : nullptr;
    rodMesh = FindStageMeshById(stage, kFishingRodMeshId, area);
    lineMesh = FindStageMeshById(stage, kFishingLineMeshId, area);
    rod = new (std::nothrow) CFishingRod(rodMesh);
    line = new (std::nothrow) CFishingLine(lineMesh);
    // Either allocation may have failed. The cross links are set only when both objects exist, and
    // the manager's constructor checks both pointers and marks the game as failed if one is null.
    if (rod != nullptr && line != nullptr) {
        // The two read each other every frame: the line pins to the rod tip, the rod follows the line.
        rod->line = line;
        line->rod = rod;
    }
}

CFishingTackle::~CFishingTackle() {
    delete line;
    delete rod;
}

void CFishingTackle::Setup() {
    if (rod != nullptr) rod->UpdateMatrices();
    if (line != nullptr) line->Bind();
    state = kFishingTackleReady;
}

// Brings the tackle back to the ready state between casts. The rod and line objects are kept, only
// their state is reset, so the links between them and their meshes stay valid.
void CFishingTackle::ResetForCast() {
    if (rod != nullptr) rod->Reset();
    if (line != nullptr) line->Reset();
    state = kFishingTackleReady;
    lineActive = 0;
    tension = 0.0f;
}

// One frame of the tackle. The order matters: both bodies are integrated first, then input, reel
// and fish pull act on them, then the rod is bent and its frames rebuilt, and the line is relaxed
// last. The comparisons with < and > rely on the numeric order of the state constants, so a new
// state must be inserted with care.
void CFishingTackle::Update(CSIXAXISListener* listener) {
    if (rod == nullptr || line == nullptr) return;
    if (state == kFishingTackleBite || state == kFishingTackleFight) line->PullTaut();
    rod->Integrate();
    line->Integrate();
    // The state moves on before the input test below, so the rod already takes input in the frame
    // in which it becomes ready to cast.
    if (state == kFishingTackleReady && rod->IsCastReady()) state = kFishingTackleAiming;
    if (state == kFishingTackleAiming || state > kFishingTackleCasting) rod->UpdateInput(listener, state);
    if (state > kFishingTackleCasting) line->UpdateReel(listener, state);
    line->ApplyFishPull();
    rod->Bend(tension);
    rod->UpdateFrames();
    // The choice is made on the state before the cast transition below: from the fight onwards the
    // reeling variant is used, before it the plain one.
    if (state < kFishingTackleFight)
        line->Relax();
    else
        line->RelaxReeling();
    if (state == kFishingTackleCasting) {
        // In the frame the cast ends the state becomes lure-out, yet UpdateCast still runs once
        // more. UpdateReel tested the state earlier, so reeling starts only with the next frame.
        if (rod->IsCastDone()) state = kFishingTackleLureOut;
        line->UpdateCast(castPower);
    }
    line->CheckStraight();
}

void CFishingTackle::Draw(int32_t pass) {
    if (line != nullptr) line->Draw(pass);
    if (rod != nullptr) rod->Draw(pass);
}

// ---- the manager
CFishingManager::CFishingManager() {
    // Balanced by the PushClearRequest at the end of the destructor.
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    ++g_EntityChangeCounter;

    // The category applies to allocations until the matching pop, so only the camera is made under
    // it.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* made = new CFishingCamera;
    vqd::heap_pop_category();
    made->SetFlags(made->GetFlags() | kEntityFlagActive);
    made->SetNameAndRegister("CFishingCamera");
    camera = made;
    if (g_pActionCameraManager != nullptr) {
        const uint32_t added = g_pActionCameraManager->AddCamera(made);
        // On failure cameraId is left as it was, and the destructor reads a negative id as a
        // camera that the camera manager does not own.
        if (added != kCameraIdFailure) {
            cameraId = int32_t(added);
            g_pActionCameraManager->SetCurrentCamera(cameraId, 1);
        }
    }

    listener = new (std::nothrow) CSIXAXISListener("CFishingManager::CFishingManager");
    if (listener != nullptr) {
        // -1 sets every bit of the button claim.
        listener->m_claim.buttons = -1;
        listener->m_claim.axes = kFishingListenerAxes;
    }
    tackle = new (std::nothrow) CFishingTackle;
    fishCtrl = new (std::nothrow) CFishingFishCtrl;
    layout = new (std::nothrow) CFishingLayout;
    if (listener != nullptr) CActInputDeviceManager::AttachListener(kFishingListenerSlot, listener, kFishingListenerRow);
    // The nothrow allocations are judged together here; construction carries on and only records
    // the failure, which is why the code after this line still tests its pointers.
    if (tackle == nullptr || tackle->rod == nullptr || tackle->line == nullptr || fishCtrl == nullptr || layout == nullptr)
        failed = 1;

    const int32_t timeOfDay = g_GameTimeOfDay;
    // Times of day 0, 1 and 2 each have their own harbour ambience; any other value leaves the
    // spot with the sea sound alone.
    const char* ambience = timeOfDay == 0   ? "data/sound/stream/amb_futou_yoru.aix"
                           : timeOfDay == 1 ? "data/sound/stream/amb_futou_hiru.aix"
                           : timeOfDay == 2 ? "data/sound/stream/amb_futou_yu.aix"
                                            : nullptr;
    // Both streams run silent while the game loads and fade in once it is ready, so that the spot is not
    // heard at full strength before it is shown.
    if (ambience != nullptr) ambienceStream = snd_stream::PlayAixFade(ambience, 0, 0, 1, 0, 0, 0);
    seaStream = snd_stream::PlayAdxFade("data/sound/stream/amb_sea.adx", 0, 0, 0, 0);
    biteCue = 0;
    // Renumbers the time of day for the fish: 0 stays 0, 2 becomes 1, and 1 or any other value
    // becomes 2.
    if (fishCtrl != nullptr) fishCtrl->timeBand = timeOfDay == 0 ? 0 : timeOfDay == 2 ? 1 : 2;
    biteEffect.reset(nullptr);

    // Notes which requests were open at the start. ReportRequests does not use these notes but
    // tests the flags afresh when the game ends.
    request1Pending = FishingRequestOpen(1369, kFishingRequest1Done) ? 1 : 0;
    request2Pending = FishingRequestOpen(1370, kFishingRequest2Done) ? 1 : 0;

    CScenarioState::SetNamedFlag(586, 1);
    // Flag 1575 is held at 0 for as long as the manager lives; the destructor sets it to 1.
    CScenarioState::SetNamedFlag(1575, 0);
    tutorialPending = CScenarioState::TestNamedFlag(618, 0) != 0 ? 1 : 0;

    if (const auto* stage = dynamic_cast<CActionStage*>(GetActionById(kFishingStageActionId))) stageKind = stage->GetStageId();
    // This one stage has its own speakers, so the talk ids set beforehand are replaced. If the
    // stage action is not found, stageKind and the ids keep their earlier values.
    if (stageKind == kFishingStageKind) {
        baitTalkId = 0x17C002F;
        fishingTalkId = 0x17C0030;
    }
    if (camera != nullptr) camera->stageKind = stageKind;
}

// Catches are counted from the top bit down: 31 - 17 tests bit 14 (0x4000) for kind 17, and 31 - 1
// tests bit 30 for kind 1. For an open request flag 1393 is set when the bit is there, 1394 when
// it is not.
void CFishingManager::ReportRequests(uint32_t caught) {
    if (FishingRequestOpen(1369, kFishingRequest1Done))
        CScenarioState::SetNamedFlag((caught & (1u << (31 - 17))) != 0 ? 1393 : 1394, 1);
    if (FishingRequestOpen(1370, kFishingRequest2Done))
        CScenarioState::SetNamedFlag((caught & (1u << (31 - 1))) != 0 ? 1393 : 1394, 1);
}

CFishingManager::~CFishingManager() {
    ReportRequests(kindsCaught);
    CScenarioState::SetNamedFlag(1575, 1);
    // The splash has to be killed while the handle still points to it; after the reset there would
    // be nothing left to hand to the particle manager.
    if (CPtcInstance* splash = biteEffect.get()) {
        if (CActionPtcMan* particles = GetPtcManager()) particles->Kill(splash);
    }
    biteEffect.reset(nullptr);
    constexpr uint32_t kSheets[6] = {1, 713, 151, 1347, 1370, 1348};
    for (uint32_t i = 0; i < 6; ++i) {
        // Bit i of the mask belongs to kSheets[i], so only sheets this game requested are
        // released. A mask of 0x5 releases sheets 1 and 151. The order of the array must match the
        // code that sets the bits.
        if ((sheetsRequested & (1u << i)) != 0) snd_cue::ReleaseSheet(kSheets[i], 0, 0);
    }
    snd_stream::Stop(hitStream, 0);
    snd_stream::Stop(seaStream, 0);
    snd_stream::Stop(ambienceStream, 0);
    // Exactly one side frees the camera: the camera manager if it took it in, otherwise this
    // destructor. Deleting it in both cases would free it twice.
    if (g_pActionCameraManager != nullptr && cameraId >= 0) {
        // The camera manager deletes the camera when it runs the request.
        g_pActionCameraManager->RequestRemove(cameraId, 0, 0);
    } else {
        delete camera;
    }
    camera = nullptr;
    if (auto* message = dynamic_cast<CActionMessage*>(GetActionById(kMessageWindowId))) message->Control(1);
    if (CActionBase* model = GetActionById(kModelWindowId)) model->DestroyNow();
    if (CActionBase* itemGet = GetActionById(kItemGetWindowId)) itemGet->DestroyNow();
    delete wakeTrail;
    wakeTrail = nullptr;
    delete fishTable;
    delete treasureTable;
    delete layout;
    delete fishCtrl;
    delete tackle;
    if (listener != nullptr) {
        // Detached before it is freed, so that the input manager is not left with a pointer to a
        // dead listener.
        CActInputDeviceManager::DetachListener(listener);
        delete listener;
    }
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    biteEffect.reset(nullptr);
}

// Null when the fishing action is not running or the action under that id is of another type, as
// the dynamic_cast yields null in both cases.
CFishingManager* GetFishingManager() {
    auto* game = dynamic_cast<CActionMini27Fishing*>(GetActionById(kFishingActionId));
    return game != nullptr ? game->GetManager() : nullptr;
}

// Gives four zeros when there is no tackle, line or end node; a caller cannot tell this from a
// lure at the origin.
void CFishingManager::LurePosition(float out[4]) const {
    const CFishingRopeNode* end = tackle != nullptr && tackle->line != nullptr ? tackle->line->endNode : nullptr;
    for (int i = 0; i < 4; ++i) out[i] = end != nullptr ? end->position[i] : 0.0f;
}

// Keeps one step of history. Setting the phase that is already current makes previousPhase equal
// to phase and loses the one before.
void CFishingManager::SetPhase(int32_t next) {
    previousPhase = phase;
    phase = next;
}

namespace {

// The numbers are positions in the phase table below: Ready, WaitRod, Aim, LureOut, Fight and
// Missed. Inserting a phase into the table shifts them, so this list has to be changed with it.
bool FishingWaterPhase(int32_t phase) {
    return phase == 15 || phase == 16 || phase == 17 || phase == 20 || phase == 22 || phase == 27;
}

// Both tables go through the interface, so the phase and the phase draw of the current phase are the
// object's own.
using FishingPhaseFn = void (CFishingManagerBase::*)();
// Builds both tables from one list of names, so a phase and its draw share an index: the prefix
// Phase gives PhaseInit at 0, DrawPhase gives DrawPhaseInit there. The order is the phase
// numbering. More names than kFishingPhaseCount would not compile, while fewer would leave null
// entries at the end.
#define FISHING_PHASE_TABLE(prefix)                                                                            \
    {                                                                                                          \
        &CFishingManagerBase::prefix##Init, &CFishingManagerBase::prefix##LoadTables,                          \
            &CFishingManagerBase::prefix##WaitTables, &CFishingManagerBase::prefix##LoadSounds,                \
            &CFishingManagerBase::prefix##WaitResources, &CFishingManagerBase::prefix##RulesTalk,              \
            &CFishingManagerBase::prefix##WaitRulesTalk, &CFishingManagerBase::prefix##GreetingTalk,           \
            &CFishingManagerBase::prefix##GreetingCue, &CFishingManagerBase::prefix##WaitGreeting,             \
            &CFishingManagerBase::prefix##MenuTalk, &CFishingManagerBase::prefix##MenuChoice,                  \
            &CFishingManagerBase::prefix##BaitTalk, &CFishingManagerBase::prefix##ChooseBait,                  \
            &CFishingManagerBase::prefix##Tutorial, &CFishingManagerBase::prefix##Ready,                       \
            &CFishingManagerBase::prefix##WaitRod, &CFishingManagerBase::prefix##Aim,                          \
            &CFishingManagerBase::prefix##HideHud, &CFishingManagerBase::prefix##CastScene,                    \
            &CFishingManagerBase::prefix##LureOut, &CFishingManagerBase::prefix##Strike,                       \
            &CFishingManagerBase::prefix##Fight, &CFishingManagerBase::prefix##LandScene,                      \
            &CFishingManagerBase::prefix##ShowCatch, &CFishingManagerBase::prefix##AfterCatch,                 \
            &CFishingManagerBase::prefix##TreasureGet, &CFishingManagerBase::prefix##Missed,                   \
            &CFishingManagerBase::prefix##EndTalk,                                                             \
    }
constexpr FishingPhaseFn kFishingPhases[kFishingPhaseCount] = FISHING_PHASE_TABLE(Phase);
constexpr FishingPhaseFn kFishingPhaseDraws[kFishingPhaseCount] = FISHING_PHASE_TABLE(DrawPhase);
#undef FISHING_PHASE_TABLE

}  // namespace

void CFishingManager::Update() {
    if (layoutTick != 0 && layout != nullptr) layout->ObeyPauseOnBand();
    if (phase >= 0 && phase < kFishingPhaseCount) (this->*kFishingPhases[phase])();
    // Tested after the handler has run, so a phase set by the handler counts at once: going from
    // 19 to 20 moves the tackle in the same frame. tackleOverride keeps it moving in other phases,
    // but Draw does not look at it.
    if ((FishingWaterPhase(phase) || tackleOverride != 0) && tackle != nullptr) tackle->Update(listener);
}

void CFishingManager::Draw(int32_t pass) {
    if (phase >= 0 && phase < kFishingPhaseCount) (this->*kFishingPhaseDraws[phase])();
    // Pass 22 is kept for the overlay; the tackle is drawn in the other passes and only in water
    // phases. The phase draw and the prompt run on every call, whatever the pass.
    if (pass == 22) {
        if (overlay != nullptr) overlay(*this);
    } else if (FishingWaterPhase(phase) && tackle != nullptr) {
        tackle->Draw(pass);
    }
    if (layout != nullptr) layout->DrawPrompt();
}

// ---- overlays
void CFishingManager::DrawNothing(CFishingManager&) {}

// Closes the window once and then installs DrawNothing in its own place. If no window is open it
// returns early and stays installed.
void CFishingManager::DrawCloseMessage(CFishingManager& m) {
    auto* message = dynamic_cast<CActionMessage*>(GetActionById(kMessageWindowId));
    if (message == nullptr || m.messageOpen == 0) return;
    message->Control(1);
    message->Control(5);
    m.messageOpen = 0;
    m.overlay = &CFishingManager::DrawNothing;
}

namespace {

// The shared font set up for a text in the message window.
bool FishingSetupMessageFont(CActionMessage& message) {
    if (g_pFont == nullptr) return false;
    float x = 0.0f, y = 0.0f, width = 0.0f, ratio = 0.0f;
    message.GetSubTextArea(&x, &y, &width, &ratio);
    g_pFont->ResetDrawState();
    g_pFont->SetSize(28);
    g_pFont->m_colour = 0xFFFFFFFFu;
    // The text fades with the window: a ratio of 0.5 gives an alpha of 127, as the fraction is cut
    // off.
    g_pFont->m_alpha = int32_t(255.0f * ratio);
    g_pFont->m_x = int32_t(x);
    g_pFont->m_y = int32_t(y);
    g_pFont->m_align = 0x12;
    const uint16_t order = message.GetTextPriority();
    // A text priority of 0 is taken as none set and replaced by 0xB000.
    g_pFont->m_z = float(order != 0 ? order : 0xB000);
    return true;
}

// Uses the shared font without a check, so FishingSetupMessageFont must have returned true first.
// The text goes through %s so that a percent sign in it is not read as a format.
void FishingPrintMessage(const char* text) {
    if (GetLanguageIndex() == 3) {
        char wrapped[CFont::kTextCapacity] = {};
        g_pFont->WordWrap(wrapped, text, 1080);
        g_pFont->Printf("%s", wrapped);
    } else {
        g_pFont->Printf("%s", text);
    }
}

}  // namespace

// The colour tags are part of the text and count towards size; snprintf cuts a longer text off but
// still terminates it. Without a fish control the text falls back to kind 0 and 0 cm.
void CFishingManager::FormatCatchText(char* out, uint32_t size) const {
    const int32_t kind = fishCtrl != nullptr ? fishCtrl->chosen : 0;
    const int32_t cm = fishCtrl != nullptr ? fishCtrl->CatchSize() : 0;
    if (newRecord != 0)
        std::snprintf(out, size, "「<Color:8>%s <Color:Default>%dcm」を釣り上げた！\n<Color:5>自己新記録更新！",
                      FishingKindName(kind), cm);
    else
        std::snprintf(out, size, "「<Color:8>%s <Color:Default>%dcm」を釣り上げた！", FishingKindName(kind), cm);
}

void CFishingManager::DrawCatchMessage(CFishingManager& m) {
    auto* message = dynamic_cast<CActionMessage*>(GetActionById(kMessageWindowId));
    if (message == nullptr) return;
    // The first call only opens the window and marks it open; the text is drawn from the next call
    // on.
    if (m.messageOpen == 0) {
        message->Control(0);
        message->Control(4);
        m.messageOpen = 1;
        return;
    }
    if (!FishingSetupMessageFont(*message)) return;
    char text[CFont::kTextCapacity] = {};
    m.FormatCatchText(text, sizeof text);
    FishingPrintMessage(text);
}

void CFishingManager::DrawTreasureMessage(CFishingManager& m) {
    auto* message = dynamic_cast<CActionMessage*>(GetActionById(kMessageWindowId));
    // Unlike the catch message this one never opens the window itself, so it shows nothing unless
    // messageOpen is already set.
    if (message == nullptr || m.messageOpen == 0) return;
    if (!FishingSetupMessageFont(*message)) return;
    const char* name = g_pFileItem != nullptr ? g_pFileItem->GetText(1, uint32_t(m.treasureItem)) : nullptr;
    char text[CFont::kTextCapacity] = {};
    std::snprintf(text, sizeof text, "アタッシュケースの中には「<Color:8>%s<Color:Default>」が入っていた！",
                  name != nullptr ? name : "");
    FishingPrintMessage(text);
}

// Despite its name it returns nothing but writes the texts into the window, so it has an effect
// only once the talk has its item window.
void CFishingManager::GetBaitWindowText() {
    // The item window of the running talk: its "nothing to give" and question texts speak of bait.
    CMsgShopBase* window = FishingItemWindow();
    if (window == nullptr) return;
    window->SetHeaderText(4, "（使えそうなエサを持っていないな……。\n　どこかで調達してから出直そう。）");
    window->SetHeaderText(6, "このアイテムをエサとして使用しますか？");
}

// Null while the treasure table has not been created.
const FishingTreasureRow* CFishingManager::GetTreasureRow(uint32_t n) const {
    return treasureTable != nullptr ? treasureTable->Row(n) : nullptr;
}
