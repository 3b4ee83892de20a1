/*
 * Plays dice throws from recordings instead of simulating them. PollLoad brings in the archive,
 * then four files, and Parse converts them to records and frames. FillSlot and AdvanceFill queue
 * ordinary recordings in a ring, StartThrow copies the next one into a private playback buffer,
 * and UpdatePlayback poses the three dice from it, turned so that the wanted faces come up. Equal
 * fill and play indices mean either a full or an empty ring, and copyEnabled tells them apart: 0
 * when filling caught up, 1 after a throw was taken.
 */
#include "src/minigame/08Tintiro/tintiro_dice.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/minigame/08Tintiro/tintiro_dice_entity.h"
#include "src/minigame/08Tintiro/tintiro_sound.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

using namespace tintiro_dice;

CTintiroDiceFile::CTintiroDiceFile(const char* path) : CFileBase(path, vqd::eHEAP_CATEGORY_WANDERER, kFileLoadAlloc, 0) {}

namespace tintiro_dice {

namespace {

// Reads a big-endian word whatever the machine's byte order: bytes 0, 0, 1, 44 give 300.
uint32_t BigWord(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Rows: the target face; columns: the recorded face. Axis 0 X, 1 Y, 2 Z; angle 0 is no turn.
constexpr FaceTurn kCorrection[6][6] = {
    {{0, 0}, {2, -0x4000}, {0, -0x4000}, {0, 0x4000}, {2, 0x4000}, {0, 0x8000}},
    {{2, 0x4000}, {0, 0}, {1, 0x4000}, {1, -0x4000}, {2, 0x8000}, {2, -0x4000}},
    {{0, 0x4000}, {1, -0x4000}, {0, 0}, {0, 0x8000}, {1, 0x4000}, {0, -0x4000}},
    {{0, -0x4000}, {1, 0x4000}, {0, 0x8000}, {0, 0}, {1, -0x4000}, {0, 0x4000}},
    {{2, -0x4000}, {2, 0x8000}, {1, -0x4000}, {1, 0x4000}, {0, 0}, {2, 0x4000}},
    {{0, 0x8000}, {2, 0x4000}, {0, 0x4000}, {0, -0x4000}, {2, -0x4000}, {0, 0}},
};

}  // namespace

// Gives the turn that makes a recording ending on face r end on face t. Angles count 65536 to a
// full turn, so target 1 with recorded 2 gives axis 2 and -0x4000, a quarter turn back about Z;
// equal faces need none.
FaceTurn FaceCorrection(int32_t t, int32_t r) {
    // The recorded face comes from the file as much as the target comes from the flow: neither indexes the
    // table unless it is a face.
    if (t < 1 || t > 6 || r < 1 || r > 6) return {0, 0};
    return kCorrection[t - 1][r - 1];
}

// Both files are measured before anything is written, so a false return leaves the outputs
// untouched. outRecords must have room for kRecordings entries. The clamped counter is added to,
// not reset, which lets Parse sum it over two calls.
bool ParseThrowFiles(const uint8_t* records, uint32_t recordBytes, const uint8_t* frames, uint32_t frameBytes,
                     TintiroThrowRecord* outRecords, std::vector<TintiroDiceFrame>* outFrames, int32_t* clamped) {
    if (records == nullptr || frames == nullptr || recordBytes < kRecordFileBytes || frameBytes < kFrameFileBytes)
        return false;
    for (int32_t n = 0; n < kRecordings; ++n) {
        const uint8_t* r = records + kRecordBytes * uint32_t(n);
        TintiroThrowRecord& out = outRecords[n];
        for (int32_t i = 0; i < 3; ++i) out.faces[i] = int32_t(BigWord(r + 4 * i));
        out.soundFrames[0] = int32_t(BigWord(r + 12));
        out.soundFrames[1] = int32_t(BigWord(r + 16));
        const int32_t count = int32_t(BigWord(r + 20));
        // Playback uses frameCount - 1 as a frame index, so a count of 0 or less becomes 1 and one
        // above kFramesHeld is cut to it.
        out.frameCount = count < 1 ? 1 : count > kFramesHeld ? kFramesHeld : count;
        if (out.frameCount != count) {
            vqd::debug_print("CTintiroDice: recording %d frame count %d clamped to %d\n", n, count, out.frameCount);
            if (clamped != nullptr) ++*clamped;
        }
    }
    outFrames->resize(size_t(kRecordings) * kFramesHeld);
    const uint32_t words = kFrameFileBytes / 4;
    // The frames are filled as plain 32-bit words, so TintiroDiceFrame must consist of 32-bit
    // fields without padding, and kFrameFileBytes must not exceed the resized buffer.
    uint32_t* to = reinterpret_cast<uint32_t*>(outFrames->data());
    for (uint32_t w = 0; w < words; ++w) to[w] = BigWord(frames + 4 * w);
    return true;
}

}  // namespace tintiro_dice

namespace {
namespace tintiro_dice_copy {

constexpr size_t kFrames = size_t(kFramesHeld);

// Copies a whole fixed-size slot, whatever the recording's frame count; both vectors must already
// be sized to hold their slot.
void CopyRecording(std::vector<TintiroDiceFrame>& to, size_t toSlot, const std::vector<TintiroDiceFrame>& from,
                   size_t fromSlot) {
    std::memcpy(to.data() + toSlot * kFrames, from.data() + fromSlot * kFrames, kRecordingBytes);
}

// Row-major 3 x 3 rotation of a unit quaternion (row vectors: v' = v * M).
void QuaternionMatrix(const float q[4], float m[9]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + z * w);
    m[2] = 2 * (x * z - y * w);
    m[3] = 2 * (x * y - z * w);
    m[4] = 1 - 2 * (x * x + z * z);
    m[5] = 2 * (y * z + x * w);
    m[6] = 2 * (x * z + y * w);
    m[7] = 2 * (y * z - x * w);
    m[8] = 1 - 2 * (x * x + y * y);
}

// Row-major turn about one axis (row vectors), angle in 16-bit units.
void AxisMatrix(int32_t axis, int32_t angle, float m[9]) {
    const double a = double(angle) * 6.283185307179586 / 65536.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    for (int32_t i = 0; i < 9; ++i) m[i] = 0.0f;
    // The other two axes in cyclic order keep the turning sense the same for each axis. For axis
    // 2, u is X and v is Y, so an angle of 0x4000 takes X to Y.
    const int32_t u = (axis + 1) % 3, v = (axis + 2) % 3;
    m[axis * 3 + axis] = 1.0f;
    m[u * 3 + u] = c;
    m[u * 3 + v] = s;
    m[v * 3 + u] = -s;
    m[v * 3 + v] = c;
}

}  // namespace tintiro_dice_copy
}  // namespace

