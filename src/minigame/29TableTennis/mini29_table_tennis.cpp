#include "src/minigame/29TableTennis/mini29_table_tennis.h"

#include "src/hud/press_notice.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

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

// The balls have no draw of their own yet (their mesh comes with the held items); the HUD and the fader
// draw in the 2-D passes.
void CActionMini29TableTennis::Draw() { DrawPass(SceneCameras.currentPass); }

void CActionMini29TableTennis::DrawPass(int32_t scenePass) {
    switch (scenePass) {
        case 21:
            game.fader.Draw();
            game.infos.Draw2DDepth();
            break;
        case 22: game.infos.Draw2D(); break;
        default: break;
    }
}

void CActionMini29TableTennis::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kTableTennisDrawPassMask, 1);
}
