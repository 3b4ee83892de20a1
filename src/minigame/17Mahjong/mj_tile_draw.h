// The tile and stick display: one array of display slots (0-135 the tiles by id, 136-271 their highlight
// copies, 272-275 the seats' riichi sticks). Slots do not move by themselves: they are shown, hidden or
// moved to a pose over a number of frames, and the slot owner task carries that out once a frame.
#pragma once

#include <cstdint>

constexpr int32_t kMjDisplaySlots = 276, kMjHighlightSlotBase = 136, kMjStickSlotBase = 272;
constexpr int32_t kMjFaces = 38, kMjInvalidFace = 34, kMjRedFaceBase = 35;
constexpr int32_t kMjFaceTextureCount = kMjFaces * 2;  // a diffuse and a normal texture per face

// A pose: position, the three 16-bit angles (a about x, b about y, `angle` about the vertical), scale and
// colour (alpha, r, g, b).
struct MjSlotPose {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t a = 0, b = 0, angle = 0;
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    float alpha = 1.0f, r = 1.0f, g = 1.0f, bl = 1.0f;
};

// Slot states.
enum MjSlotState : uint8_t {
    kMjSlotIdle = 0, kMjSlotShow = 1, kMjSlotHide = 2, kMjSlotLinear = 3, kMjSlotEaseOut = 4, kMjSlotEaseIn = 5,
    kMjSlotDelayed = 6,
};
// Pose flags: bits 0-1 = 2 translucent, 0x8 unlit, 0x10/0x20 leave a trail (period in bits 8-15, lifetime
// in bits 16-23).
constexpr uint32_t kMjPoseTranslucent = 0x2, kMjPoseUnlit = 0x8, kMjPoseTrail = 0x30;

// The current pose is the slot's own fields (x, y, z, angle...); the move runs from `start` to `end`.
struct MjDisplaySlot : MjSlotPose {
    uint8_t state = 0, nextState = 0, visible = 0, moving = 0;
    uint32_t poseFlags = 0;
    MjSlotPose start, end;
    int32_t elapsed = 0, duration = 0;
    float inverse = 0.0f;
    int32_t delay = 0;
};
inline MjDisplaySlot g_MjDisplaySlots[kMjDisplaySlots];
// The layout each seat was last laid out in (-1 none), and how often.
inline int32_t g_MjSeatLayout[4] = {-1, -1, -1, -1};
inline int32_t g_MjSeatLayouts[4] = {};
// Which positions of the player's row show their tile turned half round (bit i for position i), as the
// hand-opening shuffle left them.
inline uint32_t g_MjHalfTurnedRow = 0;

inline bool MjSlotValid(int32_t slot) { return slot >= 0 && slot < kMjDisplaySlots; }
// Puts the slot at a position facing `angle`; a shown slot is visible at once, a hidden one goes at the next
// update.
void MjPlaceSlot(int32_t slot, float x, float y, float z, int32_t angle, bool visible);
// Shown at once where it lies, or at the given pose.
void MjShowSlot(int32_t slot);
void MjShowSlot(int32_t slot, const MjSlotPose& pose, uint32_t flags);
// Hidden at the next update (the slot is still drawn until then).
void MjHideSlot(int32_t slot);
// Whether the slot is shown once its pending request has been carried out.
bool MjSlotVisible(int32_t slot);
// Whether the slot is drawn this frame.
bool MjSlotDrawn(int32_t slot);
void MjHideAll();
void MjTileSlotsReset();
// The player's pad answers a table event (a short shake).
void MjVibrate();
// A move from the current pose to `pose` over `frames` frames: mode 3 linear, 4 ease-out, 5 ease-in; the
// delayed form waits `delay` frames first.
void MjMoveSlot(int32_t slot, const MjSlotPose& pose, uint32_t flags, int32_t frames, int32_t mode);
void MjMoveSlotDelayed(int32_t slot, const MjSlotPose& pose, uint32_t flags, int32_t frames, int32_t mode, int32_t delay);
// 1 from the start of a move until it has ended.
uint8_t MjSlotMoving(int32_t slot);
// Current pose := start + (end - start) x t, angles the short way round the 16-bit circle.
void MjSlotInterpolate(int32_t slot, float t);
// The motion update of every slot, once a frame.
void MjSlotsUpdate();
// The move fraction of a mode after `elapsed` of `duration` frames.
float MjMoveFraction(int32_t mode, int32_t elapsed, int32_t duration);
// The face a tile shows: 34 for an id past the tiles; with `following` the kind after the tile's (as the
// dora follows its indicator); a red five's own face while the red-five rule is on.
int32_t MjFaceOf(int32_t tile, bool following);

// The hand layout records the layout a seat was last laid out in; the rows' poses come with the seat tables.
// Layout 1 raises the hand tile at index `step` (none when negative) and, in a chi or kan option choice,
// the other tiles of the option under the cursor.
void MjLayoutSeat(int32_t seat, int32_t mode, int32_t frames, int32_t step);
// The newest hand tile comes to the end of the row, (count - 1 + 0.5, 1.5, 1 or 0) row steps out for how 0-3;
// how 2 and 3 move it there over 6 frames.
void MjPlaceDrawnTile(int32_t tile, int32_t seat, int32_t how);
inline void MjSetHalfTurnedRow(uint32_t bits) { g_MjHalfTurnedRow = bits; }

