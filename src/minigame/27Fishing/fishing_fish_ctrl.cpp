/*
 * Decides which fish comes to the lure, when it bites and how it swims. Setup turns the fish file
 * into entries and spreads them over distance slots; ChooseBiter weighs the fish nearest the lure
 * and sets the bite window. UpdateBite moves a counter through that window and sets biteState, and
 * UpdateHookedFish reads that state and moves the end node of the line directly. Setup must come
 * before ChooseBiter, which finds no fish in empty slots. Reset clears the state of one cast but
 * keeps the entries and their slots.
 */
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"

#include <cmath>
#include <cstring>

#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/minigame/27Fishing/fishing_camera.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"

namespace {

// Indexed by fight class. Row 0 doubles as the default while no fish is on the line.
constexpr float kFishReelRows[4][8] = {
    {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.5f, 0.08f, 0.08f},
    {0.09f, 0.3f, 0.3f, 0.09f, 0.3f, 0.09f, 0.08f, 0.08f},
    {0.06f, 0.3f, 0.2f, 0.06f, 0.2f, 0.06f, 0.08f, 0.08f},
    {0.03f, 0.3f, 0.1f, 0.03f, 0.1f, 0.03f, 0.08f, 0.08f},
};
constexpr float kFishTensionRows[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0.1f, -0.25f, -0.5f, 0.5f, 0, 0.2f, 0.4f, -1.0f},
    {0.1f, -0.25f, -0.5f, 0.75f, 0, 0.3f, 0.5f, -1.0f},
    {0.1f, -0.25f, -0.5f, 1.0f, 0, 0.4f, 0.6f, -1.0f},
};
// Maximum lateral speed and acceleration of each swim pattern; the words after them are never read.
constexpr float kFishSwimPatternRows[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {5, 20, 10, 10, 10, 10, -2, 70},
    {15, 60, 10, 10, 10, 10, -4, 70},
    {30, 100, 10, 10, 10, 10, -6, 70},
};
// The second row is for class 3 alone; the other classes share the first.
constexpr float kFishHeavyRows[2][5] = {{0.08f, 0, 0, 0, 0}, {0.04f, 0.04f, 0.15f, 0.5f, 0.001f}};

// Without a generator every draw is 0, which gives the lowest value of each range: an approach
// angle of -45 and a bite start of 240.
uint32_t FishMt() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

// A value in [a, b): a + MT mod (b − a), a itself for an empty range (no draw then).
int32_t FishDrawIn(uint32_t a, uint32_t b) {
    if (b <= a) return int32_t(a);
    // The upper bound is left out: for 3 and 8 the draw is 3 plus 0 to 4, so 3 to 7.
    return int32_t(a + FishMt() % (b - a));
}

// Spreads a 32-bit draw over -45 to 45 degrees: 0 gives -45 and 2147483648 gives 0. The division
// is done in double, which holds each 32-bit value exactly.
float FishAngleDraw() { return float(double(FishMt()) / 4294967296.0) * 90.0f - 45.0f; }

int32_t FishStageKind() {
    const CFishingManager* m = GetFishingManager();
    return m != nullptr ? m->stageKind : kFishingPierStageKind;
}

}  // namespace

FishingStageAxes FishingAxesOfStage(int32_t stageKind) {
    if (stageKind == kFishingStageKind) return {true, 0, 2, -21.065f, -1.0f, -11.0f};
    return {false, 2, 0, 67.137f, 1.0f, -17.239f};
}

FishingStageAxes FishingCurrentAxes() { return FishingAxesOfStage(FishStageKind()); }

// Counts outward from the edge of the water on both stages, since the sign turns the axis around.
// On the pier, 77.137 on the distance axis is 10 from the edge at 67.137.
float FishingLureDistance(const float position[4]) {
    const FishingStageAxes axes = FishingCurrentAxes();
    return (position[axes.distanceAxis] - axes.edge) * axes.outward;
}

