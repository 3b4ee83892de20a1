/*
 * Keeps the game's motion data and per-bank skeleton setups resident, and drives the registered
 * entity motions through each frame. The constructor only queues loads. Update tries the one-time
 * setup until the property file is ready, and that setup makes the tables and the banks. After
 * that, Update steps the archive queue and updates group 0, while pose evaluation, the step after
 * physics and the frame finish are separate calls over the same registration list. Evaluation
 * gathers its motions into the one shared array evaluating_, so two group evaluations must not
 * overlap. Archive and single-data releases go through here so that bank bindings and playing
 * motions learn of them.
 */
#include "src/motion/motion_manager.h"

#include <cstring>
#include <new>

#include "engine/base/format.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/motion_thread.h"
#include "engine/model/motion_bind.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "engine/system/task_thread.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/motion/bank_skeleton.h"
#include "src/motion/bone_mask_set.h"
#include "src/motion/entity_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/file_motion_property.h"
#include "src/file/file_motion_set.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_tables.h"
#include "src/scene/draw_node.h"
#include "src/mesh.h"

namespace {
namespace motion_manager_impl {

// Set by the constructor, so the manager built last is the one Get returns. The destructor clears
// it only while it still points at the object being destroyed.
MotionManager* g_instance = nullptr;
// A bank's model is the shared skeleton mesh of its number.
vqd::cgs_model* SharedMeshModel(int32_t bank) {
    // A bank number without a shared mesh yields null, and BuildBanks then leaves that bank empty.
    const CMesh* mesh = GetSharedMesh(bank);
    return mesh != nullptr ? mesh->model : nullptr;
}

// BuildBanks reads this once per bank, so a source set after the banks are built has no effect on
// them until the next build.
MotionManager::BankModelSource g_bankSource = &SharedMeshModel;

constexpr uint32_t kDrawPassMask = 0x400;
// A frame time step this small counts as time standing still: root movement is not scaled up from it.
constexpr float kStillTime = 1.1920929e-7f;

// The banks whose skeletons have hands that take patterns.
constexpr int32_t kHandBanks[8] = {6, 11, 13, 20, 23, 39, 41, 51};
// The position in this array is the pattern number: BuildHandPatternPoses stores the pose of name
// i at stride * i, so reordering the names would change which pose a number selects.
constexpr const char* kHandPatternNames[Motion::kHandPatternCount] = {
    "Hand_parts_0_Neutral", "Hand_parts_1_Gu",     "Hand_parts_2_Katana", "Hand_parts_3_Hako",  "Hand_parts_4_taiken",
    "Hand_parts_5_bou",     "Hand_parts_6_shotgun", "Hand_parts_7_gun",    "Hand_parts_8_tonfa"};

// Matrices built in place for the scope's evaluations; the thread's earlier choice comes back after it (a
// wait inside an evaluation can run another evaluation's job on this thread).
class MatricesInPlace {
public:
    // The earlier choice is read before it is overwritten, because the initializer runs ahead of
    // the body. That lets scopes nest: an inner scope restores true, and the outermost one
    // restores what the thread had.
    MatricesInPlace() : m_was(Motion::HumanMotion::MatricesBuiltInPlace()) { Motion::HumanMotion::SetMatricesBuiltInPlace(true); }
    ~MatricesInPlace() { Motion::HumanMotion::SetMatricesBuiltInPlace(m_was); }
    MatricesInPlace(const MatricesInPlace&) = delete;
    MatricesInPlace& operator=(const MatricesInPlace&) = delete;

private:
    bool m_was;
};

// The parallel-for callback: context is the evaluating_ array and item an index into it. Each call
// opens its own scope because the in-place choice belongs to the thread that runs the item.
void EvaluateOne(uint32_t participant, void* context, uint32_t item) {
    const MatricesInPlace inPlace;
    static_cast<Motion::EntityMotion* const*>(context)[item]->EvaluatePose(participant);
}

// The motions one evaluation job takes: an evaluation is about a microsecond, a job's hand-over a fraction
// of one.
constexpr uint32_t kMotionsPerJob = 4;

// Body of one job, over the half-open range from..to. One in-place scope covers the whole run.
// With finishOwn, a motion's own finish directly follows its evaluation on the same thread, which
// leaves FinishFrameInOrder for the caller to run afterwards.
void EvaluateRun(Motion::EntityMotion* const* from, Motion::EntityMotion* const* to, bool finishOwn) {
    const MatricesInPlace inPlace;
    for (Motion::EntityMotion* const* m = from; m != to; ++m) {
        (*m)->EvaluatePose(0);
        if (finishOwn) (*m)->FinishOwnFrame();
    }
}

}  // namespace motion_manager_impl
}  // namespace

