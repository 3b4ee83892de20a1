// Opening-book data as the shogi engine reads it: whole 512-byte records of 256 two-byte pairs (target,
// source), square numbers rank by rank from file 1, seen from the first mover.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zelk_test {

// The book number of a square (file, rank), 1..81.
constexpr uint8_t BookSquare(int file, int rank) { return uint8_t((rank - 1) * 9 + file); }
// A drop source for kind 1..7 (pawn..rook), and a promoting target.
constexpr uint8_t BookDrop(int kind) { return uint8_t(100 + kind); }
constexpr uint8_t BookPromote(uint8_t target) { return uint8_t(target + 100); }

struct BookPair {
    uint8_t target;
    uint8_t source;
};

// Appends one record holding `pairs` (the rest zero: the record ends there).
inline void AddBookRecord(std::vector<uint8_t>& book, std::initializer_list<BookPair> pairs) {
    const size_t at = book.size();
    book.resize(at + 512, 0);
    size_t i = at;
    for (const BookPair& p : pairs) {
        if (i + 1 >= at + 512) break;
        book[i++] = p.target;
        book[i++] = p.source;
    }
}

}  // namespace zelk_test
