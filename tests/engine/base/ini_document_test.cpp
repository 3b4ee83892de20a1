#include "engine/base/ini_document.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include <random>
#include <string>
#include <string_view>

#include "engine/system/par_archive.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::TempDir;
using namespace std::string_view_literals;

// A document loaded from the given file text; released (and so saved when changed) at the end.
class IniDoc {
public:
    IniDoc(const TempDir& dir, const std::string& text, const std::string& name = "test.ini")
        : path_(dir.write(name, text)), doc_(vqd::ini_document_create(path_.c_str(), 0, nullptr)) {}
    ~IniDoc() { vqd::ini_document_release(doc_); }
    vqd::ini_document* get() const { return doc_; }
    const std::string& path() const { return path_; }

    std::string str(const char* section, const char* key, const char* def = "<none>") const {
        char out[256];
        vqd::ini_get_string(doc_, section, key, def, out, sizeof(out));
        return out;
    }

private:
    std::string path_;
    vqd::ini_document* doc_;
};

TEST(IniDocument, RepeatedSectionMergesAndKeepsFirstPositionWhenSaved) {
    TempDir dir;
    IniDoc ini(dir, "[Video]\r\nwidth=1280\r\nheight=720\r\n[Audio]\r\nvolume=3\r\n[Video]\r\nwidth=1920\r\n");
    ASSERT_NE(ini.get(), nullptr);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "Video", "width", -1), 1920);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "Video", "height", -1), 720);

    vqd::ini_set_int(ini.get(), "Audio", "volume", 5, false);
    EXPECT_EQ(vqd::ini_document_save(ini.get()), 0u);
    EXPECT_EQ(dir.read("test.ini"),
              "[Video]\r\nwidth=1920\r\nheight=720\r\n\r\n"
              "[Audio]\r\nvolume=5\r\n\r\n");
}

TEST(IniDocument, SavesInCreationOrderNotNameOrder) {
    TempDir dir;
    IniDoc ini(dir, "[b]\nz=1\ny=2\n[a]\nx=3\n");
    ASSERT_NE(ini.get(), nullptr);
    EXPECT_TRUE(vqd::ini_set_raw(ini.get(), "b", "a", "4"));
    EXPECT_TRUE(vqd::ini_set_raw(ini.get(), "A", "k", ""));
    EXPECT_EQ(vqd::ini_document_save(ini.get()), 0u);
    EXPECT_EQ(dir.read("test.ini"), "[b]\r\nz=1\r\ny=2\r\na=4\r\n\r\n[a]\r\nx=3\r\n\r\n[A]\r\nk=\r\n\r\n");
}

TEST(IniDocument, KeyIsTrimmedValueKeepsBlanksUntilRead) {
    TempDir dir;
    IniDoc ini(dir, "[s]\n  key =  value \n");
    ASSERT_NE(ini.get(), nullptr);
    vqd::ini_section* s = vqd::ini_find_section(ini.get(), "s");
    ASSERT_NE(s, nullptr);
    vqd::ini_entry* e = vqd::ini_find_entry(s, "key");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->value, "  value ");
    EXPECT_EQ(ini.str("s", "key"), "value");
}

