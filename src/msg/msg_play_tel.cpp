/*
 * Supplies players built on CMsgPlay for talks that need their own handling: two-sided phone and
 * radio calls, a sentence handed over by a caller, and the current objective text. A call has a
 * speaking side that NextStep changes, and Draw shows that side's text live and the other side's
 * last text dimmed. The phone player adds a repeating ring, which StopRing ends. The sentence and
 * objective players load no script; their BindTalk builds a converted one-step image in memory and
 * passes it to the shared step code through SetUpStep. Many overrides call the base version, and
 * whether they do so before or after their own work matters.
 */
#include "src/msg/msg_play_tel.h"

#include "src/file/file_explanation.h"

#include "src/file/file_texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/utf8_check.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/file/file_base.h"
#include "src/file/file_texture.h"
#include "src/msg/action_cellular.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_choice.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_message.h"

namespace {
CActionMessage* TelWindow() { return dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId)); }
void TelControl(int32_t command) {
    if (CActionMessage* w = TelWindow()) w->Control(command);
}
CActionCellular* TelPhoneIcon() { return dynamic_cast<CActionCellular*>(GetActionById(kCellularActionId)); }

template <typename T>
int32_t TelSelfOffset(const int32_t* field, const T* target) {
    // The inverse of MsgOffsetTarget. The result holds only while field and target keep their
    // distance, so neither may be moved or copied without the other.
    return int32_t(reinterpret_cast<const char*>(target) - reinterpret_cast<const char*>(field));
}

// Bytes of one Shift-JIS character: 1 for 0x20-0x7F, 0xA0-0xDF, tab and line feed, else 2.
int32_t TelShiftJisChars(const char* s) {
    int32_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != 0; ++n) {
        const unsigned char c = *p;
        const bool single = (c >= 0x20 && c <= 0x7F) || (c >= 0xA0 && c <= 0xDF) || c == 9 || c == 10;
        // A lead byte right before the terminator advances by 1, so the loop cannot step over the
        // end. The bytes 0x83 0x41 0x42 count as 2 characters.
        p += single || p[1] == 0 ? 1 : 2;
    }
    return n;
}

// The text a window keeps from its side's last step is drawn at half opacity while the other side speaks.
constexpr int32_t kTelDimmedAlpha = 128;
constexpr uint32_t kTelWhite = 0xFFFFFFFFu;
constexpr uint32_t kTelGameModeEvent = 15;

// The automatic-play hint of a talk played in the event mode: shown for three seconds of the talk, then
// fading out over the next three, drawn as every talk window draws it.
void TelDrawAutoPlayHint(const CMsgPlay* p) {
    g_pFont->SetSize(24);
    const float T = g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f;
    const bool eventMode = g_pActionManager != nullptr && g_pActionManager->m_gameMode == kTelGameModeEvent;
    if (!eventMode || p->activeFrames >= 5.0f * T) return;
    // At 60 frames a second, frame 240 gives 1 - 60 / 180, an alpha of about 170. The clamp holds
    // it at 255 up to frame 180, and the test above ends the drawing at frame 300.
    const float f = std::clamp(1.0f - (p->activeFrames - 3.0f * T) / (3.0f * T), 0.0f, 1.0f);
    g_pFont->m_alpha = int32_t(255.0f * f);
    const char* label = MsgAutoPlayLabel(p->autoShown == 0 ? 0 : p->autoPlay != 0 ? 1 : 2);
    if (label != nullptr) g_pFont->DrawText(label);
}

}  // namespace

// A picture id is an index into this table, so reordering it changes the file that an id loads.
const char* const CallerPictureNames[kCallerPictureNames] = {
    "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14",
    "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29",
    "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44",
    "45", "46", "47", "48", "49", "50", "51", "52", "53", "54", "55", "56", "off",
};

// ---- the one-step image

