/*
 * Runs the phone mail page as a state machine: sender groups, the mails of a group, and a reader
 * with scrolling text and an optional picture. Open starts the loads, IsReady polls them, and
 * Update then runs one state per frame and submits the button guide. Input handlers only request
 * the next state, which RunFrame adopts at the start of the following frame before AnimateState
 * matches the layout to it. Draw prints text at layout nodes for the current state. In direct mode
 * the lists are skipped and a single mail is opened.
 */
#include "src/pause/pause_mail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_pause.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_mail.h"
#include "src/file/file_manager.h"
#include "src/file/file_texture.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/msg/message_refresh.h"
#include "src/pause/pause_layout.h"
#include "src/pause/pause_sound.h"
#include "src/pause/pause_texts.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace mail_page {

constexpr int32_t kListenerRow = 7;
// The larger budget applies while the inbox loads; kStart returns to the small one once everything
// is ready.
constexpr uint32_t kInboxBudgetMs = 16, kListBudgetMs = 1;
constexpr int32_t kInstanceHeap = 2;
constexpr uint32_t kFaceButton4 = 0x8;
constexpr uint32_t kRowPriority = 0xB000;
constexpr int32_t kAltPagesMobile = 1;
constexpr const char* kPhoneSkins[4] = {"2d_cf_keitai", "2d_cf_keitai_sekimon", "2d_cf_keitai_torigai",
                                        "2d_cf_keitai_minegawa"};

void SetBudget(uint32_t ms) {
    if (CFileManager* files = g_pFileManager) {
        files->m_loadingMode = 1;
        // With the step limit lifted, the millisecond budget alone bounds the loading done in a
        // frame.
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        files->m_frameBudgetMs = ms;
    }
}

// A missing font counts as loaded, otherwise IsReady would wait for pages that cannot arrive.
bool FontPagesLoaded() { return g_pFont == nullptr || g_pFont->IsPageSetLoaded(1) != 0; }

// A next of -1 sets no follow-up animation. The page plays 0 when something enters and 2 when it
// leaves. Null objects are accepted, so callers can pass Obj() and row pointers directly.
void Animate(CSEObj* o, int32_t anim, int32_t next = -1) {
    if (o == nullptr) return;
    o->SetAnim(anim, 0);
    if (next >= 0) o->SetNextAnim(next, 0);
}

// Shows a pause-root object in an animation (the page takes the root's frame in and out).
void RootAnimate(int32_t n, int32_t anim) {
    if (CSEObj* o = PauseRootObj(n)) {
        o->SetHidden(0);
        o->SetAnim(anim, 0);
    }
}

// A root object leaves: its leave animation, then out of sight.
void RootLeave(int32_t n) {
    if (CSEObj* o = PauseRootObj(n)) {
        o->SetAnim(2, 0);
        o->SetHidden(1);
    }
}

void HideNodes(CSEObj* o, int32_t object, uint32_t first, uint32_t last, bool hidden) {
    if (o == nullptr) return;
    // Both ends are included: 33 to 35 covers three nodes.
    for (uint32_t n = first; n <= last; ++n) o->SetNodeHidden(PauseNodeId(object, n), hidden ? 1 : 0);
}

constexpr uint32_t kBarFill = 0xFFD8D8D8u, kBarBorder = 0xFF808080u;

// A left click on the hovered row, or a right click anywhere, becomes the next frame's confirm or cancel,
// so that the mouse chooses and leaves through the same steps as the pad.
void MouseClickCommand() {
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->m_pointerMode.load() != 0)
        mouse->UpdateClickCommand();
}

}  // namespace mail_page
}  // namespace

// Builds the path of a mail's picture from its bare name, so "a01" becomes
// "data/2d/cse/mail/a01.dds". Names with a slash, a backslash or ".." are refused, which keeps the
// path inside that folder. On failure with a usable buffer, `out` holds an empty string.
bool FormatMailPicturePath(char* out, uint32_t size, const char* name) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr ||
        std::strstr(name, "..") != nullptr)
        return false;
    const int n = std::snprintf(out, size, "data/2d/cse/mail/%s.dds", name);
    // snprintf returns the full length without the terminator, so n equal to size already means
    // the text was cut. The fixed parts take 21 characters, which leaves 138 for the name in a
    // 160-byte buffer.
    if (n < 0 || uint32_t(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

CPauseMail::CPauseMail() : m_pictureSprite(new CSprite()) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, mail_page::kListenerRow);
}

