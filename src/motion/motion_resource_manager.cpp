/*
 * Loads motion packs with their .gmt and .mep members and decides when loaded entries go. A pack
 * request sits in the archive queue, is scanned once its file is in, and wanted members become
 * requests of their own, completed at once or through the member queue. The data and effect tables
 * keep masks with one bit per archive: who lists an entry, who holds it, through whom it failed.
 * ReleaseArchive drops an archive's bits and frees entries left without a holder. Queued work
 * advances only while the step and poll methods keep being called.
 */
#include "src/motion/motion_resource_manager.h"

#include <cstring>
#include <new>

#include "engine/base/format.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/model/gmt_format.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_object.h"
#include "engine/system/debug_output.h"
#include "port/utf8_file.h"
#include "src/file/file_archive.h"
#include "src/file/file_base.h"
#include "src/file/file_gmt.h"
#include "src/file/file_manager.h"
#include "src/hact/hact_manager.h"
#include "src/motion/file_mep.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_tables.h"

namespace {
namespace motion_resources {

constexpr uint32_t kNameCut = 30;  // each name part is cut to this many characters

// Appends to a terminated string in place. A part longer than 30 characters contributes its first
// 30, and a part that would not fit is shortened so that the terminator still lands inside the
// buffer. With room 10 and 7 characters used, at most 2 more are added.
void AppendCut(char* out, size_t room, const char* part) {
    const size_t used = std::strlen(out);
    size_t n = part != nullptr ? std::strlen(part) : 0;
    if (n > kNameCut) n = kNameCut;
    if (used + n >= room) n = used < room ? room - 1 - used : 0;
    std::memcpy(out + used, part, n);
    out[used + n] = '\0';
}

// The extension must be exactly four characters, dot included. The length test comes first because
// a shorter name would make the comparison start before the string.
bool EndsWith(const char* name, uint32_t length, const char* ext) {
    return length >= 4 && std::memcmp(name + length - 4, ext, 4) == 0;
}

// Turns a mask of archives into one archive number: 0x28 has bits 3 and 5 set and gives 3. An
// empty mask gives -1.
int32_t LowestBit(uint32_t mask) {
    for (int32_t b = 0; b < 32; ++b)
        if ((mask & (1u << b)) != 0) return b;
    return -1;
}

// A loader can report that it is loaded although the read failed, so this is asked after IsLoaded
// or WaitLoaded and before the contents are used.
bool LoadSucceeded(const CFileBase* loader) { return loader->result == 1 && loader->buffer != nullptr && loader->size > 0; }

}  // namespace motion_resources
}  // namespace

