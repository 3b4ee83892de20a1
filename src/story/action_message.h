// The message action (id 75): the talk window. Talks open and close it by levels, switch its name plate,
// page-end icon and second box, pick its style, and place the font at its text areas; other subsystems ask
// it whether it is busy or open. Its drawing of the frame belongs to the layout it shows; the commands keep
// the state that layout is drawn from.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/cse/font.h"

constexpr int32_t kMessageActionId = 75;

// Talk-window commands.
enum eMessageCommand : int32_t {
    eMessageOpen = 0,
    eMessageClose = 1,         // one level
    eMessageNamePlateOn = 2,
    eMessageSecondBoxDown = 3,
    eMessagePageEndOn = 4,
    eMessagePageEndOff = 5,
    eMessageReset = 6,
    eMessageNamePlateOff = 7,
    // 8-11 are counted only: the window layout they switch is not part of this window's state.
    eMessageCommandCount = 12,
};

class CActionMessage final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Non-zero while a message is being shown.
    int32_t IsBusy() const { return m_busy != 0 || m_openCount > 0 ? 1 : 0; }
    // The open test: the open counter is above zero.
    int32_t IsOpen() const { return m_openCount > 0 ? 1 : 0; }

    // Runs a command (0-11); others are ignored. Every command run is counted by number.
    void Control(int32_t command) {
        if (command < 0 || command >= eMessageCommandCount) return;
        ++m_commandCounts[command];
        m_lastCommand = command;
        switch (command) {
        case eMessageOpen: ++m_openCount; break;
        case eMessageClose:
            if (m_openCount > 0) --m_openCount;
            if (m_openCount == 0) m_namePlate = m_pageEnd = 0;
            break;
        case eMessageNamePlateOn: m_namePlate = 1; break;
        case eMessageNamePlateOff: m_namePlate = 0; break;
        case eMessagePageEndOn: m_pageEnd = 1; break;
        case eMessagePageEndOff: m_pageEnd = 0; break;
        case eMessageReset:
            m_openCount = 0;
            m_namePlate = m_pageEnd = m_secondBox = 0;
            m_textColour = 0xFFFFFFFFu;
            m_textAlpha = 255;
            break;
        case eMessageSecondBoxDown: m_secondBox = 0; break;
        default: break;
        }
    }
    void SetStyle(int32_t style) { m_style = style; }
    int32_t GetStyle() const { return m_style; }
    void SetTextColour(uint32_t colour, int32_t alpha) {
        m_textColour = colour;
        m_textAlpha = alpha;
    }
    void ResetTextColour() { SetTextColour(0xFFFFFFFFu, 255); }
    // Places the font at the window's main (or second) text area in the colour.
    void PlaceMainText(uint32_t colour) { Place(m_textOriginX, m_textOriginY, colour); }
    void PlaceSecondText(uint32_t colour) { Place(m_secondOriginX, m_secondOriginY, colour); }
    // Places the font on the name plate.
    void PlaceName(uint32_t colour) { Place(m_nameX, m_nameY, colour); }

    int32_t m_busy = 0;
    int32_t m_openCount = 0;
    int32_t m_namePlate = 0;
    int32_t m_pageEnd = 0;
    int32_t m_secondBox = 0;
    int32_t m_style = 0;
    int32_t m_lastCommand = -1;
    int32_t m_commandCounts[eMessageCommandCount] = {};
    uint32_t m_textColour = 0xFFFFFFFFu;
    int32_t m_textAlpha = 255;
    // The layout's text areas (1,280 x 720 units).
    int32_t m_textOriginX = 200, m_textOriginY = 560;
    int32_t m_secondOriginX = 200, m_secondOriginY = 470;
    int32_t m_nameX = 190, m_nameY = 520;
    // The choice arrow the talk's choices show beside the window; the shop windows clear it.
    int32_t m_choiceArrow = 0;

private:
    void Place(int32_t x, int32_t y, uint32_t colour) {
        if (g_pFont == nullptr) return;
        g_pFont->m_x = x;
        g_pFont->m_y = y;
        g_pFont->m_colour = colour;
        g_pFont->m_alpha = m_textAlpha;
    }
};
