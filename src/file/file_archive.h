// Archive loaders: a loader that loads a ".par" pack and mounts it into the engine's virtual file tree
// under a mount path (CFileArchiveBase), and one that can then walk the mounted pack and offer every
// member, by its full path, to a per-kind hook (CFileArchive). A pack is loaded whole (mounted from
// memory, unmounted again after its walk) or index-only (mounted over the open file, members read on
// demand). The kinds of this file and of later loaders differ only in their settings and hooks.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kArchiveCloseQueue = 3;

class CFileArchiveBase : public CFileBase {
public:
    CFileArchiveBase(const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode,
                     int32_t loadNow = 0, bool indexOnly = false, void* callerBuffer = nullptr, uint32_t callerSize = 0);
    // Unmounts, queues the close of an index-only pack's file, then the loader base's teardown.
    ~CFileArchiveBase() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Mounts a delivered pack (nothing for a failed load).
    void OnMounted();

    uint32_t mountHandle = 0;
    bool indexOnly = false;
    char mountPath[vqd::kPathChars] = {};
};

class CFileArchive : public CFileArchiveBase {
public:
    CFileArchive(const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode, int32_t loadNow = 0,
                 bool indexOnly = false, bool registerMembers = false, void* callerBuffer = nullptr,
                 uint32_t callerSize = 0);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // The member hook: once per member file with its full path, then once with null after the walk.
    virtual void RegisterMembers(const char* memberPath);
    // Walks the members now, or asks for the walk when the pack arrives.
    void RegisterAll();
    // The walk below mountPath (sub-path empty for the whole pack): sub-folders first, then files.
    void WalkMembers(const char* subPath);

    bool registerMembers = false;

protected:
    // True for a kind whose members are read by path after the walk: a pack held in memory then stays
    // mounted, and the kind lets it go itself once its members have loaded (or when it is destroyed).
    virtual bool KeepsMountAfterWalk() const { return false; }
    // Reads a member whole from the mounted pack under the heap category (allocation flag on, no drain):
    // the buffer (the caller frees it) or null, and its size.
    static void* ReadMember(const char* memberPath, uint32_t heapCategory, uint32_t* size);
    // True when the member path ends in the three characters of ext (a path of at least four characters).
    static bool HasExtension(const char* memberPath, const char* ext);

private:
    void Walk(const char* subPath, uint32_t depth, uint32_t* budget);
};

// An index-only pack mounted over its open file; members are read later by path.
class CFileArchiveHead : public CFileArchiveBase {
public:
    CFileArchiveHead(const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode);
};

// One entry of a motion pack's top folder.
struct ArchiveMemberEntry {
    uint32_t kindFlag;  // 1 a file, 0 a sub-folder
    uint32_t nameLength;
    char name[vqd::kPathChars];
};

// A pack whose top folder the motion system walks through NextEntry.
class CFileArchiveMotion : public CFileArchiveBase {
public:
    CFileArchiveMotion(const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode,
                       int32_t loadNow, bool indexOnly, int32_t unused, void* callerBuffer, uint32_t callerSize);
    ~CFileArchiveMotion() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // The next entry of the top folder: false when none is left.
    bool NextEntry(ArchiveMemberEntry* entry);

    uint32_t directory = 0;
};
