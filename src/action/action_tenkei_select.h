// The revelation select (action 176): a timed choice between three pictures with captions, shown while a
// heat action asks the player a question. It sits idle while free-roam play runs; the heat action's quiz
// starts it, reads the option under the cursor once it is confirmed or the time is up, and resets it.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CSIXAXISListener;

constexpr int32_t kTenkeiSelectActionId = 176;
constexpr int32_t kTenkeiSelectOptions = 3;
constexpr uint32_t kTenkeiSelectLabelBytes = 512;
// States: idle, waiting for the pictures, opening, choosing, decided, finished; 31 requests nothing.
constexpr int32_t kTenkeiSelectIdle = 30;
constexpr int32_t kTenkeiSelectWaiting = 1;
constexpr int32_t kTenkeiSelectOpening = 2;
constexpr int32_t kTenkeiSelectChoosing = 3;
constexpr int32_t kTenkeiSelectDecided = 4;
constexpr int32_t kTenkeiSelectFinished = 5;
constexpr int32_t kTenkeiSelectNoRequest = 31;

class CActionTenkeiSelect final : public CActionBase {
public:
    CActionTenkeiSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTenkeiSelect() override;
    CActionTenkeiSelect(const CActionTenkeiSelect&) = delete;
    CActionTenkeiSelect& operator=(const CActionTenkeiSelect&) = delete;

    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

    void Reset();
    // Starts loading the three option pictures of a picture name (the time of day picks their variant).
    void LoadPictures(const char* name);
    void Start(float frames);
    void SetOptionLabel(uint32_t n, const char* text);
    bool ArePicturesLoaded() const;
    // Option n's picture loaded with a texture (a failed one is drawn absent).
    bool HasPicture(int32_t n) const;
    // The frames left, rounded to the nearest whole number (ties to even).
    float RemainingTime() const;
    const char* OptionLabel(int32_t n) const { return n >= 0 && n < kTenkeiSelectOptions ? optionLabel[n] : ""; }
    CFileTexture* OptionPicture(int32_t n) const { return n >= 0 && n < kTenkeiSelectOptions ? optionPicture[n] : nullptr; }
    CCSEObjAll* Layout() const { return layout; }

    uint32_t built = 0;
    int32_t cursor = 0;
    float duration = 0.0f;
    float elapsed = 0.0f;
    int32_t state = kTenkeiSelectIdle;
    int32_t requestedState = kTenkeiSelectNoRequest;

private:
    void BuildOptions();
    void PlayAll(int32_t anim, uint32_t flags);
    void PlayConfirm();
    void MoveCursor(int32_t n);
    bool IsOnAnim1(int32_t object) const;
    void UpdateTimerGauge();
    void Choose();
    bool Built() const { return (built & 0x80000000u) != 0; }

    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layout = nullptr;
    CSEObj* optionFrame[kTenkeiSelectOptions] = {};
    CFileTexture* optionPicture[kTenkeiSelectOptions] = {};
    bool picturesRequested = false;  // LoadPictures ran since the last reset
    char* optionLabel[kTenkeiSelectOptions] = {};
};

// What the heat action's quiz asks; each acts on the live select and does nothing (answers the default)
// without one: without it the choice is over at once with option 0.
void RevelationSelectReset();
void RevelationSelectLoadPictures(const char* name);
void RevelationSelectStart(float frames);
void RevelationSelectSetOptionLabel(uint32_t n, const char* text);
int32_t RevelationSelectIsFinished();
int32_t RevelationSelectIsOver();
int32_t RevelationSelectGetChoice();
