// Search points: invisible placed spots that the survival-tag hunters visit while they look for the player.
// The manager (action 213) makes one point per search-point record of the stage data, sorts them into seven
// categories, and hands points to up to 15 searchers, keeping each from its last ten points and from a point
// another searcher holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/entity/entity.h"
#include "src/entity/entity_management_method.h"

constexpr uint32_t kSearchPointEntityKind = 44;
constexpr int32_t kSearchPointCategories = 7;
constexpr int32_t kSearchPointsPerCategory = 51;
constexpr int32_t kSearchers = 15;
constexpr int32_t kSearcherHistory = 10;
constexpr float kSearchPointNearestStart = 9999.0f;

class CSearchPoint : public Entity {
public:
    CSearchPoint() = default;
    ~CSearchPoint() override = default;
    // Slot 39 does nothing for a search point.
    virtual void OnExtra() {}
    void SetGroup(int32_t index) { category = index; }
    int32_t GetGroup() const { return category; }
    int32_t taken = 0;      // 1 while the point is some searcher's current point
    int32_t category = -1;  // 0-6 once made from its record
};

// The search-point block of a record: position, 16-bit heading and category 0-6.
struct SearchPointRecord {
    float x, y, z;
    int16_t heading;
    int32_t category;
};
// Reads a record's payload (the block the record's header leads to): position at 0, heading at 12, category
// at 16. False when the payload is shorter than the block or the category is not 0-6.
bool ReadSearchPointRecord(const uint8_t* payload, size_t size, SearchPointRecord* out);

class CSearchPointManager : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    ~CSearchPointManager() override;

    void Update() override;
    uint32_t GetEntityKind() override { return kSearchPointEntityKind; }
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;

    // Makes a point from a record's payload; null for a bad record or a full category.
    CSearchPoint* CreateFromPayload(const uint8_t* payload, size_t size);

    int32_t AllocSearcher();
    void ReleaseSearcher(int32_t slot);
    CSearchPoint* PickSearchPoint(int32_t slot);
    CSearchPoint* FindNearestSearchPoint(int32_t slot) const;
    // The searcher's current point, null for none.
    CSearchPoint* CurrentPoint(int32_t slot) const;

    // The names the hunters' chips use.
    int32_t TakeHunterIndex() { return AllocSearcher(); }
    void GiveBackHunterIndex(int32_t slot) { ReleaseSearcher(slot); }
    Entity* GetPatrolTarget(int32_t slot) { return PickSearchPoint(slot); }
    Entity* GetSearchPoint(int32_t slot) { return FindNearestSearchPoint(slot); }

    struct Searcher {
        CSearchPoint* recent[kSearcherHistory];
        uint32_t inUse;
    };
    struct Category {
        uint32_t count;
        CSearchPoint* points[kSearchPointsPerCategory];
    };
    int32_t pointCount = 0;
    CSearchPoint** entities = nullptr;
    uint64_t entityCount = 0;
    Searcher searchers[kSearchers] = {};
    Category categories[kSearchPointCategories] = {};

private:
    bool Usable(const Searcher& s, const CSearchPoint* p) const;
    void Push(Searcher& s, CSearchPoint* p);
    uint32_t RandomProduct() const;
    void Forget(CSearchPoint* p);
    uint64_t entityCapacity = 0;
};

// The manager while it exists, null otherwise.
CSearchPointManager* GetSearchPointManager();