MotionManager* MotionManager::Get() { return motion_manager_impl::g_instance; }

// Null restores the shared meshes as the source, so the pointer is not left null by this call.
void MotionManager::SetBankModelSource(BankModelSource source) {
    motion_manager_impl::g_bankSource = source != nullptr ? source : &motion_manager_impl::SharedMeshModel;
}

// Must run on the thread whose matrix stack is to serve as mainStack_, as the stack is taken from
// the calling thread. The two loaders are allocated without throwing and may be null, which is why
// later methods test property_ and actionSet_ before use. The heap category pushed at the start
// has to be popped on the way out.
MotionManager::MotionManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    motion_manager_impl::g_instance = this;
    mainStack_ = vqd::cgs_thread_matrix_stack();
    for (vqd::cmm_matrix_stack_heap*& stack : heapStacks_) stack = vqd::cmm_matrix_stack_heap_new(Motion::kHeapMatrixStackDepth);
    property_ = new (std::nothrow) CFileMotionProperty(Motion::kPropertyPath, vqd::eHEAP_CATEGORY_CHARA, kFileLoadAllocFlagged);
    actionSet_ = new (std::nothrow) CFileMotionSet(Motion::kActionSetPath, vqd::eHEAP_CATEGORY_CHARA, kFileLoadAllocFlagged);
    // The heat-action loader resolves its motion names through this loader.
    g_pFileMotionSetNames = actionSet_;
    RequestArchive(Motion::kArchivePattern, true, false);
    RequestArchive(Motion::kArchiveCommon, true, false);
    vqd::heap_pop_category();
}

// The order matters. The global name loader is cleared before the object it points to is deleted,
// and the banks go before TearDownResources because their bindings were filled from the data
// table. mainStack_ is only forgotten, since it belongs to its thread, while the heap stacks are
// owned and deleted.
MotionManager::~MotionManager() {
    delete drawNode_;
    if (g_pFileMotionSetNames == actionSet_) g_pFileMotionSetNames = nullptr;
    delete actionSet_;
    actionSet_ = nullptr;
    for (Motion::BankRecord& bank : banks_) ReleaseBank(&bank);
    for (vqd::cmm_matrix_stack_heap*& stack : heapStacks_) {
        delete stack;
        stack = nullptr;
    }
    mainStack_ = nullptr;
    TearDownResources();
    delete property_;
    property_ = nullptr;
    if (motion_manager_impl::g_instance == this) motion_manager_impl::g_instance = nullptr;
}

void MotionManager::CreateDrawNode() {
    if (drawNode_ == nullptr) drawNode_ = new (std::nothrow) CDrawBase(this, nullptr, motion_manager_impl::kDrawPassMask, 1);
}

// Returns without effect until the property file is ready, and Update calls it again each time
// while setUp_ is false. setUp_ is raised before the work, so the setup runs once.
void MotionManager::OnFirstFrame() {
    if (setUp_ || property_ == nullptr || !property_->IsReady()) return;
    setUp_ = true;
    vqd::bool_stack_push(1);
    // CreateTables comes ahead of BuildBanks, which sizes each binding by dataCount_ and binds
    // that many entries. The banks in turn must exist before the pattern archive completes,
    // because the hand poses are sampled through their controllers.
    CreateTables();
    BuildBanks();
    FlushArchiveQueue();
    // The hand poses are copies held by the banks, so they do not need the pattern archive's data
    // to stay loaded.
    ReleaseArchive(Motion::kArchivePattern);
    const int32_t empty = property_->FindGmtByName("empty");
    if (empty != Motion::kNoData) BindDataToAllBanks(empty);
    vqd::bool_stack_pop();
}

