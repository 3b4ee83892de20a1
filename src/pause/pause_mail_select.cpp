/*
 * Builds the sorted group and mail lists of the inbox, moves the cursors through them and works
 * out the scroll arithmetic of the reader. Reset takes the mail file and builds the lists from the
 * save data's mail log; the reading methods then look mails up by their position in the chosen
 * group. Read state is not stored in the lists but fetched from the log at each question, so a
 * changed flag shows at once while the order waits for Rebuild. The reader part is separate: Start
 * sets its line count, and its other methods derive from that and the scroll step.
 */
#include "src/pause/pause_mail_select.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "src/file/file_mail.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_sound.h"
#include "src/pause/pause_texts.h"
#include "src/save_data/save_data.h"

namespace {
namespace mail_select {

// Copies at most 259 bytes of a group name and terminates it.
void CopyName(char* out, const char* text) {
    std::strncpy(out, text != nullptr ? text : "", CPauseMailSelect::kGroupNameBytes - 1);
    out[CPauseMailSelect::kGroupNameBytes - 1] = '\0';
}

// Compares just the bytes CopyName keeps, so a name too long for the buffer still finds the group
// it made.
bool SameName(const char* stored, const char* text) {
    return std::strncmp(stored, text, CPauseMailSelect::kGroupNameBytes - 1) == 0;
}

// A group takes at most 128 mails; later ones are left out of it.
void Append(CPauseMailSelect::Group& g, int32_t mail, int32_t sender) {
    // Build appends newest first, so a full group loses its oldest mails.
    if (g.count >= CPauseMailSelect::kMaxGroupMails) return;
    g.mails[g.count][0] = mail;
    g.mails[g.count][1] = sender;
    ++g.count;
}

// Without save data the flags are 0, so mails count as unread.
uint32_t LogFlags(int32_t mail) { return g_pSaveData != nullptr ? g_pSaveData->FindProtagonistValue(uint32_t(mail)) : 0; }

}  // namespace mail_select
}  // namespace

CPauseMailSelect::CPauseMailSelect()
    : m_groups(new Group[kMaxGroups]()), m_scratch(new Group[kMaxGroups]()) {}

void CPauseMailSelect::Clear() {
    std::memset(m_groups.get(), 0, sizeof(Group) * kMaxGroups);
    m_mailTop = m_mailRow = m_orderMode = 0;
    m_orderReverse = 0;
    m_senderCount = 0;
}

// The group cursor is not reset here; Build keeps it if it still points at a group.
void CPauseMailSelect::Reset(const CFileMail* file) {
    std::memset(m_groups.get(), 0, sizeof(Group) * kMaxGroups);
    m_orderMode = 0;
    m_orderReverse = 0;
    m_mailTop = m_mailRow = 0;
    m_senderCount = file != nullptr ? int32_t(file->GetSenderCount()) : 0;
    m_mailFile = file;
    if (file != nullptr) Build();
}

void CPauseMailSelect::Rebuild() {
    if (m_mailFile != nullptr) Build();
}

