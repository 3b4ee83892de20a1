/*
 * Turns cards and totals into rows and columns of the three letter tables; input without a row or
 * column becomes a negative index, which Cell answers with stand.
 */
#include "src/minigame/13BlackJack/blackjack_cpu_file.h"

#include "src/minigame/13BlackJack/blackjack_card.h"

namespace mng_blackjack {

namespace {
// Jack, queen and king share the ten's index.
int32_t CpuRankRow(const CCard* card) {
    if (card == nullptr || card->rank < 0) return -1;
    return card->rank >= kCardRankTen ? kCardRankTen : card->rank;
}
}  // namespace

int32_t CCPUFile::Column(const CCard* upCard) { return CpuRankRow(upCard); }

uint8_t CCPUFile::LookupHard(int32_t total, const CCard* upCard) const {
    // Total 16 reads row 12; a total below 4 gives a negative row and so stands.
    return hard.Cell(total - 4, Column(upCard));
}

uint8_t CCPUFile::LookupSoft(const CCard* other, const CCard* upCard) const {
    // A ten value beside the ace is 21 and has no row.
    const int32_t row = other != nullptr && other->rank >= 0 && other->rank < kCardRankTen ? other->rank : -1;
    return soft.Cell(row, Column(upCard));
}

uint8_t CCPUFile::LookupSplit(const CCard* first, const CCard* upCard) const {
    return split.Cell(CpuRankRow(first), Column(upCard));
}

}  // namespace mng_blackjack
