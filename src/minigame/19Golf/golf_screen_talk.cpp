/*
 * Passes one value to the current message player as both its active state and its text visibility.
 */
#include "src/minigame/19Golf/golf_screen_talk.h"

#include "src/msg/msg_play.h"
#include "src/msg/talk_state.h"

namespace mng_golf {

void GolfScreenHoldTalk(int32_t on) {
    if (CMsgPlay* play = GetTalkState().msgPlay) {
        play->active = on;
        play->SetTextShown(on);
    }
}

}  // namespace mng_golf
