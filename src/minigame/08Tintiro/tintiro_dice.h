// The three tintiro dice: every throw replays a recording of the dice from the thrower's seat, turned so that
// the faces chosen before the throw end on top. Recordings come from four big-endian files of the table's pack
// and are copied ahead of time into a ring of twelve prepared throws, one a frame, so that no throw begins
// with the copy of a whole recording.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/file/file_archive.h"
#include "src/file/file_base.h"

class CTintiroSoundSet;
class CDiceEntity;

// One recorded frame: the three dice's positions (x, y, z, w), then their rotations (quaternion x, y, z, w).
struct TintiroDiceFrame {
    float position[3][4];
    float rotation[3][4];
};
static_assert(sizeof(TintiroDiceFrame) == 96);

// What a recording tells about itself: the top faces in its last frame, its two sound frames, its length.
struct TintiroThrowRecord {
    int32_t faces[3] = {1, 1, 1};
    int32_t soundFrames[2] = {};
    int32_t frameCount = 0;
};

// A throw file: its bytes are converted by the dice once all four have arrived.
class CTintiroDiceFile final : public CFileBase {
public:
    explicit CTintiroDiceFile(const char* path);
};

namespace tintiro_dice {
constexpr int32_t kRecordings = 12;
constexpr int32_t kFramesHeld = 600;
constexpr uint32_t kRecordBytes = 24;
constexpr uint32_t kRecordFileBytes = kRecordings * kRecordBytes;  // 288
constexpr uint32_t kRecordingBytes = kFramesHeld * sizeof(TintiroDiceFrame);  // 57,600
constexpr uint32_t kFrameFileBytes = kRecordings * kRecordingBytes;  // 691,200
constexpr const char* kPackPath = "data/minigame/tintiro/tintiro.par";
constexpr const char* kMountPath = "data/minigame/tintiro";
constexpr const char* kFilePaths[4] = {"data/minigame/tintiro/normal_throw.bin", "data/minigame/tintiro/normal_dice.bin",
                                       "data/minigame/tintiro/shonben_throw.bin", "data/minigame/tintiro/shonben_dice.bin"};
constexpr uint32_t kCueFirstSound = 0x950011;
constexpr uint32_t kCueSecondSound = 0x950012;

// The recording group of a seat: the player's seat throws from group 2, then round the table.
constexpr int32_t GroupOfSeat(int32_t seat) { return (seat + 2) & 3; }
// The out-of-bowl recording of a seat.
constexpr int32_t OutOfBowlRecording(int32_t seat) { return seat == 0 ? 7 : seat == 1 ? 10 : seat == 2 ? 0 : 3; }

// A turn about one local axis of a die (0 X, 1 Y, 2 Z) in 16-bit angle units; angle 0 is no turn.
struct FaceTurn {
    int32_t axis;
    int32_t angle;
};
// The turn that carries the axis of target face t onto the axis of recorded face r, so the target ends where
// the recorded face did. Faces outside 1-6, or equal faces, give no turn.
FaceTurn FaceCorrection(int32_t t, int32_t r);

// Converts the four files' bytes into records and frames. Returns false (and converts nothing) when a file
// holds fewer bytes than its twelve recordings need. A frame count outside 1..600 is clamped and reported:
// 0 would never finish, more than 600 would read past the frames held.
bool ParseThrowFiles(const uint8_t* records, uint32_t recordBytes, const uint8_t* frames, uint32_t frameBytes,
                     TintiroThrowRecord* outRecords, std::vector<TintiroDiceFrame>* outFrames, int32_t* clamped);
}  // namespace tintiro_dice

class CTintiroDice {
public:
    static constexpr int32_t kRing = tintiro_dice::kRecordings;
    // Loading of the recorded throws: 0 while it runs, 1 ready, -1 failed.
    static constexpr int32_t kLoading = 0;
    static constexpr int32_t kLoaded = 1;
    static constexpr int32_t kLoadFailed = -1;

