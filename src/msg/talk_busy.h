// Whether the message layer is busy: 1 while the conversation action runs a talk, a heat action is active or
// one of its pause hooks is held; 0 without the conversation action.
#pragma once

#include <cstdint>

int32_t IsTalkBusy();
