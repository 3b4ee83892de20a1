/*
 * Maps figure kinds and opponents to rows of a scene table, works out where a row's scene stands,
 * and asks the heat-action manager for it by name. The constructor makes that single request.
 * Update then moves from waiting to started to finished, so the owner only has to step it and poll
 * IsFinished.
 */
#include "src/minigame/04Darts/darts_hact.h"

#include "engine/system/debug_output.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/04Darts/darts_dart.h"
#include "src/minigame/04Darts/darts_manager.h"

namespace MGDarts {

const DartsHactRow kDartsHactRowTable[kDartsHactRows] = {
    {"MGM_21190", true, {0.0f, -1.73f, 4.34f}, 0x8000}, {"MGM_21191", true, {0.0f, -1.73f, 4.34f}, 0x8000},
    {"MGM_21192", true, {0.0f, -1.73f, 4.34f}, 0x8000}, {"MGM_21193", true, {0.0f, -1.73f, 4.34f}, 0x8000},
    {"MGM_21200", true, {0.0f, -1.73f, 4.34f}, 0x8000}, {"MGM_21940", false, {0.0f, 0.0f, 0.0f}, 0},
    {"MGM_21941", false, {0.0f, 0.0f, 0.0f}, 0},        {"MGM_21942", false, {0.0f, 0.0f, 0.0f}, 0},
    {"MGM_21943", false, {0.0f, 0.0f, 0.0f}, 0},        {"MGM_21944", false, {0.0f, 0.0f, 0.0f}, 0},
    {"MGM_21945", false, {0.0f, 0.0f, 0.0f}, 0},
};

const char* const kDartsHactRowLabels[kDartsHactRows] = {
    "START PROTAGONIST 1", "START PROTAGONIST 2", "START PROTAGONIST 3", "START PROTAGONIST 4",
    "START HOSTESS",       "REWARD HOSTESS",      "REWARD HOSTESS 5",    "REWARD HOSTESS 6",
    "REWARD HOSTESS 7",    "REWARD HOSTESS 8",    "REWARD HOSTESS 9",
};

int32_t HactRowOfFigure(int32_t kind) {
    if (kind == 0 || kind == 22) return 0;
    if (kind == 1 || kind == 23) return 1;
    if (kind == 2 || kind == 24) return 2;
    if (kind == 3 || kind == 25) return 3;
    return kHactRowHostessStart;
}

// Indexes 5 to 9 land on rows 6 to 10, so 7 gives 5 + 7 - 4 = 8, and 9 gives the table's last row.
int32_t HactRewardRow(int32_t hactIndex) {
    return hactIndex >= 5 && hactIndex <= 9 ? kHactRowRewardDefault + hactIndex - 4 : kHactRowRewardDefault;
}

// The row must already be inside the table, as the constructor checks first. Without a manager
// even a relative row keeps its raw point and angle.
void HactSequence::Placement(const DartsManager* manager, int32_t row, float position[4], int32_t* angle) {
    const DartsHactRow& r = kDartsHactRowTable[row];
    const float point[4] = {r.point[0], r.point[1], r.point[2], 1.0f};
    int32_t turned = r.angle;
    if (r.relative && manager != nullptr) {
        manager->m_boardFrame.Transform(point, position);
        turned += manager->m_boardAngle;
    } else {
        for (int32_t i = 0; i < 4; ++i) position[i] = point[i];
    }
    *angle = int32_t(int16_t(uint16_t(uint32_t(turned) & 0xFFFFu)));
}

HactSequence::HactSequence(DartsManager* manager, int32_t row) : m_owner(manager), m_row(row) {
    if (row < 0 || row >= kDartsHactRows) {
        vqd::debug_print("darts: no heat-action row %d\n", row);
        return;
    }
    float position[4];
    int32_t angle = 0;
    Placement(manager, row, position, &angle);
    // Asked for once: a busy or disabled manager refuses, and the wait below gives the scene up.
    if (CActionHActManager* hact = GetHActManager()) {
        hact->RequestByName(kDartsHactRowTable[row].name, position, angle);
        m_requested = 1;
    }
}

void HactSequence::Update() {
    if (m_finished != 0) return;
    if (m_started == 0) {
        if (IsHActPlaying()) {
            m_started = 1;
            return;
        }
        // A request that was never made ends at once, while a made one ends on the 301st waiting
        // update.
        if (m_requested == 0 || ++m_waited > kHactStartTimeout) {
            vqd::debug_print("darts: heat-action scene %d did not start\n", m_row);
            m_finished = 1;
        }
        return;
    }
    if (!IsHActActive()) m_finished = 1;
}

}  // namespace MGDarts
