// Typing the table's texts and showing them in the talk window.
#include "src/minigame/11Roulette/roulette_message.h"

#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/cse/font.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_roulette {

namespace {
namespace roulette_message {

// In UTF-8 the bytes after a character's lead byte all have the form 10xxxxxx, 0x80 to 0xBF.
bool IsContinuation(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// Looked up afresh on each call and not kept. The cast gives null when the action under this id is
// of another type, so callers test the result.
CActionMessage* TalkWindow() { return dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId)); }

constexpr int32_t kTextDropPixels = 12;
constexpr int32_t kTextAlign = 9;
constexpr int32_t kTextSize = 40;
constexpr float kTextPriority = 20480.0f;

}  // namespace roulette_message
}  // namespace

// With size 3 and the bytes 61 C3 A9 62, n starts at 2, finds the continuation byte A9 there and
// steps back to 1, so only the first letter is copied. A null text gives an empty string.
size_t CopyTextBounded(char* out, size_t size, const char* text) {
    if (out == nullptr || size == 0) return 0;
    size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n > size - 1) {
        // Cut before the lead byte of the character that would be split.
        n = size - 1;
        while (n > 0 && roulette_message::IsContinuation(uint8_t(text[n]))) --n;
    }
    if (n != 0) std::memcpy(out, text, n);
    out[n] = '\0';
    return n;
}

CRouletteTaskMessage::CRouletteTaskMessage() : CRouletteTask(0, kRouletteTaskPrecedence) { ResetHandlers(); }

// The typing steps read the copy in source, so the caller's text need not outlive this call. A
// text already being typed is replaced, because TypeStart begins again from zero.
void CRouletteTaskMessage::Show(const RouletteMessage& given) {
    ResetHandlers();
    m_idle = 0;
    message = given;
    CopyTextBounded(source, sizeof source, given.text);
    SetState(&CRouletteTaskMessage::TypeStart);
}

// Leaves shown and typed alone, so the finished text stays readable while the task waits.
void CRouletteTaskMessage::WaitClose() {
    ResetHandlers();
    m_idle = 0;
    SetState(&CRouletteTaskMessage::WaitConfirm);
}

void CRouletteTaskMessage::Complete() {
    // The step is not changed here: if TypeStep is still bound, its next run finds the terminator
    // at typed and moves on to TypeEnd by itself.
    typed = int32_t(CopyTextBounded(shown, sizeof shown, source));
}

bool CRouletteTaskMessage::ConfirmPressed() const {
    mng_billiard::CBilliardInputBase* in = input;
    if (in == nullptr) {
        CRouletteScene* scene = CRouletteScene::Instance();
        in = scene != nullptr ? scene->input : nullptr;
    }
    return in != nullptr && in->IsPressed(mng_billiard::BilliardDecideMask()) != 0;
}

void CRouletteTaskMessage::PlayCue(uint32_t cue) {
    lastCue = cue;
    snd_cue::Play(cue, nullptr, 0, 0);
}

void CRouletteTaskMessage::TypeStart() {
    typed = 0;
    std::memset(shown, 0, sizeof shown);
    m_waitTimer = 2;
    SetState(&CRouletteTaskMessage::TypeStep);
}

void CRouletteTaskMessage::TypeStep() {
    // Tested before the button, so a press that comes after the last character neither completes
    // anything nor plays the cue. An empty text ends here at once.
    if (source[typed] == '\0') {
        SetState(&CRouletteTaskMessage::TypeEnd);
        return;
    }
    if (message.skippable != 0 && ConfirmPressed()) {
        Complete();
        PlayCue(kRouletteMessageCue);
        SetState(&CRouletteTaskMessage::TypeEnd);
        return;
    }
    // One character: its lead byte and the continuation bytes after it. The source is always terminated
    // inside its buffer, so the shown text (of the same size) stays terminated too.
    int32_t at = typed;
    shown[at] = source[at];
    ++at;
    // A character of several bytes appears whole: C3 A9 goes over in one step and typed grows by
    // 2. The bound keeps the last byte of shown at the zero TypeStart wrote.
    while (at < int32_t(sizeof source) - 1 && roulette_message::IsContinuation(uint8_t(source[at]))) {
        shown[at] = source[at];
        ++at;
    }
    typed = at;
    m_waitTimer = 1;
}

void CRouletteTaskMessage::TypeEnd() {
    // Unbinding stops the step from running again; m_idle then marks the text as finished until
    // Show or WaitClose clears it.
    Unbind(mng_billiard::kBindState);
    m_idle = 1;
}

void CRouletteTaskMessage::WaitConfirm() {
    if (!ConfirmPressed()) {
        // Sent again on each step without a press; the press that ends the wait switches it off
        // below.
        WindowCommand(eMessagePageEndOn);
        return;
    }
    PlayCue(kRouletteMessageCue);
    WindowCommand(eMessagePageEndOff);
    Unbind(mng_billiard::kBindState);
    m_idle = 1;
}

// Close has to be called from this class: once the base destructor runs, virtual calls no longer
// reach these overrides and the window would get no command.
CRouletteTaskSystemMessage::~CRouletteTaskSystemMessage() { Close(); }

void CRouletteTaskSystemMessage::WindowCommand(int32_t command) {
    if (CActionMessage* talk = roulette_message::TalkWindow()) talk->Control(command);
}

void CRouletteTaskSystemMessage::Open() {
    if (windowOpen != 0) return;
    WindowCommand(eMessageOpen);
    windowOpen = 1;
}

void CRouletteTaskSystemMessage::Close() {
    if (windowOpen == 0) return;
    // The text may be closed while WaitConfirm is still waiting, so the page-end state is switched
    // off here too, before the window goes.
    WindowCommand(eMessagePageEndOff);
    WindowCommand(eMessageClose);
    windowOpen = 0;
}

void CRouletteTaskSystemMessage::InvokeHandler(int32_t binding) {
    // The base handles the binding first; the text is then drawn in addition, only for this pass.
    CRouletteTaskMessage::InvokeHandler(binding);
    if (binding == mng_billiard::kBindDraw22) DrawText();
}

void CRouletteTaskSystemMessage::DrawText() {
    using namespace roulette_message;
    if (windowOpen == 0) return;
    if (g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow()) return;
    CFont* font = g_pFont;
    CActionMessage* talk = TalkWindow();
    if (font == nullptr || talk == nullptr) return;
    float x = 0.0f, y = 0.0f, width = 0.0f, ratio = 0.0f;
    talk->GetTextArea(&x, &y, &width, &ratio);
    font->m_x = int32_t(x);
    font->m_y = int32_t(y) + kTextDropPixels;
    font->m_colour = 0xFFFFFFFFu;
    // The window's ratio becomes the text's alpha, so the two fade together: 1.0 gives 255, 0.5
    // gives 127.
    font->m_alpha = int32_t(ratio * 255.0f);
    font->m_align = kTextAlign;
    font->SetSize(kTextSize);
    font->m_z = kTextPriority;
    // The text is data, never a format.
    font->Printf("%s", shown);
}

}  // namespace mng_roulette
