// Sprite windows: the popup frame (a fill and a frame part), the cursor frame, the list window of up to 15
// text items with its decision blink, and the list of up to 20 moving text balloons. Positions are the
// windows' centres on the 1280 x 720 layout page.
#pragma once

#include <cstdint>

#include "src/cse/sprite.h"

// A window part and the popup window share this interface; the virtual operations in slot order.
class ISpriteWindow {
public:
    virtual ~ISpriteWindow() = default;
    virtual void SetStyle(int32_t style) = 0;
    virtual void SetSize(float width, float height) = 0;
    virtual void SetPosition(float x, float y, uint32_t priority) = 0;
    virtual void SetAlpha(float alpha) = 0;
    virtual void SetColor(uint32_t argb) = 0;
    virtual void Draw() = 0;
};

// One part of a popup window: the fill (part 0) or the frame (part 1) of the window's rectangle.
class CSpriteWindowPart : public ISpriteWindow {
public:
    explicit CSpriteWindowPart(int32_t part) : m_part(part) {}
    void SetStyle(int32_t style) override { m_style = style; }
    void SetSize(float width, float height) override {
        m_width = width;
        m_height = height;
    }
    void SetPosition(float x, float y, uint32_t priority) override {
        m_x = x;
        m_y = y;
        m_priority = priority;
    }
    void SetAlpha(float alpha) override;
    void SetColor(uint32_t argb) override { m_colour = argb; }
    void Draw() override;
    void SetCornerSize(float size) { m_corner = size; }

    int32_t m_part;
    int32_t m_style = 0;
    float m_x = 0.0f, m_y = 0.0f, m_width = 0.0f, m_height = 0.0f, m_corner = 8.0f;
    uint32_t m_priority = 0x7000;
    float m_alpha = 1.0f;
    uint32_t m_colour = 0xFFFFFFFFu;
};

// A popup frame: a fill behind a frame. Styles (0, 1) and 5 are used.
class CSprPopupWindow : public ISpriteWindow {
public:
    CSprPopupWindow(int32_t style = 0, int32_t variant = 1);
    ~CSprPopupWindow() override = default;
    void SetStyle(int32_t style) override;
    // The same as SetStyle, under the name some owners use.
    void SetKind(int32_t kind) { SetStyle(kind); }
    void SetSize(float width, float height) override;
    void SetPosition(float x, float y, uint32_t priority) override;
    void SetAlpha(float alpha) override;
    void SetColor(uint32_t argb) override;
    void Draw() override;
    void SetCornerSize(float size);

    int32_t m_variant;
    CSpriteWindowPart m_fill{0};
    CSpriteWindowPart m_frame{1};
};

// A cursor frame around a rectangle (kind 1 used); the cursor flag makes it pulse and owners may clear it.
class CSpriteCursor : public CSprite {
public:
    explicit CSpriteCursor(int32_t kind = 1);
    void Draw() override;

    int32_t m_kind;
    int32_t m_cursorFlag = 1;
    uint32_t m_frames = 0;
};

// A list window of up to 15 text items with a cursor and a decision blink.
class CSpriteSelectWindow {
public:
    static constexpr int32_t kItems = 15;
    static constexpr int32_t kTextBytes = 128;
    static constexpr int32_t kDefaultTextPriority = 0x5000;

    CSpriteSelectWindow();
    virtual ~CSpriteSelectWindow() = default;

    void SetPosition(float x, float y) {
        m_x = x;
        m_y = y;
    }
    void SetSize(float width, float height) {
        m_width = width;
        m_height = height;
    }
    void SetItem(int32_t index, float x, float y, int32_t colourIndex, const char* text, int32_t id = -1);
    void ClearItem(int32_t index);
    // The colour one item is printed in while the cursor is elsewhere (0: the window's other-item colour);
    // SetItem clears it.
    void SetItemColour(int32_t index, uint32_t argb) {
        if (index >= 0 && index < kItems) m_items[index].colour = argb;
    }
    // The cursor's item, -1 none.
    void SetCursor(int32_t index);
    void SetWindowPriority(uint16_t priority) { m_windowPriority = priority; }
    void SetCursorPriority(uint16_t priority) { m_cursorPriority = priority; }
    void SetTitle(const char* text);
    // The window's rectangle: left, top, width, height.
    void GetScreenRect(float* out) const;
    void StartBlink(int32_t frames) { m_blink = frames > 0 ? frames : 0; }
    bool IsBlinking() const { return m_blink > 0; }
    // One frame: counts the blink down, places frame and cursor on the selected item, draws the items.
    void DrawBlink(int32_t flag = 0);
    void Refresh() {}

    struct Item {
        bool used = false;
        float x = 0.0f, y = 0.0f;
        int32_t colourIndex = 0;
        int32_t id = -1;
        uint32_t colour = 0;
        char text[kTextBytes] = {};
    };

    int32_t m_kind = 0;
    float m_x = 640.0f, m_y = 360.0f, m_width = 300.0f, m_height = 80.0f;
    Item m_items[kItems];
    int32_t m_cursor = -1;
    int32_t m_selected = -1;
    uint16_t m_windowPriority = 0x7000;
    uint16_t m_cursorPriority = 0x6000;
    int32_t m_textPriority = kDefaultTextPriority;  // given to the font
    uint32_t m_selectedColour = 0;  // 0: the item's palette colour
    uint32_t m_otherColour = 0;
    char m_title[kTextBytes] = {};
    int32_t m_blink = 0;
    CSprPopupWindow m_window;
    CSpriteCursor m_cursorSprite;
};

// Up to 20 text balloons, each moving from a start to an end point, holding, then gone; one shared popup
// frame, drawn at priority 0x7000, text measured at font size 26.
class CSprPopupTextList {
public:
    static constexpr int32_t kEntries = 20;
    static constexpr int32_t kTextBytes = 128;
    static constexpr uint16_t kPriority = 0x7000;
    static constexpr int32_t kTextSize = 26;
    static constexpr int32_t kTailFrames = 10;

    CSprPopupTextList() = default;
    ~CSprPopupTextList() { Release(); }
    CSprPopupTextList(const CSprPopupTextList&) = delete;
    CSprPopupTextList& operator=(const CSprPopupTextList&) = delete;

    void Init(int32_t style);
    void Release();
    // Takes the first free entry (nothing when none): moves (end - start) / frames a frame, lives
    // moveFrames + 10 + holdFrames frames.
    void Add(float startX, float startY, float endX, float endY, const char* text, uint32_t colour, int32_t moveFrames,
             int32_t holdFrames);
    // The same with another argument order; answers the entry, or 20 when all are busy.
    int32_t AddMoving(float startX, float startY, float endX, float endY, const char* text, int32_t moveFrames,
                      int32_t holdFrames, uint32_t colour);
    void Update();
    void Draw();
    void FadeIn(int32_t frames);
    void FadeOut(int32_t frames);
    int32_t IsActive(int32_t slot) const;

    struct Entry {
        bool active = false;
        float x = 0.0f, y = 0.0f, endX = 0.0f, endY = 0.0f, stepX = 0.0f, stepY = 0.0f;
        int32_t moveFrames = 0, lifeFrames = 0, age = 0;
        uint32_t colour = 0xFFFFFFFFu;
        char text[kTextBytes] = {};
    };
    Entry m_entries[kEntries];
    CSprPopupWindow* m_frame = nullptr;
    float m_opacity = 1.0f;
    float m_fadeStep = 0.0f;  // opacity per frame
};
