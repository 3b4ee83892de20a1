// The voice a fighter gives as its attack lands.
#include <cstdint>

#include "src/fighter/fighter.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_costume.h"

namespace {
namespace fighter_voice {

// An attack whose power byte is above this is shouted harder.
constexpr uint8_t kStrongAttackPower = 24;
// The shouts of a fighter other than the protagonist (sheet 2).
constexpr uint32_t kOtherCue = 0x20005, kOtherStrongCue = 0x20006;
// The protagonist's shouts on the costume sheet (sheet 1 in costume, else 0).
constexpr uint32_t kProtagonistCue = 2, kProtagonistStrongCue = 3;

// A protagonist's own shout for the reaction motion its target plays. Only the rows known are listed;
// any other reaction takes the costume sheet's shout.
struct ReactionCue {
    int32_t protagonist;
    int32_t reaction;
    uint32_t cue;
};
// Protagonist 1's voice sheet is 1108; its cue 20 answers these three reactions.
constexpr ReactionCue kReactionCues[] = {
    {1, 4852, 72613908u},
    {1, 4855, 72613908u},
    {1, 4865, 72613908u},
};

uint32_t FindReactionCue(int32_t protagonist, int32_t reaction) {
    for (const ReactionCue& r : kReactionCues)
        if (r.protagonist == protagonist && r.reaction == reaction) return r.cue;
    return 0;
}

}  // namespace fighter_voice
}  // namespace

void Fighter::PlayAttackVoice(const Fighter* target) {
    using namespace fighter_voice;
    if (IsHActActive()) return;
    const bool strong = fightMotion.attackPower > kStrongAttackPower;
    if (!IsProtagonist()) {
        PlaySound(strong ? kOtherStrongCue : kOtherCue);
        return;
    }
    const int32_t protagonist = GetCurrentProtagonist();
    if (const uint32_t own = target != nullptr ? FindReactionCue(protagonist, target->fightMotion.motionId) : 0u;
        own != 0) {
        PlaySound(own);
        return;
    }
    const uint32_t sheet = IsProtagonistInCostume(0, protagonist) ? 1u : 0u;
    PlaySound(sheet << 16 | (strong ? kProtagonistStrongCue : kProtagonistCue));
}