float FishingHalfStep() { return FrameDoubleStep != 0 ? 1.0f : 0.5f; }

CFishingFishCtrl::CFishingFishCtrl() {
    // -1 marks an empty slot, because 0 is a valid entry index.
    for (int32_t& s : slots) s = -1;
    LoadDefaultRows();
}

void CFishingFishCtrl::LoadDefaultRows() {
    std::memcpy(reelRow, kFishReelRows[0], sizeof reelRow);
    std::memset(tensionRow, 0, sizeof tensionRow);
    std::memset(swimPatternRow, 0, sizeof swimPatternRow);
    std::memcpy(heavyRow, kFishHeavyRows[0], sizeof heavyRow);
}

void CFishingFishCtrl::LoadClassRows(int32_t cls) {
    if (cls < 0 || cls > 3) cls = 0;
    std::memcpy(reelRow, kFishReelRows[cls], sizeof reelRow);
    std::memcpy(tensionRow, kFishTensionRows[cls], sizeof tensionRow);
    std::memcpy(heavyRow, kFishHeavyRows[cls == 3 ? 1 : 0], sizeof heavyRow);
}

void CFishingFishCtrl::LoadSwimPatternRow(int32_t pattern) {
    if (pattern < 0 || pattern > 3) pattern = 0;
    std::memcpy(swimPatternRow, kFishSwimPatternRows[pattern], sizeof swimPatternRow);
}

// Puts back the reel row alone and leaves the tension, swim and heavy rows as the fish set them.
void CFishingFishCtrl::ResetReelRow() { std::memcpy(reelRow, kFishReelRows[0], sizeof reelRow); }

int32_t CFishingFishCtrl::CatchSize() const {
    return chosen >= 0 && chosen < int32_t(entryCount) ? entries[chosen].size : 0;
}

bool CFishingFishCtrl::IsBigFish() const {
    // As an unsigned value, -1 for no fish becomes huge and fails the first test. Kinds 0 to 2, 11
    // and 14 to 16 count as big.
    const uint32_t c = uint32_t(chosen);
    return c <= 16 && (c <= 2 || c == 11 || c >= 14);
}

// The pointer leads into the line's own end node, so writing through it moves the lure. It is null
// as long as any link of the chain is missing.
float* CFishingFishCtrl::LurePosition() {
    if (tackle == nullptr || tackle->line == nullptr || tackle->line->endNode == nullptr) return nullptr;
    return tackle->line->endNode->position;
}

void CFishingFishCtrl::Bind() {
    const CFishingManager* m = GetFishingManager();
    if (m != nullptr) tackle = m->tackle;
    approachAngle = FishAngleDraw();
    if (FishStageKind() == kFishingStageKind) {
        lateralBoundA = 28.585f;
        lateralBoundB = -37.415f;
    } else {
        lateralBoundA = -1.23f;
        lateralBoundB = 102.204f;
    }
    // Gives 240 to 1080 in steps of 60, measured on the counter that UpdateBite advances. Reset
    // draws from the same range.
    biteStart = ((FishMt() % 15) + 4) * 60;
    roll = FishMt() % 100;
}

// A fish takes its home slot if free, then the nearest free one above, then one below. With home 5
// taken and 6 free it lands in 6. Earlier entries win their home, so the row order matters; a fish
// that finds no free slot is left out.
void CFishingFishCtrl::Place(int32_t entry) {
    const int32_t home = entries[entry].slot;
    if (home < 0 || home >= kFishingSlotCount) return;
    if (slots[home] == -1) {
        slots[home] = entry;
        return;
    }
    for (int32_t s = home + 1; s < kFishingSlotCount; ++s) {
        if (slots[s] == -1) {
            slots[s] = entry;
            return;
        }
    }
    // Slot 0 is only ever a fish's own home.
    for (int32_t s = home - 1; s >= 1; --s) {
        if (slots[s] == -1) {
            slots[s] = entry;
            return;
        }
    }
}

