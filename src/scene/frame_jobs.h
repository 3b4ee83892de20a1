// The per-frame job bookkeeping of the scene: the frame task table (fixed 128-byte records handed out by an
// atomic counter, identified by tickets of the current frame), the skinning-palette job list and the frame
// close that waits for every job of the frame and turns the frame-scoped rings over.
#pragma once

#include <cstdint>

constexpr int32_t kFrameTaskCapacity = 4096;
constexpr uint32_t kFrameTaskRecordBytes = 128;
constexpr uint32_t kFrameTaskFail = 0x80004005;  // E_FAIL

// Allocates the task table (capacity records of 128 bytes, zero-filled, 128-byte aligned) and starts the
// segment-cast ring; 0, or E_FAIL when the table cannot be had (the ring is then not started either).
uint32_t FrameTasksInit(int32_t capacity);
// Frees the segment-cast ring and the table.
void FrameTasksShutdown();
// The next task record of this frame and its ticket (index | generation << 24 | 0x10000); null (ticket 0)
// when the table is not set up or this frame's records are used up (reported).
uint8_t* AllocFrameTask(uint32_t* ticket);
// The payload area (record + 32) of the next task record, without a ticket; null as above.
uint8_t* AllocFrameTaskRecord();
// Once a frame, after the passes are recorded: advances the task generation, clears the task counter,
// finishes every job (running what is still announced), starts the skinning-palette counter again, flips
// the segment-cast ring and closes the pick-up batch.
void FrameJobsClose();

// Frame-task state, read by tests and tools.
int32_t FrameTaskGeneration();
int32_t FrameTasksUsed();
