/*
 * Builds search points from placement records and hands them out to searchers, so that a point is
 * held by one searcher at a time. A point sits in the growing entity list and in its category's
 * fixed list, and creation and deletion keep both in step with pointCount. A searcher takes a slot
 * with AllocSearcher, calls PickSearchPoint for each new target and gives the slot back with
 * ReleaseSearcher. The taken mark on a point and the recent list of a slot decide together what
 * may be picked next.
 */
#include "src/msg/search_point.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/mission/mt_random.h"
#include "src/onigokko/survival_tag.h"

// Fields are copied in host byte order, and bytes 14 and 15 are skipped because the category
// starts at 16.
bool ReadSearchPointRecord(const uint8_t* payload, size_t size, SearchPointRecord* out) {
    if (payload == nullptr || out == nullptr || size < 20) return false;
    std::memcpy(&out->x, payload, 4);
    std::memcpy(&out->y, payload + 4, 4);
    std::memcpy(&out->z, payload + 8, 4);
    std::memcpy(&out->heading, payload + 12, 2);
    std::memcpy(&out->category, payload + 16, 4);
    // CreateFromPayload indexes categories with this value, so the range test must stay. When it
    // fails, out has already been filled.
    return out->category >= 0 && out->category < kSearchPointCategories;
}

CSearchPointManager* GetSearchPointManager() {
    return dynamic_cast<CSearchPointManager*>(GetActionById(kSearchPointManagerActionId));
}

// The entities go first, since deleting them still reads the list that is freed afterwards.
CSearchPointManager::~CSearchPointManager() {
    DeleteAllEntities();
    delete[] entities;
}

void CSearchPointManager::Update() { CreatePending(GetEntityKind()); }

Entity* CSearchPointManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    ++g_EntityChangeCounter;
    // The record is visible through this global only while the point is being created. The single
    // exit clears it after a refused creation too.
    PendingPlacementRecord = record;
    CSearchPoint* point = CreateFromPayload(payload, size);
    PendingPlacementRecord = nullptr;
    return point;
}

// Every refusal returns before the point is linked, so a null result leaves both lists' contents
// and the counts as they were.
CSearchPoint* CSearchPointManager::CreateFromPayload(const uint8_t* payload, size_t size) {
    SearchPointRecord r;
    if (!ReadSearchPointRecord(payload, size, &r)) return nullptr;
    Category& c = categories[r.category];
    // A category holds at most 51 points; a further one is refused rather than written past the list.
    if (c.count >= uint32_t(kSearchPointsPerCategory)) return nullptr;
    // Capacity runs 0, 16, 32, 64. The old array is released only after the copy, so a failed
    // allocation loses nothing.
    if (entityCount == entityCapacity) {
        const uint64_t capacity = entityCapacity != 0 ? entityCapacity * 2 : 16;
        auto* grown = new (std::nothrow) CSearchPoint*[capacity];
        if (grown == nullptr) return nullptr;
        for (uint64_t i = 0; i < entityCount; ++i) grown[i] = entities[i];
        delete[] entities;
        entities = grown;
        entityCapacity = capacity;
    }
    auto* point = new (std::nothrow) CSearchPoint();
    if (point == nullptr) return nullptr;
    point->SetNameAndRegister("CSearchPoint");
    point->SetPositionRaw(EntityVec4{r.x, r.y, r.z, 0.0f});
    point->SetAngle(int32_t(r.heading));
    point->category = r.category;
    point->taken = 0;
    entities[entityCount++] = point;
    c.points[c.count++] = point;
    ++pointCount;
    return point;
}

// Removes every pointer to p that the manager holds. It compares addresses only, and has to run
// before the entity is deleted.
void CSearchPointManager::Forget(CSearchPoint* p) {
    for (uint64_t i = 0; i < entityCount; ++i)
        if (entities[i] == p) {
            for (uint64_t j = i + 1; j < entityCount; ++j) entities[j - 1] = entities[j];
            --entityCount;
            break;
        }
    // A deleted point also leaves its category and every searcher's history.
    for (Category& c : categories)
        for (uint32_t i = 0; i < c.count; ++i)
            if (c.points[i] == p) {
                for (uint32_t j = i + 1; j < c.count; ++j) c.points[j - 1] = c.points[j];
                // With three points and a match at index 1, the third moves to index 1, count
                // becomes 2 and index 2 is nulled.
                c.points[--c.count] = nullptr;
                break;
            }
    // Entry 0 stays the searcher's current point: a deleted current point leaves it empty, so an older point
    // (which another searcher may hold now) never moves up into it and gets its taken mark cleared later.
    for (Searcher& s : searchers) {
        if (s.recent[0] == p) s.recent[0] = nullptr;
        for (int32_t i = 1; i < kSearcherHistory; ++i)
            if (s.recent[i] == p) {
                for (int32_t j = i + 1; j < kSearcherHistory; ++j) s.recent[j - 1] = s.recent[j];
                s.recent[kSearcherHistory - 1] = nullptr;
                // Steps back so that the entry just shifted into this position is compared as
                // well.
                --i;
            }
    }
}

int32_t CSearchPointManager::DeleteEntity(Entity* entity) {
    auto* point = dynamic_cast<CSearchPoint*>(entity);
    if (point == nullptr) return EntityManagementMethod::DeleteEntity(entity);
    Forget(point);
    if (pointCount > 0) --pointCount;
    ++g_EntityChangeCounter;
    return EntityManagementMethod::DeleteEntity(point);
}

