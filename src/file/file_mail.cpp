/*
 * Checks a mail table once when the file arrives, then reads it in place: the accessors decode
 * words from the loaded buffer and return pointers into it, so the buffer must outlive them. They
 * can stay short because Parse has already checked the offsets they follow. For one language
 * CFileMail replaces a mail's stored lines with a body wrapped by the font, and keeps the result
 * for the last mail asked for.
 */
#include "src/file/file_mail.h"

#include <cstring>

#include "engine/system/debug_output.h"
#include "src/cse/font.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace mail_file {

// Reads a big-endian word byte by byte, so neither the alignment of p nor the host's byte order
// matters: 00 00 01 02 gives 258.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A non-zero text offset must start inside the buffer and find its terminator before the end.
bool TextFits(const uint8_t* data, uint32_t size, uint32_t offset) {
    // Offset 0 means no text; At turns it into an empty string.
    if (offset == 0) return true;
    if (offset >= size) return false;
    return std::memchr(data + offset, 0, size - offset) != nullptr;
}

// The sum is made in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 plus 0x20 bytes is
// 0x100000010 and fails, where 32 bits would give 0x10.
bool RangeFits(uint32_t size, uint32_t offset, uint64_t bytes) { return uint64_t(offset) + bytes <= size; }

constexpr int32_t kWrapLanguage = 3, kWrapSize = 28, kWrapWidth = 670;
constexpr int32_t kWrapBytes = 16384;

}  // namespace mail_file
}  // namespace

// Fills the members only after every record has passed, so a refused table stays empty instead of
// half usable.
bool MailTable::Parse(const void* data, uint32_t size) {
    Clear();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < kMailHeaderBytes) return false;
    const uint32_t table = mail_file::Be32(bytes + 0);
    const uint32_t mails = mail_file::Be32(bytes + 4);
    const uint32_t senders = mail_file::Be32(bytes + 8);
    if (!mail_file::RangeFits(size, table, uint64_t(mails) * kMailRecordBytes)) return false;
    for (uint32_t m = 0; m < mails; ++m) {
        const uint8_t* r = bytes + table + uint64_t(m) * kMailRecordBytes;
        for (uint32_t field : {0u, 4u, 16u, 32u, 36u})
            if (!mail_file::TextFits(bytes, size, mail_file::Be32(r + field))) return false;
        const uint32_t lines = mail_file::Be32(r + 8), lineCount = mail_file::Be32(r + 12);
        // A mail without lines may carry any array offset. Three lines at offset 0x100 need the
        // buffer to reach at least 0x10C.
        if (lineCount != 0 && (lines == 0 || !mail_file::RangeFits(size, lines, uint64_t(lineCount) * 4))) return false;
        for (uint32_t l = 0; l < lineCount; ++l)
            if (!mail_file::TextFits(bytes, size, mail_file::Be32(bytes + lines + 4 * l))) return false;
        // The sender index must lie below the header's count: with 5 senders, 0 to 4 pass.
        if (mail_file::Be32(r + 28) >= senders) return false;
    }
    m_data = bytes;
    m_size = size;
    m_table = table;
    m_mails = mails;
    m_senders = senders;
    return true;
}

void MailTable::Clear() {
    m_data = nullptr;
    m_size = m_table = m_mails = m_senders = 0;
}

// An unknown mail reads as 0, which Text then shows as an empty string.
uint32_t MailTable::Word(int32_t mail, uint32_t field) const {
    if (!IsMail(mail)) return 0;
    return mail_file::Be32(m_data + m_table + uint64_t(mail) * kMailRecordBytes + field);
}

const char* MailTable::At(uint32_t offset) const {
    return offset != 0 && offset < m_size ? reinterpret_cast<const char*>(m_data + offset) : "";
}

const char* MailTable::Text(int32_t mail, uint32_t field) const { return At(Word(mail, field)); }

const char* MailTable::GetLine(int32_t mail, uint32_t line) const {
    if (line >= GetLineCount(mail)) return "";
    return At(mail_file::Be32(m_data + Word(mail, 8) + 4 * line));
}

bool MailTable::GetReadFlag(int32_t mail, uint32_t* group, uint32_t* bit) const {
    const uint32_t g = Word(mail, 20), b = Word(mail, 24);
    // Word gives 0 for an unknown mail, which could pass for a real group and bit, hence the
    // separate IsMail test. The outputs are written only on success.
    if (!IsMail(mail) || g == kMailNoFlag || b == kMailNoFlag) return false;
    if (group != nullptr) *group = g;
    if (bit != nullptr) *bit = b;
    return true;
}

