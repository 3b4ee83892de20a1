// Popups: short texts shown on the field without stopping play. The balloon (CMsgPopup) stands at a screen
// anchor near its speaker with a tail pointing at them; the notice (CMsgPopupNotice) is the same window at
// a fixed screen row. The conversation action keeps sixteen slots of them and creates, updates, draws and
// removes them; a popup counts ticks of 1/30 second.
#pragma once

#include <cstddef>
#include <cstdint>

class ISpriteWindow;
struct SMsgInstr;

using PopupClosedCallback = void (*)(void* user);

struct PopupRequest {
    int32_t kind = 1;             // 0 balloon, 1 notice
    const char* text = "";        // textCount zero-terminated texts, one after the other
    int32_t textCount = 1;
    float duration = 2.0f;        // one text: its seconds; several: seconds per byte of each, plus 2
    float appearTime = 0.6f;      // seconds of the growing, moving-in animation
    float closeTime = 1.0f;       // seconds of the quiet wait after the fade-out
    SMsgInstr* events = nullptr;  // the step events of the texts
    int32_t eventCount = 0;
    float scale = 1.0f;
    int32_t speakerId = -1;       // talk id of the speaking person, -1 none
    float maxDistance = 0.0f;     // above 0: the popup ends once the speaker is farther from the player
    uint8_t windowStyle = 0;      // 0-4
    uint8_t styleExtra = 0;
    uint8_t fontSize = 24;
    uint8_t tailFlag = 0;
    PopupClosedCallback onClosed = nullptr;
    void* userData = nullptr;
    uint16_t priority = 0;        // 0 means 0xF000
};

constexpr int32_t kPopupTextBytes = 1024;
constexpr int32_t kPopupFadeTicks = 30;
constexpr int32_t kPopupNoAnchor = 255;
constexpr int32_t kPopupNoticeRows = 16;
constexpr uint32_t kPopupTailColour = 0xD0000000u;

class CMsgPopup {
public:
    explicit CMsgPopup(const PopupRequest& request);
    virtual ~CMsgPopup();       // 0
    virtual void Update();      // 1
    virtual void Draw();        // 2
    CMsgPopup(const CMsgPopup&) = delete;
    CMsgPopup& operator=(const CMsgPopup&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Starts the fade-out unless it runs already, and switches the speaker's talk emotion off.
    void StartClosing();
    bool IsNotice() const { return request.kind == 1; }
    // True once the close wait has run out (the conversation action then removes the popup).
    bool IsFinished() const { return finished != 0; }
    // The tick step of one update: 0.5 per frame at 60 frames a second, 1.0 at 30.
    static float TickStep();

    PopupRequest request;
    int32_t textIndex = 0;
    char textBuffer[kPopupTextBytes] = {};
    const char* currentText = textBuffer;
    float textClock = 0.0f;
    float textTicks = 0.0f;
    int32_t endingFlag = 0;
    float endingClock = 0.0f;
    int32_t closingFlag = 0;
    float closingClock = 0.0f;
    int32_t holdFlag = 0;
    int32_t age = 0;
    int32_t emotionState = 0;
    int32_t finished = 0;
    float alpha = 1.0f;       // the conversation action's fade toward 0 while a talk runs
    float baseAlpha = 1.0f;
    int32_t anchorIndex = kPopupNoAnchor;
    float startPoint[2] = {};
    float endPoint[2] = {};
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    float windowSize[2] = {};
    float cornerSize = 32.0f;
    ISpriteWindow* window = nullptr;
    int32_t hasTail = 0;
    // What the last draw put on the screen (window rectangle and alpha, tail corners, in the layout), for
    // whoever checks it.
    float drawnRect[4] = {};
    float drawnAlpha = 0.0f;
    float drawnTail[6] = {};
    int32_t tailDrawn = 0;

protected:
    void BeginText(int32_t n);
    void RunTextEvents(int32_t n);
    void ReleaseWindow();
    void SetEmotion(int32_t on);
    void DrawTail(float windowX, float windowY, float width, float height, float windowAlpha, float popupAlpha);
    // The speaker's head point on the 1280 x 720 layout (false without a speaker entity); depth is its
    // distance in front of the camera plane (0 or less behind the camera), for the tail.
    bool SpeakerScreenPoint(float* out, float* depth) const;
};

class CMsgPopupNotice : public CMsgPopup {
public:
    explicit CMsgPopupNotice(const PopupRequest& request);
    void Update() override;
    void Draw() override;

    int32_t rowIndex = 0;
    float rowPosition[2] = {};
};

// Copies the texts of a request into a 1,024-byte buffer, each followed by its zero byte; word-wraps them
// at `wrapWidth` (0 none) with the font at `fontSize`. Returns the number of whole texts that fit.
int32_t CopyPopupTexts(char* out, size_t capacity, const char* texts, int32_t count, int32_t wrapWidth,
                       int32_t fontSize);

// Shows a line of text over an entity when the conversation action exists, no message is open and a talk
// may start; 1 when shown.
int32_t ShowMsgPopup(const char* text, uint32_t entityId, int32_t messageOpen);
