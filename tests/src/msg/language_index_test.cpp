/*
 * Checks how the language index steers pause paths, variant names and caption lookups, first
 * without any table and then against a table 4 loaded from an archive in memory. The index is a
 * process-wide global that the tests change freely, so both fixtures save it in SetUp and put it
 * back in TearDown. The second fixture also swaps in its own action manager, because its table
 * arrives through the database action and the file loaders.
 */
#include "src/msg/language_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/action/action_manager.h"
#include "src/file/db_registry.h"
#include "src/file/db_table.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/par_writer.h"

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { saved = GetLanguageIndex(); }
    // Writes the global directly because SetLanguageIndex ignores values outside 0 to 3, so
    // whatever was saved comes back.
    void TearDown() override { g_LanguageIndex = saved; }
    int saved = 3;
};

TEST_F(LanguageTest, PausePathsMoveIntoTheLanguageFolder) {
    struct Case {
        int language;
        const char* path;
        const char* expected;
    };
    // Index 0 keeps the path. The folder must match as a whole and be followed by a slash, so
    // "data/pausex/a.bin" and a bare "data/pause" stay unchanged.
    const Case cases[] = {
        {0, "data/pause/a.bin", "data/pause/a.bin"},
        {3, "data/pause/a.bin", "data/pause_en/a.bin"},
        {2, "data/pause/x/y.dds", "data/pause_ko/x/y.dds"},
        {3, "data/pausex/a.bin", "data/pausex/a.bin"},
        {3, "data/pause", "data/pause"},
    };
    for (const Case& c : cases) {
        SetLanguageIndex(c.language);
        char out[kLocalizedPathBytes];
        EXPECT_STREQ(LocalizePausePath(out, c.path), c.expected) << c.path;
        // Source and destination are one buffer here, so the tail must move before the three
        // suffix characters overwrite it.
        char inPlace[kLocalizedPathBytes];
        std::strcpy(inPlace, c.path);
        EXPECT_STREQ(LocalizePausePath(inPlace, inPlace), c.expected) << c.path;
    }
    SetLanguageIndex(3);
    // Twelve bytes hold eleven characters and the terminator, which cuts the result inside the
    // "_en" suffix.
    char small[12];
    EXPECT_STREQ(LocalizePausePath(small, "data/pause/abc.bin", sizeof(small)), "data/pause_");
}

TEST_F(LanguageTest, OnlyTheFourLanguagesAreAccepted) {
    SetLanguageIndex(1);
    EXPECT_STREQ(GetLanguageSuffix(), "_zh");
    SetLanguageIndex(4);
    SetLanguageIndex(-1);
    EXPECT_EQ(GetLanguageIndex(), 1);
}

TEST_F(LanguageTest, VariantNamesGetTheirSuffixOutsideJapanese) {
    char name[kReplacedNameBytes];
    SetLanguageIndex(3);
    MakeDbTable4LookupName(name, "abc", 2);
    EXPECT_STREQ(name, "abc|2");
    MakeDbTable4LookupName(name, "abc", 0);
    EXPECT_STREQ(name, "abc");
    SetLanguageIndex(0);
    MakeDbTable4LookupName(name, "abc", 2);
    EXPECT_STREQ(name, "abc");
}

TEST_F(LanguageTest, ReplaceAllReplacesEveryOccurrenceWithinTheBuffer) {
    char out[kReplacedNameBytes];
    ReplaceAll("a_X_b_X", out, "X", "long");
    EXPECT_STREQ(out, "a_long_b_long");
    ReplaceAll("", out, "X", "Y");
    EXPECT_STREQ(out, "");
    // The scan resumes after each match: the first two X become "-" and the third, alone, is
    // copied.
    ReplaceAll("XXX", out, "XX", "-");
    EXPECT_STREQ(out, "-X");
    // Doubling would need 600 characters; the output stops one short of the buffer size to leave
    // room for the terminator.
    const std::string big(300, 'X');
    ReplaceAll(big.c_str(), out, "X", "YY");
    EXPECT_EQ(std::strlen(out), kReplacedNameBytes - 1);
}

