// The loader of a stream preload list ("preload_list_bgm.bin", "preload_list_voice.bin" in a cut-scene
// pack): big-endian, an entry count at byte 16, then the times, the kinds and the NUL-terminated names of
// the entries. The loaded entries replace what the target list held.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

class stream_preloadlist;

constexpr uint32_t kPreloadListCountOffset = 16;
constexpr uint32_t kPreloadListTimesOffset = 20;

class CFileStreamPreloadList : public CFileBase {
public:
    // The target list is given before the load and must outlive the loader.
    CFileStreamPreloadList(const char* path, stream_preloadlist* target, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // A loader made without a target keeps the file as it came; the target is named later and the entries
    // are put in by Apply: 1 when the file's entries replaced the target's, 0 when there is no target or the
    // load failed (the target is left alone) or the file is not a preload list (the target is left empty).
    virtual void SetTarget(stream_preloadlist* list) { target = list; }
    virtual int32_t Apply();

    // Reads a whole preload-list file into the list (emptied first); false, with the list left empty, when
    // a count or a name does not fit the data or a name is 260 characters or longer.
    static bool Fill(stream_preloadlist* list, const uint8_t* data, uint32_t size);

    stream_preloadlist* target = nullptr;
    bool accepted = false;  // the file read as a preload list
};
