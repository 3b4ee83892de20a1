/*
 * Steps the embedded table-tennis game and ends the mission once it has gone idle. The constructor
 * only queues request 1; PostUpdate advances the game and watches for its end, LateUpdate moves
 * the held objects, and the scene passes draw the balls and the HUD.
 */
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
    // State 0 alone does not mean the end: right after construction request 1 may still be
    // waiting, so the request must be gone too. endReported is set even without a current mission,
    // so the end is not tried again.
    if (game.state == 0 && game.request == kTTennisGameNoRequest && endReported == 0) {
        endReported = 1;
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    }
}

void CActionMini29TableTennis::LateUpdate() { game.humans.UpdateHeldObjects(); }

void CActionMini29TableTennis::Draw() { DrawPass(SceneCameras.currentPass); }

// The balls' shadow work only while the table scene is shown (a heat action draws its own scene); the HUD
// and the fader draw in the 2-D passes.
void CActionMini29TableTennis::DrawPass(int32_t scenePass) {
    // Pass 3 is in the draw mask but has no case here, so it draws nothing.
    switch (scenePass) {
        case 1:
            if (game.drawEnabled != 0) game.balls.DrawCasterBounds();
            break;
        case 2:
            if (game.drawEnabled != 0) game.balls.DrawShadow();
            break;
        case 4:
        case 10: game.balls.DrawOpaque(); break;
        case 18: game.balls.DrawEffects(); break;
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
