#include "src/msg/ccc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/action/action_crowd_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/entity/entity_management_method.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/file/file_archive.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/file_ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_eat.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_state.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/stage_placement.h"

const CCCCChildEntry kCCCCChildTable[kCCCCChildCount] = {
    {112, 1, 0}, {3, 1, 0},   {32, 1, 1},  {28, 1, 0},  {29, 1, 0},  {30, 1, 0},  {31, 1, 1},
    {35, 1, 1},  {159, 1, 1}, {160, 1, 1}, {174, 1, 1}, {161, 1, 1}, {166, 1, 1}, {167, 1, 1},
    {119, 1, 1}, {34, 1, 1},  {213, 1, 1}, {40, 1, 1},  {120, 1, 1}};

namespace {
namespace ccc_core {
// The draw node of the conversation action: drawing goes through the base's call to the action's Draw.
class CDrawCCC final : public CDrawBase {
public:
    explicit CDrawCCC(CActionBase* owner) : CDrawBase(owner, nullptr, 0x400000, 1) {}
};
}  // namespace ccc_core
}  // namespace

CCCC* GetCCCC() { return dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); }

// Calls slot 35 (apply pending changes) or 36 (apply removals) of a child entity manager.
void CallChildManagerSlot(int32_t actionId, int32_t slot, int32_t reset) {
    auto* manager = dynamic_cast<EntityManagementMethod*>(GetActionById(actionId));
    if (manager == nullptr) return;
    // The managers work on the placement set: it takes the database's moves first and gives back theirs.
    CCCC* talk = GetCCCC();
    if (talk != nullptr) SyncStagePlacement(*talk);
    if (slot == 35) manager->SyncAll(reset);
    else manager->SyncDeletions(reset);
    if (talk != nullptr) SyncStagePlacement(*talk);
}

// Calls slot 34 (bring one entity id in line with the placement) of an entity manager.
void CallChildManagerSlotById(int32_t actionId, int32_t id, int32_t flag) {
    auto* manager = dynamic_cast<EntityManagementMethod*>(GetActionById(actionId));
    if (manager == nullptr) return;
    CCCC* talk = GetCCCC();
    if (talk != nullptr) SyncStagePlacement(*talk);
    manager->SyncById(uint32_t(id), flag);
    if (talk != nullptr) SyncStagePlacement(*talk);
}

CCCC::CCCC(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_modeMask |= kCCCCActionFlags;
    char path[vqd::kPathChars], mount[vqd::kPathChars];
    const char* lang = GetLanguageSuffix();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    std::snprintf(path, sizeof path, "data/wdr_par%s/common.par", lang);
    std::snprintf(mount, sizeof mount, "data/wdr%s/common", lang);
    commonPack = new (std::nothrow) CFileArchiveBase(path, vqd::eHEAP_CATEGORY_MSG, mount, kFileLoadAllocFlagged);
    std::snprintf(path, sizeof path, "data/wdr_par%s/wdr.par", lang);
    std::snprintf(mount, sizeof mount, "data/wdr%s", lang);
    wdrPack = new (std::nothrow) CFileArchiveHead(path, vqd::eHEAP_CATEGORY_MSG, mount, kFileLoadAllocFlagged);
    std::snprintf(path, sizeof path, "data/wdr%s/common/pac_encount.bin", lang);
    encountFile = new (std::nothrow) CFileCCCEncount(path, this);
    std::snprintf(path, sizeof path, "data/wdr%s/common/trouble_encount.bin", lang);
    troubleFile = new (std::nothrow) CFileCCCTroubleEncount(path, this);
    std::snprintf(path, sizeof path, "data/wdr%s/common/ai_popup.bin", lang);
    popupFile = new (std::nothrow) CFileCCCPopup(path, this);
    std::snprintf(path, sizeof path, "data/wdr%s/common/dispose_string.bin", lang);
    disposeStringFile = new (std::nothrow) CFileCCCDisposeString(path, this);
    eatCompletionFile = new (std::nothrow) CFileCCCFoodsComp("data/pause/complete_shopeat.bin", this);
    armsCompletionFile = new (std::nothrow) CFileCCCArmsShopComp("data/pause/complete_armsshop.bin", this);
    // The restaurant and bar windows start this system's eating and drinking scenes.
    InstallShopEatingScenes();
    vqd::heap_pop_category();
    ResetTalkState();
    COwnedSIXAXISListener::Attach(&padListener, 0, 7);
    if (AIChipPool::Capacity() == 0) {
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        ownsChipPool = 1;
    }
    // The id array holds one action per id: an action of the table that already lives is left as it is.
    if (s_createChildManagers && GetActionById(kCCCCFirstChildAction) == nullptr) CreateAction(kCCCCFirstChildAction, this);
    for (const CCCCChildEntry& e : kCCCCChildTable) {
        if (!s_createChildManagers || GetActionById(e.actionId) != nullptr) continue;
        CActionBase* child = CreateAction(e.actionId, this);
        if (child != nullptr && e.suspend != 0) child->SetSuspended(1, 0);
    }
}

