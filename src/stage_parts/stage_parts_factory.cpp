/*
 * Makes the stage parts and keeps the list that the bulk operations walk. Creation looks up a
 * maker by type, after running the registration functions on first use, then names the new part
 * and appends it to the registry array. The switch and hold functions run over that array in
 * creation order. Destroying by layout closes each gap it leaves, so the live entries stay packed
 * in slots 0 to g_registryCount - 1 and an index may name another part afterwards.
 */
#include "src/stage_parts/stage_parts_factory.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/entity/entity_registry.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_registration.h"

namespace {
namespace stage_parts_factory_table {

// The class name each type's part is named with.
const char* const kEntityNames[kStagePartTypeCount] = {
    "CStagePartsBall",        "CStagePartsWindDir",     "CStagePartsTestMesh",     "CStagePartsLocker",
    "CStagePartsSignal",      "CStagePartsSignalH",     "CStagePartsElectricFan",  "CStagePartsRotationObj",
    "CStagePartsElevator",    "CStagePartsLantern",     "CStagePartsLanternBB",    "CStagePartsLanternTC",
    "CStagePartsSeaBottom",   "CStagePartsDiscoball",   "CStagePartsTaxi",         "CStagePartsHotelDoor",
    "CStagePartsAutoDoor",    "CStagePartsRope",        "CStagePartsLastElevator", "CStagePartsSeaTop",
    "CStagePartsHeatFloor",   "CStagePartsMonorail",    "CStagePartsKlimbo",       "CStagePartsMonitor",
    "CStagePartsFadeShutter", "CStagePartsDummyArea",   "CStagePartsJellyFish",    "CStagePartsWindowRain",
    "CStagePartsGlass",       "CStagePartsMouse",       "CStagePartsTestMesh",     "CStagePartsRipple",
    "CStagePartsDarts",       "CStagePartsDarts",       "CStagePartsTestMesh",     "CStagePartsMetro",
    "CStagePartsMetroMesh",   "CStagePartsWaterPool",   "CStagePartsSearchlight",  "CStageParts",
    "CStagePartsCar",         "CStagePartsCar",         "CStageParts",             "CStagePartsCar",
    "CStagePartsFish",
};

// A null entry is a valid state: CreateStagePart falls back to MakePlainPart for it.
StagePartMaker g_makers[kStagePartTypeCount] = {};
bool g_registered = false;

CStageParts* g_registry[kStagePartRegistryCapacity] = {};
uint64_t g_registryCount = 0;
uint32_t g_refusals = 0;

// Types without a class of their own ("ExecOnly" and "CarLight", which placement never asks for) and
// types whose maker a caller removed get a plain part under the type's name.
CStageParts* MakePlainPart() { return new (std::nothrow) CStageParts(); }

// The caller has already taken the part off the registry. The removals from the entity manager
// come before the delete because both need the object alive; without a manager they are skipped
// and the part is still deleted.
void DestroyOnePart(CStageParts* part) {
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveUpdate(part);
    part->ReleaseAttachments();
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(part);
    RaiseEntityLifecycleCounter();
    delete part;
}

}  // namespace stage_parts_factory_table
}  // namespace

// A null result has two meanings: the type was out of range, or it had no maker until now. Passing
// null as the maker puts the type back to plain parts.
StagePartMaker SetStagePartMaker(int32_t type, StagePartMaker make) {
    using namespace stage_parts_factory_table;
    if (type < 0 || type >= kStagePartTypeCount) return nullptr;
    StagePartMaker previous = g_makers[type];
    g_makers[type] = make;
    return previous;
}

// Several types share a name, for instance 32 and 33, so a name does not identify a type.
const char* StagePartEntityName(int32_t type) {
    if (type < 0 || type >= kStagePartTypeCount) return nullptr;
    return stage_parts_factory_table::kEntityNames[type];
}

void EnsureStagePartsRegistered() {
    using namespace stage_parts_factory_table;
    if (g_registered) return;
    // Set before the calls, so a registration function that gets back here returns at once instead
    // of starting the round again.
    g_registered = true;
    RegisterPopulationStageParts();
    RegisterModelArrayStageParts();
    RegisterOwnGeometryStageParts();
    RegisterStreetStageParts();
}