namespace tdc = tintiro_dice_copy;

CTintiroDice::CTintiroDice() {
    {
        // The 37 recordings' frames live with the table's other data, not in the category of the action.
        const MemoryCategoryScopeExit pop(vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0));
        ringFrames.resize(size_t(kRing) * tdc::kFrames);
        playback.resize(tdc::kFrames);
        ordinaryFrames.resize(size_t(kRing) * tdc::kFrames);
        outOfBowlFrames.resize(size_t(kRing) * tdc::kFrames);
    }
    // Face 1 is a valid face, so the correction table can be used before any throw has been
    // recorded here.
    for (auto& f : playedFaces) f[0] = f[1] = f[2] = 1;
    archive = std::make_unique<CFileArchive>(kPackPath, vqd::eHEAP_CATEGORY_WANDERER, kMountPath, kFileLoadAlloc);
}

CTintiroDice::~CTintiroDice() {
    // The files go before the archive, the reverse of the order in which PollLoad gets them.
    for (auto& f : files) f.reset();
    archive.reset();
}

void CTintiroDice::Bind(CDiceEntity* const entities[3]) {
    for (int32_t i = 0; i < 3; ++i) dice[i] = entities[i];
}

void CTintiroDice::Park() {
    static constexpr float kParked[3][3] = {{5.0f, 10.0f, 5.0f}, {15.0f, 10.0f, 5.0f}, {15.0f, 10.0f, 15.0f}};
    for (int32_t i = 0; i < 3; ++i) {
        if (dice[i] == nullptr) continue;
        dice[i]->MoveTo(kParked[i][0], kParked[i][1], kParked[i][2]);
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.0f, 10.0f, 10.0f * float(i), 1};
        const float pos[4] = {10.0f, 10.0f, 10.0f * float(i), 0.0f};
        dice[i]->SetPose(world, pos);
    }
}

// Needs all four files loaded. Files 0 and 1 are the ordinary records and frames, 2 and 3 those
// for dice leaving the bowl; the member records are replaced only when both pairs parse.
bool CTintiroDice::Parse() {
    const auto bytes = [this](int32_t i) { return static_cast<const uint8_t*>(files[i]->buffer); };
    int32_t clamped = 0;
    TintiroThrowRecord ordinaryRecords[kRing], outRecords[kRing];
    if (!ParseThrowFiles(bytes(0), files[0]->size, bytes(1), files[1]->size, ordinaryRecords, &ordinaryFrames, &clamped) ||
        !ParseThrowFiles(bytes(2), files[2]->size, bytes(3), files[3]->size, outRecords, &outOfBowlFrames, &clamped)) {
        vqd::debug_print("CTintiroDice: a throw file is shorter than its twelve recordings\n");
        return false;
    }
    for (int32_t n = 0; n < kRing; ++n) {
        ordinary[n] = ordinaryRecords[n];
        outOfBowl[n] = outRecords[n];
    }
    clampedCounts = clamped;
    // The files' bytes are converted: the loaders can let them go.
    for (auto& f : files) f.reset();
    return true;
}