TEST_F(LanguageTest, LookupsWithoutTheirTablesAnswerEmptyOrTheDefault) {
    EXPECT_STREQ(GetDbTable14Text(100000, 0), "");
    EXPECT_STREQ(FindDbTable4Message(0, "abc", "dflt"), "dflt");
    EXPECT_STREQ(FindDbTable4MessageOrEmpty(0, "abc"), "");
    EXPECT_STREQ(FindDbTable4Text(0, "abc", 1), "");
    EXPECT_STREQ(FindDbTable4MessageReplaced(0, "a%s", "%s", "b", "dflt"), "dflt");
    char out[16];
    // The return value is the untruncated length, 20, while the 16-byte buffer keeps 15 characters
    // and the terminator.
    EXPECT_EQ(FormatShort(out, "%s", "0123456789abcdefghij"), 20);
    EXPECT_EQ(std::strlen(out), 15u);
}

// Db table 4 as the boot loads it: the database action requests it with its schema check, and the captions
// are found in the nested table the schema names.
class DbTable4Lookups : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        savedLanguage = GetLanguageIndex();
        SetLanguageIndex(3);
        manager = new CActionManager();
        savedManager = g_pActionManager;
        g_pActionManager = manager;
    }
    void TearDown() override {
        // The actions are destroyed while the global still points at this manager; the previous
        // one returns only after the delete.
        manager->DestroyAll();
        delete manager;
        g_pActionManager = savedManager;
        g_LanguageIndex = savedLanguage;
        Loaders::TearDown();
    }
    CActionManager* manager = nullptr;
    CActionManager* savedManager = nullptr;
    int savedLanguage = 0;
    std::string pack;
};

TEST_F(DbTable4Lookups, CaptionsOfATableThatPassesItsSchemaAreFound) {
    const std::vector<zelk_test::DbCaption> captions = {
        {0, "tester_sign", "Tester sign"}, {2, "tester_door", "Tester door"}, {2, "tester_door|2", "Second door"}};
    char path[260];
    DbTablePath(path, 4);
    // Members are named relative to the mount point, so the archive's own prefix is stripped from
    // the table path.
    const std::string member = std::string(path).substr(std::strlen("data/db.vosk/"));
    pack = zelk_test::write_par({{member, zelk_test::WriteDbCaptionTable4(captions)}});
    ASSERT_NE(MountInMemory("data/db.vosk", pack), 0u);
    ASSERT_NE(CreateAction(kActionIdDb, nullptr), nullptr);
    DbInitTables();
    Pump();
    const DbTable table = DbGetTableRef(4);
    ASSERT_NE(table.header, nullptr);
    uint32_t flags = 0;
    std::memcpy(&flags, &table.header->flags, 4);
    EXPECT_NE(flags & kDbFlagVerified, 0u);  // the file has the layout the boot expects
    struct Case {
        uint32_t row;
        const char* name;
        uint32_t variant;
        const char* expected;
    };
    // The row selects the kind and the name is searched only within it. Variant 2 of "tester_door"
    // looks up "tester_door|2", which relies on the non-zero language set in SetUp; under index 0
    // it would find "Tester door".
    const Case cases[] = {
        {0, "tester_sign", 0, "Tester sign"},
        {2, "tester_door", 0, "Tester door"},
        {2, "tester_door", 2, "Second door"},
        {2, "tester_sign", 0, ""},  // another kind's caption
        {1, "tester_sign", 0, ""},  // a kind without captions
    };
    for (const Case& c : cases) EXPECT_STREQ(FindDbTable4Text(c.row, c.name, c.variant), c.expected) << c.name;
    EXPECT_STREQ(FindDbTable4Message(0, "tester_sign", "dflt"), "Tester sign");
    EXPECT_STREQ(FindDbTable4MessageOr(2, "missing", "dflt"), "dflt");
    // Replacing X with "door" turns "tester_X" into "tester_door" before the lookup.
    EXPECT_STREQ(FindDbTable4MessageReplaced(2, "tester_X", "X", "door", "dflt"), "Tester door");
    DbReleaseTable(4);
}

}  // namespace