CStageParts* CreateStagePart(int32_t type) {
    using namespace stage_parts_factory_table;
    // Each return path below has to pop this once; a new early return needs its own pop.
    vqd::bool_stack_push(1);
    if (type < 0 || type >= kStagePartTypeCount) {
        vqd::bool_stack_pop();
        return nullptr;
    }
    EnsureStagePartsRegistered();
    // With 255 entries the new part takes slot 255 and the count becomes 256; the next call stops
    // here before anything is allocated. An out-of-range type, unlike this case, is not counted as
    // a refusal.
    if (g_registryCount >= kStagePartRegistryCapacity) {
        ++g_refusals;
        vqd::debug_printf_utf8("stage parts: registry full (%u), part of type %d not made\n",
                               unsigned(kStagePartRegistryCapacity), int(type));
        vqd::bool_stack_pop();
        return nullptr;
    }
    RaiseEntityLifecycleCounter();
    StagePartMaker make = g_makers[type] != nullptr ? g_makers[type] : &MakePlainPart;
    CStageParts* part = make();
    if (part == nullptr) {
        // The constructor never ran, so the counter is lowered here instead.
        LowerEntityLifecycleCounter();
        ++g_refusals;
        vqd::debug_printf_utf8("stage parts: no memory for a part of type %d\n", int(type));
        vqd::bool_stack_pop();
        return nullptr;
    }
    part->SetNameAndRegister(kEntityNames[type]);
    g_registry[g_registryCount++] = part;
    vqd::bool_stack_pop();
    return part;
}

void ActivateAllStageParts() {
    using namespace stage_parts_factory_table;
    for (uint64_t i = 0; i < g_registryCount; ++i) g_registry[i]->RunActivation();
}

void DeactivateAllStageParts() {
    using namespace stage_parts_factory_table;
    for (uint64_t i = 0; i < g_registryCount; ++i) g_registry[i]->RunDeactivation();
}

void SetAllStagePartsActive(int32_t flag) {
    if (flag != 0)
        ActivateAllStageParts();
    else
        DeactivateAllStageParts();
}

void SetAllStagePartsHeld(int32_t flag) {
    using namespace stage_parts_factory_table;
    for (uint64_t i = 0; i < g_registryCount; ++i) g_registry[i]->SetHeld(flag != 0 ? 1 : 0);
}

void DestroyLayoutStageParts(CFileStagePgl* const* layouts, uint32_t count) {
    using namespace stage_parts_factory_table;
    if (layouts == nullptr || count == 0) return;
    uint64_t i = 0;
    // The starting count bounds the walk at one step per part present on entry, since a removal
    // shortens the list without moving i.
    const uint64_t walk = g_registryCount;
    for (uint64_t visited = 0; visited < walk && i < g_registryCount; ++visited) {
        CStageParts* part = g_registry[i];
        bool ours = false;
        for (uint32_t k = 0; k < count && !ours; ++k) ours = part->GetLayout() == layouts[k];
        if (!ours) {
            ++i;
            continue;
        }
        // The followers move down one slot and i stays put, so the next step tests the part that
        // slid in. With A, B, C and only B ours, B goes, C lands in slot 1 and is tested next. The
        // slot is cleared before the part is destroyed, so the registry never lists a part under
        // destruction.
        for (uint64_t j = i + 1; j < g_registryCount; ++j) g_registry[j - 1] = g_registry[j];
        g_registry[--g_registryCount] = nullptr;
        DestroyOnePart(part);
    }
}

uint64_t StagePartRegistryCount() { return stage_parts_factory_table::g_registryCount; }

CStageParts* StagePartRegistryAt(uint64_t index) {
    using namespace stage_parts_factory_table;
    return index < g_registryCount ? g_registry[index] : nullptr;
}

uint32_t StagePartRegistryRefusals() { return stage_parts_factory_table::g_refusals; }
