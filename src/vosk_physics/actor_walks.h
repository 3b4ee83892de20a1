// The actor grid walks that pair overlapping shapes into physics groups: the object walk over objects and
// characters, and the narrower character walk that pairs characters only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/actor_base.h"

namespace ops {

void WalkActorPairs(Grue3Physics::ActorGrid* grid, Grue3Physics::ActorShape* shape, uint32_t list_mask);
void WalkCharacterPairs(Grue3Physics::ActorGrid* grid, Grue3Physics::ActorShape* shape, uint32_t list_mask);
// The object walk without its pairing: the shapes WalkActorPairs would pair with `shape`, appended to
// `partners` in the order it pairs them (PairActors(shape, partner)). It only reads the grid and the
// shapes, so walks of many shapes can run at once while nothing pairs.
void CollectActorPairs(Grue3Physics::ActorGrid* grid, Grue3Physics::ActorShape* shape, uint32_t list_mask,
                       std::vector<Grue3Physics::ActorShape*>* partners);
// The character walk without its pairing, as CollectActorPairs is the object walk's.
void CollectCharacterPairs(Grue3Physics::ActorGrid* grid, Grue3Physics::ActorShape* shape, uint32_t list_mask,
                           std::vector<Grue3Physics::ActorShape*>* partners);
// The same on the process's grid.
void WalkActorPairs(Grue3Physics::ActorShape* shape, uint32_t list_mask);
void WalkCharacterPairs(Grue3Physics::ActorShape* shape, uint32_t list_mask);

// The parent cell code of a code at `level` (the cell at level - 1 that holds it).
uint32_t ParentCellCode(uint32_t code, uint32_t level);

}  // namespace ops