namespace Motion {

// ---- load requests

LoadRequestData::LoadRequestData(int32_t k, const char* p, int32_t number) : kind(k), archive(number) {
    FormatPathBuffer(path, p != nullptr ? p : "");
}

// The request owns its loader. Code that wants to keep a loader beyond the request has to null
// this pointer first, as CompleteMember does for effects.
LoadRequestData::~LoadRequestData() { delete loader; }

// Marks the request without deleting anything. The queue that holds it still waits for the loader
// to report that it is loaded, then drops the request without using its data.
void LoadRequestData::Cancel() {
    cancelled = true;
    if (loader != nullptr) loader->CancelLoad();
}

LoadRequestArchive::LoadRequestArchive(int32_t k, const char* p, int32_t number, bool lockFlag, bool atOnce)
    : LoadRequestData(k, p, number), lock(lockFlag), loadAtOnce(atOnce) {}

LoadRequestArchive::~LoadRequestArchive() = default;

void LoadRequestArchive::Cancel() {
    LoadRequestData::Cancel();
    done = true;
}

// The cast holds because StartPack is what fills the loader of an archive request, and it creates
// a CFileArchiveMotion.
CFileArchiveMotion* LoadRequestArchive::Pack() const { return static_cast<CFileArchiveMotion*>(loader); }

// Gives the prefix for member paths: "a/b.par" becomes "a/b/". It has to agree with the mount name
// StartPack derives by the same cut, since members are asked for under that folder.
void LoadRequestArchive::Folder(char* out) const {
    std::memcpy(out, path, vqd::kPathChars);
    const size_t n = std::strlen(out);
    if (n >= 4 && std::strcmp(out + n - 4, ".par") == 0) out[n - 4] = '\0';
    motion_resources::AppendCut(out, vqd::kPathChars, "/");
}

LoadRequestGMT::LoadRequestGMT(int32_t k, const char* p, int32_t number, int32_t i) : LoadRequestData(k, p, number), index(i) {}

LoadRequestEffect::LoadRequestEffect(int32_t k, const char* p, int32_t number, int32_t i) : LoadRequestData(k, p, number), id(i) {}

// ---- the manager

ResourceManager::ResourceManager() {
    // The all-motions pack lives outside the archive queue: StepArchiveQueue does not see it,
    // FindPendingArchive returns it by its number, and it stays until TearDownResources.
    allMotions_ = new LoadRequestArchive(LoadRequestData::kArchiveStreamed, kAllMotionsPath, kArchiveAll, false, false);
    StartPack(allMotions_);
}

ResourceManager::~ResourceManager() { TearDownResources(); }

// Runs once; the destructor calls it again harmlessly after an explicit call. Requests go first,
// then motions and effect loaders, then the tables, and the all-motions pack last. The counts end
// at 0, so index checks in the queries reject every entry afterwards.
void ResourceManager::TearDownResources() {
    if (tornDown_) return;
    tornDown_ = true;
    for (uint32_t i = 0; i < archiveCount_; ++i) delete archiveQueue_[i];
    archiveCount_ = 0;
    // This pointer refers to a request in the queue that was just deleted, so it must not outlive
    // it.
    locked_ = nullptr;
    for (uint32_t i = 0; i < memberCount_; ++i) delete memberQueue_[i];
    memberCount_ = 0;
    for (int32_t i = 0; i < dataCount_; ++i) {
        data_[i].holder = data_[i].group = 0;
        if (data_[i].motion != nullptr) vqd::cgs_motion_release(data_[i].motion);
        data_[i].motion = nullptr;
    }
    for (int32_t i = 0; i < effectCount_; ++i) {
        delete effects_[i].loader;
        effects_[i] = EffectEntry{};
    }
    delete[] data_;
    delete[] effects_;
    data_ = nullptr;
    effects_ = nullptr;
    dataCount_ = effectCount_ = 0;
    delete allMotions_;
    allMotions_ = nullptr;
}

// Does nothing until the property file is ready and nothing once the tables exist, so it can be
// called repeatedly. The data table gets kFreeSlots entries beyond those the property file names;
// a scan does not reach them, but AdoptMotion accepts their indices.
void ResourceManager::CreateTables() {
    if (property_ == nullptr || !property_->IsReady() || data_ != nullptr) return;
    dataCount_ = property_->GetDataCount() + kFreeSlots;
    effectCount_ = property_->GetMotionCount();
    data_ = new DataEntry[size_t(dataCount_)];
    // Allocates at least one entry, while effectCount_ keeps the real count and so still rejects
    // id 0 when there are no effects.
    effects_ = new EffectEntry[size_t(effectCount_ > 0 ? effectCount_ : 1)];
}

// ---- queries

bool ResourceManager::IsDataResident(int32_t index) const {
    return index >= 0 && index < dataCount_ && data_[index].motion != nullptr;
}

// Searches the member queue alone. Members of a pack that is loaded at once never enter it,
// because they are completed within the call that asks for them.
bool ResourceManager::IsDataRequested(int32_t index) const {
    for (uint32_t i = 0; i < memberCount_; ++i) {
        const LoadRequestData* r = memberQueue_[i];
        if (r->kind == LoadRequestData::kData && static_cast<const LoadRequestGMT*>(r)->index == index) return true;
    }
    return false;
}

bool ResourceManager::IsEffectRequested(int32_t id) const {
    for (uint32_t i = 0; i < memberCount_; ++i) {
        const LoadRequestData* r = memberQueue_[i];
        if (r->kind == LoadRequestData::kEffect && static_cast<const LoadRequestEffect*>(r)->id == id) return true;
    }
    return false;
}

bool ResourceManager::IsDataLoadedOrPending(int32_t index) const { return IsDataResident(index) || IsDataRequested(index); }

bool ResourceManager::IsMotionLoadedOrPending(int32_t id) const {
    // Motion 0 stands for no motion, so there is nothing to wait for and the answer is true even
    // without a property file.
    if (id == 0) return true;
    if (property_ == nullptr) return false;
    return IsDataLoadedOrPending(int32_t(property_->GetValue(id)));
}

// Data that is not resident reports a length of 1, not 0, here and in GetMotionFrameCount. The
// result therefore can't be used to tell whether the data is loaded; IsDataResident does that.
float ResourceManager::GetMotionLength(int32_t index) const {
    return IsDataResident(index) ? float(data_[index].motion->length) : 1.0f;
}

int32_t ResourceManager::GetMotionFrameCount(int32_t index) const {
    return IsDataResident(index) ? data_[index].motion->length : 1;
}

int32_t ResourceManager::GetArchiveState(int32_t number) const {
    return number >= 0 && number < 32 ? archiveStates_[number] : kArchiveIdle;
}

const DataEntry* ResourceManager::GetDataEntry(int32_t index) const {
    return index >= 0 && index < dataCount_ ? &data_[index] : nullptr;
}

const EffectEntry* ResourceManager::GetEffectEntry(int32_t id) const {
    return id >= 0 && id < effectCount_ ? &effects_[id] : nullptr;
}

const void* ResourceManager::GetEffectData(int32_t id) const {
    const EffectEntry* e = GetEffectEntry(id);
    return e != nullptr ? e->data : nullptr;
}

// Stores the pointer without copying, so the memory stays the caller's and has to outlive the
// entry's use of it. An effect that came from a file is left alone, because its data belongs to
// its loader. Passing null clears an earlier adoption, size included.
void ResourceManager::AdoptEffect(int32_t id, const void* data, size_t size) {
    if (id < 0 || id >= effectCount_ || effects_[id].loader != nullptr) return;
    effects_[id].data = data;
    effects_[id].size = data != nullptr ? size : 0;
}

// The size comes from the loader for an effect read from a file, and from the entry for an adopted
// one. It is set to 0 before any early return, so the caller can read it even when the result is
// null.
const void* ResourceManager::GetEffectBlock(int32_t id, size_t* size) const {
    const EffectEntry* e = GetEffectEntry(id);
    *size = 0;
    if (e == nullptr || e->data == nullptr) return nullptr;
    *size = e->loader != nullptr ? e->loader->GetDataSize() : e->size;
    return e->data;
}

// Compares pointers, not contents. Null is refused up front because every slot that isn't resident
// holds null and the first of them would match.
int32_t ResourceManager::FindDataIndex(const vqd::cgs_motion* motion) const {
    for (int32_t i = 0; motion != nullptr && i < dataCount_; ++i)
        if (data_[i].motion == motion) return i;
    return -1;
}

const BankRecord* ResourceManager::GetBank(int32_t bank) const {
    return bank >= 0 && bank < kBankCount ? &banks_[bank] : nullptr;
}

// ---- binding

int32_t ResourceManager::BindData(int32_t index, vqd::cgs_motion_bind* binding) {
    if (binding == nullptr || !IsDataResident(index)) return 1;
    const vqd::cgs_motion_entry* slot = binding->slot(index);
    if (slot != nullptr && slot->motion == nullptr) vqd::cgs_motion_bind_set(binding, uint32_t(index), data_[index].motion);
    return 1;
}

int32_t ResourceManager::BindDataToBank(int32_t index, int32_t bank) {
    if (bank < 0 || bank >= kBankCount) return 1;
    return BindData(index, banks_[bank].binding);
}

// A result of 0 means the motion has no usable data index. A result of 1 means only that it has
// one: data that isn't resident yet, or a bank number out of range, also gives 1 with nothing
// bound.
int32_t ResourceManager::BindMotionToBank(int32_t id, int32_t bank) {
    if (property_ == nullptr) return 0;
    const uint32_t index = property_->GetValue(id);
    if (index == uint32_t(kNoData) || index == kInvalidMotionValue) return 0;
    BindDataToBank(int32_t(index), bank);
    return 1;
}

// Brings each bank in line with the data table: slots whose data has gone are cleared and slots
// with a missing or different motion are set. The loop stops at the smaller of the two sizes,
// which is why the slot needs no null check here.
void ResourceManager::RefreshBankBindings() {
    for (BankRecord& bank : banks_) {
        if (bank.binding == nullptr) continue;
        for (int32_t i = 0; i < dataCount_ && uint32_t(i) < bank.binding->slot_count; ++i) {
            const vqd::cgs_motion_entry* slot = bank.binding->slot(i);
            if (data_[i].motion == nullptr && slot->motion != nullptr)
                vqd::cgs_motion_bind_clear(bank.binding, uint32_t(i));
            else if (data_[i].motion != nullptr && slot->motion != data_[i].motion)
                vqd::cgs_motion_bind_set(bank.binding, uint32_t(i), data_[i].motion);
        }
    }
}

// ---- group bits

void ResourceManager::ClearGroupBits(int32_t group) {
    const uint32_t bit = 1u << group;
    for (int32_t i = 0; i < dataCount_; ++i) data_[i].group &= ~bit;
    for (int32_t i = 0; i < effectCount_; ++i) effects_[i].group &= ~bit;
}

void ResourceManager::SetDataGroup(int32_t index, int32_t group, bool on) {
    if (index < 0 || index >= dataCount_) return;
    if (on)
        data_[index].group |= 1u << group;
    else
        data_[index].group &= ~(1u << group);
}

void ResourceManager::SetEffectGroup(int32_t id, int32_t group, bool on) {
    if (id < 0 || id >= effectCount_) return;
    if (on)
        effects_[id].group |= 1u << group;
    else
        effects_[id].group &= ~(1u << group);
}

// ---- motion objects

vqd::cgs_motion* ResourceManager::MakeMotionObject(void* image, uint32_t size) {
    if (image == nullptr || size == 0 || vqd::cgs_gmt_link(image, size) < 0) return nullptr;
    return vqd::cgs_motion_create(image, size, 0);
}

// Takes over the caller's reference whatever happens: the motion is stored, or released if the
// index is out of range or the slot is taken. The caller must not release it afterwards.
void ResourceManager::AdoptMotion(int32_t index, vqd::cgs_motion* motion, uint32_t holderBits) {
    if (index < 0 || index >= dataCount_ || motion == nullptr) {
        if (motion != nullptr) vqd::cgs_motion_release(motion);
        return;
    }
    // The holder bits are added even when the slot already has a motion, so the new holder keeps
    // the existing one alive.
    data_[index].holder |= holderBits;
    if (data_[index].motion != nullptr) {
        vqd::cgs_motion_release(motion);
        return;
    }
    data_[index].motion = motion;
}

// ---- requests

bool ResourceManager::StartPack(LoadRequestArchive* request) {
    if (request->loader != nullptr) return true;
    // During an HAct, a locking pack that is loaded at once takes the single lock. Other packs of
    // that sort then stay queued until StepArchiveQueue has finished this one.
    if (request->lock && request->loadAtOnce && IsHActActive()) locked_ = request;
    char mount[vqd::kPathChars];
    // The pack is mounted under its own path without the extension: "a/b.par" mounts as "a/b".
    std::memcpy(mount, request->path, sizeof mount);
    const size_t n = std::strlen(mount);
    if (n >= 4 && std::strcmp(mount + n - 4, ".par") == 0) mount[n - 4] = '\0';
    const uint32_t category = request->lock ? uint32_t(vqd::eHEAP_CATEGORY_TEMP) : resourceCategory_;
    // A streamed pack keeps its members packed on disk: only its index is held, and members are read one
    // request at a time.
    const bool keepCompressed = request->kind == LoadRequestData::kArchiveStreamed;
    request->loader = new (std::nothrow) CFileArchiveMotion(request->path, category, mount, kFileLoadAlloc, 0,
                                                            keepCompressed, 0, nullptr, 0);
    return request->loader != nullptr;
}

// Archive numbers run from 0 to 31 because each one is a bit in the entries' 32-bit masks. The
// request is queued in both cases; what differs is whether its file starts loading now or waits
// for the lock.
void ResourceManager::RequestArchive(int32_t number, bool loadAtOnce, bool lock) {
    if (number < 0 || number >= 32) return;
    if (archiveCount_ >= kArchiveQueueCapacity) {
        vqd::debug_print("motion resources: archive %d refused, %u archive requests pending\n", number, archiveCount_);
        return;
    }
    char path[vqd::kPathChars] = {};
    const char* name = ArchiveTableName(number);
    if (name != nullptr)
        vqd::snprintf(path, int32_t(sizeof path), "%s%s", kMotionFolder, name);
    else
        vqd::snprintf(path, int32_t(sizeof path), "%s%d", kMotionFolder, number);
    auto* request = new (std::nothrow) LoadRequestArchive(
        loadAtOnce ? LoadRequestData::kArchiveAtOnce : LoadRequestData::kArchiveStreamed, path, number, lock, loadAtOnce);
    if (request == nullptr) return;
    // A waiting request has no loader yet. The queued state is what keeps StepArchiveQueue from
    // mistaking that for a loader that couldn't be made.
    const bool waits = loadAtOnce && lock && IsHActActive();
    if (!waits) StartPack(request);
    archiveStates_[number] = waits ? kArchiveQueued : kArchiveLoading;
    archiveQueue_[archiveCount_++] = request;
}

// The all-motions pack is already being loaded by the constructor, so asking for it only starts
// its scan, and only the first time. For other numbers, any state but idle counts as present or on
// its way.
void ResourceManager::RequestArchiveIfAbsent(int32_t number) {
    if (number == kArchiveAll) {
        if (allScanState_ == 0) allScanState_ = 2;
        return;
    }
    if (GetArchiveState(number) == kArchiveIdle) RequestArchive(number, false, false);
}

LoadRequestArchive* ResourceManager::FindPendingArchive(int32_t number) {
    if (number == kArchiveAll) return allMotions_;
    // While the queue is stepped, a finished request leaves an empty slot until the step closes the gaps,
    // and a pack still being scanned asks for its members' pack in the meantime.
    for (uint32_t i = 0; i < archiveCount_; ++i)
        if (archiveQueue_[i] != nullptr && archiveQueue_[i]->archive == number) return archiveQueue_[i];
    return nullptr;
}

bool ResourceManager::QueueMember(LoadRequestData* request) {
    if (memberCount_ >= kMemberQueueCapacity) return false;
    memberQueue_[memberCount_++] = request;
    return true;
}

// Asks for one data file inside the given pack. With a request path of "a/b.par" and the data name
// "run", the file is "a/b/run.gmt". The member queue isn't searched for the same index, so callers
// check IsDataLoadedOrPending first to avoid queueing it twice.
void ResourceManager::RequestDataThrough(LoadRequestArchive* request, int32_t index) {
    if (request == nullptr || index < 0 || index >= dataCount_) return;
    DataEntry& entry = data_[index];
    // Set before the early returns, so data that is already resident also gains this archive as a
    // holder and survives the release of the one that loaded it.
    entry.holder |= 1u << request->archive;
    if (entry.motion != nullptr || (entry.failed & (1u << request->archive)) != 0) return;
    const bool atOnce = request->kind == LoadRequestData::kArchiveAtOnce;
    // Only streamed members need a queue slot; a full queue doesn't stop a pack that is loaded at
    // once. The check comes before the request is allocated, so a refusal leaves nothing to free.
    if (!atOnce && memberCount_ >= kMemberQueueCapacity) {
        vqd::debug_print("motion resources: motion data %d refused, the member queue is full\n", index);
        return;
    }
    char path[vqd::kPathChars];
    request->Folder(path);
    motion_resources::AppendCut(path, sizeof path, property_ != nullptr ? property_->GetDataName(index) : nullptr);
    motion_resources::AppendCut(path, sizeof path, ".gmt");
    auto* r = new (std::nothrow) LoadRequestGMT(LoadRequestData::kData, path, request->archive, index);
    if (r == nullptr) return;
    r->loader = new (std::nothrow) CFileGmt(r->path, resourceCategory_, kFileLoadAlloc, atOnce ? 1 : 0);
    if (atOnce) {
        // A pack loaded at once hands its members over at once: the read is waited for before it is used.
        if (r->loader != nullptr) r->loader->WaitLoaded();
        CompleteMember(r);
        delete r;
        return;
    }
    QueueMember(r);
}

// Works like RequestDataThrough, with the motion's name and the .mep extension. Here too the queue
// is not searched for a duplicate; callers ask IsEffectRequested before.
void ResourceManager::RequestEffectThrough(LoadRequestArchive* request, int32_t id) {
    if (request == nullptr || id < 0 || id >= effectCount_) return;
    EffectEntry& entry = effects_[id];
    entry.holder |= 1u << request->archive;
    if (entry.loader != nullptr || (entry.failed & (1u << request->archive)) != 0) return;
    const bool atOnce = request->kind == LoadRequestData::kArchiveAtOnce;
    if (!atOnce && memberCount_ >= kMemberQueueCapacity) {
        vqd::debug_print("motion resources: effect %d refused, the member queue is full\n", id);
        return;
    }
    char path[vqd::kPathChars];
    request->Folder(path);
    motion_resources::AppendCut(path, sizeof path, property_ != nullptr ? property_->GetMotionName(id) : nullptr);
    motion_resources::AppendCut(path, sizeof path, ".mep");
    auto* r = new (std::nothrow) LoadRequestEffect(LoadRequestData::kEffect, path, request->archive, id);
    if (r == nullptr) return;
    vqd::bool_stack_push(0);
    r->loader = new (std::nothrow) CFileMep(r->path, resourceCategory_, kFileLoadAllocFlagged, atOnce ? 1 : 0);
    vqd::bool_stack_pop();
    if (atOnce) {
        // A pack loaded at once hands its members over at once: the read is waited for before it is used.
        if (r->loader != nullptr) r->loader->WaitLoaded();
        CompleteMember(r);
        delete r;
        return;
    }
    QueueMember(r);
}

// Moves a finished load into its table entry but leaves the request for the caller to delete. An
// entry that is filled already is no failure: the new load is simply dropped with the request.
void ResourceManager::CompleteMember(LoadRequestData* r) {
    if (r->cancelled) return;
    if (r->loader == nullptr || !motion_resources::LoadSucceeded(r->loader)) {
        MarkFailed(r);
        return;
    }
    if (r->kind == LoadRequestData::kData) {
        const int32_t index = static_cast<LoadRequestGMT*>(r)->index;
        if (index < 0 || index >= dataCount_ || data_[index].motion != nullptr) return;
        // The motion file's loader prepared the data when it arrived; the motion is built from it.
        data_[index].motion = static_cast<CFileGmt*>(r->loader)->CreateMotion();
        if (data_[index].motion == nullptr) MarkFailed(r);
    } else if (r->kind == LoadRequestData::kEffect) {
        const int32_t id = static_cast<LoadRequestEffect*>(r)->id;
        auto* mep = static_cast<CFileMep*>(r->loader);
        if (id < 0 || id >= effectCount_ || effects_[id].loader != nullptr) return;
        if (mep->GetFileDataPointer() == nullptr) {
            MarkFailed(r);
            return;
        }
        effects_[id].loader = mep;
        effects_[id].data = mep->GetFileDataPointer();
        r->loader = nullptr;  // the entry holds the loader now
    }
}

// Sets one failed bit per archive, which stops the same member from being asked for through that
// archive over and over. A failure through archive 5 sets 0x20 and leaves a request through
// archive 6 possible. ReleaseArchive clears the bit.
void ResourceManager::MarkFailed(const LoadRequestData* r) {
    if (r->archive < 0 || r->archive >= 32) return;
    // A member asked for before its pack has arrived (the all-motions pack loads in the background) may
    // still come: only a failure once the pack is in counts.
    if (r->archive == kArchiveAll && (allMotions_ == nullptr || allMotions_->loader == nullptr || !allMotions_->loader->IsLoaded()))
        return;
    const uint32_t bit = 1u << r->archive;
    if (r->kind == LoadRequestData::kData) {
        const int32_t index = static_cast<const LoadRequestGMT*>(r)->index;
        if (index < 0 || index >= dataCount_ || (data_[index].failed & bit) != 0) return;
        data_[index].failed |= bit;
    } else if (r->kind == LoadRequestData::kEffect) {
        const int32_t id = static_cast<const LoadRequestEffect*>(r)->id;
        if (id < 0 || id >= effectCount_ || (effects_[id].failed & bit) != 0) return;
        effects_[id].failed |= bit;
    } else {
        return;
    }
    vqd::debug_print("motion resources: \"%s\" could not be loaded; not asked for again until archive %d goes\n", r->path,
                     r->archive);
}

// Asks for every data file a motion can choose from, plus its effect, through the all-motions
// pack. When the member queue is already at the limit, nothing is asked for or held, so the call
// has to be repeated later.
void ResourceManager::RequestMotionSet(int32_t id) {
    if (property_ == nullptr || memberCount_ >= kMotionSetRequestLimit) return;
    const MotionRecord* record = property_->GetEntry(id);
    if (record == nullptr || id == 0) return;
    for (uint32_t i = 0; i < record->alternatives.count; ++i) {
        const ListEntry& e = record->alternatives.entries[i];
        if (e.Unused() || e.kind == 1 || e.value == kFileNoData || int32_t(e.value) >= dataCount_) continue;
        data_[e.value].holder |= 1u << kArchiveAll;
        if (!IsDataLoadedOrPending(e.value)) RequestDataThrough(allMotions_, e.value);
    }
    if (record->effect_reference != -1) {
        // The reference is one less than the effect id: 11 means effect 12, and -1 means none.
        const int32_t effect = record->effect_reference + 1;
        if (effect > 0 && effect < effectCount_) {
            effects_[effect].holder |= 1u << kArchiveAll;
            if (effects_[effect].loader == nullptr && !IsEffectRequested(effect)) RequestEffectThrough(allMotions_, effect);
        }
    }
}

void ResourceManager::KeepMotions(const int32_t* indices, uint32_t count) {
    if (indices == nullptr) return;
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < dataCount_) data_[indices[i]].holder |= 1u << kArchiveKept;
}

