// The 1,464-byte shogi position record of the position files (and the selection lists): five Shift-JIS
// message names, ten big-endian CPU and game values, the 81-byte diagram and the 40 hand counts.
#pragma once

#include <cstdint>

namespace mng_shogi {

constexpr uint32_t kPositionRecordBytes = 1464;
constexpr uint32_t kRecordTextBytes = 260;
constexpr int32_t kRecordTexts = 5;
constexpr uint32_t kRecordNameText = 0;
constexpr uint32_t kRecordRankText = 260;
constexpr uint32_t kRecordHandicapText = 520;
constexpr uint32_t kRecordTakeBackText = 780;
constexpr uint32_t kRecordStyleText = 1040;
constexpr uint32_t kRecordStrategy = 1300;
constexpr uint32_t kRecordDepth = 1304;
constexpr uint32_t kRecordTime = 1308;
constexpr uint32_t kRecordThinkLimit = 1312;
constexpr uint32_t kRecordResign = 1316;
constexpr uint32_t kRecordStyle = 1320;
constexpr uint32_t kRecordRandomThreshold = 1324;
constexpr uint32_t kRecordFirstMover = 1336;
constexpr uint32_t kRecordDiagram = 1340;
constexpr uint32_t kRecordHands = 1421;
constexpr int32_t kRecordInts = 10;
constexpr int32_t kPositionMessageGroup = 23;
// "なし": the take-back text that forbids take-backs.
constexpr const char* kNoTakeBackText = "\xe3\x81\xaa\xe3\x81\x97";
constexpr const char* kTakeBackText = "\xe3\x81\x82\xe3\x82\x8a";  // "あり"

// The integer at a record offset, as stored (after the in-place byte swap: host order).
int32_t RecordInt(const uint8_t* record, uint32_t offset);
void SetRecordInt(uint8_t* record, uint32_t offset, int32_t value);
// A text field of the record, always terminated inside its 260 bytes.
const char* RecordText(const uint8_t* record, uint32_t offset);
void SetRecordText(uint8_t* record, uint32_t offset, const char* text);
// The record's take-back text is "なし" (in Shift-JIS, as the localised texts are, or in UTF-8, as the options
// window writes it): take-backs are forbidden.
bool RecordForbidsTakeBacks(const uint8_t* record);

// The diagram and hand counts make a position the engine can stand on: codes 0, 17-31 or 33-47, one king
// per side at most, no more pieces of a kind than a set holds (so every hand count fits its key rows), and
// no king that the side which may move first (`firstMover` as the record gives it: 1 the player, 2 the CPU,
// anything else the toss, so either side) could take.
bool IsPositionSound(const uint8_t* diagram, const uint8_t* hands, int32_t firstMover);

// Turns a loaded record into the game's: it must be a whole record with a sound position (judged with the
// record's own first mover); then the five message names are replaced in place by their texts (group 23;
// `localise` may be null for none), the ten integers are swapped to host order, and the CPU values are
// clamped to what their users accept. False leaves the record as it came.
using LocaliseFn = const char* (*)(int32_t group, const char* name);
bool ParsePositionRecord(uint8_t* record, uint32_t size, LocaliseFn localise);

}  // namespace mng_shogi
