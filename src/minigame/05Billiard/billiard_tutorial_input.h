// The self-playing tutorials: a recorded stream of pad states, fed frame by frame into the plain input
// object the tutorial's shooter reads, so the same tasks that serve a human aim and shoot. The task can also
// record such a stream from an input object and save it into the developer-output folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_task.h"

class CFileBilliardInput;

namespace mng_billiard {

class CBilliardInput;
class CBilliardInputBase;

// One run: a pad state and how many consecutive frames it lasted.
struct BilliardInputRun {
    uint32_t frames = 0;
    uint32_t buttons = 0;
    float leftX = 0.0f, leftY = 0.0f, rightX = 0.0f, rightY = 0.0f;
};

constexpr uint8_t kBilliardInputSignature[4] = {0xCD, 0x44, 0x55, 0xAB};
constexpr uint32_t kBilliardInputHeaderBytes = 16;
constexpr uint32_t kBilliardInputRunBytes = 24;
constexpr uint32_t kBilliardInputMaxRuns = 512;
constexpr const char* kBilliardTutorialRecordFormat = "middle_file/minigame/billiard/tutorial%02d.inp";

// Reads a tutorial input image: the signature, then as many runs as the header names, all big-endian. False
// (error filled, nothing stored) for a bad signature or a run count the bytes do not hold. With swapConfirm
// the confirm and cancel bits (0 and 1) are exchanged as well as bits 2 and 3.
bool ParseBilliardInput(const uint8_t* data, size_t size, bool swapConfirm, std::vector<BilliardInputRun>* runs,
                        std::string* error);
// The bytes of a tutorial input file holding these runs.
std::vector<uint8_t> EncodeBilliardInput(const BilliardInputRun* runs, uint32_t count);

// Plays and records tutorial input (task 11003).
class CBilliardTaskInput final : public CBilliardTask<CBilliardTaskInput> {
public:
    CBilliardTaskInput();

    // The files to play and the input object to feed instead of the running scene's (null: the scene's), and
    // the folder that "middle_file/..." lies under when saving (empty: the working folder).
    void Attach(CFileBilliardInput* const* files, int32_t fileCount, CBilliardInput* target);
    void SetOutputRoot(const std::string& root) { m_outputRoot = root; }

    void StartPlayback(int32_t tutorial);
    void StopPlayback();
    void StartRecording(int32_t tutorial, CBilliardInputBase* source);
    // Writes the recorded runs; false (reported) when the file could not be written.
    bool SaveRecording(int32_t tutorial);

    void PlaybackStart();
    void Playing();
    void Finish();
    void RecordStart();
    void Sampling();
    void Save();
    void Empty() {}

    // Recording.
    int32_t m_recordTutorial = 2;
    CBilliardInputBase* m_source = nullptr;
    BilliardInputRun m_previous;
    uint32_t m_runLength = 0;
    int32_t m_firstSample = 0;
    uint32_t m_runCount = 0;
    BilliardInputRun m_runs[kBilliardInputMaxRuns] = {};
    // Set when the buffer filled and the recording stopped there.
    int32_t m_recordingFull = 0;
    // Playback.
    int32_t m_playTutorial = 0;
    CFileBilliardInput* m_file = nullptr;
    uint32_t m_runIndex = 0;
    uint32_t m_frameInRun = 0;
    uint32_t m_totalFrames = 0;

private:
    CFileBilliardInput* FileFor(int32_t tutorial) const;
    CBilliardInput* Target() const;
    void AppendRun(const BilliardInputRun& sample, uint32_t frames);
    // Skips runs that last no frame; stops the playback at the end of the file.
    bool SeekPlayableRun();

    CFileBilliardInput* const* m_files = nullptr;
    int32_t m_fileCount = 0;
    CBilliardInput* m_target = nullptr;
    std::string m_outputRoot;
};

}  // namespace mng_billiard
