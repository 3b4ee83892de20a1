/*
 * Turns a character number into a heat action and passes it to the game's heat-action manager. A
 * row of kRows gives the kind, model and name slot, and the kind indexes both the archive numbers
 * that LoadArchives asks for and the names that Request starts by. The manager is fetched anew in
 * each call and may be absent, in which case nothing is loaded or started.
 */
#include "src/minigame/07Bowling/bowling_hact.h"

#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"

namespace mng_bowling {

namespace {

// Both arrays are indexed by kind and must keep the same order, which is not ascending: kind 1 is
// 30005 and kind 4 is 30004.
constexpr int32_t kHActNumbers[kBowlingHActKinds] = {30003, 30005, 30006, 30007, 30004, 30008};
constexpr const char* kHActNames[kBowlingHActKinds] = {"MGM_30003", "MGM_30005", "MGM_30006",
                                                       "MGM_30007", "MGM_30004", "MGM_30008"};

// Indexed by character 0-18; row 19 answers for every other number.
constexpr CBowlingHActRow kRows[20] = {
    {0, 0, "c_am_hodan"},
    {1, 0, "c_am_sekimon"},
    {2, 0, "c_am_torigai"},
    {3, 0, "c_am_minegawa"},
    {kBowlingHActNone, 0, nullptr},
    {kBowlingHActNone, 0, nullptr},
    {5, 1, "c_ak_tamsel13_fuyu_nocloth"},
    {kBowlingHActNone, 5, nullptr},
    {kBowlingHActNone, 5, nullptr},
    {4, 1, "c_et_cb01_001"},
    {4, 1, "c_et_cb02_001"},
    {4, 1, "c_et_cb03_001"},
    {4, 1, "c_et_cb04_001"},
    {4, 1, "c_et_cb05_001"},
    {4, 1, "c_et_cb06_001"},
    {4, 1, "c_et_cb07_001"},
    {4, 1, "c_et_cb08_001"},
    {4, 1, "c_et_cb09_001"},
    {4, 1, "c_et_cb10_001"},
    {kBowlingHActNone, 0, nullptr},
};

}  // namespace

int32_t CBowlingHActManager::HActNumber(int32_t kind) {
    return kind >= 0 && kind < kBowlingHActKinds ? kHActNumbers[kind] : 0;
}

const char* CBowlingHActManager::HActName(int32_t kind) {
    return kind >= 0 && kind < kBowlingHActKinds ? kHActNames[kind] : nullptr;
}

const CBowlingHActRow& CBowlingHActManager::Row(int32_t character) {
    return kRows[character >= 0 && character < 19 ? character : 19];
}

bool CBowlingHActManager::HasHeatAction(int32_t character) const {
    return character >= 0 && character <= 18 && Row(character).kind != kBowlingHActNone;
}

bool CBowlingHActManager::IsBusy() const {
    const CActionHActManager* hact = GetHActManager();
    return hact != nullptr && hact->IsActiveOrReserved();
}

int32_t CBowlingHActManager::LoadArchives() {
    CActionHActManager* hact = GetHActManager();
    if (hact == nullptr) return 0;
    hact->Reinitialize();
    if (HACT::ResourceManager* resources = hact->GetResources())
        for (int32_t number : kHActNumbers) resources->RequestArchive(number);
    return 1;
}

int32_t CBowlingHActManager::Request(int32_t character, int32_t useBowlerName) {
    // This also keeps the name index valid: kind 6 would read past the six names.
    if (!HasHeatAction(character)) return 0;
    CActionHActManager* hact = GetHActManager();
    if (hact == nullptr) return 0;
    const CBowlingHActRow& row = Row(character);
    const char* name = useBowlerName != 0 ? bowlerName : row.modelName;
    // The name goes into its slot before the request, which itself carries just the action's name
    // and a zero vector. With useBowlerName 0, character 9 puts its model name into slot 1 and
    // starts MGM_30004.
    if (name != nullptr) hact->SetNameSlot(name, row.nameSlot);
    static constexpr float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    return hact->RequestByName(kHActNames[row.kind], kZero);
}

}  // namespace mng_bowling