// Meant to be called repeatedly: each call moves the load on as far as it can without waiting.
// Once it has answered loaded or failed, that answer stays.
int32_t CTintiroDice::PollLoad() {
    if (loadResult != kLoading) return loadResult;
    const bool archiveIn = archive != nullptr && archive->IsLoaded();
    if (archiveIn && archive->result != 1) {
        loadResult = kLoadFailed;
        return loadResult;
    }
    // The files are requested once, and only after the archive is in.
    if (archiveIn && filesRequested == 0) {
        for (int32_t i = 0; i < 4; ++i) files[i] = std::make_unique<CTintiroDiceFile>(kFilePaths[i]);
        filesRequested = 1;
    }
    bool allIn = filesRequested != 0;
    for (int32_t i = 0; i < 4 && allIn; ++i) {
        if (files[i] == nullptr || !files[i]->IsLoaded()) {
            allIn = false;
        } else if (files[i]->result != 1) {
            loadResult = kLoadFailed;
            return loadResult;
        }
    }
    if (!allIn) {
        // The dice are parked on each waiting call, and again below if parsing fails.
        Park();
        return loadResult;
    }
    parsed = Parse() ? 1 : 0;
    loadResult = parsed != 0 ? kLoaded : kLoadFailed;
    if (loadResult != kLoaded) Park();
    return loadResult;
}

int32_t CTintiroDice::FillSlot(int32_t seat) {
    const int32_t g = 3 * GroupOfSeat(seat);
    // Each seat group has three recordings, so group 2 draws from 6, 7 and 8. Besides refusing a
    // spent group, this test guarantees that the random search below ends.
    if (variantUsed[g] && variantUsed[g + 1] && variantUsed[g + 2]) return 0;
    // Refuses when one more step would bring the fill index onto the play index, as with fill 4
    // and play 5, or fill 11 and play 0 across the wrap.
    if ((fillIndex == kRing - 1 && playIndex == 0) || playIndex == fillIndex + 1) return 0;
    int32_t k;
    do k = g + Random15() % 3; while (variantUsed[k]);
    variantUsed[k] = 1;
    if (copyEnabled == 1) {
        tdc::CopyRecording(ringFrames, size_t(fillIndex), ordinaryFrames, size_t(k));
        ringRecords[fillIndex] = ordinary[k];
        for (int32_t i = 0; i < 3; ++i) queuedFaces[i] = ordinary[k].faces[i];
        if (pending != 0) pending = (playIndex - 1 > 0 ? playIndex - 1 : 0) <= filledCount ? 1 : 0;
    }
    return 1;
}

// Commits the slot written by FillSlot with the queued faces and moves on. If the fill index meets
// the play index the ring is full, and copying stays off until StartThrow takes a recording.
void CTintiroDice::AdvanceFill() {
    for (int32_t i = 0; i < 3; ++i) ringRecords[fillIndex].faces[i] = queuedFaces[i];
    fillIndex = (fillIndex + 1) % kRing;
    ++filledCount;
    if (fillIndex == playIndex) {
        copyEnabled = 0;
    } else {
        // Frame 0 means no sound in IsFinished, so the next slot starts without old cues.
        ringRecords[fillIndex].soundFrames[0] = ringRecords[fillIndex].soundFrames[1] = 0;
        copyEnabled = 1;
    }
    pending = 1;
}

// More than a query: a yes also makes all the recordings available to FillSlot again.
int32_t CTintiroDice::CanRefill() {
    // The second modulo handles a wrapped ring: fill 2 and play 10 give -8, then 4 unplayed, which
    // still allows a refill.
    const int32_t unplayed = ((fillIndex - playIndex) % kRing + kRing) % kRing;
    // An empty ring refills too: several throws started in one frame can empty it while filling is held,
    // and a throw never ends while the ring has nothing for the next one.
    if (unplayed > 4) return 0;
    for (int32_t& used : variantUsed) used = 0;
    return 1;
}

void CTintiroDice::StartThrow() {
    ++throwsStarted;
    TintiroThrowRecord& slot = ringRecords[playIndex];
    playbackFrame = 0;
    frameCount = slot.frameCount;
    soundFrames[0] = slot.soundFrames[0];
    soundFrames[1] = slot.soundFrames[1];
    slot.frameCount = 0;
    // Holds the playback at frame 0 until IsFinished passes pending on to go.
    go = 0;
    // Playback runs from its own copy, so the ring slot can be refilled while the throw is still
    // showing.
    tdc::CopyRecording(playback, 0, ringFrames, size_t(playIndex));
    for (int32_t i = 0; i < 3; ++i) playedFaces[playIndex][i] = slot.faces[i];
    playIndex = (playIndex + 1) % kRing;
    copyEnabled = 1;
}

