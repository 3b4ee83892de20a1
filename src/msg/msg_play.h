// The message player: plays one talk of a message script in the talk window. It loads the script, waits for
// the conversation action, then walks the talk step by step: each step's text is revealed character by
// character while its events run (script instructions, presentation settings, talk events), until its end
// condition or the reader moves on. The phone, radio, sentence and smoking players derive from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/msg/msg_play_script.h"
#include "src/msg/talk_result.h"

class CCCC;
class CSIXAXISListener;
class CFileMsgSnitch;

constexpr uint8_t kMsgNoStep = 255;
constexpr uint8_t kMsgEndStep = 254;
constexpr int32_t kMsgOptionTexts = 32;
constexpr int32_t kMsgTextBytes = 4096;

// Cues of cue sheet 1 the player plays.
constexpr uint32_t kMsgCueAdvance = 0x10020;
constexpr uint32_t kMsgCueSkip = 0x10000;
constexpr uint32_t kMsgCueTypingDefault = 0x1001A;

class CMsgPlay {
public:
    explicit CMsgPlay(uint32_t uid = 0, uint16_t talkIndex = 0);
    virtual ~CMsgPlay();  // slot 26
    CMsgPlay(const CMsgPlay&) = delete;
    CMsgPlay& operator=(const CMsgPlay&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // The two step notices the talk modules send while the state is 4 or 5; the phone player ends its call
    // step on the first. The base player has no use for them.
    virtual void NotifyFirst(int32_t) {}
    virtual void NotifySecond(int32_t) {}

    // ---- the virtual operations, in slot order (update operations return non-zero to be called again)
    virtual int32_t Start();                    // 0
    virtual int32_t LoadScript(int32_t next);   // 1
    virtual int32_t WaitLoaded();               // 2
    virtual int32_t BindTalk(int32_t next);     // 3
    virtual int32_t WaitReady();                // 4
    virtual int32_t FadeIn(int32_t next);       // 5
    virtual int32_t WaitScene();                // 6
    virtual int32_t OpenWindow(int32_t next);   // 7
    virtual int32_t WaitVoice();                // 8
    virtual int32_t BeginStep(int32_t next);    // 9
    virtual int32_t WaitOneFrame();             // 10
    virtual int32_t ApplySpeaker(int32_t next); // 11
    virtual int32_t Play();                     // 12
    virtual void Draw();                        // 13
    virtual int32_t Finish(int32_t next);       // 14
    virtual void PostUpdate() {}                // 15
    virtual void BuildPath(char* out, size_t capacity);  // 16
    virtual int32_t SetUpStep();                // 17
    virtual void SetColour(uint32_t colour) { drawColour = colour; }  // 18
    virtual int32_t NextStep();                 // 19
    virtual int32_t CheckAdvance(int32_t* fast = nullptr);  // 20
    virtual int32_t IsWindowOpen();             // 21
    virtual void ShowWindow(int32_t open, int32_t reset);  // 22
    virtual void ShowPageEndIcon(int32_t on);   // 23
    virtual void OpenChoice();                  // 24
    virtual void RunPendingEvent();             // 25
    virtual void ApplyChoiceResult(int32_t index, const SMsgEntry* choice);  // 27
    virtual void ProposeRelative(int32_t n) { Propose(uint8_t(stepIndex + n)); }  // 28
    virtual int32_t EndModeHook() { return 1; }  // 29

    // Per frame, from the conversation action while this is its current player.
    void Update();
    void DrawFrame();
    // n = 8: the next state. The old state's exit may replace the target.
    void ChangeState(int32_t n);
    void SetSuspended(int32_t value);
    // Shows (1) or hides (0) the message text, as screens that freeze a talk do; the reveal pause and the skip
    // lock start over.
    void SetTextShown(int32_t value) {
        visible = value;
        revealPause = 0.0f;
        skipLock = 0.0f;
    }
    // Hands the held-back events to the conversation action; 1 when any ran.
    int32_t RunQueuedEvents();
    void SetOptionText(int32_t n, const char* text);
    void SetKeepWindow() { keepWindow = 1; }
    void ClearKeepWindow() { keepWindow = 0; }

    // Proposes step s unless one was proposed already (255 proposes nothing).
    void Propose(uint8_t s) {
        if (nextStep == kMsgNoStep && s != kMsgNoStep) nextStep = s;
    }
    // A talk event (kind 3): deferred system events wait for the reader, every other goes to the
    // conversation action's dispatcher.
    void RunTalkEvent(SMsgInstr* event);
    // A presentation setting (kind 2).
    void RunPresentation(SMsgInstr* event);
    // The step's end condition: 0 wait, 1 wait for the reader, 2 advance once the end timer reaches x,
    // 3 advance now.
    int32_t EvaluateEndCondition();

    uint32_t uid = 0;
    uint16_t talkIndex = 0;
    CFileMsgPlay* loader = nullptr;
    SMsgHeader* image = nullptr;
    SMsgTalk* talk = nullptr;
    int32_t active = 1;
    int32_t visible = 1;
    int32_t state = -1;
    int32_t stateFrames = 0;
    int32_t stateCalls = 0;
    int32_t keepWindow = 0;
    int32_t stepIndex = 0;
    float timeScale = 1.0f;
    float speed = 1.0f;
    SMsgStep* currentStep = nullptr;
    char text[kMsgTextBytes] = {};
    char lastChar[8] = {};
    float revealed = 0.0f;
    float total = 0.0f;
    float revealPause = 0.0f;
    float skipLock = 0.0f;
    float endTimer = 0.0f;
    SMsgInstr* endCondition = nullptr;
    float closeDelay = 0.0f;
    uint8_t nextStep = kMsgNoStep;
    const char* namePlate = nullptr;
    const char* pendingName = nullptr;
    uint32_t typingCue = kMsgCueTypingDefault;
    int32_t speakerId = 1;
    int32_t mouthState = 0;
    int32_t emotionEnabled = 1;
    uint8_t textLayout = 255;
    uint8_t windowStyle = 1;
    float lastTypingPos = -2.0f;
    int32_t releaseFlag = 0;
    int32_t resultWait = 1;  // cleared while the all-star result screen is open
    int32_t noSkip = 0;
    float skipCooldown = 0.0f;
    SMsgInstr* eventQueue[16] = {};
    uint8_t resumeStep = 0;
    uint32_t drawColour = 0xFFFFFFFFu;
    uint32_t textColour = 0xFFFFFFFFu;
    uint32_t savedColour = 0xFFFFFFFFu;
    uint32_t speakerColour = 0xFFFFFFFFu;
    int32_t holdFlagsA = 0;
    int32_t holdFlagsB = 0;
    SMsgInstr* pendingChoice = nullptr;
    SMsgInstr* pendingEvent = nullptr;
    char voicePath[256] = {};
    int32_t textDone = 0;
    int32_t autoShown = 0;
    int32_t autoPlay = 0;
    float activeFrames = 0.0f;
    float talkFrames = 0.0f;
    int32_t windowOpened = 0;
    int32_t eventMode = 0;
    int32_t snitchRow = 0;
    CFileMsgSnitch* snitchLoader = nullptr;
    const void* snitchTable = nullptr;
    char optionTexts[kMsgOptionTexts][256] = {};
    // The step's width-changing system events (sub-codes 12 and 13 at position 0).
    int32_t wideStep12 = 0;
    int32_t wideStep13 = 0;
    int32_t typingSounds = 0;  // typing sounds played

protected:
    // Runs one event of the step (kinds 1-3) and marks it done; 1 when no further event may run this frame.
    int32_t RunStepEvent(SMsgInstr* event);
    CSIXAXISListener* m_listener = nullptr;

private:
    struct Row {
        int32_t (CMsgPlay::*update)();
        bool draws;
        int32_t (CMsgPlay::*exit)(int32_t);
    };
    static const Row kRows[7];
    void FirstWindowOpen();
};

// Plays encounter lines from their own files, named by two encounter numbers.
class CMsgPlayEncount : public CMsgPlay {
public:
    CMsgPlayEncount(int32_t numberA, int32_t numberB, uint32_t uid, uint16_t talkIndex);
    void BuildPath(char* out, size_t capacity) override;
    int32_t WaitScene() override;