// Works in the scratch array and copies the result over at the end. The loops touch g_pSaveData
// without a check because a missing save gives a log count of 0.
void CPauseMailSelect::Build() {
    Group* scratch = m_scratch.get();
    std::memset(scratch, 0, sizeof(Group) * kMaxGroups);
    const CFileMail* file = m_mailFile;
    const int32_t logCount = g_pSaveData != nullptr ? g_pSaveData->GetMailCount() : 0;
    int32_t made = 0;
    bool general = false;
    // Pass 1: the mails without a group name, newest first, into the general group.
    for (int32_t i = logCount - 1; i >= 0; --i) {
        const int32_t mail = int32_t(g_pSaveData->GetMailId(i));
        if (!file->table.IsMail(mail) || file->table.HasGroupName(mail)) continue;
        if (!general) {
            mail_select::CopyName(scratch[0].name, PauseText(PauseTextId::kMailInboxGroup));
            scratch[0].order = kGeneralOrder;
            general = true;
            made = 1;
        }
        mail_select::Append(scratch[0], mail, int32_t(file->table.GetSenderIndex(mail)));
    }
    // Pass 2: the named groups, each made by its newest mail.
    for (int32_t i = logCount - 1; i >= 0; --i) {
        const int32_t mail = int32_t(g_pSaveData->GetMailId(i));
        if (!file->table.IsMail(mail) || !file->table.HasGroupName(mail)) continue;
        const char* name = file->table.GetGroupName(mail);
        const bool hasOrder = file->table.HasGroupOrder(mail);
        const int32_t order = hasOrder ? int32_t(std::strtol(file->table.GetGroupOrder(mail), nullptr, 10)) : 0;
        // Starts past the general group, so a named group with the same text as its title stays a
        // group of its own.
        int32_t g = general ? 1 : 0;
        while (g < made && !mail_select::SameName(scratch[g].name, name)) ++g;
        if (g == made) {
            // No room for another group: this mail and every older one stay out of the lists.
            if (made == kMaxGroups) break;
            mail_select::CopyName(scratch[g].name, name);
            ++made;
            // Without an order of its own a group takes its creation number: with a general group
            // present, the first named one gets 2, the next 3.
            scratch[g].order = hasOrder ? order : made;
        } else if (hasOrder) {
            // The log is walked newest to oldest, so the oldest mail that carries an order decides
            // where its group stands.
            scratch[g].order = order;
        }
        mail_select::Append(scratch[g], mail, int32_t(file->table.GetSenderIndex(mail)));
    }
    // Ascending order values: gaps shrinking by 1.3, then passes of gap 1 until nothing moves, so the
    // groups always end sorted.
    int32_t gap = int32_t(made / 1.3);
    bool swapped = true;
    while (gap > 1 || swapped) {
        if (gap < 1) gap = 1;
        swapped = false;
        for (int32_t k = 0; k + gap < made; ++k)
            if (scratch[k + gap].order < scratch[k].order) {
                std::swap(scratch[k], scratch[k + gap]);
                swapped = true;
            }
        if (gap > 1) {
            gap = int32_t(gap / 1.3);
            // Forces another pass after each wide gap; otherwise a pass without swaps could end
            // the sort before gap 1.
            swapped = true;
        }
    }
    m_groupCount = made;
    std::memcpy(m_groups.get(), scratch, sizeof(Group) * kMaxGroups);
    for (int32_t g = 0; g < made; ++g) OrderMails(m_groups[g]);
    // The cursor is kept by position, not by group, so after a rebuild it may stand on another
    // group. It goes back to the top when its position no longer exists.
    if (m_groupTop + m_groupRow >= std::max(made, 1)) m_groupTop = m_groupRow = 0;
}

// Expects the mails newest first, as Build appends them, and permutes them through a copy. Each
// mode has to put every stored mail exactly once, or the group would keep stale entries.
void CPauseMailSelect::OrderMails(Group& group) const {
    const int32_t n = group.count;
    int32_t stored[kMaxGroupMails][2];
    std::memcpy(stored, group.mails, sizeof(int32_t) * 2 * size_t(n));
    int32_t out = 0;
    auto put = [&](int32_t k) {
        group.mails[out][0] = stored[k][0];
        group.mails[out][1] = stored[k][1];
        ++out;
    };
    auto read = [&](int32_t k) { return (mail_select::LogFlags(stored[k][0]) & kMailLogRead) != 0; };
    switch (m_orderMode) {
    // Unread before read, oldest first within each part; the reverse is the exact mirror. Stored
    // unread 9, read 7, unread 5 becomes 5, 9, 7, or reversed 7, 9, 5.
    case 1:
        if (m_orderReverse == 0) {
            for (int32_t k = n - 1; k >= 0; --k)
                if (!read(k)) put(k);
            for (int32_t k = n - 1; k >= 0; --k)
                if (read(k)) put(k);
        } else {
            for (int32_t k = 0; k < n; ++k)
                if (read(k)) put(k);
            for (int32_t k = 0; k < n; ++k)
                if (!read(k)) put(k);
        }
        break;
    // One pass per sender index. Reversing turns the senders around, but the mails of one sender
    // stay oldest first.
    case 2: {
        // Sender indexes are below the sender count (the file is checked); any other value goes last.
        const int32_t senders = m_senderCount;
        for (int32_t s = 0; s < senders; ++s) {
            const int32_t sender = m_orderReverse == 0 ? s : senders - 1 - s;
            for (int32_t k = n - 1; k >= 0; --k)
                if (stored[k][1] == sender) put(k);
        }
        for (int32_t k = n - 1; k >= 0; --k)
            if (stored[k][1] < 0 || stored[k][1] >= senders) put(k);
        break;
    }
    default:
        for (int32_t k = 0; k < n; ++k) put(m_orderReverse == 0 ? k : n - 1 - k);
        break;
    }
}

