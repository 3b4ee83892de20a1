/*
 * Records the player's input, position and angle frame by frame into a ring, writes it to files
 * behind a save-data snapshot, and plays such a file back. The public calls mostly leave a request
 * in m_request; Step, meant to run once per frame, turns it into the state and then does that
 * state's work. Playback therefore goes through reading, loaded and playing, and each change waits
 * for a Step. One process-wide recorder is made and removed by the functions at the end.
 */
#include "src/input_recorder.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/base/format.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/file_request.h"
#include "port/utf8_file.h"
#include "src/fighter/fighter.h"
#include "src/file/file_base.h"
#include "src/save_data/save_data.h"

namespace {
namespace input_recorder {

InputRecorder* s_recorder = nullptr;
InputRecorder* s_recorderAlias = nullptr;  // the second process-wide pointer, set and cleared together

constexpr size_t kRingBytes = static_cast<size_t>(kRecorderFrames) * kRecorderRecordSize;

// Indexed by the recorder's state value, so the order must follow the state constants.
const char* const kStatusTexts[] = {
    "なし", "記録中", "再生中", "一時中断", "復帰", "ファイル読み込み中", "自動記録中", "ファイル読み込み完了", "記録準備中",
};

void CreateFolder() {
    vqd::dir_create("save");
    vqd::dir_create(kRecorderFolder);
}

}  // namespace input_recorder
}  // namespace

InputRecorder::InputRecorder() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_DEBUG, 0);
    // The ring may be null if the allocation fails; Step then only applies requests and
    // WriteRecording returns false.
    m_records = static_cast<uint8_t*>(vqd::heap_alloc_any_thread(input_recorder::kRingBytes));
    if (m_records != nullptr) std::memset(m_records, 0, input_recorder::kRingBytes);
    m_snapshot = new (std::nothrow) CSaveData();
    vqd::heap_pop_category();
    input_recorder::CreateFolder();
}

InputRecorder::~InputRecorder() {
    // Saves a running recording while the ring and the snapshot still exist. Only the applied
    // state counts: a recording merely requested has nothing to write.
    if (m_state == eRecorderRecording) {
        WriteRecording(m_index);
        m_request = eRecorderIdle;
    }
    delete m_loader;
    m_loader = nullptr;
    vqd::heap_free_any_thread(m_records);
    m_records = nullptr;
    delete m_snapshot;
    m_snapshot = nullptr;
}

// An empty name clears the old one and makes no request.
void InputRecorder::PrepareRecording(const char* name) {
    // A new recording numbers its files from 0 again and starts at the ring's first slot.
    m_index = 0;
    m_sequence = 0;
    m_name[0] = '\0';
    if (name == nullptr || name[0] == '\0') return;
    vqd::snprintf(m_name, static_cast<int32_t>(sizeof(m_name)), "%s", name);
    m_request = eRecorderPrepared;
}

void InputRecorder::StartRecording(const char* name) {
    PrepareRecording(name);
    // Replaces the request just made by PrepareRecording, so the prepared state is never entered
    // on this path.
    m_request = eRecorderRecording;
}

void InputRecorder::BeginPreparedRecording() {
    // Works only after a Step has applied the prepared state; called before that, it does nothing.
    if (m_state == eRecorderPrepared) m_request = eRecorderRecording;
}

void InputRecorder::LoadForPlayback(const char* path) {
    // Refused while another file is being read or while a recording name is set.
    if (m_state == eRecorderReading || m_name[0] != '\0' || path == nullptr || path[0] == '\0') return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TOOL, 0);
    delete m_loader;
    m_loader = new CFileBase(path, vqd::eHEAP_CATEGORY_TOOL, kFileLoadAlloc, 0);
    vqd::heap_pop_category();
    m_index = 0;
    m_sequence = 0;
    m_request = eRecorderReading;
}

void InputRecorder::BeginPlayback() {
    if (m_state == eRecorderLoaded) m_request = eRecorderPlaying;
}