CCCC::~CCCC() {
    ReleaseServices();
    CloseShop();
    KeepShopFile(nullptr);
    TearDownTalk();
    FreeTalkDb();
    delete placementFile;
    placementFile = nullptr;
    placementData = nullptr;
    state = kCCCCStateClosed;
    COwnedSIXAXISListener::Release(&padListener);
    CloseChoice();
    delete armsCompletionFile;
    delete eatCompletionFile;
    delete disposeStringFile;
    delete popupFile;
    delete troubleFile;
    delete encountFile;
    delete wdrPack;
    delete commonPack;
    // The children hold chips in the placeholder pool: they go first, then the pool.
    while (CActionBase* child = GetFirstChild()) child->DestroyNow();
    if (ownsChipPool != 0) AIChipPool::Release();
}

int32_t CCCC::GetKind() { return shopWindow != nullptr || m_choice != nullptr ? kPauseBlocked : kPauseNoOpinion; }

void CCCC::CreateDrawNode() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    new (std::nothrow) ccc_core::CDrawCCC(this);
    vqd::heap_pop_category();
}

void CCCC::ResetTalkState() {
    state = kCCCCStateIdle;
    areaArgument = 0;
    nearTalkChecked = 0;
    nearTalkPending = 0;
    promptIndex = -1;
    offeredSpeaker = -1;
    offeredLookAt = offeredVisible = 0;
    ShareTalkOffer(*this);
    autoTalkSpeaker = 0;
    autoTalkTime = 0.0f;
    talkHandOver = 0;
    cameraRemoveMode = 0;
    ReleasePauseA();
    ReleasePauseB();
    ClearTalkParticipants();
    timeMask = weatherMask = modeMask = -1;
    ClearEncountTalkFlags(*this);
}

void CCCC::FreeTalkDb() {
    DropStagePlacement(*this);
    delete talkDb;
    talkDb = nullptr;
    talksEnabled = 0;
}

bool CCCC::TakePlacement(void* image, size_t size) {
    auto* data = static_cast<SCCCDispose*>(image);
    // The crowds the last placement file placed go before the new file's records are read.
    if (CActionCrowdManager* crowds = GetCrowdManager()) crowds->DropPlacementCrowds();
    FreeTalkDb();
    placementData = data;
    placementSize = size;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    talkDb = new (std::nothrow) WandererTalkDb(data->recordCount);
    vqd::heap_pop_category();
    if (talkDb == nullptr || talkDb->entryCount != data->recordCount) {
        FreeTalkDb();
        placementData = nullptr;
        return false;
    }
    return true;
}

void CCCC::StartArea(uint32_t value) {
    ResetTalkState();
    areaArgument = value;
    delete placementFile;
    placementFile = nullptr;
    placementData = nullptr;
    talkDbReady = 0;
    FreeTalkDb();
    char path[vqd::kPathChars];
    if (BuildPlacementPath(path, sizeof path, GetCurrentStageId())) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
        placementFile = new (std::nothrow) CFileCCCDispose(path, this);
        vqd::heap_pop_category();
    }
    if (placementFile != nullptr) {
        state = kCCCCStateWaitPlacement;
    } else {
        state = kCCCCStateBuilt;
        nearTalkChecked = 1;
    }
    areaActive = 1;
}

