// Motion::ResourceManager: the owner of every motion data file (".gmt") and effect file (".mep") in memory.
// It loads motion archives and single members of the all-motions pack on request, keeps for each file the
// set of archives that hold it (one holder bit per archive number), releases a file when no holder is left,
// and binds loaded motion data into the motion banks' bindings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/heap_category.h"
#include "engine/base/path.h"

class CFileBase;
class CFileMep;
class CFileMotionProperty;
class CFileArchiveMotion;

namespace vqd {
struct cgs_motion;
struct cgs_motion_bind;
struct cgs_model;
}

namespace Motion {

class BankSkeleton;
class BoneMaskSet;
class MotionCtrl;

constexpr uint32_t kArchiveQueueCapacity = 4;
constexpr uint32_t kMemberQueueCapacity = 140;
constexpr uint32_t kMemberScanLimit = 126;       // archive scans stop while the member queue holds more
constexpr uint32_t kAllScanLimit = 127;          // the all-motions scan stops at this many queued members
constexpr uint32_t kMotionSetRequestLimit = 137; // RequestMotionSet does nothing from this many on
constexpr uint32_t kMembersPerStep = 32;
constexpr int32_t kBankCount = 88;
constexpr int32_t kRootBank = 41;                // the skeleton root motion is sampled on
constexpr int32_t kHandPatternCount = 9;

enum ArchiveState : int32_t {
    kArchiveIdle = 0,
    kArchiveQueued = 1,
    kArchiveLoading = 2,
    kArchiveScanning = 3,
    kArchiveResident = 4,
    kArchiveReleasedWhileLoading = 5,
};

struct DataEntry {
    uint32_t holder = 0;   // bit n: held by archive n
    uint32_t group = 0;    // bit g: members of group g may be loaded
    uint32_t present = 0;  // bit n: archive n, being scanned, holds the file
    uint32_t state = 0;
    // bit n: its load through archive n failed (a file missing or refused); it is not asked for through n
    // again until n is released, so that a motion whose data cannot arrive leaves the queues empty
    uint32_t failed = 0;
    vqd::cgs_motion* motion = nullptr;
};

struct EffectEntry {
    uint32_t holder = 0;
    uint32_t group = 0;
    uint32_t present = 0;
    uint32_t state = 0;  // 0 load when present; 2 release when unheld; 3 release now
    uint32_t failed = 0;  // bit n: its load through archive n failed, as for motion data
    CFileMep* loader = nullptr;
    const void* data = nullptr;
    size_t size = 0;  // bytes of data when it was adopted without a loader
};

// A motion bank: one shared skeleton and the binding through which any loaded motion data plays on it.
struct BankRecord {
    vqd::cgs_model* model = nullptr;
    vqd::cgs_motion_bind* binding = nullptr;
    MotionCtrl* controller = nullptr;
    BoneMaskSet* masks = nullptr;
    BankSkeleton* skeleton = nullptr;
    void* handPoses = nullptr;  // 9 poses of the bone count (hand banks only)
    bool supportsSolving = false;
    bool Complete() const { return model != nullptr && binding != nullptr && controller != nullptr; }
};

class LoadRequestData {
public:
    enum Kind : int32_t { kArchiveAtOnce = 0, kArchiveStreamed = 1, kData = 2, kEffect = 3 };
    LoadRequestData(int32_t kind, const char* path, int32_t archive);
    virtual ~LoadRequestData();
    LoadRequestData(const LoadRequestData&) = delete;
    LoadRequestData& operator=(const LoadRequestData&) = delete;
    virtual void Cancel();

    int32_t kind;
    CFileBase* loader = nullptr;
    char path[vqd::kPathChars] = {};
    int32_t archive;
    bool cancelled = false;
};

class LoadRequestArchive : public LoadRequestData {
public:
    LoadRequestArchive(int32_t kind, const char* path, int32_t archive, bool lock, bool loadAtOnce);
    ~LoadRequestArchive() override;
    void Cancel() override;
    CFileArchiveMotion* Pack() const;
    // The folder its members are read from: the path without ".par", then "/".
    void Folder(char* out) const;

    bool done = false;
    bool lock = false;
    bool loadAtOnce = false;
};

class LoadRequestGMT : public LoadRequestData {
public:
    LoadRequestGMT(int32_t kind, const char* path, int32_t archive, int32_t index);
    int32_t index;
};

class LoadRequestEffect : public LoadRequestData {
public:
    LoadRequestEffect(int32_t kind, const char* path, int32_t archive, int32_t id);
    int32_t id;
};

class ResourceManager {
public:
    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    virtual void OnArchiveLoaded(LoadRequestArchive* request);
    virtual void ReleaseArchive(int32_t number);
    virtual void ReleaseGmt(int32_t index);
    virtual void ReleaseMep(int32_t id, int32_t mode);
    virtual void BeginDeferredRelease() = 0;
    virtual void EndDeferredRelease() = 0;