// Loads nothing; it adds the kArchiveKept holder to the motion's data and effect, so releasing the
// archive they came from doesn't free them. Releasing kArchiveKept itself takes the bit away
// again.
void ResourceManager::KeepMotion(int32_t id) {
    const MotionRecord* record = property_ != nullptr && id != 0 ? property_->GetEntry(id) : nullptr;
    if (record == nullptr) return;
    for (uint32_t i = 0; i < record->alternatives.count; ++i) {
        const ListEntry& e = record->alternatives.entries[i];
        if (e.Unused() || e.kind == 1 || e.value == kFileNoData || int32_t(e.value) >= dataCount_) continue;
        data_[e.value].holder |= 1u << kArchiveKept;
    }
    const int32_t effect = record->effect_reference + 1;
    if (record->effect_reference != -1 && effect > 0 && effect < effectCount_) effects_[effect].holder |= 1u << kArchiveKept;
}

// ---- the queues

void ResourceManager::PollMemberQueue() {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < memberCount_; ++i) {
        LoadRequestData* r = memberQueue_[i];
        if (r->loader != nullptr && !r->loader->IsLoaded()) {
            memberQueue_[kept++] = r;
            continue;
        }
        CompleteMember(r);
        delete r;
    }
    for (uint32_t i = kept; i < memberCount_; ++i) memberQueue_[i] = nullptr;
    memberCount_ = kept;
}

