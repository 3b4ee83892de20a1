// The tutorial input file: a 16-byte header (the signature CD 44 55 AB, zero, the run count, zero) and
// 24-byte runs (frames, buttons, left x, left y, right x, right y), every word big-endian.
#include "src/minigame/05Billiard/billiard_tutorial_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/format.h"
#include "engine/base/path.h"
#include "engine/system/debug_output.h"
#include "engine/system/file_util.h"
#include "port/button_assignment.h"
#include "src/file/file_fixup.h"
#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_scene.h"

namespace mng_billiard {

namespace {

// Converts tutorial input files to runs of pad states and back, and plays or records such runs
// frame by frame. OnLoaded parses a file into the file object's run list; StartPlayback leads
// through PlaybackStart to Playing, which feeds the current run into the target input object until
// the runs are used up. StartRecording leads through RecordStart to Sampling, which folds equal
// successive samples into one run in m_runs, and Save has them encoded and written. Playback and
// recording use the same state binding, so one task object does one or the other at a time.
uint32_t SwapBitPair(uint32_t bits, uint32_t a, uint32_t b) {
    const uint32_t ba = (bits >> a) & 1u, bb = (bits >> b) & 1u;
    bits &= ~((1u << a) | (1u << b));
    return bits | (ba << b) | (bb << a);
}

// The word is loaded as an integer first so the byte order is settled before its bits are copied
// into the float; memcpy avoids the undefined behaviour of a pointer cast.
float LoadBeFloat(const uint8_t* p) {
    const uint32_t bits = file_fixup::LoadBe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void StoreBe32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void StoreBeFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    StoreBe32(out, bits);
}

}  // namespace

// On success the old contents of runs are replaced; on failure they stay as they were. error may
// be null, runs may not.
bool ParseBilliardInput(const uint8_t* data, size_t size, bool swapConfirm, std::vector<BilliardInputRun>* runs,
                        std::string* error) {
    auto fail = [&](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (data == nullptr || size < kBilliardInputHeaderBytes) return fail("shorter than its header");
    if (std::memcmp(data, kBilliardInputSignature, sizeof kBilliardInputSignature) != 0) return fail("bad signature");
    const uint32_t count = file_fixup::LoadBe32(data + 8);
    // The product is taken in 64 bits because it can wrap in 32: a count of 0x0AAAAAAB times 24
    // would come out as 8 and pass for a tiny file. Bytes after the last run are accepted. The
    // check has to precede the allocation and the reads below, which rely on it.
    if (uint64_t(count) * kBilliardInputRunBytes + kBilliardInputHeaderBytes > size)
        return fail("run count does not fit the file");
    std::vector<BilliardInputRun> out(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + kBilliardInputHeaderBytes + uint64_t(i) * kBilliardInputRunBytes;
        BilliardInputRun& run = out[i];
        run.frames = file_fixup::LoadBe32(p);
        // Bits 2 and 3 trade places whatever swapConfirm says, so a stored 0x4 becomes 0x8, while
        // a word with both or neither set is unchanged.
        run.buttons = SwapBitPair(file_fixup::LoadBe32(p + 4), 2, 3);
        if (swapConfirm) run.buttons = SwapBitPair(run.buttons, 0, 1);
        run.leftX = LoadBeFloat(p + 8);
        run.leftY = LoadBeFloat(p + 12);
        run.rightX = LoadBeFloat(p + 16);
        run.rightY = LoadBeFloat(p + 20);
    }
    *runs = std::move(out);
    return true;
}

std::vector<uint8_t> EncodeBilliardInput(const BilliardInputRun* runs, uint32_t count) {
    // Signature, zero, count, zero make the 16 header bytes, which puts the count at offset 8,
    // where the parser reads it.
    std::vector<uint8_t> out(kBilliardInputSignature, kBilliardInputSignature + 4);
    StoreBe32(out, 0);
    StoreBe32(out, count);
    StoreBe32(out, 0);
    for (uint32_t i = 0; i < count; ++i) {
        StoreBe32(out, runs[i].frames);
        StoreBe32(out, runs[i].buttons);
        StoreBeFloat(out, runs[i].leftX);
        StoreBeFloat(out, runs[i].leftY);
        StoreBeFloat(out, runs[i].rightX);
        StoreBeFloat(out, runs[i].rightY);
    }
    return out;
}

CBilliardTaskInput::CBilliardTaskInput() : CBilliardTask(kTaskInput, 3) {}

// Only the pointers are kept, so the file array and the target must outlive their use by this
// task.
void CBilliardTaskInput::Attach(CFileBilliardInput* const* files, int32_t fileCount, CBilliardInput* target) {
    m_files = files;
    m_fileCount = fileCount;
    m_target = target;
}

// An attached array takes over completely: an index outside it gives null and does not fall back
// to the scene. The scene itself offers indices 0 and 1.
CFileBilliardInput* CBilliardTaskInput::FileFor(int32_t tutorial) const {
    if (m_files != nullptr) return tutorial >= 0 && tutorial < m_fileCount ? m_files[tutorial] : nullptr;
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || tutorial < 0 || tutorial >= 2) return nullptr;
    return scene->m_tutorialInputs[tutorial];
}

CBilliardInput* CBilliardTaskInput::Target() const {
    if (m_target != nullptr) return m_target;
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_recordedInput : nullptr;
}

// Clears the target's buttons, edges, hold counters and three-entry axis histories first, so that
// a button held before the demonstration is not taken as part of it. The file is not looked up
// until PlaybackStart.
void CBilliardTaskInput::StartPlayback(int32_t tutorial) {
    ResetHandlers();
    m_idle = 0;
    m_playTutorial = tutorial;
    if (CBilliardInput* input = Target()) {
        input->buttons = input->previousButtons = 0;
        for (float* axis : {input->leftX, input->leftY, input->rightX, input->rightY})
            for (int i = 0; i < 3; ++i) axis[i] = 0.0f;
        input->pressed = input->released = 0;
        for (uint32_t& hold : input->holdFrames) hold = 0;
    }
    Bind(kBindDraw10, &CBilliardTaskInput::Empty);
    SetState(&CBilliardTaskInput::PlaybackStart);
}

void CBilliardTaskInput::StopPlayback() { SetStateNow(&CBilliardTaskInput::Finish); }

void CBilliardTaskInput::Finish() {
    Unbind(kBindState);
    Unbind(kBindDraw10);
    m_idle = 1;
}

void CBilliardTaskInput::PlaybackStart() {
    m_file = FileFor(m_playTutorial);
    m_runIndex = m_frameInRun = m_totalFrames = 0;
    SetState(&CBilliardTaskInput::Playing);
}

// True means that m_file and m_runIndex name a run that can be fed; false means that playback has
// already been stopped, and the caller must not touch the run.
bool CBilliardTaskInput::SeekPlayableRun() {
    // A file that is missing, refused or empty plays nothing. Every run is fed at least once: a hold count of
    // 0 lasts one frame, like 1.
    while (m_file != nullptr && m_runIndex < m_file->RunCount()) {
        const BilliardInputRun* run = m_file->GetInputRun(m_runIndex);
        if (run != nullptr) return true;
        ++m_runIndex;
        m_frameInRun = 0;
    }
    StopPlayback();
    return false;
}

void CBilliardTaskInput::Playing() {
    if (!SeekPlayableRun()) return;
    const BilliardInputRun* run = m_file->GetInputRun(m_runIndex);
    // The target is looked up anew on each frame. Without one the run position still advances, so
    // playback ends after the same number of frames.
    if (CBilliardInput* input = Target()) input->Record(run->buttons, run->leftX, run->leftY, run->rightX, run->rightY);
    ++m_frameInRun;
    ++m_totalFrames;
    // The count is compared after feeding: a run of 3 is recorded at counts 1, 2 and 3 and then
    // left. Seeking at once stops the task in the same call that fed the last run, without waiting
    // for another frame.
    if (m_frameInRun >= run->frames) {
        ++m_runIndex;
        m_frameInRun = 0;
        SeekPlayableRun();
    }
}

void CBilliardTaskInput::StartRecording(int32_t tutorial, CBilliardInputBase* source) {
    m_recordTutorial = tutorial;
    m_source = source;
    ResetHandlers();
    // Makes Sampling take its first sample without comparing it, since m_previous may still hold a
    // state from an earlier recording.
    m_firstSample = 1;
    m_runLength = 0;
    m_runCount = 0;
    m_recordingFull = 0;
    m_idle = 0;
    Bind(kBindDraw10, &CBilliardTaskInput::Empty);
    SetState(&CBilliardTaskInput::RecordStart);
}

void CBilliardTaskInput::RecordStart() { SetStateNow(&CBilliardTaskInput::Sampling); }

// The length comes in separately because samples built by Sampling leave their frames field at 0.
// A run beyond the capacity is dropped.
void CBilliardTaskInput::AppendRun(const BilliardInputRun& sample, uint32_t frames) {
    if (m_runCount >= kBilliardInputMaxRuns) return;
    m_runs[m_runCount] = sample;
    m_runs[m_runCount].frames = frames;
    ++m_runCount;
}

void CBilliardTaskInput::Sampling() {
    if (m_source == nullptr) return;
    BilliardInputRun sample;
    sample.buttons = m_source->GetButtons();
    sample.leftX = m_source->GetLeftX();
    sample.leftY = m_source->GetLeftY();
    sample.rightX = m_source->GetRightX();
    sample.rightY = m_source->GetRightY();
    // Bit 5 ends the recording. The sample carrying it is not stored; the run still open in
    // m_previous is added by Save.
    if ((sample.buttons & 0x20) != 0) {
        SetState(&CBilliardTaskInput::Save);
        return;
    }
    // A run is stored only when the state changes. For samples A, A, B, the first sets the length
    // to 1, the second raises it to 2, and B appends A with 2 frames and opens its own run at 1.
    // Axes are compared exactly, so the smallest stick movement starts a new run.
    if (m_firstSample != 0) {
        m_runLength = 1;
        m_firstSample = 0;
    } else if (sample.buttons == m_previous.buttons && sample.leftX == m_previous.leftX &&
               sample.leftY == m_previous.leftY && sample.rightX == m_previous.rightX &&
               sample.rightY == m_previous.rightY) {
        ++m_runLength;
        return;
    } else {
        // True once 511 of the 512 runs are stored. m_previous is left alone here so that Save can
        // append the ending run as number 512; the new sample is lost.
        if (m_runCount + 1 >= kBilliardInputMaxRuns) {
            // The buffer holds one more run, the one now ending: the recording stops and is saved there.
            m_recordingFull = 1;
            vqd::debug_printf_raw("billiard: tutorial recording full at %u runs; saving\n", kBilliardInputMaxRuns);
            SetStateNow(&CBilliardTaskInput::Save);
            return;
        }
        AppendRun(m_previous, m_runLength);
        m_runLength = 1;
    }
    m_previous = sample;
}

void CBilliardTaskInput::Save() {
    // The length is 0 when recording ended before any sample was taken; the file then holds just a
    // header with a count of 0. Zeroing it afterwards keeps the same run from being appended
    // twice.
    if (m_runLength != 0) AppendRun(m_previous, m_runLength);
    m_runLength = 0;
    SaveRecording(m_recordTutorial);
    Unbind(kBindState);
    Unbind(kBindDraw10);
}

bool CBilliardTaskInput::SaveRecording(int32_t tutorial) {
    char relative[vqd::kPathChars];
    vqd::sprintf(relative, kBilliardTutorialRecordFormat, tutorial);
    const std::string root = m_outputRoot.empty() ? std::string() : m_outputRoot + "/";
    const std::string folder = root + "middle_file/minigame/billiard";
    const std::string path = root + relative;
    // The bytes go to a temporary name and are moved over the real one only after a complete write
    // and a successful close, so a failed save does not leave a half-written recording under the
    // final name.
    const std::string temporary = path + ".tmp";
    vqd::dir_make(folder.c_str(), true);
    const std::vector<uint8_t> bytes = EncodeBilliardInput(m_runs, m_runCount);
    bool ok = false;
    if (vqd::direct_file* file = vqd::direct_file_create_a(temporary.c_str())) {
        ok = file->handle != -1 &&
             vqd::direct_file_write(file, bytes.data(), static_cast<uint32_t>(bytes.size())) == int64_t(bytes.size());
        // The close stands first in the condition so that it happens even when the write has
        // failed.
        ok = vqd::direct_file_close(file) == 0 && ok;
    }
    ok = ok && vqd::file_move_a(temporary.c_str(), path.c_str(), true);
    if (!ok) {
        vqd::file_delete(temporary.c_str());
        vqd::debug_printf_raw("billiard: the tutorial recording \"%s\" could not be written\n", path.c_str());
    }
    return ok;
}

}  // namespace mng_billiard

void CFileBilliardInput::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    // Emptied before any check, so a failed load or a refused file leaves no runs from an earlier
    // one.
    m_runs.clear();
    if (loadResult != 1 || buffer == nullptr) return;
    std::string error;
    // Layout 1 keeps the confirm and cancel bits as recorded; the other layout exchanges them.
    if (!mng_billiard::ParseBilliardInput(static_cast<const uint8_t*>(buffer), bytes, ConfirmButtonIndex != 1, &m_runs, &error))
        vqd::debug_printf_raw("billiard: \"%s\" refused: %s\n", path, error.c_str());
}

// The pointer refers into m_runs and stops being valid when OnLoaded runs again.
const mng_billiard::BilliardInputRun* CFileBilliardInput::GetInputRun(uint32_t n) const {
    if (!IsLoaded() || n >= m_runs.size()) return nullptr;
    return &m_runs[n];
}

uint32_t CFileBilliardInput::RunCount() const { return IsLoaded() ? static_cast<uint32_t>(m_runs.size()) : 0; }
