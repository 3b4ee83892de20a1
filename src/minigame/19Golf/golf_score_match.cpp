// The match and nearest-pin screens of the score. Minimal for now: they hide the layout and show the prompt
// bar their screen carries; the match cards, the challenge's shot list, points, grade and prizes, and the
// count-up belong to the match and challenge screens.
#include "src/cse/layout.h"
#include "src/minigame/19Golf/golf_score.h"

namespace mng_golf {

void CGolfScore::DrawVersusCard() {
    if (BeginScreen()) DrawPromptBar(CardPromptEntries());
}
void CGolfScore::DrawVersusHole() {
    if (BeginScreen()) DrawPromptBar(HolePromptEntries());
}
void CGolfScore::DrawVersusResult() { BeginScreen(); }
void CGolfScore::DrawTwoPlayerCard() {
    if (BeginScreen()) DrawPromptBar(CardPromptEntries());
}
void CGolfScore::DrawTwoPlayerHole() {
    if (BeginScreen()) DrawPromptBar(HolePromptEntries());
}
void CGolfScore::DrawTwoPlayerResult() { BeginScreen(); }
void CGolfScore::DrawChallengeCard() {
    if (BeginScreen()) DrawPromptBar(1u << 2);
}
void CGolfScore::DrawChallengeResult() {
    if (BeginScreen()) DrawPromptBar(1u << 6);
}
void CGolfScore::StepChallengeCountUp() {}

}  // namespace mng_golf
