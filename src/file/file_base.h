// CFileBase: the base of every game data-file loader. Its constructor starts the load (a request in the
// file manager's ring, a buffer the caller already holds, or a whole-file read on the spot); when the data
// has arrived the file manager runs the loader's completion, which stores size and result and calls the
// data hook OnLoaded that each kind overrides; then the loaded flag is set. Destroying a loader that is
// still loading cancels its request (unless blocking) and waits for it to end.
//
// The protocol of a derived kind: call this constructor first; touch the delivered bytes only in the data
// hook, which acts only when result is 1 and a buffer is present; expect empty data once loaded (a failed
// load sets the loaded flag too).
#pragma once

#include <cstdint>

#include "engine/base/path.h"

// Load modes.
constexpr uint32_t kFileLoadAlloc = 0;          // the file manager allocates the buffer
constexpr uint32_t kFileLoadAllocFlagged = 1;   // as 0, with true on the engine's boolean stack around it
constexpr uint32_t kFileLoadCallerBuffer = 2;   // read into the caller's buffer

class CFileBase {
public:
    CFileBase(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking, int32_t loadNow = 0,
              bool indexOnly = false, void* callerBuffer = nullptr, uint32_t callerSize = 0, bool rawPath = false);
    virtual ~CFileBase();
    CFileBase(const CFileBase&) = delete;
    CFileBase& operator=(const CFileBase&) = delete;

    // Asks the file manager to cancel the pending request; nothing when loaded or blocking.
    virtual void CancelLoad();
    // The data hook; empty here.
    virtual void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle);
    virtual bool IsLoaded() const;

    // The completion the constructor gives the file manager (user data: the loader).
    static void OnLoadComplete(void* loader, uint32_t size, int32_t result, uint32_t fileHandle);
    // Blocks until the request has completed. Only a real failure is reported as one: result stays 0 after
    // a failed or cancelled load. A loader without a request (read on the spot) is left as it is.
    void WaitLoaded();

    bool loaded = false;
    bool blocking = false;
    bool externalBuffer = false;
    uint8_t loadMode = 0;
    int32_t result = -1;  // -1 nothing completed yet; 1 delivered; 0 failed or cancelled
    uint32_t heapCategory = 0;
    char path[vqd::kPathChars] = {};
    char hiresPath[vqd::kPathChars] = {};  // the "_hires.par" twin loaded instead of path, or all zero
    char* fileName = nullptr;               // into path: after the last '/'
    char* requestedPath = nullptr;          // into path: where the caller's lower-cased path occurs, or null
    uint32_t trailingNumber = 0;            // the number that ends the file name's stem
    void* buffer = nullptr;
    uint32_t size = 0;
    uint16_t requestIndex = 0xFFFF;
    uint32_t fileHandle = 0;

    // The path the load reads: the twin when there is one.
    const char* LoadPath() const { return hiresPath[0] != '\0' ? hiresPath : path; }
};
