// The turning figure of an arena fighter: a display-only fighter built from a row of the arena fighter table,
// placed far in front of the origin and turned by the player's left and right; up and down play its two
// poses. The selection screen keeps one inside it (spin step 2048), the information screens one of their own
// (spin step 1024).
#pragma once

#include <cstddef>
#include <climits>
#include <cstdint>

#include "src/fighter/fighter_spawn_record.h"

class CFileTougijyo;

// The weapon items' name prefix from the item tables; the item name is the prefix and four digits.
inline const char* ArenaWeaponItemPrefix = "";
// The name of weapon item `number`, cut to size (always terminated).
void FormatArenaWeaponItem(char* out, size_t size, int32_t number);
// The weapon item number a fighter kind carries in the preview; 0 none.
int32_t GetArenaPreviewWeapon(int32_t kind);

// The creation record of a preview figure: the kind found by the row's name (kind 1 when none), its model
// and height, the weapon of the seven armed kinds, placed at z -100 (figure B 0.1 nearer).
FighterSpawnRecord BuildArenaPreviewRecord(const CFileTougijyo* table, int32_t row, bool second, bool facing);
// The figure's height above ground: y = -(max(height, 185) / 200).
float ArenaPreviewY(uint32_t height);

// The material value of the hidden-fighter look (the default look has 1): a dark figure.
constexpr float kPreviewHiddenMaterial = 0.0f;
// The composite quad's colour under each of its material values: the default shows the filmed figure as it
// is; the fought look (a fighter fought but never beaten) dims it to a cool grey.
constexpr uint32_t kPreviewCompositeRgb = 0xFFFFFFu;
constexpr uint32_t kPreviewFoughtCompositeRgb = 0x9CA4B4u;

class ArenaFighterPreview {
public:
    explicit ArenaFighterPreview(const CFileTougijyo* table, int32_t spinStep = 1024);
    ~ArenaFighterPreview();
    ArenaFighterPreview(const ArenaFighterPreview&) = delete;
    ArenaFighterPreview& operator=(const ArenaFighterPreview&) = delete;

    // Builds figure A (second false) or B from the row once per preview; nothing while its slot is taken.
    // With testSlotB the slot of B is tested for either figure (the selection screen's tag kinds).
    void Spawn(int32_t row, bool second, bool facing);
    // One frame of turning and posing, once the motion resources are idle: figure A (single view) takes its
    // idle from column 17 of its row; held left / right turn the figure(s) by the spin step, the spin then
    // slows to 64; in the single view fresh up / down presses play the poses of columns 18 / 19. The row is
    // the selection screen's (it passes it on every call); -1 uses rowA. Answers the new spin speed.
    int32_t Update(bool pair, uint32_t held, uint32_t pressed = 0, int32_t row = -1);
    // The motion-set index a table cell names (through the motion manager's motion-set file; -1 when it
    // names none), the column and row chosen as ChooseMotionColumn does; INT32_MAX without a table.
    int32_t FindMotionSet(uint32_t column, int32_t row) const;
    // Whether the motion resources are idle (no motion manager: nothing is loading).
    static bool MotionsIdle();
    // From the owner's draw node: counts the fade, places the figure(s) in front of the preview camera, films
    // into render target 12 and composites it as a quad on the left of the screen. Nothing while the motion
    // resources load or figure A is not a human yet.
    void Draw(bool pair);
    // The composite quad of render target 12 (corners (180, 100) to (415, 592)), fading in over eight frames;
    // the fought look when the figure's state is 1.
    void DrawComposite(int32_t state);
    // Removes both figures and the light.
    void Remove();
    // Lights figure A: a point light 5 in front of its position (no light without a light manager).
    void AddLight(const float position[4]);
    void RemoveLight();
    // The motion-set column for a row: the placeholder row 64 when never fought, three columns on for a veteran.
    void ChooseMotionColumn(uint32_t column, int32_t fighter, uint32_t* outColumn, uint32_t* outRow) const;

    const CFileTougijyo* table = nullptr;
    int32_t spinStep = 1024;
    int32_t fighterA = -1, fighterB = -1;
    int32_t lightId = 0;
    bool hasLight = false;  // the light manager's ids start at 0, so the id alone cannot say "none"
    int32_t fov = 0;
    float nearPlane = 0.0f, farPlane = 0.0f;
    uint8_t spinSign = 0;
    int32_t spinSpeed = 0;
    int32_t rowA = 0, rowB = 0;
    int32_t fadeFrames = 0;
    uint16_t headingA = 0, headingB = 0;  // the figures' headings: the turns given to their motions, summed
    int32_t idleSetA = -1;                // the idle motion set given to figure A (-1 none yet)
    // Figure A's idle set as last looked up, and the row it was looked up for (INT32_MIN none): the name is
    // searched again only for another row or another figure, or while the motion-set file has not answered.
    int32_t idleLookupRow = INT32_MIN, idleLookupSet = -1;
    float yA = 0.0f, yB = 0.0f;           // the figures' height-based y, where the draw places them
    bool testSlotB = false;
    int32_t compositeParam = 0;  // the material parameter of the last composite: 1 the fought look
};