int32_t InputRecorder::Pause() {
    if (m_state != eRecorderPaused) {
        // Remembers the state to return to. The paused state does no work in Step, so m_index
        // stays put and recording or playback goes on from the same record.
        m_savedState = m_state;
        m_request = eRecorderPaused;
    }
    // The state has not changed yet, so the first call returns the state being paused.
    return m_state;
}

void InputRecorder::Resume() {
    // A pause that no Step has applied yet is not undone here.
    if (m_state != eRecorderPaused) return;
    m_request = m_savedState;
    m_savedState = eRecorderNoRequest;
}

void InputRecorder::Stop() {
    // Written at once rather than at the next Step, since the idle state writes nothing.
    if (m_state == eRecorderRecording) WriteRecording(m_index);
    m_request = eRecorderIdle;
}

// Requests do not queue: the last one made before a Step wins. Returns the request as it was
// before clearing, or eRecorderNoRequest when there was none.
int32_t InputRecorder::ApplyRequest() {
    const int32_t request = m_request;
    if (m_request != eRecorderNoRequest) {
        m_state = m_request;
        m_request = eRecorderNoRequest;
    }
    return request;
}

const char* InputRecorder::GetStatusText() const {
    // A waiting request is shown ahead of the current state, so the text changes before the next
    // Step does.
    const int32_t shown = m_request != eRecorderNoRequest ? m_request : m_state;
    if (shown < 0 || shown >= eRecorderNoRequest) return input_recorder::kStatusTexts[0];
    return input_recorder::kStatusTexts[shown];
}

// Writes the snapshot, then the whole ring beginning at slot oldest. Returns false if a buffer is
// missing, the file cannot be created or a write comes up short; a short write skips the remaining
// ones but the file is still closed.
bool InputRecorder::WriteRecording(uint32_t oldest) {
    if (m_records == nullptr || m_snapshot == nullptr) return false;
    // The name is never used as a format: the formatted path goes through the path rule ("%%" becomes "%").
    char formatted[260];
    vqd::snprintf(formatted, static_cast<int32_t>(sizeof(formatted)), kRecorderFileFormat, m_name,
                  static_cast<int32_t>(m_sequence));
    char path[260];
    FormatPathBuffer(path, formatted);
    const uint32_t file = vqd::file_create_for_write(path);
    if (file == 0) return false;
    std::vector<uint8_t> image(CSaveData::kImageSize);
    m_snapshot->WriteImage(image.data());
    bool ok = vqd::file_write(file, image.data(), static_cast<uint32_t>(image.size())) ==
              static_cast<int64_t>(image.size());
    oldest %= kRecorderFrames;
    // Two pieces unroll the ring: with oldest 3, slots 3 to the end go first, then slots 0 to 2.
    // With oldest 0 the first piece is the whole ring and the second is skipped.
    const size_t tail = static_cast<size_t>(kRecorderFrames - oldest) * kRecorderRecordSize;
    const size_t head = static_cast<size_t>(oldest) * kRecorderRecordSize;
    if (ok) ok = vqd::file_write(file, m_records + head, static_cast<uint32_t>(tail)) == static_cast<int64_t>(tail);
    if (ok && head != 0) ok = vqd::file_write(file, m_records, static_cast<uint32_t>(head)) == static_cast<int64_t>(head);
    vqd::file_close(file);
    return ok;
}