const CPauseMailSelect::Group* CPauseMailSelect::GetGroup(int32_t group) const {
    return group >= 0 && group < m_groupCount ? &m_groups[group] : nullptr;
}

const char* CPauseMailSelect::GroupName(int32_t group) const {
    const Group* g = GetGroup(group);
    return g != nullptr ? MailHostessName(g->name) : "";
}

// The -1 for a position outside the chosen group is what IsRead and SetMailFlags test for.
int32_t CPauseMailSelect::MailAt(int32_t position) const {
    const Group* g = GetGroup(ChosenGroup());
    return g != nullptr && position >= 0 && position < g->count ? g->mails[position][0] : -1;
}

int32_t CPauseMailSelect::MailCount() const {
    const Group* g = GetGroup(ChosenGroup());
    return g != nullptr ? g->count : 0;
}

int32_t CPauseMailSelect::UnreadCount() const {
    int32_t unread = 0;
    for (int32_t k = 0; k < MailCount(); ++k)
        if (!IsRead(k)) ++unread;
    return unread;
}

int32_t CPauseMailSelect::VisibleGroups() const { return std::min(m_groupCount, int32_t(kGroupRows)); }
int32_t CPauseMailSelect::VisibleMails() const { return std::min(MailCount(), int32_t(kMailRows)); }

bool CPauseMailSelect::IsRead(int32_t position) const {
    const int32_t mail = MailAt(position);
    return mail >= 0 && (mail_select::LogFlags(mail) & kMailLogRead) != 0;
}

// A group that does not exist or has no mails counts as read.
bool CPauseMailSelect::AllRead(int32_t group) const {
    const Group* g = GetGroup(group);
    if (g == nullptr) return true;
    for (int32_t k = 0; k < g->count; ++k)
        if ((mail_select::LogFlags(g->mails[k][0]) & kMailLogRead) == 0) return false;
    return true;
}

// The lists are not sorted again here, so positions stay valid while a mail is open, even in the
// order by read state.
void CPauseMailSelect::SetMailFlags(int32_t position, uint32_t flags) {
    const int32_t mail = MailAt(position);
    if (mail < 0) return;
    SetMailReadFlags(m_mailFile, mail, flags);
}

void SetMailReadFlags(const CFileMail* file, int32_t mail, uint32_t flags) {
    if (g_pSaveData != nullptr) g_pSaveData->ChangeMailFlagsById(uint32_t(mail), flags, true);
    uint32_t group = 0, bit = 0;
    // The scenario flag is touched just when the read bit is among the flags and the mail names a
    // flag.
    if ((flags & kMailLogRead) == 0 || file == nullptr || !file->table.GetReadFlag(mail, &group, &bit)) return;
    // The flag goes by its name, the way the story's scripts and conditions look it up: where the flag table
    // repeats a name, the flag of that name they read is the one set. The store kept without a state file
    // has no names and takes the indexes.
    if (!CScenarioState::SetFlagByNameLive(file->GetReadFlagName(mail), 1))
        CScenarioState::SetFlag(int32_t(group), int32_t(bit), 1);
}

// Each call flips the direction, and the mode advances when leaving the reversed one: mode 0, 0
// reversed, 1, 1 reversed, and so on.
void CPauseMailSelect::CycleOrder() {
    PlayPauseCue(kPauseCueDecide);
    if (m_orderReverse != 0) {
        m_orderMode = (m_orderMode + 1) % 3;
        // Grouping by sender is offered for the first group in the list; elsewhere the cycle
        // returns to mode 0.
        if (m_orderMode == 2 && ChosenGroup() != 0) m_orderMode = 0;
        Rebuild();
    }
    m_orderReverse ^= 1;
    Rebuild();
}

