/*
 * Plays the cut-in that replays an award dart: a figure throws it at the recorded landing point
 * while the award movie runs. The constructor takes over the camera mode, the view focus, the
 * scoreboard text and the pause menus, and the destructor gives back the camera mode and the
 * menus, so the object's lifetime bounds the cut-in. Update runs a timeline on m_frame (show,
 * launch, hit, finish) and sets m_finished once the movie is released or the player confirms. The
 * manager is optional; what depends on it is skipped or falls back to defaults.
 */
#include <algorithm>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/minigame/04Darts/darts_camera.h"
#include "src/minigame/04Darts/darts_child_sequences.h"
#include "src/minigame/04Darts/darts_cse.h"
#include "src/minigame/04Darts/darts_figure.h"
#include "src/minigame/04Darts/darts_led.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/minigame/04Darts/darts_movie.h"
#include "src/mission/mission_flags.h"
#include "src/sixaxis_slot.h"

namespace MGDarts {

namespace {

void StartCrossFade(float frames) {
    if (g_pActionManager != nullptr) g_pActionManager->StartCameraCrossFade(1, frames, 0);
}

// The select-pause screen keeps its menu shut while the cut-in runs; the pause manager's menu is shut only on
// a mission that asks for it (attribute bit 27), and opened again on the way out whatever the mission.
void SetPauseMenus(bool open) {
    if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId)))
        if (open || IsMissionFlagBit27() != 0) pause->SetMenuBlocked(open ? 0 : 1);
    // The two directions differ: opening writes the menu kind directly, while shutting goes
    // through SetActionPauseMenu.
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId))) {
        if (open)
            select->m_menuKind = 1;
        else
            SetActionPauseMenu(select, 0);
    }
}

}  // namespace

AwardSequence::AwardSequence(DartsManager* manager, int32_t award, DartsFigure* figure, CSIXAXISListener* listener,
                             const float landing[4], uint32_t hitCue, IStagePartMesh* dartMesh, int32_t count)
    : m_owner(manager), m_award(award), m_hitCue(hitCue), m_figure(figure), m_listener(listener), m_count(count) {
    for (int32_t i = 0; i < 4; ++i) m_landing[i] = landing != nullptr ? landing[i] : 0.0f;
    if (m_owner != nullptr) {
        m_moviePlayer = &m_owner->m_moviePlayer;
        m_camera = m_owner->m_camera;
        m_scoreboard = m_owner->m_scoreboard;
    }
    // Without a figure from the caller the sequence makes its own and marks it for deletion. It
    // stands at a point of the board's frame, turned half a turn (0x8000) from the board's angle.
    // With no manager the point is used untransformed.
    if (m_figure == nullptr) {
        m_figure = new DartsFigure(kAwardCutInFigure);
        m_ownsFigure = 1;
        const float point[4] = {kAwardFigurePoint[0], kAwardFigurePoint[1], kAwardFigurePoint[2], 1.0f};
        float world[4] = {point[0], point[1], point[2], 1.0f};
        if (m_owner != nullptr) m_owner->m_boardFrame.Transform(point, world);
        m_figure->SetPosition(world);
        m_figure->SetAngle((m_owner != nullptr ? m_owner->m_boardAngle : kDartsBoardAngle) - 0x8000);
    }
    // Paired with the PopMode in the destructor.
    if (m_camera != nullptr) m_camera->PushMode(kCameraAward);
    // Has to come after the figure is settled, since the dart is handed that pointer.
    m_dart.PickUp(m_figure);
    m_dart.m_mesh = dartMesh;
    StartCrossFade(0.0f);
    if (g_pActionManager != nullptr) {
        const DartsMatrix frame = m_owner != nullptr ? m_owner->m_boardFrame : DartsMatrix::Identity();
        CActionManager::ViewFocus& focus = g_pActionManager->m_viewFocus;
        for (int32_t i = 0; i < 2; ++i) {
            const float p[4] = {kAwardFocusPoints[i][0], kAwardFocusPoints[i][1], kAwardFocusPoints[i][2], 1.0f};
            frame.Transform(p, focus.points[i]);
        }
        focus.direction[0] = focus.direction[2] = focus.direction[3] = 0.0f;
        focus.direction[1] = 1.0f;
    }
    // The range check keeps -1, the no-award answer, from indexing the movie list.
    if (m_moviePlayer != nullptr && m_award >= 0 && m_award < kDartsAwardKinds)
        m_moviePlayer->Play(kAwardMovieNumbers[m_award], 1, 0);
    // The previous text stands until the hit frame, so the board does not give away the score
    // before the replayed dart lands.
    if (m_scoreboard != nullptr) m_scoreboard->ResendPreviousText();
    SetPauseMenus(false);
}

