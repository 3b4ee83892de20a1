// The award movies on the darts machine's screen: the player owns the movie action, starts a movie by its
// number, shows its texture on a stage mesh part and puts the stage back when the movie is released.
#pragma once

#include <cstdint>

class CActionMovie;

namespace MGDarts {

constexpr int32_t kDartsAwardMovies = 8;
struct DartsAwardMovie {
    const char* label;
    const char* name;
};
extern const DartsAwardMovie kDartsAwardMovieTable[kDartsAwardMovies];

class DartsAwardMoviePlayer {
public:
    // Modes.
    static constexpr int32_t kIdle = 0, kPlaying = 1, kFinishRequested = 2, kFinishing = 3;

    DartsAwardMoviePlayer();
    ~DartsAwardMoviePlayer();
    DartsAwardMoviePlayer(const DartsAwardMoviePlayer&) = delete;
    DartsAwardMoviePlayer& operator=(const DartsAwardMoviePlayer&) = delete;

    // Starts movie n of the table (a number outside it plays nothing), releasing any active one first.
    void Play(int32_t movie, int32_t onStage, int32_t meshPart);
    void PlayAndFinish(int32_t movie, int32_t onStage, int32_t meshPart);
    void RequestFinish() { m_mode = kFinishRequested; }
    void Stop();
    int32_t IsReleased() const;
    void Update();

    static const char* GetLabel(int32_t movie);
    static int32_t GetCount() { return kDartsAwardMovies; }
    CActionMovie* GetMovie() const { return m_movie; }

    int32_t m_mode = kIdle;
    int32_t m_active = 0;
    int32_t m_onStage = 0;
    int32_t m_meshPart = 0;
    int32_t m_frames = 0;

private:
    void CleanUp();
    CActionMovie* m_movie = nullptr;
};

}  // namespace MGDarts
