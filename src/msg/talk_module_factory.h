// The talk-module factory: a human who starts talking without a talk module gets the one of the activity
// the game is in, and loses it again when it leaves the talk.
#pragma once

class Entity;

// A human with no "TalkModule" gets the club's module while the club-management game runs, the karaoke
// room's while the karaoke game runs, else the adventure talk module bound to its motion; the module is
// started at once. No human, or a module already there, changes nothing.
void AttachTalkModule(Entity* entity);
// Ends the human's "TalkModule", takes it out of the module tree and destroys it; nothing without one.
void DetachTalkModule(Entity* entity);