AwardSequence::~AwardSequence() {
    SetPauseMenus(true);
    StartCrossFade(0.0f);
    // A borrowed figure is hidden too, but only one made here is deleted.
    if (m_figure != nullptr) {
        m_figure->SetVisible(0);
        if (m_ownsFigure != 0) delete m_figure;
    }
    m_figure = nullptr;
    if (m_moviePlayer != nullptr) m_moviePlayer->Stop();
    if (m_camera != nullptr) m_camera->PopMode();
}

void AwardSequence::Update() {
    if (m_finished != 0) return;
    if (m_frame == 0 && m_figure != nullptr) {
        m_figure->SetVisible(1);
        m_figure->PlayMotion(2);
    }
    if (m_frame == kAwardLaunchFrame) {
        float world[4] = {m_landing[0], m_landing[1], 0.0f, 1.0f};
        if (m_owner != nullptr) m_owner->BoardToWorld(m_landing[0], m_landing[1], world);
        m_dart.Launch(world, 1);
        m_thrown = 1;
    }
    // The hit is timed by frame number alone, not by the dart's flight, so this constant has to
    // agree with the launch frame and the flight time.
    if (m_frame == kAwardHitFrame) {
        if (m_owner != nullptr) {
            m_owner->m_sound.PlayCue(m_hitCue);
            m_owner->m_sound.PlayCue(kAwardHitCue);
        }
        if (m_scoreboard != nullptr) {
            m_scoreboard->ResendText();
            m_scoreboard->ShowCurrentPage();
        }
    }
    if (m_frame == kAwardFinishFrame) {
        StartCrossFade(10.0f);
        if (m_moviePlayer != nullptr) m_moviePlayer->RequestFinish();
    }
    m_dart.Update();
    // Stays 0 up to and including the finish frame, then climbs evenly to 1 over
    // kAwardBlendFrames. The clamp holds it at 1 if the movie takes longer to be released.
    if (m_camera != nullptr)
        m_camera->m_blend = m_frame < kAwardFinishFrame
                                ? 0.0f
                                : std::min(float(m_frame - kAwardFinishFrame) / float(kAwardBlendFrames), 1.0f);
    // The movie's release ends the cut-in once its finish was asked for: a movie that never loaded does
    // not cut the replay short.
    const bool released = m_frame >= kAwardFinishFrame && (m_moviePlayer == nullptr || m_moviePlayer->IsReleased() != 0);
    // Tested on every frame, so the player can skip the cut-in at any point, even before the
    // throw.
    const bool confirm = ListenerPressed(m_listener, 1u << (ConfirmButtonIndex & 31)) != 0;
    if (released || confirm) {
        m_finished = 1;
        // Sent again because a confirm before the hit frame would otherwise leave the previous
        // text on the board.
        if (m_scoreboard != nullptr) m_scoreboard->ResendText();
    }
    ++m_frame;
}

void AwardSequence::Draw3D() {
    m_dart.Draw();
    if (m_count < 2 || m_owner == nullptr) return;
    // The meshes start at a count of 2: 2 picks index 0, and 10 or more pick index 8. A first
    // award draws none.
    const int32_t mesh = std::min(m_count, 10) - 2;
    DrawMeshAt(m_owner->m_awardCountMeshes[mesh], DartsMatrix::Identity());
}

}  // namespace MGDarts