// Handles one pack member. False means the pack has no more members and marks the request done;
// true also covers members that were passed over. A member read while the property file or the
// tables are absent is passed over for good in this scan.
bool ResourceManager::ScanMember(LoadRequestArchive* request) {
    // Counts skipped members too, so that FlushSignature sees a scan move on even when it requests
    // nothing.
    ++scannedMembers_;
    ArchiveMemberEntry member{};
    CFileArchiveMotion* pack = request->Pack();
    if (pack == nullptr || !pack->NextEntry(&member)) {
        request->done = true;
        return false;
    }
    if (member.kindFlag != 1 || property_ == nullptr || data_ == nullptr) return true;
    member.name[sizeof member.name - 1] = '\0';
    const uint32_t length = uint32_t(std::strlen(member.name));
    const bool isData = motion_resources::EndsWith(member.name, length, ".gmt");
    const bool isEffect = motion_resources::EndsWith(member.name, length, ".mep");
    if (!isData && !isEffect) return true;
    // Drops the extension for the name lookup: "run.gmt" has length 7, and the terminator at index
    // 4 would be wrong, so it goes to index 3, leaving "run".
    member.name[length - 4] = '\0';
    const int32_t number = request->archive;
    const uint32_t bit = 1u << number;
    const uint32_t groupBit = 1u << ArchiveGroup(number);
    if (isData) {
        const int32_t index = property_->FindGmtByMotionName(member.name);
        if (index < 0 || index >= property_->GetDataCount()) return true;
        DataEntry& entry = data_[index];
        entry.present |= bit;
        entry.holder |= bit;
        // Members of the battle archive don't join their group by being listed. They load only if
        // the group bit was set beforehand, for instance by SetDataGroup.
        if (number != kArchiveBattle) entry.group |= groupBit;
        if ((entry.group & groupBit) != 0) {
            entry.state = 0;
            // The pack asked is the lowest-numbered one that lists the data, which need not be the
            // one being scanned. If archives 3 and 7 both list it, archive 3 is asked.
            if (!IsDataLoadedOrPending(index)) RequestDataThrough(FindPendingArchive(motion_resources::LowestBit(entry.present)), index);
        }
    } else {
        const int32_t id = property_->FindByLowerName(member.name);
        if (id < 1 || id >= property_->GetMotionCount()) return true;
        EffectEntry& entry = effects_[id];
        entry.present |= bit;
        if (number != kArchiveBattle) entry.group |= groupBit;
        if ((entry.group & groupBit) != 0) {
            entry.state = 0;
            StepEffect(id);
        }
    }
    return true;
}