    int32_t encountA = 0;
    int32_t encountB = 0;
};

// Blocks of the message windows and players, under heap category "MSG".
void* MsgHeapAlloc(size_t size);
void MsgHeapFree(void* block);

// The automatic-play labels of event mode (not yet shown, on, off) as built in; what is drawn comes from the UI
// text table, with these while the table holds none.
inline const char* g_MsgAutoPlayLabels[3] = {"<Action:Button_R3@UI> \xE8\x87\xAA\xE5\x8B\x95\xE5\x86\x8D\xE7\x94\x9F",
                                             "\xE8\x87\xAA\xE5\x8B\x95\xE5\x86\x8D\xE7\x94\x9F\xE4\xB8\xAD",
                                             "\xE8\x87\xAA\xE5\x8B\x95\xE5\x86\x8D\xE7\x94\x9F\xE8\xA7\xA3\xE9\x99\xA4"};
// Label n (0 not yet shown, 1 on, 2 off) of automatic play.
const char* MsgAutoPlayLabel(int32_t n);

// The conversation action (null when it does not exist) and its current player.
CCCC* GetMsgConversation();
CMsgPlay* GetCurrentMsgPlay();

// Executes one script instruction on behalf of a player; nothing without the conversation action.
void RunMsgInstruction(CMsgPlay* player, SMsgInstr* instr);

// Uids whose talks keep letterbox bars.
bool IsLetterboxMsgUid(uint32_t uid);

// The global talk parameters (the talk flags are in talk_result.h).
void SetTalkParamA(int32_t value);
void SetTalkParamB(int32_t value);
int32_t GetTalkParamA();
int32_t GetTalkParamB();

// ---- message text (what a step shows)
// Bytes of the character at p (a CR LF pair is one unit); 0 at the end.
int32_t MsgCharBytes(const char* p, bool shiftJis);
// Copies one character; returns the bytes copied.
int32_t CopyChar(char* out, const char* source);
void CopyChars(char* out, const char* source, int32_t n);
const char* NextChar(const char* p);
// Visible characters: tags count nothing, "<Sign" tags one.
int32_t CountChars(const char* text);
// Just past the first n visible characters of the text (counted as CountChars counts them).
const char* SkipChars(const char* text, int32_t n);
void StripTags(char* out, size_t capacity, const char* source);
void CopyCharsUpTo(char* out, size_t capacity, const char* source, int32_t n);
void RemoveAngleTags(char* out, size_t capacity, const char* source);
const uint32_t* GetTypingCueTable();
// Fills the placeholders of a step's text with the conversation action's parameter texts, moving the
// events behind each placeholder; returns the change in visible length.
int32_t FormatParamText(CMsgPlay* player, char* out, size_t capacity, const char* source, int32_t eventCount,
                        SMsgInstr* events);
int32_t PrepareStepText(CMsgPlay* player, char* out, size_t capacity, const char* source, int32_t eventCount,
                        SMsgInstr* events);
void CopyVisibleText(CMsgPlay* player, char* out, size_t capacity);
void SetSpeaker(CMsgPlay* player, const SMsgInstr* event);
void SetMouth(CMsgPlay* player, int32_t open);
const char* SubstituteSpeakerName(CMsgPlay* player, const char* name);
void DrawTalkText(CMsgPlay* player, const char* name, const char* visibleText, const char* fullText, uint32_t colour,
                  int32_t alpha);
// After the frame's reveal: the typing sound and the mouth.
void UpdateTypingAndMouth(CMsgPlay* player, float revealedBefore);
