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
