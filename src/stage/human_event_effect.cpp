/*
 * Loads one effect file in two polled steps and answers whether that loading is over.
 * LoadEventPack starts the archive; Update waits for it, starts the file read with LoadEventFile,
 * then waits for the file. The two loader pointers are the whole state: a pack loader means that
 * loading is under way, and once Update has dropped it the file loader alone holds the data.
 */
#include "src/stage/human_event_effect.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_archive.h"
#include "src/motion/file_mep.h"

namespace {
namespace human_event_effect {

// Writes "%s%s" + suffix (the pack) or the event file's path; false when it would not fit.
bool FormatPath(char (&out)[vqd::kPathChars], const char* format, const char* a, const char* b, const char* c) {
    const int n = std::snprintf(out, sizeof out, format, a, b, c);
    // snprintf returns the length the full text needs without its terminator, so n equal to the
    // buffer size already means a cut path.
    return n > 0 && size_t(n) < sizeof out;
}

// Finished without data: a failed read, a cancelled one, or an event file too short for its header.
bool LoadFailed(const CFileBase* loader) { return loader->IsLoaded() && loader->result != 1; }

}  // namespace human_event_effect
}  // namespace

CActionEffectHumanEventMan::CActionEffectHumanEventMan(int32_t id, int32_t priority, int32_t heapCategory,
                                                       int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionEffectHumanEventMan::~CActionEffectHumanEventMan() {
    for (int32_t i = 0; i < kPackSlots; ++i) DropLoaders(i);
}

void CActionEffectHumanEventMan::DropLoaders(int32_t index) {
    // The file loader goes first, since its read comes out of the mounted pack.
    delete m_fileLoaders[index];
    m_fileLoaders[index] = nullptr;
    delete m_packLoaders[index];
    m_packLoaders[index] = nullptr;
}

void CActionEffectHumanEventMan::LoadEventPack(int32_t index) {
    if (!InRange(index)) return;
    delete m_packLoaders[index];
    m_packLoaders[index] = nullptr;
    char path[vqd::kPathChars];
    char mount[vqd::kPathChars];
    // The pack is data/effect/human_event/btl.par, mounted as data/effect/human_event/btl; the
    // file path built in Update starts with that mount.
    if (!human_event_effect::FormatPath(path, "%s%s%s", kHumanEventFolder, kHumanEventPackName, ".par")) return;
    if (!human_event_effect::FormatPath(mount, "%s%s%s", kHumanEventFolder, kHumanEventPackName, "")) return;
    // The paths are built before the push, so the early returns cannot leave the heap category
    // pushed.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    m_packLoaders[index] = new CFileArchiveBase(path, vqd::eHEAP_CATEGORY_EFFECT, mount, kFileLoadAlloc);
    vqd::heap_pop_category();
}

void CActionEffectHumanEventMan::LoadEventFile(const char* path, int32_t index) {
    if (!InRange(index) || path == nullptr) return;
    delete m_fileLoaders[index];
    m_fileLoaders[index] = nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    m_fileLoaders[index] = new CFileMep(path, vqd::eHEAP_CATEGORY_EFFECT, kFileLoadAllocFlagged);
    vqd::heap_pop_category();
}

void CActionEffectHumanEventMan::Update() {
    CFileArchiveBase* pack = m_packLoaders[0];
    if (pack == nullptr || !pack->IsLoaded()) return;
    if (human_event_effect::LoadFailed(pack)) {
        // Waiting on would keep the missions' readiness test false for good.
        DropLoaders(0);
        return;
    }
    CFileMep* file = m_fileLoaders[0];
    if (file == nullptr) {
        char path[vqd::kPathChars];
        if (!human_event_effect::FormatPath(path, "%s%s/%s.mep", kHumanEventFolder, kHumanEventPackName,
                                            kHumanEventFileName)) {
            DropLoaders(0);
            return;
        }
        LoadEventFile(path, 0);
        return;
    }
    if (!file->IsLoaded()) return;
    if (human_event_effect::LoadFailed(file) || file->GetFileDataPointer() == nullptr) {
        DropLoaders(0);
        return;
    }
    // A null pack loader is what IsEventDataReady reports as ready, so it goes only after the file
    // has arrived.
    delete m_packLoaders[0];
    m_packLoaders[0] = nullptr;
}

const void* CActionEffectHumanEventMan::GetEventData(int32_t flag, int32_t index) const {
    if (flag != 0 || !InRange(index)) return nullptr;
    const CFileMep* file = m_fileLoaders[index];
    if (file == nullptr || !file->IsLoaded() || file->result != 1) return nullptr;
    return file->GetFileDataPointer();
}

int32_t CActionEffectHumanEventMan::IsEventDataReady(int32_t value) const {
    if (value != 0) return 1;
    // Ready means that no load is running, not that data exists: after a failed load this gives 1
    // while GetEventData gives null.
    return m_packLoaders[0] == nullptr ? 1 : 0;
}

void CActionEffectHumanEventMan::ReleaseEventData(int32_t index) {
    if (!InRange(index)) return;
    if (index == 0) {
        delete m_fileLoaders[0];
        m_fileLoaders[0] = nullptr;
    }
    // Without its pack loader Update does nothing, so a release in mid-load also ends the load.
    delete m_packLoaders[index];
    m_packLoaders[index] = nullptr;
}
