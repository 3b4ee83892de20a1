/*
 * Decides on each update which stage areas are wanted and in what order they are updated. Update
 * finds the area record holding the player, turns its adjacency list into pending ids, marks the
 * matching areas and then runs them in that order. For stage 0 the pending ids are ranked by
 * distance and view direction. Areas are found by binary search, so AddArea must be called in
 * ascending areaId order. BeginAreaLoad and EndAreaLoad keep a count of running loads, which must
 * be paired for canStartAreaLoad to be right.
 */
#include "src/stage/stage_streaming.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/file/file_stage_area.h"
#include "src/mission/scenario_state.h"

namespace stage {

namespace {
namespace stage_streaming_detail {

bool IsExcluded(const StageStreaming& s, uint8_t id) {
    for (uint32_t i = 0; i < s.excludedCount && i < kExcludedAreaCapacity; ++i)
        if (s.excludedAreaIds[i] == id) return true;
    return false;
}

}  // namespace stage_streaming_detail
}  // namespace

// Adds or removes full turns of 0x10000: 0x9000 becomes -0x7000. Both 0x8000 and -0x8000 are left
// alone, so a half turn has two forms.
int32_t FoldYaw16(int32_t yaw) {
    while (yaw > 0x8000) yaw -= 0x10000;
    while (yaw < -0x8000) yaw += 0x10000;
    return yaw;
}

int32_t Yaw16(float dx, float dz) { return vqd::math_atan2_angle16(dx, dz); }

// A lower score puts a neighbour earlier. Front means within about 45 degrees of the view
// direction, behind means more than 135 degrees away. At distance 1500, a near-list neighbour
// scores 500 in front and 3500 behind, while one outside the near list scores 2400 in front.
float AdjacencyScore(const AdjacencyScoreInput& in) {
    const int32_t e = FoldYaw16(in.yawDelta);
    const bool front = e >= -0x1FFF && e <= 0x1FFF;
    const bool behind = e > 0x6000 || e < -0x6000;
    float score;
    if (in.nearList) {
        score = front ? in.dist - 1000.0f : behind ? in.dist + 2000.0f : in.dist;
        // These corrections work in one direction: going from 30 to 78 is favoured, going from 78
        // to 30 is not.
        if (in.currentId == 30 && in.neighbourId == 78) score -= 1000.0f;
        if (in.currentId == 47 && in.neighbourId == 44) score += 500.0f;
    } else {
        score = front ? in.dist + 900.0f : behind ? in.dist + 3000.0f : in.dist + 1000.0f;
    }
    // Favours the area that is already loading, so a small change of view is less likely to push
    // another one ahead of it.
    if (in.loading) score -= 1000.0f;
    return score;
}

StageStreaming::~StageStreaming() {
    // The areas tell the common area's blocks that they go out: drop the link before any area goes.
    hasCommon = false;
    areas.clear();
}

void StageStreaming::Reset(int32_t newStageId, int32_t newTimeOfDay) {
    // Cleared before the areas are destroyed, for the same reason as in the destructor.
    hasCommon = false;
    hasPrep = false;
    areas.clear();
    stageId = newStageId;
    timeOfDay = newTimeOfDay;
    prepIndex = commonIndex = 0;
    // These pointed into the areas just destroyed, so they must not survive the reset.
    loadingArea = currentArea = nullptr;
    currentAreaRecord = nullptr;
    areaSetChanged = 0;
    pendingCount = 0;
    areaLoadsInFlight = 0;
    // Stage 0 may run four area loads at once, other stages one.
    maxAreaLoads = newStageId == 0 ? 4 : 1;
    canStartAreaLoad = 1;
    suspended = 0;
}

// Appends without sorting, while FindAreaIndex relies on ascending ids; the special ids -2 and -1
// therefore have to come first. The stored indices stay valid because areas are added at the end.
// A null area is ignored.
void StageStreaming::AddArea(std::unique_ptr<CStageArea> area) {
    if (!area) return;
    const uint32_t index = uint32_t(areas.size());
    if (area->areaId == -2) {
        prepIndex = index;
        hasPrep = true;
    } else if (area->areaId == -1) {
        commonIndex = index;
        hasCommon = true;
    }
    areas.push_back(std::move(area));
}

// Counts the load without checking whether it was allowed, so the caller has to look at
// canStartAreaLoad beforehand. With a limit of 1 the first call already closes the gate.
void StageStreaming::BeginAreaLoad() {
    ++areaLoadsInFlight;
    if (areaLoadsInFlight >= maxAreaLoads) canStartAreaLoad = 0;
}

void StageStreaming::EndAreaLoad() {
    // A surplus call stops at zero instead of driving the count negative, which would let too many
    // loads start later.
    if (areaLoadsInFlight > 0) --areaLoadsInFlight;
    if (areaLoadsInFlight < maxAreaLoads) canStartAreaLoad = 1;
}

// Among the ids -2, -1, 3, 7, 9 a search for 7 tests 3, then 9, then 7 and returns index 3. An id
// that is not present gives -1.
int32_t StageStreaming::FindAreaIndex(int32_t areaId) const {
    size_t lo = 0;
    size_t hi = areas.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int32_t id = areas[mid]->areaId;
        if (id == areaId) return int32_t(mid);
        if (id < areaId) lo = mid + 1;
        else hi = mid;
    }
    return -1;
}