// Works on an empty or half-built record as well, and leaves it in its default state, so a second
// call does nothing more. The controller was created over the binding and is deleted before the
// binding is released. The model is borrowed from the bank source and is not freed here.
void MotionManager::ReleaseBank(Motion::BankRecord* bank) {
    delete[] static_cast<Motion::BoneTransform*>(bank->handPoses);
    delete bank->controller;
    delete bank->masks;
    delete bank->skeleton;
    if (bank->binding != nullptr) vqd::cgs_motion_bind_release(bank->binding);
    *bank = Motion::BankRecord{};
}

// Each bank is released first, so a rebuild does not leak the old parts. A step that fails moves
// on to the next bank and keeps the parts already made: a bank may have a binding but no
// controller, or a controller but no skeleton. Users must therefore test the parts they need, as
// BuildHandPatternPoses does with Complete().
void MotionManager::BuildBanks() {
    for (int32_t b = 0; b < Motion::kBankCount; ++b) {
        Motion::BankRecord& bank = banks_[b];
        ReleaseBank(&bank);
        bank.model = motion_manager_impl::g_bankSource != nullptr ? motion_manager_impl::g_bankSource(b) : nullptr;
        if (bank.model == nullptr) continue;
        bank.binding = vqd::cgs_motion_bind_create(bank.model, uint32_t(dataCount_));
        if (bank.binding == nullptr) continue;
        for (int32_t i = 0; i < dataCount_; ++i) BindData(i, bank.binding);
        bank.controller = Motion::MotionCtrl::Create(bank.binding, Motion::kBoneMotionSlots);
        if (bank.controller == nullptr) continue;
        bank.skeleton = new (std::nothrow) Motion::BankSkeleton;
        if (bank.skeleton == nullptr || !bank.skeleton->Build(bank.model)) continue;
        bank.masks = new (std::nothrow) Motion::BoneMaskSet;
        if (bank.masks != nullptr) bank.masks->Build(bank.skeleton->Get());
        bank.supportsSolving = bank.skeleton->SupportsSolving();
    }
}

// A frame step of zero or less is replaced by 1, so frameStep_ stays positive for the product in
// ReadFrameClock. The time scale is stored unchecked and may be zero.
void MotionManager::SetFrameClock(float frameStep, float timeScale, bool doubleStep) {
    frameStep_ = frameStep > 0.0f ? frameStep : 1.0f;
    timeScale_ = timeScale;
    doubleStep_ = doubleStep;
}

void MotionManager::SetMovementClock(int32_t frameCount, float movementFactor) {
    frameCount_ = frameCount > 0 ? frameCount : 1;
    movementFactor_ = movementFactor;
}

// Without an action manager the previous clock values stay in force. A game speed of 0 counts as
// one covered frame.
void MotionManager::ReadFrameClock() {
    const CActionManager* actions = g_pActionManager;
    if (actions == nullptr) return;
    const uint32_t covered = actions->m_gameSpeed != 0 ? actions->m_gameSpeed : 1u;
    const float timeScale = actions->GetScaledDeltaTime(GetTimeGroup());
    SetFrameClock(frameStep_, timeScale, FrameDoubleStep != 0);
    const float delta = timeScale * frameStep_;
    // The factor is the reciprocal of the scaled step: a time scale of 0.5 with a frame step of 1
    // gives a delta of 0.5 and a factor of 2. When the delta is at or below kStillTime the factor
    // is 0, which avoids a division by zero or a huge factor.
    SetMovementClock(int32_t(covered), delta > motion_manager_impl::kStillTime ? 1.0f / delta : 0.0f);
}

// Setup is tried first, but the remaining steps run even when it could not finish yet. Residency
// work comes before UpdateGroup, so motions update against this frame's archive state.
void MotionManager::Update() {
    if (!setUp_) OnFirstFrame();
    StepAllMotionsScan();
    PollMemberQueue();
    StepArchiveQueue();
    UpdateGroup(0);
}

