/*
 * Holds the flag as an atomic, inactive until set, because different threads use it.
 */
#include "port/app_active.h"

std::atomic<uint32_t> g_AppActive{0};

bool IsAppActive() { return g_AppActive != 0; }