void CCCC::RestartArea() {
    const int32_t building = state;
    const uint32_t argument = areaArgument;
    ResetTalkState();
    if (talkDb != nullptr && talkDbReady != 0) {
        for (uint32_t i = 0; i < talkDb->entryCount; ++i)
            if (SMsgHeader* image = talkDb->entries[i].image) ClearMsgTalkFlags(image, sizeof(SMsgHeader), 0);
    }
    // While the file still loads the build starts from it; a build under way runs on from the step it has
    // reached, since its first steps hand placement records on (crowds, encounters) that must go only once.
    if (placementFile != nullptr && talkDbReady == 0)
        state = building >= kCCCCStateBuildFirst && building <= kCCCCStateBuildLast ? building : kCCCCStateWaitPlacement;
    else
        state = kCCCCStateBuilt;
    // A build that runs on still ends by restarting the street encounters of a free-roam area.
    if (state != kCCCCStateBuilt) areaArgument = argument;
    if (state == kCCCCStateBuilt) RefreshWandererPoses(*this);
    talkDbDirty = 1;
}

void CCCC::StopArea() {
    areaActive = 0;
    TearDownTalk();
    FreeTalkDb();
    delete placementFile;  // a load still pending is cancelled with its loader
    placementFile = nullptr;
    placementData = nullptr;
    talkDbReady = 0;
    state = kCCCCStateClosed;
}

void CCCC::EndArea(int32_t keep) {
    TearDownTalk();
    CScenarioManager* sm = g_pScenarioManager;
    if (sm != nullptr && sm->IsCurrentParam28(0) && !sm->IsCurrentParam35Off() && sm->IsCurrentScenarioKind1()) {
        talkDbDirty = 1;
        ReevaluateTalkDb(*this);
        ApplyPlacementChanges();
        talksEnabled = 0;
    } else if (keep != 0 && talkKind != kTalkKindEncount) {
        talkDbDirty = 1;
        ReevaluateTalkDb(*this);
        ApplyPlacementRemovals();
        talksEnabled = 0;
    }
    switchTrigger |= 4;
    state = kCCCCStateClosed;
}

void CCCC::ApplyPlacementChanges() {
    for (int32_t i = kCCCCChildCount - 1; i >= 0; --i) CallChildManagerSlot(kCCCCChildTable[i].actionId, 35, kCCCCChildTable[i].reset);
}

void CCCC::ApplyPlacementChanges30() {
    for (const CCCCChildEntry& e : kCCCCChildTable)
        if (e.actionId == 30) CallChildManagerSlot(30, 35, e.reset);
}

void CCCC::ApplyPlacementRemovals() {
    for (int32_t i = kCCCCChildCount - 1; i >= 0; --i) CallChildManagerSlot(kCCCCChildTable[i].actionId, 36, kCCCCChildTable[i].reset);
}

void CCCC::RunBuildStep() {
    TalkDbBuildStep(*this, state - kCCCCStateBuildFirst + 1);
    if (state == kCCCCStateBuildLast) talkDbReady = 1;
    ++state;
}

void CCCC::Update() {
    CScenarioState::UpdateTimers(1.0f);
    // What the entity managers did to the placement set last frame reaches the database first.
    SyncStagePlacement(*this);
    switch (state) {
    case kCCCCStateWaitPlacement:
        if (placementFile == nullptr) {
            state = kCCCCStateBuilt;
            nearTalkChecked = 1;
            nearTalkPending = 0;
        } else if (placementFile->loaded) {
            if (placementFile->result == 1 && talkDb != nullptr) state = talkDbReady != 0 ? kCCCCStateBuilt : kCCCCStateBuildFirst;
            else {
                // A refused or missing file: the area has no wanderer talks.
                state = kCCCCStateBuilt;
                nearTalkChecked = 1;
            }
        }
        break;
    case 2:
    case 3:
    case 4:
    case 5: RunBuildStep(); break;
    case kCCCCStateBuilt:
        if (talksEnabled != 0) {
            talkDbDirty = 1;
            state = kCCCCStateReady;
        }
        break;
    case kCCCCStateReady: DriveTalk(); break;
    default: break;
    }
    // The message player runs whichever state the data is in (a scene may play one before the area is up).
    if (state != kCCCCStateReady && talkPlayer != nullptr) {
        talkPlayer->Update();
        if (talkPlayer != nullptr && talkPlayer->state != 7) talkPlayer->RunQueuedEvents();
        if (talkPlayer != nullptr && talkPlayer->state == 7) EndTalk();
    }
    if (state != kCCCCStateReady && m_choice != nullptr) m_choice->Update();
    if (state != kCCCCStateReady) UpdateServices();
    UpdateShopWindow();
    // The database's moves of this frame reach the placement set before the entity managers run.
    SyncStagePlacement(*this);
    if (talkPlayer != m_publishedPlayer) {
        GetTalkState().msgPlay = talkPlayer;
        m_publishedPlayer = talkPlayer;
    }
}