CPauseMail::~CPauseMail() {
    // The page may be destroyed while still loading or with a picture open, so the busy mark and
    // the loading budget are put back here without relying on the state machine having done so.
    SetPauseRootBusy(0);
    mail_page::SetBudget(mail_page::kListBudgetMs);
    Close();
    // Close leaves the picture texture alone, so it is freed here.
    delete m_pictureTexture;
    m_pictureTexture = nullptr;
    delete m_pictureSprite;
    COwnedSIXAXISListener::Release(&m_listener);
}

// Takes ownership of the file and frees the one held before. Open keeps a file that is already
// set, and m_select receives the pointer in kStart, so the file has to be given before that state
// runs.
void CPauseMail::UseMailFile(CFileMail* file) {
    delete m_mailFile;
    m_mailFile = file;
}

void CPauseMail::Open() {
    vqd::heap_push_category(mail_page::kInstanceHeap, 0);
    // The null tests here and below keep an object that already exists, so a repeated Open does
    // not leak it.
    if (m_layout == nullptr) m_layout = new CCSEObjAll("pjs_pause_keitai", 0);
    if (m_mailFile == nullptr) {
        char path[128];
        std::snprintf(path, sizeof path, "data/scenario%s/mail.bin", GetLanguageSuffix());
        m_mailFile = new CFileMail(path);
    }
    vqd::heap_pop_category();
    if (m_phoneTexture == nullptr) {
        const int32_t p = GetCurrentProtagonist();
        char path[160];
        // A protagonist outside 0-3 gets the first skin rather than an index past the table.
        std::snprintf(path, sizeof path, "data/2d/tex_common%s/keitai_pict/%s.dds", GetLanguageSuffix(),
                      mail_page::kPhoneSkins[p >= 0 && p < 4 ? p : 0]);
        m_phoneTexture = new CFileTexture(path, mail_page::kInstanceHeap, 7, true, 0, 0, 0, false);
    }
    m_finished = 0;
    m_loadBits = 0;
    m_open = 1;
    if (g_pFont != nullptr) g_pFont->LoadAltPages(mail_page::kAltPagesMobile);
    SetPauseRootBusy(1);
    if (m_directMode == 0) mail_page::SetBudget(mail_page::kInboxBudgetMs);
    // This only requests the state. RunFrame picks it up, and Update does not call RunFrame before
    // IsReady holds.
    m_nextState = kStart;
}

// Frees the row objects and nulls the pointers, so it may run again, or in direct mode where no
// rows were made.
void CPauseMail::DestroyRows() {
    for (CSEObj** set : {m_mailRowUnread, m_mailRowRead})
        for (int32_t i = 0; i < 4; ++i) {
            delete set[i];
            set[i] = nullptr;
        }
    for (CSEObj** set : {m_groupRowAllRead, m_groupRowUnread})
        for (int32_t i = 0; i < 8; ++i) {
            delete set[i];
            set[i] = nullptr;
        }
}

void CPauseMail::Close() {
    // The pages Open selected go with the page, loaded or still loading (a menu closed early would otherwise
    // leave the mobile set selected and resident). A page that is not open holds none: a second Close, or
    // the destructor after one, leaves whatever another screen selected since.
    if (g_pFont != nullptr && m_open != 0) g_pFont->ReleaseAltPages();
    // The list drops its pointer to the mail file before the file is deleted.
    m_select.Clear();
    m_select.m_mailFile = nullptr;
    delete m_mailFile;
    m_mailFile = nullptr;
    // The rows were created on the layout's slot, so they go before the layout.
    DestroyRows();
    delete m_phoneTexture;
    m_phoneTexture = nullptr;
    delete m_layout;
    m_layout = nullptr;
    m_loadBits = 0;
    m_open = 0;
}

bool CPauseMail::FileReady() const { return m_mailFile != nullptr && m_mailFile->IsReady(); }

// Polls the loads and does work as well: the first call that finds the layout able to set up also
// runs SetupLayout. The bits stay set until Open or Close clears them, so the setup runs once per
// opening.
bool CPauseMail::IsReady() {
    if (m_mailFile != nullptr && m_mailFile->IsLoaded()) m_loadBits |= kFileReady;
    if (mail_page::FontPagesLoaded()) m_loadBits |= kFontReady;
    // The layout waits for the phone texture because SetupLayout hands that texture's handle to
    // the objects.
    if (m_layout != nullptr && (m_loadBits & kLayoutReady) == 0 && (m_phoneTexture == nullptr || m_phoneTexture->IsLoaded())) {
        if (m_layout->Setup(1) != 0) {
            SetupLayout();
            m_loadBits |= kLayoutReady;
        } else if (m_layout->HasFailed()) {
            // A project that cannot be read never sets up: the page runs without its layout, so that the
            // inbox can still be left.
            m_loadBits |= kLayoutReady;
        }
    }
    return (m_loadBits & (kLayoutReady | kFileReady | kFontReady)) == (kLayoutReady | kFileReady | kFontReady);
}

