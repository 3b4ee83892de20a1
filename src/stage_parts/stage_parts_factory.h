// The stage-part factory and registry: CreateStagePart turns a part type into a named, registered part of
// the type's class, and StagePartRegistry lists every part the factory made (at most 256, in creation
// order), so the stage can switch, hold and destroy them all at once.
#pragma once

#include <cstdint>

class CStageParts;
class CFileStagePgl;

constexpr int32_t kStagePartTypeCount = 45;
constexpr uint32_t kStagePartRegistryCapacity = 256;

// Makes one part object of a type's class (new (std::nothrow), null when the allocation fails).
using StagePartMaker = CStageParts* (*)();

// Installs the maker of a type (0-44); a type without a maker gets a plain CStageParts. Returns the previous.
StagePartMaker SetStagePartMaker(int32_t type, StagePartMaker make);
// The entity name the factory gives a type's parts (its class name), or null for a type outside 0-44.
const char* StagePartEntityName(int32_t type);
// Runs the four registration functions once (the factory and placement call it before their first use).
void EnsureStagePartsRegistered();

// A new part of `type`: named with its class name, entered in the entity registry and appended to the
// stage-part registry. None for a type outside 0-44, when the registry is full or when the allocation fails;
// the registry and the entity lifecycle counter are then as they were.
CStageParts* CreateStagePart(int32_t type);

void ActivateAllStageParts();
void DeactivateAllStageParts();
// Activates every part when the flag is not 0, else deactivates every part.
void SetAllStagePartsActive(int32_t flag);
void SetAllStagePartsHeld(int32_t flag);
// Destroys every registry part whose layout is one of the `count` layouts, keeping the others in order.
void DestroyLayoutStageParts(CFileStagePgl* const* layouts, uint32_t count);

uint64_t StagePartRegistryCount();
CStageParts* StagePartRegistryAt(uint64_t index);
// Parts the factory refused because the registry was full, and failed allocations, since start.
uint32_t StagePartRegistryRefusals();
