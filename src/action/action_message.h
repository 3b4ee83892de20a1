// The talk window (id 75): the one resident frame in which conversations, phone calls, shop dialogue,
// choices and minigame prompts appear. It animates the "pjs_window_talk" layout: the window frame in one of
// six styles, the speaker's name plate, the phone panel with a caller portrait and five "next" arrows, each
// with a button glyph; it draws no message text itself. Users steer it with numbered commands, hold it open
// with reference counts, and ask it where text, name and second line go; each such query also loads the
// shared font's draw state from the matching text node, so that the caller can print at once. While it is
// open the pause menu is refused.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

class CCSEObjAll;
class CSEObj;
class CSprite;
class CFileTexture;

constexpr int32_t kMessageActionId = 75;

// Talk-window commands (CActionMessage::Control).
enum eMessageCommand : int32_t {
    eMessageOpen = 0,           // open count + 1
    eMessageClose = 1,          // open count - 1
    eMessageNamePlateOn = 2,    // name count + 1
    eMessageNameCountDown = 3,  // name count - 1
    eMessagePageEndOn = 4,      // the arrow of the current style appears
    eMessagePageEndOff = 5,     // the arrow of the current style goes
    eMessageReset = 6,          // both counts 0; every frame but the current style's stops at once
    eMessageNamePlateOff = 7,   // name count 0
    eMessagePhoneOn = 8,        // phone count + 1
    eMessagePhoneOff = 9,       // phone count - 1
    eMessagePhoneArrowOn = 10,
    eMessagePhoneArrowOff = 11,
    eMessageHide = 12,          // argument 1 hides the window, 0 shows it
    eMessageCommandCount = 13,
};

constexpr int32_t kMessageObjects = 7;
constexpr int32_t kMessageArrows = 5;
constexpr uint16_t kMessageTextPriority = 0xB000;
constexpr uint16_t kMessageFramePriority = 0xC000;
constexpr float kMessageWideTextWidth = 20480.0f;
constexpr float kMessageNarrowTextWidth = 12288.0f;

class CActionMessage final : public CActionCseReloadBase {
public:
    CActionMessage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMessage() override;

    // 2 (pause refused) while open, else no opinion.
    int32_t GetKind() override;
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    // Sets the texture override of every layout object and of the five arrows.
    void ReloadCse(int32_t texture) override;

    // Runs a command; only command 12 reads the argument; commands above 12 do nothing.
    void Control(int32_t command, int32_t argument = 0);

    int32_t IsOpen() const { return openCount > 0 ? 1 : 0; }
    int32_t IsClosed() const { return openCount <= 0 ? 1 : 0; }
    // Someone holds the window open.
    int32_t IsBusy() const { return IsOpen(); }
    int32_t IsPhonePanelOpen() const { return phoneCount > 0 ? 1 : 0; }
    bool IsArrowShown() const;

    // Text areas of the current style: x and y are the node's screen position (left alone before the window
    // is built), width the line width, ratio the text opacity (0 while the frame opens or is gone).
    void GetTextArea(float* x, float* y, float* width, float* ratio);
    void GetSubTextArea(float* x, float* y, float* width, float* ratio);
    void GetNameArea(float* x, float* y, float* width, float* ratio);
    uint16_t GetTextPriority() const { return priorityOverride != 0 ? uint16_t(priorityOverride) : kMessageTextPriority; }

    // Font set-ups: the font's draw state from the node, in the colour with the node's alpha; 0 (font left
    // alone) before the window is built.
    int32_t SetupFontAt(int32_t object, uint32_t node, uint32_t colour);
    int32_t SetupTextFont(uint32_t colour);
    int32_t SetupNameFont(uint32_t colour);
    int32_t SetupStatusFont(uint32_t colour) { return SetupFontAt(1, 5, colour); }
    int32_t SetupSubTextFont(uint32_t colour) { return SetupFontAt(0, 12, colour); }
    int32_t SetupPhoneCaptionFont(uint32_t colour) { return SetupFontAt(2, 7, colour); }
    int32_t SetupPhoneNameFont(uint32_t colour) { return SetupFontAt(2, 8, colour); }

    // The phone caller's portrait: the slot that holds the phone player's texture loader. The phone player
    // clears it before it frees the loader, so the window never reads a freed loader.
    void SetPortrait(CFileTexture** slot) { portrait = slot; }
    void ClearPortrait() { portrait = nullptr; }
    // Stops the arrow of the style being left, then takes the new style: 0-5 (a style from message data
    // outside 0-5 is taken as 0).
    void SetStyle(int32_t newStyle);
    int32_t GetStyle() const { return style; }
    // Stops every object and arrow; counts and style back to 0 (phone count and hide request stay).
    void Reset();

    // Object index of the frame of a style (-1: style 5 has none).
    static int32_t FrameObjectOfStyle(int32_t style);

    CCSEObjAll* layout = nullptr;
    CSEObj* arrows[kMessageArrows] = {};
    CSprite* glyphs[kMessageArrows] = {};
    int32_t style = 0;
    int32_t built = 0;
    int16_t openCount = 0;
    int16_t nameCount = 0;
    int16_t phoneCount = 0;
    int32_t callerHidden = 0;
    int32_t priorityOverride = 0;
    CFileTexture** portrait = nullptr;

    // The choice arrow the talk's choices show beside the window; the shop windows clear it.
    int32_t m_choiceArrow = 0;
    // How often each command was run (for the users' own tests of what they asked).
    int32_t m_commandCounts[eMessageCommandCount] = {};

private:
    CSEObj* Obj(int32_t n) const;
    void Build();
    void OpenArrow(int32_t arrow);
    void CloseArrow(int32_t arrow);
    void HideArrow(int32_t arrow, int32_t hidden);
    void StopArrow(int32_t arrow);
    void StopObj(int32_t n);
    void HideObj(int32_t n, int32_t hidden);
    void PlaceArrow(int32_t object, uint32_t node, int32_t arrow);
    void DrawArrow(int32_t object, uint32_t node, int32_t arrow);
    void ShowStyleArrow();
    void TakeStyleArrow();
    void HideWindow(int32_t hidden);
    void Area(int32_t object, uint32_t node, float wide, float* x, float* y, float* width, float* ratio);
    void TextNode(int32_t* object, uint32_t* node) const;
    void NameNode(int32_t* object, uint32_t* node) const;
};

// True when the talk window exists, is open and the frame of its style plays its steady animation (id 1).
bool IsTalkWindowSteady();