TEST(IniDocument, ParsesLineStructure) {
    struct Case {
        std::string_view text;
        const char* section;
        const char* key;
        const char* want;
    };
    const Case cases[] = {
        {"[s]\rk=1\r", "s", "k", "1"},                       // lone carriage returns end lines
        {"[s]\n\n\nk=1", "s", "k", "1"},                      // blank lines vanish; last line needs no end
        {"[s]\r\n#k=1\r\n", "s", "k", "<none>"},              // comment
        {"[s]\r\n#k=1\r\n", "s", "#k", "<none>"},             // a comment holds no key either
        {"[s]\r\n #k=1\r\n", "s", "#k", "1"},                 // only the first character makes a comment
        {"k=1\n[s]\n", "s", "k", "<none>"},                   // keys before any section are dropped
        {"[a]\nk=1\n[b] \nk=2\n", "a", "k", "2"},             // a section line must end with ']'
        {"[a]\nk=1\n[b] \nk=2\n", "b", "k", "<none>"},
        {"[a]\nk=1\n[b\nk=2\n", "a", "k", "2"},
        {"[ \tname\t ]\nk=1\n", "name", "k", "1"},            // section names are trimmed
        {"[ \tname\t ]\nk=1\n", " \tname\t ", "k", "<none>"}, // lookups are not
        {"[s]\n = 1\nk=2\n", "s", "k", "2"},                  // empty key dropped
        {"[s]\n = 1\nk=2\n", "s", "", "<none>"},
        {"[s]\nnoequals\nk=2\n", "s", "noequals", "<none>"},  // a line without '=' holds no pair
        {"[s]\nk=a=b\n", "s", "k", "a=b"},                    // the first '=' splits
        {"[s]\nk=1\0\nj=2\n"sv, "s", "j", "<none>"},            // a zero byte ends the text
        {"[a]\nk=1\n[]\nk=2\n", "a", "k", "1"},              // "[]" names no section
        {"[a]\nk=1\n[ ]\nk=2\n", "a", "k", "1"},             // "[ ]" names the empty one
        {"[a]\nk=1\n[ ]\nk=2\n", "", "k", "<none>"},         // which the getters never read
    };
    for (const Case& c : cases) {
        TempDir dir;
        IniDoc ini(dir, std::string(c.text));
        ASSERT_NE(ini.get(), nullptr) << c.text;
        EXPECT_EQ(ini.str(c.section, c.key), c.want) << c.text;
    }
}

TEST(IniDocument, GettersApplyQuoteAndTabRules) {
    TempDir dir;
    IniDoc ini(dir,
               "[s]\n"
               "blank=two words\n"
               "tab=left\tright\n"
               "quoted=\"a\"b\" \n"
               "open=\"abc\n"
               "inner= \" x \" \n"
               "num=\"42\"\n"
               "neg=  -7\n"
               "f=\"0.25\"\n"
               "emptyq=\"\"\n"
               "novalue=\n"
               "quote=\"\n");
    ASSERT_NE(ini.get(), nullptr);
    EXPECT_EQ(ini.str("s", "blank"), "two words");
    EXPECT_EQ(ini.str("s", "tab"), "left");
    EXPECT_EQ(ini.str("s", "quoted"), "a\"b");
    EXPECT_EQ(ini.str("s", "open"), "abc");
    EXPECT_EQ(ini.str("s", "inner"), " x ");
    EXPECT_EQ(ini.str("s", "novalue"), "<none>");
    EXPECT_EQ(ini.str("s", "quote"), "");
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "s", "num", -1), 42);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "s", "neg", -1), -7);
    EXPECT_FLOAT_EQ(vqd::ini_get_float(ini.get(), "s", "f", -1.0f), 0.25f);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "s", "emptyq", -1), -1);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "s", "quote", -1), -1);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "s", "novalue", -1), -1);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "s", "missing", -1), -1);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "nosection", "num", -1), -1);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "", "num", -1), -1);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), nullptr, "num", -1), -1);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "s", nullptr, -1), -1);
}

TEST(IniDocument, GetStringBoundsTheOutput) {
    TempDir dir;
    IniDoc ini(dir, "[s]\nk=abcdef\n");
    ASSERT_NE(ini.get(), nullptr);
    char out[8] = "zzzzzzz";
    EXPECT_EQ(vqd::ini_get_string(ini.get(), "s", "k", "", out, 4), 3u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], 'z');
    out[0] = 'q';
    EXPECT_EQ(vqd::ini_get_string(ini.get(), "s", "k", "", out, 0), 0u);
    EXPECT_EQ(out[0], 'q');
    EXPECT_EQ(vqd::ini_get_string(ini.get(), "s", "x", "default", out, 5), 4u);
    EXPECT_STREQ(out, "defa");
}