    // Allocates every frame buffer and asks for the table's pack.
    CTintiroDice();
    virtual ~CTintiroDice();
    CTintiroDice(const CTintiroDice&) = delete;
    CTintiroDice& operator=(const CTintiroDice&) = delete;

    // The dice entities the playback poses.
    void Bind(CDiceEntity* const entities[3]);
    void LinkSound(CTintiroSoundSet* set) { sound = set; }

    // Requests the files once the pack is mounted and parses them once all four have arrived. While anything
    // is missing the dice are parked. kLoaded, kLoading, or kLoadFailed when the pack or a file failed or a
    // file is short: a failed load is final, so the table can say so and leave.
    int32_t PollLoad();
    bool IsReady() const { return loadResult == kLoaded; }
    bool HasFailed() const { return loadResult == kLoadFailed; }

    // Queues a recording of the seat's group into the ring slot at the fill index; 1 when it did.
    int32_t FillSlot(int32_t seat);
    // Closes the slot just filled.
    void AdvanceFill();
    // With at most 4 unplayed slots left every recording is free again; 1 when so.
    int32_t CanRefill();
    // Every ordinary recording may be queued again.
    void ReleaseVariants() { for (int32_t& used : variantUsed) used = 0; }
    // Starts the throw of the next ring slot.
    void StartThrow();
    // Starts the seat's out-of-bowl recording; the ring stays where it is.
    void StartOutOfBowl(int32_t seatId);
    // Skips to the end of the throw playing.
    void FastForward();
    // Every frame while a throw plays: its sounds, and 1 once it has ended and the ring is ready for the next.
    int32_t IsFinished();
    // Poses the dice for the playback frame and advances it.
    void UpdatePlayback();

    void HideDice();
    void ShowDice();

    // A ring slot has been filled and waits to be thrown.
    bool HasPendingSlot() const { return fillIndex != playIndex; }

    int32_t targetFaces[3] = {6, 6, 6};
    int32_t queuedFaces[3] = {1, 1, 1};
    int32_t soundFrames[2] = {};
    int32_t fillIndex = 0;
    int32_t playIndex = 0;
    int32_t playbackFrame = 0;
    int32_t frameCount = 0;
    int32_t go = 0;
    int32_t copyEnabled = 1;
    int32_t pending = 0;
    int32_t playedFaces[kRing][3] = {};
    int32_t filledCount = 0;
    int32_t variantUsed[kRing] = {};
    int32_t parsed = 0;
    int32_t filesRequested = 0;
    int32_t loadResult = kLoading;
    // Frame counts of the files that were out of range and have been clamped.
    int32_t clampedCounts = 0;
    // Seat of the last out-of-bowl throw (-1 none) and throws started from the ring, for the table's notes.
    int32_t outOfBowlSeat = -1;
    int32_t throwsStarted = 0;
    int32_t fastForwards = 0;
    bool shown = true;

    TintiroThrowRecord ringRecords[kRing];
    TintiroThrowRecord ordinary[kRing];
    TintiroThrowRecord outOfBowl[kRing];
    std::vector<TintiroDiceFrame> ringFrames;
    std::vector<TintiroDiceFrame> playback;
    std::vector<TintiroDiceFrame> ordinaryFrames;
    std::vector<TintiroDiceFrame> outOfBowlFrames;

    CDiceEntity* dice[3] = {};
    CTintiroSoundSet* sound = nullptr;
    std::unique_ptr<CFileArchive> archive;
    std::unique_ptr<CTintiroDiceFile> files[4];

    // Die d's position in the playback frame (the last frame before the throw has moved or past its end).
    const float* DiePosition(int32_t d) const;
    // The faces the last throw started recorded on top.
    const int32_t* LastPlayedFaces() const { return playedFaces[playIndex == 0 ? kRing - 1 : playIndex - 1]; }

private:
    void Park();
    bool Parse();
};
