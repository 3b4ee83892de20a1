// The actor base record, moving an actor, the actor grid and the group store.
#include "engine/physics/actor_base.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/collision/shape_math.h"

namespace Grue3Physics {

namespace {
namespace actor_grid_store {

// The one grid, set by CreateActorGrid and cleared by DestroyActorGrid. It also owns the groups
// and their spare nodes. Nothing here locks it, so callers must keep concurrent use apart.
ActorGrid* g_grid = nullptr;

// Reuses a spare node before allocating, and resets it so no old links survive. The nodes_made
// count grows on allocation only. Null when memory runs out.
ActorGroupNode* take_node(ActorGrid* grid) {
    ActorGroupNode* n = grid->free_nodes;
    if (n != nullptr) {
        grid->free_nodes = n->next;
        *n = ActorGroupNode{};
        return n;
    }
    n = new (std::nothrow) ActorGroupNode{};
    if (n != nullptr) ++grid->nodes_made;
    return n;
}

// Keeps the node for reuse instead of deleting it. The next link is overwritten, so the node must
// be out of its list and a walking caller must have read next already.
void give_node(ActorGrid* grid, ActorGroupNode* n) {
    n->previous = nullptr;
    n->shape = nullptr;
    n->next = grid->free_nodes;
    grid->free_nodes = n;
}

// Keeps shapes in order of entry. On failure the list is unchanged.
bool list_append(ActorGrid* grid, ActorGroupList& list, ActorShape* s) {
    ActorGroupNode* n = take_node(grid);
    if (n == nullptr) return false;
    n->shape = s;
    n->previous = list.last;
    if (list.last != nullptr)
        list.last->next = n;
    else
        list.first = n;
    list.last = n;
    ++list.count;
    return true;
}

// Leaves the node's own links as they are; callers pass it on to give_node, which overwrites them.
void list_unlink(ActorGroupList& list, ActorGroupNode* n) {
    if (n->previous != nullptr)
        n->previous->next = n->next;
    else
        list.first = n->next;
    if (n->next != nullptr)
        n->next->previous = n->previous;
    else
        list.last = n->previous;
    --list.count;
}

void list_free(ActorGrid* grid, ActorGroupList& list) {
    ActorGroupNode* n = list.first;
    while (n != nullptr) {
        ActorGroupNode* next = n->next;
        give_node(grid, n);
        n = next;
    }
    list = ActorGroupList{};
}

// Removes every node of the shape from a list.
void list_remove_shape(ActorGrid* grid, ActorGroupList& list, const ActorShape* s) {
    ActorGroupNode* n = list.first;
    while (n != nullptr) {
        ActorGroupNode* next = n->next;
        if (n->shape == s) {
            list_unlink(list, n);
            give_node(grid, n);
        }
        n = next;
    }
}

// Appends `from` to the end of `into`, leaving `from` empty.
void list_splice(ActorGroupList& into, ActorGroupList& from) {
    // Without this return an empty source would set the target's last pointer to null and lose its
    // tail.
    if (from.first == nullptr) return;
    if (into.last != nullptr) {
        into.last->next = from.first;
        from.first->previous = into.last;
    } else {
        into.first = from.first;
    }
    into.last = from.last;
    into.count += from.count;
    from = ActorGroupList{};
}

// A shape has a single pair of chain links with two uses. In the head of a cell they join the
// heads of one bucket; in the other shapes of the cell they join the cell's list. Whoever follows
// or changes them must know which kind of shape it holds.
void chain_append(ActorBucket& b, ActorShape* s) {
    s->chain_previous = b.last;
    s->chain_next = nullptr;
    if (b.last != nullptr)
        b.last->chain_next = s;
    else
        b.first = s;
    b.last = s;
}

// Does not touch the bucket's count, because the cell may live on under another head.
void chain_unlink(ActorBucket& b, ActorShape* s) {
    if (s->chain_previous != nullptr)
        s->chain_previous->chain_next = s->chain_next;
    else
        b.first = s->chain_next;
    if (s->chain_next != nullptr)
        s->chain_next->chain_previous = s->chain_previous;
    else
        b.last = s->chain_previous;
    s->chain_previous = s->chain_next = nullptr;
}

// The head's cell_count covers the shapes behind it and not the head itself. A null cell_head
// marks a head, so setting it here is what makes the shape an ordinary member.
void cell_append(ActorShape* head, ActorShape* s) {
    s->chain_previous = head->cell_last;
    s->chain_next = nullptr;
    if (head->cell_last != nullptr)
        head->cell_last->chain_next = s;
    else
        head->cell_first = s;
    head->cell_last = s;
    ++head->cell_count;
    s->cell_head = head;
}

void cell_unlink(ActorShape* head, ActorShape* s) {
    if (s->chain_previous != nullptr)
        s->chain_previous->chain_next = s->chain_next;
    else
        head->cell_first = s->chain_next;
    if (s->chain_next != nullptr)
        s->chain_next->chain_previous = s->chain_previous;
    else
        head->cell_last = s->chain_previous;
    s->chain_previous = s->chain_next = nullptr;
    --head->cell_count;
    s->cell_head = nullptr;
}

// A shape that stays in its cell after a move goes to the end of the cell's order, as taking it out and
// entering it again would leave it, without the bucket search: the cell's head is found by its code, so
// where a head sits in its bucket's chain is never read, and an heir may take the old head's place there.
void move_to_cell_end(ActorBucket& b, ActorShape* s) {
    ActorShape* head = s->cell_head;
    if (head != nullptr) {
        // Already last, so the order would not change.
        if (head->cell_last == s) return;
        cell_unlink(head, s);
        cell_append(head, s);
        return;
    }
    // The shape heads its cell. The first shape behind it takes over and the old head goes to the
    // end: head A with list B, C becomes head B with list C, A.
    ActorShape* heir = s->cell_first;
    if (heir == nullptr) return;  // alone in its cell
    // Read before the heir's links are overwritten with bucket links below.
    ActorShape* rest = heir->chain_next;
    // The heir takes the head's links in the bucket chain.
    heir->chain_previous = s->chain_previous;
    heir->chain_next = s->chain_next;
    if (heir->chain_previous != nullptr)
        heir->chain_previous->chain_next = heir;
    else
        b.first = heir;
    if (heir->chain_next != nullptr)
        heir->chain_next->chain_previous = heir;
    else
        b.last = heir;
    heir->cell_head = nullptr;
    // Its cell list is the rest of the old one, then the old head.
    for (ActorShape* r = rest; r != nullptr; r = r->chain_next) r->cell_head = heir;
    // With a rest, cell_last is still its final shape, so the old head is hung behind it. Without
    // one, the old head is the whole list.
    if (rest != nullptr) {
        rest->chain_previous = nullptr;
        heir->cell_first = rest;
        s->chain_previous = s->cell_last;
        s->cell_last->chain_next = s;
    } else {
        heir->cell_first = s;
        s->chain_previous = nullptr;
    }
    s->chain_next = nullptr;
    heir->cell_last = s;
    // Unchanged, since the list loses the heir and gains the old head. The bucket and type counts
    // stay right for the same reason: no cell or shape was added or removed.
    heir->cell_count = s->cell_count;
    s->cell_head = heir;
    s->cell_first = s->cell_last = nullptr;
    s->cell_count = 0;
}

// Counts a shape of `type` entering (+1) or leaving (-1) `level`, keeping the level's type bits.
void count_type(ActorGrid* grid, uint32_t level, uint32_t type, int delta) {
    if (level < kGridFirstLevel || level > kGridLastLevel) return;
    // Types share 32 counters, so types 1 and 33 count as one.
    const uint32_t l = level - kGridFirstLevel, t = type & 31;
    uint32_t& n = grid->level_type_counts[l][t];
    // Stops at zero instead of wrapping. The level's type bit follows the counter and is cleared
    // once the last such shape has left.
    n = delta > 0 ? n + 1 : (n > 0 ? n - 1 : 0);
    if (n != 0) grid->level_types[l] |= 1u << t;
    else grid->level_types[l] &= ~(1u << t);
}

// The level and cell code of a bounding sphere; level 0 when it is too large for the grid.
uint32_t cell_of(const vec4& c, uint32_t* code) {
    // The w component is the radius, and y plays no part: the grid is flat in x and z. When the
    // level is 0 the code is left unwritten.
    const uint32_t level = GridLevelFor(c.w);
    if (level == 0) return 0;
    // The cell is the one holding the low corner of the sphere's box, not its centre. The column
    // is below 1 << level, so codes within a level are unique: row 3, column 7 at level 5 gives 96
    // + 7 = 103.
    const uint32_t column = GridCoordinate(c.x - c.w, level);
    const uint32_t row = GridCoordinate(c.z - c.w, level);
    *code = (row << level) + column;
    return level;
}

// Enters the shape in the cell `code` at `level`: behind the cell's shapes, or heading a new cell.
void insert_at(ActorGrid* grid, ActorShape* shape, uint32_t level, uint32_t code) {
    // The shape must not be in the grid already, since its links are overwritten without being
    // undone. Different cells can share a bucket, so the search compares code and level.
    ActorBucket& b = grid->buckets[GridBucketIndex(level, code)];
    ActorShape* head = nullptr;
    for (ActorShape* s = b.first; s != nullptr; s = s->chain_next)
        if (s->cell_code == code && s->grid_level == level) {
            head = s;
            break;
        }
    count_type(grid, level, shape->actor_type, +1);
    // Remembers the type that was counted, so that removal takes back the same one even if
    // actor_type has changed since.
    shape->grid_type = shape->actor_type;
    if (head != nullptr) {
        cell_append(head, shape);
    } else {
        chain_append(b, shape);
        shape->cell_head = nullptr;
        // Counts cells in the bucket, not shapes; joining an existing cell leaves it alone.
        ++b.count;
    }
    shape->grid_level = level;
    shape->cell_code = code;
}

}  // namespace actor_grid_store
}  // namespace


ActorGrid* actor_grid() { return actor_grid_store::g_grid; }

// Only fills in the fields; the shape enters the grid through GridInsert or Move. The w of end
// holds the length of the motion, hence 0 here, and the type sits in the upper half of type_word.
ActorShape::ActorShape(uint32_t type, const vec4& centre, uint32_t group_bit_word)
    : initial_centre(centre),
      start(centre),
      end(ct::with_w(centre, 0.0f)),
      smoothing{1.0f / 3.0f, 0.25f, 10.0f, 0.0f},
      contact_normal{0.0f, 1.0f, 0.0f, 0.0f},
      actor_type(type),
      type_word(type << 16),
      group_bit(group_bit_word) {}

ActorShape::~ActorShape() {
    // Clears the partner's pointer as well, so that it does not keep naming a destroyed shape.
    if (linked_actor != nullptr) UnlinkActors(this, linked_actor);
    ActorGrid* grid = actor_grid_store::g_grid;
    // The grid may already be gone, in which case there is nothing to leave.
    if (grid != nullptr) {
        GridRemove(grid, this);
        // A shape destroyed while it sits in a group must not leave nodes behind that name it.
        if (group_index != kNoGroup && group_index < grid->count) {
            ActorGroup* g = grid->groups[group_index];
            actor_grid_store::list_remove_shape(grid, g->pending, this);
            actor_grid_store::list_remove_shape(grid, g->members, this);
        }
    }
    // Shapes that still name this one in their cell list lose it.
    for (ActorShape* s = cell_first; s != nullptr;) {
        ActorShape* next = s->chain_next;
        s->chain_previous = s->chain_next = nullptr;
        s->cell_head = nullptr;
        s = next;
    }
    cell_first = cell_last = nullptr;
    cell_count = 0;
}

// Changes the state bits alone. The next Move puts the shape back into the grid.
void ActorShape::Enable() { state &= ~kStateDisabledBoth; }

void ActorShape::Disable() {
    state |= kStateDisabledBoth;
    // A move without motion from the current start. Move takes a shape with kStateDisabled out of
    // the grid, and it also resets the group index, the paired actor and the contact flags.
    Move(this, start, vec4{0, 0, 0, 0});
}

void ActorShape::SetActorType(uint32_t t) {
    ActorGrid* grid = actor_grid_store::g_grid;
    // A shape in the grid has its count moved to the new type at once, so GridLevelHolds is right
    // before the next Move. Setting grid_type keeps the later removal matched.
    if (grid != nullptr && cell_code != kNoCell) {
        actor_grid_store::count_type(grid, grid_level, grid_type, -1);
        actor_grid_store::count_type(grid, grid_level, t, +1);
        grid_type = t;
    }
    actor_type = t;
    // The lower 16 bits keep their value.
    type_word = (type_word & 0xFFFFu) | (t << 16);
}

void ActorShape::SetGroup(uint32_t g) {
    group = g;
    // Group numbers wrap at 32, so 33 gives the same bit as 1.
    group_bit = 1u << (g & 31);
}

uint32_t ActorShape::SetMask(uint32_t m) {
    mask = m;
    return m;
}

uint32_t ActorShape::AddMaskBit(uint32_t b) {
    const uint32_t bit = 1u << (b & 31);
    mask |= bit;
    // Returns the added bit alone, whereas ClearMaskBit returns the whole remaining mask.
    return bit;
}

uint32_t ActorShape::ClearMaskBit(uint32_t b) {
    mask &= ~(1u << (b & 31));
    return mask;
}

uint32_t GridLevelFor(float radius) {
    // Cells at a level are 1 << (12 - level) units wide, 32 at level 7. A radius of 10.2 rounds up
    // to a diameter of 21 and fits there.
    const float diameter = std::ceil(2.0f * radius);
    // Written as a negation so that a radius that is not a number is refused as well.
    if (!(diameter <= 256.0f)) return 0;
    // Goes from the smallest cells to the largest and takes the first that is wide enough. Because
    // a cell is at least one diameter wide, a sphere reaches at most into the next cell on each
    // axis.
    for (uint32_t level = kGridLastLevel; level >= kGridFirstLevel; --level)
        if (float(1u << (12 - level)) >= diameter) return level;
    return 0;
}

uint32_t GridCoordinate(float value, uint32_t level) {
    const float cell = float(1u << (12 - level));
    // Shifts the coordinate so that the grid starts at zero, then counts whole cells.
    const float f = std::floor((value + kGridHalfSize) / cell);
    const float last = float((1u << level) - 1);
    if (!(f >= 0.0f)) return 0;  // below the grid, or not a number
    // Positions beyond the edge share the outermost cell, so distant shapes still enter the grid.
    // Comparing as floats first keeps the cast in range.
    if (f > last) return uint32_t(last);
    return uint32_t(f);
}

// A polynomial in 137 over the four bytes, wrapping at 32 bits. GridBucketIndex uses the low eight
// bits: code 103 gives 103 * 2571353, whose low byte is 207.
uint32_t GridCellHash(uint32_t code) {
    const uint32_t b0 = code & 0xFF, b1 = (code >> 8) & 0xFF, b2 = (code >> 16) & 0xFF, b3 = code >> 24;
    return b0 * 2571353u + b1 * 18769u + b2 * 137u + b3;
}

uint32_t GridBucketIndex(uint32_t level, uint32_t code) {
    // The level must not be below kGridFirstLevel, or the unsigned subtraction wraps.
    return (level - kGridFirstLevel) * kGridBucketsPerLevel + (GridCellHash(code) & 0xFF);
}

ActorShape* GridFindHead(ActorGrid* grid, uint32_t level, uint32_t code) {
    if (grid == nullptr || level < kGridFirstLevel || level > kGridLastLevel) return nullptr;
    // The bucket chain holds cell heads alone, so the cost depends on the cells in the bucket and
    // not on how crowded they are.
    for (ActorShape* s = grid->buckets[GridBucketIndex(level, code)].first; s != nullptr; s = s->chain_next)
        if (s->cell_code == code && s->grid_level == level) return s;
    return nullptr;
}

void GridInsert(ActorGrid* grid, ActorShape* shape) {
    if (grid == nullptr || shape == nullptr) return;
    uint32_t code = 0;
    // As with insert_at, the shape must be outside the grid at this point; Move calls GridRemove
    // before it enters a shape elsewhere.
    const uint32_t level = actor_grid_store::cell_of(shape->GetCentre(), &code);
    if (level == 0) return;  // too large for the grid: stays out
    actor_grid_store::insert_at(grid, shape, level, code);
}


void GridRemove(ActorGrid* grid, ActorShape* shape) {
    // Having no cell code marks a shape as outside, so a second removal does nothing.
    if (grid == nullptr || shape == nullptr || shape->cell_code == kNoCell) return;
    // Works from the stored level, code and type, so it finds the right place even after the
    // shape's position has changed.
    ActorBucket& b = grid->buckets[GridBucketIndex(shape->grid_level, shape->cell_code)];
    actor_grid_store::count_type(grid, shape->grid_level, shape->grid_type, -1);
    if (shape->cell_head == nullptr) {
        actor_grid_store::chain_unlink(b, shape);
        ActorShape* heir = shape->cell_first;
        if (heir != nullptr) {
            // The first shape of the cell list heads the cell now and takes the rest of the list.
            ActorShape* rest = heir->chain_next;
            // Dropped before chain_append, because the heir's links change from cell links to
            // bucket links.
            heir->chain_previous = heir->chain_next = nullptr;
            heir->cell_head = nullptr;
            heir->cell_first = rest;
            heir->cell_last = rest != nullptr ? shape->cell_last : nullptr;
            // One less, because the heir leaves the list it now heads.
            heir->cell_count = shape->cell_count - 1;
            if (rest != nullptr) rest->chain_previous = nullptr;
            for (ActorShape* s = rest; s != nullptr; s = s->chain_next) s->cell_head = heir;
            // The heir goes to the end of the bucket, and the bucket's count stays because the
            // cell still exists.
            actor_grid_store::chain_append(b, heir);
        } else {
            --b.count;
        }
        shape->cell_first = shape->cell_last = nullptr;
        shape->cell_count = 0;
    } else {
        actor_grid_store::cell_unlink(shape->cell_head, shape);
    }
    shape->cell_code = kNoCell;
}

// The head is tested here because GridNextOfType never returns the shape it starts from. To visit
// a cell, call this once and then GridNextOfType with each result until it gives null.
ActorShape* GridFindCell(ActorGrid* grid, uint32_t level, uint32_t code, uint32_t type_mask) {
    ActorShape* head = GridFindHead(grid, level, code);
    if (head == nullptr) return nullptr;
    if ((type_mask >> (head->actor_type & 31)) & 1) return head;
    return GridNextOfType(head, type_mask);
}

bool GridLevelHolds(const ActorGrid* grid, uint32_t level, uint32_t type_mask) {
    if (grid == nullptr || level < kGridFirstLevel || level > kGridLastLevel) return false;
    // One test of the type bits lets a caller skip a whole level before looking up cells. Bits
    // stand for types modulo 32.
    return (grid->level_types[level - kGridFirstLevel] & type_mask) != 0;
}

ActorShape* GridNextOfType(ActorShape* shape, uint32_t type_mask) {
    if (shape == nullptr) return nullptr;
    // From a head the walk enters its cell list; inside a list it follows the list.
    ActorShape* s = shape->cell_head == nullptr ? shape->cell_first : shape->chain_next;
    for (; s != nullptr; s = s->chain_next)
        if ((type_mask >> (s->actor_type & 31)) & 1) return s;
    return nullptr;
}

void Move(ActorShape* shape, const vec4& start, const vec4& motion) {
    // The stored start keeps its own w; the w passed in goes to position further down.
    shape->start = ct::with_w(start, shape->start.w);
    shape->motion = motion;
    const float len_sq = ct::dot(motion, motion);
    const float len = std::sqrt(len_sq);
    // A zero or non-finite length gives a zero direction, which avoids dividing by zero and
    // spreading invalid numbers.
    shape->direction = (len > 0.0f && std::isfinite(len)) ? ct::with_w(motion * (1.0f / len), 0.0f) : vec4{0, 0, 0, 0};
    shape->end = ct::with_w(start + motion, std::isfinite(len) ? len : 0.0f);
    shape->position = ct::with_w(start + motion, start.w);
    shape->slide_normal = vec4{0, 0, 0, 0};
    shape->spare_vector = vec4{0, 0, 0, 0};
    shape->rank = shape->type_word;
    // Saved before the low five bits are cleared, so the outcome of the last move can still be
    // read during this one.
    shape->previous_state = shape->state;
    if (shape->state & kStatePlaced)
        shape->previous_state &= ~(kStateMovedByPair | kStateWorldResolved | kStateKeepWorldContact);
    shape->state &= ~0x1Fu;
    // The limit is on the squared length, so motions shorter than 0.0001 count as still.
    if (len_sq < 1e-8f) shape->state |= kStateStill;
    // PairActors takes kNoGroup as the sign that a shape is free to join a group.
    shape->group_index = kNoGroup;
    shape->paired_actor = nullptr;
    shape->world_contact.flags = 0;
    ActorGrid* grid = actor_grid_store::g_grid;
    if (grid == nullptr) return;
    if (shape->state & kStateDisabled) {
        GridRemove(grid, shape);
        return;
    }
    // The short path below also needs the counted type to match the current one; otherwise the
    // shape is removed and entered again so that the type counts are renewed.
    uint32_t code = 0;
    const uint32_t level = actor_grid_store::cell_of(shape->GetCentre(), &code);
    // Most moves stay in their cell: the shape only goes to the end of the cell's order.
    if (level != 0 && shape->cell_code == code && shape->grid_level == level && shape->grid_type == shape->actor_type) {
        actor_grid_store::move_to_cell_end(grid->buckets[GridBucketIndex(level, code)], shape);
        return;
    }
    // A shape that has become too large leaves its old cell here and then stays out.
    GridRemove(grid, shape);
    if (level != 0) actor_grid_store::insert_at(grid, shape, level, code);
}

void LinkActors(ActorShape* a, ActorShape* b) {
    if (a == nullptr || b == nullptr) return;
    // The link is set on both sides; the destructor depends on that to reach the partner.
    a->linked_actor = b;
    b->linked_actor = a;
}

void UnlinkActors(ActorShape* a, ActorShape* b) {
    // Either argument may be null, and each side is cleared on its own.
    if (a != nullptr) a->linked_actor = nullptr;
    if (b != nullptr) b->linked_actor = nullptr;
}

uint32_t NewGroup() {
    ActorGrid* grid = actor_grid_store::g_grid;
    if (grid == nullptr) return kNoGroup;
    // Grows by a fixed step. If the allocation fails, the old array and count are still intact.
    // Growing copies pointers only, so pointers to groups stay valid.
    if (grid->count == grid->capacity) {
        const uint32_t capacity = grid->capacity + kGroupStoreStep;
        auto** groups = new (std::nothrow) ActorGroup*[capacity];
        if (groups == nullptr) return kNoGroup;
        for (uint32_t i = 0; i < capacity; ++i) groups[i] = i < grid->capacity ? grid->groups[i] : nullptr;
        delete[] grid->groups;
        grid->groups = groups;
        grid->capacity = capacity;
    }
    // A slot past the count may hold a group from an earlier round, emptied by ResetGroups, which
    // is used again without allocating.
    ActorGroup*& slot = grid->groups[grid->count];
    if (slot == nullptr) {
        slot = new (std::nothrow) ActorGroup{};
        if (slot == nullptr) return kNoGroup;
    }
    return grid->count++;
}

// Puts the shape in both lists. It does not look for an earlier entry, so callers pass shapes that
// are in no group, as PairActors does.
void JoinGroup(uint32_t index, ActorShape* shape) {
    ActorGrid* grid = actor_grid_store::g_grid;
    if (grid == nullptr || shape == nullptr || index >= grid->count) return;
    ActorGroup* g = grid->groups[index];
    if (!actor_grid_store::list_append(grid, g->members, shape)) return;
    // If the second node cannot be had, the entry just added to members is taken back, so a shape
    // is in both lists or in neither. The group index is set only after both succeed.
    if (!actor_grid_store::list_append(grid, g->pending, shape)) {
        ActorGroupNode* n = g->members.last;
        actor_grid_store::list_unlink(g->members, n);
        actor_grid_store::give_node(grid, n);
        return;
    }
    shape->group_index = index;
}

void MergeGroups(uint32_t into, uint32_t from) {
    ActorGrid* grid = actor_grid_store::g_grid;
    if (grid == nullptr || into >= grid->count || from >= grid->count || into == from) return;
    ActorGroup* a = grid->groups[into];
    ActorGroup* b = grid->groups[from];
    // Must come before the splice, which empties the source list. The source group remains as an
    // empty one, so the indices of other groups do not shift and GroupCount still includes it.
    for (ActorGroupNode* n = b->members.first; n != nullptr; n = n->next) n->shape->group_index = into;
    actor_grid_store::list_splice(a->pending, b->pending);
    actor_grid_store::list_splice(a->members, b->members);
}

void PairActors(ActorShape* a, ActorShape* b) {
    if (a == nullptr || b == nullptr) return;
    const bool in_a = a->group_index != kNoGroup, in_b = b->group_index != kNoGroup;
    if (!in_a && !in_b) {
        const uint32_t g = NewGroup();
        if (g == kNoGroup) return;
        // The second actor enters first. Pairing A with B and C with D gives groups B, A and D, C;
        // pairing B with C then merges them into B, A, D, C.
        JoinGroup(g, b);
        JoinGroup(g, a);
    } else if (in_a && !in_b) {
        JoinGroup(a->group_index, b);
    } else if (!in_a && in_b) {
        JoinGroup(b->group_index, a);
    } else if (a->group_index != b->group_index) {
        // The first actor's group survives. If both are in the same group already, nothing
        // happens.
        MergeGroups(a->group_index, b->group_index);
    }
}

uint32_t GroupCount() { return actor_grid_store::g_grid != nullptr ? actor_grid_store::g_grid->count : 0; }

ActorGroup* GroupAt(uint32_t index) {
    ActorGrid* grid = actor_grid_store::g_grid;
    // Indices are good until ResetGroups sets the count to zero. A merged group can be returned
    // empty.
    if (grid == nullptr || index >= grid->count) return nullptr;
    return grid->groups[index];
}

void LeavePending(ActorGroup* group, const ActorShape* shape) {
    ActorGrid* grid = actor_grid_store::g_grid;
    if (grid == nullptr || group == nullptr) return;
    // Searches from the front and drops the first node naming the shape; the members list keeps
    // it.
    for (ActorGroupNode* n = group->pending.first; n != nullptr; n = n->next)
        if (n->shape == shape) {
            actor_grid_store::list_unlink(group->pending, n);
            actor_grid_store::give_node(grid, n);
            return;
        }
}

void TakeOffPending(ActorGroup* group, ActorGroupNode* node) {
    ActorGrid* grid = actor_grid_store::g_grid;
    if (grid == nullptr || group == nullptr || node == nullptr) return;
    // Takes the node directly, without a search, so it must belong to this group's pending list.
    // The node is recycled, so a caller walking the list must fetch next beforehand.
    actor_grid_store::list_unlink(group->pending, node);
    actor_grid_store::give_node(grid, node);
}

void ResetGroups() {
    ActorGrid* grid = actor_grid_store::g_grid;
    if (grid == nullptr) return;
    for (uint32_t i = 0; i < grid->count; ++i) {
        ActorGroup* g = grid->groups[i];
        // Walks the members before the lists are freed. JoinGroup enters shapes in both lists, so
        // this reaches the pending ones too.
        for (ActorGroupNode* n = g->members.first; n != nullptr; n = n->next) {
            n->shape->paired_actor = nullptr;
            n->shape->group_index = kNoGroup;
        }
        actor_grid_store::list_free(grid, g->pending);
        actor_grid_store::list_free(grid, g->members);
    }
    // The groups stay allocated and are handed out again next frame: the store does not grow per frame.
    grid->count = 0;
}

int32_t CreateActorGrid() {
    // Calling it again keeps the existing grid and reports success. A failed allocation gives a
    // negative result.
    if (actor_grid_store::g_grid != nullptr) return 0;
    actor_grid_store::g_grid = new (std::nothrow) ActorGrid{};
    return actor_grid_store::g_grid != nullptr ? 0 : int32_t(0x8007000Eu);
}

void DestroyActorGrid() {
    ActorGrid* grid = actor_grid_store::g_grid;
    if (grid == nullptr) return;
    // Runs first so that every node held by a group returns to the spare list, which is deleted
    // below.
    ResetGroups();
    // Goes up to the capacity and not the count, because groups kept for reuse sit past the count.
    // Unused slots are null, which delete accepts.
    for (uint32_t i = 0; i < grid->capacity; ++i) delete grid->groups[i];
    delete[] grid->groups;
    while (grid->free_nodes != nullptr) {
        ActorGroupNode* n = grid->free_nodes;
        grid->free_nodes = n->next;
        delete n;
    }
    // Shapes still entered keep no links into the freed buckets.
    for (ActorBucket& b : grid->buckets) {
        for (ActorShape* s = b.first; s != nullptr;) {
            ActorShape* next = s->chain_next;
            // The shapes behind a head can be reached only through it, so they are released before
            // its own links are cleared.
            for (ActorShape* m = s->cell_first; m != nullptr;) {
                ActorShape* mn = m->chain_next;
                m->chain_previous = m->chain_next = nullptr;
                m->cell_head = nullptr;
                m->cell_code = kNoCell;
                m = mn;
            }
            s->cell_first = s->cell_last = nullptr;
            s->cell_count = 0;
            s->chain_previous = s->chain_next = nullptr;
            // Marks the shape as outside, so its destructor or a later grid will not treat the old
            // code as a real place.
            s->cell_code = kNoCell;
            s = next;
        }
    }
    delete grid;
    actor_grid_store::g_grid = nullptr;
}

}  // namespace Grue3Physics
