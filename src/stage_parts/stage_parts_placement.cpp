/*
 * Turns layout records into live parts: the type names are made into keys at start-up, a record's
 * key is looked up to get its type number, and that number selects either a factory part or an
 * entry in the loader table. PlaceStageParts must store the area before it sets up any part,
 * because FindStagePartMesh, which parts call during their setup, reads it from there.
 */
#include "src/stage_parts/stage_parts_placement.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/name_key.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/stage/stage_action.h"
#include "src/action/action_manager.h"

// The position in this list is the type number, so the order must match StagePartType: "Monorail"
// at index 21 is kStagePartMonorail.
const char* const StagePartTypeNames[45] = {
    "TestBall",   "TestWindDir", "TestMesh",    "CoinLocker", "SignalC",      "SignalH",   "ElectricFan", "RotationObj",
    "Elevator",   "Lantern",     "LanternBB",   "LanternTC",  "SeaBottom",    "Discoball", "Taxi",        "HotelDoor",
    "AutoDoor",   "Rope",        "LastElevator", "SeaTop",    "HeatFloor",    "Monorail",  "Klimbo",      "Monitor",
    "FadeShutter", "DummyArea",  "JellyFish",   "WindowRain", "Glass",        "Mouse",     "Movie",       "Ripple",
    "DartsM",     "DartsP",      "Suisou",      "Metro",      "MetroMesh",    "WaterPool", "Searchlight", "ExecOnly",
    "Car",        "ExCar",       "CarLight",    "CarDriver",  "Fish",
};

uint8_t StagePartTypeKeys[45][32] = {};
stage::CStageArea* StagePartPlacementArea = nullptr;

namespace {
namespace stage_parts_placement_keys {

bool BuildKeys() {
    for (int32_t t = 0; t < kStagePartTypeCount; ++t) MakeNameKey(StagePartTypeKeys[t], StagePartTypeNames[t]);
    return true;
}
const bool g_keysBuilt = BuildKeys();

StagePartLoader g_loaders[kStagePartTypeCount] = {};

}  // namespace stage_parts_placement_keys
}  // namespace

int32_t FindStagePartType(const uint8_t key[32]) {
    using namespace stage_parts_placement_keys;
    // Covers a call from another file's static initialiser that runs before g_keysBuilt is set:
    // the flag is still false then, so the keys are built here. Building them twice writes the
    // same bytes.
    static const bool built = g_keysBuilt || BuildKeys();
    (void)built;
    if (key == nullptr) return -1;
    for (int32_t t = 0; t < kStagePartTypeCount; ++t)
        if (std::memcmp(key, StagePartTypeKeys[t], 32) == 0) return t;
    return -1;
}

IStagePartMesh* FindStagePartMesh(uint16_t id) { return FindStagePartMeshInArea(id, StagePartPlacementArea); }

IStagePartMesh* FindStagePartMeshInArea(uint16_t id, stage::CStageArea* area) {
    auto* stageAction = dynamic_cast<CActionStage*>(GetActionById(7));
    return FindStageMeshById(stageAction, id, area);
}

StagePartLoader SetStagePartLoader(int32_t type, StagePartLoader load) {
    using namespace stage_parts_placement_keys;
    // Null is returned both for a refused type and for a slot that was empty, so the result alone
    // does not tell them apart.
    if (type < kStagePartCar || type > kStagePartFish) return nullptr;
    StagePartLoader previous = g_loaders[type];
    g_loaders[type] = load;
    return previous;
}

void PlaceStageParts(CFileStagePgl* const* layouts, uint32_t count, stage::CStageArea* area) {
    using namespace stage_parts_placement_keys;
    // Must be read before the loop, which adds parts itself; it decides both the activation of
    // each part and the final deactivation.
    const bool registryWasEmpty = StagePartRegistryCount() == 0;
    StagePartPlacementArea = area;
    EnsureStagePartsRegistered();
    // The category and the flag pushed here are popped in reverse order at the end, so the loops
    // use continue and must not return early.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    vqd::bool_stack_push(1);
    for (uint32_t l = 0; layouts != nullptr && l < count; ++l) {
        CFileStagePgl* layout = layouts[l];
        // A layout whose file failed to load or was refused holds no data: nothing to place from it.
        if (layout == nullptr || layout->data == nullptr) continue;
        const uint32_t records = GetPartRecordCount(layout->data);
        for (uint32_t r = 0; r < records; ++r) {
            StagePartRecord* record = GetPartRecord(layout->data, r);
            const StagePartTypeBlock* typeBlock = GetPartTypeBlock(record);
            const int32_t type = typeBlock != nullptr ? FindStagePartType(typeBlock->key) : -1;
            // Drops unknown keys, records without a type block and type 39 before the range test
            // below, which would otherwise have to deal with them.
            if (type < 0 || type == kStagePartExecOnly) continue;
            if (type >= kStagePartCar) {
                // A type whose loader has not been installed is skipped silently.
                if (StagePartLoader load = g_loaders[type]) load(record, layout);
                continue;
            }
            CStageParts* part = CreateStagePart(type);
            // A full registry or a failed allocation has been reported by the factory; the record is skipped.
            if (part == nullptr) continue;
            // Setup comes before the part joins the entity manager's updates and before
            // activation, so both meet a part that has read its record.
            part->SetupFromRecord(record->id, record);
            part->SetLayout(layout);
            if (g_pEntityManager != nullptr) g_pEntityManager->AddUpdate(part);
            if (!registryWasEmpty) part->RunActivation();
        }
    }
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
    if (registryWasEmpty) DeactivateAllStageParts();
}
