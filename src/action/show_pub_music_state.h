// The show pub's music state that the action manager holds while a show plays: a mode word (1 and 2 select
// the two dances) and the music's tempo. Minimal for now: the show-pub music code that fills it is not
// built; whoever runs the show (or a test) points the slot at its state, and outside the show it is null.
#pragma once

#include <cstdint>

struct ShowPubMusicState {
    int32_t mode = 0;
    float tempo = 1.0f;
};

inline ShowPubMusicState* ShowPubMusicStateSlot = nullptr;
// The running show's music state, or null outside the show pub.
inline ShowPubMusicState* GetShowPubMusicState() { return ShowPubMusicStateSlot; }