void StageStreaming::UpdateCurrentArea(const World& world) {
    // The current record is kept as long as it still contains the player, so where records overlap
    // the choice does not jump to an earlier one. A set areaSetChanged skips this shortcut and
    // forces a full search.
    if (currentAreaRecord != nullptr && areaSetChanged == 0 && areaFile != nullptr) {
        const StageAreaRecord* again = areaFile->FindArea(currentAreaRecord->id);
        if (again != nullptr && again->Contains(world.player)) {
            currentAreaRecord = again;
            return;
        }
    }
    areaSetChanged = 0;
    currentAreaRecord = nullptr;
    // Stays in force when no record contains the player, and also when the record found has no
    // matching entry in `areas`. In the second case currentAreaRecord is set all the same.
    currentArea = CommonArea();
    if (areaFile == nullptr) return;
    for (uint32_t i = 0; i < areaFile->RecordCount(); ++i) {
        const StageAreaRecord* r = areaFile->Record(i);
        if (!r->Contains(world.player)) continue;
        currentAreaRecord = r;
        const int32_t index = FindAreaIndex(r->id);
        if (index >= 0) currentArea = areas[size_t(index)].get();
        return;
    }
}

void StageStreaming::BuildPendingList(const World& world) {
    pendingCount = 0;
    const StageAreaRecord* r = currentAreaRecord;
    if (r == nullptr) return;
    // Clamped because the count comes from the record, while the id array has a fixed size.
    const uint32_t count = r->adjacencyCount < kStageAreaMaxAdjacency ? r->adjacencyCount : kStageAreaMaxAdjacency;
    for (uint32_t i = 0; i < count && pendingCount < kPendingAreaCapacity; ++i) {
        if (stage_streaming_detail::IsExcluded(*this, r->ids[i])) continue;
        pendingAreaIds[pendingCount++] = r->ids[i];
    }
    if (stageId == 0) SortAdjacentAreas(world);
}