void MsgOneStepImage::Build(const char* text, uint16_t length, const SMsgInstr* source, int32_t count) {
    // Clearing comes first because a zero offset means absent: the attributes, tables and names
    // are never filled in. The converted flag is then set since the fields are written in the
    // machine's order already. The text stays outside the image and is reached by offset, so it
    // must live as long as the image and not move.
    std::memset(this, 0, sizeof *this);
    header.flags = 1;
    header.msgCount = 1;
    header.msgOffset = TelSelfOffset(&header.msgOffset, &entry);
    entry.talkCount = 1;
    entry.talkOffset = TelSelfOffset(&entry.talkOffset, &talk);
    talk.stepCount = 1;
    talk.stepOffset = TelSelfOffset(&talk.stepOffset, &step);
    step.textLength = length;
    step.eventCount = uint8_t(std::clamp(count, 0, 2));
    step.textOffset = TelSelfOffset(&step.textOffset, text);
    for (int32_t i = 0; i < step.eventCount; ++i) events[i] = source[i];
    step.eventOffset = step.eventCount > 0 ? TelSelfOffset(&step.eventOffset, &events[0]) : 0;
}

// ---- phone and radio

CMsgPlayTelBase::CMsgPlayTelBase(uint32_t uidArg, uint16_t talkIndexArg, const uint8_t* payload)
    : CMsgPlay(uidArg, talkIndexArg) {
    // A callInfo of 0x02010005 gives picture 5, start side 1 and mode 2. A start side of 0 makes
    // side 1, the right window, speak first.
    if (payload != nullptr) std::memcpy(&callInfo, payload, 4);
    pictureId = uint16_t(callInfo & 0xFFFFu);
    startSide = uint8_t(callInfo >> 16);
    callMode = uint8_t(callInfo >> 24);
    if (startSide == 0) {
        side = 1;
        rightOpened = 1;
    } else {
        side = 0;
        leftOpened = 1;
    }
    // Mode 1 begins as if the ring had already been answered: SetUpStep starts no cue and
    // EndModeHook returns 3 at once.
    if (callMode == 1) ringStarted = ringOver = twoWindows = 1;
    // Loaded and shown first, so it stays up when the caller's own id is out of range or no slot
    // is left.
    LoadCallerPicture(kCallerPictureOff);
    LoadCallerPicture(pictureId);
}

CMsgPlayTelBase::~CMsgPlayTelBase() {
    shownPicture = -1;
    // The talk window draws from our loaders' slots: it lets go of them before they go.
    if (CActionMessage* window = TelWindow()) window->ClearPortrait();
    for (int32_t i = 0; i < pictureCount; ++i) delete pictures[i].loader;
    pictureCount = 0;
    TelControl(eMessageReset);
    TelControl(kSecondWindowClose);
}

