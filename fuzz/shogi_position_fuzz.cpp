// Feeds arbitrary bytes to the shogi position-record reader as a position file, then sets every record it
// accepts up as a position and plays moves picked by the input for both sides: each move must be taken back
// to the same bytes. A read outside the record or the board, a move list past its capacity or a crash is a
// finding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/16Shogi/shogi_kyokumen.h"
#include "src/minigame/16Shogi/shogi_position_file.h"
#include "tests/support/shogi_position_writer.h"

namespace {

const char* EchoName(int32_t, const char* name) { return name; }

std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::ShogiPositionSpec puzzle;
    puzzle.Clear().Put(1, 1, 40).Put(2, 1, 34).Put(2, 2, 35).Put(1, 3, 21);
    puzzle.hands[17] = 1;
    puzzle.firstMover = 1;
    zelk_test::ShogiPositionSpec shortFile;
    shortFile.size = 1400;
    return {zelk_test::WriteShogiPosition({}), zelk_test::WriteShogiPosition(puzzle), zelk_test::WriteShogiPosition(shortFile)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> record(data, data + size);
    if (!mng_shogi::ParsePositionRecord(record.empty() ? nullptr : record.data(), uint32_t(record.size()), EchoName))
        return 0;
    for (int32_t i = 0; i < mng_shogi::kRecordTexts; ++i)
        if (strnlen(mng_shogi::RecordText(record.data(), uint32_t(i) * 260), 260) >= 260) __builtin_trap();
    auto position = std::make_unique<mng_shogi::CKyokumen>();
    position->Setup(0, record.data() + mng_shogi::kRecordDiagram, record.data() + mng_shogi::kRecordHands);
    std::vector<mng_shogi::SShogiMove> list(mng_shogi::kMaxMoves);
    int32_t side = mng_shogi::RecordInt(record.data(), mng_shogi::kRecordFirstMover) == 2 ? mng_shogi::kGote : mng_shogi::kSente;
    for (int32_t ply = 0; ply < 24; ++ply) {
        const int32_t n = position->GenerateMoves(side, list.data(), nullptr);
        if (n <= 0 || n > mng_shogi::kMaxMoves) break;
        for (int32_t i = 0; i < n; ++i) {
            auto before = std::make_unique<mng_shogi::CKyokumen>(*position);
            position->DoMove(side, list[size_t(i)]);
            position->UndoMove(side, list[size_t(i)]);
            if (std::memcmp(before.get(), position.get(), sizeof(mng_shogi::CKyokumen)) != 0) __builtin_trap();
        }
        const size_t pick = size > size_t(ply) ? data[size - 1 - size_t(ply)] : 0;
        mng_shogi::SShogiMove m = list[pick % size_t(n)];
        (void)position->IsPlayableMove(m);
        (void)position->IsPerpetualCheckMove(m);
        position->DoMove(side, m);
        side = side == mng_shogi::kSente ? mng_shogi::kGote : mng_shogi::kSente;
    }
    return 0;
}
