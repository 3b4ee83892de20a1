/*
 * Checks a raw shogi position record and converts it in place into the form the game reads.
 * ParsePositionRecord has IsPositionSound judge the stored position first and only then writes:
 * texts, byte order, clamps. The attack test reads the bare 81-byte diagram, so no engine board is
 * needed to judge a record. The small accessors address fields by byte offset and also serve the
 * converted record.
 */
#include "src/minigame/16Shogi/shogi_position_file.h"

#include <cstring>

#include "src/file/file_table_text.h"
#include "src/minigame/16Shogi/shogi_kyokumen.h"

namespace mng_shogi {

namespace {

// The most pieces of each kind (pawn..king) one set holds.
constexpr int32_t kSetCounts[9] = {0, 18, 4, 4, 4, 4, 2, 2, 2};

// 16 and 32, a side bit without a piece kind, lie in neither range, so a nonzero code that passes
// has a kind.
bool IsBoardCode(uint8_t c) { return c == 0 || (c >= 17 && c <= 31) || (c >= 33 && c <= 47); }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

uint32_t SwapBytes(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24); }

// The diagram byte on a square index; everything off the 81 squares reads as the wall.
uint8_t DiagramAt(const uint8_t* diagram, int32_t s) {
    // Each row runs from file 9 down to file 1: file 9 rank 1 is byte 0, file 1 rank 1 is byte 8,
    // file 1 rank 9 is byte 80.
    return IsBoardSquare(s) ? diagram[(RankOf(s) - 1) * 9 + (9 - FileOf(s))] : kWall;
}

bool IsOwnCode(uint8_t c, int32_t side) { return c != kWall && (c & side) != 0; }

// Whether a piece of `side` steps or slides onto square x, read from the diagram alone.
bool IsAttackedBy(const uint8_t* diagram, int32_t side, int32_t x) {
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t d = kDirections[i];
        // The search runs backwards: a piece that reaches x by direction d must stand at x - d.
        const uint8_t near = DiagramAt(diagram, x - d);
        if (IsOwnCode(near, side) && Steps(i, near)) return true;
        if (i >= 8) continue;
        // Only the first eight directions slide. The walk skips empty squares and relies on the
        // wall being nonzero to stop at the board's edge.
        int32_t q = x - d;
        while (DiagramAt(diagram, q) == 0) q -= d;
        const uint8_t far = DiagramAt(diagram, q);
        if (IsOwnCode(far, side) && Slides(i, far)) return true;
    }
    return false;
}

int32_t KingSquareOf(const uint8_t* diagram, uint8_t king) {
    for (int32_t f = 1; f <= 9; ++f)
        for (int32_t r = 1; r <= 9; ++r)
            if (DiagramAt(diagram, SquareOf(f, r)) == king) return SquareOf(f, r);
    // No such king; IsPositionSound then skips the attack test.
    return 0;
}

}  // namespace

int32_t RecordInt(const uint8_t* record, uint32_t offset) {
    int32_t v;
    // Copying the bytes lets the record sit at any alignment.
    std::memcpy(&v, record + offset, 4);
    return v;
}

void SetRecordInt(uint8_t* record, uint32_t offset, int32_t value) { std::memcpy(record + offset, &value, 4); }

const char* RecordText(const uint8_t* record, uint32_t offset) { return reinterpret_cast<const char*>(record + offset); }

bool RecordForbidsTakeBacks(const uint8_t* record) {
    return record != nullptr && TableTextEquals(RecordText(record, kRecordTakeBackText), kNoTakeBackText);
}

void SetRecordText(uint8_t* record, uint32_t offset, const char* text) {
    char* field = reinterpret_cast<char*>(record + offset);
    // At most 259 bytes are taken, so the zero fill below always leaves a terminator. Null text
    // empties the field, and memmove allows text that lies inside the record itself.
    const size_t n = text != nullptr ? strnlen(text, kRecordTextBytes - 1) : 0;
    std::memmove(field, text, n);
    std::memset(field + n, 0, kRecordTextBytes - n);
}

