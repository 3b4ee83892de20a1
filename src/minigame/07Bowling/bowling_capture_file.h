// Throw captures: one recorded ball and the pins it hit, stored as a capture file, and the pack of
// fifteen captures the scenery lanes replay. The file manager indexes the loaded captures by the number
// of pins they start from and picks, for a lane, a first ball and a second ball that starts from exactly
// what the first one left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_archive.h"
#include "src/file/file_base.h"

class CMtRandom;

namespace mng_bowling {

// One 64-byte sample of a track: frame, 12 bytes unread, position (relative to the lane origin),
// angular velocity and orientation.
struct CCaptureSample {
    uint32_t frame = 0;
    uint32_t unused[3] = {0, 0, 0};
    float position[4] = {0, 0, 0, 0};
    float angularVelocity[4] = {0, 0, 0, 0};
    float orientation[4] = {0, 0, 0, 0};
};
static_assert(sizeof(CCaptureSample) == 64);

struct CCaptureTrack {
    CCaptureTrack() = default;
    ~CCaptureTrack() { delete[] samples; }
    CCaptureTrack(const CCaptureTrack&) = delete;
    CCaptureTrack& operator=(const CCaptureTrack&) = delete;
    uint32_t SampleCount() const { return words[0]; }
    uint32_t Id() const { return words[1]; }

    uint32_t words[4] = {0, 0, 0, 0};  // sample count, id, two unread words
    CCaptureSample* samples = nullptr;
    uint32_t lastFrame = 0;
};

struct CCaptureSection {
    CCaptureSection() = default;
    ~CCaptureSection() { delete[] tracks; }
    CCaptureSection(const CCaptureSection&) = delete;
    CCaptureSection& operator=(const CCaptureSection&) = delete;
    uint32_t FrameCount() const { return words[0]; }
    uint32_t TrackCount() const { return words[1]; }

    uint32_t words[4] = {0, 0, 0, 0};  // frame count, track count, two unread words
    CCaptureTrack* tracks = nullptr;
};

constexpr uint32_t kCaptureHeaderBytes = 48;
constexpr uint32_t kCaptureSectionBytes = 16;
constexpr uint32_t kCaptureTrackBytes = 16;
constexpr uint32_t kCaptureMaxPinTracks = 10;

enum ECaptureKind : int32_t { kCaptureFirstBall = 0, kCaptureSecondBall = 1, kCaptureNeither = 2 };

// One loaded capture. The header words from byte 16 to 43 are held in host order; the rest as stored.
class CCaptureThrowData {
public:
    CCaptureThrowData() = default;
    ~CCaptureThrowData() { ReleaseSections(); }
    CCaptureThrowData(const CCaptureThrowData&) = delete;
    CCaptureThrowData& operator=(const CCaptureThrowData&) = delete;

    uint32_t HeaderWord(uint32_t offset) const;
    uint32_t StartMask() const { return HeaderWord(16); }
    uint32_t EndMask() const { return HeaderWord(20); }
    uint32_t FrameCount() const { return HeaderWord(24); }
    uint32_t PinStartFrame() const { return HeaderWord(28); }
    uint32_t DeckFrameField() const { return HeaderWord(32); }
    void ReleaseSections();

    char name[256] = {};
    uint8_t header[kCaptureHeaderBytes] = {};
    CCaptureSection* ballSection = nullptr;
    CCaptureSection* pinSection = nullptr;
    int32_t kind = kCaptureNeither;
    // Set when the bytes passed every check; a capture that failed is kept out of the index.
    int32_t valid = 0;
};

// Reads one capture file's bytes (either byte order) into out: false, with out left without sections,
// when any offset, count or pin id does not fit the data.
bool ReadCaptureThrow(const uint8_t* data, size_t size, CCaptureThrowData* out);
// The capture's name from a member path: the file name cut at its first '.', at most 255 characters;
// its kind from the name ("fst" first ball, else "sec" second ball, else neither).
void NameCaptureThrow(CCaptureThrowData* capture, const char* memberPath);

// A captured frame as handed to a lane.
struct CCaptureThrowPair {
    int32_t oneBall = 0;  // 1: the first ball is a strike and there is no second ball
    CCaptureThrowData* first = nullptr;
    CCaptureThrowData* second = nullptr;
};

// The capture pack: every member file is read into the next of fifteen captures.
class CCaptureThrowActionArchive : public CFileArchive {
public:
    static constexpr uint32_t kCaptures = 15;

    explicit CCaptureThrowActionArchive(const char* path);
    ~CCaptureThrowActionArchive() override;
    void RegisterMembers(const char* memberPath) override;
    // Reads one member's bytes into the next capture; members past the fifteenth are ignored.
    void TakeMember(const char* memberPath, const uint8_t* data, size_t size);
    CCaptureThrowData* GetItem(uint32_t i) { return i < kCaptures ? &captures[i] : nullptr; }

    uint32_t count = 0;
    CCaptureThrowData* captures = nullptr;
};

class CCaptureThrowActionFileManager {
public:
    static constexpr uint32_t kGroups = 10;
    static constexpr uint32_t kGroupCapacity = 30;
    struct Group {
        uint32_t numbers[kGroupCapacity] = {};
        uint32_t count = 0;
    };
    struct Index {
        uint32_t built = 0;
        Group firstBall[kGroups];
        Group secondBall[kGroups];
    };

    CCaptureThrowActionFileManager() = default;
    virtual ~CCaptureThrowActionFileManager() { Release(); }
    CCaptureThrowActionFileManager(const CCaptureThrowActionFileManager&) = delete;
    CCaptureThrowActionFileManager& operator=(const CCaptureThrowActionFileManager&) = delete;

    int32_t Load(const char* path);
    // Adopts an archive already created (its members fed by the caller).
    void Adopt(CCaptureThrowActionArchive* pack);
    // The pack is loaded with exactly fifteen captures; the first time, the index is built.
    bool IsReady();
    // The pack's load has ended, complete or not: the scene need not wait for it any longer.
    bool HasLoadEnded() const { return archive == nullptr || archive->IsLoaded(); }
    // The scene need wait no longer: the pack is ready, or its load ended short of fifteen captures or
    // failed. The incomplete pack is reported once; its lanes stay idle, as IsReady stays false.
    bool AllowsScene();
    // A first ball from a full rack and a second ball starting from what it left; the same pair object
    // is overwritten at every call. first stays null when the pack has no full-rack first ball.
    CCaptureThrowPair* ChooseThrowPair(CMtRandom& random);
    CCaptureThrowData* GetCapture(uint32_t i) { return archive != nullptr ? archive->GetItem(i) : nullptr; }
    // Entry k of first-ball / second-ball group g (g = 1-10), or null.
    CCaptureThrowData* FirstBallEntry(uint32_t g, uint32_t k);
    CCaptureThrowData* SecondBallEntry(uint32_t g, uint32_t k);
    void Release();

    CCaptureThrowActionArchive* archive = nullptr;
    CCaptureThrowPair* pair = nullptr;
    Index* index = nullptr;
    // Sized to a group's capacity so that a full group of matching second balls always fits.
    uint32_t candidates[kGroupCapacity] = {};
    uint32_t candidateCount = 0;
    int32_t incompleteReported = 0;

private:
    void BuildIndex();
    CCaptureThrowData* Entry(const Group* groups, uint32_t g, uint32_t k);
};

// One capture file loaded by itself (the game reads captures only through the pack).
class CBowlingCaptureFile : public CFileBase {
public:
    explicit CBowlingCaptureFile(const char* path);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    CCaptureThrowData capture;
};

}  // namespace mng_bowling