const char* const* g_MailHostessPlaceholders[3] = {&HostessAStageNameText, &HostessBStageNameText,
                                                   &HostessCStageNameText};

// Replaces a text only when it equals a placeholder as a whole; a sentence that merely contains
// one comes back unchanged. An empty or null table text falls back to the built-in placeholder.
const char* MailHostessName(const char* text) {
    if (text == nullptr) return "";
    for (uint32_t k = 0; k < 3; ++k) {
        const char* const* slot = g_MailHostessPlaceholders[k];
        if (slot == nullptr) continue;
        const char* placeholder = *slot != nullptr && (*slot)[0] != '\0' ? *slot : CabaikuNamePlaceholders[k];
        if (placeholder != nullptr && placeholder[0] != '\0' && std::strcmp(text, placeholder) == 0) {
            const char* name = GetCabaikuGirlName(k);
            return name != nullptr ? name : text;
        }
    }
    return text;
}

CFileMail::CFileMail(const char* path, uint32_t heapCategory) : CFileBase(path, heapCategory, kFileLoadAlloc, 0) {}

void CFileMail::OnLoaded(uint32_t loadedSize, int32_t loadResult, uint32_t /*handle*/) {
    // The cached body was wrapped from the earlier contents, so it is dropped even when this load
    // failed.
    m_wrappedMail = -1;
    if (loadResult != 1 || buffer == nullptr) return;
    if (!table.Parse(buffer, loadedSize)) vqd::debug_print("CFileMail: %s refused (%u bytes)\n", path, loadedSize);
}

const char* CFileMail::GetReadFlagName(int32_t mail) const {
    uint32_t group = 0, bit = 0;
    if (!table.GetReadFlag(mail, &group, &bit)) return nullptr;
    const CScenarioState* state = CScenarioState::Get();
    return state != nullptr ? state->FlagName(group, bit) : nullptr;
}

// Null tells the caller to use the table's own lines. GetLineCount and GetLine both ask here, so
// count and lines come from the same source.
const std::vector<std::string>* CFileMail::WrappedBody(int32_t mail) const {
    if (GetLanguageIndex() != mail_file::kWrapLanguage || g_pFont == nullptr || !table.IsMail(mail)) return nullptr;
    if (m_wrappedMail == mail) return &m_wrapped;
    std::string joined;
    for (uint32_t n = 0; n < table.GetLineCount(mail); ++n) {
        if (n != 0) joined += '\n';
        joined += table.GetLine(mail, n);
    }
    std::vector<char> out(mail_file::kWrapBytes);
    // The font object is shared, so its previous size is put back after wrapping.
    const int32_t previous = g_pFont->SetSize(mail_file::kWrapSize);
    g_pFont->WordWrap(out.data(), joined.c_str(), mail_file::kWrapWidth, "\n", mail_file::kWrapBytes);
    g_pFont->SetSize(previous);
    m_wrapped.clear();
    const char* p = out.data();
    // Splits at each newline and keeps empty lines: "a\n\nb" becomes "a", "" and "b".
    while (true) {
        const char* end = std::strchr(p, '\n');
        m_wrapped.emplace_back(p, end != nullptr ? size_t(end - p) : std::strlen(p));
        if (end == nullptr) break;
        p = end + 1;
    }
    // Splitting an empty text still yields one empty line; clearing it makes the line count 0.
    if (joined.empty()) m_wrapped.clear();
    m_wrappedMail = mail;
    return &m_wrapped;
}

uint32_t CFileMail::GetLineCount(int32_t mail) const {
    const std::vector<std::string>* wrapped = WrappedBody(mail);
    return wrapped != nullptr ? uint32_t(wrapped->size()) : table.GetLineCount(mail);
}

// A wrapped line points into m_wrapped and is valid only until another mail is wrapped.
const char* CFileMail::GetLine(int32_t mail, uint32_t line) const {
    const std::vector<std::string>* wrapped = WrappedBody(mail);
    if (wrapped == nullptr) return table.GetLine(mail, line);
    return line < wrapped->size() ? (*wrapped)[line].c_str() : "";
}