// ---- archive completion and releases

void MotionManager::OnArchiveLoaded(Motion::LoadRequestArchive* request) {
    // The poses are sampled before the base class handles the completion. A cancelled request, or
    // one for another archive, goes straight to the base class.
    if (request != nullptr && request->archive == Motion::kArchivePattern && !request->cancelled) BuildHandPatternPoses();
    ResourceManager::OnArchiveLoaded(request);
}

bool MotionManager::IsHandBank(int32_t bank) {
    for (int32_t b : motion_manager_impl::kHandBanks)
        if (b == bank) return true;
    return false;
}

// Samples each hand pattern at frame 0 through the bank's own controller and copies the result
// into the bank's pose block. This overwrites layer 0 and the scratch slot of that controller, so
// neither may hold anything needed across the call. It can run again: an existing block is reused,
// and a pattern that cannot be sampled keeps its previous pose.
void MotionManager::BuildHandPatternPoses() {
    if (property_ == nullptr) return;
    for (int32_t b : motion_manager_impl::kHandBanks) {
        Motion::BankRecord& bank = banks_[b];
        if (!bank.Complete()) continue;
        Motion::MotionCtrl* c = bank.controller;
        const size_t stride = c->stride;
        if (bank.handPoses == nullptr) {
            auto* poses = new (std::nothrow) Motion::BoneTransform[stride * Motion::kHandPatternCount];
            if (poses == nullptr) continue;
            // A pattern whose data is missing or not resident thus stays an identity pose instead
            // of uninitialized memory. The entries between boneCount and stride stay identity too,
            // as the copy below covers boneCount transforms.
            for (size_t i = 0; i < stride * Motion::kHandPatternCount; ++i) poses[i] = Motion::IdentityTransform();
            bank.handPoses = poses;
        }
        auto* poses = static_cast<Motion::BoneTransform*>(bank.handPoses);
        for (int32_t i = 0; i < Motion::kHandPatternCount; ++i) {
            const int32_t index = property_->FindGmtByName(motion_manager_impl::kHandPatternNames[i]);
            if (index == Motion::kNoData || !IsDataResident(index)) continue;
            BindDataToBank(index, b);
            c->set_layer(index, 0, 0);
            c->layers[0].time = 0.0f;
            // A negative result means the slot was left untouched, so copying it would store the
            // pose of the pattern sampled before.
            if (c->SampleLayerToSlot(0, Motion::kSlotScratch) < 0) continue;
            // Patterns lie stride transforms apart: with a stride of 64, pattern 2 begins at
            // transform 128.
            std::memcpy(poses + stride * size_t(i), c->Slots().Slot(Motion::kSlotScratch), sizeof(Motion::BoneTransform) * c->boneCount);
        }
    }
}

// The bindings are refreshed after the base class has released the archive, so that they reflect
// what remains.
void MotionManager::ReleaseArchive(int32_t number) {
    if (number == Motion::kArchiveBattle) ClearGroupBits(4);
    ResourceManager::ReleaseArchive(number);
    RefreshBankBindings();
}

void MotionManager::ReleaseArchives(std::initializer_list<int32_t> numbers) {
    for (int32_t number : numbers) ReleaseArchive(number);
}

// Outside a batch, this opens and closes a batch of one, so motions are notified in either case.
// Indices are stored in 16 bits, hence the upper limit, and out-of-range ones are ignored.
void MotionManager::ReleaseGmt(int32_t index) {
    if (index < 0 || index >= dataCount_ || index > 0xFFFF) return;
    if (!deferring_) {
        BeginDeferredRelease();
        deferred_[deferredCount_++] = uint16_t(index);
        EndDeferredRelease();
        return;
    }
    // A full list is flushed and a new batch opened at once, so the caller's batch continues. Its
    // releases may therefore take effect before the caller's own EndDeferredRelease.
    if (deferredCount_ >= Motion::kDeferredReleaseCapacity) {
        EndDeferredRelease();
        BeginDeferredRelease();
    }
    deferred_[deferredCount_++] = uint16_t(index);
}