// Copies rows until the limit or the first null row; entryCount grows with each copied row, so it
// never covers an unfilled entry. Slots are filled in a second pass, once all entries exist.
void CFishingFishCtrl::Setup(const CFishingFishFile* fish) {
    table = fish;
    entryCount = 0;
    const uint32_t rows = fish != nullptr ? fish->rowCount : 0;
    for (uint32_t i = 0; i < rows && i < uint32_t(kFishingEntryLimit); ++i) {
        const FishingFishRow* row = fish->Row(i);
        if (row == nullptr) break;
        FishingFishEntry& e = entries[i];
        e.id = int32_t(row->id);
        e.sizeMin = row->sizeMin;
        e.sizeMax = row->sizeMax;
        e.size = FishDrawIn(row->sizeMin, row->sizeMax);
        e.slot = FishDrawIn(row->slotMin, row->slotMax);
        e.biteHalf = FishDrawIn(row->biteMin, row->biteMax);
        // A higher rarity means a lower weight in the draw: rarity 3 gives 0.7.
        e.weight = float(10 - int32_t(row->rarity)) * 0.1f;
        e.fishClass = row->fightClass <= 3 ? int32_t(row->fightClass) : 0;
        // Out-of-range values from the file are replaced by 0 here and below, because they serve
        // later as a divisor limit and as table indices.
        e.behaviourCount = row->behaviourCount <= kFishingBehaviourLimit ? row->behaviourCount : 0;
        for (uint32_t b = 0; b < 4; ++b) {
            const bool used = b < e.behaviourCount;
            e.behaviours[b][0] = used ? int32_t(row->behaviours[b][0]) : 0;
            e.behaviours[b][1] = used && row->behaviours[b][1] <= 3 ? int32_t(row->behaviours[b][1]) : 0;
        }
        std::memcpy(e.swimRows, row->swimRows, sizeof e.swimRows);
        e.timeBand = row->timeBand;
        entryCount = i + 1;
    }
    for (int32_t& s : slots) s = -1;
    for (uint32_t i = 0; i < entryCount; ++i) {
        // Time band 3 fits any time; other fish get a slot only if their band is the current one.
        if (entries[i].timeBand == 3 || int32_t(entries[i].timeBand) == timeBand) Place(int32_t(i));
    }
}

// A null file keeps the table already set. Entries are not read again, only their sizes are
// redrawn, so a fish keeps its slot and bite length from cast to cast.
void CFishingFishCtrl::Reset(const CFishingFishFile* fish) {
    if (fish != nullptr) table = fish;
    chosen = -1;
    swimTimer = 0;
    lureLanded = 0;
    hooked = 0;
    biteState = kFishingBiteNone;
    swimState = 0;
    swimSide = 0;
    swimPattern = 0;
    const uint32_t a = FishMt();
    LoadDefaultRows();
    approachAngle = float(double(a) / 4294967296.0) * 90.0f - 45.0f;
    lateralSpeed = 0.0f;
    turnLow = turnHigh = relPos = 0.0f;
    fishClass = 0;
    // Start and end are equal, so the window is empty until ChooseBiter has picked a fish and set
    // its end.
    biteStart = biteEnd = (FishMt() % 15) * 60 + 240;
    bitFlag = 0;
    roll = FishMt() % 100;
    for (uint32_t i = 0; i < entryCount; ++i) entries[i].size = FishDrawIn(entries[i].sizeMin, entries[i].sizeMax);
}

