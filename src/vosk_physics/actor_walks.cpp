// Grid walks: the own cell's later shapes and the forward half of the neighbours at the shape's level,
// then the whole neighbourhood of each coarser parent cell.
#include "src/vosk_physics/actor_walks.h"

namespace ops {

namespace {
namespace actor_walks {

using Grue3Physics::ActorShape;

bool filter_passes(const ActorShape& s, const ActorShape& o) {
    return ((1u << (s.GetGroup() & 31)) & o.GetMask()) != 0 && ((1u << (o.GetGroup() & 31)) & s.GetMask()) != 0;
}

// Where a walk's overlapping shapes go: paired with the walking shape at once, or noted for later.
// The walking shape comes first in the pair, so a new group takes the shape met first and then the
// walker, and a partner's group is merged into the walker's.
struct pair_sink {
    std::vector<ActorShape*>* noted = nullptr;
    void take(ActorShape* o, ActorShape* s) const {
        if (noted != nullptr) noted->push_back(o);
        else Grue3Physics::PairActors(s, o);
    }
};

void try_pair(ActorShape* s, ActorShape* o, bool same_type, const pair_sink& sink) {
    if (o == s) return;
    if (same_type && o->actor_type != s->actor_type) return;
    if (!filter_passes(*s, *o)) return;
    if (s->OverlapsShape(*o) == 0) return;
    sink.take(o, s);
}

void visit_cell(Grue3Physics::ActorGrid* grid, ActorShape* s, uint32_t level, uint32_t code, uint32_t mask,
                bool same_type, const pair_sink& sink) {
    for (ActorShape* o = Grue3Physics::GridFindCell(grid, level, code, mask); o != nullptr;
         o = Grue3Physics::GridNextOfType(o, mask))
        try_pair(s, o, same_type, sink);
}

// Walks the grid from s. The walk itself only reads the grid and the shapes; only the sink pairs.
void walk(Grue3Physics::ActorGrid* grid, ActorShape* s, uint32_t mask, bool same_type, const pair_sink& sink) {
    if (grid == nullptr || s == nullptr || s->cell_code == Grue3Physics::kNoCell) return;
    if (sink.noted == nullptr) grid->current = s;
    const uint32_t level = s->grid_level;
    uint32_t code = s->cell_code;
    // Own cell: the shapes after s (a head walks its list; a listed shape walks the rest of the list).
    for (ActorShape* o = Grue3Physics::GridNextOfType(s, mask); o != nullptr; o = Grue3Physics::GridNextOfType(o, mask))
        try_pair(s, o, same_type, sink);
    // A level without a shape of the walk's types has no cell to find one in.
    const uint32_t side = 1u << level;
    const uint32_t row = code >> level, col = code & (side - 1);
    if (Grue3Physics::GridLevelHolds(grid, level, mask)) {
        if (col < side - 1) visit_cell(grid, s, level, code + 1, mask, same_type, sink);
        if (row > 0 && col < side - 1) visit_cell(grid, s, level, code - side + 1, mask, same_type, sink);
        if (row < side - 1) visit_cell(grid, s, level, code + side, mask, same_type, sink);
        if (row < side - 1 && col < side - 1) visit_cell(grid, s, level, code + side + 1, mask, same_type, sink);
    }
    // Coarser levels down to the coarsest, so shapes of every level meet the finer ones.
    for (uint32_t l = level; l > Grue3Physics::kGridFirstLevel; --l) {
        code = ParentCellCode(code, l);
        const uint32_t lv = l - 1;
        if (!Grue3Physics::GridLevelHolds(grid, lv, mask)) continue;
        const uint32_t n = 1u << lv;
        const uint32_t r = code >> lv, c = code & (n - 1);
        for (int dr = -1; dr <= 1; ++dr) {
            if ((dr < 0 && r == 0) || (dr > 0 && r == n - 1)) continue;
            for (int dc = -1; dc <= 1; ++dc) {
                if ((dc < 0 && c == 0) || (dc > 0 && c == n - 1)) continue;
                visit_cell(grid, s, lv, uint32_t(int32_t(code) + dr * int32_t(n) + dc), mask, same_type, sink);
            }
        }
    }
}

}  // namespace actor_walks
}  // namespace

uint32_t ParentCellCode(uint32_t code, uint32_t level) {
    return ((code >> 2) & (0xFFFFFFFFu << (level - 1))) + ((code >> 1) & ((1u << (level - 1)) - 1));
}

void WalkActorPairs(Grue3Physics::ActorGrid* grid, Grue3Physics::ActorShape* shape, uint32_t list_mask) {
    actor_walks::walk(grid, shape, list_mask, false, actor_walks::pair_sink{});
}

void CollectActorPairs(Grue3Physics::ActorGrid* grid, Grue3Physics::ActorShape* shape, uint32_t list_mask,
                       std::vector<Grue3Physics::ActorShape*>* partners) {
    actor_walks::walk(grid, shape, list_mask, false, actor_walks::pair_sink{partners});
}

void WalkCharacterPairs(Grue3Physics::ActorGrid* grid, Grue3Physics::ActorShape* shape, uint32_t list_mask) {
    actor_walks::walk(grid, shape, list_mask, true, actor_walks::pair_sink{});
}

void CollectCharacterPairs(Grue3Physics::ActorGrid* grid, Grue3Physics::ActorShape* shape, uint32_t list_mask,
                           std::vector<Grue3Physics::ActorShape*>* partners) {
    actor_walks::walk(grid, shape, list_mask, true, actor_walks::pair_sink{partners});
}

void WalkActorPairs(Grue3Physics::ActorShape* shape, uint32_t list_mask) {
    WalkActorPairs(Grue3Physics::actor_grid(), shape, list_mask);
}

void WalkCharacterPairs(Grue3Physics::ActorShape* shape, uint32_t list_mask) {
    WalkCharacterPairs(Grue3Physics::actor_grid(), shape, list_mask);
}

}  // namespace ops
