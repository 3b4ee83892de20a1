// The loader of a stage's reactive-object layout ("ROPB" files of the "LAYOUT" and "LAYARI" lines of a
// stage-data block): on arrival it requests the kinds of its records; by group it creates the props as
// reactive objects through the arms-dispose action, removes, switches off and on, hides and shows them, and
// tells when the files of its kinds are ready. A file that is not a layout this program reads, or a failed
// load, holds no placements.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

class reactive_object;

constexpr uint32_t kRopbMagic = 0x42504F52;  // "ROPB" as little-endian bytes
constexpr uint32_t kRopbVersion1 = 0x10001;
constexpr uint32_t kRopbVersion2 = 0x10002;
constexpr uint32_t kRopbVersion3 = 0x10003;
constexpr uint32_t kRopbHeaderBytes = 32;
constexpr uint32_t kRopbGroupBytes = 16;
constexpr uint32_t kRopbRecordBytes = 48;
constexpr uint32_t kRopbBoundsBytes = 48;
constexpr uint32_t kRopbIdSlots = 1280;
constexpr int32_t kRopbLowestGroup = -1;
constexpr int32_t kRopbHighestGroup = 510;
constexpr uint32_t kRopbStateHeld = 0x2;      // the object's state bit of a held object
constexpr uint32_t kRopbStatePinned = 0x80000;  // the hold flag's state bit

// One placement as the file gives it (prepared to native order).
struct RopbRecord {
    uint8_t key[16];
    float position[3];
    uint32_t id;      // 0: a fresh id
    float rotation[4];
};
static_assert(sizeof(RopbRecord) == kRopbRecordBytes);

void InvalidateWorldBox();

class CFileRObjLayout : public CFileBase {
public:
    using CFileBase::CFileBase;
    ~CFileRObjLayout() override;
    // A new layout changes the world the objects' world box was measured from: it is measured again.
    const bool worldBoxReset = (InvalidateWorldBox(), true);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Checks and prepares a layout image in place (the image stays the caller's and must outlive the
    // loader); false leaves the loader without placements.
    bool Parse(void* image, uint32_t bytes);
    // Requests every record's kind (mode 1) with the time of day taken now.
    void RequestKinds();

    // Creates the objects of a group (-1 included); records already created are skipped.
    void SpawnObjects(int32_t mode, int32_t group);
    // Removes the objects of a group (-1: every group) except held ones; `clear` also forgets both group
    // sets.
    void RemoveObjects(int32_t group, int32_t clear);
    // Switch every created object off and on again without destroying it.
    void HideObjects();
    void ShowObjects();
    // The same for the objects of one group only (-1: every group).
    void HideGroup(int32_t group);
    void ShowGroup(int32_t group);
    // Hide and show only the drawing of every created object.
    void HideDrawing();
    void ShowDrawing();
    // The hold flag: while set, created objects are pinned.
    void SetHold(bool hold);
    // Whether the files of the layout's kinds are ready (a layout without placements is).
    bool ResourcesReady();
    // The object with this entity id went away by itself: its slot and the created bit of the record that
    // slot holds are freed.
    void ForgetObject(int32_t id);
    // An object that took over a placement of this layout (a broken object's fragment or broken form):
    // its id goes into the first free slot (the slots of objects that are gone are freed first when none
    // is), so that removing or hiding its group reaches it. With a record (-1: none) the record stays
    // created while the object lives and no longer follows the object it came from. False when the table is
    // full: the object is left out and must not point at this layout.
    bool AddObject(int32_t id, int32_t record);
    // When the layout carries bounds: the two per-frame visibility jobs, one over the file's placement list
    // and one over the run-time copies, each writing its list's visibility bytes and values against the
    // current camera. The wait finishes both and forgets their tickets.
    void StartVisibilityJobs();
    void WaitVisibilityJobs();
    // The visibility byte and value of a placement in the file's list (0) or the run-time list (1); 0
    // without bounds.
    uint8_t VisibilityOf(uint32_t list, uint32_t record) const;
    uint32_t VisibilityValueOf(uint32_t list, uint32_t record) const;

    bool HasPlacements() const { return recordCount != 0; }
    uint32_t RecordCount() const { return recordCount; }
    const RopbRecord* Record(uint32_t i) const { return i < recordCount ? &records[i] : nullptr; }
    uint32_t Version() const { return version; }
    uint32_t GroupCount() const { return uint32_t(groups.size()); }
    bool IsCreated(uint32_t record) const { return record < created.size() && created[record] != 0; }
    bool GroupAsked(int32_t group) const { return InRange(group) && asked[size_t(group + 1)]; }
    bool GroupCreated(int32_t group) const { return InRange(group) && made[size_t(group + 1)]; }
    uint32_t LiveObjectCount() const;
    int32_t ObjectIdAt(uint32_t slot) const { return slot < kRopbIdSlots ? ids[slot] : -1; }
    int32_t TimeOfDay() const { return timeOfDay; }

    int32_t objectsHidden = 0;
    int32_t drawingHidden = 0;
    int32_t visibilityJobStarts = 0;
    int32_t visibilityJobWaits = 0;
    bool ready = true;
    bool hold = false;

private:
    struct Group {
        int32_t key;
        uint32_t count;
        uint32_t first;
    };
    static bool InRange(int32_t g) { return g >= kRopbLowestGroup && g <= kRopbHighestGroup; }
    reactive_object* ObjectInSlot(uint32_t slot) const;
    void Sweep();
    // The first free slot of the id table, after freeing the slots of gone objects when none is; -1 when
    // the table is full.
    int32_t FreeSlot();
    void FinishVisibilityJobs();
    void CreateRecord(uint32_t record, int32_t mode, int32_t groupKey);
    template <typename Fn>
    void ForEachObject(Fn fn);

    uint32_t version = 0;
    uint32_t recordCount = 0;
    RopbRecord* records = nullptr;
    const float* fileBounds = nullptr;
    uint8_t* fileVisibility = nullptr;   // written by the visibility jobs
    uint32_t* fileValues = nullptr;
    std::vector<Group> groups;
    std::vector<int32_t> kinds;      // per record: the kind requested on arrival, -1 none
    std::vector<uint8_t> created;    // per record: its object exists
    std::vector<int32_t> slotRecord = std::vector<int32_t>(kRopbIdSlots, -1);  // per id slot: its record
    std::vector<int32_t> ids = std::vector<int32_t>(kRopbIdSlots, -1);
    std::bitset<512> asked, made;
    int32_t timeOfDay = 1;
    bool requested = false;
    // Run-time copies that the created objects update.
    std::vector<float> runBounds;
    std::vector<uint8_t> runVisibility;
    std::vector<uint32_t> runValues;
    uint32_t visibilityTickets[2] = {0, 0};  // job batches in flight (0: none, or it ran at once)

public:
    CFileRObjLayout(const CFileRObjLayout&) = delete;
};
