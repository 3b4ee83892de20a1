// The title's 2-D presentation: the logo and press-start prompt of "pjs_title", and the main menu, its
// sub-menus, captions, heading and help line of "pjs_title_sel". Menu rows are instances of template
// objects placed every frame on the row nodes of the frame object chosen by the number of entries.
#pragma once

#include <cstdint>

#include "src/action/action_title_state.h"

class CCSEObjAll;
class CSEObj;
class CSEPlayState;

constexpr int32_t kTitleMenuCapacity = 10;
constexpr int32_t kTitleSubMenuRows = 4;

// The objects that carry a menu of n entries: the plate and cursor templates, the caption alpha node and
// the frame object whose nodes 1-n are the rows (n = 1 uses node 2).
struct TitleMenuTemplates {
    int32_t plate;
    uint32_t captionAlphaNode;
    int32_t cursor;
};
TitleMenuTemplates TitleMenuTemplatesFor(int32_t n);
int32_t TitleMenuFrameObject(int32_t n);
// The 32-bit key of row r (1-n) of a menu of n entries.
uint32_t TitleMenuRowNode(int32_t n, int32_t r);

class CTitleCse {
public:
    CTitleCse();
    virtual ~CTitleCse();
    CTitleCse(const CTitleCse&) = delete;
    CTitleCse& operator=(const CTitleCse&) = delete;

    void Update();
    void Draw();
    bool IsReady() const { return (m_readiness & kReadyBoth) == kReadyBoth; }

    bool IsPressStartLooping() const;
    int32_t PlayPressStartDecide();
    bool IsPressStartDone() const;
    void StopPressStart();
    void StartLogo();
    void ShowLogoAtOnce();
    void RestartPressStart();

    void BuildMenu(int32_t n, int32_t cursor, int32_t unused);
    void MoveCursor(int32_t i);
    void PlayItemDecide();
    void ClearMenu();
    void AddCaption(const char* text, uint32_t colour);
    void AddSubCaption(const char* text);
    void ClearSubCaptions() { m_subCaptionCount = 0; }
    void OpenMenuFrame();
    void StopMenuFrame();
    void OpenMenuPanels();
    void CloseMenuPanels();
    void OpenMenuPanel();
    void CloseMenuPanel();
    void CreateSubItems(int32_t n);
    void DeleteSubItems();
    void SelectSubItem(int32_t i);
    void PlaySubItemDecide();
    void OpenSubMenu();
    void CloseSubMenu();
    void SetTextureOverrideAll(int32_t value);
    void SetupHelpFont();

    void SetHelpText(const char* text) { m_helpText = text; }
    void SetHeading(const char* text) { m_heading = text; }
    void SetButtonGuide(uint32_t on) { m_buttonGuide = on; }

    // ---- read by the owner and by tests
    CCSEObjAll* GetLogoLayout() const { return m_logo; }
    CCSEObjAll* GetSelectLayout() const { return m_select; }
    int32_t GetPlateCount() const { return m_plateCount; }
    CSEObj* GetPlate(int32_t i) const { return i >= 0 && i < m_plateCount ? m_plates[i] : nullptr; }
    int32_t GetCursorCount() const { return m_cursorCount; }
    CSEObj* GetCursorObj(int32_t i) const { return i >= 0 && i < m_cursorCount ? m_cursors[i] : nullptr; }
    int32_t GetCursor() const { return m_cursor; }
    int32_t GetCaptionCount() const { return m_captionCount; }
    const char* GetCaption(int32_t i) const { return i >= 0 && i < m_captionCount ? m_captions[i].text : nullptr; }
    int32_t GetSubItemCount() const { return m_subItemCount; }
    CSEObj* GetSubItem(int32_t i) const { return i >= 0 && i < m_subItemCount ? m_subItems[i] : nullptr; }
    int32_t GetSubCursor() const { return m_subCursor; }
    int32_t GetSubCaptionCount() const { return m_subCaptionCount; }
    const char* GetSubCaption(int32_t i) const {
        return i >= 0 && i < m_subCaptionCount ? m_subCaptions[i].text : nullptr;
    }
    const char* GetHelpText() const { return m_helpText; }
    const char* GetHeading() const { return m_heading; }
    uint32_t GetButtonGuide() const { return m_buttonGuide; }
    bool IsSlotIdle() const { return m_slot.IsIdle(); }

private:
    static constexpr uint32_t kReadyLogo = 0x80000000u;
    static constexpr uint32_t kReadySelect = 0x40000000u;
    static constexpr uint32_t kReadyBoth = kReadyLogo | kReadySelect;

    struct Caption {
        uint32_t colour;
        const char* text;
    };

    void WaitLayouts();
    void PrepareLayouts();
    void WaitLogoEnd();
    CSEPlayState* SelectObj(int32_t n) const;
    CSEPlayState* LogoObj(int32_t n) const;
    void DeleteObjects(CSEObj** list, int32_t& count);
    CSEObj* MakeInstance(int32_t templateObject, uint32_t priority) const;

    TitleStateSlot<CTitleCse> m_slot;
    CCSEObjAll* m_logo = nullptr;
    CCSEObjAll* m_select = nullptr;
    uint32_t m_readiness = 0;
    CSEObj* m_plates[kTitleMenuCapacity] = {};
    int32_t m_plateCount = 0;
    Caption m_captions[kTitleMenuCapacity] = {};
    int32_t m_captionCount = 0;
    CSEObj* m_cursors[kTitleMenuCapacity] = {};
    int32_t m_cursorCount = 0;
    int32_t m_cursor = 0;
    const char* m_helpText = nullptr;
    uint32_t m_buttonGuide = 0;
    Caption m_subCaptions[kTitleMenuCapacity] = {};
    int32_t m_subCaptionCount = 0;
    CSEObj* m_subItems[kTitleMenuCapacity] = {};
    int32_t m_subItemCount = 0;
    const char* m_heading = nullptr;
    int32_t m_subCursor = 0;
};

// The open and close animations of a play state: open clears the hold bit, shows it, plays animation 0
// and queues 1; close plays 2; both with option 0x40.
void TitleOpenObj(CSEPlayState* s);
void TitleCloseObj(CSEPlayState* s);
// Clears the hold bit, shows the state and plays an animation with the options.
void TitlePlayObj(CSEPlayState* s, int32_t anim, uint32_t options);
// The evaluated screen position of a node of a play state (false when it has none), and the alpha byte of
// its evaluated state (0 when it has none).
bool TitleNodePosition(CSEPlayState* s, uint32_t node, float* at);
uint32_t TitleNodeAlpha(CSEPlayState* s, uint32_t node);
