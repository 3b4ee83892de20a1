/*
 * Instantiates the shared ranking screen for this gallery, so the template's members are compiled
 * here, and supplies its opening cue and its glyph texture, which is -1 while no resource instance
 * exists.
 */
#include "src/minigame/26Shooting/shooting_result.h"

#include "src/minigame/26Shooting/shooting_rank_screen_impl.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/minigame/26Shooting/shooting_sound.h"

namespace MGShooting {

template class MGShootingRankScreen<MGShootingResult, MGShootingObj, MGShootingUpdateContext, MGShootingRankEntry>;

int32_t MGShootingResult::PictureId() {
    const MGShootingResource* res = MGShootingResource::Instance();
    return res != nullptr ? res->GetPictureId(0) : -1;
}

void MGShootingResult::PlayOpenCue() { PlayCue(kCueResultOpen); }

}  // namespace MGShooting