// The chosen entry is top + row. The row moves first and the list scrolls once the row is at the
// edge: with 6 entries and 4 rows, going down ends at top 2, row 3. There is no wrap, and a move
// that changes nothing is silent.
void CPauseMailSelect::MoveCursor(int32_t step, int32_t count, int32_t rows, int32_t* top, int32_t* row) {
    if (count <= 0) return;
    bool moved = false;
    if (step < 0) {
        if (*row > 0) {
            --*row;
            moved = true;
        } else if (*top > 0) {
            --*top;
            moved = true;
        }
    } else {
        const int32_t visible = std::min(count, rows);
        if (*row + 1 >= visible) {
            if (*top + *row + 1 < count) {
                ++*top;
                moved = true;
            }
        } else {
            ++*row;
            moved = true;
        }
    }
    if (moved) PlayPauseCue(kPauseCueListCursor);
}

// Moves the window and leaves the row alone, so the chosen entry shifts along with it. With 6
// entries and 4 rows the top stops at 2.
void CPauseMailSelect::Scroll(int32_t step, int32_t count, int32_t rows, int32_t* top) {
    bool moved = false;
    if (step < 0 && *top > 0) {
        --*top;
        moved = true;
    } else if (step > 0 && std::min(count, rows) + *top < count) {
        ++*top;
        moved = true;
    }
    if (moved) PlayPauseCue(kPauseCueListCursor);
}

void CPauseMailSelect::SetRow(int32_t row, int32_t count, int32_t rows, int32_t* current) {
    if (row < 0 || row >= std::min(count, rows) || row == *current) return;
    *current = row;
    PlayPauseCue(kPauseCueListCursor);
}

// ------------------------------------------------------------------------------------------- reader

void CPauseMailContents::Start(int32_t lines, bool picture) {
    m_scroll = 0;
    m_lines = std::max(lines, 0);
    m_picture = picture ? 1 : 0;
}

// The first two scroll steps drop no body line but make room for more of them. After that each
// step drops one: with 20 lines at scroll 5, three are gone and up to 17 remain, capped at kLines.
int32_t CPauseMailContents::VisibleBodyLines() const {
    if (m_scroll == 0) return std::min(m_lines, 10);
    if (m_scroll == 1) return std::min(m_lines, 11);
    // Never a line at or past the end of the body.
    return std::max(0, std::min(m_lines - (m_scroll - 2), kLines));
}

// Distance from the first visible body line down to the end of the body. With 20 lines it is 20
// line heights up to scroll 2 and 17 at scroll 5.
float CPauseMailContents::PictureOffset() const {
    return float(m_lines - m_scroll + std::min(m_scroll, 2)) * m_lineHeight;
}

float CPauseMailContents::PictureAlpha() const {
    if (m_scroll + kLines < m_lines + 2) return 0.0f;
    const float gap = m_scroll <= 1 ? m_pictureGap : 0.0f;
    // The picture fades in with the height free below the body, measured against kPicture; the gap
    // is taken off during the first two positions.
    const float alpha = (float(m_scroll - m_lines + 10) * m_lineHeight - gap) / kPicture;
    return std::clamp(alpha, 0.0f, 1.0f);
}

// Exact opposite of the test for more text in Scroll; change both together.
bool CPauseMailContents::EndVisible() const {
    if (m_picture != 0) return m_lines <= std::max(m_scroll - 2, 0);
    return m_lines + 2 < kLines || m_scroll + kLines > m_lines + 2;
}

int32_t CPauseMailContents::ScrollRange() const {
    int32_t range = m_lines + 3;
    // The lower bound of 1 keeps a zero line height from dividing by zero.
    if (m_picture != 0) range += int32_t(kPicture / std::max(m_lineHeight, 1.0f));
    return range;
}

bool CPauseMailContents::Scroll(int32_t step) {
    if (step < 0) {
        if (m_scroll <= 0) return false;
        --m_scroll;
        return true;
    }
    // With a picture the scroll can reach m_lines + 2, where the body has just left. Without one
    // it ends at m_lines + 3 - kLines, and a body with m_lines + 2 below kLines does not scroll
    // down.
    const bool more = m_picture != 0 ? std::max(m_scroll - 2, 0) < m_lines
                                     : m_lines + 2 >= kLines && m_scroll + kLines <= m_lines + 2;
    if (!more) return false;
    ++m_scroll;
    return true;
}
