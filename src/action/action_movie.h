// The movie-playback action (id 61): plays one movie at a time for the rest of the game. It picks the file
// and the player's parameters from the movie name, owns one CSofdecPlayer, holds the start back until the
// file's head has been read when the movie asks for it, skips on START (with a confirmation popup), mutes
// while the game window is inactive, pauses in the pause modes and draws the movie in the 2-D UI pass.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_common_popup.h"

class CSofdecPlayer;
class CSIXAXISListener;
class CActManCallback;

constexpr int32_t kMovieActionId = 61;
constexpr int32_t kMovieStateIdle = 0;
constexpr int32_t kMovieStateHeadPending = 1;
constexpr int32_t kMovieStatePreparing = 2;
constexpr int32_t kMovieStatePlaying = 3;
constexpr int32_t kMovieStateFinished = 4;
constexpr uint32_t kMovieHeadBytes = 0x5400;
constexpr uint32_t kMoviePathCapacity = 256;
// Consecutive updates with START held before the hold rule asks to skip.
constexpr uint32_t kMovieSkipHoldFrames = 180;

// What a movie name asks of the player.
struct MovieParams {
    bool startAtOnce;  // false: the player is created once the file's head has been read
    float width, height;
    float volume;
    uint32_t background;
};
MovieParams GetMovieParams(const char* name);
float GetMovieVolumePreset(int32_t n);

class CActionMovie final : public CActionBase, public CActionCommonPopupCallback {
public:
    CActionMovie(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMovie() override;

    int32_t GetKind() override { return 0; }
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    void OnPopupResult(int32_t result) override { OnPopupClosed(result); }
    void OnPopupClosed(int32_t answer);

    void Play(const char* name, int32_t textureMode, int32_t loop);
    int32_t IsReady() const;
    void Start();
    int32_t IsFinished() const { return m_state == kMovieStateFinished ? 1 : 0; }
    void Release();
    void Restart();
    void SetPause(int32_t flag);
    void SetSystemPause(int32_t flag);
    int32_t GetCurrentFrame() const;
    int32_t GetMovieTexture() const;
    float GetSyncFrame();
    int32_t IsIntroMovie() const;

    // The shell's names: the full-screen toggle pauses through SetPaused, and the focus pause reads the
    // state and the file name.
    void SetPaused(bool paused) {
        m_paused = paused;
        SetPause(paused ? 1 : 0);
    }
    int32_t GetState() const { return m_state; }
    const char* GetFileName() const { return m_path; }

    // Playback queries of the award movies: playing once the player runs; Stop releases the player, and a
    // released movie holds no player.
    int32_t IsPlaying() const { return m_state == kMovieStatePlaying ? 1 : 0; }
    void Stop() { Release(); }
    int32_t IsReleased() const { return m_player == nullptr ? 1 : 0; }
    // 1 while the player is prepared, or paused while the movie plays.
    int32_t IsPrepared() const;

    CSofdecPlayer* GetPlayer() const { return m_player; }
    int32_t GetSkipRequest() const { return m_skipRequest; }
    uint32_t GetHoldCounter() const { return m_holdCounter; }
    uint8_t GetQuickSkip() const { return m_quickSkip; }
    CActionBase* GetPopup() const { return m_popup; }

    int32_t m_state = kMovieStateIdle;
    bool m_paused = false;  // the last pause the shell asked for

private:
    static void OnHeadLoaded(void* user, uint32_t size, int32_t result, uint32_t fileHandle);
    void FreeHead();
    void Mute();
    void Skip();

    CSofdecPlayer* m_player = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    uint32_t m_holdCounter = 0;
    void* m_headBlock = nullptr;
    uint16_t m_headRequest = 0xFFFF;
    CActManCallback* m_modeCallback = nullptr;
    char m_path[kMoviePathCapacity] = {};
    uint8_t m_quickSkip = 0;
    uint8_t m_headArrived = 0;
    uint8_t m_textureMode = 0;
    float m_lastSyncFrame = 0.0f;
    int32_t m_stallCounter = 0;
    CActionBase* m_popup = nullptr;
    int32_t m_skipRequest = 0;
};

// The movie action's reaction to the game-mode changes (pause menus and system interrupts).
void OnGameModeChangedForMovie(uint32_t previousMode, uint32_t newMode);
// The saved volume scale of the mute (-1.0 none).
float GetMovieSavedVolumeScale();
void ResetMovieSavedVolumeScale();
