// The game's own folder for per-user files ("Orvo", then "Varnel4") under one of the user's known folders,
// chosen by its index in the known-folder table, and the small platform routines that stand beside it: the
// list of storage entries and the draw-node factory.
#pragma once

#include <cstddef>
#include <cstdint>

class CActionBase;
class CDrawBase;
class CVisibleBase;

constexpr const char* kAppDataFolderNames[2] = {"Orvo", "Varnel4"};

// The known folder of the index as UTF-8, at most capacity - 1 bytes and a terminator. False, with the
// buffer untouched, for an index outside the table (0-5) or a folder the system cannot give; otherwise
// whether the buffer is not empty.
bool GetKnownFolderPath(int32_t index, char* buffer, size_t capacity);
// The known folder with "/Orvo/Varnel4" appended, each level created when missing (a failure to create is
// silent: the caller finds out when it opens its file). False when the known folder cannot be had or the
// path does not fit the capacity whole; then no level of it is created.
bool GetAppDataFolder(int32_t index, char* buffer, size_t capacity);
// The same path, creating nothing.
bool GetAppDataFolderPath(int32_t index, char* buffer, size_t capacity);

// One storage entry: it owns two separately allocated blocks (program operator new) besides its data.
struct StorageEntry {
    void* first = nullptr;
    void* second = nullptr;
    // Frees each owned block that is set and clears its pointer.
    void ReleaseBuffers();
};

// A list of storage entries. The array is allocated from the game heap with its element count in front
// (as an array of records with destructors is); NewEntries makes one in that form.
struct StorageEntryList {
    StorageEntry* entries;
    uint32_t capacity;
    int32_t count;

    // No array, the capacity, a count of 0; returns the list.
    StorageEntryList* Init(uint32_t capacity);
    // Releases every entry's blocks from the last to the first and frees the array.
    void FreeEntries();
    // FreeEntries, then a count of 0; returns 0.
    int32_t Clear();
    // The entry at index when the array exists and the index is below the count; else null.
    StorageEntry* GetEntry(uint32_t index) const;
    int32_t GetCount() const { return count; }

    // An array of n empty entries with its count in front; null when it cannot be had.
    static StorageEntry* NewEntries(uint32_t n);
};

// A draw node of the owner with the visible node, scene-pass mask and register flag; null when it cannot be
// allocated.
CDrawBase* NewDrawNode(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow);

// The platform layer's small fixed routines: two record initialisers and the answers of services this platform
// does not offer (nothing to do, or "no").
struct ZeroPairRecord {
    uint64_t words[2];
};
struct PointerCountRecord {
    void* pointer;
    uint32_t value;
};
inline ZeroPairRecord* InitZeroPairRecord(ZeroPairRecord* r) {
    r->words[0] = r->words[1] = 0;
    return r;
}
inline PointerCountRecord* InitPointerCountRecord(PointerCountRecord* r) {
    r->pointer = nullptr;
    r->value = 0;
    return r;
}
inline void PlatformNoOpA() {}
inline void PlatformNoOpB() {}
inline bool PlatformAnswersNoA() { return false; }
inline bool PlatformAnswersNoB() { return false; }
inline bool PlatformAnswersNoC() { return false; }
inline bool PlatformAnswersNoD() { return false; }
inline bool PlatformAnswersNoE() { return false; }
