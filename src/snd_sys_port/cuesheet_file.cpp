/*
 * Wraps one asynchronous file read at a time and owns its loader. Load starts the read, Update
 * turns the loader's completion into a state, and GetData and GetSize give results only in the
 * loaded state. Release deletes the read, after cancelling and waiting if it still runs, and only
 * then can Load start another.
 */
#include "src/snd_sys_port/cuesheet_file.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_plain.h"

namespace {
namespace cuesheet_file {

// Cancels a read that has not completed and waits until it can no longer write into its block.
void Finish(CFileCueSheet* read) {
    if (read->IsLoaded()) return;
    read->CancelLoad();
    read->WaitLoaded();
}

}  // namespace cuesheet_file
}  // namespace

snd_sys_cuesheet_file_vosk::~snd_sys_cuesheet_file_vosk() { DeleteRead(); }

bool snd_sys_cuesheet_file_vosk::IsBusy() const { return m_read != nullptr && !m_read->IsLoaded(); }

// Answers 0 while a read exists, even a finished one. Without a block the loader is told to
// allocate its own buffer.
int32_t snd_sys_cuesheet_file_vosk::Load(const char* path, void* block, uint32_t capacity) {
    if (m_read != nullptr) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    if (block != nullptr)
        m_read = new CFileCueSheet(path != nullptr ? path : "", kFileLoadCallerBuffer, vqd::eHEAP_CATEGORY_TEMP, 0, 0,
                                   false, block, capacity);
    else
        m_read = new CFileCueSheet(path != nullptr ? path : "", kFileLoadAlloc, vqd::eHEAP_CATEGORY_TEMP, 0, 0, false,
                                   nullptr, 0);
    vqd::heap_pop_category();
    m_state = kCueSheetFileReading;
    return 1;
}

void snd_sys_cuesheet_file_vosk::Update() {
    if (m_read == nullptr) return;
    // A read that completes with another result stays in the reading state; IsBusy, which asks the
    // loader itself, then shows that it is over.
    if (m_state == kCueSheetFileReading && m_read->IsLoaded() && m_read->result == 1)
        m_state = kCueSheetFileLoaded;
    else if (m_state == kCueSheetFileCancelling && m_read->IsLoaded())
        m_state = kCueSheetFileCancelled;
}

// Does not wait: a later Update reports the cancelled state once the loader is done. GetData
// answers null from here on, even if the data had already arrived.
void snd_sys_cuesheet_file_vosk::Cancel() {
    if (m_read == nullptr) {
        m_state = kCueSheetFileIdle;
        return;
    }
    m_read->CancelLoad();
    m_state = kCueSheetFileCancelling;
}

void* snd_sys_cuesheet_file_vosk::GetData() const {
    return m_state == kCueSheetFileLoaded && m_read != nullptr ? m_read->buffer : nullptr;
}

uint32_t snd_sys_cuesheet_file_vosk::GetSize() const {
    return m_state == kCueSheetFileLoaded && m_read != nullptr ? m_read->size : 0;
}

void snd_sys_cuesheet_file_vosk::Release() {
    DeleteRead();
    m_state = kCueSheetFileIdle;
}

void snd_sys_cuesheet_file_vosk::Close() {
    if (m_read != nullptr) cuesheet_file::Finish(m_read);
    Release();
}

const char* snd_sys_cuesheet_file_vosk::GetFileName() const { return m_read != nullptr ? m_read->path : nullptr; }

void snd_sys_cuesheet_file_vosk::DeleteRead() {
    if (m_read == nullptr) return;
    // A read that has not completed is cancelled and waited for before its block can go.
    cuesheet_file::Finish(m_read);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    delete m_read;
    vqd::heap_pop_category();
    m_read = nullptr;
}