// Batches do not nest, as this is a plain flag: the first EndDeferredRelease closes the batch
// whatever number of begins came before it.
void MotionManager::BeginDeferredRelease() { deferring_ = true; }

void MotionManager::EndDeferredRelease() {
    if (deferredCount_ > 0) {
        // Registered motions hear of the whole list before any of its data is released, so they
        // can drop their use of it while it still exists. Groups and suspension are not considered
        // here.
        for (uint32_t i = 0; i < motionCount_; ++i) motions_[i]->OnMotionsReleased(deferred_, deferredCount_);
        for (uint32_t i = 0; i < deferredCount_; ++i) ResourceManager::ReleaseGmt(deferred_[i]);
    }
    deferredCount_ = 0;
    deferring_ = false;
}

// ---- names

const char* MotionManager::GetBankEntry(int32_t id) {
    const int32_t n = property_ != nullptr ? property_->GetMotionCount() : 0;
    if (id >= 0 && id < n) return property_->GetMotionName(id);
    // Numbers just past the named motions are free slots, counted from 0: with 100 motions, id 103
    // gives "FREEBANK 3". The text sits in a member buffer that the next formatted result
    // overwrites, so copy it to keep it.
    if (id >= n && id < n + Motion::kFreeSlots)
        vqd::snprintf(bankEntryText_, int32_t(sizeof bankEntryText_), "FREEBANK%2d", id - n);
    else
        vqd::snprintf(bankEntryText_, int32_t(sizeof bankEntryText_), "UNKNOWN:%d", id);
    return bankEntryText_;
}

const char* MotionManager::GetGmtName(int32_t index) {
    const int32_t g = property_ != nullptr ? property_->GetDataCount() : 0;
    if (index >= 0 && index < g) return property_->GetDataName(index);
    if (index >= g && index < g + Motion::kFreeSlots)
        vqd::snprintf(gmtNameText_, int32_t(sizeof gmtNameText_), "FREEBANK%2d", index - g);
    else
        vqd::snprintf(gmtNameText_, int32_t(sizeof gmtNameText_), "UNKNOWN:%d", index);
    return gmtNameText_;
}

const char* MotionManager::FindDataName(const vqd::cgs_motion* motion) {
    const int32_t index = FindDataIndex(motion);
    return index >= 0 ? GetGmtName(index) : nullptr;
}

const char* MotionManager::GetArchiveName(int32_t number) {
    if (const char* name = Motion::ArchiveTableName(number)) return name;
    vqd::snprintf(archiveNameText_, int32_t(sizeof archiveNameText_), "%d", number);
    return archiveNameText_;
}

int32_t MotionManager::FindActionSet(const char* name) const {
    return actionSet_ != nullptr ? actionSet_->FindSet(name) : -1;
}

// The prefix test is case-sensitive: "TalkA" matches and "talkA" does not. Key -1 stands for no
// key.
bool MotionManager::IsTalkKey(int32_t key) const {
    if (key == -1 || actionSet_ == nullptr) return false;
    const char* name = actionSet_->GetKeyName(key);
    return name != nullptr && std::strncmp(name, "Talk", 4) == 0;
}

// ---- residency

int32_t MotionManager::IsMotionSetResident(int32_t id) const {
    // Returns 1 only when each alternative that needs data has it resident and the effect, if
    // there is one, is loaded too. Unused entries and those of kind 1 are passed over, so a record
    // with nothing else and no effect counts as resident.
    if (id == 0 || property_ == nullptr) return 0;
    const Motion::MotionRecord* record = property_->GetEntry(id);
    if (record == nullptr) return 0;
    for (uint32_t i = 0; i < record->alternatives.count; ++i) {
        const Motion::ListEntry& e = record->alternatives.entries[i];
        if (e.Unused() || e.kind == 1) continue;
        if (e.value == Motion::kFileNoData || !IsDataResident(e.value)) return 0;
    }
    if (record->effect_reference == -1) return 1;
    // The record stores the effect number less one, with -1 for none: a stored 4 looks up effect
    // 5.
    return GetEffectData(record->effect_reference + 1) != nullptr ? 1 : 0;
}

