// The movie gallery records into the system data's viewed words (one per scenario group of kind 4) the
// movie scenes the current play-through has opened; a slot write and the end of the game result ask for it
// first, so that the gallery outside a game offers them.
#pragma once

#include "src/action/gallery_scene_list.h"

inline void RecordGalleryUnlocks() { RecordViewedScenes(); }
