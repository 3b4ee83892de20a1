/*
 * Hands out the stamp's address, so a kept pointer follows every frame.
 */
#include "port/frame_stamp.h"

int64_t g_TickStartTime = 0;

const int64_t* GetFrameStartStamp() { return &g_TickStartTime; }
