#include "src/minigame/12Poker/poker_menu.h"

#include "port/button_assignment.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

int32_t PokerMenu::TakeInput(CSIXAXISListener* listener) {
    const uint32_t pressed = ListenerPressed(listener, 0xFFFFFFFFu);
    if ((pressed & kPadMenuUp) != 0 && cursor > 0) --cursor;
    if ((pressed & kPadMenuDown) != 0 && cursor < 1) ++cursor;
    return ListenerButton(listener, ConfirmButtonIndex) != 0 ? 1 : 0;
}