// The river pose of discard n of a seat at table position `position` (the riichi tile of its row lies
// sideways), before the thrown tile's small random offset.
MjSlotPose MjRiverPose(int32_t position, const int32_t* river, int32_t count, int32_t n);
// Moves the newest discard of the seat from above the river into its river pose over `frames` frames.
void MjThrowDiscard(int32_t seat, int32_t tile, int32_t frames);

// What the draw passes need of a slot: its pose, the model (tile or stick), the face it shows and the world
// matrix (row vectors, translation in the last row).
class CMesh;
struct MjDrawRecord {
    uint32_t poseFlags = 0;
    MjSlotPose pose;
    CMesh* model = nullptr;
    int32_t face = -1;  // -1 for a stick
    float matrix[16] = {};
    uint8_t translucent = 0, lit = 1, ready = 0;
};
// The drawing's constant table scale.
constexpr float kMjTableScale = 68.0f;
// Fills the record's model, face and matrix for a slot (or a tile number past 271: a stick).
void MjSlotMatrix(int32_t slot, bool following, MjDrawRecord* record, float tableScale);
// The planar projection of points onto `plane` (a, b, c, d: ax + by + cz + d = 0) along the light direction.
void MjShadowMatrix(const float (&plane)[4], const float (&light)[4], float (&out)[16]);
// The sub-passes of the tiles' opaque draw, in order.
enum MjTileSubPass : int32_t {
    kMjPassShadowOpaque = 0, kMjPassShadowTranslucent = 1, kMjPassOpaque = 2, kMjPassDepth = 3, kMjPassTranslucent = 4,
};
// Whether a record is drawn in a sub-pass.
bool MjTileInPass(const MjDrawRecord& record, int32_t pass);
// A fading copy a moving slot leaves behind: it turns translucent and fades over its lifetime.
struct MjTrailTask {
    MjDrawRecord record;
    int32_t slot;
    int32_t age;
    int32_t lifetime;
    float fadeStep;
    float startAlpha;
};
// Starts a trail under `parent` (the slot owner task) from a slot's current pose; null without a parent.
MjTrailTask* MjStartTrail(void* parent, const MjDrawRecord& record, int32_t slot, int32_t lifetime);
// A trail's frame: it ages, turns translucent and fades, and ends when its lifetime is up; its draw in the
// opaque pass (its opaque, depth and translucent sub-passes).
void MjTrailUpdate(void* trail);
void MjTrailDraw(void* trail);
// The trails made so far (for the owner's own bookkeeping and the tests).
inline int32_t g_MjTrailsStarted = 0;
// The ambient colour (ARGB) the last lit tile was drawn under.
inline uint32_t g_MjTileAmbient = 0;
// The opaque-pass draw of the slot owner task: shadows, opaque tiles, their depth, then translucent ones.
void MjTilePass();
// Told of every tile-model draw of the passes just before it is made (the record and its world matrix);
// none by default.
using MjTileDrawSeen = void (*)(const MjDrawRecord& record, const float* world);
inline MjTileDrawSeen g_MjTileDrawSeen = nullptr;

// The tile renderer's face textures: for each of the 38 faces a copy of the tile model's texture list with
// the model's own placeholder face (diffuse and normal) swapped for the face's pair from the table's texture
// pack. Built once the model and the pack are in, dropped with the visit.
void MjTileDrawInit();
void MjTileDrawRelease();
// Looks the face textures up by the face keys in table order (38 faces x 2: diffuse, then normal) and writes
// what `find` answers for each key into out (-1 where it holds none).
using MjFindTexture = int32_t (*)(const void* context, const uint8_t* key);
void MjLookUpFaceTextures(MjFindTexture find, const void* context, int32_t (&out)[kMjFaceTextureCount]);
// Fills `out` (count entries) with the model's texture list for a face: the entries whose key is the
// placeholder's take the face's texture from `faceTextures` (the looked-up table; kept where it is -1).
// Answers how many entries were swapped.
int32_t MjFaceTextureList(int32_t face, const uint8_t (*keys)[32], const uint32_t* handles, uint32_t count,
                          const int32_t (&faceTextures)[kMjFaceTextureCount], uint32_t* out);
// The face lists in use (null before the set-up or past the faces).
const uint32_t* MjFaceTextures(int32_t face);
// The slot owner task under the root: it carries out the slots' requests and moves once a frame.
void MjTileSlotsCreate(void* rootPayload);

// Draws one tile model in screen space (pixels, y down) at (x, y): screen size from `screen` (width, height)
// or the current render target; a tile id of 136 or more shows the back of a tile. Turned by `angle` about
// the view axis, `size` 1 the table's own size. The caller's view, projection and world come back afterwards.
void MjDrawTileOnScreen(const float* screen, int32_t tile, float x, float y, bool following, int32_t angle, float size);
// The screen-space tiles drawn so far and the record of the last one.
inline int32_t g_MjScreenTiles = 0;
inline MjDrawRecord g_MjLastScreenTile;
