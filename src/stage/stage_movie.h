// CStageScreenMovie: the stage's screen movie. On the pachinko parlour the stage action starts the movie
// "pachi" at set-up, puts its texture into render-texture slot 0 of the main stage meshes once it plays and
// stops it at release; while the movie is being started the stage counts as not loaded (IsSettled 0), so
// the screens never show without their picture. Every other stage leaves it in state 4.
#pragma once

#include <cstdint>

class CActionStage;

constexpr int32_t kStageScreenMovieStage = 78;  // ST_PACHINKO
constexpr const char* kStageScreenMovieName = "pachi";

class CStageScreenMovie {
public:
    enum State : int32_t {
        kIdle = 0,
        kRequested = 1,
        kStarted = 2,   // playing, texture not placed yet
        kRunning = 3,   // texture placed
        kNoMovie = 4,   // the current stage has no screen movie
    };

    // At stage set-up: on the pachinko stage creates the movie action and asks it to play "pachi".
    void Start(CActionStage* stage);
    // Once a frame from the stage action's update.
    void Update(CActionStage* stage);
    // 1 unless the movie is being started (states 1 and 2).
    int32_t IsSettled() const { return state == kRequested || state == kStarted ? 0 : 1; }
    // At stage release: lets the movie go and gives the meshes their own textures back.
    void Stop(CActionStage* stage);

    int32_t state = kIdle;
    int32_t counter = 0;
};