// Replaces the current playback with an out-of-bowl recording without taking anything from the
// ring. The play index stays put, and the faces overwrite the entry the last StartThrow wrote,
// which is 11 when the index has wrapped to 0.
void CTintiroDice::StartOutOfBowl(int32_t seatId) {
    Random15();
    outOfBowlSeat = seatId;
    // The mask keeps the choice within 0 to 3, so seat 5 uses that of seat 1; outOfBowlSeat keeps
    // the number as given.
    const int32_t c = OutOfBowlRecording(seatId & 3);
    const TintiroThrowRecord& r = outOfBowl[c];
    playbackFrame = 0;
    frameCount = r.frameCount;
    soundFrames[0] = r.soundFrames[0];
    soundFrames[1] = r.soundFrames[1];
    go = 0;
    tdc::CopyRecording(playback, 0, outOfBowlFrames, size_t(c));
    int32_t* faces = playedFaces[playIndex == 0 ? kRing - 1 : playIndex - 1];
    for (int32_t i = 0; i < 3; ++i) faces[i] = r.faces[i];
}

void CTintiroDice::FastForward() {
    // Only ever forward: a throw of one or two frames is already at its end.
    if (playbackFrame < frameCount - 2) playbackFrame = frameCount - 2;
}

// Call once per frame: it also releases the playback through go and plays the sounds. A second
// call on the same frame would repeat a sound, and a missed one could lose it.
int32_t CTintiroDice::IsFinished() {
    go = pending;
    if (sound != nullptr) {
        if (soundFrames[0] != 0 && playbackFrame == soundFrames[0]) sound->Play(kCueFirstSound);
        if (soundFrames[1] != 0 && playbackFrame == soundFrames[1]) sound->Play(kCueSecondSound);
    }
    // A throw at its last frame still counts as running while the ring is empty, so that the next
    // throw has a recording to take.
    return playbackFrame >= frameCount - 1 && (fillIndex != playIndex || copyEnabled == 0) ? 1 : 0;
}

void CTintiroDice::UpdatePlayback() {
    if (playbackFrame <= 0) {
        // The starting call only leaves frame 0; the dice are first posed on the call after it.
        if (go != 0) playbackFrame = 1;
        return;
    }
    // The counter may step past the end below; pulling it back here holds the last pose for as
    // long as updates go on.
    if (frameCount != 0 && playbackFrame >= frameCount) playbackFrame = frameCount - 1;
    const int32_t f = playbackFrame < kFramesHeld ? playbackFrame : kFramesHeld - 1;
    const TintiroDiceFrame& frame = playback[size_t(f)];
    const int32_t* recorded = LastPlayedFaces();
    for (int32_t d = 0; d < 3; ++d) {
        if (dice[d] == nullptr) continue;
        const FaceTurn turn = FaceCorrection(targetFaces[d], recorded[d]);
        float q[9], c[9], r[9];
        tdc::QuaternionMatrix(frame.rotation[d], q);
        tdc::AxisMatrix(turn.axis, turn.angle, c);
        // The turn is about the die's own axes: it comes before the recorded rotation.
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) r[i * 3 + j] = c[i * 3] * q[j] + c[i * 3 + 1] * q[3 + j] + c[i * 3 + 2] * q[6 + j];
        if (turn.angle == 0)
            for (int32_t i = 0; i < 9; ++i) r[i] = q[i];
        const float* p = frame.position[d];
        // Row-vector layout: the rotation fills the first three rows and the position the fourth.
        const float world[16] = {r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0, p[0], p[1], p[2], 1};
        dice[d]->SetPose(world, p);
        dice[d]->MoveTo(p[0], p[1], p[2]);
    }
    if (go != 0) ++playbackFrame;
}

const float* CTintiroDice::DiePosition(int32_t d) const {
    int32_t f = playbackFrame;
    // Before the start and past the end this answers with the last frame, where the dice come to
    // rest: with 90 frames, both frame 0 and frame 90 read 89. A count of 0 ends up at frame 0
    // through the next line.
    if (f <= 0 || f >= frameCount) f = frameCount - 1;
    if (f < 0) f = 0;
    if (f >= kFramesHeld) f = kFramesHeld - 1;
    return playback[size_t(f)].position[d < 0 ? 0 : d > 2 ? 2 : d];
}

void CTintiroDice::HideDice() {
    shown = false;
    for (CDiceEntity* d : dice)
        if (d != nullptr) d->SetShown(false);
}

void CTintiroDice::ShowDice() {
    shown = true;
    for (CDiceEntity* d : dice)
        if (d != nullptr) d->SetShown(true);
}
