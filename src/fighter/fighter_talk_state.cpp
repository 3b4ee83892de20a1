/*
 * Stores the talk value on the fighter and notes the request in one shared record, which the next
 * request overwrites.
 */
#include "src/fighter/fighter_talk_state.h"

#include "src/fighter/fighter.h"
#include "src/fighter/player.h"

FighterTalkStateRecord& LastFighterTalkState() {
    static FighterTalkStateRecord record;
    return record;
}

void FighterEnterTalkState(Fighter* fighter, int32_t value, int32_t motion) {
    if (fighter == nullptr) return;
    fighter->talkStanceByte = uint8_t(value);
    FighterTalkStateRecord& r = LastFighterTalkState();
    ++r.requests;
    r.value = value;
    r.motion = motion != 0 && motion != fighter->motionId ? motion : 0;
}

int32_t PlayerIsFreeToConverse(const Fighter* player) {
    // The cast gives null for a null pointer and for a fighter that is not a Player, so both
    // answer 0.
    const auto* p = dynamic_cast<const Player*>(player);
    return p != nullptr && p->IsInFreeState() ? 1 : 0;
}