int32_t CSearchPointManager::DeleteAllEntities() {
    // Read up front, because each DeleteEntity below lowers entityCount through Forget; that is
    // also what ends the loop.
    const int32_t count = int32_t(entityCount);
    while (entityCount != 0) DeleteEntity(entities[entityCount - 1]);
    for (Category& c : categories) c = Category{};
    // Only the histories are wiped. inUse stays set, so searchers keep their slots across a reload
    // of the points.
    for (Searcher& s : searchers) std::memset(s.recent, 0, sizeof(s.recent));
    pointCount = 0;
    return count;
}

int32_t CSearchPointManager::AllocSearcher() {
    for (int32_t i = 0; i < kSearchers; ++i)
        if (searchers[i].inUse == 0) {
            searchers[i].inUse = 1;
            return i;
        }
    // The other slot methods accept -1 and answer with null or do nothing.
    return -1;
}

void CSearchPointManager::ReleaseSearcher(int32_t slot) {
    if (slot < 0 || slot >= kSearchers) return;
    // Must precede the wipe: once the slot is cleared nothing leads back to the point, and its
    // mark would keep it from every searcher.
    if (CSearchPoint* current = searchers[slot].recent[0]) current->taken = 0;
    searchers[slot] = Searcher{};
}

CSearchPoint* CSearchPointManager::CurrentPoint(int32_t slot) const {
    return slot >= 0 && slot < kSearchers ? searchers[slot].recent[0] : nullptr;
}

// The searcher's own current point is refused too, so a successful pick always moves it to a
// different point.
bool CSearchPointManager::Usable(const Searcher& s, const CSearchPoint* p) const {
    if (p == nullptr || p->taken != 0) return false;
    for (const CSearchPoint* r : s.recent)
        if (r == p) return false;
    return true;
}

void CSearchPointManager::Push(Searcher& s, CSearchPoint* p) {
    // The previous point becomes free for other searchers, but this one still refuses it while it
    // remains in the history.
    if (s.recent[0] != nullptr) s.recent[0]->taken = 0;
    for (int32_t i = kSearcherHistory - 1; i > 0; --i) s.recent[i] = s.recent[i - 1];
    p->taken = 1;
    s.recent[0] = p;
}

// Uses up two generator numbers per call, and the product wraps at 32 bits. Without a generator
// the result is 0, which makes PickSearchPoint start at the first point of category 0.
uint32_t CSearchPointManager::RandomProduct() const {
    if (g_pMtRandom == nullptr) return 0;
    const uint32_t a = g_pMtRandom->Next();
    const uint32_t b = g_pMtRandom->Next();
    return a * b;
}

CSearchPoint* CSearchPointManager::PickSearchPoint(int32_t slot) {
    if (slot < 0 || slot >= kSearchers) return nullptr;
    Searcher& s = searchers[slot];
    CSearchPoint* candidate = nullptr;
    uint32_t c = RandomProduct() % uint32_t(kSearchPointCategories);
    // Each try draws one random point from one category, then moves to the next with wrap-around.
    // An empty category also uses up a try.
    for (int32_t attempt = 0; attempt < 6 && candidate == nullptr; ++attempt) {
        const Category& cat = categories[c];
        if (cat.count != 0) {
            CSearchPoint* p = cat.points[RandomProduct() % cat.count];
            if (Usable(s, p)) candidate = p;
        }
        c = (c + 1) % uint32_t(kSearchPointCategories);
    }
    if (candidate != nullptr) {
        if (const CActionSurvivalTagManager* tag = GetSurvivalTagAction()) {
            const survival_tag::CSurvivalTagManager* game = tag->GetManager();
            const int64_t cleared = game != nullptr ? int64_t(game->GetClearedOrderTotal()) : 0;
            // The more orders are cleared, the likelier the point nearest the player replaces the
            // random one. With 6 cleared, remainders 0 to 5 pass; from 18 on all do, and at 0
            // none. If no nearest point is found, the random candidate stands.
            if (int64_t(RandomProduct() % 18) < cleared)
                if (CSearchPoint* nearest = FindNearestSearchPoint(slot)) candidate = nearest;
        }
    } else {
        // The random tries can miss usable points, so this scan takes the first one in category
        // order.
        for (const Category& cat : categories) {
            for (uint32_t i = 0; i < cat.count && candidate == nullptr; ++i)
                if (Usable(s, cat.points[i])) candidate = cat.points[i];
            if (candidate != nullptr) break;
        }
        // No point is usable at all. Push is not reached, so the searcher keeps its current point
        // and that point's mark.
        if (candidate == nullptr) return nullptr;
    }
    Push(s, candidate);
    return candidate;
}

// Distance is measured from the player, not from the searcher, and includes height. Points that
// the slot's searcher visited recently are left out, as are taken ones.
CSearchPoint* CSearchPointManager::FindNearestSearchPoint(int32_t slot) const {
    if (slot < 0 || slot >= kSearchers) return nullptr;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return nullptr;
    EntityVec4 at{};
    player->GetPosition(&at);
    const Searcher& s = searchers[slot];
    CSearchPoint* best = nullptr;
    float bestDistance = kSearchPointNearestStart;
    for (const Category& cat : categories)
        for (uint32_t i = 0; i < cat.count; ++i) {
            CSearchPoint* p = cat.points[i];
            if (!Usable(s, p)) continue;
            EntityVec4 q{};
            p->GetPosition(&q);
            const float dx = q.x - at.x, dy = q.y - at.y, dz = q.z - at.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Only points closer than the starting limit count, so the result can be null. On
            // equal distances the earlier point wins.
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
    return best;
}