// Picks from at most two fish: the nearest on either side of the distance, or the two nearest on
// one side if the other has none. chosen stays -1 when there is no candidate or the draw misses
// them all. The scans stop at slot 1, so a fish in slot 0 is no candidate.
void CFishingFishCtrl::ChooseBiter(uint32_t distance, uint32_t low, uint32_t high, const int32_t baitFlags[18]) {
    chosen = -1;
    biteEnd = 0;
    struct Candidate {
        int32_t slot;
        int32_t fish;
        float weight;
    } candidates[2];
    int32_t count = 0;
    const int32_t d = distance < uint32_t(kFishingSlotCount) ? int32_t(distance) : kFishingSlotCount - 1;
    int32_t down = -1, up = -1;
    for (int32_t s = d; s >= 1; --s) {
        if (slots[s] != -1) {
            down = s;
            break;
        }
    }
    for (int32_t s = d + 1; s < kFishingSlotCount; ++s) {
        if (slots[s] != -1) {
            up = s;
            break;
        }
    }
    if (down != -1) candidates[count++] = {down, slots[down], 0.0f};
    if (up != -1) candidates[count++] = {up, slots[up], 0.0f};
    if (down == -1 && up != -1) {
        for (int32_t s = up + 1; s < kFishingSlotCount; ++s) {
            if (slots[s] != -1) {
                candidates[count++] = {s, slots[s], 0.0f};
                break;
            }
        }
    } else if (up == -1 && down != -1) {
        for (int32_t s = down - 1; s >= 1; --s) {
            if (slots[s] != -1) {
                candidates[count++] = {s, slots[s], 0.0f};
                break;
            }
        }
    }
    if (count == 0) return;

    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        Candidate& c = candidates[i];
        float w = entries[c.fish].weight;
        const uint32_t slot = uint32_t(c.slot);
        // Outside the bait range, for the lure or the slot, a fish keeps a tenth of its weight.
        // Inside, the gap costs up to half: distance 60 and slot 50 give 10 / 75.5 = 0.13, a
        // factor of about 0.93.
        if (distance < low || distance > high || slot < low || slot > high) {
            w *= 0.1f;
        } else {
            const float gap = std::fabs(float(int32_t(distance) - c.slot)) / 75.5f;
            w *= gap > 1.0f ? 0.5f : 1.0f - 0.5f * gap;
        }
        if (baitFlags != nullptr && c.fish < 18 && baitFlags[c.fish] != 0) w *= 3.0f;
        c.weight = w;
        sum += w;
    }
    const float r = float(Random15()) / 32767.0f;
    // Weights are scaled down only if they add up to more than 1. A smaller sum leaves room for no
    // fish at all: with 0.3 and 0.2, a draw of 0.7 picks nobody.
    const float divisor = sum > 1.0f ? sum : 1.0f;
    float total = 0.0f;
    int32_t picked = -1;
    for (int32_t i = 0; i < count; ++i) {
        const float share = candidates[i].weight / divisor;
        if (total <= r && r < total + share) {
            picked = candidates[i].fish;
            break;
        }
        total += share;
    }
    if (picked < 0) return;
    if (CScenarioState::TestNamedFlag(1099, 1) != 0 && CScenarioState::GetNamedCounter(43) == 2 && protagonist == 1)
        chosen = kFishingCaseKind;
    else
        chosen = picked;
    // The replaced kind may lie beyond the loaded entries, so the index is checked before the bite
    // length is read. With biteStart 600 and a half length of 90 the window ends at 780.
    const int32_t half = chosen < int32_t(entryCount) ? entries[chosen].biteHalf : 0;
    biteEnd = biteStart + 2 * uint32_t(half);
}

