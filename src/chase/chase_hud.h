// The chase HUD: the 2-D layout "pjs_chase" with the run timer, two captions, a panel of captions, the
// player's badge and up to 29 other badges on a vertical track, each with a value gauge, and the show and
// hide requests of the layout's parts. Requests are bit sets; a request made before the layout is set up
// waits for the first Update after it.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;

constexpr const char* kChaseHudLayout = "pjs_chase";
constexpr int32_t kChaseHudObjects = 14;
constexpr int32_t kChaseHudBadges = 30;
constexpr float kChaseHudTrackLength = 296.0f;
constexpr float kChaseHudBarSwitch = 197.33334f;  // two thirds of the track
constexpr float kChaseHudTextPriority = 61440.0f;

// Request bits.
constexpr uint32_t kChaseHudTimer = 0x001;
constexpr uint32_t kChaseHudGaugePanel = 0x002;
constexpr uint32_t kChaseHudTrack = 0x004;
constexpr uint32_t kChaseHudBadgesBit = 0x008;
constexpr uint32_t kChaseHudDamage = 0x010;
constexpr uint32_t kChaseHudTimerAlt = 0x020;
constexpr uint32_t kChaseHudSign = 0x040;
constexpr uint32_t kChaseHudWeaponHint = 0x080;
constexpr uint32_t kChaseHudPanel = 0x100;

class ChaseHud {
public:
    struct Badge {
        int32_t inUse = 0;
        int32_t shown = 0;
        CSEObj* main = nullptr;
        CSEObj* sub = nullptr;
        // What was last posted to the badge (the layout shows it only while the badge plays its run
        // animation).
        float value = 0.0f;
        int32_t side = 0;
        int32_t mode = 0;  // the display mode the walker chips send with their values
    };

    ChaseHud() = default;
    ~ChaseHud() { Destroy(); }
    ChaseHud(const ChaseHud&) = delete;
    ChaseHud& operator=(const ChaseHud&) = delete;

    // Creates the layout; false when it could not be created.
    bool Create();
    // Polls the layout's set-up; the first time it completes, takes the objects and makes the badges.
    void Setup();
    bool IsReady() const {
        const_cast<ChaseHud*>(this)->Setup();
        return setUp != 0;
    }
    // The frame's step: the pending show requests, then the pending hides, then the player badge follows
    // the track.
    void Update();
    void RequestShow(uint32_t bits, bool now);
    void RequestHide(uint32_t bits, bool now);
    // Pending hides of the bits are dropped (and count as settled); the previous hide-request word.
    uint32_t CancelHide(uint32_t bits);
    void ShowAll();
    void HideAll(bool now);

    int32_t AllocMarker();
    bool FreeMarker(int32_t n);
    void ShowMarker(int32_t n);
    void HideMarker(int32_t n);
    bool IsBadgeShown(int32_t n) const { return Valid(n) && badges[n].shown != 0; }
    // Places badge n at share t of the track.
    void SetBadgePosition(float t, int32_t n);
    // The value of the player's badge (player) or badge n: its run animation's speed and the value node of
    // a side (0 node 1, 1 node 2).
    void SetMarkerLevel(int32_t n, float value, bool player, int32_t side);
    void SetBadgeMode(int32_t n, int32_t mode) {
        if (Valid(n)) badges[n].mode = mode;
    }
    void ShowDamageFlash();
    CSEObj* PlacePlayerBadge();
    // The timer digits: minutes (not wrapped at 60), seconds and hundredths of a frame count.
    void SetTime(uint32_t frames);
    void ShowTime(bool on);
    void SetCaption(int32_t i, const char* text) {
        if (i == 0 || i == 1) captions[i] = text;
    }
    void DrawCaptions();
    void DrawPanel();
    bool IsObjectActive(int32_t n) const;
    bool IsGaugePanelShown() const;
    // The position of the gauge anchor node (right: node 8, else node 7 of the gauge panel).
    void GetGaugeAnchor(bool right, float* out) const;
    void ToggleHeatSign();
    void Destroy();

    CSEObj* GetObject(int32_t n) const { return n >= 0 && n < kChaseHudObjects ? objects[n] : nullptr; }
    CCSEObjAll* GetLayout() const { return layout; }
    uint32_t GetShowRequests() const { return showRequests; }
    uint32_t GetHideRequests() const { return hideRequests; }
    uint32_t GetSettled() const { return settled; }
    int32_t GetPlayerObject() const { return playerObject; }
    int32_t GetTemplateObject() const { return templateObject; }
    bool GetBarFlag() const { return barFlag; }

    // The chase mode (2 escape) chooses the player badge and the badge template; set before set-up.
    int32_t chaseMode = 0;
    Badge badges[kChaseHudBadges];
    float playerValue = 0.0f;
    int32_t playerSide = 0;
    int32_t valuePosts = 0;

private:
    static bool Valid(int32_t n) { return n >= 0 && n < kChaseHudBadges; }
    void ProcessShows();
    void ProcessHides();
    void Show(uint32_t bit);
    void Hide(uint32_t bit);
    void PutValueNodeAtEnd(CSEObj* o, uint32_t node);

    CCSEObjAll* layout = nullptr;
    CSEObj* objects[kChaseHudObjects] = {};
    uint32_t showRequests = 0;
    uint32_t hideRequests = 0;
    uint32_t settled = 0;
    int32_t setUp = 0;
    const char* captions[2] = {nullptr, nullptr};
    int32_t playerObject = 2;
    int32_t templateObject = 3;
    uint32_t playerNodes[2] = {};
    uint32_t templateNodes[2] = {};
    bool barFlag = false;
};
