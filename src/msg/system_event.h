// System events: the 137 fixed game actions (0-136) that a talk event of code 1 selects with its z
// operand. They switch the talk camera and path block, open shops, choices and game screens, fill the
// parameter texts, set story flags and hand rewards over.
#pragma once

#include <cstdint>

constexpr uint32_t kSystemEventCount = 137;

// 0 when the action manager or the conversation action does not exist; 1 otherwise (also for unknown z).
int32_t RunSystemEvent(int32_t z);
// 1 for the events the message player holds back until the reader confirms (68, 90 and 116).
int32_t IsDeferredSystemEvent(int32_t z);

// Lives as long as the program: the darts-card choice starts on it and stores the chosen option.
inline int32_t g_LastDartsCardChoice = 0;

// The choice callbacks the system events install.
void OnDartsCardChoice(int32_t index, int32_t timedOut, void* user);
void OnHostessChoice(int32_t index, int32_t timedOut, void* user);
// The option texts or outcome flags of the hostess choice for the current protagonist, in order; returns
// the number of options (at most 5).
int32_t BuildHostessOptions(const char* texts[5], int32_t outcomes[5]);
