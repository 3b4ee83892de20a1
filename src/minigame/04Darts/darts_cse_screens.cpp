/*
 * Places the counter at its anchor node when the layout is ready, then prints the stored bull
 * count at the counter's text node on each text pass.
 */
#include "src/minigame/04Darts/darts_cse_screens.h"

#include "src/cse/font.h"

namespace MGDarts {

void MGDartsCseBullHunter::OnLayoutReady() {
    float x = 0.0f, y = 0.0f;
    GetNodePosition(cseBullHunter::kAnchorObject, cseBullHunter::kAnchorNode, &x, &y);
    MoveObjTo(GetObj(cseBullHunter::kCounter), x, y);
    // The qualified call runs the base version; the override in this class handles only the
    // counter object.
    MGDartsCse::Suspend();
}

void MGDartsCseBullHunter::ShowGameBoard() {
    m_displayMode = 1;
    PlayAnim(cseBullHunter::kCounter, 0, 1);
}

void MGDartsCseBullHunter::DrawGameText() {
    CSEObj* counter = GetObj(cseBullHunter::kCounter);
    if (counter == nullptr || counter->IsHidden() || g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    PlaceFontAtNode(cseBullHunter::kCounter, cseBullHunter::kCounterText);
    font.m_colour = 0xFFFFFFFFu;
    font.m_alpha = 255;
    font.m_z = cseBullHunter::kTextPriority;
    font.Printf("%d", m_bulls);
}

}  // namespace MGDarts
