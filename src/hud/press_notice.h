// The prompts and notices of the HUD: the action-button prompt (action 67), the press-button notice
// (action 72) with its ten display slots, the guide arrow (action 165) and the first-person cursor
// (action 207). Prompts draw the button glyph of the active input device.
#pragma once

#include <cstdint>

#include "src/hud/hud_layouts.h"
#include <vector>

#include "src/cse/cse_reload_base.h"
#include "src/cse/sprite.h"

class CCSEObjAll;
class CSEObj;

constexpr int32_t kButtonActionId = 67;
constexpr int32_t kPressActionId = 72;
constexpr int32_t kArrowActionId = 165;
constexpr int32_t kFirstPersonCursorActionId = 207;

// ---- the action-button prompt

constexpr int32_t kButtonRecordCount = 17;
constexpr float kButtonRecordSize = 5.0f;
// The objects a reset returns to their first frame: the first eight, and four more.
constexpr int32_t kButtonResetObjects = 12;

// The guide texts of the button prompts by guide-text number; a number without a text here prints nothing
// beside its button's glyph.
constexpr int32_t kGuideTextBack = 15;
constexpr int32_t kGuideTextDecide = 22;
constexpr int32_t kGuideTextRemove = 38;
constexpr int32_t kGuideTextEquip = 59;
constexpr int32_t kGuideTextArrange = 60;
constexpr int32_t kGuideTextSelect = 61;
// The guide text of a number, null when it has none.
const char* GetButtonGuideText(int32_t number);

// One prompt of the frame's commands: the button (the command word) and the guide-text number it shows.
struct ButtonPrompt {
    int32_t button;
    int32_t text;
};

struct ButtonRecord {
    int32_t words[6] = {};
    float width = kButtonRecordSize;
    float height = kButtonRecordSize;
};

class CActionButton final : public CActionBase {
public:
    CActionButton(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionButton() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }

    // The prompt's kind and parameter (the button); kind 0 hides it.
    void ShowActionButton(int32_t kind, int32_t parameter);
    // Clears the layout parts and the 17 button records; one operation, two names.
    void Reset();
    void ResetHudLayout() { Reset(); }
    // Hides the prompt and drops this frame's commands.
    void Stop();
    int32_t GetKind() const { return m_kind; }
    int32_t GetParameter() const { return m_parameter; }
    CCSEObjAll* GetLayout() const { return m_layout; }
    const ButtonRecord& Record(int32_t n) const { return m_records[n]; }
    // The prompts of the frame, in button order: word n of a submitted command is the guide-text number of
    // button n (a later command's word for the same button wins).
    const std::vector<ButtonPrompt>& FramePrompts() const { return m_framePrompts; }
    // The handler of the frame's submitted commands (called once the frame's 2-D draws have run): shows
    // the prompt row (layout object 1) with each button's glyph and guide text, or hides the row when the
    // frame has none.
    void ShowCommands(const std::vector<SpriteCommandRecord>& commands);

    static CActionButton* Live() { return s_live; }

private:
    static void HandleCommands(const std::vector<SpriteCommandRecord>& commands);
    CCSEObjAll* m_layout = nullptr;
    int32_t m_kind = 0;
    int32_t m_parameter = 0;
    ButtonRecord m_records[kButtonRecordCount];
    std::vector<ButtonPrompt> m_framePrompts;
    static inline CActionButton* s_live = nullptr;
};

void ShowActionButton(int32_t kind, int32_t parameter);
void ResetHudLayout();

// ---- the press-button notice

constexpr int32_t kPressSlotCount = 10;
constexpr int32_t kPressShowPrompt = 7;   // shows the prompt of a button
constexpr int32_t kPressRemovePrompt = 9; // hides the current button prompt

struct PressNoticeRequest {
    int32_t kind;
    float value;
    int32_t button;
};

struct PressSlot {
    bool open = false;
    int32_t kind = 0;
    float value = 0.0f;
    int32_t button = 0;
    int32_t frames = 0;  // shown for this many frames
};

