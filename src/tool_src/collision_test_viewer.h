// The collision test viewer: a developer action that reads the log of a collision test run (the engine's
// tagged debug print, captured as text), merges the hits that share a (ct, fn) pair into one record with a
// mean position and normal, keeps the sampled player positions as a trail, and draws each merged hit as a
// sphere with a normal stroke, a density map over the hits or the trail, the number of merged hits, a
// warning when the log covered more than one mission, and a capsule at one trail point. It reads no input;
// what it shows changes only when a log is loaded.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/util/math_helper.h"

// One cell of a density map: the points that fell into it and the box drawn for it.
struct CollisionMapCell {
    uint32_t count;
    float value;  // smoothed density
    float lowY;
    float highY;
    float bottom;  // of the drawn box
    float top;
};
static_assert(sizeof(CollisionMapCell) == 24);

// The hits of one (ct, fn) pair.
struct CollisionHitRecord {
    int32_t ct;
    int32_t fn;  // never 0
    Brix::vec4 meanPosition;
    Brix::vec4 meanNormal;
    uint32_t count;
    Brix::vec4 boxMin;
    Brix::vec4 boxMax;
};

// A sampled player position: x, y, z and the record's heading value in w.
using PlayerTrailPoint = Brix::vec4;

// The player trail: a block of points that grows when an index at or past its capacity is written.
struct TrailArray {
    PlayerTrailPoint* data = nullptr;
    uint32_t capacity = 0;
    uint32_t length = 0;
    // Stores the point at index, growing the block to max(capacity + 65,536, index + 1) entries first when
    // needed; false, nothing stored, when the block cannot grow.
    bool SetAt(uint32_t index, const PlayerTrailPoint& point);
    // Frees the block; capacity and length 0.
    void Free();
};

// Line tags of the log; a line counts only when it begins with one.
constexpr const char* kMissionRequestTag = "[!MISSION         !] request mission";
constexpr const char* kCollisionTestTag = "[!COLLISION_TEST  !] ";
constexpr const char* kPlayerRecordTag = "<player>";

class CActionCollisionTestViewer : public CActionBase {
public:
    // A grid over the horizontal (x, z) extent of a set of points: counts per cell, smoothed with a circular
    // kernel and drawn as translucent boxes from green (few) to red (many). Without cells (the allocation
    // failed) it fills, smooths and draws nothing.
    class CMap {
    public:
        CMap(uint32_t width, uint32_t height);
        virtual ~CMap();
        CMap(const CMap&) = delete;
        CMap& operator=(const CMap&) = delete;

        // Widens the bounds by one point (x, y and z).
        void ExtendBounds(const Brix::vec4& point);
        // Counts points into their cells; nothing while a cell would be no wider or deeper than 2^-23.
        void Fill(const Brix::vec4* points, uint32_t count);
        // Value, bottom and top of every cell from its kw x kh window; the largest value.
        void Smooth(int32_t kw, int32_t kh);
        // One box per cell with a value.
        void Draw() const;

        const CollisionMapCell* Cells() const { return m_cells; }
        const CollisionMapCell* Cell(uint32_t row, uint32_t column) const;
        uint32_t Width() const { return m_width; }
        uint32_t Height() const { return m_height; }
        float MaxValue() const { return m_maxValue; }
        bool BoundsEmpty() const { return m_boundsEmpty != 0; }
        const Brix::vec4& BoundsMin() const { return m_boundsMin; }
        const Brix::vec4& BoundsMax() const { return m_boundsMax; }

    private:

        CollisionMapCell* m_cells;
        uint32_t m_width;
        uint32_t m_height;
        float m_maxValue = 0.0f;
        uint32_t m_boundsEmpty = 1;
        Brix::vec4 m_boundsMin{0, 0, 0, 0};
        Brix::vec4 m_boundsMax{0, 0, 0, 0};
    };

    static constexpr uint32_t kMapSize = 128;
    static constexpr uint32_t kNoTrailPoint = 0xFFFFFFFFu;
    static constexpr uint32_t kDrawPassMask = 0x1000;  // the depth-sorted 3-D pass 12
    static constexpr int32_t kDebugCategory = 13;

    CActionCollisionTestViewer(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionCollisionTestViewer() override;

    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

    // Replaces everything shown by the log at path; with skipNonzeroFt, hits whose ft is not 0 are ignored.
    void LoadLog(const char* path, int32_t skipNonzeroFt);

    uint32_t HitCount() const { return m_hitCount; }
    const CollisionHitRecord* Hit(uint32_t i) const { return i < m_hitCount ? m_hits[i] : nullptr; }
    uint32_t TrailLength() const { return m_trail.length; }
    const PlayerTrailPoint* TrailPoint(uint32_t i) const { return i < m_trail.length ? &m_trail.data[i] : nullptr; }
    const CMap* HitMap() const { return m_hitMap; }
    const CMap* PlayerMap() const { return m_playerMap; }
    uint32_t m_multiMission = 0;
    uint32_t m_discardPending = 0;
    uint32_t m_selectedTrailPoint = 0;
    uint32_t m_showMap = 1;
    int32_t m_mapChoice = 1;  // 0 the hit map, 1 the player map, other values neither

private:
    void ParseLog(const char* path, int32_t skipNonzeroFt);
    void ClearHits();
    void BuildHitMap();
    void BuildPlayerMap();
    void ReadRecord(char* record, int32_t skipNonzeroFt);
    void AddHit(int32_t ct, int32_t fn, const Brix::vec4& p, const Brix::vec4& n);
    bool AppendHit(CollisionHitRecord* record);

    CollisionHitRecord** m_hits = nullptr;
    uint32_t m_hitCapacity = 0;
    uint32_t m_hitCount = 0;
    CMap* m_hitMap = nullptr;
    CMap* m_playerMap = nullptr;
    TrailArray m_trail;
};
