// MotionManager (action id 4): the single owner of the motion tables and motion data, and the driver of
// every motion object's per-frame passes. It is an action and a Motion::ResourceManager at once; every part
// of the motion system reaches it through MotionManager::Get().
#pragma once

#include <cstdint>
#include <initializer_list>

#include "src/action/action_base.h"
#include "src/motion/motion_resource_manager.h"

class CFileMotionProperty;
class CFileMotionSet;
class CDrawBase;

namespace vqd {
struct cgs_channel_record;
struct cgs_model;
class cmm_matrix_stack;
class cmm_matrix_stack_heap;
}

class Human;

namespace Motion {
class EntityMotion;
constexpr uint32_t kMotionListCapacity = 2048;
constexpr uint32_t kDeferredReleaseCapacity = 1024;
constexpr uint32_t kHeapMatrixStackCount = 3;
constexpr uint32_t kHeapMatrixStackDepth = 256;
}  // namespace Motion

// The motion manager's action id: every caller finds it by this id.
constexpr int32_t kMotionManagerActionId = 4;

class MotionManager : public CActionBase, public Motion::ResourceManager {
public:
    MotionManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~MotionManager() override;

    static MotionManager* Get();

    void OnFirstFrame() override;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;

    void OnArchiveLoaded(Motion::LoadRequestArchive* request) override;
    // The nine hand-pattern poses of every hand bank, sampled at frame 0 of the "Hand_parts_*" motions that
    // are in memory (identity poses stand in for the others).
    void BuildHandPatternPoses();
    static bool IsHandBank(int32_t bank);
    void ReleaseArchive(int32_t number) override;
    // Gives up the manager's hold on each archive of the list, in order (what a finished fight or encounter
    // no longer needs); an archive not held is left as it is.
    void ReleaseArchives(std::initializer_list<int32_t> numbers);
    void ReleaseGmt(int32_t index) override;
    void BeginDeferredRelease() override;
    void EndDeferredRelease() override;

    // ---- tables and names
    CFileMotionProperty* GetPropertyFile() const { return property_; }
    CFileMotionSet* GetActionSetFile() const { return actionSet_; }
    const char* GetBankEntry(int32_t id);
    const char* GetGmtName(int32_t index);
    // The data name of the entry that holds the motion object; null when no entry holds it.
    const char* FindDataName(const vqd::cgs_motion* motion);
    const char* GetArchiveName(int32_t number);
    int32_t FindActionSet(const char* name) const;
    bool IsTalkKey(int32_t key) const;

    // ---- residency and groups
    int32_t IsMotionSetResident(int32_t id) const;
    int32_t EnsureMotionResident(int32_t id);
    uint32_t CollectMotionData(int32_t id, int32_t* out) const;
    int32_t BindDataToAllBanks(int32_t index);
    void SetMotionGroup(int32_t id, int32_t group, bool on);
    void AddBattleMotion(int32_t id) { SetMotionGroup(id, 4, true); }
    void ClearGroup(int32_t group) { ClearGroupBits(group); }
    void RequestModeArchives(int32_t mode);
    // Keeps the motions that are marked in use (bit 27: the street's walkers, through the keeper below) and
    // releases everything else that only the all-motions pack holds.
    void TrimOnDemandMotions();
    // Every motion of the action set's keys (its first run of each key) is kept.
    void KeepMotionSet(int32_t set) override;
    // Who marks the street's walkers' motions as in use when trimming starts (the wanderer manager); null none.
    static void (*KeepStreetMotions)();
    // Group 4 for every battle motion of a fighter kind: the motions of its action sets, of its move tables
    // (a kind-5 move's first motion excepted) and of its special moves.
    void AddBattleMotionsOfKind(int32_t kind);
    // The same for the kind of every fighter of the current encounter.
    void AddEncounterMotions();
    // The action sets, move tables and special-move entries of a kind (eight slots each; counts[3] says how
    // many are used), gathered from every row of that kind; returns the number of rows.
    static uint32_t GetBattleMotionRows(int32_t kind, int32_t* sets, int32_t* tables, int32_t* specials, int32_t* counts);

    // ---- reactions: the motion of row 0-1, column 0-7 of the reaction table (0 outside it)
    static int32_t GetReactionMotion(int32_t row, int32_t column);
    // Raises the human's talk emotion (level 4 for columns 0-3, else 2) and makes the reaction the human
    // motion's next motion, at once when asked; EndReactionMotion lets the emotion go.
    void PlayReactionMotion(Human* human, int32_t row, int32_t column, bool applyNow);
    void EndReactionMotion(Human* human);

    // ---- root motion, sampled on the root bank's skeleton
    struct RootPose {
        float translation[4] = {};
        int32_t heading = 0;
    };
    // The root bone of the motion at the frame (false, out untouched, when the motion is not in memory).
    bool SampleRootPose(RootPose* out, int32_t id, float frame);
    int32_t GetRootHeadingAt(int32_t id, float frame);
    // The root translation at frame 1.
    bool GetRootPosition(float* out, int32_t id);
    // Where z lies between the root z of A and B: -1 below A, 2 above B, 0 when they are equal, else the ratio.
    float GetTravelRatio(float z, int32_t idA, int32_t idB);
    // The root travel of A and B between fractions from and to of their lengths, blended by t (the height is
    // the blend of their start heights); with addEnds each adds its translation at its full length.
    void BlendRootTravel(float* out, float t, int32_t idA, int32_t idB, float from, float to, bool addEnds);
    static int32_t GetQuaternionHeading(const float* q);
    // Samples the node of that name key in the data of property index `index` at a frame (all its channels);
    // false when the data is not in memory or has no such node.
    bool SampleNode(vqd::cgs_channel_record* out, const uint8_t key[32], int32_t index, float frame) const;