// Acts on the entry's state without changing it. State 0 asks for the file if some pack lists it,
// state 2 releases once neither a holder nor a group remains, and state 3 releases regardless.
void ResourceManager::StepEffect(int32_t id) {
    if (id < 0 || id >= effectCount_) return;
    EffectEntry& e = effects_[id];
    switch (e.state) {
        case 0:
            if (e.loader == nullptr && e.present != 0 && !IsEffectRequested(id))
                RequestEffectThrough(FindPendingArchive(motion_resources::LowestBit(e.present)), id);
            break;
        case 2:
            if (e.holder == 0 && e.group == 0) ReleaseMep(id, 0);
            break;
        case 3:
            ReleaseMep(id, 1);
            break;
        default:
            break;
    }
}

// Moves each queued pack one stage on. Finished requests are deleted during the walk but only
// leave a null slot, because ScanMember may search the same array; the gaps are closed after the
// loop.
void ResourceManager::StepArchiveQueue() {
    for (uint32_t i = 0; i < archiveCount_; ++i) {
        LoadRequestArchive* r = archiveQueue_[i];
        int32_t& state = archiveStates_[r->archive];
        if (state == kArchiveQueued) {
            // Starting a pack can take the lock again, so during an HAct later queued requests in
            // this same walk keep waiting and go one after another.
            if (locked_ == nullptr) {
                state = kArchiveLoading;
                StartPack(r);
            }
            continue;
        }
        if (r->loader != nullptr && !r->loader->IsLoaded()) continue;
        bool destroy = false;
        // A pack whose loader could not be made never arrives: its request goes as a failed pack's does.
        if (r->loader == nullptr || r->cancelled || !motion_resources::LoadSucceeded(r->loader) ||
            r->Pack()->mountHandle == 0) {
            state = kArchiveIdle;
            destroy = true;
        } else if (r->kind == LoadRequestData::kArchiveAtOnce) {
            // The done flag set by a scan is acted on in the next step, not in the step that
            // reached the pack's end.
            if (r->done) {
                OnArchiveLoaded(r);
                destroy = true;
            } else {
                if (state == kArchiveLoading) state = kArchiveScanning;
                // While an HAct runs and the file manager has requests open, the scan pauses,
                // because each wanted member of such a pack would block until its read is through.
                const bool hold = IsHActActive() && g_pFileManager != nullptr && g_pFileManager->HasPendingRequests();
                // Limited per step for the same blocking reads. The queue limit matters here as
                // well, since a member also listed by a lower-numbered streamed pack goes through
                // the queue.
                for (uint32_t n = 0; !hold && n < kMembersPerStep && memberCount_ <= kMemberScanLimit; ++n)
                    if (!ScanMember(r)) break;
            }
        } else {
            if (!r->done) {
                if (state == kArchiveLoading) state = kArchiveScanning;
                while (memberCount_ <= kMemberScanLimit)
                    if (!ScanMember(r)) break;
            }
            // A streamed pack has to stay until its members are read. The test is on the whole
            // member queue, so members of other packs delay it too.
            if (r->done && memberCount_ == 0) {
                OnArchiveLoaded(r);
                destroy = true;
            }
        }
        if (destroy) {
            if (locked_ == r) locked_ = nullptr;
            delete r;
            archiveQueue_[i] = nullptr;
        }
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < archiveCount_; ++i)
        if (archiveQueue_[i] != nullptr) archiveQueue_[kept++] = archiveQueue_[i];
    for (uint32_t i = kept; i < archiveCount_; ++i) archiveQueue_[i] = nullptr;
    archiveCount_ = kept;
}

