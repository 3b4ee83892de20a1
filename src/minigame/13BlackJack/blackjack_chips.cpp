#include "src/minigame/13BlackJack/blackjack_chips.h"

namespace mng_blackjack {

namespace {
uint32_t SaturatedSum(uint32_t a, uint32_t b) {
    const uint64_t sum = uint64_t(a) + b;
    return sum > kChipsCap ? kChipsCap : uint32_t(sum);
}
}  // namespace

int32_t CChip::Withdraw(uint32_t n) {
    if (held < n) return 0;
    held -= n;
    return 1;
}

int32_t CChip::AddStake(uint32_t n) {
    if (held < n) return 0;
    extra += n;
    held -= n;
    return 1;
}

int32_t CChip::Reserve(uint32_t n) {
    reserve += n;
    return held >= reserve ? 1 : 0;
}

int32_t CChip::PlaceInsurance(uint32_t n) {
    if (held < n) return 0;
    insurance = n;
    held -= n;
    return 1;
}

int32_t CChip::Pay(uint32_t n) {
    held = SaturatedSum(held, n);
    return 1;
}

void CChip::ReturnBet(int32_t half) { held = SaturatedSum(held, half != 0 ? bet / 2 : bet); }

}  // namespace mng_blackjack