    // ---- registration and the per-frame passes
    // Appends a motion; false (with a report) when the list already holds 2,048.
    bool Register(Motion::EntityMotion* motion);
    void Unregister(Motion::EntityMotion* motion);
    uint32_t GetMotionCount() const { return motionCount_; }
    Motion::EntityMotion* GetMotion(uint32_t i) const { return i < motionCount_ ? motions_[i] : nullptr; }
    int32_t FindMotionIndex(const Motion::EntityMotion* motion) const;
    void UpdateGroup(int32_t group);
    void EvaluateGroupParallel(int32_t group);
    // The same evaluations on the job workers, a few motions a job, the calling thread taking jobs until all
    // are done; each evaluation builds its matrices in its own job. On the task threads when the job system
    // is not running.
    void EvaluateGroupOnJobs(int32_t group);
    void UpdateAfterPhysicsGroup(int32_t group);
    void FinishFrameGroup(int32_t group);
    void EvaluateAndFinish();
    // Whether the human motions sample their main layers on the job workers early in their update, once the
    // frames have advanced, so that the evaluation usually finds them ready. On by default; turned off, every
    // evaluation samples its own layers (tests compare the two).
    bool SamplesLayersAhead() const { return layersAhead_; }
    void SetLayerSamplesAhead(bool on) { layersAhead_ = on; }

    // ---- the frame's clock, read from the action manager at the start of every update pass (the fighter
    // manager runs its group's pass before the manager's own update): the time scale of the manager's time
    // group, the double step, and the frames the update covers. The frame step itself stays one frame.
    float GetFrameStep() const { return frameStep_; }
    float GetTimeScale() const { return timeScale_; }
    bool IsDoubleStep() const { return doubleStep_; }
    void SetFrameClock(float frameStep, float timeScale, bool doubleStep);
    // The frames the current update covers (1 when 0) and the factor that scales root movement: the inverse
    // of the frame's time step (time scale x frame step, 0 while time stands still), so that the movement a
    // motion's root covered, once scaled back by that step, is exactly what the motion played.
    int32_t GetFrameCount() const { return frameCount_; }
    float GetMovementFactor() const { return movementFactor_; }
    void SetMovementClock(int32_t frameCount, float movementFactor);

    // Where the banks find their models: by default the shared skeleton mesh of the bank's number (GetSharedMesh);
    // tests give their own. Null puts the default back.
    using BankModelSource = vqd::cgs_model* (*)(int32_t bank);
    static void SetBankModelSource(BankModelSource source);

    // The main thread's matrix stack, held from construction (the controllers evaluate with it), and the
    // manager's own heap stacks, kept for its lifetime.
    vqd::cmm_matrix_stack* GetMainMatrixStack() const { return mainStack_; }
    vqd::cmm_matrix_stack_heap* GetHeapMatrixStack(uint32_t i) const {
        return i < Motion::kHeapMatrixStackCount ? heapStacks_[i] : nullptr;
    }

    bool IsDeferring() const { return deferring_; }
    uint32_t GetDeferredCount() const { return deferredCount_; }

private:
    // EvaluateGroupOnJobs, each motion's own finish after its evaluation when asked; false (nothing done) when
    // the jobs cannot be had.
    bool EvaluateOnJobs(int32_t group, bool finishOwn);
    // The current scenario has parameter 28 = 1, parameter 35 = 1 and kind 1: its own archives, no encounter.
    static bool IsBattleFreeScenario();
    void BuildBanks();
    // Takes the frame's clock from the action manager; without one the clock is left as it was set.
    void ReadFrameClock();
    void ReleaseBank(Motion::BankRecord* bank);

    CFileMotionSet* actionSet_ = nullptr;
    CDrawBase* drawNode_ = nullptr;
    vqd::cmm_matrix_stack* mainStack_ = nullptr;
    vqd::cmm_matrix_stack_heap* heapStacks_[Motion::kHeapMatrixStackCount] = {};
    Motion::EntityMotion* motions_[Motion::kMotionListCapacity] = {};
    Motion::EntityMotion* evaluating_[Motion::kMotionListCapacity] = {};  // the motions of the evaluation pass
    uint32_t motionCount_ = 0;
    uint16_t deferred_[Motion::kDeferredReleaseCapacity] = {};
    uint32_t deferredCount_ = 0;
    bool deferring_ = false;
    bool setUp_ = false;
    bool layersAhead_ = true;
    float frameStep_ = 1.0f;
    float timeScale_ = 1.0f;
    bool doubleStep_ = false;
    int32_t frameCount_ = 1;
    float movementFactor_ = 1.0f;
    char bankEntryText_[32] = {};
    char gmtNameText_[32] = {};
    char archiveNameText_[32] = {};
};

// 1 when the motions of `set` (a motion id; 0 counts as resident) are in memory; otherwise asks for them and
// answers 0. Without a motion manager there is nothing to wait for: 1.
inline int32_t EnsureMotionSetLoaded(int32_t set) {
    MotionManager* m = MotionManager::Get();
    if (m == nullptr || set == 0 || m->IsMotionSetResident(set) != 0) return 1;
    if (!m->IsMotionLoadedOrPending(set)) m->RequestMotionSet(set);
    return 0;
}
