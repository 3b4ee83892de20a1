#include "src/file/file_mail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/file_string_tbl.h"
#include "src/string_tbl/string_tbl_binding.h"
#include "src/string_tbl/text_catalogue.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/cabaiku_name_scope.h"
#include "tests/support/mail_file_writer.h"
#include "tests/support/string_tbl_writer.h"

namespace {

using zelk_test::MailFileWriter;
using zelk_test::MailSpec;

TEST(MailTable, ReadsEveryFieldOfEveryMail) {
    MailSpec a;
    a.sender = "Kaito";
    a.subject = "Meet me";
    a.lines = {"first line", "second line"};
    a.picture = "pic01";
    a.flagGroup = 3;
    a.flagBit = 7;
    a.senderIndex = 2;
    a.groupName = "Friends";
    a.groupOrder = "5";
    MailSpec b;
    b.sender = nullptr;
    const auto image = MailFileWriter().Senders(3).Mail(a).Mail(b).Build();
    MailTable t;
    ASSERT_TRUE(t.Parse(image.data(), uint32_t(image.size())));
    EXPECT_EQ(t.GetMailCount(), 2u);
    EXPECT_EQ(t.GetSenderCount(), 3u);
    EXPECT_STREQ(t.GetSender(0), "Kaito");
    EXPECT_STREQ(t.GetSubject(0), "Meet me");
    EXPECT_EQ(t.GetLineCount(0), 2u);
    EXPECT_STREQ(t.GetLine(0, 1), "second line");
    EXPECT_STREQ(t.GetLine(0, 2), "") << "past the lines";
    EXPECT_TRUE(t.HasPicture(0));
    EXPECT_STREQ(t.GetPictureName(0), "pic01");
    uint32_t g = 0, bit = 0;
    EXPECT_TRUE(t.GetReadFlag(0, &g, &bit));
    EXPECT_EQ(g, 3u);
    EXPECT_EQ(bit, 7u);
    EXPECT_EQ(t.GetSenderIndex(0), 2u);
    EXPECT_STREQ(t.GetGroupName(0), "Friends");
    EXPECT_STREQ(t.GetGroupOrder(0), "5");
    // The second mail has no sender, no picture, no group and no flag.
    EXPECT_STREQ(t.GetSender(1), "");
    EXPECT_FALSE(t.HasPicture(1));
    EXPECT_FALSE(t.HasGroupName(1));
    EXPECT_FALSE(t.GetReadFlag(1, &g, &bit));
    // Numbers that are not mails answer empty texts.
    EXPECT_STREQ(t.GetSubject(2), "");
    EXPECT_STREQ(t.GetSubject(-1), "");
    EXPECT_EQ(t.GetLineCount(-1), 0u);
}

// Every offset and count read from the file is checked against the buffer; a bad image is refused whole.
TEST(MailTable, RefusesImagesWhoseOffsetsCountsOrSendersDoNotFit) {
    MailSpec one;
    one.lines = {"a", "b"};
    const auto good = MailFileWriter().Mail(one).Build();
    auto unterminated = good;
    unterminated.back() = 'x';  // the last text (the subject or a line) loses its terminator
    std::vector<uint8_t> tableOutside = good;
    tableOutside[3] = 0xF0;  // mail table offset past the end
    std::vector<uint8_t> textOutside = good;
    textOutside[16 + 3] = 0xFF;  // sender offset 255, past the end of this small file
    textOutside[16 + 2] = 0xFF;
    std::vector<uint8_t> groupOrderOutside = good;
    groupOrderOutside[16 + 36 + 3] = 0xFF;  // the group order text at 65535, past the end
    groupOrderOutside[16 + 36 + 2] = 0xFF;
    MailSpec badSender = one;
    badSender.senderIndex = 1;
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        bool ok;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"short header", std::vector<uint8_t>(15, 0), false},
        {"no mails", MailFileWriter().Build(), true},
        {"good", good, true},
        {"unterminated text", unterminated, false},
        {"table outside", tableOutside, false},
        {"text outside", textOutside, false},
        {"group order outside", groupOrderOutside, false},
        {"count past the records", MailFileWriter().Mail(one).MailCount(2).Build(), false},
        {"huge count", MailFileWriter().Mail(one).MailCount(0xFFFFFFFFu).Build(), false},
        {"line table past the end", MailFileWriter().Mail(one).LineCount(0, 0x40000000u).Build(), false},
        {"lines without a table", MailFileWriter().Mail(MailSpec{}).LineCount(0, 1).Build(), false},
        {"sender index at the count", MailFileWriter().Senders(1).Mail(badSender).Build(), false},
    };
    for (const Case& c : cases) {
        MailTable t;
        ASSERT_TRUE(t.Parse(good.data(), uint32_t(good.size())));  // a table already read is replaced
        EXPECT_EQ(t.Parse(c.image.empty() ? nullptr : c.image.data(), uint32_t(c.image.size())), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(t.GetMailCount(), 0u) << c.what;
            EXPECT_STREQ(t.GetSubject(0), "") << c.what;
        }
    }
    // A mail table that ends inside the buffer but past the bytes the file holds.
    MailSpec bare;
    bare.sender = nullptr;
    bare.subject = nullptr;
    const auto image = MailFileWriter().Mail(bare).Build();
    const uint32_t table = uint32_t(image[0]) << 24 | uint32_t(image[1]) << 16 | uint32_t(image[2]) << 8 | image[3];
    ASSERT_LE(table + kMailRecordBytes, image.size());
    MailTable t;
    EXPECT_TRUE(t.Parse(image.data(), table + kMailRecordBytes));
    for (uint32_t missing : {1u, 4u}) {
        EXPECT_FALSE(t.Parse(image.data(), table + kMailRecordBytes - missing)) << missing;
        EXPECT_EQ(t.GetMailCount(), 0u) << missing;
    }
}

