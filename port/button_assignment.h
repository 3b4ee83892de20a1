// The button roles of the menus: bit numbers of the confirm and cancel buttons in the pad button mask
// (0 and 1, or 1 and 0, chosen at start-up by the application information).
#pragma once

#include <cstdint>

extern int32_t ConfirmButtonIndex;
extern int32_t CancelButtonIndex;
