// The stage's rain area: whether a point is open to the sky (the stage's rain bit, its rain floor, up to 16
// cover boxes from the ranges' kind-8 items and an optional ground rain map), the start and stop of the rain
// effects and of the stage's rain-streak group, and the rain-streak and rain-map files.
//
// Rain-streak file (every 32-bit word big-endian): +0 record count n, +4 entry count m, +8 two further words,
// +16 n records of 96 bytes (+32 translation, +48 rotation, +64 scale: 4 floats each; +80 first entry index;
// +84 entry count; +88 flags, bit 0 the second variant; +92 after reading, the self-relative offset from
// that word to the record's first entry), then m entries of four words.
//
// Rain map (big-endian): +0 u32 width, +4 u32 height (cells of one unit from -256, -256), +8 height rows of
// (width + 7) / 8 bytes; the cell of column c is bit (7 - c % 8) of byte c / 8 (the first cell is the top bit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

class CActionStage;

namespace stage {

class CStageRangeCheckMan;

constexpr uint32_t kRainHeaderSize = 16;
constexpr uint32_t kRainRecordSize = 96;
constexpr uint32_t kRainEntrySize = 16;
constexpr uint32_t kRainMaxCoverBoxes = 16;
constexpr uint32_t kRainMapHeaderSize = 8;
constexpr float kRainMapOrigin = 256.0f;

// The parsed rain-streak data as the streak effect reads it.
class StageRainView {
public:
    uint32_t GetCount() const { return recordCount; }
    uint32_t GetEntryCount() const { return entryCount; }
    uint32_t GetWord(uint32_t i) const { return i < 2 ? words[i] : 0; }
    // Record i's words (24), or null beyond the count.
    const uint32_t* GetRecord(uint32_t i) const;
    void GetTranslation(uint32_t i, float out[4]) const { Vector(i, 32, out); }
    void GetRotation(uint32_t i, float out[4]) const { Vector(i, 48, out); }
    void GetScale(uint32_t i, float out[4]) const { Vector(i, 64, out); }
    uint32_t GetEntryIndex(uint32_t i) const { return Word(i, 80); }
    uint32_t GetRecordEntryCount(uint32_t i) const { return Word(i, 84); }
    int32_t IsSecondVariant(uint32_t i) const { return int32_t(Word(i, 88) & 1u); }
    // The record's first entry (four words) through its stored offset; null when the offset is 0.
    const uint32_t* GetEntry(uint32_t i) const;

private:
    friend bool ParseRainFile(StageRainView& view, const uint8_t* data, size_t bytes);
    uint32_t Word(uint32_t i, uint32_t offset) const;
    void Vector(uint32_t i, uint32_t offset, float out[4]) const;
    uint32_t recordCount = 0;
    uint32_t entryCount = 0;
    uint32_t words[2] = {};
    std::vector<uint32_t> data;  // the whole file in machine order
    const uint32_t* records = nullptr;
    const uint32_t* entries = nullptr;
};

// Checks the counts and every record's entry index against the file, then takes the file into the view in
// machine order and links each record to its first entry. False (and an empty view) for a bad file.
bool ParseRainFile(StageRainView& view, const uint8_t* data, size_t bytes);

class CFileStageRain : public CFileBase {
public:
    CFileStageRain(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Reads the file; on success the load result becomes 1 (as a loaded file's), else 0.
    bool Parse(const uint8_t* data, size_t bytes);
    const StageRainView& GetView() const { return view; }
    int32_t streakSwitch = 1;

private:
    StageRainView view;
};

class CFileStageRainMap : public CFileBase {
public:
    CFileStageRainMap(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Reads the map; on success the load result becomes 1, else 0 (and no data).
    bool Parse(const uint8_t* data, size_t bytes);
    // The cell bit under (x, z); 0 outside the map or without data.
    int32_t IsRainCell(float x, float z) const;
    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }

private:
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bits;
};

class CStageRain {
public:
    explicit CStageRain(CActionStage* stage);

    void SetRainFile(CFileStageRain* const* files, uint32_t count);
    void SetRainMapFile(CFileStageRainMap* const* files, uint32_t count);
    // A stage-data block is about to free one of its loaders: drop the rain file or map if it is that one
    // (stopping the streak group the file started).
    void ForgetLoader(const CFileBase* loader);
    void Reset();
    void BuildCoverBoxes();
    void StartArea(int32_t rainState);
    void StopArea(int32_t rainState);
    void SetRainSceneFlag(int32_t rainState);
    void ClearRainSceneFlag(int32_t rainState);
    int32_t IsInCover(const float* p) const;
    int32_t IsOpenSky(const float* p) const;
    void Update() {}
    void Draw() {}
    void Shutdown() {}

    CFileStageRain* rainFile = nullptr;
    CFileStageRainMap* rainMap = nullptr;
    float coverBoxes[kRainMaxCoverBoxes][16] = {};
    uint32_t coverBoxCount = 0;
    int32_t streaksStarted = 0;
    int32_t effectsStarted = 0;
    CActionStage* stage = nullptr;

private:
    void SetSceneFlag(int32_t on);
};

}  // namespace stage
