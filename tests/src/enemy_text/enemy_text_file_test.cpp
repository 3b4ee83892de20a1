/*
 * Feeds enemy texts to the parser and compares the records, version codes and cut counters that
 * come out, then writes records to disk and reads them back. In the in-memory tests a spec becomes
 * text through write_enemy_text, or the text is spelled out by hand, and Init followed by Parse
 * turns it into records. The version line decides which upgrade steps change the parsed values, so
 * an expected number depends on it as well as on the keys; a 1.12 text is taken as it stands. The
 * file tests make the same trip through Write and Read, where 1 means success and 0 failure.
 */
#include "src/enemy_text/enemy_text_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/string_tbl/text_tables.h"
#include "tests/support/enemy_text_writer.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"

namespace {
namespace enemy_text_test {

using zelk_test::EnemyTextSpec;
using zelk_test::write_enemy_text;

// The object is large (90 records): one per test on the heap.
std::unique_ptr<EnemyTextFile> ParseText(const std::string& text) {
    // Callers often pass a temporary string that is gone by the time they look at the result, so
    // the result must hold its own copies of the texts.
    auto f = std::make_unique<EnemyTextFile>();
    f->Init();
    f->Parse(text.c_str(), uint32_t(text.size()));
    return f;
}

TEST(EnemyText, FileNumberAndNoBlocks) {
    EnemyTextSpec s;
    s.fileNumber = 7;
    auto f = ParseText(write_enemy_text(s));
    EXPECT_EQ(f->recordCount, 0);
    EXPECT_EQ(f->fileNumber, 7);
    // The spec sets no version, so the writer's default is the newest one, 1.12. Tests that leave
    // the version alone therefore see no upgrades.
    EXPECT_EQ(f->versionIndex, 12);
    // With fileNo off the number must come back as -1, which keeps a file without a number apart
    // from file 0.
    s.fileNo = false;
    EXPECT_EQ(ParseText(write_enemy_text(s))->fileNumber, -1);
}

TEST(EnemyText, VersionTextsAndUnknownVersions) {
    // The index equals the two digits after the point, from 0 to 12. One step past the newest
    // version is unknown, and so is the right text in the wrong case.
    EXPECT_EQ(EnemyTextFile::ParseVersion("EnemyVersion 1.00"), 0);
    EXPECT_EQ(EnemyTextFile::ParseVersion("EnemyVersion 1.07"), 7);
    EXPECT_EQ(EnemyTextFile::ParseVersion("EnemyVersion 1.12"), 12);
    EXPECT_EQ(EnemyTextFile::ParseVersion("EnemyVersion 1.13"), kEnemyTextUnknownVersion);
    EXPECT_EQ(EnemyTextFile::ParseVersion("enemyversion 1.00"), kEnemyTextUnknownVersion);
    // An unknown version and a text without a version line read as written, without upgrades.
    for (const char* version : {"EnemyVersion 2.00", ""}) {
        EnemyTextSpec s;
        s.version = version;
        // A record with FLAG 0 is the telling one: an upgrade from 1.10 or earlier would raise its
        // power to 10, so a power of 0 shows that no step ran.
        s.blocks = {{{"FLAG", "0"}}};
        auto f = ParseText(write_enemy_text(s));
        EXPECT_EQ(f->versionIndex, version[0] != '\0' ? kEnemyTextUnknownVersion : kEnemyTextNoVersion);
        EXPECT_EQ(f->records[0].height, 0);
        EXPECT_EQ(f->records[0].power, 0);
    }
}

TEST(EnemyText, OldTextsAreUpgradedBySortOfRecord) {
    EnemyTextSpec s;
    s.version = "EnemyVersion 1.00";
    // FLAG is read as hex, so 80000000 sets bit 31 and 0 leaves it clear. That bit is the only
    // difference in sort between the two records, and the upgrade treats them differently.
    s.blocks = {{{"POS", "1,2,3"}, {"FLAG", "80000000"}, {"DEFENSE", "44"}},
                {{"POS", "1,2,3"}, {"FLAG", "0"}, {"DEFENSE", "44"}, {"BOSS_DEFENSE", "9"}, {"CAMERA_KIND", "6"}}};
    auto f = ParseText(write_enemy_text(s));
    ASSERT_EQ(f->recordCount, 2);
    const EnemyTextRecord& b = f->records[0];
    EXPECT_EQ(b.height, 170);
    EXPECT_STREQ(b.controlType, ProtagonistNameTexts[0]);
    EXPECT_STREQ(b.initMotion, "NONE");
    EXPECT_EQ(b.enemyVoice, 1);
    EXPECT_EQ(b.exp, 200);
    EXPECT_EQ(b.nearAttack, 30);
    EXPECT_EQ(b.farAttack, 30);
    EXPECT_EQ(b.defense, 30);  // the 1.06 step overrides what the text gave
    EXPECT_EQ(b.concurrent, 2);
    EXPECT_EQ(b.encircle, 2);
    EXPECT_EQ(b.difficulty, 1);
    EXPECT_EQ(b.uniqueId, -1);
    EXPECT_EQ(b.power, 0);
    EXPECT_EQ(b.sway, 0);
    const EnemyTextRecord& o = f->records[1];
    EXPECT_EQ(o.power, 10);
    // Neither sway key is in the text. Without bit 31 the upgrade fills them from the defence
    // values: sway from DEFENSE 44, bossSway from BOSS_DEFENSE 9.
    EXPECT_EQ(o.sway, 44);
    EXPECT_EQ(o.bossSway, 9);
    EXPECT_EQ(o.nearAttack, 0);
    EXPECT_EQ(o.cameraKind, 6);  // only records with bit 31 lose their camera kind
    EXPECT_EQ(o.position[2], 3.0f);
    // A 1.10 text takes only the last two steps.
    s.version = "EnemyVersion 1.10";
    auto g = ParseText(write_enemy_text(s));
    EXPECT_EQ(g->records[1].height, 0);
    EXPECT_EQ(g->records[1].power, 10);
}

struct ValueCase {
    const char* key;
    const char* value;
    // 64 bits wide so that both -16384 and the unsigned 0xFFFFFFFF fit and compare without a
    // change of sign.
    int64_t want;  // read back from the field named by key
};
// Each field widens from its own type, so the narrowing done by the parser stays visible. No case
// expects -999, so a key missing here fails its test instead of passing by chance.
int64_t FieldOf(const EnemyTextRecord& r, const std::string& key) {
    if (key == "FIGHTER_KIND") return r.fighterKind;
    if (key == "ROTATE_Y") return r.rotateY;
    if (key == "UNIQUE_ID") return r.uniqueId;
    if (key == "HP") return r.hp;
    if (key == "FLAG") return r.flag;
    if (key == "STATUS_FLAG") return r.statusFlag;
    if (key == "HEIGHT") return r.height;
    if (key == "GROUP_ID") return r.groupId;
    return -999;
}
// Values are cut to the field's width: 300 - 256 = 44 in 8 bits, 70000 - 65536 = 4464 in 16. The
// huge HP values fit a clamp to plus or minus 2147483647 before the cut to 16 bits: 0x7FFFFFFF
// leaves 0xFFFF, which is -1, and 0x80000001 leaves 1. Plain truncation of 99999999999 would give
// -6145 instead. Reading skips leading blanks, takes a sign and stops at the first character that
// is no digit.
const ValueCase kValues[] = {
    {"FIGHTER_KIND", "300", 44},        {"ROTATE_Y", "-16384", -16384},    {"UNIQUE_ID", "-1", -1},
    {"HP", "99999999999", -1},          {"HP", "-99999999999", 1},         {"HP", "  +12x", 12},
    {"FLAG", "0x1F", 0x1F},             {"FLAG", "deadBEEF", 0xDEADBEEF},  {"STATUS_FLAG", "1ffffffff", 0xFFFFFFFF},
    {"HEIGHT", "70000", 70000 & 0xFFFF}, {"GROUP_ID", "258", 2},            {"HP", "", 0},
};

TEST(EnemyText, NumbersAreReadToTheirFieldWidths) {
    for (const ValueCase& c : kValues) {
        EnemyTextSpec s;
        s.blocks = {{{c.key, c.value}}};
        auto f = ParseText(write_enemy_text(s));
        ASSERT_EQ(f->recordCount, 1) << c.key << " " << c.value;
        EXPECT_EQ(FieldOf(f->records[0], c.key), c.want) << c.key << " " << c.value;
    }
}

TEST(EnemyText, SeparatorsLineEndsAndIgnoredLines) {
    struct Case {
        const char* text;
        int32_t hp;
    };
    // An expected 0 means the line was dropped and the field kept its initial value. Tabs and
    // commas count alike as separators. In the last case the surplus brace and the unknown key
    // must leave the finished record alone.
    const Case cases[] = {
        {"ENEMY_DATA {\r\n\tHP\t5\r\n}\r\n", 5},
        {"ENEMY_DATA {\n\tHP\t5\n}\n", 5},            // line feeds alone
        {"ENEMY_DATA {\n\tHP\t5\t\n", 5},             // one separator after the value
        {"ENEMY_DATA {\n\tHP\t5\t\t\n", 0},           // two: the line is dropped
        {"ENEMY_DATA {\n\tHP,5,,\n", 0},
        {"ENEMY_DATA {\n\t\t\tHP\t\t,5", 5},          // separator runs inside; no line end at the end
        {"ENEMY_DATA {\n\tHp\t5\n", 0},               // keys are case-sensitive
        {"ENEMY_DATA {\n\tHP\t5\n}\n}\nbogus\t1\n", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseText(c.text)->records[0].hp, c.hp) << c.text;
}

TEST(EnemyText, ItemNamesWithACommaComeBackWithASpace) {
    EnemyTextSpec s;
    // The comma splits every value into tokens. ITEM_NAME joins its two tokens again with a space,
    // while NAME keeps just the first.
    s.blocks = {{{"ITEM_NAME", "a,b"}, {"NAME", "x,y"}, {"ARM", "pipe"}}};
    auto f = ParseText(write_enemy_text(s));
    EXPECT_STREQ(f->records[0].itemName, "a b");
    EXPECT_STREQ(f->records[0].name, "x");
    EXPECT_STREQ(f->records[0].arms, "pipe");
}

// The format's limits: what lies past them is cut or dropped, never written past a field or a table.
TEST(EnemyText, LimitsCutOrDropWhatLiesPastThem) {
    std::string text = "HP\t77\nENEMY_DATA {\n";                      // a key before the first block
    text += "\tNAME\t" + std::string(40, 'n') + "\n";                  // a token past 31 characters
    text += "\tARM\t" + std::string(12, 'a') + "\n";                   // arms past 9
    text += "\tITEM_NAME\t" + std::string(20, 'i') + "," + std::string(20, 'j') + "\n";  // joined past 31
    text += "\tPOS\t1,2,3,4,5,6\n";                                    // tokens past four
    text += "\tMODEL_NAME\tm\t" + std::string(300, 'y') + "\n";        // a line past 271 characters
    for (int i = 0; i < 95; ++i) text += "ENEMY_DATA {\n\tHP\t" + std::to_string(i) + "\n";
    auto f = ParseText(text);
    // One block plus 95 from the loop makes 96, against room for 90, hence 6 dropped.
    EXPECT_EQ(f->recordCount, kEnemyTextRecordCapacity);
    EXPECT_EQ(f->cuts.blocksDropped, 6u);
    EXPECT_EQ(f->cuts.keysOutsideBlock, 1u);
    // The 77 stood before any block and must not leak into the first record.
    EXPECT_EQ(f->records[0].hp, 0);
    EXPECT_EQ(std::string(f->records[0].name), std::string(31, 'n'));
    EXPECT_EQ(std::string(f->records[0].arms), std::string(9, 'a'));
    // 20 + 1 + 10 = 31 characters: the joining space counts towards the limit, so only ten of the
    // twenty j's fit.
    EXPECT_EQ(std::string(f->records[0].itemName), std::string(20, 'i') + " " + std::string(10, 'j'));
    EXPECT_EQ(f->records[0].position[2], 3.0f);
    EXPECT_STREQ(f->records[0].modelName, "m");
    EXPECT_EQ(f->cuts.linesCut, 1u);
    // The two cut tokens are the 40 n's and the long run of y's, which is still over 31 characters
    // after its line was cut.
    EXPECT_EQ(f->cuts.tokensCut, 2u);
    // The limit of four tokens includes the key: POS, 1, 2 and 3 are kept, and 4, 5 and 6 are
    // dropped.
    EXPECT_EQ(f->cuts.tokensDropped, 3u);
    // These are ARM, 12 characters down to 9, and the joined ITEM_NAME, 41 down to 31. Both passed
    // the token limit and were cut only when stored.
    EXPECT_EQ(f->cuts.valuesCut, 2u);
    // Record 0 is the hand-written block, so record 89 holds the loop's i = 88. The HP lines of
    // the dropped blocks must not overwrite it, nor are they counted as keys outside a block.
    EXPECT_EQ(f->records[89].hp, 88);  // the 90th block; blocks 91-96 dropped

    std::string many;
    for (uint32_t i = 0; i < kEnemyTextMaxLines + 10; ++i) many += "x\n";
    many += "ENEMY_DATA {\n";
    auto g = ParseText(many);
    // Ten surplus x lines and the ENEMY_DATA line after them make 11, so the block is never
    // opened.
    EXPECT_EQ(g->cuts.linesDropped, 11u);
    EXPECT_EQ(g->recordCount, 0);
}

// The size bounds the parse even when the bytes carry no terminator.
TEST(EnemyText, ParseStopsAtTheSize) {
    const std::string text = "ENEMY_DATA {\n\tHP\t123";
    // A vector holds just these bytes, while a std::string would supply a terminator and hide a
    // read past the end.
    std::vector<char> exact(text.begin(), text.end());
    auto f = std::make_unique<EnemyTextFile>();
    f->Init();
    // The size leaves out the final 3, so HP must read 12 although the next digit is there in
    // memory.
    f->Parse(exact.data(), uint32_t(exact.size() - 1));
    EXPECT_EQ(f->records[0].hp, 12);
    // The text has 20 characters; 19 are passed in and one of them is a line feed, which leaves
    // 18.
    EXPECT_EQ(f->charactersTaken, uint32_t(exact.size() - 2));  // line feeds are not taken
    f->Init();
    f->Parse(exact.data(), 0);
    EXPECT_EQ(f->recordCount, 0);
}

class EnemyTextFiles : public zelk_test::FileSystemTest {
protected:
    // The test framework builds a new fixture object for each test, so no test sees another's
    // files.
    zelk_test::TempDir dir;
};

TEST_F(EnemyTextFiles, WrittenRecordsReadBackTheSame) {
    std::vector<EnemyTextRecord> in(2);
    // The records are compared with memcmp below, so padding and the bytes behind each string's
    // end count too and must start as zero.
    std::memset(in.data(), 0, sizeof(EnemyTextRecord) * 2);
    EnemyTextRecord& a = in[0];
    // These fractions are exact in binary and need no more than six decimals, so printing and
    // reading them loses nothing.
    a.position[0] = 1.5f;
    a.position[1] = -2.25f;
    a.position[2] = 100.125f;
    a.fighterKind = 132;
    a.flag = 0x80000004u;
    a.colorId = 3;
    a.hp = 1200;
    a.power = -5;
    std::strcpy(a.modelName, "c_em_thug");
    std::strcpy(a.name, "\x83\x60\x83\x93");  // Shift-JIS bytes, kept as they are
    std::strcpy(a.itemName, "iron pipe");
    std::strcpy(a.controlType, "Hodan");
    std::strcpy(a.initMotion, "NONE");
    a.rotateY = -16384;
    a.height = 185;
    std::strcpy(a.arms, "knife");
    a.groupId = 3;
    a.fighterClass = 2;
    a.enemyVoice = 4;
    a.exp = -200;
    a.nearAttack = 10;
    a.farAttack = 11;
    a.defense = 12;
    a.concurrent = 2;
    a.encircle = 3;
    a.difficulty = 1;
    a.cameraKind = 5;
    a.uniqueId = -1;
    a.sway = 13;
    a.wakizashiOff = 1;
    a.statusFlag = 0xABCDEF01u;
    // Distinct values above 127 would expose swapped fields as well as a byte read as signed.
    a.bossNearAttack = 250;
    a.bossFarAttack = 251;
    a.bossDefense = 252;
    a.bossSway = 253;
    // The rest of this record stays zero, so it covers empty texts, and 255 is the top of the
    // 8-bit kind. Its power of 0 also shows that reading a 1.12 file applies no upgrade.
    in[1].fighterKind = 255;
    const std::string path = dir.file("enemy.txt");
    ASSERT_EQ(EnemyTextFile::Write(path.c_str(), in.data(), 2, 42), 1);
    const std::string text = dir.read("enemy.txt");
    // Searching backwards from position 0 can match only at the start, so this tests the exact
    // beginning of the file, CRLF line ends included.
    EXPECT_EQ(text.rfind("EnemyVersion\tEnemyVersion 1.12\r\nFILE_NO\t42\r\nENEMY_DATA {\r\n\tPOS\t1.500000,-2.250000,100.125000\r\n", 0), 0u);
    for (const char* line : {"\tROTATE_Y\t-16384\r\n", "\tUNIQUE_ID\t-1\r\n", "\tFLAG\t80000004\r\n",
                             "\tSTATUS_FLAG\tabcdef01\r\n", "\tBOSS_SWAY\t253\r\n", "\tENEMY_ARMS\tknife\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    auto f = std::make_unique<EnemyTextFile>();
    f->Init();
    ASSERT_EQ(f->Read(path.c_str()), 1);
    EXPECT_EQ(f->recordCount, 2);
    EXPECT_EQ(f->fileNumber, 42);
    EXPECT_EQ(std::memcmp(&f->records[0], &in[0], sizeof(EnemyTextRecord)), 0);
    EXPECT_EQ(std::memcmp(&f->records[1], &in[1], sizeof(EnemyTextRecord)), 0);
    EXPECT_TRUE(!f->cuts.Any());
}

TEST_F(EnemyTextFiles, FailuresAreReported) {
    auto f = std::make_unique<EnemyTextFile>();
    f->Init();
    // A planted count makes it visible whether a failed Read resets the object.
    f->recordCount = 5;
    EXPECT_EQ(f->Read(dir.file("missing.txt").c_str()), 0);
    EXPECT_EQ(f->recordCount, 5);  // untouched
    EnemyTextRecord r = {};
    EXPECT_EQ(EnemyTextFile::Write(dir.file("no/such/folder/x.txt").c_str(), &r, 1, 0), 0);
    EXPECT_EQ(EnemyTextFile::Write(nullptr, &r, 1, 0), 0);
    EXPECT_EQ(EnemyTextFile::Write(dir.file("x.txt").c_str(), nullptr, 1, 0), 0);
    // Over-long texts in a record are written as the fields hold them.
    std::memset(r.name, 'z', sizeof r.name);
    // Both arrays are now full with no terminator, so Write has to stop by the field limits, at 31
    // and 9 characters, and not by looking for a zero byte.
    std::memset(r.arms, 'q', sizeof r.arms);
    ASSERT_EQ(EnemyTextFile::Write(dir.file("long.txt").c_str(), &r, 1, 0), 1);
    const std::string text = dir.read("long.txt");
    EXPECT_NE(text.find("\tNAME\t" + std::string(31, 'z') + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tARM\t" + std::string(9, 'q') + "\r\n"), std::string::npos);
}

TEST(EnemyText, FreeBufferClearsThePointer) {
    void* p = nullptr;
    // Two null cases: an address whose pointer is already null, and no address at all. Both calls
    // must return normally.
    EnemyTextFile::FreeBuffer(&p);
    EnemyTextFile::FreeBuffer(nullptr);
    EXPECT_EQ(p, nullptr);
}

}  // namespace enemy_text_test
}  // namespace
