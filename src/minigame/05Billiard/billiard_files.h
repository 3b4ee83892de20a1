// The data files of the billiards hall: the CPU opponents ("cpu.bin"), the voice cue tables
// ("se_table.bin") and the recorded tutorial inputs ("tutorial%02d.inp"). Each is a loader over the file
// manager; the scene creates them asynchronously and waits for the first two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"
#include "src/minigame/05Billiard/billiard_tutorial_input.h"

namespace mng_billiard {

// One CPU opponent of "cpu.bin" (a 96-byte big-endian record), as the CPU player reads it.
struct CBilliardCpuParameters {
    char nameKey[16];  // text key of the display name: zero-terminated when shorter, read bounded
    uint8_t lagSkill, breakStyle, pickStyle, objectCushions;
    uint8_t unused14[2];
    uint8_t caromCueCushions, useCaroms;
    uint8_t unused18[2];
    uint8_t useKisses, useCombinations, scratchCushions, limitPower, moneyBallByOthers, missAfter;
    float successRate, moneyBallSuccessRate;
    float aimErrorMin, aimErrorMax, extraAimErrorMin, extraAimErrorMax;
    float powerScale, caromPowerSpread, longShotLength, longShotFactor;
    uint8_t unused48[8];
    float cushionFactors[4];  // for 1, 2, 3, 4 or more cushions
};
static_assert(sizeof(CBilliardCpuParameters) == 96);

constexpr uint32_t kBilliardCpuHeaderBytes = 16;
constexpr uint32_t kBilliardCpuRecordBytes = 96;

// Reads a "cpu.bin" image: false (and nothing stored) when the header is short or the record count does
// not fit the bytes.
bool ParseBilliardCpu(const uint8_t* data, size_t size, std::vector<CBilliardCpuParameters>* records,
                      uint32_t* headerWord3);

}  // namespace mng_billiard

constexpr const char* kBilliardCpuPath = "data/minigame/billiard/cpu.bin";
constexpr const char* kBilliardPocketChoiceModelPath = "data/minigame/billiard/pocketchoice_mark.gmd";
constexpr const char* kBilliardSETablePath = "data/minigame/billiard/se_table.bin";
constexpr const char* kBilliardTutorialInputFormat = "data/minigame/billiard/tutorial%02d.inp";

class CFileBilliardCpu : public CFileBase {
public:
    explicit CFileBilliardCpu(const char* path = kBilliardCpuPath, uint32_t heap = 1, uint32_t mode = 0)
        : CFileBase(path, heap, mode, 0) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    bool IsLoaded() const override { return CFileBase::IsLoaded(); }

    // Record i; null while the file is not loaded or for a number outside its records.
    const mng_billiard::CBilliardCpuParameters* GetRecord(int32_t i) const;
    uint32_t RecordCount() const { return static_cast<uint32_t>(m_records.size()); }
    // False when the file arrived but was refused (or could not be read).
    bool IsValid() const { return m_valid; }
    uint32_t m_headerWord3 = 0;

private:
    std::vector<mng_billiard::CBilliardCpuParameters> m_records;
    bool m_valid = false;
};

namespace mng_billiard {
// "se_table.bin": a 16-byte header (word 2 the number of voice sets), then one table of 31 big-endian cue
// ids per voice set.
constexpr uint32_t kBilliardSETableHeaderBytes = 16;
constexpr uint32_t kBilliardSETableEntries = 31;
// Reads the voice tables: false (nothing stored) when the data is shorter than its header or its count of
// tables does not fit the bytes.
bool ParseBilliardSETable(const uint8_t* data, size_t size, std::vector<uint32_t>* cues, uint32_t* sets);
}  // namespace mng_billiard

// The voice cue tables of the opponents' voice sets.
class CFileBilliardSETable : public CFileBase {
public:
    explicit CFileBilliardSETable(const char* path = kBilliardSETablePath, uint32_t heap = 1, uint32_t mode = 0)
        : CFileBase(path, heap, mode, 0) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    bool IsLoaded() const override { return CFileBase::IsLoaded(); }
    // The 31 cue ids of a voice set; null before the file is loaded or for a set the file does not hold.
    const uint32_t* GetVoiceTable(int32_t voiceSet) const;
    uint32_t SetCount() const { return m_sets; }

private:
    std::vector<uint32_t> m_cues;
    uint32_t m_sets = 0;
};

// A recorded tutorial input: runs of pad states. A file with a bad signature or a run count its bytes do not
// hold is refused (reported) and answers no runs.
class CFileBilliardInput : public CFileBase {
public:
    explicit CFileBilliardInput(const char* path, uint32_t heap = 1, uint32_t mode = 0)
        : CFileBase(path, heap, mode, 0) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    bool IsLoaded() const override { return CFileBase::IsLoaded(); }
    // Run n; null while the file is not loaded or for a number outside its runs.
    const mng_billiard::BilliardInputRun* GetInputRun(uint32_t n) const;
    uint32_t RunCount() const;

private:
    std::vector<mng_billiard::BilliardInputRun> m_runs;
};
