// The show pub's music state that the action manager holds while a show plays: a mode word (1 and 2 select
// the two dances) and the music's tempo. The show-pub controller's description does not give this state or
// who fills it, so whoever runs the show (or a test) points the slot at its state; outside the show it is
// null.
#pragma once

#include <cstdint>

struct ShowPubMusicState {
    int32_t mode = 0;
    float tempo = 1.0f;
};

inline ShowPubMusicState* ShowPubMusicStateSlot = nullptr;
// The running show's music state, or null outside the show pub.
inline ShowPubMusicState* GetShowPubMusicState() { return ShowPubMusicStateSlot; }
