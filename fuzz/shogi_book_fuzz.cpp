// Feeds arbitrary bytes to the shogi engine as its opening book, then asks the book for a move at every ply it
// covers, for both sides, on the opening position and on the positions the book's own answers lead to. A
// read outside the whole records, a move onto a square outside the board or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/16Shogi/shogi_kyokumen.h"
#include "src/minigame/16Shogi/shogi_search.h"
#include "tests/support/shogi_book_writer.h"

namespace {

using zelk_test::AddBookRecord;
using zelk_test::BookDrop;
using zelk_test::BookPromote;
using zelk_test::BookSquare;

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<uint8_t> opening;
    AddBookRecord(opening, {{BookSquare(7, 6), BookSquare(7, 7)}, {BookSquare(3, 4), BookSquare(3, 3)},
                            {BookSquare(2, 6), BookSquare(2, 7)}, {BookSquare(4, 4), BookSquare(4, 3)}});
    AddBookRecord(opening, {{BookSquare(2, 6), BookSquare(2, 7)}, {BookSquare(8, 4), BookSquare(8, 3)}});
    std::vector<uint8_t> drops;
    AddBookRecord(drops, {{BookSquare(5, 5), BookDrop(1)}, {BookPromote(BookSquare(2, 3)), BookSquare(2, 7)}});
    std::vector<uint8_t> partial = opening;
    partial.resize(700);
    return {opening, drops, partial};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mng_shogi;
    static CShogiEngine* engine = new CShogiEngine;
    static CShogiSearch* search = [] {
        auto* s = new CShogiSearch;
        s->engine = engine;
        return s;
    }();
    // The data is copied to a block of exactly its size, so a read past it is caught.
    std::unique_ptr<uint8_t[]> book(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(book.get(), data, size);
    engine->josekiCount = 0;
    engine->SetJosekiData(size == 0 ? nullptr : book.get(), uint32_t(size));
    if (size != 0 && engine->josekiCount != int32_t(size / 512)) __builtin_trap();
    static constexpr uint8_t kNoHands[kHandBytes] = {};
    for (int32_t first : {kSente, kGote}) {
        CKyokumen position;
        position.Setup(0, kInitialDiagram, kNoHands);
        int32_t side = first;
        for (int32_t ply = 0; ply <= kJosekiLastPly + 1; ++ply) {
            for (int32_t r = 0; r < engine->josekiCount && r < 64; ++r) {
                SShogiMove out;
                engine->MatchJoseki(out, side, ply, r, position);
                if (out.to != 0 && !IsBoardSquare(out.to)) __builtin_trap();
                if (out.from != 0 && !IsBoardSquare(out.from)) __builtin_trap();
            }
            search->position = position;
            SShogiMove m;
            if (!search->ConsultBook(side, m)) break;
            if (search->bookCandidates > kJosekiCandidates) __builtin_trap();
            // Only what the game itself would play goes on: a move the position accepts.
            m.captured = position.At(m.to);
            if (position.IsLegalMove(side, m) != 1) break;
            position.DoMove(side, m);
            side = side == kSente ? kGote : kSente;
        }
    }
    engine->SetJosekiData(nullptr, 0);
    return 0;
}