// Compares the counter with the window and then advances it; before the lure lands it stands
// still. With a window of 600 to 780 the fish waits up to 570, nibbles from 571, bites from 601
// and escapes at 781.
void CFishingFishCtrl::UpdateBite(uint32_t& counter) {
    if (lureLanded == 0) return;
    const uint32_t n = counter;
    if (chosen == -1) {
        if (n > kFishingBiteDeadline) biteState = kFishingBiteNothing;
    } else if (n > biteEnd) {
        // Only a fish that was biting can escape. If the window had passed before a bite began,
        // the wait runs on to the deadline instead.
        if (biteState == kFishingBiteBiting || biteState == kFishingBiteEscaped) {
            LoadDefaultRows();
            biteState = kFishingBiteEscaped;
            hooked = 0;
        } else if (n > kFishingBiteDeadline) {
            biteState = kFishingBiteNothing;
        }
    } else if (n > biteStart) {
        const FishingFishEntry& e = entries[chosen < int32_t(entryCount) ? chosen : 0];
        // A fish without behaviours keeps swim pattern 0 and draws none.
        if (e.behaviourCount != 0) swimPattern = e.behaviours[FishMt() % e.behaviourCount][1];
        fishClass = e.fishClass;
        biteState = kFishingBiteBiting;
        hooked = 1;
        LoadClassRows(fishClass);
        LoadSwimPatternRow(swimPattern);
        bitFlag = 1;
        // Set again on each biting call and not negative, which the sign change in
        // UpdateHookedFish builds on.
        lateralSpeed = swimPatternRow[0];
    } else {
        biteState = n + 30 > biteStart ? kFishingBiteNibble : kFishingBiteWaiting;
    }
    ++counter;
}