// Meant to be asked repeatedly: it returns 0 even when it has just requested the set, and 1 once
// the data is there. The request is held back while the first data entry is already loaded or
// pending, so polling does not pile up requests.
int32_t MotionManager::EnsureMotionResident(int32_t id) {
    if (IsMotionSetResident(id)) return 1;
    if (id != 0 && property_ != nullptr) {
        const uint32_t first = property_->GetValue(id);
        if (first != Motion::kInvalidMotionValue && !IsDataLoadedOrPending(int32_t(first))) RequestMotionSet(id);
    }
    return 0;
}

// The output needs room for kMaxUsedMotions entries, and further ones are dropped. An alternative
// without a data file still takes a place, as kNoData, so callers must check for that value.
uint32_t MotionManager::CollectMotionData(int32_t id, int32_t* out) const {
    const Motion::MotionRecord* record = property_ != nullptr ? property_->GetEntry(id) : nullptr;
    if (record == nullptr) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < record->alternatives.count && n < Motion::kMaxUsedMotions; ++i) {
        const Motion::ListEntry& e = record->alternatives.entries[i];
        if (e.Unused() || e.kind == 1) continue;
        out[n++] = e.value == Motion::kFileNoData ? Motion::kNoData : int32_t(e.value);
    }
    return n;
}

int32_t MotionManager::BindDataToAllBanks(int32_t index) {
    for (Motion::BankRecord& bank : banks_)
        if (bank.binding != nullptr) BindData(index, bank.binding);
    return 1;
}

void MotionManager::SetMotionGroup(int32_t id, int32_t group, bool on) {
    if (property_ == nullptr || group < 0 || group >= 32) return;
    const uint32_t first = property_->GetValue(id);
    // The data group is set on the motion's first data entry alone. The effect group below is set
    // even when the motion has no such entry.
    if (first != Motion::kInvalidMotionValue && first != uint32_t(Motion::kNoData)) SetDataGroup(int32_t(first), group, on);
    SetEffectGroup(id, group, on);
}

bool MotionManager::IsBattleFreeScenario() {
    const CScenarioManager* s = g_pScenarioManager;
    return s != nullptr && s->IsCurrentParam28(1) && !s->IsCurrentParam35Off() && s->IsCurrentScenarioKind1();
}

void MotionManager::RequestModeArchives(int32_t mode) {
    // Skips archives that are already resident. The battle archive and number 24 are requested
    // directly, without that check.
    auto request = [this](int32_t number) {
        if (GetArchiveState(number) != Motion::kArchiveResident) RequestArchive(number, true, true);
    };
    switch (mode) {
        case 0: {
            const int32_t protagonist = GetCurrentProtagonist();
            // Protagonists 1, 2 and 3 take archives 2, 4 and 6, and any other value takes 3.
            request(protagonist == 1 ? 2 : protagonist == 2 ? 4 : protagonist == 3 ? 6 : 3);
            request(22);
            if (!IsBattleFreeScenario()) {
                AddEncounterMotions();
                RequestArchive(Motion::kArchiveBattle, false, true);
            }
            break;
        }
        case 1:
            request(IsBattleFreeScenario() ? 25 : 5);
            break;
        case 2:
            RequestArchive(24, false, false);
            break;
        default:
            break;
    }
}

void (*MotionManager::KeepStreetMotions)() = nullptr;

// Does nothing until the set file is ready, or for a set number out of range.
void MotionManager::KeepMotionSet(int32_t set) {
    const CFileMotionSet* sets = actionSet_;
    if (sets == nullptr || !sets->IsReady() || set < 0 || set >= sets->GetSetCount()) return;
    int32_t ids[16];
    for (int32_t key = 0; key < sets->GetKeyCount(); ++key) {
        const uint32_t n = sets->CollectRun(ids, 16, set, key);
        for (uint32_t i = 0; i < n; ++i) KeepMotion(ids[i]);
    }
}