void CCCC::Draw() {
    DrawTalkMarkers();
    DrawServices();
    if (talkPlayer != nullptr) talkPlayer->DrawFrame();
    if (m_choice != nullptr) m_choice->DrawList();
    DrawShopWindow();
}

void CCCC::OnTalkEnd() {
    ++m_talkEnds;
    switchTrigger |= 1;
    if (IsNearTalkPending()) nearTalkPending = 0;
}

void CCCC::AddTalkEndedBody(void (*function)(void* context), void* context) {
    if (function != nullptr) m_talkEndedChain.insert(m_talkEndedChain.begin(), TalkEndedBody{function, context});
}

void CCCC::RemoveTalkEndedBodies(const void* context) {
    std::erase_if(m_talkEndedChain, [context](const TalkEndedBody& b) { return b.context == context; });
}

void CCCC::NotifyTalkEnded() {
    // A body may take bodies out of the chain while it runs: walk a copy, oldest first, skipping those gone.
    const std::vector<TalkEndedBody> bodies = m_talkEndedChain;
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        const bool present = std::any_of(m_talkEndedChain.begin(), m_talkEndedChain.end(), [&](const TalkEndedBody& b) {
            return b.function == it->function && b.context == it->context;
        });
        if (present) it->function(it->context);
    }
}

void CCCC::ChooseTalks(const SMsgHeader* image, uint8_t out[4]) const {
    for (int32_t i = 0; i < 4; ++i) out[i] = kTalkNoSlot;
    if (image == nullptr || m_noTalkApplies != 0) return;
    WandererTalkEntry probe;
    probe.image = const_cast<SMsgHeader*>(image);
    if (ChooseEntryTalks(*const_cast<CCCC*>(this), &probe))
        for (int32_t i = 0; i < 4; ++i) out[i] = probe.talkSlots[i];
}

void MarkMsgWindowDirty() {
    if (CCCC* c = GetCCCC()) c->talkDbDirty = 1;
}

void CCCC::ResetTalkWindow() {
    if (auto* window = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) window->Control(eMessageReset);
    talkDbDirty = 1;
}

Entity* FindTalkEntity(int32_t id) {
    // A world of its own (tools, tests) may install its talk-id lookup.
    if (TalkEntityLookupStandIn != nullptr && id != 1) return TalkEntityLookupStandIn(id);
    if (id == 0) return GetPlayerFighter();
    if (id == 1) {
        CCCC* c = GetCCCC();
        const int32_t speaker = c != nullptr ? c->GetTalkSpeakerId() : 0;
        return speaker != 0 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(speaker)) : nullptr;
    }
    return g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
}

void EndTalkUnlessSentenceGlobal() {
    if (CCCC* c = GetCCCC()) c->EndTalkUnlessSentence();
}
void AddCurrentTalkParticipant(int32_t id) {
    if (CCCC* c = GetCCCC(); c != nullptr && c->talkPlayer != nullptr) c->AddTalkParticipant(id);
}
void RemoveCurrentTalkParticipant(int32_t id) {
    if (CCCC* c = GetCCCC(); c != nullptr && c->talkPlayer != nullptr) c->RemoveTalkParticipant(id);
}
bool IsCurrentTalkParticipant(int32_t id) {
    CCCC* c = GetCCCC();
    return c != nullptr && c->IsTalkParticipant(id);
}
bool IsCurrentTalkParticipantEntity(uint32_t entityId) {
    if (IsCurrentTalkParticipant(int32_t(entityId))) return true;
    for (int32_t talkId : {0, 1}) {
        Entity* e = FindTalkEntity(talkId);
        if (e != nullptr && e->GetId() == entityId && IsCurrentTalkParticipant(talkId)) return true;
    }
    return false;
}