void StageStreaming::SortAdjacentAreas(const World& world) {
    const StageAreaRecord* r = currentAreaRecord;
    // Without a camera there is no view direction to rank by, so the list made by BuildPendingList
    // stands.
    if (r == nullptr || !world.hasCamera) return;
    const uint32_t count = r->adjacencyCount < kStageAreaMaxAdjacency ? r->adjacencyCount : kStageAreaMaxAdjacency;
    pendingCount = count;
    if (count == 0) return;
    const int32_t heading = Yaw16(world.lookAt[0] - world.eye[0], world.lookAt[2] - world.eye[2]);
    float scores[kStageAreaMaxAdjacency] = {};
    uint8_t ids[kStageAreaMaxAdjacency] = {};
    for (uint32_t i = 0; i < count; ++i) {
        ids[i] = r->ids[i];
        // Entry 0 keeps its place: it gets no score, and the sort below starts at 1.
        if (i == 0) continue;
        const StageAreaRecord* n = areaFile != nullptr ? areaFile->FindArea(r->ids[i]) : nullptr;
        // A neighbour without a record keeps score 0, which places it ahead of positive scores and
        // behind negative ones.
        if (n == nullptr) continue;
        const float dx = n->centre[0] - world.eye[0];
        const float dy = n->centre[1] - world.eye[1];
        const float dz = n->centre[2] - world.eye[2];
        AdjacencyScoreInput in;
        in.dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The difference can exceed half a turn, which AdjacencyScore folds back: 0x7000 minus
        // -0x7000 is 0xE000, which becomes -0x2000.
        in.yawDelta = Yaw16(dx, dz) - heading;
        in.nearList = i < r->nearCount;
        in.currentId = r->id;
        in.neighbourId = r->ids[i];
        in.loading = loadingArea != nullptr && loadingArea->areaId == int32_t(r->ids[i]);
        scores[i] = AdjacencyScore(in);
    }
    // Selection sort, lowest score first, swapping scores and ids together so they stay matched.
    // Scores 0, 500, -200 for ids A, B, C give the order A, C, B.
    for (uint32_t i = 1; i + 1 < count; ++i) {
        uint32_t best = i;
        for (uint32_t j = i + 1; j < count; ++j)
            if (scores[j] < scores[best]) best = j;
        std::swap(scores[i], scores[best]);
        std::swap(ids[i], ids[best]);
    }
    std::memcpy(pendingAreaIds, ids, count);
}

void StageStreaming::Update(const World& world) {
    UpdateCurrentArea(world);
    BuildPendingList(world);
    m_order.clear();
    // One mark per area keeps an index from entering the order twice when it turns up in more than
    // one pass.
    std::vector<uint8_t> flagged(areas.size(), 0);
    auto append = [&](uint32_t index) {
        if (m_order.size() >= kAreaOrderCapacity) return;
        m_order.push_back(index);
        flagged[index] = 1;
    };
    // The freeze waits until the stage is loaded, because freezing earlier would stop new areas
    // from being wanted during the first load.
    const bool frozen = !world.missionBit31 && streamingFrozen != 0 && world.stageLoaded;
    // When this block is skipped, each area keeps its `want` from the previous update, and the
    // order is plain index order.
    if (!world.heatActionActiveOrReserved && !frozen) {
        for (uint32_t i = 0; i < areas.size(); ++i) {
            CStageArea* a = areas[i].get();
            if (a->areaId == -2 || a->areaId == -1) {
                a->want = 1;
                append(i);
            } else {
                a->want = 0;
            }
        }
        if (currentAreaRecord != nullptr) {
            // A limit of 0 in the flag record wants no neighbour.
            const int32_t limit = pendingLimitPlusOne - 1 > 0 ? pendingLimitPlusOne - 1 : 0;
            // The member is one higher than the limit: a value of 4 takes up to three neighbours,
            // and 1 or 0 take none.
            const uint32_t take = pendingCount < uint32_t(limit) ? pendingCount : uint32_t(limit);
            for (uint32_t k = 0; k < take && k < kPendingAreaCapacity; ++k) {
                const int32_t index = FindAreaIndex(pendingAreaIds[k]);
                if (index < 0 || flagged[size_t(index)] != 0) continue;
                areas[size_t(index)]->want = 1;
                append(uint32_t(index));
            }
        }
    }
    // The remaining areas follow in index order, so they are updated as well, but after the wanted
    // ones.
    for (uint32_t i = 0; i < areas.size(); ++i)
        if (flagged[i] == 0) append(i);
    for (auto& a : areas) {
        // A forcedWant of -1 means no override; any other value replaces the decision above. This
        // pass also runs while streaming is frozen. The scene flag can raise `want` to 1 but does
        // not lower it.
        if (a->forcedWant == -1) {
            if (a->sceneFlagIndex >= 0 && AreaFlagSet(a->sceneFlagIndex)) a->want = 1;
        } else {
            a->want = a->forcedWant;
        }
    }
    // Suspension stops the areas' own updates, while the current area, the wants and the order are
    // still kept up to date.
    if (suspended != 0) return;
    for (uint32_t index : m_order) areas[index]->Update();
}