bool IsPositionSound(const uint8_t* diagram, const uint8_t* hands, int32_t firstMover) {
    int32_t counts[9] = {};
    int32_t kings[2] = {};
    for (int32_t i = 0; i < kDiagramBytes; ++i) {
        const uint8_t c = diagram[i];
        if (!IsBoardCode(c)) return false;
        if (c == 0) continue;
        // Promoted pieces count as their base kind: 25 has low bits 9 and counts as kind 1. The
        // king, low bits 8, must be singled out first, as c & 7 would make it 0.
        const int32_t kind = (c & 15) == 8 ? 8 : (c & 7);
        counts[kind] += 1;
        if (c == 24) kings[0] += 1;
        if (c == 40) kings[1] += 1;
    }
    if (kings[0] > 1 || kings[1] > 1) return false;
    for (int32_t code = 0; code < kHandBytes; ++code) {
        const uint8_t n = hands[code];
        if (n == 0) continue;
        // The index is itself a piece code, so a count at 17 is side 16 holding kind 1.
        const int32_t kind = code & 15;
        // Only unpromoted pawn..rook of either side can be held.
        if ((code != (kSente | kind) && code != (kGote | kind)) || kind < 1 || kind > 7) return false;
        counts[kind] += n;
    }
    for (int32_t kind = 1; kind <= 8; ++kind)
        if (counts[kind] > kSetCounts[kind]) return false;
    // The engine only ever plays legal moves and never takes a king: a side that could take the other's king
    // with its first move would start a game that has no legal continuation. The toss may give the first
    // move to either side, so then neither king may stand in check.
    const int32_t senteKing = KingSquareOf(diagram, 24);
    const int32_t goteKing = KingSquareOf(diagram, 40);
    // With firstMover 1 only gote's king is tested, with 2 only sente's, with any other value
    // both.
    const bool senteMayStart = firstMover != 2;
    const bool goteMayStart = firstMover != 1;
    if (senteMayStart && goteKing != 0 && IsAttackedBy(diagram, kSente, goteKing)) return false;
    if (goteMayStart && senteKing != 0 && IsAttackedBy(diagram, kGote, senteKing)) return false;
    return true;
}

bool ParsePositionRecord(uint8_t* record, uint32_t size, LocaliseFn localise) {
    if (record == nullptr || size < kPositionRecordBytes) return false;
    // The integers are still big-endian here, so this one is swapped on a copy; the record must
    // stay untouched until the position has passed.
    const int32_t firstMover = int32_t(SwapBytes(uint32_t(RecordInt(record, kRecordFirstMover))));
    if (!IsPositionSound(record + kRecordDiagram, record + kRecordHands, firstMover)) return false;
    for (int32_t i = 0; i < kRecordTexts; ++i) {
        const uint32_t offset = uint32_t(i) * kRecordTextBytes;
        char name[kRecordTextBytes];
        // The name is copied out because the field may lack a terminator and is about to be
        // overwritten.
        std::memcpy(name, record + offset, kRecordTextBytes - 1);
        name[kRecordTextBytes - 1] = '\0';
        const char* text = localise != nullptr ? localise(kPositionMessageGroup, name) : "";
        SetRecordText(record, offset, text != nullptr ? text : "");
    }
    for (int32_t i = 0; i < kRecordInts; ++i) {
        // The ten integers fill bytes 1300 to 1339, right up to the diagram. Converting the same
        // record twice would swap them back.
        const uint32_t offset = kRecordStrategy + uint32_t(i) * 4;
        uint32_t v;
        std::memcpy(&v, record + offset, 4);
        v = SwapBytes(v);
        std::memcpy(record + offset, &v, 4);
    }
    const int32_t strategy = RecordInt(record, kRecordStrategy);
    // An unknown strategy falls back to 1, while the values below move to the nearer limit: 40
    // gives strategy 1 but depth 15.
    SetRecordInt(record, kRecordStrategy, strategy >= 1 && strategy <= 11 ? strategy : 1);
    SetRecordInt(record, kRecordDepth, Clamp(RecordInt(record, kRecordDepth), 1, 15));
    SetRecordInt(record, kRecordResign, Clamp(RecordInt(record, kRecordResign), 0, 2));
    SetRecordInt(record, kRecordStyle, Clamp(RecordInt(record, kRecordStyle), 0, 2));
    SetRecordInt(record, kRecordRandomThreshold, Clamp(RecordInt(record, kRecordRandomThreshold), 0, 16));
    return true;
}

}  // namespace mng_shogi
