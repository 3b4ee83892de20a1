// The mail lists and the mail reader of the mail page. CPauseMailSelect turns the current protagonist's
// mail log into at most 15 sender groups, orders the groups and the mails in them, and keeps the cursors
// and scroll positions of the group list (8 rows) and of the chosen group's mail list (4 rows).
// CPauseMailContents keeps the scroll position of the reader: a subject line, a sender line, the body lines
// and an optional 320-pixel picture, 12 lines tall.
#pragma once

#include <cstdint>
#include <memory>

class CFileMail;

constexpr uint32_t kMailLogRead = 0x20000000u;
constexpr uint32_t kMailLogNew = 0x04000000u;

// Sets log flags of a mail; when they hold the read flag and the mail names a scenario flag, that flag is
// set too (the mail page's direct mode and the lists share this).
void SetMailReadFlags(const CFileMail* file, int32_t mail, uint32_t flags);

class CPauseMailSelect {
public:
    static constexpr int32_t kMaxGroups = 15;
    static constexpr int32_t kMaxGroupMails = 128;
    static constexpr int32_t kGroupNameBytes = 260;  // 259 characters and the terminator
    static constexpr int32_t kGroupRows = 8;
    static constexpr int32_t kMailRows = 4;
    static constexpr int32_t kGeneralOrder = -100;

    struct Group {
        char name[kGroupNameBytes];
        int32_t count;
        int32_t order;
        int32_t mails[kMaxGroupMails][2];  // (mail number, sender index), newest first before ordering
    };
    static_assert(sizeof(Group) == 1292);

    CPauseMailSelect();
    // Clears the groups, the order and the mail cursor and builds from the file (none: empty lists). The
    // group cursor survives, so it is where it was when the page opens again.
    void Reset(const CFileMail* file);
    void Rebuild();
    void Clear();

    int32_t GetGroupCount() const { return m_groupCount; }
    int32_t ChosenGroup() const { return m_groupTop + m_groupRow; }
    const char* GroupName(int32_t group) const;
    const Group* GetGroup(int32_t group) const;
    // Of the chosen group: the mail at a position, the number of mails, the number not yet read.
    int32_t MailAt(int32_t position) const;
    int32_t MailCount() const;
    int32_t UnreadCount() const;
    int32_t ChosenPosition() const { return m_mailTop + m_mailRow; }
    int32_t VisibleGroups() const;
    int32_t VisibleMails() const;
    // Sets log flags of the mail at a position of the chosen group; a read mail sets the flag it names.
    void SetMailFlags(int32_t position, uint32_t flags);
    bool IsRead(int32_t position) const;
    bool AllRead(int32_t group) const;

    void MoveGroupCursor(int32_t step) { MoveCursor(step, m_groupCount, kGroupRows, &m_groupTop, &m_groupRow); }
    void MoveMailCursor(int32_t step) { MoveCursor(step, MailCount(), kMailRows, &m_mailTop, &m_mailRow); }
    void ScrollGroups(int32_t step) { Scroll(step, m_groupCount, kGroupRows, &m_groupTop); }
    void ScrollMails(int32_t step) { Scroll(step, MailCount(), kMailRows, &m_mailTop); }
    void SetGroupRow(int32_t row) { SetRow(row, m_groupCount, kGroupRows, &m_groupRow); }
    void SetMailRow(int32_t row) { SetRow(row, MailCount(), kMailRows, &m_mailRow); }
    // The fourth face button in the mail list: (mode, direction) steps (0,0) (0,1) (1,0) (1,1) (2,0) (2,1);
    // the order by sender only in the first group.
    void CycleOrder();
    void ResetMailCursor() { m_mailTop = m_mailRow = 0; }
    void ResetOrder() { m_orderMode = 0; m_orderReverse = 0; }

    int32_t m_mailTop = 0;
    int32_t m_mailRow = 0;
    int32_t m_orderMode = 0;
    const CFileMail* m_mailFile = nullptr;
    uint8_t m_orderReverse = 0;
    int32_t m_senderCount = 0;
    int32_t m_groupTop = 0;
    int32_t m_groupRow = 0;
    int32_t m_groupCount = 0;

private:
    static void MoveCursor(int32_t step, int32_t count, int32_t rows, int32_t* top, int32_t* row);
    static void Scroll(int32_t step, int32_t count, int32_t rows, int32_t* top);
    static void SetRow(int32_t row, int32_t count, int32_t rows, int32_t* current);
    void Build();
    void OrderMails(Group& group) const;
    std::unique_ptr<Group[]> m_groups;
    std::unique_ptr<Group[]> m_scratch;
};

class CPauseMailContents {
public:
    static constexpr int32_t kLines = 12;
    static constexpr float kPicture = 320.0f;

    virtual ~CPauseMailContents() = default;
    void Start(int32_t lines, bool picture);
    bool HeaderLineVisible(int32_t n) const { return m_scroll <= n; }
    int32_t FirstBodyLine() const { return m_scroll >= 2 ? m_scroll - 2 : 0; }
    int32_t VisibleBodyLines() const;
    float PictureOffset() const;
    bool PictureVisible() const { return m_scroll + kLines >= m_lines + 2; }
    float PictureAlpha() const;
    bool EndVisible() const;
    int32_t EndRow() const { return m_lines >= kLines || m_picture != 0 ? 11 : m_lines; }
    int32_t ScrollRange() const;
    // One line back (-1) or on (+1), as far as the text and picture reach.
    bool Scroll(int32_t step);

    float m_lineHeight = 32.0f;
    int32_t m_picture = 0;
    int32_t m_scroll = 0;
    int32_t m_lines = 0;
    float m_pictureGap = 0.0f;
};
