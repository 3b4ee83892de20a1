// The mail file "data/scenario%s/mail.bin": the phone mails of every protagonist. All words are big-endian;
// offsets count bytes from the start of the file and 0 means "no text"; texts are zero-terminated UTF-8.
//
//   header (16 bytes): mail table offset, mail count N, sender-index count S, reserved
//   mail record (40 bytes, N of them): sender, subject, body line table offset, body line count L, picture
//     name, flag group (0xFFFFFFFF none), flag bit (0xFFFFFFFF none), sender index (< S), group name, group
//     order text (a decimal integer)
//   body line table: L offsets of the body lines
//
// MailTable checks the whole image before it is used: every record, line table and text (with its
// terminator) must lie inside the buffer and every sender index must be below S; a bad image is refused
// whole. The words are read in place, so the loaded bytes are never rewritten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_base.h"

constexpr uint32_t kMailHeaderBytes = 16;
constexpr uint32_t kMailRecordBytes = 40;
constexpr uint32_t kMailNoFlag = 0xFFFFFFFFu;

class MailTable {
public:
    // Checks the image (kept, not copied); false, and an empty table, when it does not hold together.
    bool Parse(const void* data, uint32_t size);
    void Clear();
    bool IsValid() const { return m_data != nullptr; }

    uint32_t GetMailCount() const { return m_mails; }
    uint32_t GetSenderCount() const { return m_senders; }
    // Texts of mail n: the empty text when the record has none or n is not a mail.
    const char* GetSender(int32_t mail) const { return Text(mail, 0); }
    const char* GetSubject(int32_t mail) const { return Text(mail, 4); }
    const char* GetPictureName(int32_t mail) const { return Text(mail, 16); }
    const char* GetGroupName(int32_t mail) const { return Text(mail, 32); }
    const char* GetGroupOrder(int32_t mail) const { return Text(mail, 36); }
    bool HasPicture(int32_t mail) const { return Word(mail, 16) != 0; }
    bool HasGroupName(int32_t mail) const { return Word(mail, 32) != 0; }
    bool HasGroupOrder(int32_t mail) const { return Word(mail, 36) != 0; }
    uint32_t GetLineCount(int32_t mail) const { return Word(mail, 12); }
    // Body line n of mail m, the empty text past its lines.
    const char* GetLine(int32_t mail, uint32_t line) const;
    // The scenario flag the mail sets when read; false when the mail names none.
    bool GetReadFlag(int32_t mail, uint32_t* group, uint32_t* bit) const;
    uint32_t GetSenderIndex(int32_t mail) const { return Word(mail, 28); }
    bool IsMail(int32_t mail) const { return m_data != nullptr && mail >= 0 && uint32_t(mail) < m_mails; }

private:
    uint32_t Word(int32_t mail, uint32_t field) const;
    const char* Text(int32_t mail, uint32_t field) const;
    const char* At(uint32_t offset) const;
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_table = 0;
    uint32_t m_mails = 0;
    uint32_t m_senders = 0;
};

// The placeholder sender texts of the three trainable hostesses: a mail (or group) whose sender equals
// placeholder k shows hostess k's current name. Each slot points at the string-table text that holds her
// stage-name placeholder, read at every call so that a loaded (or reloaded) table is followed; while that
// text is empty, her built-in placeholder stands. A null slot matches nothing.
extern const char* const* g_MailHostessPlaceholders[3];
// The hostess name for a text equal to one of the placeholders, else the text itself.
const char* MailHostessName(const char* text);

// The loader of the mail file (heap category 2).
class CFileMail : public CFileBase {
public:
    explicit CFileMail(const char* path, uint32_t heapCategory = 2);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Loaded and well formed.
    bool IsReady() const { return IsLoaded() && table.IsValid(); }

    uint32_t GetMailCount() const { return table.GetMailCount(); }
    uint32_t GetSenderCount() const { return table.GetSenderCount(); }
    // The sender, with a hostess placeholder replaced by her name.
    const char* GetSender(int32_t mail) const { return MailHostessName(table.GetSender(mail)); }
    const char* GetSubject(int32_t mail) const { return table.GetSubject(mail); }
    // Body line n and the number of body lines. In language 3 the body is joined with line feeds and
    // word-wrapped with the font at size 28 to a width of 670, and both refer to the wrapped lines.
    const char* GetLine(int32_t mail, uint32_t line) const;
    uint32_t GetLineCount(int32_t mail) const;
    const char* GetPictureName(int32_t mail) const { return table.GetPictureName(mail); }
    // The name of the scenario flag the mail sets, from the scenario state's names; null when none.
    const char* GetReadFlagName(int32_t mail) const;

    MailTable table;

private:
    // The wrapped body of the last mail asked for in language 3 (null in the other languages or without
    // the font).
    const std::vector<std::string>* WrappedBody(int32_t mail) const;
    mutable int32_t m_wrappedMail = -1;
    mutable std::vector<std::string> m_wrapped;
};
