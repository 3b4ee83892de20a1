#include "src/stage/stage_movie.h"

#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/stage/stage_action.h"

namespace {
namespace stage_movie {

CActionMovie* MovieAction() { return dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId)); }

// The movie action is let go and destroyed at once, whatever it is doing.
void ReleaseMovie() {
    CActionMovie* movie = MovieAction();
    if (movie == nullptr) return;
    movie->Release();
    movie->DestroyNow();
}

}  // namespace stage_movie
}  // namespace

void CStageScreenMovie::Start(CActionStage* stage) {
    if (stage == nullptr || stage->GetStageId() != kStageScreenMovieStage) {
        state = kNoMovie;
        return;
    }
    CreateAction(kMovieActionId, nullptr);
    if (CActionMovie* movie = stage_movie::MovieAction()) movie->Play(kStageScreenMovieName, 1, 1);
    state = kRequested;
}

void CStageScreenMovie::Update(CActionStage* stage) {
    switch (state) {
    case kRequested: {
        if (stage == nullptr || (stage->stageStateFlags & CActionStage::kStageLoaded) == 0) return;
        CActionMovie* movie = stage_movie::MovieAction();
        if (movie == nullptr || movie->IsReady() == 0) return;
        movie->Start();
        state = kStarted;
        counter = 0;
        return;
    }
    case kStarted:
        if (counter == 2) {
            CActionMovie* movie = stage_movie::MovieAction();
            if (stage != nullptr) stage->SetMeshTexture(0, movie != nullptr ? movie->GetMovieTexture() : 0);
            state = kRunning;
        }
        ++counter;
        return;
    default:
        return;
    }
}

void CStageScreenMovie::Stop(CActionStage* stage) {
    // A stop while the movie is still being prepared lets it go too: left alone it would outlive the stage
    // and the next Start would find the movie action's slot taken.
    if (state == kRequested) stage_movie::ReleaseMovie();
    if (state == kStarted || state == kRunning) {
        stage_movie::ReleaseMovie();
        if (stage != nullptr) stage->RestoreMeshTextures();
    }
    state = kIdle;
}