TEST(IniDocument, MissingValueWithoutDefaultReadsAsEmpty) {
    TempDir dir;
    IniDoc ini(dir, "[s]\nk=\n");
    ASSERT_NE(ini.get(), nullptr);
    char out[8] = "zzzzzzz";
    EXPECT_EQ(vqd::ini_get_string(ini.get(), "s", "k", nullptr, out, sizeof(out)), 0u);
    EXPECT_STREQ(out, "");
    const vqd::ini_entry* e = vqd::ini_find_entry(vqd::ini_find_section(ini.get(), "s"), "k");
    ASSERT_NE(e, nullptr);
    out[0] = 'z';
    EXPECT_EQ(vqd::ini_entry_get_string(e, nullptr, out, sizeof(out)), 0u);
    EXPECT_STREQ(out, "");
    out[0] = 'z';
    EXPECT_EQ(vqd::ini_get_string(ini.get(), "s", "absent", nullptr, out, sizeof(out)), 0u);
    EXPECT_STREQ(out, "");
}

TEST(IniDocument, SettersQuoteStringsAndFloats) {
    TempDir dir;
    IniDoc ini(dir, "");
    ASSERT_NE(ini.get(), nullptr);
    EXPECT_TRUE(vqd::ini_set_string(ini.get(), "s", "name", "abc", false));
    EXPECT_TRUE(vqd::ini_set_float(ini.get(), "s", "scale", 0.5f, false));
    EXPECT_TRUE(vqd::ini_set_int(ini.get(), "s", "count", -12, false));
    vqd::ini_section* s = vqd::ini_find_section(ini.get(), "s");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(vqd::ini_find_entry(s, "name")->value, "\"abc\"");
    EXPECT_STREQ(vqd::ini_find_entry(s, "scale")->value, "\"0.500\"");
    EXPECT_STREQ(vqd::ini_find_entry(s, "count")->value, "-12");
    EXPECT_EQ(ini.str("s", "name"), "abc");
    EXPECT_FLOAT_EQ(vqd::ini_get_float(ini.get(), "s", "scale", 0.0f), 0.5f);
    EXPECT_EQ(vqd::ini_get_int(ini.get(), "s", "count", 0), -12);

    // Replacing keeps the creation number.
    const uint32_t number = vqd::ini_find_entry(s, "name")->number;
    EXPECT_TRUE(vqd::ini_set_string(ini.get(), "s", "name", "xyz", false));
    EXPECT_EQ(vqd::ini_find_entry(s, "name")->number, number);
    EXPECT_EQ(ini.str("s", "name"), "xyz");
}

TEST(IniDocument, ChangedFlagAndSaveResults) {
    TempDir dir;
    IniDoc ini(dir, "[s]\nk=1\n");
    ASSERT_NE(ini.get(), nullptr);
    EXPECT_EQ(vqd::ini_document_save(ini.get()), 1u);  // nothing to save
    EXPECT_EQ(dir.read("test.ini"), "[s]\nk=1\n");

    // Null section: nothing reached, no change.
    EXPECT_FALSE(vqd::ini_set_raw(ini.get(), nullptr, "k", "2"));
    EXPECT_EQ(ini.get()->flags & vqd::kIniChanged, 0u);

    // An empty text only reaches the section, but marks the document changed.
    EXPECT_FALSE(vqd::ini_set_string(ini.get(), "t", "k", "", true));
    EXPECT_NE(ini.get()->flags & vqd::kIniChanged, 0u);
    EXPECT_NE(vqd::ini_find_section(ini.get(), "t"), nullptr);
    EXPECT_EQ(dir.read("test.ini"), "[s]\nk=1\n");  // and did not save

    // A null value stores nothing, still marks the change.
    EXPECT_FALSE(vqd::ini_set_raw(ini.get(), "s", "k", nullptr));
    EXPECT_EQ(ini.str("s", "k"), "1");

    EXPECT_TRUE(vqd::ini_set_int(ini.get(), "s", "k", 7, true));
    EXPECT_EQ(ini.get()->flags & vqd::kIniChanged, 0u);
    EXPECT_EQ(dir.read("test.ini"), "[s]\r\nk=7\r\n\r\n[t]\r\n\r\n");
}