// Answers whether loading is done, including a mail picture that is still arriving. It is not the
// m_finished flag, which Leave sets when the page ends.
int32_t CPauseMail::IsFinished() {
    const bool pictureLoading = m_pictureTexture != nullptr && !m_pictureTexture->IsLoaded();
    return IsReady() && !pictureLoading ? 1 : 0;
}

// Null while the layout is missing or not built, so callers test the result before using it.
CSEObj* CPauseMail::Obj(int32_t n) const { return m_layout != nullptr && m_layout->IsBuilt() ? m_layout->GetObj(n) : nullptr; }

void CPauseMail::SetupLayout() {
    mail_page::RootAnimate(2, 0);
    mail_page::RootAnimate(0, 0);
    // Without a phone texture the override is -1.
    const int32_t texture = m_phoneTexture != nullptr ? m_phoneTexture->texture : -1;
    for (int32_t n = 0; n < 10; ++n)
        if (CSEObj* o = m_layout->GetObj(n)) {
            o->SetTextureOverride(texture);
            o->SetHidden(0);
            o->Stop();
        }
    // The gap between the reader's first lines: the sender line sits further from the body than the lines do.
    if (CSEObj* reader = m_layout->GetObj(2)) {
        float y[3][2] = {};
        for (int32_t i = 0; i < 3; ++i) reader->AttachNodePosition(PauseNodeId(2, 21 + uint32_t(i)), y[i], 1);
        reader->Evaluate();
        // The extra space is the first line step minus the second: with y at 100, 140 and 170 it
        // is 40 - 30 = 10.
        m_contents.m_pictureGap = (y[1][1] - y[0][1]) - (y[2][1] - y[1][1]);
    }
    // Direct mode has no lists, so no rows are built.
    if (m_directMode != 0) return;
    // Creates separate instances of one layout object, since a single object cannot stand at
    // several rows at once. Each visible row needs two sets, one per read state.
    auto make = [&](CSEObj** set, int32_t count, int32_t object) {
        for (int32_t i = 0; i < count; ++i) {
            set[i] = new CSEObj(m_layout->GetSlot(), object, 1);
            set[i]->m_priority = uint16_t(mail_page::kRowPriority);
            set[i]->SetTextureOverride(texture);
        }
    };
    make(m_mailRowUnread, 4, 5);
    make(m_mailRowRead, 4, 6);
    make(m_groupRowAllRead, 8, 7);
    make(m_groupRowUnread, 8, 8);
    // The objects the rows were made from are hidden, leaving only the instances to be seen.
    for (int32_t n = 5; n <= 8; ++n)
        if (CSEObj* o = m_layout->GetObj(n)) o->SetHidden(1);
}

void CPauseMail::Update() {
    if (IsReady()) {
        RunFrame(ReadPauseInput(m_listener));
        SubmitGuide();
    }
    // Checked even while loading, so a pause root that has left its zero state also ends a page
    // that never became ready.
    if (CActionPauseRoot* root = GetPauseRoot(); root != nullptr && root->GetState() != 0) m_finished = 1;
}

void CPauseMail::Leave() {
    MarkMsgWindowDirty();
    m_finished = 1;
    // kIdle has no case in RunFrame, AnimateState or Draw, so the page does nothing more after
    // this.
    m_nextState = kIdle;
}

// Runs one frame of the current state. A state requested now is adopted at the start of the next
// call, so the AnimateState at the end still sees the state that made the request. The entering
// states therefore last exactly one frame and start their animations once.
void CPauseMail::RunFrame(const PauseInput& in) {
    if (m_nextState != kNoState) {
        m_state = m_nextState;
        m_nextState = kNoState;
    }
    switch (m_state) {
    case kStart:
        SetPauseRootBusy(0);
        if (m_directMode == 0) mail_page::SetBudget(mail_page::kListBudgetMs);
        // A file can have finished loading without being ready for use; the list is then given
        // null instead.
        m_select.Reset(FileReady() ? m_mailFile : nullptr);
        m_nextState = m_directMode != 0 ? kOpenMail : kEnterGroups;
        break;
    case kEnterGroups:
        m_select.Rebuild();
        m_nextState = kGroups;
        break;
    case kGroups: GroupInput(in); break;
    case kLeave:
    case kLeaveDirect:
        // The pause root's frame stays as the page found it: its object 0 in sight, the reader's object 1 gone.
        if (CSEObj* frame = PauseRootObj(0)) frame->SetHidden(0);
        if (CSEObj* reader = PauseRootObj(1)) reader->SetHidden(1);
        Leave();
        break;
    case kEnterMails:
        // Rebuilt on each entry, also on the way back from the reader, where a mail has just been
        // marked as read.
        m_select.Rebuild();
        m_nextState = kMails;
        break;
    case kMails: MailInput(in); break;
    case kOpenMail: OpenMail(); break;
    case kRead: ReaderInput(in); break;
    case kCloseMail:
        if (m_pictureTexture != nullptr) {
            // The texture is not deleted while its load is running, so the state repeats until the
            // load ends. m_openMail keeps its value meanwhile, and Draw goes on showing the mail.
            if (!m_pictureTexture->IsLoaded() || (m_mailFile != nullptr && !m_mailFile->IsLoaded())) break;
            SetPauseRootBusy(0);
            delete m_pictureTexture;
            m_pictureTexture = nullptr;
        }
        m_openMail = -1;
        m_nextState = m_directMode != 0 ? kLeaveDirect : kEnterMails;
        break;
    default: break;
    }
    AnimateState();
}

