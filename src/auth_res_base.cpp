/*
 * Turns a resource description into a loading file and keeps that file apart from the one in use
 * until a commit. Setup reads the name, builds the path through the running event and stores the
 * new loader as pending; Poll watches it, and a derived class's Commit calls TakePending to swap
 * it in. The name readers and the camera-motion holder functions are free functions that the
 * derived resources share.
 */
#include "src/auth_res_base.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/path.h"
#include "engine/model/camera_clip.h"
#include "src/action/action_event.h"
#include "src/file/file_auth.h"
#include "src/file/file_base.h"

bool AuthReadName(const uint8_t* description, uint32_t field, const uint8_t* begin, const uint8_t* end, char* out,
                  size_t capacity) {
    // Emptied before anything else, so the early returns also leave a valid empty string; capacity
    // must be at least 1.
    out[0] = '\0';
    int32_t offset = 0;
    std::memcpy(&offset, description + field, sizeof offset);
    if (offset == 0) return false;
    // The offset counts from the field itself, not from the description: field 24 holding 104
    // gives description + 128.
    const uint8_t* name = description + field + offset;
    size_t room = capacity;
    if (begin != nullptr && end != nullptr) {
        if (name < begin || name >= end) return false;
        // The scan stops at whichever ends first, so a name starting 5 bytes before end gets 5
        // bytes, terminator included, even with a larger buffer.
        if (size_t(end - name) < room) room = size_t(end - name);
    }
    for (size_t i = 0; i < room; ++i) {
        out[i] = char(name[i]);
        if (name[i] == 0) return true;
    }
    out[0] = '\0';  // too long for the buffer, or unterminated in the file
    return false;
}

void AuthResourceFileBounds(const uint8_t** begin, const uint8_t** end) {
    *begin = *end = nullptr;
    const CActionEvent* event = GetActionEvent();
    if (event != nullptr && event->resourceLoader != nullptr && event->resourceLoader->buffer != nullptr) {
        *begin = static_cast<const uint8_t*>(event->resourceLoader->buffer);
        *end = *begin + event->resourceLoader->size;
    }
}

bool AuthReadDescriptionName(const uint8_t* description, uint32_t field, char* out, size_t capacity) {
    const uint8_t *begin, *end;
    AuthResourceFileBounds(&begin, &end);
    return AuthReadName(description, field, begin, end, out, capacity);
}

CAuthResFile::~CAuthResFile() { DeleteFiles(); }

int32_t CAuthResFile::Setup(const uint8_t* description, const uint8_t*) {
    if (description == nullptr) return 0;
    pendingFlag = 1;
    loaded = 0;
    // A second description before the commit replaces the file still pending.
    delete pending;
    pending = nullptr;
    char name[vqd::kPathChars];
    char path[vqd::kPathChars];
    const CActionEvent* event = GetActionEvent();
    if (!AuthReadDescriptionName(description, kAuthDescriptionName, name, sizeof name) || event == nullptr) {
        loaded = 1;  // nothing to load: the commit keeps what is current
        pendingFlag = 0;
        return 0;
    }
    event->MakeResourcePath(path, name);
    // Held apart from timeOffset because the current file stays in use with its own offset until
    // TakePending.
    std::memcpy(&pendingTimeOffset, description + kAuthDescriptionTimeOffset, sizeof pendingTimeOffset);
    pending = MakeLoader(path);
    // Without a loader the flag must drop again, or a commit would replace the current file with
    // null.
    if (pending == nullptr) {
        loaded = 1;
        pendingFlag = 0;
    }
    return 0;
}

int32_t CAuthResFile::Poll() {
    if (pending != nullptr && pending->IsLoaded()) loaded = 1;
    return 0;
}

int32_t CAuthResFile::AreRequestsDone() {
    if (current != nullptr && !current->IsLoaded()) return 0;
    if (pending != nullptr && !pending->IsLoaded()) return 0;
    return 1;
}

void CAuthResFile::CancelRequests() {
    if (current != nullptr) current->CancelLoad();
    if (pending != nullptr) pending->CancelLoad();
}

// Anything that reads the current file's data has to be released before this call, as
// CAuthResCmt::Commit does with its clip.
void CAuthResFile::TakePending() {
    delete current;
    current = pending;
    timeOffset = pendingTimeOffset;
    pending = nullptr;
    pendingFlag = 0;
}

// Nulling both pointers lets this run twice, which happens when a derived destructor releases
// first and the base destructor follows.
void CAuthResFile::DeleteFiles() {
    delete current;
    current = nullptr;
    delete pending;
    pending = nullptr;
}

// The caller owns the holder and must keep data alive as long as it, since the clip reads from
// those bytes.
vqd::cgs_motion_clip** CreateCameraMotionHolder(void* data, size_t size) {
    auto** holder = static_cast<vqd::cgs_motion_clip**>(vqd::heap_alloc_any_thread(sizeof(vqd::cgs_motion_clip*)));
    if (holder == nullptr) return nullptr;
    *holder = data != nullptr ? vqd::cgs_motion_clip_create(data, size, nullptr) : nullptr;
    if (*holder == nullptr) {
        vqd::heap_free_any_thread(holder);
        return nullptr;
    }
    return holder;
}

void ReleaseCameraMotionHolder(vqd::cgs_motion_clip** holder) {
    if (holder == nullptr) return;
    // The clip goes first because the holder's memory stores the only pointer to it used here.
    if (*holder != nullptr) vqd::cgs_motion_clip_release(*holder);
    vqd::heap_free_any_thread(holder);
}