TEST(IniDocument, ReleaseSavesUnsavedChanges) {
    TempDir dir;
    const std::string path = dir.write("r.ini", "[s]\nk=1\n");
    vqd::ini_document* doc = vqd::ini_document_create(path.c_str(), 0, nullptr);
    ASSERT_NE(doc, nullptr);
    vqd::ini_set_raw(doc, "s", "k", "2");
    vqd::ini_document_release(doc);
    EXPECT_EQ(dir.read("r.ini"), "[s]\r\nk=2\r\n\r\n");

    doc = vqd::ini_document_create(path.c_str(), 0, nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(vqd::ini_get_int(doc, "s", "k", 0), 2);
    vqd::ini_document_release(doc);
}

TEST(IniDocument, FailedSaveKeepsTheChangesAndReportsFailure) {
    TempDir dir;
    const std::string path = dir.write("gone.ini", "[s]\nk=1\n");
    vqd::ini_document* doc = vqd::ini_document_create(path.c_str(), 0, nullptr);
    ASSERT_NE(doc, nullptr);
    std::remove(path.c_str());
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);  // the file cannot be written any more
    vqd::ini_set_raw(doc, "s", "k", "2");
    EXPECT_EQ(vqd::ini_document_save(doc), vqd::kIniFail);
    EXPECT_NE(doc->flags & vqd::kIniChanged, 0u);
    EXPECT_EQ(vqd::ini_get_int(doc, "s", "k", 0), 2);
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());  // no temporary file left behind
    // Once the file can be written again, the kept changes reach it.
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    EXPECT_EQ(vqd::ini_document_save(doc), 0u);
    EXPECT_EQ(dir.read("gone.ini"), "[s]\r\nk=2\r\n\r\n");
    vqd::ini_document_release(doc);
}

class IniDocumentFiles : public zelk_test::FileSystemTest {};

