// The input recorder: keeps the last 18,000 frames of a 48-byte per-frame input record with the player
// fighter's position and heading in a ring, writes the ring beside a snapshot of the save data to
// "save/record_data/<name>_<sequence>.rec", and plays such a file back frame by frame. Driven by requested
// states and a per-frame step; nothing in the game creates it.
#pragma once

#include <cstddef>
#include <cstdint>

class CFileBase;
class CSaveData;

constexpr uint32_t kRecorderFrames = 18000;
constexpr uint32_t kRecorderRecordSize = 80;
constexpr uint32_t kRecorderInputSize = 48;
constexpr size_t kRecorderSnapshotSize = 126112;
constexpr const char* kRecorderFolder = "save/record_data";
constexpr const char* kRecorderFileFormat = "save/record_data/%s_%08d.rec";

enum : int32_t {
    eRecorderIdle = 0,
    eRecorderRecording = 1,
    eRecorderPlaying = 2,
    eRecorderPaused = 3,
    eRecorderResumed = 4,
    eRecorderReading = 5,
    eRecorderAutoRecording = 6,
    eRecorderLoaded = 7,
    eRecorderPrepared = 8,
    eRecorderNoRequest = 9,
};

class InputRecorder {
public:
    InputRecorder();
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void PrepareRecording(const char* name);
    void StartRecording(const char* name);
    void BeginPreparedRecording();
    void LoadForPlayback(const char* path);
    void BeginPlayback();
    int32_t Pause();
    void Resume();
    void Stop();
    int32_t ApplyRequest();
    void SetRequest(int32_t state) { m_request = state; }
    // Once a frame: records into, or plays back from, the 48 bytes of input.
    void Step(uint8_t* input);
    const char* GetStatusText() const;

    bool HasPendingChange() const { return m_request != eRecorderNoRequest && m_request != m_state; }
    bool IsRecording() const { return m_state == eRecorderRecording; }
    bool IsPlaybackAtEnd() const { return m_state == eRecorderPlaying && m_index >= m_playbackRecords; }
    bool IsLoadComplete() const { return m_state == eRecorderLoaded; }
    bool IsPrepared() const { return m_state == eRecorderPrepared; }

    // Writes the file of the current sequence number, the ring from slot oldest round to the slot before
    // it; false when it could not be created or written.
    bool WriteRecording(uint32_t oldest);

    char m_name[260] = {};
    int32_t m_state = eRecorderIdle;
    int32_t m_request = eRecorderNoRequest;
    int32_t m_savedState = eRecorderNoRequest;
    uint32_t m_index = 0;
    uint8_t* m_records = nullptr;
    CFileBase* m_loader = nullptr;  // the file read for playback, while it loads
    uint32_t m_sequence = 0;
    CSaveData* m_snapshot = nullptr;
    uint32_t m_playbackRecords = 0;  // records the loaded file held (at most 18,000)
};

void InputRecorderCreate();
void InputRecorderDestroy();
// The one recorder, or null.
InputRecorder* GetInputRecorder();
