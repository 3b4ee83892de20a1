// The win cut-in and the frozen screen: when the player wins, declares riichi or deals into a ron, the frame is
// captured and shown still while a short heat action of the protagonist plays over it with a stamped
// picture sliding across.
#pragma once

#include <cstdint>

class CFileTexture;

namespace mng_mahjong {
// The stamped pictures: where they are and how they move. Ready when the three pictures have loaded.
struct MjPictureSet {
    // Starts loading the three pictures.
    MjPictureSet();
    ~MjPictureSet();
    MjPictureSet(const MjPictureSet&) = delete;
    MjPictureSet& operator=(const MjPictureSet&) = delete;
    bool Ready() const;
    CFileTexture* pictures[3] = {};
    int32_t angle = 0;
    float position[4] = {};
    float velocity[4] = {};
    float scale = 1.0f;
    // Slides in from the right (0), left (1), bottom (2) or top (3) of the cut-in layer.
    void Start(int32_t slide);
    // One frozen frame: a turn of at most a quarter, the speed up by a tenth.
    void Step();
    // Draws the pictures into the bound target (the cut-in layer): the first steady, the second one of the
    // other two, shaking and changing size every frame.
    void Draw();
    struct Quad {
        int32_t texture = -1;
        float x = 0.0f, y = 0.0f, z = 0.0f, halfWidth = 0.0f, halfHeight = 0.0f, scale = 1.0f;
        int32_t angle = 0;
    };
    Quad lastQuads[2];
    int32_t draws = 0;
};
}  // namespace mng_mahjong

// The cut-in asked for last (the banner kind and its seat) and how often one was asked for.
struct MjCutInRequest {
    int32_t kind = -1, seat = -1, count = 0;
};
inline MjCutInRequest g_MjCutInRequest;

struct MjFrozenState {
    int32_t cutInKind;
    int32_t frozen;
    int32_t captureRequest;
    int32_t frozenFrameShown;
    // Whether the last frozen frame showed the cut-in layer over the captured frame.
    int32_t layerShown;
    // The heat action the cut-in asked for ("HACT_%d"), 0 none.
    int32_t number;
};
inline MjFrozenState g_MjFrozen;

struct MjCutInRow {
    int32_t number;
    uint32_t mask;
    int32_t category;  // 0 the player wins, 1 riichi, 2 double riichi, 3 the player dealt into a ron
    int32_t slide;
};
constexpr int32_t kMjCutInRows = 16;
extern const MjCutInRow MjCutInTable[kMjCutInRows];
// The heat action of a category for the protagonist's bit, chosen by the shared generator; 0 when none.
int32_t MjPickCutIn(uint32_t protagonistBit, int32_t category, int32_t* slide);

// Asked for by the banners of a self-draw (9), ron (10), riichi (11) and double riichi (12); whether the cut-in
// starts depends on who won and who discarded.
void MjStartWinCutIn(int32_t kind, int32_t seat);

inline bool MjFrozenScreenActive() { return g_MjFrozen.frozen != 0; }
void MjFrozenScreenReset();
// The post-update while frozen: the mode ends when the heat action is over.
void MjFrozenScreenStep();
void MjFrozenScreenDraw();
// The end of every 3-D draw: a requested capture freezes the screen.
void MjFrozenScreenCapture();
void MjCreateRenderTargets();
void MjReleaseRenderTargets();
