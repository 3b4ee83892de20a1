// The chicken race screen: a ladder of ten rungs per contestant showing the rising scale, the roulette that
// reveals the answer, the marks of an exact or a bust climb and the answer number zoomed in large.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

class CCSEObjAll;
class CSEObj;

namespace mng_quelbo {

// Sizes the Rungs array in CLadder, so a valid rung index runs from 0 to 9.
constexpr int32_t kChickenRungs = 10;
// Both text buffers in CRung have this size. FormatRung takes bare pointers, so a caller has to
// pass two buffers of at least this many bytes.
constexpr int32_t kChickenTextBytes = 128;
constexpr const char* kChickenProject = "q2_quiz_chikin";

// The screen and each ladder own a separate step machine, so a ladder can be in the middle of its
// own steps while the screen runs its intro, roulette or zoom.
class CChicken2D : public CQuelbo2DBase {
public:
    class CLadder;

    // State holds one of five exclusive values, while the one-byte flags below it are stored apart
    // from it, so changing one does not change the other.
    struct CRung {
        int32_t Index = 0;
        // Points back to the ladder whose array holds this rung, so a bitwise copy of a rung would
        // still refer to the first ladder.
        CLadder* Ladder = nullptr;
        CSEObj* Object = nullptr;
        int32_t State = 0;  // 0 idle, 1 lit, 2 correct and exact, 3 correct, 4 over the answer
        float X = 0.0f, Y = 0.0f;
        char DigitText[kChickenTextBytes] = {};
        char Label[kChickenTextBytes] = {};
        uint8_t TextAlpha = 0;
        uint8_t Shown = 0, Lit = 0, Revealed = 0;
        uint8_t BlinkUnison = 0, BlinkStaggered = 0;
    };

    class CLadder {
    public:
        CLadder(CChicken2D* screen, int32_t slot);
        ~CLadder();
        // Copying is ruled out because the rungs carry pointers to their ladder, which a copy
        // would leave aimed at the source.
        CLadder(const CLadder&) = delete;
        CLadder& operator=(const CLadder&) = delete;
        void Open();
        void Close();
        void Reveal();
        void StepOpponentClimb();
        void StepDown();

        CChicken2D* Screen;
        CStepMachine<CLadder> Machine;
        CRung Rungs[kChickenRungs];
        int32_t Climbed = 0;
        // Starts at -1, outside the range 0 to 9, so it matches no rung until one is set. Test it
        // before using it as an index.
        int32_t CorrectRung = -1;
        uint8_t IsOpen = 0;
    };

    // One object can be given a digit or the decimal point, so both kinds fit in the same
    // character array.
    class CAnswerNumber2D : public CQuelboGear {
    public:
        CAnswerNumber2D(int32_t slot);
        ~CAnswerNumber2D() override;
        CAnswerNumber2D(const CAnswerNumber2D&) = delete;
        CAnswerNumber2D& operator=(const CAnswerNumber2D&) = delete;
        void Open() override;
        void Close() override;
        void SetDigit(int32_t digit);
        void SetPoint();
        void Place();
        CSEObj* Object = nullptr;
        float X = 0.0f, Y = 0.0f, ScaleX = 1.0f, ScaleY = 1.0f, Width = 52.0f, Height = 64.0f;
    };

    class CAnswer2D : public CQuelboGear {
    public:
        explicit CAnswer2D(int32_t slot);
        ~CAnswer2D() override;
        CAnswer2D(const CAnswer2D&) = delete;
        CAnswer2D& operator=(const CAnswer2D&) = delete;
        void SetNumber(int32_t value, int32_t decimals);
        void Layout();
        void SetAlpha(float alpha);
        // Ten pointers, null at first, bound the length of a number, and a decimal point takes an
        // entry like a digit does.
        CAnswerNumber2D* Chars[10] = {};
        int32_t Count = 0;
        float CentreX = 512.0f, CentreY = 240.0f;
        float ScaleX = 1.0f, ScaleY = 1.0f;
        float Total = 0.0f;
    };

    explicit CChicken2D(int32_t twoPlayer);
    ~CChicken2D() override;
    CChicken2D(const CChicken2D&) = delete;
    CChicken2D& operator=(const CChicken2D&) = delete;

    bool IsReady() override;
    void SetPrefix(const char* text);
    void SetSuffix(const char* text);
    void SetCorrectRung(int32_t rung);
    void SetRange(int32_t base, int32_t step, int32_t decimals);
    void Open();
    void StepUp(int32_t contestant);
    void ShowDecided(int32_t contestant);
    void BlinkExactClimb(int32_t contestant);
    void BlinkWinningClimb(int32_t contestant);
    void ShowExact(int32_t contestant);
    void ShowBonus(int32_t contestant, int32_t points);
    void HideBonus(int32_t contestant);
    void ShowBust(int32_t contestant);
    void PrepareReveal();
    void SetClimbed(int32_t count);
    void ShowOpponentClimb();
    void BeginReveal();
    bool IsRevealed() const { return Revealed != 0; }
    void Close();
    void Update();
    void Draw();

    // These four share the form of a step, with no argument and no result. StepUp differs, since
    // it takes a contestant.
    void StepIntro();
    void StepRouletteTick();
    void StepRouletteStop();
    void StepZoom();

    CSEObj* Obj(int32_t i) const;
    // The label and the digit text of rung `rung` for a value (bounded to 128 bytes each).
    void FormatRung(int32_t value, char* label, char* digitText) const;

    CStepMachine<CChicken2D> Machine;
    CCSEObjAll* LayoutAll = nullptr;
    // This array and the other two-element ones below have one entry per contestant, so an index
    // is 0 or 1.
    CSEObj* ExactMarks[2] = {};
    CSEObj* BustMarks[2] = {};
    CSEObj* BonusNumbers[2] = {};
    CSEObj* AnswerPanels[2] = {};
    CSEObj* OwnedPanel = nullptr;
    CLadder* Ladders[2] = {};
    int32_t BaseValue = 0, StepValue = 0;
    int32_t DigitCount = 0;
    int32_t Decimals = 0;
    // Each ladder has a field of the same name. They are separate storage, so a change here does
    // not reach the ladders unless it is passed on.
    int32_t CorrectRung = -1;
    CAnswer2D* Answer = nullptr;
    // Scale and opacity both start at zero, so the number has no visible size until they are
    // raised.
    float AnswerScale = 0.0f;
    float AnswerAlpha = 0.0f;
    const char* Prefix = nullptr;
    const char* Suffix = nullptr;
    int32_t RouletteCount = 0;
    int32_t RouletteMinimum = 20;
    // The starting value has all bits set rather than being zero, so a test against zero does not
    // detect the initial state.
    uint32_t RouletteSound = 0xFFFFFFFFu;
    float IntroAlpha = 0.0f;
    uint8_t IsOpen = 0;
    uint8_t TwoPlayer = 0;
    uint8_t Revealed = 0;
    uint8_t AnswerShown = 0;
    uint8_t BonusShown[2] = {};
};

}  // namespace mng_quelbo
