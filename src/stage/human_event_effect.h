// The human event effect action (id 60): keeps the motion-effect data (".mep") that the humans' effect
// lists read for their timed effects. It mounts the event pack first, then reads the event file out of it
// and drops the pack loader once the file is in; missions ask whether it is ready and release it.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CFileArchiveBase;
class CFileMep;

constexpr int32_t kHumanEventEffectActionId = 60;
constexpr char kHumanEventFolder[] = "data/effect/human_event/";
constexpr char kHumanEventPackName[] = "btl";
constexpr char kHumanEventFileName[] = "test";

class CActionEffectHumanEventMan : public CActionBase {
public:
    static constexpr int32_t kPackSlots = 1;

    CActionEffectHumanEventMan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionEffectHumanEventMan() override;

    // Starts the load of the event pack of `index` (replacing a loader already there).
    void LoadEventPack(int32_t index);
    // Starts the read of an event file into the slot of `index` (replacing a loader already there).
    void LoadEventFile(const char* path, int32_t index);
    // The loaded effect data, or null (flag not 0, no loader, not loaded yet, or the load failed).
    const void* GetEventData(int32_t flag, int32_t index) const;
    // 1 for a non-zero value; else 1 unless a pack is still loading.
    int32_t IsEventDataReady(int32_t value) const;
    // Drops the event file (index 0) and the pack loader of the index.
    void ReleaseEventData(int32_t index);

    // Second step of the load once the pack is in; drops the pack loader once the file is in. A pack or
    // file that failed ends the loading: both loaders go, and the data stays null.
    void Update() override;

    CFileArchiveBase* GetPackLoader(int32_t index) const { return InRange(index) ? m_packLoaders[index] : nullptr; }
    CFileMep* GetEventFileLoader(int32_t index) const { return InRange(index) ? m_fileLoaders[index] : nullptr; }

private:
    static bool InRange(int32_t index) { return index >= 0 && index < kPackSlots; }
    void DropLoaders(int32_t index);

    CFileArchiveBase* m_packLoaders[kPackSlots] = {};
    CFileMep* m_fileLoaders[kPackSlots] = {};
};