// While recording, input is read; while playing, it is overwritten with the recorded one. It may
// be null, and the player's placement is still handled.
void InputRecorder::Step(uint8_t* input) {
    ApplyRequest();
    if (m_records == nullptr) return;
    switch (m_state) {
        case eRecorderRecording: {
            if (m_index >= kRecorderFrames) return;
            uint8_t* slot = m_records + static_cast<size_t>(m_index) * kRecorderRecordSize;
            std::memset(slot, 0, kRecorderInputSize);
            if (input != nullptr) std::memcpy(slot, input, kRecorderInputSize);
            if (Fighter* player = GetPlayerFighter()) {
                EntityVec4 position;
                player->GetPosition(&position);
                // Record layout: the input at the start, the position in bytes 48 to 63, the angle
                // in bytes 64 to 67. Playback reads the same offsets.
                std::memcpy(slot + 48, &position, 16);
                const int32_t angle = player->GetAngle();
                std::memcpy(slot + 64, &angle, 4);
            }
            if (m_index == kRecorderFrames - 1) {
                WriteRecording(0);  // the ring is full: slot 0 holds the oldest record
                // Copied only after the write, so the finished file keeps the snapshot it had and
                // the new one goes to the next file, which also gets the next number.
                if (g_pSaveData != nullptr && m_snapshot != nullptr) m_snapshot->CopyFrom(*g_pSaveData);
                ++m_sequence;
            }
            m_index = (m_index + 1) % kRecorderFrames;
            return;
        }
        case eRecorderPlaying: {
            if (m_index >= m_playbackRecords) {
                // The input is left as it came on this step; the idle state begins with the next
                // one.
                m_request = eRecorderIdle;
                return;
            }
            const uint8_t* slot = m_records + static_cast<size_t>(m_index) * kRecorderRecordSize;
            if (input != nullptr) std::memcpy(input, slot, kRecorderInputSize);
            if (Fighter* player = GetPlayerFighter()) {
                EntityVec4 position;
                std::memcpy(&position, slot + 48, 16);
                // The entity's own fields: a motion that holds the placement takes them at its next sync, and
                // only when they differ from where it stands, so a replay of the position the player had leaves
                // his motion (a blend or a move under way) as the recorded run had it.
                player->Entity::SetPosition(position);
                int32_t angle;
                std::memcpy(&angle, slot + 64, 4);
                player->Entity::SetAngle(angle);
            }
            ++m_index;
            return;
        }
        case eRecorderReading: {
            // Polled on each Step until the load finishes.
            if (m_loader != nullptr && !m_loader->IsLoaded()) return;
            // A file that failed to load or is shorter than the snapshot leaves the live save data and the
            // ring as they were; a longer one gives its whole records, at most a ring's worth.
            const uint8_t* data = m_loader != nullptr ? static_cast<const uint8_t*>(m_loader->buffer) : nullptr;
            const size_t size = m_loader != nullptr ? m_loader->size : 0;
            bool taken = m_loader != nullptr && m_loader->result == 1 && data != nullptr && size >= kRecorderSnapshotSize;
            // The save data is taken before the ring is touched, so an image that ReadImage
            // refuses leaves the recorded frames alone. Without live save data this step is
            // skipped and the records are still loaded.
            if (taken && g_pSaveData != nullptr) taken = g_pSaveData->ReadImage(data, kRecorderSnapshotSize);
            if (taken) {
                // Whole division drops a partial record at the end: 2.5 records after the snapshot
                // count as 2.
                size_t records = (size - kRecorderSnapshotSize) / kRecorderRecordSize;
                if (records > kRecorderFrames) records = kRecorderFrames;
                std::memcpy(m_records, data + kRecorderSnapshotSize, records * kRecorderRecordSize);
                m_playbackRecords = static_cast<uint32_t>(records);
            }
            delete m_loader;
            m_loader = nullptr;
            // A loaded file waits for BeginPlayback; it does not start by itself.
            m_request = taken ? eRecorderLoaded : eRecorderIdle;
            return;
        }
        default: return;
    }
}

// A second call keeps the existing recorder.
void InputRecorderCreate() {
    if (input_recorder::s_recorder != nullptr) return;
    input_recorder::s_recorder = new InputRecorder();
    input_recorder::s_recorderAlias = input_recorder::s_recorder;
}

// Harmless when there is no recorder; afterwards InputRecorderCreate can make a new one.
void InputRecorderDestroy() {
    delete input_recorder::s_recorder;
    input_recorder::s_recorder = nullptr;
    input_recorder::s_recorderAlias = nullptr;
}

InputRecorder* GetInputRecorder() { return input_recorder::s_recorder; }
