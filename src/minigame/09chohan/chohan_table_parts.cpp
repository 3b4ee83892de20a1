#include "src/minigame/09chohan/chohan_table_parts.h"

#include "src/minigame/09chohan/chohan_game.h"

namespace NameChohan {

ChohanHuman::ChohanHuman(const char* model, int32_t heading, int32_t placementEntry)
    : model(model), heading(heading), placementEntry(placementEntry) {}

void ChohanHuman::Step() {
    if (talkingFrames > 0) --talkingFrames;
}

CMngChohanNPC::CMngChohanNPC(int32_t seat) : ChohanHuman("GambleGuest", 0, seat), seat(seat) {}

bool StepGamblerBets(CChohanGame& game) {
    // minimal for now: every gambler bets the stake on the side of its seat's parity, four on cho and
    // three on han, so that neither total is ever zero.
    for (CMngChohanNPC* g : game.gamblers) {
        if (g == nullptr) continue;
        g->side = g->seat & 1;
        const uint32_t bet = uint32_t(game.stake > 0 ? game.stake : 1);
        if (g->side == kCho) {
            ++game.bettorsCho;
            game.totalCho += bet;
        } else {
            ++game.bettorsHan;
            game.totalHan += bet;
        }
    }
    return true;
}

void CBetBoard::Draw(int32_t onCho, int32_t onHan, uint32_t totalCho, uint32_t totalHan) {
    (void)onCho;
    (void)onHan;
    (void)totalCho;
    (void)totalHan;
    ++draws;
}

void CChoiceWindow::Open(const char* const* list, int32_t n, int32_t start) {
    entries.assign(list, list + n);
    count = n;
    cursor = start < 0 ? 0 : start;
    active = true;
    picking = false;
    decided = -1;
    cancelled = false;
}

void CChoiceWindow::OpenNumbers(int32_t n) {
    numberCount = n;
    active = true;
    picking = true;
    decided = -1;
    cancelled = false;
}

int32_t CChoiceWindow::TakeDecision() {
    if (cancelled) {
        cancelled = false;
        return -2;
    }
    const int32_t d = decided;
    if (d >= 0) {
        decided = -1;
        active = false;
    }
    return d;
}

int32_t ChohanReputation::RecordThrow(bool won) {
    if (won) streak = streak > 0 ? streak + 1 : 1;
    else streak = streak < 0 ? streak - 1 : -1;
    lastTen = ((lastTen << 1) | (won ? 1u : 0u)) & 0x3FFu;
    if (throwsSeen < 10) ++throwsSeen;
    winsInLast10 = 0;
    for (uint32_t b = lastTen; b != 0; b >>= 1) winsInLast10 += int32_t(b & 1u);
    return streak;
}

}  // namespace NameChohan
