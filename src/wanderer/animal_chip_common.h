// Small steps the street-character chips (drunks, animals, birds, police, pickpockets, the referee and the
// cook) share: positions and distances, the player, and playing a motion and waiting until it may be left.
#pragma once

#include <cmath>
#include <cstdint>

#include "src/entity/entity.h"
#include "src/human.h"
#include "src/wanderer/chip_geometry.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/react_body.h"

// The player's position, the origin without a player.
inline EntityVec4 StreetPlayerPosition() { return StreetPositionOf(GetReactBody().Player()); }

// Plays a motion for the chip's owner and remembers the command.
inline void StreetPlay(AIChip* chip, int32_t motion) {
    chip->m_motionCommand = GetReactBody().QueueMotion(chip->m_owner, motion, false);
}
// Plays the motion of an action-set entry (nothing when the set lacks it).
inline void StreetPlayEntry(AIChip* chip, int32_t entry) {
    ReactBody& body = GetReactBody();
    const int32_t motion = body.ActionSetMotion(chip->m_owner, entry);
    if (motion > 0) chip->m_motionCommand = body.QueueMotion(chip->m_owner, motion, false);
}
// The chip's latest motion command is no longer queued and the motion reports its end bits.
inline bool StreetMayLeave(AIChip* chip) {
    ReactBody& body = GetReactBody();
    return body.CommandState(chip->m_owner, chip->m_motionCommand) != 0 && body.MotionEnded(chip->m_owner);
}
inline bool StreetPlaying(AIChip* chip, int32_t motion) { return GetReactBody().CurrentMotion(chip->m_owner) == motion; }
// Plays the motion unless it is the current one.
inline void StreetPlayUnlessPlaying(AIChip* chip, int32_t motion) {
    if (!StreetPlaying(chip, motion)) StreetPlay(chip, motion);
}

inline void StreetSetWalkerFlags(Human* h, uint32_t bits, bool on) {
    if (h != nullptr) h->m_statusWord = on ? (h->m_statusWord | bits) : (h->m_statusWord & ~bits);
}
inline void StreetSetEntityFlags(Entity* e, uint32_t bits, bool on) {
    if (e != nullptr) e->SetFlags(on ? (e->GetFlags() | bits) : (e->GetFlags() & ~bits));
}