class CActionPress final : public CActionBase {
public:
    CActionPress(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionPress() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }

    void AddRequest(int32_t kind, float value, int32_t button) { m_requests.push_back({kind, value, button}); }
    // Clears the ten display slots and stops their layouts.
    void ClearSlots();
    // The frame's requests go to the display slots (the update's first step).
    void TakeRequests();
    const std::vector<PressNoticeRequest>& PendingRequests() const { return m_requests; }
    const PressSlot& Slot(int32_t n) const { return m_slots[n]; }
    int32_t OpenSlotCount() const;

    static CActionPress* Live() { return s_live; }

private:
    void Apply(const PressNoticeRequest& r);
    void StartSlot(int32_t index);
    void HideSlot(int32_t index);
    CCSEObjAll* m_layout = nullptr;
    std::vector<PressNoticeRequest> m_requests;
    PressSlot m_slots[kPressSlotCount];
    static inline CActionPress* s_live = nullptr;
};

// Appends a request to the press-button notice; nothing without it.
void AddPressRequest(int32_t kind, float value, int32_t button);
// Clears the notice's ten display slots and stops their layouts.
void ClearPressSlots();

// ---- the guide arrow

struct ArrowRequest {
    int32_t kind = 0;
    float position[3] = {};
    float strength = 1.0f;
    float scale = 1.0f;
    bool strong = false;
    // A talk indicator of kind 3 carries a number (a story counter) beside its arrow.
    int32_t value = 0;
    uint32_t frame = 0;  // the frame it was asked in
};

// The arrow kind the weapons and props lying near a fighter are shown with.
constexpr int32_t kGuideArrowKind = 2;

class CActionArrow final : public CActionBase {
public:
    CActionArrow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionArrow() override;
    // Drops what an earlier frame asked for and no draw took, and clears the once-a-frame flags. Requests
    // made earlier in this frame (by actions that update before this one) stay for the frame's draw.
    void Update() override;
    // Each of the frame's arrows over its point on the screen, once a frame (nothing without a camera); the
    // requests are used up.
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }
    // A guide arrow of a kind this frame (kind 2: position, strong-style flag, scale 1.0).
    void ShowArrow(int32_t kind, const float* position, bool strong, float scale);
    const std::vector<ArrowRequest>& FrameRequests() const { return m_requests; }
    bool DrawnThisFrame() const { return m_drawn; }
    void MarkDrawn() { m_drawn = true; }
    // The talk trigger has handed over this frame's talk indicators.
    bool TalkServedThisFrame() const { return m_talkServed; }
    void MarkTalkServed() { m_talkServed = true; }
    // The weapons' guide arrows were asked for this frame (once for all fighters together).
    bool GuideArrowsShownThisFrame() const { return m_guideShown; }
    void MarkGuideArrowsShown() { m_guideShown = true; }

    static CActionArrow* Live() { return s_live; }

private:
    std::vector<ArrowRequest> m_requests;
    bool m_drawn = false;
    bool m_talkServed = false;
    bool m_guideShown = false;
    static inline CActionArrow* s_live = nullptr;
};

// A talk indicator over a person (strength 0-1, and the number a kind-3 indicator carries) through the
// arrow; nothing without it.
void ShowTalkIndicator(int32_t kind, const float* personPosition, float strength, int32_t value = 0);

// ---- the first-person cursor

class CActionFirstPersonCursor final : public CActionCseReloadBase {
public:
    CActionFirstPersonCursor(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFirstPersonCursor() override;
    void Update() override;
    // Restarts the layout's objects on animation 0.
    void Show();
    // Plays animation 2.
    void Hide();
    void Close();
    bool IsShown() const { return m_shown; }
    CCSEObjAll* GetLayout() const { return m_layout; }

private:
    void Apply();
    CCSEObjAll* m_layout = nullptr;
    bool m_shown = false;
    bool m_dirty = false;
};
