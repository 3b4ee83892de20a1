// The arena's two record screens, opened from message scripts: the fighter information screen (action 132)
// over the 50 singles fighters and the tag-team information screen (action 133) over the 20 tag pairs. Each
// shows a grid of faces with the selected entry's name and record, and a detail page with the turning
// figure(s); backing out of the grid closes the screen after 31 frames.
#pragma once

#include <cstdint>
#include <string>

#include "src/action/action_base.h"
#include "src/colosseum/arena_preview.h"
#include "src/scene/draw_node.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CFileTougijyo;
class CFileTougijyoTag;
class CSIXAXISListener;

constexpr int32_t kColosseumHumanInfoActionId = 132;
constexpr int32_t kColosseumTagInfoActionId = 133;
constexpr int32_t kArenaInfoClosingFrames = 30;

// The grid's direction bits: 28 up, 29 down, 30 left, 31 right.
constexpr uint32_t kArenaGridUp = 0x10000000u, kArenaGridDown = 0x20000000u, kArenaGridLeft = 0x40000000u,
                   kArenaGridRight = 0x80000000u;

// One move of a grid cursor over `count` entries in rows of `columns`: left and right wrap inside the row,
// up and down move a row and wrap over the entries. Only the first direction that fires (left, right, up,
// down) is taken.
int32_t MoveArenaGridCursor(int32_t selection, int32_t columns, int32_t count, uint32_t fired);

// A record line of string table 14 (row 1, column 71-73) filled with "match", "win" and "lose" (each "%4d",
// capped at `cap`) and "ratio" ("%3d") when given (ratio < 0 leaves it out).
std::string FormatArenaRecordLine(int32_t column, int32_t matches, int32_t wins, int32_t losses, int32_t ratio, int32_t cap);

// The two shared sprite colours of the shader set that the grids give fought-but-unbeaten (first) and
// never-fought (second) faces; the shader set does not keep them yet, so both stay the default white.
inline uint32_t ArenaFaceStateColours[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};

struct ArenaInfoInput {
    uint32_t fired = 0;   // directions that fired this frame (press or repeat)
    uint32_t held = 0;    // directions held (the figure turns)
    uint32_t pressed = 0; // directions pressed this frame (the figure's poses)
    bool confirm = false;
    bool cancel = false;
};

class CArenaInfoScreen;

// The information screens' preview nodes, sorted after the plain node: on the detail page they draw the
// turning figure(s), the plain node draws the page.
class CDrawColosseumHumanInfoMannequin final : public CDrawBase {
public:
    static constexpr int32_t kSortKey = 3;
    CDrawColosseumHumanInfoMannequin(CArenaInfoScreen* owner, uint32_t passMask);
    void Draw() override;

private:
    CArenaInfoScreen* m_screen = nullptr;
};

class CDrawColosseumTagInfoMannequin final : public CDrawBase {
public:
    static constexpr int32_t kSortKey = 3;
    CDrawColosseumTagInfoMannequin(CArenaInfoScreen* owner, uint32_t passMask);
    void Draw() override;

private:
    CArenaInfoScreen* m_screen = nullptr;
};

// What the two screens share: the listener, the layout, the face atlas, the singles table, the pages, the
// selection, the new badges and the preview.
class CArenaInfoScreen : public CActionBase {
public:
    enum Page : int32_t { kLoading = 0, kGrid = 1, kDetail = 2, kClosing = 3 };

    CArenaInfoScreen(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CArenaInfoScreen() override;
    int32_t GetKind() override { return 2; }  // pause blocked
    void Update() override;
    void CreateDrawNode() override;

    void Step(const ArenaInfoInput& in);
    // The preview node's draw: the figure(s) of the detail page.
    void DrawPreview();

    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layout = nullptr;
    CFileTexture* faces = nullptr;
    CFileTougijyo* singleTable = nullptr;
    int32_t page = kLoading;
    int32_t selection = 0;
    int32_t closingFrames = 0;
    int32_t layoutBuilt = 0;
    ArenaFighterPreview* preview = nullptr;
    uint32_t lastCue = 0;

protected:
    virtual int32_t Columns() const = 0;
    virtual int32_t Count() const = 0;
    virtual bool TablesReady() const = 0;
    virtual bool BuildLayout() = 0;
    virtual void MouseGrid() = 0;
    virtual void PlaceCursor() = 0;
    virtual void LeaveGrid() = 0;
    virtual void OpenDetail() = 0;
    virtual void CloseDetail() = 0;
    virtual int32_t SelectionState() const = 0;
    virtual bool PairPreview() const = 0;
    // The cursor object, restarted at frame 10 on every move.
    virtual CSEObj* CursorObject() const = 0;
    virtual void CreatePreviewNode() = 0;

    void Cue(uint32_t cue);
    void Hide(CSEObj* o);
    void Leave(CSEObj* o);
    void DrawFace(int32_t id, bool tagRule, const float* at, float size, int32_t state) const;
    void DeletePreview();
};

class CActionColosseumHumanInfo final : public CArenaInfoScreen {
public:
    CActionColosseumHumanInfo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionColosseumHumanInfo() override;
    void Draw() override;

    static constexpr int32_t kFighters = 50;
    static constexpr int32_t kKinds = 13;
    CSEObj* objects[25] = {};
    CSEObj* badges[kFighters] = {};
    CSEObj* emblems[kKinds] = {};
    float cursorPositions[kFighters][2] = {};
    float badgePositions[kFighters][2] = {};
    float emblemPositions[kKinds][2] = {};
    float bigFacePosition[2] = {};

protected:
    int32_t Columns() const override { return 10; }
    int32_t Count() const override { return kFighters; }
    bool TablesReady() const override;
    bool BuildLayout() override;
    void MouseGrid() override;
    void PlaceCursor() override;
    void LeaveGrid() override;
    void OpenDetail() override;
    void CloseDetail() override;
    int32_t SelectionState() const override;
    bool PairPreview() const override { return false; }
    CSEObj* CursorObject() const override { return objects[23]; }
    void CreatePreviewNode() override;
};

class CActionColosseumTagInfo final : public CArenaInfoScreen {
public:
    CActionColosseumTagInfo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionColosseumTagInfo() override;
    void Draw() override;

    static constexpr int32_t kPairs = 20;
    CFileTougijyoTag* tagTable = nullptr;
    CSEObj* objects[26] = {};
    CSEObj* badges[kPairs] = {};
    float facePositions[kPairs][2][2] = {};
    float badgePositions[kPairs][2] = {};
    float bigFacePositions[2][2] = {};
    float detailFacePositions[2][2] = {};

    // The badge of a pair shows while it has tag wins and its seen bit is clear.
    static bool PairBadgeShown(int32_t pair);

protected:
    int32_t Columns() const override { return 5; }
    int32_t Count() const override { return kPairs; }
    bool TablesReady() const override;
    bool BuildLayout() override;
    void MouseGrid() override;
    void PlaceCursor() override;
    void LeaveGrid() override;
    void OpenDetail() override;
    void CloseDetail() override;
    int32_t SelectionState() const override;
    bool PairPreview() const override { return true; }
    CSEObj* CursorObject() const override { return objects[25]; }
    void CreatePreviewNode() override;
};
