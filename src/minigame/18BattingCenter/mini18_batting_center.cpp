/*
 * Runs the embedded batting game from the action's callbacks: construction starts it, the
 * post-update advances it and reports its end, and drawing is split by scene pass. The pass mask
 * in CreateDrawNode names the same passes that DrawPass switches on, so a new pass has to be added
 * to both.
 */
#include "src/minigame/18BattingCenter/mini18_batting_center.h"

#include "src/minigame/18BattingCenter/batting_pitcher.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

CActionMini18BattingCenter::CActionMini18BattingCenter(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    game.Start();
}

CActionMini18BattingCenter::~CActionMini18BattingCenter() = default;

void CActionMini18BattingCenter::PostUpdate() {
    game.Update();
    // State 0 alone does not end the minigame, since a pending request means the game still has
    // something to start. The flag is set even when there is no current mission, so Finish is
    // called at most once and is not retried.
    if (game.state == 0 && game.requested == kBattingNoRequest && finished == 0) {
        finished = 1;
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    }
}

void CActionMini18BattingCenter::LateUpdate() { game.humans.LateUpdate(); }

void CActionMini18BattingCenter::Draw() { DrawPass(SceneCameras.currentPass); }

void CActionMini18BattingCenter::DrawPass(int32_t scenePass) {
    // The pitcher can be null, so each use below is guarded, while the field, props and balls are
    // drawn without it.
    MGBattingPitcher* pitcher = game.pitcher;
    switch (scenePass) {
        case 1:
            game.resource.DrawLayouts();
            game.field.Draw2D();
            if (pitcher != nullptr) pitcher->PrepareDraw();
            game.DrawPropSet(1);
            game.DrawBalls(1);
            break;
        case 2: game.DrawBalls(2); break;
        case 3: game.DrawPropSet(3); break;
        case 4:
            game.DrawPropSet(4);
            game.DrawBalls(4);
            game.field.DrawMain();
            if (pitcher != nullptr) pitcher->Draw();
            break;
        case 11:
            game.field.Draw();
            game.DrawBalls(11);
            if (pitcher != nullptr) pitcher->DrawOpaque();
            game.DrawPropSet(11);
            break;
        case 13:
            game.field.DrawExtra();
            if (pitcher != nullptr) pitcher->DrawExtra();
            break;
        case 20: game.panels.Draw(); break;
        default: break;
    }
}

void CActionMini18BattingCenter::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kBattingDrawPassMask, 1);
}