void CMsgPlayTelBase::LoadCallerPicture(int32_t id) {
    // An id that was loaded before is shown again from its slot, which avoids a second load and
    // keeps the slots for different pictures.
    for (int32_t i = 0; i < pictureCount; ++i)
        if (pictures[i].id == uint32_t(id)) {
            ShowCallerPicture(i);
            return;
        }
    if (id < 0 || id >= kCallerPictureNames || pictureCount >= kCallerPictureSlots) return;
    char path[128];
    std::snprintf(path, sizeof path, "data/2d/cse/keitai/2d_cf_keitai_%s.dds", CallerPictureNames[id]);
    auto* loader = new (std::nothrow) CFileTexture(path, vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
    pictures[pictureCount++] = Picture{uint32_t(id), loader};
    ShowCallerPicture(pictureCount - 1);
}

void CMsgPlayTelBase::ShowCallerPicture(int32_t index) {
    shownPicture = int32_t(pictures[index].id);
    // The window gets the address of the slot, not the loader itself, so the slots must stay in
    // place until the destructor has called ClearPortrait.
    if (CActionMessage* window = TelWindow()) window->SetPortrait(&pictures[index].loader);
}

int32_t CMsgPlayTelBase::ApplySpeaker(int32_t next) {
    (side == 1 ? rightName : leftName) = pendingName != nullptr ? pendingName : namePlate;
    return CMsgPlay::ApplySpeaker(next);
}

void CMsgPlayTelBase::SetColour(uint32_t colour) {
    CMsgPlay::SetColour(colour);
    (side == 1 ? rightColour : leftColour) = int32_t(colour);
}

int32_t CMsgPlayTelBase::SetUpStep() {
    const int32_t r = CMsgPlay::SetUpStep();
    stepFrames = 0.0f;
    // ringStarted limits this to one start per call, even if several steps count as ring steps. A
    // base result of 0 starts nothing.
    if (r != 0 && ringStarted == 0 && IsRingStep()) {
        StartRingCue();
        ringStarted = 1;
    }
    return r;
}

void CMsgPlayTelBase::PostUpdate() {
    if (state == 6) stepFrames += 1.0f;
}

int32_t CMsgPlayTelBase::EndModeHook() {
    // Without a ring in progress the answer is 3. A ringing call in mode 2 gives 2 with no time
    // limit; other modes give 1 or 2, by the end condition, until stepFrames reaches
    // kRingStepLimit, and 3 from then on.
    if (ringStarted == 0 || ringOver != 0) return 3;
    if (callMode == 2) return 2;
    if (stepFrames < kRingStepLimit) return endCondition != nullptr && endCondition->x != 0 ? 2 : 1;
    return 3;
}

int32_t CMsgPlayTelBase::NextStep() {
    if (pendingSide != -1) {
        // A longer step text is cut to what the kept text holds.
        const size_t n = strnlen(text, sizeof keptText - 1);
        // Kept before the base call moves on, while text is still that of the side about to fall
        // silent.
        std::memcpy(keptText, text, n);
        keptText[n] = '\0';
    }
    if (callMode == 2) StopRing();
    // Tested on the step being left. Leaving the first ring step sets twoWindows; leaving a later
    // one sets callEnded.
    if (IsRingStep()) {
        ++ringSteps;
        if (ringSteps == 1) twoWindows = 1;
        else callEnded = 1;
    }
    const int32_t r = CMsgPlay::NextStep();
    if (pendingSide != -1) {
        // The side changes only after the base call, so hooks run from there still see the old
        // side. Each window is opened on its side's first turn only, as the opened flags record.
        side = pendingSide;
        pendingSide = -1;
        if (side == 0 && leftOpened == 0) {
            leftOpened = 1;
            TelControl(eMessageOpen);
        } else if (side == 1 && rightOpened == 0) {
            rightOpened = 1;
            rightWindowOpen = 1;
            TelControl(kSecondWindowOpen);
        }
    }
    return r;
}

int32_t CMsgPlayTelBase::IsWindowOpen() { return CMsgPlay::IsWindowOpen() != 0 || rightWindowOpen != 0 ? 1 : 0; }

void CMsgPlayTelBase::ShowWindow(int32_t open, int32_t reset) {
    if (TelWindow() == nullptr) return;
    if (open == 0) {
        // The reset leaves the second window's count alone: it is closed on its own either way.
        TelControl(reset != 0 ? eMessageReset : eMessageClose);
        TelControl(kSecondWindowClose);
        rightWindowOpen = 0;
        return;
    }
    if (!IsConnected()) {
        CMsgPlay::ShowWindow(open, reset);
        return;
    }
    // Brings back the windows of the sides that have spoken so far, whichever side is speaking
    // now.
    if (leftOpened != 0) {
        TelControl(eMessageOpen);
        if (leftName != nullptr) TelControl(eMessageNamePlateOn);
    }
    if (rightOpened != 0) {
        TelControl(kSecondWindowOpen);
        rightWindowOpen = 1;
    }
}

void CMsgPlayTelBase::ShowPageEndIcon(int32_t on) {
    CActionMessage* w = TelWindow();
    if (w == nullptr) return;
    // The icon belongs to the speaking side's window, so turning it on in one turns it off in the
    // other. A call with on at 0 clears both.
    if (IsConnected() && side == 1 && on != 0) {
        if (rightWindowOpen != 0) TelControl(kSecondPageEndOn);
        if (w->IsOpen() != 0) TelControl(eMessagePageEndOff);
        return;
    }
    if (w->IsOpen() != 0) TelControl(on != 0 ? eMessagePageEndOn : eMessagePageEndOff);
    if (rightWindowOpen != 0) TelControl(kSecondPageEndOff);
}

void CMsgPlayTelBase::Draw() {
    drawnLeft = drawnRight = nullptr;
    drawnLeftAlpha = drawnRightAlpha = 0;
    if (!IsConnected()) {
        CMsgPlay::Draw();
        return;
    }
    if (visible == 0 || windowStyle == 0 || g_pFont == nullptr) return;
    CActionMessage* w = TelWindow();
    if (w == nullptr || IsWindowOpen() == 0) return;
    if (IsTalkWindowSteady()) {
        // Each window shows its side's text: typed out while that side speaks (in the display state only),
        // else what it said last, dimmed.
        const bool live = state == 6;
        char shown[kMsgTextBytes];
        CopyVisibleText(this, shown, sizeof shown);
        // While side 0 speaks, the left window gets the typed part at alpha 255 and the right one
        // keptText at 128; side 1 reverses this. One kept buffer is enough because NextStep
        // refills it at each change of side.
        const char* leftShown = side == 0 ? (live ? shown : nullptr) : keptText;
        const char* leftFull = side == 0 ? (live ? text : nullptr) : keptText;
        const char* rightShown = side == 1 ? (live ? shown : nullptr) : keptText;
        drawnLeft = leftFull;
        drawnLeftAlpha = leftShown == nullptr ? 0 : side == 0 ? 255 : kTelDimmedAlpha;
        drawnRight = side == 1 ? (live ? text : nullptr) : keptText;
        drawnRightAlpha = rightShown == nullptr ? 0 : side == 1 ? 255 : kTelDimmedAlpha;
        DrawTalkText(this, leftName, leftShown, leftFull, uint32_t(leftColour), drawnLeftAlpha);
        if (rightShown != nullptr) {
            g_pFont->ResetDrawState();
            w->SetupPhoneCaptionFont(kTelWhite);
            g_pFont->m_colour = kTelWhite;
            g_pFont->m_alpha = drawnRightAlpha;
            g_pFont->DrawText(rightShown);
        }
        if (rightName != nullptr) {
            g_pFont->ResetDrawState();
            w->SetupPhoneNameFont(kTelWhite);
            g_pFont->DrawText(SubstituteSpeakerName(this, rightName));
        }
        // The hint below sets its own size and alpha but no colour, so the colour is put back to
        // white for it.
        g_pFont->m_colour = kTelWhite;
    }
    TelDrawAutoPlayHint(this);
}

// The speaker's talk module turns its motion's phone events into the player's notices: the first when the
// phone is taken (events 0x30000 and 0x30023), the second when it is put away (0x30001 and 0x30024).
void CMsgPlayTelBase::NotifyFirst(int32_t) { OnPhoneTaken(); }
void CMsgPlayTelBase::NotifySecond(int32_t) { OnPhoneStowed(); }

void CMsgPlayTelBase::StopRing() { ringOver = 1; }
void CMsgPlayTelBase::OnPhoneTaken() {}

void CMsgPlayRadio::OnPhoneTaken() {
    // In mode 2 taking the phone does not end the ring; NextStep does so through StopRing.
    if (callMode != 2) ringOver = 1;
}

CMsgPlayTel::CMsgPlayTel(uint32_t uidArg, uint16_t talkIndexArg, const uint8_t* payload)
    : CMsgPlayTelBase(uidArg, talkIndexArg, payload) {}

CMsgPlayTel::~CMsgPlayTel() {
    if (ringHandle != 0xFFFFFFFFu && snd_cue::IsPlaying(&ringHandle) != 0) snd_cue::Stop(ringHandle, 1);
    ringHandle = 0xFFFFFFFFu;
    // StartRingCue and PostUpdate leave the icon alone in mode 2, so it is not played out here
    // either.
    if (callMode != 2)
        if (CActionCellular* icon = TelPhoneIcon()) icon->PlayAnim3();
}

void CMsgPlayTel::StartRingCue() {
    ++ringPlays;
    if (callMode == 2) {
        snd_cue::Play(kRingToneCue, &ringHandle, 0, 0);
        return;
    }
    snd_cue::Play(kRingCue, &ringHandle, 0, 0);
    ringLineActive = 1;
    if (CActionCellular* icon = TelPhoneIcon()) {
        icon->PlayAnim0();
        icon->PlayAnim2();
    }
}

void CMsgPlayTel::StartRinging() {
    ++ringPlays;
    snd_cue::Play(kRingCue, &ringHandle, 0, 0);
    ringLineActive = 1;
    if (CActionCellular* icon = TelPhoneIcon()) {
        icon->PlayAnim0();
        icon->PlayAnim2();
    }
    // Keeps SetUpStep from starting the ring a second time and lets PostUpdate begin to repeat it.
    ringStarted = 1;
}

void CMsgPlayTel::PostUpdate() {
    CMsgPlayTelBase::PostUpdate();
    if (ringStarted == 0 || ringOver != 0) return;
    const float step = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    // A ring is due when the whole number of repeat periods changes. With a period of R frames,
    // going from R - 1 to R + 0.5 takes the quotient from 0 to 1 and plays once; a long step
    // across several periods also plays once.
    const int32_t before = int32_t(ringTime) / int32_t(kRingRepeatFrames);
    ringTime += step;
    if (int32_t(ringTime) / int32_t(kRingRepeatFrames) == before) return;
    ++ringPlays;
    if (callMode == 2) {
        snd_cue::Play(kRingToneCue, &ringHandle, 0, 0);
        return;
    }
    snd_cue::Play(kRingCue, &ringHandle, 0, 0);
    ringLineActive = 1;
    if (CActionCellular* icon = TelPhoneIcon()) icon->PlayAnim2();
}

void CMsgPlayTel::StopRing() {
    // The base sets ringOver, which stops the repeats in PostUpdate. Clearing the handle below
    // makes further calls harmless, which matters as NextStep calls this on each step in mode 2.
    CMsgPlayTelBase::StopRing();
    if (ringHandle != 0xFFFFFFFFu && snd_cue::IsPlaying(&ringHandle) != 0) snd_cue::Stop(ringHandle, 1);
    ringHandle = 0xFFFFFFFFu;
}

void CMsgPlayTel::OnPhoneTaken() {
    if (callMode == 2) return;
    CActionCellular* icon = TelPhoneIcon();
    // The handle is already clear if StopRing ran earlier; ringLineActive then still tells that
    // the icon was set going and has to be played out. With neither, StopRing below just marks the
    // ring as over.
    if (ringHandle != 0xFFFFFFFFu) {
        if (icon != nullptr) icon->PlayAnim3();
    } else if (ringLineActive != 0) {
        if (icon != nullptr) icon->PlayAnim3();
        ringOver = 1;
    }
    StopRing();
}

// ---- sentence

CMsgPlaySentence::CMsgPlaySentence(const SentenceRequest& r) : CMsgPlay(0, 0), request(r) {}

int32_t CMsgPlaySentence::LoadScript(int32_t next) { return next; }

int32_t CMsgPlaySentence::WaitLoaded() {
    ChangeState(8);
    return state == 2 ? 1 : 0;
}

int32_t CMsgPlaySentence::BindTalk(int32_t next) {
    if (request.text == nullptr) return 7;
    // The image refers to this copy by offset, so the text belongs to the player and is cut to the
    // size of textCopy.
    std::snprintf(textCopy, sizeof textCopy, "%s", request.text);
    char visible[kMsgTextBytes];
    StripTags(visible, sizeof visible, textCopy);
    const uint16_t length = uint16_t(CountChars(textCopy));
    const uint16_t at = uint16_t(CountChars(visible));
    SMsgInstr events[2] = {};
    int32_t n = 0;
    // Both events are placed at the count of visible characters, that is, at the end of the text
    // without its tags. For "Yes?" with choices, code 16 comes at 4, followed by code 1 at 4 with
    // x = 4; without choices there is only code 1 with x = 0.
    if (request.choiceCount != 0) events[n++] = SMsgInstr{1, 16, 0, 0, 0, 1, at, 0, 0, 0};
    events[n++] = SMsgInstr{1, 1, 0, 0, 0, 0, at, uint16_t(request.choiceCount != 0 ? 4 : 0), 0, 0};
    memory.Build(textCopy, length, events, n);
    image = &memory.header;
    talk = &memory.talk;
    built = 1;
    SetUpStep();
    return next;
}

int32_t CMsgPlaySentence::SetUpStep() {
    const int32_t r = CMsgPlay::SetUpStep();
    // Done after the base has set up the step and its total: with revealFlag at 0 the whole text
    // appears at once.
    if (r != 0 && request.revealFlag == 0) revealed = total;
    return r;
}

int32_t CMsgPlaySentence::CheckAdvance(int32_t* fast) {
    if (request.choiceCount != 0 && request.revealFlag == 0) {
        if (fast != nullptr) *fast = 0;
        // The choice follows the text as soon as the window has fully opened, without a press.
        return IsTalkWindowSteady() ? 1 : 0;
    }
    return CMsgPlay::CheckAdvance(fast);
}

void CMsgPlaySentence::ShowPageEndIcon(int32_t on) {
    // CheckAdvance waits for no press in this case, so there is nothing for the icon to prompt.
    if (request.choiceCount != 0 && request.revealFlag == 0) return;
    CMsgPlay::ShowPageEndIcon(on);
}

void OnSentenceChoice(int32_t index, int32_t, void*) {
    if (CMsgPlay* p = GetCurrentMsgPlay()) p->ApplyChoiceResult(index, nullptr);
}

void CMsgPlaySentence::OpenChoice() {
    pendingChoice = nullptr;
    SMsgChoiceRequest r;
    InitChoiceRequest(&r);
    // Choices beyond kMsgChoiceOptions are dropped, and a missing text list gives empty labels.
    const uint32_t n = std::min<uint32_t>(request.choiceCount, uint32_t(kMsgChoiceOptions));
    for (uint32_t i = 0; i < n; ++i) r.options[i].text = request.choiceTexts != nullptr ? request.choiceTexts[i] : "";
    r.count = int32_t(n);
    r.bindToTalk = 1;
    r.callback = &OnSentenceChoice;
    if (CCCC* c = GetMsgConversation()) c->OpenChoice(r);
}

void CMsgPlaySentence::ApplyChoiceResult(int32_t index, const SMsgEntry*) {
    // Written only when the player has chosen, so the caller's result variable must still exist by
    // then.
    if (request.result != nullptr) *request.result = index;
}

// ---- smoking

const char* CurrentObjectiveText() {
    return g_pFileExplanation != nullptr ? g_pFileExplanation->GetCurrentText(1) : nullptr;
}

CMsgPlaySmoking::CMsgPlaySmoking() : CMsgPlay(0, 0) {}

int32_t CMsgPlaySmoking::LoadScript(int32_t next) { return next; }

int32_t CMsgPlaySmoking::WaitLoaded() {
    ChangeState(8);
    return state == 2 ? 1 : 0;
}

int32_t CMsgPlaySmoking::BindTalk(int32_t next) {
    const char* objective = g_ObjectiveTextSource != nullptr ? g_ObjectiveTextSource() : nullptr;
    if (objective == nullptr || objective[0] == '\0') return 7;
    std::snprintf(buffer, sizeof buffer, "%s", objective);
    char visible[256];
    uint16_t length, at;
    // For language 0 the bytes decide: text that is not valid UTF-8 is stripped and counted as
    // Shift-JIS. Length and end position must come from the same counting, or the end event would
    // not match the text.
    if (GetLanguageIndex() != 0 || IsValidUtf8(buffer)) {
        StripTags(visible, sizeof visible, buffer);
        length = uint16_t(CountChars(buffer));
        at = uint16_t(CountChars(visible));
    } else {
        RemoveAngleTags(visible, sizeof visible, buffer);
        length = uint16_t(TelShiftJisChars(buffer));
        at = uint16_t(TelShiftJisChars(visible));
    }
    const SMsgInstr end{1, 1, 0, 11, 0, 0, at, 1, 0, 0};
    memory.Build(buffer, length, &end, 1);
    image = &memory.header;
    talk = &memory.talk;
    built = 1;
    SetUpStep();
    return next;
}

int32_t CMsgPlaySmoking::CheckAdvance(int32_t* fast) {
    const int32_t r = CMsgPlay::CheckAdvance(fast);
    if (fast != nullptr) *fast = 1;
    return r;
}

int32_t CMsgPlaySmoking::EndModeHook() {
    // The icon is kept on until CloseText, and 0 is returned until Finish lets the talk end with
    // 3.
    if (textClosed == 0) ShowPageEndIcon(1);
    return textFinished != 0 ? 3 : 0;
}

void CMsgPlaySmoking::CloseText() {
    if (textClosed != 0) return;
    // Set first, so a second call does nothing and EndModeHook no longer turns the icon back on.
    // The cue test must come before revealed is overwritten: it plays only if the text was fully
    // out, no pause was left and the base would have advanced.
    textClosed = 1;
    if (revealed >= total && revealPause <= 0.0f && CMsgPlay::CheckAdvance() != 0) snd_cue::Play(kMsgCueAdvance, nullptr, 0, 0);
    revealed = total;
    revealPause = 6.0f;
    if (TelWindow() != nullptr) {
        ShowPageEndIcon(0);
        ShowWindow(0, 1);
    }
}

void CMsgPlaySmoking::Finish() { textFinished = 1; }
