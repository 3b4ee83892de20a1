// The skinning-palette jobs of human drawing: one job per drawn human part composes its node matrices
// with the part's world matrix into the three-row palette the skinned shaders read; the draw that needs
// the palette waits for the job's ticket. The list is opened and closed around the walk of drawn humans
// and emptied at the frame close.
#pragma once

#include <cstdint>

namespace vqd {
struct cgs_model;
}

constexpr uint32_t kSkinJobCapacity = 4096;  // drawn human parts a frame

void BeginSkinJobs();
// Submits the palette of one drawn part: world (4x4, the calling thread's current matrix), output (three
// float4 rows per node), nodeSource (a 4x4 matrix per node). Returns the list index that the draw waits
// on, or -1 when no job was made (the palette is then computed at once, or nothing is to compute).
int32_t SubmitSkinPaletteJob(const float* world, float* output, const float* nodeSource, const vqd::cgs_model* model);
// Waits for the job of a list index and clears the entry; -1 or an empty entry returns at once.
void WaitSkinPaletteJob(int32_t index);
void EndSkinJobs();
void ClearSkinJobs();
// At the frame close, after every job has finished: the counter starts again.
void ResetSkinJobCounter();

// The palette itself: for each node, (inverse bind when the model has them) x node x world, stored
// transposed as three float4 rows (48 bytes) per node.
void ComputeSkinPalette(const float* world, float* output, const float* nodeSource, const vqd::cgs_model* model);

uint32_t SkinJobCount();
uint32_t SkinJobPreviousCount();
bool SkinJobsOpen();