// The mail loader replaces a sender that is a hostess's stage-name placeholder (the string table's texts
// 254-256) by the name the player gave her: before the string table is loaded her built-in placeholder
// stands, afterwards the table's text does.
class MailHostessSenders : public table_test::Tables {
protected:
    // The string table's load and release write program-wide text tables: every element is put back.
    void SetUp() override {
        Tables::SetUp();
        for (const TextTableInfo& t : TextTableCatalogue()) saved.emplace_back(t.elements, t.elements + t.count);
        savedEmpty = EmptyText;
        for (const char** text : {&HostessAStageNameText, &HostessBStageNameText, &HostessCStageNameText})
            *text = "";  // as at start-up: no string table yet
    }
    void TearDown() override {
        strings.reset();
        size_t i = 0;
        for (const TextTableInfo& t : TextTableCatalogue()) std::copy(saved[i].begin(), saved[i].end(), t.elements), ++i;
        EmptyText = savedEmpty;
        Tables::TearDown();
    }
    std::vector<std::vector<const char*>> saved;
    const char* savedEmpty = nullptr;
    std::unique_ptr<CFileStringTbl> strings;
};

TEST_F(MailHostessSenders, AHostessPlaceholderSenderShowsTheNameThePlayerGaveHer) {
    zelk_test::CabaikuNameScope names;
    names.Set(1, "Tester Two");
    struct Sender {
        const char* text;
        const char* beforeTable;  // shown while the string table is not loaded
        const char* withTable;    // shown once it is
    };
    const Sender senders[] = {
        {"<stage-b>", "<stage-b>", "Tester Two"},
        {"<stage-a>", "<stage-a>", CabaikuGirlDefaultNames[0]},  // no name given: her built-in one
        {CabaikuNamePlaceholders[1], "Tester Two", CabaikuNamePlaceholders[1]},
        {"Tester", "Tester", "Tester"},
    };
    MailFileWriter writer;
    for (const Sender& s : senders) {
        MailSpec m;
        m.sender = s.text;
        writer.Mail(m);
    }
    const std::vector<uint8_t> image = writer.Build();
    const auto mail = Load<CFileMail>(std::string(image.begin(), image.end()), 2u);
    ASSERT_EQ(mail->table.GetMailCount(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(mail->GetSender(i), senders[i].beforeTable) << i;
    zelk_test::StringTableTexts tables(kStringTableCount);
    tables[254] = {std::string("<stage-a>")};
    tables[255] = {std::string("<stage-b>")};
    tables[256] = {std::string("<stage-c>")};
    strings = Load<CFileStringTbl>(zelk_test::write_string_table(tables), 2u, 1u);
    ASSERT_EQ(strings->result, 1);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(mail->GetSender(i), senders[i].withTable) << i;
}

TEST(MailFile, InLanguageThreeTheBodyIsJoinedAndWrappedToTheReadersWidth) {
    CFont font;
    CFont* savedFont = g_pFont;
    const int savedLanguage = g_LanguageIndex;
    g_pFont = &font;
    std::string longLine;
    for (int i = 0; i < 60; ++i) longLine += "word ";
    MailSpec mail;
    mail.lines = {longLine, "short"};
    const std::vector<uint8_t> image = MailFileWriter().Mail(mail).Build();
    CFileMail file("");
    ASSERT_TRUE(file.table.Parse(image.data(), uint32_t(image.size())));
    g_LanguageIndex = 3;
    const uint32_t lines = file.GetLineCount(0);
    EXPECT_GT(lines, 2u) << "the long line was broken";
    EXPECT_EQ(font.m_size, 24) << "the font's size is given back";
    font.SetSize(28);
    for (uint32_t n = 0; n < lines; ++n) EXPECT_LE(font.GetTextWidth(file.GetLine(0, n)), 670.0f) << n;
    EXPECT_STREQ(file.GetLine(0, lines - 1), "short") << "a stored line break stays a break";
    EXPECT_STREQ(file.GetLine(0, lines), "") << "past the wrapped lines";
    g_LanguageIndex = 1;
    EXPECT_EQ(file.GetLineCount(0), 2u) << "other languages read the stored lines";
    EXPECT_STREQ(file.GetLine(0, 1), "short");
    g_LanguageIndex = savedLanguage;
    g_pFont = savedFont;
}

}  // namespace