TEST_F(IniDocumentFiles, LoadsFromAMountedArchiveAndSavesThroughTheFileLayer) {
    TempDir dir;
    const std::string par = dir.write("settings.par", zelk_test::write_par({{"Config/Game.ini", "[Video]\nwidth=1280\n"}}));
    const uint32_t archive = vqd::archive_load_sync(par.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, 0u);
    vqd::ini_document* doc = vqd::ini_document_create(dir.file("settings/config/game.ini").c_str(), 0, nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(vqd::ini_get_int(doc, "Video", "width", 0), 1280);
    vqd::ini_document_release(doc);
    vqd::archive_unmount(archive);

    const std::string path = dir.file("fresh.ini");
    doc = vqd::ini_document_create(path.c_str(), vqd::kIniCreateIfMissing, nullptr);
    ASSERT_NE(doc, nullptr);
    vqd::ini_set_int(doc, "a", "b", 7, true);
    EXPECT_EQ(dir.read("fresh.ini"), "[a]\r\nb=7\r\n\r\n");
    vqd::ini_document_release(doc);
}

TEST(IniDocument, MissingFileFailsUnlessAskedToCreateIt) {
    TempDir dir;
    const std::string path = dir.file("new.ini");
    EXPECT_EQ(vqd::ini_document_create(path.c_str(), 0, nullptr), nullptr);
    EXPECT_EQ(vqd::ini_document_create(dir.path().c_str(), 0, nullptr), nullptr);  // a folder

    vqd::ini_document* doc = vqd::ini_document_create(path.c_str(), vqd::kIniCreateIfMissing, nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->sections, 0u);
    EXPECT_EQ(dir.read("new.ini"), "");
    vqd::ini_document_release(doc);
}

TEST(IniDocument, CreateIfMissingLeavesAnExistingFileAsItIs) {
    TempDir dir;
    const std::string path = dir.write("kept.ini", "[Video]\nwidth=1280\n");
    vqd::ini_document* doc = vqd::ini_document_create(path.c_str(), vqd::kIniCreateIfMissing, nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(vqd::ini_get_int(doc, "Video", "width", 0), 1280);
    vqd::ini_document_release(doc);
    EXPECT_EQ(dir.read("kept.ini"), "[Video]\nwidth=1280\n");
}

TEST(IniDocument, ASavedFileHoldsOnlyWhatTheParserKept) {
    // Comments, an unnamed section line with the key after it, empty keys and keys before any section all
    // stay out of the rewritten file.
    TempDir dir;
    IniDoc ini(dir, "lost=0\n[a]\n#note=1\nk=1\n = 2\n[]\norphan=3\n");
    ASSERT_NE(ini.get(), nullptr);
    vqd::ini_set_raw(ini.get(), "a", "j", "4");
    EXPECT_EQ(vqd::ini_document_save(ini.get()), 0u);
    EXPECT_EQ(dir.read("test.ini"), "[a]\r\nk=1\r\nj=4\r\n\r\n");
}

TEST(IniDocument, SkipsByteOrderMarkOnlyWithContentAfterIt) {
    TempDir dir;
    IniDoc with_bom(dir, "\xEF\xBB\xBF[s]\nk=1\n", "bom.ini");
    ASSERT_NE(with_bom.get(), nullptr);
    EXPECT_EQ(with_bom.str("s", "k"), "1");

    // Three bytes alone are not skipped: they form a key line before any section (dropped).
    IniDoc only_bom(dir, "\xEF\xBB\xBF", "only.ini");
    ASSERT_NE(only_bom.get(), nullptr);
    EXPECT_EQ(only_bom.get()->sections, 0u);
}

TEST(IniDocument, LongNamesAndValuesRoundTrip) {
    TempDir dir;
    const std::string name(600, 'n');
    const std::string value(5000, 'v');
    IniDoc ini(dir, "[" + name + "]\nk=" + value + "\n");
    ASSERT_NE(ini.get(), nullptr);
    char out[6000];
    EXPECT_EQ(vqd::ini_get_string(ini.get(), name.c_str(), "k", "", out, sizeof(out)), value.size());
    vqd::ini_set_raw(ini.get(), name.c_str(), "j", "1");
    EXPECT_EQ(vqd::ini_document_save(ini.get()), 0u);
    EXPECT_EQ(dir.read("test.ini"), "[" + name + "]\r\nk=" + value + "\r\nj=1\r\n\r\n");
}

TEST(IniDocument, ManySectionsAndKeysStayFindable) {
    TempDir dir;
    IniDoc ini(dir, "");
    ASSERT_NE(ini.get(), nullptr);
    for (int i = 0; i < 200; ++i) {
        const std::string section = "s" + std::to_string((i * 37) % 200);
        for (int k = 0; k < 5; ++k) {
            vqd::ini_set_int(ini.get(), section.c_str(), ("k" + std::to_string(k)).c_str(), i * 10 + k, false);
        }
    }
    for (int i = 0; i < 200; ++i) {
        const std::string section = "s" + std::to_string((i * 37) % 200);
        EXPECT_EQ(vqd::ini_get_int(ini.get(), section.c_str(), "k3", -1), i * 10 + 3);
    }
    EXPECT_EQ(vqd::ini_document_save(ini.get()), 0u);
    const std::string text = dir.read("test.ini");
    EXPECT_EQ(text.rfind("[s0]\r\n", 0), 0u);
    EXPECT_LT(text.find("[s37]"), text.find("[s74]"));
}

TEST(IniDocument, ArbitraryBytesParseWithoutHarm) {
    TempDir dir;
    std::mt19937 rng(11);
    const char alphabet[] = "[]=#\r\n \t\"ab\xEF\xBB\xBF";
    for (int round = 0; round < 200; ++round) {
        std::string text(rng() % 300, ' ');
        for (char& ch : text) ch = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % (sizeof(alphabet) - 1)];
        IniDoc ini(dir, text);
        ASSERT_NE(ini.get(), nullptr);
        vqd::ini_set_raw(ini.get(), "a", "b", "c");  // every round also saves on release
    }
}

}  // namespace
