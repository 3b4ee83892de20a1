// The mail page of the pause menu: the phone inbox of the current protagonist, grouped by sender group, and
// the reader of one mail with its optional picture. Opening a mail marks it read in the mail log and sets
// the scenario flag it names. The mail notice makes its own page and shows one mail on it (direct mode).
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"
#include "src/pause/pause_mail_select.h"
#include "src/pause/pause_page_input.h"

class CCSEObjAll;
class CSEObj;
class CFileMail;
class CFileTexture;
class CSIXAXISListener;
class CSprite;

// The picture path of a mail, "data/2d/cse/mail/<name>.dds", into a buffer of the given size; false (and
// an empty text) for a name that is empty, does not fit or would leave the folder (a separator or "..").
bool FormatMailPicturePath(char* out, uint32_t size, const char* name);

class CPauseMail : public CPauseBase {
public:
    enum State : int32_t {
        kIdle = 0, kStart, kEnterGroups, kGroups, kLeave, kEnterMails, kMails, kLeaveDirect, kOpenMail, kRead,
        kCloseMail, kNoState
    };
    static constexpr uint32_t kLayoutReady = 0x80000000u, kFileReady = 0x40000000u, kFontReady = 0x20000000u;

    CPauseMail();
    ~CPauseMail() override;
    int32_t IsFinished() override;
    void Open() override;
    void Close() override;
    void Update() override;
    void Draw() override;
    int32_t GetResult() override { return IsFinished() != 0 && m_finished != 0 ? 1 : 0; }
    int32_t GetState() override { return m_finished; }
    // Mode 1 shows the given mail alone.
    void SetDirectMail(int32_t mode, int32_t mail) {
        m_directMode = mode;
        m_directMail = mail;
    }

    // One frame of the ready page with this input: the pending state is entered and the state's work runs.
    void RunFrame(const PauseInput& in);
    // Replaces the mail loader Open made (the page owns it either way).
    void UseMailFile(CFileMail* file);
    bool IsReady();
    // The button guide of the current state: decide where a list has something to choose, always back.
    void SubmitGuide() const;

    int32_t m_state = kIdle;
    int32_t m_nextState = kNoState;
    CPauseMailSelect m_select;
    CPauseMailContents m_contents;
    CFileMail* m_mailFile = nullptr;
    uint32_t m_loadBits = 0;
    CFileTexture* m_phoneTexture = nullptr;
    CFileTexture* m_pictureTexture = nullptr;
    CSprite* m_pictureSprite = nullptr;
    int32_t m_finished = 0;
    int32_t m_directMode = 0;
    int32_t m_directMail = -1;
    int32_t m_open = 0;
    // The mail the reader shows, -1 none.
    int32_t m_openMail = -1;

private:
    bool FileReady() const;
    void SetupLayout();
    void Leave();
    void OpenMail();
    void GroupInput(const PauseInput& in);
    void MailInput(const PauseInput& in);
    void ReaderInput(const PauseInput& in);
    void DestroyRows();
    // The state's layout animations, run after its work each frame.
    void AnimateState();
    static void AnimateRows(CSEObj* const* a, CSEObj* const* b, int32_t count, int32_t anim);
    // The visible rows of the lists at their anchors, as the unread or the read kind of row.
    void PlaceGroupRows();
    void PlaceMailRows();
    // The reader's scroll frames (nodes 15 and 16) show how far the text has scrolled, at most 2.
    void SetReaderFrames(int32_t scroll);
    void DrawScrollBar(int32_t object, uint32_t first, uint32_t second, int32_t top, int32_t visible, int32_t total) const;
    CSEObj* Obj(int32_t n) const;
    void PrintAt(int32_t object, uint32_t node, const char* text) const;

    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_layout = nullptr;

public:
    // The row instances, for the screens' tests.
    CSEObj* GroupRow(int32_t i, bool allRead) const {
        return i >= 0 && i < 8 ? (allRead ? m_groupRowAllRead[i] : m_groupRowUnread[i]) : nullptr;
    }
    CSEObj* MailRow(int32_t i, bool read) const { return i >= 0 && i < 4 ? (read ? m_mailRowRead[i] : m_mailRowUnread[i]) : nullptr; }
    CCSEObjAll* Layout() const { return m_layout; }

private:
    CSEObj* m_mailRowUnread[4] = {};
    CSEObj* m_mailRowRead[4] = {};
    CSEObj* m_groupRowAllRead[8] = {};
    CSEObj* m_groupRowUnread[8] = {};
};