// Condenses queue sizes, scanned members, pack states and done flags into one number. Equal values
// before and after a pass tell FlushArchiveQueue that nothing moved. It reads every slot up to the
// count, so it must run after the gaps are closed.
uint64_t ResourceManager::FlushSignature() const {
    uint64_t sig = uint64_t(archiveCount_) << 48 | uint64_t(memberCount_) << 32 | scannedMembers_;
    for (uint32_t i = 0; i < archiveCount_; ++i) {
        const LoadRequestArchive* r = archiveQueue_[i];
        sig = sig * 31 + uint64_t(archiveStates_[r->archive]) * 2 + (r->done ? 1 : 0);
    }
    return sig;
}

void ResourceManager::FlushArchiveQueue() {
    // Each pass finishes a request or moves its load or scan on. A pack that cannot arrive (no request made
    // for it) would never move: the flush then stops and leaves the queue to the frame steps.
    while (archiveCount_ > 0) {
        bool moving = false;
        for (uint32_t i = 0; i < archiveCount_; ++i) {
            LoadRequestArchive* r = archiveQueue_[i];
            if (r->loader != nullptr) r->loader->WaitLoaded();
            if (archiveStates_[r->archive] == kArchiveQueued ? locked_ == nullptr : r->loader != nullptr && r->loader->IsLoaded())
                moving = true;
        }
        if (!moving) break;
        const uint64_t before = FlushSignature();
        // The step may queue new members, so they are waited for and completed after it; that
        // empties the queue and lets a streamed pack finish in the next pass.
        StepArchiveQueue();
        for (uint32_t i = 0; i < memberCount_; ++i)
            if (memberQueue_[i]->loader != nullptr) memberQueue_[i]->loader->WaitLoaded();
        PollMemberQueue();
        // A pack held back during an HAct scans nothing and leaves the signature equal, so the
        // loop ends here instead of spinning.
        if (FlushSignature() == before) break;
    }
}