// Animates both objects of each row. Which of them is visible depends on the read state and can
// change, so the hidden one is kept in step.
void CPauseMail::AnimateRows(CSEObj* const* a, CSEObj* const* b, int32_t count, int32_t anim) {
    for (int32_t i = 0; i < count; ++i) {
        mail_page::Animate(a[i], anim);
        mail_page::Animate(b[i], anim);
    }
}

// Shows, for each row, the object that matches the group's read state and hides its twin. Rows
// past the visible count end with both hidden. It runs every frame of the group list, so the rows
// follow nodes 38 onward while the phone object is animated.
void CPauseMail::PlaceGroupRows() {
    const int32_t visible = m_select.VisibleGroups();
    for (int32_t i = 0; i < CPauseMailSelect::kGroupRows; ++i) {
        const bool shown = i < visible;
        const bool allRead = shown && m_select.AllRead(m_select.m_groupTop + i);
        CSEObj* on = allRead ? m_groupRowAllRead[i] : m_groupRowUnread[i];
        CSEObj* off = allRead ? m_groupRowUnread[i] : m_groupRowAllRead[i];
        if (off != nullptr) off->SetHidden(1);
        if (on == nullptr) continue;
        on->SetHidden(shown ? 0 : 1);
        float at[2];
        if (shown && PauseNodePosition(Obj(0), PauseNodeId(0, 38 + uint32_t(i)), at)) on->SetPosition(at[0], at[1]);
    }
}

void CPauseMail::PlaceMailRows() {
    const int32_t visible = m_select.VisibleMails();
    for (int32_t i = 0; i < CPauseMailSelect::kMailRows; ++i) {
        const bool shown = i < visible;
        const int32_t position = m_select.m_mailTop + i;
        const bool read = shown && m_select.IsRead(position);
        CSEObj* on = read ? m_mailRowRead[i] : m_mailRowUnread[i];
        CSEObj* off = read ? m_mailRowUnread[i] : m_mailRowRead[i];
        if (off != nullptr) off->SetHidden(1);
        if (on == nullptr) continue;
        on->SetHidden(shown ? 0 : 1);
        if (!shown) continue;
        float at[2];
        if (PauseNodePosition(Obj(0), PauseNodeId(0, 18 + uint32_t(i)), at)) on->SetPosition(at[0], at[1]);
        const int32_t mail = m_select.MailAt(position);
        const bool picture = FileReady() && m_mailFile->table.HasPicture(mail);
        // The picture sign is node 2 of whichever object is shown: 6 for a read mail, 5 for an
        // unread one.
        on->SetNodeHidden(PauseNodeId(read ? 6 : 5, 2), picture ? 0 : 1);
    }
}

void CPauseMail::SetReaderFrames(int32_t scroll) {
    if (CSEObj* reader = Obj(2)) {
        // The time stops at frame 2, so a scroll of 5 gives the same frame as a scroll of 2.
        const float frame = float(std::min(scroll, 2));
        reader->SetNodeTime(PauseNodeId(2, 15), frame);
        reader->SetNodeTime(PauseNodeId(2, 16), frame);
    }
}

