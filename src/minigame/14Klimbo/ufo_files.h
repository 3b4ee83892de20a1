// The names of the crane game's files inside its pack: the 24 prize layouts, the blueprint files by slot and
// the 80 meshes by mesh index.
#pragma once

#include <cstdint>

namespace mg_ufo {

constexpr const char* kUfoPack = "data/minigame/ufo/ufo.par";
constexpr const char* kUfoMount = "data/minigame/ufo";
constexpr uint32_t kUfoPackHeapCategory = 12;
constexpr const char* kUfoStageBlueprints = "data/minigame/ufo/stage_ufo.bux";
constexpr int32_t kUfoLayoutSlots = 24;
constexpr int32_t kUfoBlueprintSlots = 32;
constexpr int32_t kUfoMeshCount = 80;

// Layout slot `slot`'s path into out (at least 64 bytes); false (out empty) outside 0-23.
bool UfoLayoutPath(int32_t slot, char* out, uint32_t size);
// The blueprint file of a slot, or null for slots that load none (28 and outside 0-31).
const char* UfoBlueprintPath(int32_t slot);
// Mesh i's path into out; false (out empty) outside 0-79.
bool UfoMeshPath(int32_t i, char* out, uint32_t size);

}  // namespace mg_ufo
