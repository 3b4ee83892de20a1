// What survival tag loads and places: the HUD (hunter counter, order timer, order panels, the long game's
// running total), the help picture, the mail file, the bonus items and the chase-music state.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_ranking_board.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CFileMail;
class CSprite;
class CSIXAXISListener;
class reactive_object;

namespace survival_tag {

constexpr int32_t kHudElements = 3;
enum HudElement : int32_t { kElementHunters = 0, kElementPicture = 1, kElementGauge = 2 };
enum HudAnim : int32_t { kAnimEnter = 0, kAnimShown = 1, kAnimHurry = 2, kAnimLeave = 3 };
constexpr int32_t kAmbientEvent = 27;
constexpr int32_t kBonusItems = 7;

// The timer's six digits (minutes, seconds, hundredths; tens first) for a frame count.
void TimerDigits(int32_t frames, int32_t digits[6]);

class CHud {
public:
    CHud() = default;
    ~CHud() { Release(); }
    CHud(const CHud&) = delete;
    CHud& operator=(const CHud&) = delete;

    int32_t Create();
    void Setup();
    int32_t IsReady();
    int32_t IsShown(int32_t i) const;
    // Mode 0: the element plays its leave animation; mode 1: its time is at most its animation's last frame
    // minus one (it has not yet come to its end).
    int32_t IsHidden(int32_t i, int32_t mode) const;
    void Show(int32_t i);
    void Hide(int32_t i, int32_t mode);
    void SetTimer(int32_t frames);
    void ShowTimer();
    void HurryTimer();
    void HideTimer();
    void SetHunterCount(int32_t n);
    void SetGauge(uint32_t value, uint32_t goal);
    int32_t LoadOrderPicture(const char* name);
    void DrawPicture();
    void HideForHelp();
    void Release();
    CSEObj* Element(int32_t i) const { return i >= 0 && i < kHudElements ? elements[i] : nullptr; }
    CSEObj* TimerObject() const;

    CCSEObjAll* hudLayout = nullptr;
    CCSEObjAll* timerLayout = nullptr;
    CSEObj* elements[kHudElements] = {};
    CFileTexture* orderPicture = nullptr;
    CSprite* sprite = nullptr;
    // The long game's running total of cleared orders.
    ::CNetRankingBoard* ranking = nullptr;
    int32_t hudBound = 0;
    int32_t timerBound = 0;
};

class CResourceManager {
public:
    CResourceManager() = default;
    ~CResourceManager() { Release(); }
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    int32_t Initialize();
    int32_t IsReady();
    void createListener();
    void SetChaseMusic(int32_t value);
    void StopAmbientEffect();
    void ResumeAmbientEffect();
    void Release();
    // The help picture's texture handle, -1 until it has loaded.
    int32_t HelpTexture() const;

    CHud* hud = nullptr;
    CFileTexture* helpPicture = nullptr;
    CSIXAXISListener* listener = nullptr;
    CFileMail* mailFile = nullptr;
    reactive_object* bonusItems[kBonusItems] = {};
    int32_t chaseMusic = 0;
    int32_t previousChaseMusic = 0;
};

}  // namespace survival_tag
