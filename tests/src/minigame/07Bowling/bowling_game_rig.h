// A bowling action run frame by frame as the action manager runs it, for the tests of the whole game.
#pragma once

#include <memory>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/minigame/07Bowling/mini07_bowling.h"
#include "src/save_data/game_data.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/07Bowling/bowling_test_bowlers.h"
#include "tests/support/bowling_layouts.h"
#include "tests/support/bowling_sound_recorder.h"

namespace zelk_test {

using namespace mng_bowling;

// Runs a bowling action frame by frame as the action manager does.
struct BowlingGame {
    std::unique_ptr<CSaveData> save = std::make_unique<CSaveData>();
    CSaveData* previousSave = nullptr;
    zelk_test::BowlingSound sound;
    // The screen's projects, loaded and animated frame by frame with the game.
    zelk_test::CseProjects layouts{zelk_test::bowling_screen_projects()};
    CActionMini07Bowling action{kBowlingActionId, 9, 2, -1};
    // The game's heat-action manager: the scene is ready only once the bowling heat actions are asked for.
    // A test that brought its own action manager or heat-action manager keeps them.
    std::unique_ptr<CActionManager> ownActions;
    CActionManager* previousActions = nullptr;
    CActionHActManager* ownHAct = nullptr;
    BowlingGame() {
        previousActions = g_pActionManager;
        if (g_pActionManager == nullptr) {
            ownActions = std::make_unique<CActionManager>();
            g_pActionManager = ownActions.get();
        }
        if (GetHActManager() == nullptr)
            ownHAct = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
        // A test that set up its own save data (with the story state in it) keeps it.
        previousSave = g_pSaveData;
        if (g_pSaveData == nullptr) g_pSaveData = save.get();
        g_pSaveData->m_image[game_data::kBowlingFirstPracticeAt] = 1;  // not the first game ever: no practice throw
        CBowlingSoundManager::Set(&sound.manager);
        g_ScreenFade = ScreenFadeState{};
        g_ScreenFade.alpha = 1.0f;  // the screen is black when the game starts
    }
    ~BowlingGame() {
        if (ownHAct != nullptr) ownHAct->DestroyNow();
        g_pActionManager = previousActions;
        g_pSaveData = previousSave;
        CBowlingSoundManager::Set(nullptr);
        g_ScreenFade = ScreenFadeState{};  // a game's fade must not hold later tests
    }
    CBowlingManager* M() { return CActionMini07Bowling::GetManager(); }
    int32_t Seq() { return M()->sequences->GetCurrent(); }
    void Frame() {
        zelk_test::CseProjects::Pump();
        CseUpdatePlayStates();
        if (M() != nullptr && M()->resources != nullptr)
            for (CBowlingHuman* b : M()->resources->bowlers) zelk_test::MakeBowlerReady(b);
        ClearSubmittedSpriteCommands();  // as the frame's foreground 2-D layer does
        action.PostUpdate();
    }
    // Frames until the machine is in sequence n (at most limit frames); false when it never got there.
    bool RunUntil(int32_t n, int32_t limit = 3000) {
        for (int32_t i = 0; i < limit; ++i) {
            if (M() != nullptr && Seq() == n) return true;
            Frame();
        }
        return M() != nullptr && Seq() == n;
    }
    bool Released() { return M()->throwControl->requestedState == CBAThrowParamControl::kReleased; }
    // Confirms every gauge of the throw control until it releases the ball, then aims a straight ball down
    // the middle of the lane.
    void Throw(float speed, float z = 0.0f) {
        for (int32_t i = 0; i < 2000 && Seq() == Seq_Aim && !Released(); ++i) {
            M()->decidePressed = 1;
            Frame();
        }
        M()->decidePressed = 0;
        CBowlingBowl* b = M()->currentBall;
        b->SetPosition({kPlayerLaneOrigin.x + 1.0f, kPlayerLaneOrigin.y + 0.11f, kPlayerLaneOrigin.z + z, 0});
        b->sphere.position = b->position;
        b->SetVelocityVector({1, 0, 0, 0});
        b->SetThrowSpeed(speed);
    }
};

}  // namespace zelk_test
