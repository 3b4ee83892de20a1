/*
 * Copies the humans of the spatial tree into one array, cell after cell, and finds a cell's
 * stretch of it through a hash table with linear probing. Refresh has to run before Find, and
 * TakePlaces after Refresh, since the indices Find returns apply to both the humans and their
 * places.
 */
#include "src/wanderer/neighbour_grid.h"

#include "src/entity/entity_registry.h"
#include "src/human.h"

namespace {
namespace neighbour_grid {
// The keys are grid hashes already; a multiply spreads them over the table's top bits.
uint32_t Slot(uint32_t key, uint32_t bits) { return uint32_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> (64 - bits)); }
}  // namespace neighbour_grid
}  // namespace

bool NeighbourGrid::CurrentFor(const CActEntityManager& registry) const {
    return m_registry == &registry && m_stamp == registry.SpatialStamp();
}

void NeighbourGrid::Refresh(CActEntityManager& registry, bool (*isHuman)(Entity*)) {
    if (CurrentFor(registry)) return;
    m_humans.clear();
    const CActEntityManager::Range all = registry.SpatialNodes();
    // The runs of equal keys first (a cell may hold no human), then a table of twice as many slots.
    std::vector<Run>& runs = m_runs;
    runs.clear();
    for (otl::rb_node* n = all.first; n != all.second;) {
        const uint32_t key = CActEntityManager::SpatialTree::cast(n)->key;
        const uint32_t begin = uint32_t(m_humans.size());
        // Equal keys lie side by side in the tree, so each cell becomes one unbroken run of the
        // array.
        for (; n != all.second && CActEntityManager::SpatialTree::cast(n)->key == key; n = otl::rb_next(n)) {
            Entity* e = CActEntityManager::SpatialTree::cast(n)->value;
            if (e != nullptr && isHuman(e)) m_humans.push_back(static_cast<Human*>(e));
        }
        if (uint32_t(m_humans.size()) != begin) runs.push_back(Run{key, begin, uint32_t(m_humans.size())});
    }
    // At least 16 slots, at most half of them filled: 10 runs need 20 and get 32 (m_bits 5). A
    // probe therefore always meets a free slot and ends, and the shift in Slot stays below 64.
    m_bits = 4;
    while ((size_t(1) << m_bits) < 2 * runs.size()) ++m_bits;
    m_slots.assign(size_t(1) << m_bits, Run{});
    const uint32_t mask = (uint32_t(1) << m_bits) - 1;
    for (const Run& r : runs) {
        uint32_t slot = neighbour_grid::Slot(r.key, m_bits);
        while (m_slots[slot].begin != m_slots[slot].end) slot = (slot + 1) & mask;
        m_slots[slot] = r;
    }
    m_registry = &registry;
    m_stamp = registry.SpatialStamp();
}

NeighbourGrid::Cell NeighbourGrid::Find(uint32_t key) const {
    if (m_slots.empty()) return {};
    const uint32_t mask = uint32_t(m_slots.size() - 1);
    for (uint32_t slot = neighbour_grid::Slot(key, m_bits);; slot = (slot + 1) & mask) {
        const Run& r = m_slots[slot];
        // Nothing is removed from a built table, so the first free slot proves the key absent.
        if (r.begin == r.end) return {};
        if (r.key == key) return {r.begin, r.end};
    }
}

// Refresh doesn't touch the places, so they must be taken again after a rebuild.
void NeighbourGrid::TakePlaces() {
    m_places.resize(m_humans.size());
    for (size_t i = 0; i < m_humans.size(); ++i) {
        const Human* h = m_humans[i];
        m_places[i] = Place{h->CurrentPosition(), h->PlacementSettled()};
    }
}

void NeighbourGrid::Clear() {
    m_slots.clear();
    m_humans.clear();
    m_places.clear();
    m_registry = nullptr;
    m_stamp = 0;
}
