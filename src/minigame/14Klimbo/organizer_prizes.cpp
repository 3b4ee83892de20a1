// The organizer's loading step, prize bookkeeping and physics step as the phases call them.
// Minimal for now: the pack, the prize layouts and the rigid-body scene come with the loading and physics
// of the machines; until then loading completes at once and the prizes in each chute are what was put there.
#include <algorithm>

#include "src/minigame/14Klimbo/organizer.h"

namespace mg_ufo {

void organizer::LoadStep() {
    flags &= ~kUfoLoadRequested;
    flags |= kUfoArchiveLoaded | kUfoMeshesLoaded | kUfoHudLoaded | kUfoLoaded;
}

void organizer::DrawLayout(int32_t m) { ++refills[m]; }

void organizer::PlaceStoryLayout22() {
    placedSlot[0] = kStoryLayoutEndSlot;
    ++placements;
}

void organizer::RefillBothMachines() {
    for (int32_t m = 0; m < 2; ++m) {
        placedSlot[m] = 3 * prizeSet[m] + variant[m];
        ++placements;
    }
}

void organizer::Settle(int32_t /*n*/, float /*step*/) { ++settleCalls; }

bool organizer::HasFallenPrize() const { return fallenPrizes[0] > 0 || fallenPrizes[1] > 0; }

void organizer::DiscardFallenPrizes() { fallenPrizes[0] = fallenPrizes[1] = 0; }

bool organizer::FallenPrizeOfMachine() const { return fallenPrizes[machine] > 0; }

void organizer::AwardFallenPrizes() {
    const int32_t n = fallenPrizes[machine];
    if (n <= 0) return;
    const int32_t kind = std::clamp(fallenKind[machine], 0, kPrizeKinds - 1);
    if (uint32_t(kind) < wonByKind.count) wonByKind.data[kind] += n;
    awardedPrizes += n;
    fallenPrizes[machine] = 0;
    prizesLeft[machine] = std::max(0, prizesLeft[machine] - n);
    winNoticeTimer = 3.0f;
    flags |= kUfoWinNotice;
}

void organizer::RegroupChutePrizes() {}
void organizer::FadeCountedPrizes() {}
void organizer::UpdateTargetMode() {}
void organizer::ReleaseSpecialPrizes() {}
void organizer::RecountPrizesLeft() {}
void organizer::UpdateTargetAndAudience() {}
void organizer::StepPhysics(float /*dt*/) {}

}  // namespace mg_ufo