    // Queues an archive (refused, with a report and its state left as it was, when four are pending).
    void RequestArchive(int32_t number, bool loadAtOnce, bool lock);
    void RequestArchiveIfAbsent(int32_t number);
    // Requests every motion data file and the effect file of the motion from the all-motions pack.
    void RequestMotionSet(int32_t id);
    // Flags data entries (property indices, as a motion reports its used motions) as in use: bit 27 of their
    // holder masks, so that trimming keeps them; indices outside the table are skipped.
    void KeepMotions(const int32_t* indices, uint32_t count);
    // Flags a motion's data entries (every alternative but kind 1) and its effect entry as in use.
    void KeepMotion(int32_t id);
    // Flags every motion of an action set as in use (the motion manager knows the sets; here nothing).
    virtual void KeepMotionSet(int32_t set) { (void)set; }
    bool IsIdle() const { return archiveCount_ == 0 && memberCount_ == 0; }
    bool IsDataResident(int32_t index) const;
    bool IsDataLoadedOrPending(int32_t index) const;
    bool IsMotionLoadedOrPending(int32_t id) const;
    float GetMotionLength(int32_t index) const;
    int32_t GetMotionFrameCount(int32_t index) const;
    int32_t GetArchiveState(int32_t number) const;
    const DataEntry* GetDataEntry(int32_t index) const;
    const EffectEntry* GetEffectEntry(int32_t id) const;
    const void* GetEffectData(int32_t id) const;
    int32_t FindDataIndex(const vqd::cgs_motion* motion) const;
    // Binds the data entry's motion object as layer index of a binding, of one bank, or (MotionManager) of
    // every complete bank, each only when not bound yet; 1.
    int32_t BindData(int32_t index, vqd::cgs_motion_bind* binding);
    int32_t BindDataToBank(int32_t index, int32_t bank);
    int32_t BindMotionToBank(int32_t id, int32_t bank);
    const BankRecord* GetBank(int32_t bank) const;

    // Frame work: the member-queue poll, one archive-queue step, the queue run to its end, and the
    // all-motions pack's scan.
    void PollMemberQueue();
    void StepArchiveQueue();
    void FlushArchiveQueue();
    void StepAllMotionsScan();
    uint32_t GetMemberQueueCount() const { return memberCount_; }
    const LoadRequestData* GetMemberRequest(uint32_t i) const { return i < memberCount_ ? memberQueue_[i] : nullptr; }
    // The heap category that loaders of packs and members take: the motion heap, switched to the debug heap
    // while the all-motions pack is scanned.
    uint32_t GetResourceHeapCategory() const { return resourceCategory_; }
    uint32_t GetArchiveQueueCount() const { return archiveCount_; }
    // The all-motions pack's scan: 0 not requested, 2 scanning, 4 finished.
    int32_t GetAllScanState() const { return allScanState_; }
    // The pending request of an archive number (the all-motions request for 31); null when none.
    const LoadRequestArchive* GetArchiveRequest(int32_t number) const {
        return const_cast<ResourceManager*>(this)->FindPendingArchive(number);
    }

    // Motion data made from a loaded file image (linked in place); null when the image is refused.
    static vqd::cgs_motion* MakeMotionObject(void* image, uint32_t size);
    // Puts an already made motion object into a data entry (taking over the reference); for loaders that
    // deliver data another way and for tests.
    void AdoptMotion(int32_t index, vqd::cgs_motion* motion, uint32_t holderBits);
    // Puts prepared effect elements (the words after a .mep header, host order) held by the caller into an
    // effect entry that has no loader; for loaders that deliver data another way and for tests.
    void AdoptEffect(int32_t id, const void* data, size_t size);
    // The effect elements of effect entry id and their size in bytes; null when none are in memory.
    const void* GetEffectBlock(int32_t id, size_t* size) const;

    const CFileMotionProperty* Property() const { return property_; }
    int32_t DataEntryCount() const { return dataCount_; }
    int32_t EffectEntryCount() const { return effectCount_; }

protected:
    void CreateTables();
    void TearDownResources();
    void RefreshBankBindings();
    void ClearGroupBits(int32_t group);
    void SetDataGroup(int32_t index, int32_t group, bool on);
    void SetEffectGroup(int32_t id, int32_t group, bool on);
    bool StartPack(LoadRequestArchive* request);
    bool ScanMember(LoadRequestArchive* request);
    LoadRequestArchive* FindPendingArchive(int32_t number);
    void RequestDataThrough(LoadRequestArchive* request, int32_t index);
    void RequestEffectThrough(LoadRequestArchive* request, int32_t id);
    void StepEffect(int32_t id);
    bool IsDataRequested(int32_t index) const;
    bool IsEffectRequested(int32_t id) const;
    void CompleteMember(LoadRequestData* request);
    void MarkFailed(const LoadRequestData* request);
    uint64_t FlushSignature() const;
    bool QueueMember(LoadRequestData* request);

    CFileMotionProperty* property_ = nullptr;
    int32_t archiveStates_[32] = {};
    LoadRequestArchive* archiveQueue_[kArchiveQueueCapacity] = {};
    uint32_t archiveCount_ = 0;
    LoadRequestData* memberQueue_[kMemberQueueCapacity] = {};
    uint32_t memberCount_ = 0;
    LoadRequestArchive* allMotions_ = nullptr;
    int32_t allScanState_ = 0;  // 0 not requested, 2 scanning, 4 finished
    LoadRequestArchive* locked_ = nullptr;
    DataEntry* data_ = nullptr;
    int32_t dataCount_ = 0;  // G + 8
    EffectEntry* effects_ = nullptr;
    int32_t effectCount_ = 0;  // N
    BankRecord banks_[kBankCount];
    bool tornDown_ = false;
    uint32_t scannedMembers_ = 0;
    uint32_t resourceCategory_ = vqd::eHEAP_CATEGORY_CHARA;

    friend class LoadRequestArchive;
};

}  // namespace Motion
