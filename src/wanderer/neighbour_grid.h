// The humans of the entity registry's spatial tree, cell by cell, in a table built for a pass of many
// neighbour searches (the walkers' proximity steps): a search probes the table for its nine cells and walks
// an array of humans, where the tree costs two descents a cell and a type check a candidate. The table
// holds while the tree is unchanged (the registry's stamp); any insert or removal leaves it out of date
// and the searches go back to the tree until it is built again.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/entity.h"

class CActEntityManager;
class Entity;
class Human;

class NeighbourGrid {
public:
    struct Cell {
        uint32_t first = 0;
        uint32_t last = 0;
    };
    // A listed human's placement as TakePlaces found it: `settled` when reading it needs no sync (the
    // position then is what GetPosition would give, while nobody moves).
    struct Place {
        EntityVec4 position;
        bool settled = false;
    };
    // Builds the table from the registry's tree unless it is current for it. `isHuman` decides which of
    // the tree's entities a cell lists.
    void Refresh(CActEntityManager& registry, bool (*isHuman)(Entity*));
    bool CurrentFor(const CActEntityManager& registry) const;
    // Notes every listed human's placement, for a pass that moves nobody.
    void TakePlaces();
    // The humans of the cell with the key, in the tree's order, as indices; empty for a cell nobody stands
    // in. Only for a table current for the registry asked.
    Cell Find(uint32_t key) const;
    Human* HumanAt(uint32_t i) const { return m_humans[i]; }
    const Place& PlaceAt(uint32_t i) const { return m_places[i]; }
    void Clear();

private:
    struct Run {
        uint32_t key = 0;
        uint32_t begin = 0;
        uint32_t end = 0;  // begin == end: a free slot
    };
    std::vector<Run> m_slots;  // open addressing over a power-of-two size
    std::vector<Human*> m_humans;
    std::vector<Place> m_places;  // one a listed human
    std::vector<Run> m_runs;  // the build's runs of humans, in key order
    uint32_t m_bits = 0;
    const CActEntityManager* m_registry = nullptr;
    uint64_t m_stamp = 0;
};
