// The player's tutorial events: what it does this frame becomes the event of the tutorial page shown, and
// the page's event advances the tutorial window.
#include "src/action/player_loadout.h"
#include "src/fighter/player.h"
#include "src/mission/scenario_state.h"
#include "src/story/tutorial_window.h"

namespace {
namespace player_tutorial {

struct Range {
    int32_t first;
    int32_t last;
};

// Both ends of a range count, so a row such as {3515, 3515} matches that single motion.
template <size_t N>
bool InRanges(int32_t v, const Range (&ranges)[N]) {
    for (const Range& r : ranges)
        if (v >= r.first && v <= r.last) return true;
    return false;
}

constexpr Range kPage0[] = {{4840, 4844}, {4848, 4850}, {4858, 4864}};
constexpr Range kPage1[] = {{631, 646}, {2851, 2854}, {3185, 3186}, {3515, 3515}, {4851, 4856}, {5580, 5582}};
constexpr Range kPage2Strong[] = {{417, 422}, {439, 439}, {442, 442}, {448, 448}, {450, 450},
                                  {2412, 2412}, {2415, 2415}, {6969, 6970}};
constexpr Range kPage2Plain[] = {{440, 440}, {449, 449}, {2413, 2413}};
constexpr Range kPage22[] = {{442, 442}, {450, 450}, {2415, 2415}};
constexpr Range kPage37[] = {{2851, 2854}, {3185, 3186}, {3515, 3515}};

constexpr uint32_t kTutorialProtect = 0x4200004u;

}  // namespace player_tutorial
}  // namespace

// Event n sits at bit 63 - n: event 0 is the top bit and event 3 is bit 60, and UpdateTutorial
// reads the mask the same way round. Numbers outside 0 to 63 are dropped, which keeps the shift
// defined.
void Player::ReportTutorialEvent(int32_t event) {
    if (event >= 0 && event < 64) tutorialEventMask |= uint64_t(1) << (63 - event);
}

// Not a pure test: page 5 counts its calls, and pages 22 to 26 raise protectFlags whether or not
// the condition holds. UpdateTutorial asks once per run; a second call would count the same frame
// twice.
bool Player::TutorialPageCondition(int32_t page) {
    using player_tutorial::InRanges;
    const bool dealt = damageDealt != 0;
    const bool hit = dealt && (dealtHitFlags & 1u);
    const bool strong = (dealtHitFlags & (1u << 4)) != 0;
    const int32_t motion = motionId;
    switch (page) {
    case 0: return hit && InRanges(motion, player_tutorial::kPage0);
    case 1:
    case 15: return hit && InRanges(motion, player_tutorial::kPage1);
    case 2:
        // A strong hit (flag bit 4) has its own motions and does not need bit 0; a plain one needs
        // bit 0 and the plain motions. Motion 440 with bit 4 set therefore fails.
        return dealt && (strong ? InRanges(motion, player_tutorial::kPage2Strong)
                                : hit && InRanges(motion, player_tutorial::kPage2Plain));
    case 3: return dealt && ((dealtHitFlags & ((1u << 1) | (1u << 3))) || ((dealtHitFlags & 1u) && motion >= 469 && motion <= 472));
    case 5:
        if (!IsState1Phase4()) return false;
        // The 60th call made in this state passes and restarts the count. Calls outside the state
        // leave the count as it stands; a page change in UpdateTutorial zeroes it.
        if (++tutorialFrameCount < 60) return false;
        tutorialFrameCount = 0;
        return true;
    case 11: return hit && charge != 0 && GetState() == 2;
    case 13: return state == 11 && grabKind == 60 && grabPhase >= 55 && grabPhase <= 58 && (motionInterruptBits & 0xC000);
    case 17: return hit && (attackFlags & (1u << 29));
    case 22: {
        const bool ok = dealt && strong && InRanges(motion, player_tutorial::kPage22);
        protectFlags |= player_tutorial::kTutorialProtect;
        return ok;
    }
    case 23:
    case 25: {
        const bool ok = hit && motion == 656;
        protectFlags |= player_tutorial::kTutorialProtect;
        return ok;
    }
    // No action of the player is tested here, so UpdateTutorial advances this page when event 24
    // is in the reported mask.
    case 24: protectFlags |= player_tutorial::kTutorialProtect; return false;
    case 26: {
        const bool ok = dealt && (dealtHitFlags & (1u << 5));
        protectFlags |= 1u << 3;
        return ok;
    }
    case 36: return hit && motion == 667;
    case 37: return hit && InRanges(motion, player_tutorial::kPage37);
    case 38: return hit && motion == 656;
    case 39: return CanAct() && motion >= 345 && motion <= 348;
    case 40: return hit && motion >= 662 && motion <= 665;
    case 41: return hit && motion == 344;
    case 42: return hit && motion == 653;
    default: return false;
    }
}

void Fighter::MirrorTutorialPage() {
    if (CScenarioState::TestNamedFlag(638, 1) && IsTutorialShowing()) tutorialPage = GetTutorialPage();
}

void Player::UpdateTutorial() {
    uint64_t events = tutorialEventMask;
    // Cleared before the early return, so events reported while no tutorial shows are lost rather
    // than carried to a later page.
    tutorialEventMask = 0;
    if (!CScenarioState::TestNamedFlag(638, 1) || !IsTutorialShowing()) return;
    const int32_t page = GetTutorialPage();
    if (page != tutorialPage) {
        tutorialPage = page;
        tutorialFrameCount = 0;
        if (page == 8) AddHeat(-99999999);
    }
    if (page < 0 || page >= 64) return;
    if (TutorialPageCondition(page)) events |= uint64_t(1) << (63 - page);
    if (((events >> (63 - page)) & 1) && !IsTutorialComplete()) {
        AdvanceTutorial();
        // A frameEventCount of 3 gives three advances in all, one above and two here; 0 or 1 gives
        // just the one.
        for (int32_t extra = frameEventCount; extra > 1; --extra) AdvanceTutorial();
    }
    // A completed window stays up until the player is in one of these states; the test is repeated
    // on later calls, so closing is only delayed.
    if (IsTutorialComplete() && (state == 0 || state == 1 || state == 7 || state == 9 || state == 19)) {
        if (page == 3) {
            // The style lesson ends in the bare style, its motion starting over from the moveset's idle.
            SetPlayerBattleStyle(0x2000);
            PlayMovesetIdle();
        }
        CloseTutorial();
    }
}
