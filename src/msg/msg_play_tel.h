// The phone and radio players (two sides, each with its own window, name and colour, and a caller picture;
// a phone call can ring before it is answered), the sentence player (one text handed over by the caller,
// optionally followed by a choice) and the smoking player (the current objective while the smoking scene
// plays).
#pragma once

#include <cstdint>

#include "src/msg/msg_play.h"

class CFileTexture;

class CFileBase;

constexpr int32_t kCallerPictureNames = 58;
constexpr int32_t kCallerPictureOff = 57;
constexpr int32_t kCallerPictureSlots = 16;
constexpr int32_t kKeptTextBytes = 1024;
constexpr uint32_t kRingCue = 0x3000B;
constexpr uint32_t kRingToneCue = 0x30002;
constexpr float kRingRepeatFrames = 180.0f;
constexpr float kRingStepLimit = 900.0f;
// The second window's commands of the talk window.
constexpr int32_t kSecondWindowOpen = 8;
constexpr int32_t kSecondWindowClose = 9;
constexpr int32_t kSecondPageEndOn = 10;
constexpr int32_t kSecondPageEndOff = 11;

// The caller pictures' names (entry 57 "off").
extern const char* const CallerPictureNames[kCallerPictureNames];

class CMsgPlayTelBase : public CMsgPlay {
public:
    CMsgPlayTelBase(uint32_t uid, uint16_t talkIndex, const uint8_t* callPayload);
    ~CMsgPlayTelBase() override;

    int32_t ApplySpeaker(int32_t next) override;
    void Draw() override;
    int32_t SetUpStep() override;
    void SetColour(uint32_t colour) override;
    int32_t NextStep() override;
    int32_t IsWindowOpen() override;
    void ShowWindow(int32_t open, int32_t reset) override;
    void ShowPageEndIcon(int32_t on) override;
    int32_t EndModeHook() override;
    void PostUpdate() override;
    void NotifyFirst(int32_t event) override;
    void NotifySecond(int32_t event) override;

    virtual void StopRing();                 // 30
    virtual void OnPhoneTaken();             // 31
    virtual void OnPhoneStowed() {}          // 32
    virtual void StartRingCue() {}

    // Points the window's picture at the caller picture of that id, loading it once (ids 58 and up load
    // nothing; at most 16 pictures a call).
    void LoadCallerPicture(int32_t id);
    // Points the talk window's portrait at loaded picture `index`.
    void ShowCallerPicture(int32_t index);
    bool IsConnected() const { return twoWindows != 0 && callEnded == 0; }
    bool IsRingStep() const { return endCondition != nullptr && endCondition->a == 11; }

    uint32_t callInfo = 0;
    uint16_t pictureId = 0;
    uint8_t startSide = 0;
    uint8_t callMode = 0;
    char keptText[kKeptTextBytes] = {};
    const char* rightName = nullptr;
    const char* leftName = nullptr;
    int32_t rightColour = -1;
    int32_t leftColour = -1;
    int32_t side = 0;
    int32_t pendingSide = -1;
    int32_t leftOpened = 0;
    int32_t rightOpened = 0;
    int32_t rightWindowOpen = 0;
    int32_t ringStarted = 0;
    int32_t ringOver = 0;
    int32_t twoWindows = 0;
    int32_t callEnded = 0;
    int32_t ringSteps = 0;
    float stepFrames = 0.0f;
    struct Picture {
        uint32_t id;
        CFileTexture* loader;
    };
    int32_t pictureCount = 0;
    Picture pictures[kCallerPictureSlots] = {};
    int32_t shownPicture = -1;
    // What the connected-stage draw showed in each window (text and alpha), for whoever checks it.
    const char* drawnLeft = nullptr;
    const char* drawnRight = nullptr;
    int32_t drawnLeftAlpha = 0;
    int32_t drawnRightAlpha = 0;
};

class CMsgPlayTel : public CMsgPlayTelBase {
public:
    CMsgPlayTel(uint32_t uid, uint16_t talkIndex, const uint8_t* callPayload);
    ~CMsgPlayTel() override;
    void PostUpdate() override;
    void StopRing() override;
    void OnPhoneTaken() override;
    void StartRingCue() override;
    // System event 11: the phone rings now.
    void StartRinging();

    uint32_t ringHandle = 0xFFFFFFFFu;
    float ringTime = 0.0f;
    int32_t ringLineActive = 0;
    int32_t ringPlays = 0;
};

class CMsgPlayRadio : public CMsgPlayTelBase {
public:
    using CMsgPlayTelBase::CMsgPlayTelBase;
    void OnPhoneTaken() override;
};

// What the sentence player shows: the text (0 shows it whole at once), the choices and where the chosen
// index goes.
struct SentenceRequest {
    const char* text = nullptr;
    int32_t revealFlag = 0;
    uint32_t choiceCount = 0;
    const char* const* choiceTexts = nullptr;
    int32_t* result = nullptr;
};

// An in-memory script image of one message, one talk, one step and at most two events, read by the base
// exactly as a loaded file.
struct MsgOneStepImage {
    SMsgHeader header;
    SMsgEntry entry;
    SMsgTalk talk;
    SMsgStep step;
    SMsgInstr events[2];
    // Builds it over the text with the events given; the text must lie in the same object as the image (its
    // offsets are self-relative 32-bit values).
    void Build(const char* text, uint16_t length, const SMsgInstr* source, int32_t count);
};

class CMsgPlaySentence : public CMsgPlay {
public:
    explicit CMsgPlaySentence(const SentenceRequest& request);
    int32_t LoadScript(int32_t next) override;
    int32_t WaitLoaded() override;
    int32_t BindTalk(int32_t next) override;
    int32_t SetUpStep() override;
    int32_t CheckAdvance(int32_t* fast = nullptr) override;
    void ShowPageEndIcon(int32_t on) override;
    void OpenChoice() override;
    void ApplyChoiceResult(int32_t index, const SMsgEntry* choice) override;

    SentenceRequest request;
    MsgOneStepImage memory = {};
    // The text is copied beside the image: a self-relative offset reaches only within the object.
    char textCopy[kMsgTextBytes] = {};
    int32_t built = 0;
};

// The objective text the smoking player shows: part 1 of the current objective of the explanation file, null
// without the file or a text. The player asks through the source pointer (tests put their own in).
const char* CurrentObjectiveText();
inline const char* (*g_ObjectiveTextSource)() = CurrentObjectiveText;

class CMsgPlaySmoking : public CMsgPlay {
public:
    CMsgPlaySmoking();
    int32_t LoadScript(int32_t next) override;
    int32_t WaitLoaded() override;
    int32_t BindTalk(int32_t next) override;
    int32_t CheckAdvance(int32_t* fast = nullptr) override;
    int32_t EndModeHook() override;
    using CMsgPlay::Finish;
    virtual void CloseText();   // 30
    virtual void Finish();      // 31

    MsgOneStepImage memory = {};
    char buffer[256] = {};
    int32_t textClosed = 0;
    int32_t textFinished = 0;
    int32_t built = 0;
};

// The sentence player's choice callback: the index goes to the current player's apply-choice operation.
void OnSentenceChoice(int32_t index, int32_t timedOut, void* user);