// Scans in portions: it stops when the member queue reaches the limit and resumes on a later call
// while the state is 2. State 4 is set once the pack has no more members.
void ResourceManager::StepAllMotionsScan() {
    if (allScanState_ != 2 || allMotions_ == nullptr || allMotions_->loader == nullptr) return;
    if (!allMotions_->loader->IsLoaded()) return;
    // The single files found here are held apart from the motion heap while the scan runs.
    const uint32_t saved = resourceCategory_;
    resourceCategory_ = vqd::eHEAP_CATEGORY_DEBUG;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_DEBUG, 0);
    while (memberCount_ < kAllScanLimit)
        if (!ScanMember(allMotions_)) break;
    vqd::heap_pop_category();
    // The category goes back before returning because RequestDataThrough and RequestEffectThrough
    // hand it to every loader they make.
    resourceCategory_ = saved;
    if (allMotions_->done) allScanState_ = 4;
}

// ---- completion and release

void ResourceManager::OnArchiveLoaded(LoadRequestArchive* request) {
    const uint32_t bit = 1u << request->archive;
    for (int32_t i = 0; i < dataCount_; ++i) data_[i].present &= ~bit;
    for (int32_t i = 0; i < effectCount_; ++i) effects_[i].present &= ~bit;
    archiveStates_[request->archive] = request->cancelled ? kArchiveIdle : kArchiveResident;
}

