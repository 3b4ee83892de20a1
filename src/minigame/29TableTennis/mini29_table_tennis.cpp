#include "src/minigame/29TableTennis/mini29_table_tennis.h"

#include "src/hud/press_notice.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/scene/draw_node.h"

CActionMini29TableTennis::CActionMini29TableTennis(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    game.request = 1;
    game.drawEnabled = 0;
    ShowActionButton(10, 30);
}

CActionMini29TableTennis::~CActionMini29TableTennis() { ShowActionButton(0, 30); }

void CActionMini29TableTennis::PostUpdate() {
    game.Update(MGTTennisGame::Step());
    if (game.state == 0 && game.request == kTTennisGameNoRequest && endReported == 0) {
        endReported = 1;
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    }
}

void CActionMini29TableTennis::LateUpdate() { game.humans.UpdateHeldObjects(); }

// The balls and the HUD have no draw of their own yet; the passes are kept for them.
void CActionMini29TableTennis::Draw() {}

void CActionMini29TableTennis::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kTableTennisDrawPassMask, 1);
}