// Brings the layout in line with the state RunFrame has just run. Entering and leaving states
// start animations, while the steady states only refresh row positions or reader frames, since
// restarting an animation every frame would hold it at its beginning.
void CPauseMail::AnimateState() {
    const bool hasGroups = m_select.GetGroupCount() > 0;
    const bool hasMails = hasGroups && m_select.MailCount() > 0;
    switch (m_state) {
    case kEnterGroups:
        mail_page::HideNodes(Obj(0), 0, 33, 35, true);
        if (CSEObj* cursor = Obj(9)) cursor->SetHidden(hasGroups ? 0 : 1);
        mail_page::Animate(Obj(0), 0);
        mail_page::Animate(Obj(9), 0, 1);
        AnimateRows(m_groupRowAllRead, m_groupRowUnread, CPauseMailSelect::kGroupRows, 0);
        PlaceGroupRows();
        break;
    case kGroups: PlaceGroupRows(); break;
    case kLeave:
        mail_page::Animate(Obj(0), 2);
        mail_page::Animate(Obj(9), 2);
        AnimateRows(m_groupRowAllRead, m_groupRowUnread, CPauseMailSelect::kGroupRows, 2);
        break;
    case kEnterMails:
        // Nodes 33 to 35 and the cursor are shown only when the group has mails.
        mail_page::HideNodes(Obj(0), 0, 33, 35, !hasMails);
        if (CSEObj* cursor = Obj(1)) cursor->SetHidden(hasMails ? 0 : 1);
        mail_page::Animate(Obj(0), 0);
        mail_page::Animate(Obj(1), 0, 1);
        AnimateRows(m_mailRowUnread, m_mailRowRead, CPauseMailSelect::kMailRows, 0);
        PlaceMailRows();
        break;
    case kMails: PlaceMailRows(); break;
    case kLeaveDirect:
        mail_page::Animate(Obj(0), 2);
        mail_page::Animate(Obj(1), 2);
        AnimateRows(m_mailRowUnread, m_mailRowRead, CPauseMailSelect::kMailRows, 2);
        break;
    case kOpenMail: {
        mail_page::RootAnimate(2, 2);
        AnimateRows(m_mailRowUnread, m_mailRowRead, CPauseMailSelect::kMailRows, 2);
        mail_page::Animate(Obj(2), 0);
        SetReaderFrames(m_contents.m_scroll);
        mail_page::Animate(Obj(3), 0);
        mail_page::Animate(Obj(4), 0);
        // OpenMail ran earlier in this same frame, so m_openMail already names the new mail, or is
        // negative if none was opened.
        const bool picture = m_openMail >= 0 && FileReady() && m_mailFile->table.HasPicture(m_openMail);
        if (CSEObj* subject = Obj(3)) subject->SetNodeHidden(PauseNodeId(3, 2), picture ? 0 : 1);
        break;
    }
    case kRead: SetReaderFrames(m_contents.m_scroll); break;
    case kCloseMail:
        mail_page::RootAnimate(2, 0);
        mail_page::Animate(Obj(2), 2);
        SetReaderFrames(m_select.m_mailTop);
        mail_page::Animate(Obj(3), 2);
        mail_page::Animate(Obj(4), 2);
        break;
    default: break;
    }
}

void CPauseMail::GroupInput(const PauseInput& in) {
    const bool hasMails = m_select.GetGroupCount() > 0 && m_select.MailCount() > 0;
    if (in.mouse) {
        int32_t row = m_select.m_groupRow;
        if (PauseHoverRow(192, 385, 500, 35, 1, m_select.VisibleGroups(), &row)) m_select.SetGroupRow(row);
        if (in.wheel != 0) m_select.ScrollGroups(in.wheel);
        mail_page::MouseClickCommand();
    }
    // The cursor moves before confirm is tested, so a press of both in one frame opens the row
    // moved to. Down wins over up.
    if (hasMails && (in.Pressed(kPadMenuDown) || in.Repeated(kPadMenuDown))) m_select.MoveGroupCursor(1);
    else if (hasMails && (in.Pressed(kPadMenuUp) || in.Repeated(kPadMenuUp))) m_select.MoveGroupCursor(-1);
    // An empty list ignores confirm but still accepts cancel below. The return makes confirm win
    // when both arrive together.
    if (in.confirm && hasMails) {
        mail_page::Animate(Obj(9), 4, 2);
        AnimateRows(m_groupRowAllRead, m_groupRowUnread, CPauseMailSelect::kGroupRows, 2);
        PlayPauseCue(kPauseCueDecide);
        m_select.ResetOrder();
        m_nextState = kEnterMails;
        return;
    }
    if (in.cancel) {
        PlayPauseCue(kPauseCueCancel);
        m_nextState = kLeave;
    }
}