// Drops the on-demand motions except those marked as kept. The marks are collected first, then
// kArchiveAll is released while the kept archive still holds the marked entries, then those
// entries are handed back to kArchiveAll, and last the temporary hold is released. Releasing the
// kept archive before the hand-back would leave the marked entries without either holder.
void MotionManager::TrimOnDemandMotions() {
    const uint32_t kept = 1u << Motion::kArchiveKept, all = 1u << Motion::kArchiveAll;
    if (KeepStreetMotions != nullptr) KeepStreetMotions();
    // The player's motions stay: what its motion object still plays, and its current motion with its effect.
    if (Fighter* player = GetPlayerFighter(); player != nullptr && player->m_motion != nullptr) {
        int32_t used[Motion::kMaxUsedMotions];
        const uint32_t n = player->m_motion->CollectUsedMotions(used);
        // The count is clamped to the array size, so a larger returned count cannot make
        // KeepMotions read past it.
        KeepMotions(used, n < Motion::kMaxUsedMotions ? n : Motion::kMaxUsedMotions);
        KeepMotion(player->m_motion->current.id);
    }
    if (GetArchiveState(Motion::kArchiveKept) == Motion::kArchiveIdle) archiveStates_[Motion::kArchiveKept] = Motion::kArchiveResident;
    ReleaseArchive(Motion::kArchiveAll);
    for (int32_t i = 0; i < dataCount_; ++i)
        if (data_[i].holder & kept) data_[i].holder |= all;
    for (int32_t i = 0; i < effectCount_; ++i)
        if (effects_[i].holder & kept) effects_[i].holder |= all;
    ReleaseArchive(Motion::kArchiveKept);
}

// ---- registration and passes

bool MotionManager::Register(Motion::EntityMotion* motion) {
    // The list stores the bare pointer without owning it, so a motion must be unregistered before
    // it is destroyed. A motion should register once, because Unregister removes just the first
    // match. On false the motion is not in the list and gets no updates.
    if (motion == nullptr) return false;
    if (motionCount_ >= Motion::kMotionListCapacity) {
        vqd::debug_print("motion manager: motion refused, the list holds %u motions\n", motionCount_);
        return false;
    }
    motions_[motionCount_++] = motion;
    return true;
}

void MotionManager::Unregister(Motion::EntityMotion* motion) {
    const int32_t at = FindMotionIndex(motion);
    if (at < 0) return;
    // Later entries move down one place instead of the last one filling the gap, because the
    // updates and the in-order finish follow list order.
    for (uint32_t i = uint32_t(at) + 1; i < motionCount_; ++i) motions_[i - 1] = motions_[i];
    motions_[--motionCount_] = nullptr;
}

int32_t MotionManager::FindMotionIndex(const Motion::EntityMotion* motion) const {
    for (uint32_t i = 0; i < motionCount_; ++i)
        if (motions_[i] == motion) return int32_t(i);
    return -1;
}

// Motions of pass 1 update after those of pass 0, so they can build on results of the same frame.
// A suspended motion gets its reduced update in the first pass only, which keeps it from running
// twice.
void MotionManager::UpdateGroup(int32_t group) {
    ReadFrameClock();
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < motionCount_; ++i) {
            Motion::EntityMotion* m = motions_[i];
            if (m->updateGroup != group) continue;
            if (m->IsSuspended()) {
                if (pass == 0) m->UpdateSuspended();
            } else if (m->GetUpdatePass() == pass) {
                m->UpdateMotion();
            }
        }
    }
}

// Compacts the group's active motions into evaluating_ so that the parallel loop runs over a dense
// range. No finish step is run here.
void MotionManager::EvaluateGroupParallel(int32_t group) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < motionCount_; ++i)
        if (motions_[i]->updateGroup == group && !motions_[i]->IsSuspended()) evaluating_[n++] = motions_[i];
    if (n > 0) vqd::mt_parallel_for(motion_manager_impl::EvaluateOne, evaluating_, n);
}

void MotionManager::EvaluateGroupOnJobs(int32_t group) {
    if (!EvaluateOnJobs(group, false)) EvaluateGroupParallel(group);
}

