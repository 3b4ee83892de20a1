// The picture-select screen (action 99): the options of a picture choice as a grid of pictures with their
// texts, the one under the choice's cursor marked. The picture choice window creates it, fills it, waits for
// it to be ready, starts it, passes its cursor and first row on every update, shows and hides it, and
// destroys it with itself. It is ready once every picture it was given has loaded (or failed to: the cell
// then shows its text alone). Once started and while shown it draws the visible rows of the grid from the
// first row on, each cell's picture with its text under it, and a mark behind the cell under the cursor.
// Without a column count the options lie in the two rows the picture choice moves between: the first half,
// then the rest. A picture named without a folder is read from the 2-D data folder.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/menu/item_window_layout.h"

constexpr int32_t kPictureSelectActionId = 99;
constexpr int32_t kPictureSelectEntries = 32;

class CActionPicSel final : public CActionBase {
public:
    // The grid's place on the 1280 x 720 layout: cells of a fixed size, centred across the screen.
    static constexpr int32_t kVisibleRows = 4;
    static constexpr float kCellWidth = 176.0f;
    static constexpr float kCellHeight = 144.0f;
    static constexpr float kGridTop = 120.0f;
    static constexpr float kScreenCentreX = 640.0f;
    static constexpr float kPictureSize = 104.0f;
    static constexpr float kTextOffsetY = 60.0f;  // below the cell's centre
    static constexpr uint32_t kPicturePriority = 0x7D00;
    static constexpr uint32_t kMarkPriority = 0x7D80;  // behind the pictures
    static constexpr uint32_t kMarkColour = 0x80FFD040u;
    static constexpr const char* kPictureFolder = "data/2d/";

    using CActionBase::CActionBase;

    // The texts and pictures of `count` options (at most 32), in a grid of `columns` (0: the two halves). The
    // texts stay the caller's: they must outlive the screen. The pictures start loading.
    void SetEntries(int32_t count, const char* const* texts, const char* const* pictures, int32_t columns);
    bool IsReady() const;
    void Start() {
        m_started = 1;
        m_shown = 1;
    }
    bool IsStarted() const { return m_started != 0; }
    void SetShown(int32_t shown) { m_shown = shown != 0 ? 1 : 0; }
    void SetCursor(int32_t cursor, int32_t firstRow) {
        m_cursor = cursor;
        m_firstRow = firstRow;
    }
    void CreateDrawNode() override;
    void Draw() override;

    struct CellPlace {
        float x, y;  // the cell's centre
    };
    // Where entry i lies with the current first row; false when its row is not visible.
    bool PlaceOf(int32_t i, CellPlace* out) const;

    int32_t m_count = 0;
    const char* m_texts[kPictureSelectEntries] = {};
    const char* m_pictures[kPictureSelectEntries] = {};
    int32_t m_columns = 0;
    int32_t m_started = 0;
    int32_t m_shown = 0;
    int32_t m_cursor = -1;
    int32_t m_firstRow = 0;

private:
    // Entry i's row and column in the grid.
    void GridOf(int32_t i, int32_t* row, int32_t* column) const;
    int32_t RowLength(int32_t row) const;
    CItemWindowPicture m_loaded[kPictureSelectEntries];
    CSprite m_mark;
};
