// The roulette 2-D objects: the bet bar with its countdown digits, the bet frame with the total bet and the
// chips held, the last stake, the history of the last eight numbers, the banners and the result numbers, each
// an object of one of the table's two layout projects. The tasks show, hide and feed them; the manager moves
// the counters, places the history and draws the texts every frame.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_screens.h"

class CSEObj;

namespace mng_roulette {

constexpr int32_t kRouletteHistoryEntries = 8;
constexpr int32_t kRouletteDoubleZero = 37;
// The fastest the bet frame's counters roll, per frame, and the frames a roll takes.
constexpr int32_t kBetFrameMaxStep = 500;
constexpr int32_t kBetFrameRollFrames = 60;

class CRouletteCSEManager {
public:
    using Scene = mng_billiard::CBilliardCSEScene;

    // The common moves of the objects: open (animation 0, shown), close (animation 2), restart; each holds
    // its animation while the game is paused.
    class CRouletteScreen : public Scene {
    public:
        CRouletteScreen(int32_t layout, int32_t index);
        void Open();
        void Close();
        void RestartHeld();
        // A node's pattern fixed to a digit, or its forced-hidden bit.
        void Digit(uint32_t node, int32_t digit);
        void ShowNode(uint32_t node, bool shown);
        // Prints the text from a text node of the object.
        void Text(uint32_t node, const char* text) const;
        bool AnimationFinished() const;
    };

    class CNoMoreBets final : public CRouletteScreen {
    public:
        CNoMoreBets() : CRouletteScreen(0, 0) {}
        void Show() { RestartHeld(); }
    };
    class CSashi final : public CRouletteScreen {
    public:
        CSashi() : CRouletteScreen(0, 5) {}
        void Show() { RestartHeld(); }
    };
    class CBar final : public CRouletteScreen {
    public:
        CBar() : CRouletteScreen(0, 1) {}
        void Show() { Open(); }
        void Hide() { Close(); }
        bool IsShown() const;
        void SetNumber(int32_t n);
        void UpdateDigits();
    };
    class CBetFrame final : public CRouletteScreen {
    public:
        CBetFrame() : CRouletteScreen(0, 2) {}
        void Show() { Open(); }
        void Hide() { Close(); }
        void SetValues(int32_t bet, int32_t chips);
        void SnapNext() { snapNext = 1; }
        void Update();
        void DrawTexts() const;

        int32_t snapNext = 1;
        int32_t snapNow = 0;
        int32_t targetBet = 0, targetChips = 0;
        int32_t stepBet = 0, stepChips = 0;
        int32_t shownBet = 0, shownChips = 0;
    };
    class CWin final : public CRouletteScreen {
    public:
        CWin() : CRouletteScreen(1, 0) {}
        void Show() { RestartHeld(); }
    };
    class CLose final : public CRouletteScreen {
    public:
        CLose() : CRouletteScreen(1, 1) {}
        void Show() { RestartHeld(); }
    };
    class CKira final : public CRouletteScreen {
    public:
        CKira() : CRouletteScreen(1, 3) {}
        void Show() { RestartHeld(); }
    };

    // The result number in one of its colour styles.
    class CNumber : public CRouletteScreen {
    public:
        using CRouletteScreen::CRouletteScreen;
        virtual void Show(int32_t n) = 0;
        virtual void Hide() = 0;

    protected:
        // One centred digit, or two (00 for 37), at the units and tens nodes.
        void ShowDigits(int32_t n, uint32_t units, uint32_t tens);
    };
    class CBlackNumber final : public CNumber {
    public:
        CBlackNumber() : CNumber(1, 4) {}
        void Show(int32_t n) override;
        void Hide() override { Close(); }
    };
    class CRedNumber final : public CNumber {
    public:
        CRedNumber() : CNumber(1, 5) {}
        void Show(int32_t n) override;
        void Hide() override { Close(); }
    };
    class CNumber0 final : public CNumber {
    public:
        CNumber0() : CNumber(1, 7) {}
        void Show(int32_t n) override;
        void Hide() override { Close(); }
    };
    class CNumberFuchi final : public CRouletteScreen {
    public:
        CNumberFuchi() : CRouletteScreen(1, 2) {}
        void Show(int32_t n);
        void Hide(int32_t n);
    };
    class CLastBet final : public CRouletteScreen {
    public:
        CLastBet() : CRouletteScreen(0, 3) {}
        void Show() { Open(); }
        void Hide() { Close(); }
        void SetValue(int32_t n) { value = n; }
        void DrawText() const;

        int32_t value = 0;
    };
    class CSashiIcon final : public CRouletteScreen {
    public:
        CSashiIcon() : CRouletteScreen(0, 4) {}
        void Show() { Open(); }
        void Hide() { Close(); }
    };
    class CHistoryNumber final : public CRouletteScreen {
    public:
        explicit CHistoryNumber(CRouletteCSEManager& manager) : CRouletteScreen(0, 6), owner(manager) {}
        ~CHistoryNumber() override;
        void Create();
        void ShowAll();
        void HideAll();
        void SetEntry(int32_t i, int32_t n);
        void Update();
        void DrawTexts() const;

        CRouletteCSEManager& owner;
        CSEObj* entries[kRouletteHistoryEntries] = {};
        int32_t numbers[kRouletteHistoryEntries] = {};

    private:
        void PlayEntries(int32_t anim);
    };

    CRouletteCSEManager() = default;
    ~CRouletteCSEManager() = default;
    CRouletteCSEManager(const CRouletteCSEManager&) = delete;
    CRouletteCSEManager& operator=(const CRouletteCSEManager&) = delete;

    // Both of the scene's layout holders are ready, layout 0 asked first.
    bool AreLayoutsReady() const;
    void CreateHistory() { historyNumber.Create(); }
    // The counters, the bar's digits and the history, once both layouts are ready.
    void Update();
    // The texts of the bet frame, the last stake and the history (not under an overlay window).
    void DrawTexts();

    CNoMoreBets noMoreBets;
    CSashi sashi;
    CBar bar;
    CBetFrame betFrame;
    CWin win;
    CLose lose;
    CKira kira;
    CBlackNumber blackNumber;
    CRedNumber redNumber;
    CNumberFuchi numberFuchi;
    CNumber0 number0;
    CLastBet lastBet;
    CSashiIcon sashiIcon;
    CHistoryNumber historyNumber{*this};
};

}  // namespace mng_roulette