// False means that no motion was evaluated, because the job system is not running or gave no
// slots, and the caller must evaluate the group itself. An empty group returns true, as there is
// nothing left to do.
bool MotionManager::EvaluateOnJobs(int32_t group, bool finishOwn) {
    if (vqd::job_system_running() == 0) return false;
    uint32_t n = 0;
    for (uint32_t i = 0; i < motionCount_; ++i)
        if (motions_[i]->updateGroup == group && !motions_[i]->IsSuspended()) evaluating_[n++] = motions_[i];
    if (n == 0) return true;
    // Long lists take more motions a job, so that one batch holds them all.
    uint32_t per = motion_manager_impl::kMotionsPerJob;
    // If a batch held 256 jobs, 2000 motions at 4 each would need 500, so the run length becomes 8
    // and 250 jobs suffice.
    if ((n + per - 1) / per > vqd::csl_job::kMaxBatch) per = (n + vqd::csl_job::kMaxBatch - 1) / vqd::csl_job::kMaxBatch;
    const uint32_t jobs = (n + per - 1) / per;
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slots = vqd::job_alloc_slots(&ticket, jobs);
    if (slots == nullptr) return false;
    Motion::EntityMotion* const* first = evaluating_;
    for (uint32_t j = 0; j < jobs; ++j) {
        Motion::EntityMotion* const* from = first + j * per;
        // The last run is cut at n: 10 motions at 4 per job make 3 jobs over 0..4, 4..8 and 8..10.
        Motion::EntityMotion* const* to = first + (n < (j + 1) * per ? n : (j + 1) * per);
        // A full functor arena has these motions evaluated here, as the slot is assigned.
        slots[j] = [from, to, finishOwn] { motion_manager_impl::EvaluateRun(from, to, finishOwn); };
    }
    vqd::job_wake_batch(ticket);
    // The jobs read evaluating_ through the captured pointers, so the array must not be refilled
    // before they end. The callers also rely on finished poses when this returns.
    vqd::job_wait_batch(ticket);
    return true;
}

void MotionManager::UpdateAfterPhysicsGroup(int32_t group) {
    for (uint32_t i = 0; i < motionCount_; ++i)
        if (motions_[i]->updateGroup == group && !motions_[i]->IsSuspended()) motions_[i]->UpdateAfterPhysics();
}

void MotionManager::FinishFrameGroup(int32_t group) {
    for (uint32_t i = 0; i < motionCount_; ++i)
        if (motions_[i]->updateGroup == group && !motions_[i]->IsSuspended()) motions_[i]->FinishFrame();
}

void MotionManager::EvaluateAndFinish() {
    // This is where a drawn human's pose is finished for its draw, so its cloth is marked shown here, before
    // the evaluation that the mark depends on.
    for (uint32_t i = 0; i < motionCount_; ++i) {
        // Only active motions of group 0 count here, the same selection that is evaluated below.
        if (motions_[i]->updateGroup != 0 || motions_[i]->IsSuspended()) continue;
        if (auto* human = dynamic_cast<Motion::HumanMotion*>(motions_[i]); human != nullptr && human->owner != nullptr)
            human->owner->ShowClothForFirstPose();
    }
    // The finish of a motion touches that motion alone but for what it files in list order (a passer-by's
    // ground query): the jobs finish each motion after its evaluation, and the rest follows here in order.
    if (!EvaluateOnJobs(0, true)) {
        // Without jobs, FinishFrame does the whole finish on this thread once the evaluation is
        // over, with group 2 ahead of group 0 as in the job path's ordered part.
        EvaluateGroupParallel(0);
        FinishFrameGroup(2);
        FinishFrameGroup(0);
        return;
    }
    // By now the jobs have run FinishOwnFrame for group 0, so its motions need only the ordered
    // remainder. Calling FinishFrame on them here would finish them a second time.
    FinishFrameGroup(2);
    for (uint32_t i = 0; i < motionCount_; ++i)
        if (motions_[i]->updateGroup == 0 && !motions_[i]->IsSuspended()) motions_[i]->FinishFrameInOrder();
}
