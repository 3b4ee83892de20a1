// The two 2-D layout players the heat-action manager owns: the prompt (a layout a timeline effect shows,
// optionally over a texture of its own and optionally pausing the game) and the tutorial (the fixed layout
// "pjs_tutorial_btl_ex" with two lines of text and a button glyph, closed by the confirm button). The
// manager names them CActionHActManager::CSEPlayInfo and CActionHActManager::CSETutorial.
#pragma once

#include <cstddef>
#include <cstdint>

class CCSEObjAll;
class CFileTexture;
class CSIXAXISListener;

constexpr const char* kHActTutorialLayout = "pjs_tutorial_btl_ex";
constexpr const char* kHActCommonTexturePrefix = "data/2d/tex_common/";
constexpr uint32_t kHActPromptLoadTexture = 0x1;
constexpr uint32_t kHActPromptPause = 0x2;
constexpr uint32_t kHActPromptOneShot = 0x4;
constexpr uint32_t kHActPromptTimeoutFrames = 3600;
constexpr size_t kHActPromptPathBytes = 260;
constexpr size_t kHActTutorialWrapBytes = 512;
constexpr uint32_t kHActCueTutorialConfirm = 0x10020;

class HActCSEPlayInfo {
public:
    enum State : int32_t { kClosed = 0, kLoading = 1, kLoaded = 2, kPlaying = 3, kHeld = 4, kClosing = 5 };

    HActCSEPlayInfo() = default;
    virtual ~HActCSEPlayInfo();
    // Gives the pause back when this record took it, destroys the layout and the texture loader and clears
    // state, keep and animation.
    virtual void Release();
    HActCSEPlayInfo(const HActCSEPlayInfo&) = delete;
    HActCSEPlayInfo& operator=(const HActCSEPlayInfo&) = delete;

    // Flags: kHActPromptLoadTexture, kHActPromptPause, kHActPromptOneShot. A kept layout is replayed at once.
    void Open(const char* layoutName, int32_t anim, uint32_t flags, const char* texturePath);
    void Show();
    // One frame of the heat action's play state.
    void Update();
    // Takes or gives back the manager's pause and records it; nothing when already so.
    void SetPause(int32_t on);
    bool IsOpen() const { return state != kClosed; }

    // Creates the texture loader for a prompt texture: a path in the common texture folder is looked up in
    // the folder of the current language. False (no loader) when the path does not fit.
    bool LoadPromptTexture(const char* path);

    CCSEObjAll* layout = nullptr;
    CFileTexture* texture = nullptr;
    int32_t state = kClosed;
    uint32_t frames = 0;
    int32_t animation = 0;
    int32_t pauseTaken = 0;
    int32_t keep = 0;
    // The path the last texture loader was created for.
    char texturePath[kHActPromptPathBytes] = {};

protected:
    void SetState(int32_t s) {
        state = s;
        frames = 0;
    }
    void DestroyLayout();
};

class HActCSETutorial : public HActCSEPlayInfo {
public:
    HActCSETutorial() = default;
    ~HActCSETutorial() override;
    // Deletes the listener, then releases as the prompt does.
    void Release() override;

    // Creates the tutorial layout and its listener and keeps the two (caller-owned) texts; takes the pause
    // when neither the manager nor this record holds it. A tutorial still open is released first.
    void RequestTutorial(const char* first, const char* second);
    void Update();
    // Scene pass 22, states 3 and 4: the two texts and the confirm-button glyph.
    void Draw();

    CSIXAXISListener* listener = nullptr;
    const char* firstText = nullptr;
    const char* secondText = nullptr;
};