void CPauseMail::MailInput(const PauseInput& in) {
    const bool hasMails = m_select.MailCount() > 0;
    if (in.mouse) {
        int32_t row = m_select.m_mailRow;
        if (PauseHoverRow(192, 385, 500, 65, 3, m_select.VisibleMails(), &row)) m_select.SetMailRow(row);
        if (in.wheel != 0) m_select.ScrollMails(in.wheel);
        mail_page::MouseClickCommand();
    }
    if (hasMails && (in.Pressed(kPadMenuDown) || in.Repeated(kPadMenuDown))) m_select.MoveMailCursor(1);
    else if (hasMails && (in.Pressed(kPadMenuUp) || in.Repeated(kPadMenuUp))) m_select.MoveMailCursor(-1);
    // The order changes before confirm is read, and OpenMail looks the mail up a frame later, so
    // the choice follows the new order.
    if (hasMails && in.Pressed(mail_page::kFaceButton4)) m_select.CycleOrder();
    if (in.confirm && hasMails) {
        mail_page::Animate(Obj(1), 4);
        PlayPauseCue(kPauseCueDecide);
        // The pause root's objects 0 and 1 trade places: 0 leaves when the reader opens, and
        // cancelling from the reader brings it back.
        mail_page::RootLeave(0);
        mail_page::RootAnimate(1, 0);
        m_nextState = kOpenMail;
        return;
    }
    if (in.cancel) {
        mail_page::Animate(Obj(1), 2);
        m_select.ResetMailCursor();
        AnimateRows(m_mailRowUnread, m_mailRowRead, CPauseMailSelect::kMailRows, 2);
        PlayPauseCue(kPauseCueCancel);
        mail_page::RootAnimate(0, 0);
        mail_page::RootLeave(1);
        m_nextState = kEnterGroups;
    }
}

void CPauseMail::OpenMail() {
    // Set before the checks, so a mail that cannot be opened still leads to the reader, where
    // cancel works. Draw then shows just the heading, as m_openMail is still negative.
    m_nextState = kRead;
    if (!FileReady()) return;
    const int32_t mail = m_directMode != 0 ? m_directMail : m_select.MailAt(m_select.ChosenPosition());
    // A number outside the file (a stale notice or log entry) opens nothing.
    if (!m_mailFile->table.IsMail(mail)) return;
    m_openMail = mail;
    // The mail gains the read flag, and the next line takes its new mark out of the save data.
    SetMailReadFlags(m_mailFile, mail, kMailLogRead);
    if (g_pSaveData != nullptr) g_pSaveData->ChangeMailFlagsById(uint32_t(mail), kMailLogNew, false);
    const bool picture = m_mailFile->table.HasPicture(mail);
    char path[160];
    if (picture && m_pictureTexture == nullptr &&
        FormatMailPicturePath(path, sizeof path, m_mailFile->GetPictureName(mail))) {
        // The root stays busy from here until kCloseMail frees the texture. Reading and scrolling
        // go on while the picture loads, because IsReady does not look at it.
        SetPauseRootBusy(1);
        vqd::heap_push_category(mail_page::kInstanceHeap, 0);
        m_pictureTexture = new CFileTexture(path, mail_page::kInstanceHeap, 7, true, 0, 0, 0, false);
        vqd::heap_pop_category();
    }
    m_contents.Start(int32_t(m_mailFile->GetLineCount(mail)), picture);
}

void CPauseMail::ReaderInput(const PauseInput& in) {
    const bool wheel = in.mouse && in.wheel != 0;
    // The text moves one line per frame at most: a larger wheel value counts as one step, and up
    // wins over down.
    if (in.Pressed(kPadMenuUp) || in.Repeated(kPadMenuUp) || (wheel && in.wheel < 0)) m_contents.Scroll(-1);
    else if (in.Pressed(kPadMenuDown) || in.Repeated(kPadMenuDown) || (wheel && in.wheel > 0)) m_contents.Scroll(1);
    if (in.mouse) mail_page::MouseClickCommand();
    // A scroll on the frame of a cancel does not swallow it.
    if (in.cancel) {
        mail_page::RootLeave(1);
        mail_page::RootAnimate(0, 0);
        PlayPauseCue(kPauseCueCancel);
        m_nextState = kCloseMail;
    }
}

void CPauseMail::SubmitGuide() const {
    bool decide = false;
    // The range tests depend on the order of the state enum: group states run from kEnterGroups to
    // kLeave, mail states from kEnterMails to kLeaveDirect. The reader falls in neither, so it
    // offers no confirm word.
    if (m_state >= kEnterGroups && m_state <= kLeave) decide = m_select.GetGroupCount() > 0;
    else if (m_state >= kEnterMails && m_state <= kLeaveDirect) decide = m_select.MailCount() > 0;
    SubmitPauseGuide(decide ? 22 : 0, 15);
}