// Bank bindings aren't touched here; RefreshBankBindings clears the slots of data that has gone.
void ResourceManager::ReleaseGmt(int32_t index) {
    if (index < 0 || index >= dataCount_ || data_[index].motion == nullptr) return;
    vqd::cgs_motion_release(data_[index].motion);
    data_[index].motion = nullptr;
}

// The data pointer of a loaded effect points into its loader, so both go together. For an adopted
// effect there is no loader, and only the pointer is forgotten.
void ResourceManager::ReleaseMep(int32_t id, int32_t) {
    if (id < 0 || id >= effectCount_) return;
    effects_[id].data = nullptr;
    effects_[id].size = 0;
    delete effects_[id].loader;
    effects_[id].loader = nullptr;
}

// Stops what the archive still has under way, then withdraws its bits from all entries. Only
// entries that lose their last holder are freed, so anything shared with another archive stays.
void ResourceManager::ReleaseArchive(int32_t number) {
    if (number < 0 || number >= 32) return;
    LoadRequestArchive* pending = number == kArchiveAll ? nullptr : FindPendingArchive(number);
    auto cancelMembers = [this, number] {
        for (uint32_t i = 0; i < memberCount_; ++i)
            if (memberQueue_[i]->archive == number) memberQueue_[i]->Cancel();
    };
    int32_t& state = archiveStates_[number];
    switch (state) {
        case kArchiveIdle:
            // The all-motions pack is not in the archive queue, but members asked for through it
            // can be; they are cancelled here while the pack itself stays.
            cancelMembers();
            break;
        case kArchiveQueued:
            // The waiting request goes with the archive.
            for (uint32_t i = 0; i < archiveCount_; ++i) {
                if (archiveQueue_[i] != pending) continue;
                if (locked_ == pending) locked_ = nullptr;
                delete pending;
                for (uint32_t k = i + 1; k < archiveCount_; ++k) archiveQueue_[k - 1] = archiveQueue_[k];
                archiveQueue_[--archiveCount_] = nullptr;
                break;
            }
            state = kArchiveIdle;
            break;
        case kArchiveLoading:
            // The request isn't deleted while its loader may be busy. StepArchiveQueue removes it
            // once the load has ended and then sets the state to idle.
            if (pending != nullptr) pending->Cancel();
            state = kArchiveReleasedWhileLoading;
            break;
        case kArchiveScanning:
            if (pending != nullptr) pending->Cancel();
            cancelMembers();
            state = kArchiveReleasedWhileLoading;
            break;
        case kArchiveResident:
            state = kArchiveIdle;
            break;
        default:
            break;
    }
    const uint32_t bit = 1u << number;
    // What failed to load through the archive may load when it is asked for again.
    for (int32_t i = 0; i < dataCount_; ++i) data_[i].failed &= ~bit;
    for (int32_t i = 0; i < effectCount_; ++i) effects_[i].failed &= ~bit;
    BeginDeferredRelease();
    for (int32_t i = 0; i < dataCount_; ++i) {
        const uint32_t was = data_[i].holder;
        data_[i].holder &= ~bit;
        // Data with no holder to begin with is left alone; only the change from held to unheld
        // releases it. With holder 0x28, releasing archive 3 leaves 0x20 and keeps the motion, and
        // releasing archive 5 then frees it.
        if (was != 0 && data_[i].holder == 0) ReleaseGmt(i);
    }
    EndDeferredRelease();
    for (int32_t i = 0; i < effectCount_; ++i) {
        const uint32_t was = effects_[i].holder;
        effects_[i].holder &= ~bit;
        // Unlike data, an effect that has a loader but no holder is released as well. An adopted
        // effect without holder or loader is passed by.
        if (effects_[i].holder == 0 && (was != 0 || effects_[i].loader != nullptr)) {
            effects_[i].state = 3;
            StepEffect(i);
        }
    }
}

}  // namespace Motion
