/*
 * Plays one award movie at a time through a single movie action that is created and destroyed with
 * the player. Play turns a table number into a file name and starts it. The ending is driven by
 * Update, which passes from a finish request to the finishing mode and then waits for the action
 * to release its movie before it restores the stage. Stop is the direct way back to idle.
 */
#include "src/minigame/04Darts/darts_movie.h"

#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/stage/stage_action.h"

namespace MGDarts {

namespace {

constexpr int32_t kDartsStageActionId = 7;

CActionStage* DartsStage() { return dynamic_cast<CActionStage*>(GetActionById(kDartsStageActionId)); }

}  // namespace

const DartsAwardMovie kDartsAwardMovieTable[kDartsAwardMovies] = {
    {"THREE_IN_A_BED", "darts/BED"}, {"THREE_IN_THE_BLACK", "darts/BLK"},
    {"CONGRATULATIONS", "darts/cri_congratulations"}, {"HAT_TRICK", "darts/HAT"},
    {"HIGHT TON", "darts/HIT"},      {"WHITE_HORSE", "darts/WHO"},
    {"LOW_TON", "darts/LOT"},        {"TON80", "darts/T80"},
};

DartsAwardMoviePlayer::DartsAwardMoviePlayer() {
    m_movie = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr));
}

DartsAwardMoviePlayer::~DartsAwardMoviePlayer() {
    // The stored pointer is used only while the manager exists and the id still leads to this same
    // action, so an action that has already been removed is not destroyed through a stale pointer.
    if (m_movie != nullptr && g_pActionManager != nullptr && GetActionById(kMovieActionId) == m_movie)
        m_movie->DestroyNow();
    m_movie = nullptr;
}

const char* DartsAwardMoviePlayer::GetLabel(int32_t movie) {
    return movie >= 0 && movie < kDartsAwardMovies ? kDartsAwardMovieTable[movie].label : "";
}

void DartsAwardMoviePlayer::Play(int32_t movie, int32_t onStage, int32_t meshPart) {
    // This comes before the range test, so a number outside the table still ends the running
    // movie.
    Stop();
    if (movie < 0 || movie >= kDartsAwardMovies) return;
    if (m_movie != nullptr) m_movie->Play(kDartsAwardMovieTable[movie].name, onStage != 0 ? 1 : 0, 0);
    m_meshPart = meshPart;
    m_mode = kPlaying;
    m_active = 1;
    m_onStage = onStage;
}

void DartsAwardMoviePlayer::PlayAndFinish(int32_t movie, int32_t onStage, int32_t meshPart) {
    Play(movie, onStage, meshPart);
    // m_active is still 0 after a rejected number, and then no finish may be requested.
    if (m_active != 0) m_mode = kFinishRequested;
}

void DartsAwardMoviePlayer::CleanUp() {
    if (m_onStage != 0)
        if (CActionStage* stage = DartsStage()) stage->ShowAllMeshParts();
    m_active = 0;
    m_onStage = 0;
}

void DartsAwardMoviePlayer::Stop() {
    if (m_active == 0) return;
    if (m_movie != nullptr) m_movie->Release();
    CleanUp();
    m_mode = kIdle;
}

int32_t DartsAwardMoviePlayer::IsReleased() const { return m_movie == nullptr || m_movie->IsReleased() != 0 ? 1 : 0; }

void DartsAwardMoviePlayer::Update() {
    if (m_mode == kFinishRequested) {
        // A movie with no action to play it, or one that ended without playing (its file failed), has
        // nothing to wait for.
        if (m_movie == nullptr || m_movie->IsPlaying() != 0 || m_movie->IsFinished() != 0) {
            if (m_movie != nullptr) m_movie->Stop();
            m_mode = kFinishing;
            m_frames = 0;
        }
        return;
    }
    if (m_mode != kFinishing) return;
    // m_frames was zeroed with the mode change, so the texture goes onto the mesh part once, on
    // the third update in this mode. CleanUp later undoes it by showing the stage's mesh parts
    // again.
    if (m_frames == 2 && m_onStage != 0 && m_movie != nullptr)
        if (CActionStage* stage = DartsStage()) stage->SetMeshPartVisible(m_meshPart, m_movie->GetMovieTexture());
    if (IsReleased() != 0) {
        CleanUp();
        m_mode = kIdle;
    }
    ++m_frames;
}

}  // namespace MGDarts
