// The pieces of the billiards hall that its own later parts fill: the table's collision model, and the 2-D
// screens over the three layout projects. Each keeps the operations the shell and the
// task framework call, with the least body.
#pragma once

#include <cstdint>
#include <cstring>

namespace mng_billiard {

// Minimal for now (billiards table model): the kind of table the model was built for.
struct CBilliardModel {
    int32_t kind = 0;
};

// Play-state flags of a screen's animation.
constexpr uint32_t kBilliardScreenHold = 0x2;
constexpr uint32_t kBilliardScreenEnded = 0x10;

// Minimal for now (billiards screens): the screens over "pjs_mg_billiards01", "pjs_mg_billiards02" and
// "pjs_win"; the settings panel keeps what the menus show so that the menus can be followed.
class CBilliardCSEManager {
public:
    // The one-line message screen.
    class CHitokotoWindow {
    public:
        void SetText(const char* text) {
            std::strncpy(m_text, text != nullptr ? text : "", sizeof m_text - 1);
            m_text[sizeof m_text - 1] = '\0';
        }
        // Plays animation n (raw index); the animation ends at once until the screens play for real.
        void PlayAnimation(int32_t n) {
            m_animation = n;
            m_playState |= kBilliardScreenEnded;
        }
        uint32_t m_playState = 0;
        bool m_hidden = true;
        int32_t m_animation = -1;
        char m_text[256] = {};
    };

    bool AreProjectsReady() const { return true; }
    void SetupScreens() {}
    void Update() {}
    void Draw() {}

    // The settings panel of the menus.
    void ShowSettingsPanel(bool shown) { m_panelShown = shown; }
    void SetPanelPage(int32_t page) { m_panelPage = page; }
    void FocusOpponentRow(bool focused) { m_opponentFocused = focused; }
    void FocusRuleRow(bool focused) { m_ruleFocused = focused; }
    void SetOpponentHighlight(int32_t item, uint32_t wonBits) {
        m_opponentHighlight = item;
        m_wonBits = wonBits;
    }
    void SetRuleHighlight(int32_t item) { m_ruleHighlight = item; }

    CHitokotoWindow m_hitokoto;
    bool m_panelShown = false;
    int32_t m_panelPage = 0;
    bool m_opponentFocused = false;
    bool m_ruleFocused = false;
    int32_t m_opponentHighlight = 0;
    uint32_t m_wonBits = 0;
    int32_t m_ruleHighlight = 0;
};

}  // namespace mng_billiard
