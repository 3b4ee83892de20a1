// The karaoke screens: a base that freezes a screen's layout objects while the game is paused, the note
// marks on the lyric lanes (with their judgement flashes and hit sounds), the timing bar that runs along the
// line being sung, the lane backs of the other lanes and the mood indicator of the gauge zone. The song step
// drives them every frame; they keep no timing of their own.
#pragma once

#include <cstdint>

class CSEObj;

namespace mng_karaoke {

// Game-mode bits that mean the game is paused.
constexpr uint32_t kKaraokePauseModeBits = 0x18;

// Lane geometry of the lyric lanes.
constexpr float kKaraokeLaneLength = 921.6f;
constexpr float kKaraokeLaneX = 120.0f;
constexpr float kKaraokeLaneXDuet = 200.0f;
constexpr float kKaraokeLaneTop = 115.2f;
constexpr float kKaraokeLaneRise = 16.0f;
constexpr float kKaraokeRowOffset[4] = {50.0f, 200.0f, 350.0f, 500.0f};

// Note-mark tables.
constexpr int32_t kKaraokeGlyphObject[4] = {11, 12, 13, 14};  // Cross, Circle, Square, Triangle
constexpr int32_t kKaraokeNeutralGlyph = 15;
constexpr int32_t kKaraokeFlashAnim[5] = {-1, 9, 8, 7, 6};  // by grade; grade 0 has none
constexpr uint32_t kKaraokeHitCueA[4] = {0x1db0003, 0x1db000b, 0x1db0006, 0};
constexpr uint32_t kKaraokeHitCueB[4] = {0x1db0004, 0x1db000c, 0x1db0007, 0};
constexpr uint32_t kKaraokeHoldStartCue[4] = {0x1db0005, 0x1db0009, 0x1db0008, 0};
constexpr uint32_t kKaraokeHoldReleaseCue[4] = {0x1db0003, 0x1db000b, 0x1db0006, 0};
constexpr uint32_t kKaraokeNeutralCue = 0x1db0016;
constexpr const char* kKaraokeGlyphName[4] = {"Button_Cross", "Button_Circle", "Button_Square", "Button_Triangle"};
constexpr float kKaraokeGlyphSort = 16384.0f;

// Held: the object's time is frozen. Removing an object holds and hides it; bringing it back clears both.
bool KaraokeIsHeldHidden(const CSEObj* obj);
void KaraokeHoldHide(CSEObj* obj);
void KaraokeShowObj(CSEObj* obj);
// Stops the object from running on while the game is paused.
void KaraokeStopWithPause(CSEObj* obj);
// Starts an animation unless the object already plays it (a draw step that names the animation every frame
// lets it run).
void KaraokePlayAnimOnce(CSEObj* obj, int32_t anim);

class KaraokeCSEBase {
public:
    KaraokeCSEBase() = default;
    virtual ~KaraokeCSEBase() = default;
    KaraokeCSEBase(const KaraokeCSEBase&) = delete;
    KaraokeCSEBase& operator=(const KaraokeCSEBase&) = delete;
    virtual void Hide() = 0;
    virtual void Show() = 0;

    // At the start of a screen's 2-D draw: freezes its objects when the game has just paused, lets them run
    // again when it has just resumed; the hide flags are left alone.
    void PauseHold(CSEObj* const* objects, int32_t count);

    int32_t pauseHeld = 0;
};

class KaraokeCSEButton : public KaraokeCSEBase {
public:
    KaraokeCSEButton(int32_t layout, float x, float y, int32_t kind, int32_t button, float width, int32_t neutral,
                     uint32_t pressCue, uint32_t releaseCue, int32_t part);
    ~KaraokeCSEButton() override;
    void Hide() override;
    void Show() override;
    virtual void PauseWithGame();
    virtual void DrawGlyphs();

    void OnTapJudged(int32_t grade);
    void OnHoldEvent(int32_t grade, int32_t pressStart);
    void OnMashEvent(int32_t grade, int32_t isPress);
    int32_t IsFinished() const;

    float x, y, width;
    int32_t kind, button;
    uint32_t pressCue, releaseCue;
    int32_t loopSound = -1;
    int32_t neutral;
    CSEObj* head = nullptr;
    CSEObj* tail = nullptr;
    CSEObj* glyph = nullptr;
    CSEObj* tailGlyph = nullptr;
    CSEObj* bar = nullptr;
    CSEObj* barEnd = nullptr;
    CSEObj* label = nullptr;
    CSEObj* tailLabel = nullptr;
    int32_t part;

    // The glyph text of a button ("<Action:Button_Circle,Karaoke>"); empty for a button outside 0-3.
    static void GlyphText(int32_t button, char* out, int32_t size);

private:
    CSEObj** Objects() { return &head; }
    void PlayHitCue();
    void FlashOn(CSEObj* obj, int32_t grade);
    void PressGlyphs(int32_t anim, bool restart);
    void StopLoop();
};

class KaraokeCSETimingBar : public KaraokeCSEBase {
public:
    explicit KaraokeCSETimingBar(int32_t layout);
    ~KaraokeCSETimingBar() override;
    void Hide() override;
    void Show() override;
    void SetPosition(float px, float py);
    void SetCursor(float pos);
    void SetFill(float fraction);
    void SetPart(int32_t p);
    void SetDuetIcons(int32_t on);
    void FlashFollower();
    void UpdateFollowers();
    void HideFollowers();
    int32_t IsHidden() const;

    float x = 0.0f, y = 0.0f, cursor = 0.0f;
    CSEObj* barBoth = nullptr;
    CSEObj* barMain = nullptr;
    CSEObj* barPartner = nullptr;
    CSEObj* followBoth = nullptr;
    CSEObj* followMain = nullptr;
    CSEObj* followPartner = nullptr;
    CSEObj* fill = nullptr;
    CSEObj* duetIcons = nullptr;
    int32_t layout;
    int32_t part = 2;
    int32_t duet = 0;
    int32_t hidden = 0;

private:
    CSEObj* BarOf(int32_t p) const;
    CSEObj* FollowerOf(int32_t p) const;
    void PlaceFollowers();
    // The bars' cursor points (node 21) as their last evaluation delivered them: both, main, partner.
    float cursorPoint_[3][2] = {};
};

class KaraokeCSETimingBarBack : public KaraokeCSEBase {
public:
    explicit KaraokeCSETimingBarBack(int32_t layout);
    ~KaraokeCSETimingBarBack() override;
    void Hide() override;
    void Show() override;
    void SetPosition(float px, float py);
    void SetFill(float fraction);
    int32_t IsHidden() const;

    float x = 0.0f, y = 0.0f;
    CSEObj* back = nullptr;
    int32_t layout;
    int32_t hidden = 0;
};

class KaraokeCSEMarker : public KaraokeCSEBase {
public:
    KaraokeCSEMarker(int32_t layout, int32_t variant);
    ~KaraokeCSEMarker() override;
    void Hide() override;
    void Show() override;
    virtual void PauseWithGame();
    void SetZone(int32_t z);

    CSEObj* zones[3] = {};
    int32_t zone = 3;
};

}  // namespace mng_karaoke
