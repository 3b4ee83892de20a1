#include "src/stage_parts/stage_parts_registration.h"

#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_placement.h"

// Minimal for now: no class of this group is installed yet, so its types make plain parts.
void RegisterModelArrayStageParts() {}