void CPauseMail::PrintAt(int32_t object, uint32_t node, const char* text) const {
    CSEObj* o = Obj(object);
    if (o == nullptr || g_pFont == nullptr || text == nullptr) return;
    o->SetupFontFromNode(PauseNodeId(object, node), 0);
    // The text goes through "%s" so that a percent sign inside a mail is printed and not read as a
    // format.
    g_pFont->Printf("%s", text);
}

void CPauseMail::DrawScrollBar(int32_t object, uint32_t first, uint32_t second, int32_t top, int32_t visible,
                               int32_t total) const {
    float a[2], b[2];
    // An empty list or a missing corner node draws no bar.
    if (total <= 0 || !PauseNodePosition(Obj(object), PauseNodeId(object, first), a) ||
        !PauseNodePosition(Obj(object), PauseNodeId(object, second), b))
        return;
    DrawSpriteBox(a[0], a[1], b[0], b[1], mail_page::kRowPriority, top, visible, total);
}

// Draws the text and moving parts for the current state, grouped as in SubmitGuide: group list,
// mail list, reader. Positions are read from the layout on each call, so text and cursor follow
// its animation.
void CPauseMail::Draw() {
    if (!IsReady() || g_pFont == nullptr) return;
    switch (m_state) {
    case kEnterGroups:
    case kGroups:
    case kLeave:
        PrintAt(0, 37, PauseText(PauseTextId::kMailInbox));
        if (m_select.GetGroupCount() == 0) {
            PrintAt(0, 32, PauseText(PauseTextId::kMailNone));
            break;
        }
        if (CSEObj* prompt = GetPauseRoot() != nullptr ? PauseRootObj(2) : nullptr) {
            prompt->SetupFontFromNode(PauseNodeId(2, 4), 0);
            g_pFont->Printf("%s", PauseText(PauseTextId::kMailChoose));
        }
        if (float at[2]; Obj(9) != nullptr &&
                         PauseNodePosition(Obj(0), PauseNodeId(0, 38 + uint32_t(m_select.m_groupRow)), at))
            Obj(9)->SetPosition(at[0], at[1]);
        for (int32_t i = 0; i < m_select.VisibleGroups(); ++i)
            PrintAt(0, 46 + uint32_t(i), m_select.GroupName(m_select.m_groupTop + i));
        DrawScrollBar(0, 30, 31, m_select.m_groupTop, m_select.VisibleGroups(), m_select.GetGroupCount());
        break;
    case kEnterMails:
    case kMails:
    case kLeaveDirect: {
        PrintAt(0, 15, PauseText(PauseTextId::kMailInbox));
        char counter[32];
        // Three unread mails out of twelve print as "003/012".
        std::snprintf(counter, sizeof counter, "%03d/%03d", m_select.UnreadCount(), m_select.MailCount());
        PrintAt(0, 17, counter);
        const PauseTextId orders[3] = {PauseTextId::kMailOrderArrival, PauseTextId::kMailOrderUnread,
                                       PauseTextId::kMailOrderSender};
        // The clamp keeps an order mode outside 0-2 from reading past the table.
        PrintAt(0, 16, PauseText(orders[std::clamp(m_select.m_orderMode, 0, 2)]));
        if (m_select.MailCount() == 0) {
            PrintAt(0, 32, PauseText(PauseTextId::kMailNone));
            break;
        }
        if (CSEObj* prompt = GetPauseRoot() != nullptr ? PauseRootObj(2) : nullptr) {
            prompt->SetupFontFromNode(PauseNodeId(2, 4), 0);
            g_pFont->Printf("%s", PauseText(PauseTextId::kMailChoose));
        }
        if (float at[2]; Obj(1) != nullptr &&
                         PauseNodePosition(Obj(0), PauseNodeId(0, 18 + uint32_t(m_select.m_mailRow)), at))
            Obj(1)->SetPosition(at[0], at[1]);
        for (int32_t i = 0; i < m_select.VisibleMails() && m_mailFile != nullptr; ++i) {
            const int32_t mail = m_select.MailAt(m_select.m_mailTop + i);
            PrintAt(0, 22 + uint32_t(i), m_mailFile->GetSubject(mail));
            PrintAt(0, 26 + uint32_t(i), m_mailFile->GetSender(mail));
        }
        DrawScrollBar(0, 30, 31, m_select.m_mailTop, m_select.VisibleMails(), m_select.MailCount());
        break;
    }
    case kOpenMail:
    case kRead:
    case kCloseMail: {
        PrintAt(2, 17, PauseText(PauseTextId::kMailInboxGroup));
        CSEObj* reader = Obj(2);
        if (m_openMail < 0 || reader == nullptr) break;
        float at[4][2] = {};
        // Reads nodes 20 to 23 in one evaluation; at[i] is node 20 + i.
        for (int32_t i = 0; i < 4; ++i) reader->AttachNodePosition(PauseNodeId(2, 20 + uint32_t(i)), at[i], 1);
        reader->Evaluate();
        const bool senderShown = m_contents.HeaderLineVisible(1);
        // The line height comes from two body lines, nodes 22 and 23, while the sender shows, and
        // from nodes 20 and 21 once it has scrolled away.
        const float height = senderShown ? at[3][1] - at[2][1] : at[1][1] - at[0][1];
        // Missing nodes leave zeros and so a height of 0; the last good height is then kept.
        if (height > 0.0f) m_contents.m_lineHeight = height;
        const float line = m_contents.m_lineHeight;
        // The header lines take nodes in turn. With the subject scrolled off, the sender moves up
        // to text node 20 and sign node 18.
        uint32_t textNode = 20, signNode = 18;
        CSEObj* subjectSign = Obj(3);
        CSEObj* senderSign = Obj(4);
        // Both signs start hidden and are shown again below if their line is visible, so a sign
        // does not outlive a line that scrolled away.
        for (CSEObj* sign : {subjectSign, senderSign})
            if (sign != nullptr) sign->SetHidden(1);
        float sign[2];
        if (m_contents.HeaderLineVisible(0)) {
            PrintAt(2, textNode++, m_mailFile->GetSubject(m_openMail));
            if (subjectSign != nullptr && PauseNodePosition(reader, PauseNodeId(2, signNode++), sign)) {
                subjectSign->SetPosition(sign[0], sign[1]);
                subjectSign->SetHidden(0);
            }
        }
        if (senderShown) {
            PrintAt(2, textNode++, m_mailFile->GetSender(m_openMail));
            if (senderSign != nullptr && PauseNodePosition(reader, PauseNodeId(2, signNode), sign)) {
                senderSign->SetPosition(sign[0], sign[1]);
                senderSign->SetHidden(0);
            }
        }
        // The body starts at node 22 under the sender (a line higher once the subject has gone), else at 20.
        float firstY = senderShown ? at[2][1] - (m_contents.HeaderLineVisible(0) ? 0.0f : line) : at[0][1];
        const int32_t first = m_contents.FirstBodyLine();
        for (int32_t i = 0; i < m_contents.VisibleBodyLines(); ++i) {
            reader->SetupFontFromNode(PauseNodeId(2, 22), 0);
            // The font setup comes from node 22 and only y is replaced: with firstY 200 and a line
            // height of 30 the lines stand at 200, 230 and 260.
            g_pFont->m_y = int32_t(firstY + float(i) * line);
            g_pFont->Printf("%s", m_mailFile->GetLine(m_openMail, uint32_t(first + i)));
        }
        // The picture is skipped until its load has ended with a valid handle, so the text can be
        // read before it appears.
        if (m_pictureTexture != nullptr && m_pictureTexture->IsLoaded() && m_pictureTexture->texture >= 0 &&
            m_contents.PictureVisible()) {
            float picture[2] = {};
            reader->AttachNodePosition(PauseNodeId(2, 26), picture, 1);
            reader->Evaluate();
            m_pictureSprite->SetTextureHandle(m_pictureTexture->texture);
            // Only x comes from node 26. The height is measured from the first line, node 20, so
            // the picture scrolls with the text.
            m_pictureSprite->SetPosition(picture[0], at[0][1] + m_contents.PictureOffset(), mail_page::kRowPriority);
            m_pictureSprite->SetSize(CPauseMailContents::kPicture, CPauseMailContents::kPicture);
            // The fraction is cut: an alpha of 0.5 becomes 127.
            m_pictureSprite->SetAlpha(uint8_t(m_contents.PictureAlpha() * 255.0f));
            m_pictureSprite->Draw();
        }
        if (m_contents.EndVisible()) {
            reader->SetupFontFromNode(PauseNodeId(2, 20), 0);
            g_pFont->m_y = int32_t(at[0][1] + float(m_contents.EndRow()) * line);
            g_pFont->Printf("%s", PauseText(PauseTextId::kMailEnd));
        }
        float corners[2][2];
        if (PauseNodePosition(reader, PauseNodeId(2, 24), corners[0]) &&
            PauseNodePosition(reader, PauseNodeId(2, 25), corners[1]))
            DrawSpriteBoxFilled(corners[0][0], corners[0][1], mail_page::kRowPriority, corners[1][0] - corners[0][0],
                                corners[1][1] - corners[0][1], m_contents.m_scroll, CPauseMailContents::kLines,
                                m_contents.ScrollRange(), 0, mail_page::kBarFill, mail_page::kBarBorder);
        break;
    }
    default: break;
    }
}
