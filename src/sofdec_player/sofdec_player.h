// The movie player: one movie of the movie kit, its newest picture copied every frame into three one-channel
// plane textures (Y full size, U and V half size) and drawn as one quad through the YUV shader, on the
// screen or into a render texture of the movie's size; the kit plays the sound at the game's volume.
// Owners: the movie-playback action and the movie-texture manager.
#pragma once

#include <cstdint>

namespace plat::sound {
struct movie_player;
}

constexpr int32_t kSofdecStateHeader = 0;
constexpr int32_t kSofdecStatePreparing = 1;
constexpr int32_t kSofdecStatePrepared = 2;
constexpr int32_t kSofdecStatePlaying = 3;
constexpr int32_t kSofdecStateFinished = 4;

constexpr uint32_t kSofdecPauseA = 0x1;
constexpr uint32_t kSofdecPauseB = 0x2;
constexpr uint32_t kSofdecFading = 0x4;
constexpr uint32_t kSofdecTextureMode = 0x40;
constexpr uint32_t kSofdecScreenMode = 0x100;

constexpr uint32_t kSofdecPathCapacity = 260;

// The plane textures hold one 8-bit channel; the render texture of texture mode is 32-bit BGRA.
constexpr uint32_t kSofdecPlaneFormat = 0x8104DE3D;
constexpr uint32_t kSofdecTargetFormat = 0x8110ED57;

class CSofdecPlayer {
public:
    // path: UTF-8, without a length limit here (a path that does not fit 259 bytes plays nothing).
    CSofdecPlayer(const char* path, float displayWidth, float displayHeight, float volumeScale, int32_t textureMode,
                  int32_t loop, uint32_t backgroundColour);
    virtual ~CSofdecPlayer();
    CSofdecPlayer(const CSofdecPlayer&) = delete;
    CSofdecPlayer& operator=(const CSofdecPlayer&) = delete;

    void Update();
    void Draw();
    // Selects the 2-D vertex stage and the YUV-to-RGB pixel shader into the calling thread's render state.
    void SelectShaders();
    void Start();
    int32_t StartIfReady();
    int32_t IsReady() const { return m_state == kSofdecStatePrepared ? 1 : 0; }
    float GetTime() const;
    float GetVolumeScale() const { return m_volumeScale; }
    void SetVolumeScale(float scale) { m_volumeScale = scale; }
    void SetPause(int32_t flag);
    void SetSystemPause(int32_t flag);
    int32_t FadeOut(int32_t frames);
    void Restart();
    void ApplyVolume();

    int32_t GetState() const { return m_state; }
    uint32_t GetFlags() const { return m_flags; }
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    // Frames whose planes reached all three textures.
    uint32_t GetFramesCopied() const { return m_framesCopied; }
    int32_t GetRenderTexture() const { return m_renderTexture; }
    // The shaders the last movie draw selected (vertex stage, pixel shader handle).
    uint16_t GetVertexShader() const { return m_vertexShader; }
    int32_t GetPixelShader() const { return m_pixelShader; }
    int32_t GetPlaneTexture(int32_t plane) const { return plane >= 0 && plane < 3 ? m_planeTextures[plane] : -1; }
    float GetDisplayWidth() const { return m_displayWidth; }
    float GetDisplayHeight() const { return m_displayHeight; }
    float GetFadeFactor() const { return m_fadeFactor; }
    int32_t GetFadeCounter() const { return m_fadeCounter; }
    const char* GetPath() const { return m_path; }
    plat::sound::movie_player* GetKitPlayer() const { return m_kitPlayer; }

private:
    void SetKitFile();
    void ReleaseTextures();
    bool IsPreparing() const { return m_state == kSofdecStatePreparing || m_state == kSofdecStatePrepared; }

    void* m_handleWork = nullptr;
    void* m_playbackWork = nullptr;
    plat::sound::movie_player* m_kitPlayer = nullptr;
    int32_t m_planeTextures[3] = {-1, -1, -1};
    uint32_t m_movieWidth = 0;
    uint32_t m_movieHeight = 0;
    float m_displayWidth = 0.0f;
    float m_displayHeight = 0.0f;
    int32_t m_state = kSofdecStateHeader;
    uint32_t m_flags = 0;
    int32_t m_renderTexture = -1;
    uint16_t m_vertexShader = 0;
    int32_t m_pixelShader = 0;
    int32_t m_currentFrame = 0;
    uint32_t m_framesCopied = 0;
    int32_t m_fadeLength = 0;
    int32_t m_fadeCounter = 0;
    float m_fadeFactor = 1.0f;
    float m_volumeScale = 1.0f;
    uint32_t m_backgroundColour = 0;
    int32_t m_lastKitStatus = 0;
    char m_path[kSofdecPathCapacity] = {};
};

// Reference-counted start and end of the movie library.
void MovieLibraryAcquire();
void MovieLibraryRelease();
int32_t MovieLibraryRefCount();
// The kit's step over all players, at most once a game frame however many owners ask.
void MovieKitStep();
// The caption lines of the one subtitled movie.
void DrawMovieCaption(int32_t frame, const char* path);
// The path a movie name resolves to ("data/movie/x.sfd" plays "data/mvusm/x.usm"); false (out empty) when
// the result does not fit the path field.
bool ResolveMoviePath(const char* path, char* out, uint32_t capacity);
// Makes the kit read movie files through the engine's file layer (loose files and mounted archives).
void InstallMovieFileSource();
