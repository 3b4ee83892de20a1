/*
 * Keeps the running bonus tally of an arena match and the two actions that live beside it. The
 * tally sits in globals, not in the manager: constructing the manager zeroes it, AddArenaBonus
 * then fills it, and destroying the manager leaves it readable. The manager also holds the
 * announcer's cue sheet behind a loaded flag, while the start action owns its layout and sets it
 * up from Update.
 */
#include "src/colosseum/arena_match.h"

#include "src/colosseum/arena_state.h"
#include "src/cse/layout.h"
#include "src/scene/draw_node.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace {
namespace arena_match {

constexpr uint32_t kManagerPassMask = 1024;
constexpr uint32_t kOverlayPassMask = 0x400000;

// Money per event of bonus kinds 0, 3 and 4 by prize class 0-6 (the eighth entry is never reached by a
// valid class).
constexpr int16_t kClassTableA[8] = {4000, 3000, 2000, 1500, 1000, 700, 500, 0};
constexpr int16_t kClassTableB[8] = {5000, 3500, 2000, 1000, 800, 500, 300, 0};
constexpr int16_t kClassTableC[8] = {2000, 1500, 1000, 700, 500, 300, 200, 0};

int32_t BonusMoney(int32_t kind, int32_t prizeClass) {
    // Classes outside 0-6, negative ones included, go to index 7, whose entry is 0 in each table,
    // so the lookup stays in bounds.
    const int32_t c = prizeClass >= 0 && prizeClass < 7 ? prizeClass : 7;
    switch (kind) {
        case 0: return kClassTableA[c];
        case 2: return 300;
        case 3: return kClassTableB[c];
        case 4: return kClassTableC[c];
        // Kinds 5 and 6 are deductions, so their sums run below zero.
        case 5: return -500;
        case 6: return -1000;
        default: return 0;
    }
}

}  // namespace arena_match
}  // namespace

int32_t AddArenaBonus(int32_t kind, int32_t prizeClass) {
    if (IsArenaKind13To28() || kind < 0 || kind >= kArenaBonusKinds) return 0;
    // The count stops at 255 instead of wrapping to 0; the money below still changes after that.
    if (ArenaBonusCount[kind] != 255) ++ArenaBonusCount[kind];
    // Added in 64 bits and clamped before narrowing: at 998000, kind 3 with class 1 adds 3500, and
    // 1001500 is stored as 999999.
    int64_t sum = int64_t(ArenaBonusSum[kind]) + arena_match::BonusMoney(kind, prizeClass);
    if (sum > kArenaBonusLimit) sum = kArenaBonusLimit;
    if (sum < -kArenaBonusLimit) sum = -kArenaBonusLimit;
    ArenaBonusSum[kind] = int32_t(sum);
    return ArenaBonusSum[kind];
}

void ClearArenaBonus() {
    for (int32_t k = 0; k < kArenaBonusKinds; ++k) {
        ArenaBonusCount[k] = 0;
        ArenaBonusSum[k] = 0;
    }
}

CActionColosseumManager::CActionColosseumManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    ClearArenaBonus();
}

CActionColosseumManager::~CActionColosseumManager() { ReleaseArenaSheet(); }

void CActionColosseumManager::CreateDrawNode() {
    new CDrawBase(this, new CVisibleBase(this, 1), arena_match::kManagerPassMask, 1);
}

void CActionColosseumManager::LoadArenaSheet() {
    if (sheetLoaded != 0) return;
    snd_cue::LoadSheet(kArenaAnnouncerSheet, nullptr, 1, 0);
    sheetLoaded = 1;
}

void CActionColosseumManager::ReleaseArenaSheet() {
    // Makes a second release, or one without a load, do nothing, so the destructor can call this
    // unconditionally.
    if (sheetLoaded == 0) return;
    snd_cue::ReleaseSheet(kArenaAnnouncerSheet, 0, 0);
    sheetLoaded = 0;
}

CActionColosseumStart::CActionColosseumStart(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId), layout(new CCSEObjAll("pjs_tougijyou_start", 0)) {}

CActionColosseumStart::~CActionColosseumStart() {
    delete layout;
    layout = nullptr;
}

void CActionColosseumStart::Update() {
    if (layout != nullptr) layout->Setup(0);
}

void CActionColosseumStart::CreateDrawNode() { new CDrawBase(this, nullptr, arena_match::kOverlayPassMask, 1); }
