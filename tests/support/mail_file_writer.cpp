/*
 * Builds the image in one byte vector: room for the header and record table is zeroed at the
 * start, texts and line tables are appended behind it, and their offsets are written back into the
 * records. The vector may move as it grows, so places are kept as offsets, not pointers.
 */
#include "tests/support/mail_file_writer.h"

namespace zelk_test {

namespace {
namespace mail_file_writer_io {

void PutBe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

// Returns the offset where the text starts. The header occupies offset 0, so 0 is free to mean
// null; an empty text still takes one byte and gets a real offset.
uint32_t AppendText(std::vector<uint8_t>& out, const char* text) {
    if (text == nullptr) return 0;
    const uint32_t at = uint32_t(out.size());
    for (const char* p = text; *p != '\0'; ++p) out.push_back(uint8_t(*p));
    out.push_back(0);
    return at;
}

}  // namespace mail_file_writer_io
}  // namespace

std::vector<uint8_t> MailFileWriter::Build() const {
    using namespace mail_file_writer_io;
    const uint32_t table = 16;
    std::vector<uint8_t> out(table + 40 * mails_.size(), 0);
    PutBe32(out, 0, table);
    // A negative override means unset, so a forced count of 0 is still written.
    PutBe32(out, 4, countOverride_ >= 0 ? uint32_t(countOverride_) : uint32_t(mails_.size()));
    PutBe32(out, 8, senders_);
    for (size_t m = 0; m < mails_.size(); ++m) {
        const MailSpec& s = mails_[m];
        const size_t r = table + 40 * m;
        PutBe32(out, r + 0, AppendText(out, s.sender));
        PutBe32(out, r + 4, AppendText(out, s.subject));
        std::vector<uint32_t> lineOffsets;
        for (const std::string& line : s.lines) lineOffsets.push_back(AppendText(out, line.c_str()));
        const uint32_t lines = uint32_t(out.size());
        out.resize(out.size() + 4 * lineOffsets.size());
        for (size_t l = 0; l < lineOffsets.size(); ++l) PutBe32(out, lines + 4 * l, lineOffsets[l]);
        PutBe32(out, r + 8, lineOffsets.empty() ? 0 : lines);
        // Changes the stored count alone; the line table keeps its real length.
        PutBe32(out, r + 12, lineOverrideMail_ == int64_t(m) ? lineOverride_ : uint32_t(lineOffsets.size()));
        PutBe32(out, r + 16, AppendText(out, s.picture));
        PutBe32(out, r + 20, s.flagGroup);
        PutBe32(out, r + 24, s.flagBit);
        PutBe32(out, r + 28, s.senderIndex);
        PutBe32(out, r + 32, AppendText(out, s.groupName));
        PutBe32(out, r + 36, AppendText(out, s.groupOrder));
    }
    return out;
}

}  // namespace zelk_test