int32_t StageStreaming::FindAreaIdAt(int32_t hintAreaId, const float pos[3]) const {
    if (areaFile == nullptr) return -1;
    // Testing the hint first saves the search and keeps the answer steady where areas overlap. The
    // loop after it considers just the ids present in `areas`.
    if (const StageAreaRecord* hint = areaFile->FindArea(hintAreaId); hint != nullptr && hint->Contains(pos))
        return hintAreaId;
    for (const auto& a : areas) {
        const StageAreaRecord* r = areaFile->FindArea(a->areaId);
        if (r != nullptr && r->Contains(pos)) return a->areaId;
    }
    return -1;
}

int32_t StageStreaming::IsAreaAdjacent(int32_t areaId, int32_t otherId, uint32_t list) const {
    const StageAreaRecord* r = areaFile != nullptr ? areaFile->FindArea(areaId) : nullptr;
    return r != nullptr && r->ListHas(list, otherId) ? 1 : 0;
}

int32_t StageStreaming::IsIdInAreaList(int32_t otherId, uint32_t list) const {
    return currentAreaRecord != nullptr && currentAreaRecord->ListHas(list, otherId) ? 1 : 0;
}

int32_t StageStreaming::IsPointInArea(int32_t areaId, const float pos[3]) const {
    const StageAreaRecord* r = areaFile != nullptr ? areaFile->FindArea(areaId) : nullptr;
    return r != nullptr && r->Contains(pos) ? 1 : 0;
}

// Returns the count before the call, which is the new entry's index. When the list is full that
// equals the capacity and nothing is stored. Ids are cut to a byte, so 300 would be kept as 44,
// and duplicates are not filtered out.
uint32_t StageStreaming::AddExcludedArea(int32_t id) {
    const uint32_t before = excludedCount;
    if (excludedCount < kExcludedAreaCapacity) excludedAreaIds[excludedCount++] = uint8_t(id);
    return before;
}

void StageStreaming::AddExcludedAreas(const int32_t* ids, uint32_t n) {
    if (ids == nullptr) return;
    for (uint32_t i = 0; i < n; ++i) AddExcludedArea(ids[i] & 0xFF);
}

// What the index means depends on flagGroup: a bit in that scenario group, or a position in the
// local name list. An index obtained under one setting must not be used under the other.
int32_t StageStreaming::AreaFlagIndex(const char* name) const {
    if (name == nullptr) return -1;
    if (flagGroup != kNoAreaFlagGroup) return CScenarioState::FindBitByName(flagGroup, name);
    for (size_t i = 0; i < m_flagNames.size(); ++i)
        if (m_flagNames[i] == name) return int32_t(i);
    return -1;
}

int32_t StageStreaming::RegisterAreaFlag(const std::string& name) {
    const int32_t found = AreaFlagIndex(name.c_str());
    if (found >= 0) return found;
    // Name and value are appended together so that one index serves both vectors; a new flag
    // starts cleared.
    m_flagNames.push_back(name);
    m_flagValues.push_back(0);
    return int32_t(m_flagNames.size() - 1);
}

void StageStreaming::SetAreaFlag(int32_t index, bool set) {
    if (flagGroup != kNoAreaFlagGroup) {
        CScenarioState::SetFlag(flagGroup, index, set);
        return;
    }
    // In the local table an index of -1, as returned for an unknown name, is ignored.
    if (index >= 0 && size_t(index) < m_flagValues.size()) m_flagValues[size_t(index)] = set ? 1 : 0;
}

bool StageStreaming::AreaFlagSet(int32_t index) const {
    if (flagGroup != kNoAreaFlagGroup) return index >= 0 && CScenarioState::TestFlag(flagGroup, index, 1) != 0;
    return index >= 0 && size_t(index) < m_flagValues.size() && m_flagValues[size_t(index)] != 0;
}

void StageStreaming::RefreshStageRules(bool missionBit30, bool flag863, bool flag864) {
    // Checked before the switch, so in stage 0 flag863 without flag864 lifts the freeze even when
    // missionBit30 is set.
    if (stageId == 0 && flag863 && !flag864) {
        streamingFrozen = 0;
        return;
    }
    switch (stageId) {
        // These stages stay unfrozen whatever missionBit30 says; the remaining ones follow that
        // bit. Update still applies its own conditions before a freeze takes effect.
        case 34: case 40: case 41: case 42: case 61: case 74: case 97:
            streamingFrozen = 0;
            return;
        default:
            streamingFrozen = missionBit30 ? 1 : 0;
            return;
    }
}

}  // namespace stage