// Works on the end node in place: lat is a reference, so each change to it moves the lure. States
// 0 and 2 swim to the low and high side, 1 and 3 turn the fish back, and 4 and 5 let it coast.
void CFishingFishCtrl::UpdateHookedFish() {
    float* p = LurePosition();
    if (p == nullptr) return;
    const FishingStageAxes axes = FishingCurrentAxes();
    const float dt = g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 1.0f / 60.0f;
    const float h = FishingHalfStep();
    const float k = dash == 1 ? 3.0f : 1.0f;
    float& lat = p[axes.lateralAxis];
    const float d = p[axes.distanceAxis];
    // The turning points move apart as the fish gets farther out, around a fixed middle. On the
    // pier, 67.137 gives about -22.8 and -11.7, and 97.137 gives about -32.8 and -1.7.
    if (axes.fishingStage) {
        turnLow = (d - lateralBoundA) / 3.0f;
        turnHigh = (lateralBoundB - d) / 3.0f;
    } else {
        turnLow = (lateralBoundA - d) / 3.0f;
        turnHigh = (d - lateralBoundB) / 3.0f;
    }
    // Remembers where a turn began; states 1 and 3 end when the fish comes back past that point.
    auto savePosition = [&] {
        std::memcpy(savedPos, p, sizeof savedPos);
        swimTimer = 0;
    };
    if (biteState == kFishingBiteBiting) {
        // The fish runs off along the shore normal, turned by its approach angle about the vertical.
        const float rad = approachAngle / 57.295776f;
        const float nx = axes.fishingStage ? -1.0f : 0.0f, nz = axes.fishingStage ? 0.0f : 1.0f;
        const float c = std::cos(rad), s = std::sin(rad);
        p[0] += h * 0.1f * (nx * c + nz * s);
        p[2] += h * 0.1f * (-nx * s + nz * c);
        // Picks the side the fish is already on, so that the swim after the strike starts with a
        // matching state.
        if (lat < axes.anglerLateral) {
            lateralSpeed = -lateralSpeed;
            swimState = swimSide = 0;
        } else {
            swimState = swimSide = 2;
        }
    } else if (biteState == kFishingBiteStruck) {
        const FishingFishEntry& e = entries[chosen >= 0 && chosen < int32_t(entryCount) ? chosen : 0];
        if (swimState != 1 && swimState != 3) ++swimTimer;
        // Maps a state to its column of time limits. The turning states have none: their timer is
        // zeroed on entry and not counted, so 0 > 0 fails and no new behaviour is drawn in
        // mid-turn.
        static constexpr int kRowOfState[6] = {1, -1, 0, -1, 2, 3};
        const int row = swimState >= 0 && swimState < 6 ? kRowOfState[swimState] : -1;
        const uint32_t limit = row >= 0 ? e.swimRows[swimPattern & 3][row] : 0;
        if (swimTimer > limit) {
            swimTimer = 0;
            dash = int32_t(FishMt() & 1);
            if (e.behaviourCount != 0) {
                const uint32_t d2 = FishMt() % e.behaviourCount;
                swimPattern = e.behaviours[d2][1];
                LoadSwimPatternRow(swimPattern);
                int32_t turn = -1;  // 0 turn A, 1 turn B, 4 and 5 coasting
                switch (e.behaviours[d2][0]) {
                    case 0: turn = int32_t(FishMt() & 1); break;
                    case 1: {
                        const uint32_t r = FishMt() % 3;
                        turn = r == 2 ? 4 : int32_t(r);
                        break;
                    }
                    case 2: {
                        const uint32_t r = FishMt() & 3;
                        // Draws of 2 and 3 become the coasting states 4 and 5; 0 and 1 stay turns.
                        turn = r >= 2 ? int32_t(r) + 2 : int32_t(r);
                        break;
                    }
                    default: break;
                }
                if (turn == 0) {
                    // A fish swimming the other way has to pass through a turning state first;
                    // from any other state it takes the new direction directly.
                    if (swimState == 0) {
                        swimState = 1;
                        savePosition();
                    } else {
                        swimState = 2;
                    }
                } else if (turn == 1) {
                    if (swimState == 2) {
                        swimState = 3;
                        savePosition();
                    } else {
                        swimState = 0;
                    }
                } else if (turn == 4 || turn == 5) {
                    swimState = turn;
                }
            }
        }
        const float M = swimPatternRow[0], a = swimPatternRow[1];
        const float savedLat = savedPos[axes.lateralAxis];
        switch (swimState) {
            case 0:
                // The second branch slows a fish that is too fast after a pattern change: at -30
                // with a new limit of 5 it eases back toward -5 instead of jumping there.
                if (lateralSpeed > -M) lateralSpeed -= dt * a * k;
                else if (lateralSpeed < -M) lateralSpeed += dt * a * k;
                lat += dt * lateralSpeed * h;
                if (turnLow > lat) {
                    swimState = 1;
                    savePosition();
                }
                break;
            case 1:
                // Turning uses the plain acceleration, without the dash factor: the fish slows
                // down, reverses and leaves the state beyond the saved point.
                lateralSpeed += dt * a;
                lat += dt * lateralSpeed * h;
                if (lat > savedLat) swimSide = swimState = 2;
                break;
            case 2:
                if (lateralSpeed < M) lateralSpeed += dt * a * k;
                else if (lateralSpeed > M) lateralSpeed -= dt * a * k;
                lat += dt * lateralSpeed * h;
                if (lat > turnHigh) {
                    swimState = 3;
                    savePosition();
                }
                break;
            case 3:
                lateralSpeed -= dt * a;
                lat += dt * lateralSpeed;
                if (lat < savedLat) swimState = swimSide = 0;
                break;
            case 4:
            case 5: {
                const float coast = dt * a * (dash != 0 ? 0.3f : 1.0f);
                // swimSide tells which way the fish was going, so the speed is worked toward 0
                // from the right side.
                if (swimSide == 0 && lateralSpeed < 0.0f) lateralSpeed += coast;
                else if (swimSide == 2 && lateralSpeed > 0.0f) lateralSpeed -= coast;
                lat += dt * lateralSpeed * h;
                if (turnLow > lat) {
                    swimState = 1;
                    savePosition();
                } else if (lat > turnHigh) {
                    swimState = 3;
                    savePosition();
                }
                break;
            }
            default: break;
        }
    }
    const float span = turnHigh - turnLow;
    // Gives 1 at the low turning point, 0 midway and -1 at the high one; beyond them it goes past
    // that range. An empty span gives 0 and avoids the division.
    relPos = span != 0.0f ? (turnHigh - lat) / span * 2.0f - 1.0f : 0.0f;
}
