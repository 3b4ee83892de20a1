// The talk-module factory: a human who starts talking without a talk module gets the one of the activity
// the game is in.
#pragma once

class Entity;

// While the karaoke game runs, a human with no "TalkModule" gets the karaoke room's module; anything else
// (no human, a module already there, no activity with a module of its own) is left as it is.
void AttachTalkModule(Entity* entity);
