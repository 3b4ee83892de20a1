#include "src/snd_sys_port/cuesheet_file.h"

#include <atomic>
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/file_object.h"
#include "engine/system/file_request.h"
#include "engine/system/lock_word.h"

// One read of one cue-sheet file.
struct CueSheetRead {
    char path[260] = {};
    uint32_t file = 0;  // engine file handle while open
    uint8_t* data = nullptr;
    uint32_t size = 0;
    bool ownsData = false;
    std::atomic<int32_t> done{0};    // set by the read's completion
    std::atomic<int32_t> result{0};  // 1 read whole, 2 failed
};

namespace {
namespace cuesheet_file {

constexpr const char* kSource = "cuesheet_file.cpp";

void OnReadDone(uint32_t file, uint32_t status, uint64_t user) {
    auto* r = reinterpret_cast<CueSheetRead*>(user);
    uint64_t got = 0;
    if (vqd::file_object* o = vqd::file_object_get(file)) {
        vqd::rw_lock_read(&o->lock);
        got = o->done;
        vqd::spin_unlock_read(&o->lock);
    }
    const bool ok = vqd::file_status_result(status) == 0 && got == r->size;
    r->result.store(ok ? 1 : 2, std::memory_order_relaxed);
    r->done.store(1, std::memory_order_release);
}

void Finish(CueSheetRead* r, bool ok) {
    r->result.store(ok ? 1 : 2, std::memory_order_relaxed);
    r->done.store(1, std::memory_order_release);
}

// Opens the file and queues its read; a failure finishes the read at once with result 2.
void Start(CueSheetRead* r, void* block, uint32_t capacity) {
    r->file = vqd::file_open_read(r->path);
    if (r->file == 0) return Finish(r, false);
    const int64_t length = vqd::file_get_size(r->file);
    if (length < 0 || length > 0x7FFFFFFF) return Finish(r, false);
    r->size = static_cast<uint32_t>(length);
    if (block != nullptr) {
        if (r->size > capacity) return Finish(r, false);
        r->data = static_cast<uint8_t*>(block);
    } else {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
        r->data = static_cast<uint8_t*>(vqd::heap_alloc_tagged(r->size != 0 ? r->size : 1, kSource, __LINE__));
        vqd::heap_pop_category();
        if (r->data == nullptr) return Finish(r, false);
        r->ownsData = true;
    }
    if (r->size == 0) return Finish(r, true);
    vqd::file_request_read(r->file, r->data, r->size, &OnReadDone, reinterpret_cast<uint64_t>(r), 0);
}

// Cancels a read still queued or running and waits until it can no longer write or call back.
void Stop(CueSheetRead* r) {
    if (r->file == 0) return;
    vqd::file_request_wait(r->file);
    vqd::file_close(r->file);
    r->file = 0;
}

}  // namespace cuesheet_file
}  // namespace

snd_sys_cuesheet_file_vosk::~snd_sys_cuesheet_file_vosk() { DeleteRead(); }

int32_t snd_sys_cuesheet_file_vosk::Load(const char* path, void* block, uint32_t capacity) {
    if (m_read != nullptr) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_read = new CueSheetRead;
    vqd::heap_pop_category();
    std::snprintf(m_read->path, sizeof m_read->path, "%s", path != nullptr ? path : "");
    cuesheet_file::Start(m_read, block, capacity);
    m_state = kCueSheetFileReading;
    return 1;
}

void snd_sys_cuesheet_file_vosk::Update() {
    if (m_read == nullptr || m_read->done.load(std::memory_order_acquire) == 0) return;
    cuesheet_file::Stop(m_read);  // the completion may still be returning on its thread
    if (m_state == kCueSheetFileReading && m_read->result.load(std::memory_order_relaxed) == 1)
        m_state = kCueSheetFileLoaded;
    else if (m_state == kCueSheetFileCancelling)
        m_state = kCueSheetFileCancelled;
}

void snd_sys_cuesheet_file_vosk::Cancel() {
    if (m_read == nullptr) {
        m_state = kCueSheetFileIdle;
        return;
    }
    if (m_read->done.load(std::memory_order_acquire) == 0) {
        cuesheet_file::Stop(m_read);
        cuesheet_file::Finish(m_read, false);
    }
    m_state = kCueSheetFileCancelling;
}

void* snd_sys_cuesheet_file_vosk::GetData() const {
    return m_state == kCueSheetFileLoaded && m_read != nullptr ? m_read->data : nullptr;
}

uint32_t snd_sys_cuesheet_file_vosk::GetSize() const {
    return m_state == kCueSheetFileLoaded && m_read != nullptr ? m_read->size : 0;
}

void snd_sys_cuesheet_file_vosk::Release() {
    DeleteRead();
    m_state = kCueSheetFileIdle;
}

void snd_sys_cuesheet_file_vosk::Close() { Release(); }

const char* snd_sys_cuesheet_file_vosk::GetFileName() const { return m_read != nullptr ? m_read->path : nullptr; }

void snd_sys_cuesheet_file_vosk::DeleteRead() {
    if (m_read == nullptr) return;
    // A read that has not completed is cancelled and waited for before its block can go.
    cuesheet_file::Stop(m_read);
    if (m_read->ownsData) vqd::heap_free(m_read->data);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    delete m_read;
    vqd::heap_pop_category();
    m_read = nullptr;
}
