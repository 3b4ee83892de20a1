#include "src/msg/file_ccc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ccc_data_writer.h"

namespace {

using zelk_test::MsgImageSpec;

MsgImageSpec TalkImage(uint16_t id) {
    MsgImageSpec image = zelk_test::one_talk_image({{"line", -1, {}, false}});
    image.messages[0].id = id;
    return image;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(CCCDataFiles, AnEncounterFileConvertsItsListsMessagesAndParameters) {
    // Category 0: a list of two messages and a list without a message table; category 1: one message.
    const std::string file = zelk_test::write_pac_encount(
        {{{true, {TalkImage(7), TalkImage(8)}}, {false, {TalkImage(9)}}}, {{true, {TalkImage(10)}}}}, {{42, 1.5f}, {-3, 0.25f}});
    std::vector<uint8_t> b = Bytes(file);
    ASSERT_TRUE(ConvertCCCEncount(b.data(), b.size()));
    const auto* e = reinterpret_cast<const SCCCEncount*>(b.data());
    ASSERT_EQ(e->categoryCount, 2);
    ASSERT_EQ(e->Category(0)->listCount, 2u);
    const SCCCEncountList* first = e->Category(0)->List(0);
    ASSERT_EQ(first->messageCount, 2u);
    ASSERT_NE(first->Message(1), nullptr);
    EXPECT_TRUE(first->Message(1)->Converted());
    EXPECT_EQ(first->Message(1)->Message(0)->id, 8);
    EXPECT_FALSE(first->Used(0));
    // A list whose message table is absent yields no message.
    EXPECT_EQ(e->Category(0)->List(1)->Message(0), nullptr);
    EXPECT_EQ(e->Category(1)->List(0)->Message(0)->Message(0)->id, 10);
    EXPECT_EQ(e->Param(0)->id, 42);
    EXPECT_FLOAT_EQ(e->Param(0)->value, 1.5f);
    EXPECT_EQ(e->Param(1)->id, -3);
}

TEST(CCCDataFiles, TheSmallFilesConvertField_by_field) {
    {
        zelk_test::TroubleEntrySpec t;
        t.trigger = 0x1234;
        t.slot = 3;
        t.placementId = 0x0102ABCD;
        t.setGroup = 5;
        t.setBit = 6;
        t.clearGroup = 7;
        t.clearBit = 8;
        t.values[3] = 0xDEADBEEF;
        std::vector<uint8_t> b = Bytes(zelk_test::write_trouble_encount({t, {}}));
        ASSERT_TRUE(ConvertCCCTroubleEncount(b.data(), b.size()));
        const auto* f = reinterpret_cast<const SCCCTroubleEncount*>(b.data());
        ASSERT_EQ(f->entryCount, 2u);
        EXPECT_EQ(f->Entry(0)->trigger, 0x1234);
        EXPECT_EQ(f->Entry(0)->slot, 3);
        EXPECT_EQ(f->Entry(0)->placementId, 0x0102ABCDu);
        EXPECT_EQ(f->Entry(0)->setGroup, 5);
        EXPECT_EQ(f->Entry(0)->setBit, 6);
        EXPECT_EQ(f->Entry(0)->clearGroup, 7);
        EXPECT_EQ(f->Entry(0)->clearBit, 8);
        EXPECT_EQ(f->Entry(0)->values[3], 0xDEADBEEFu);
        EXPECT_EQ(f->Entry(1)->clearGroup, 0xFFFF);
        EXPECT_EQ(f->Entry(2), nullptr);
    }
    {
        std::vector<uint8_t> b = Bytes(zelk_test::write_dispose_string({"first", "", "third"}));
        ASSERT_TRUE(ConvertCCCDisposeString(b.data(), b.size()));
        const auto* f = reinterpret_cast<const SCCCDisposeString*>(b.data());
        EXPECT_STREQ(f->String(0), "first");
        EXPECT_STREQ(f->String(2), "third");
        EXPECT_EQ(f->String(3), nullptr);
    }
    {
        std::vector<uint8_t> b = Bytes(zelk_test::write_complete_shopeat({{{101, 102, 103}, 40}, {{}, 7}}));
        ASSERT_TRUE(ConvertCCCFoodsComp(b.data(), b.size()));
        const auto* f = reinterpret_cast<const SCCCFoodsComp*>(b.data());
        ASSERT_EQ(f->shopCount, 2);
        EXPECT_EQ(f->Shop(0)->dishCount, 3);
        EXPECT_EQ(f->Shop(0)->Dishes()[2], 103);
        EXPECT_EQ(f->Shop(0)->firstBit, 40);
        EXPECT_EQ(f->Shop(1)->Dishes(), nullptr);
    }
    {
        std::vector<uint8_t> b = Bytes(zelk_test::write_complete_armsshop({0, 9, 4}, {500, 501, 502}));
        ASSERT_TRUE(ConvertCCCArmsShopComp(b.data(), b.size()));
        const auto* f = reinterpret_cast<const SCCCArmsShopComp*>(b.data());
        ASSERT_EQ(f->entryCount, 3);
        EXPECT_EQ(f->Groups()[1], 9);
        EXPECT_EQ(f->Items()[2], 502);
    }
}

TEST(CCCDataFiles, PopupCellsCarryTheirDefaultTimeAndWeatherLines) {
    zelk_test::PopupCellSpec cell;
    cell.lines = {"hello", "bye"};
    cell.weatherLines = {"rain"};
    std::vector<zelk_test::PopupCellSpec> row0(7), row1(7);
    row0[4] = cell;
    row1[2].lines = {"only here"};
    std::vector<uint8_t> b = Bytes(zelk_test::write_ai_popup({row0, row1}));
    ASSERT_TRUE(ConvertCCCPopup(b.data(), b.size()));
    const auto* p = reinterpret_cast<const SCCCPopup*>(b.data());
    ASSERT_NE(p->Row(0)->Cell(4), nullptr);
    EXPECT_EQ(p->Row(0)->Cell(4)->lineCount, 2u);
    EXPECT_STREQ(p->Row(0)->Cell(4)->Line(0, 1), "bye");
    EXPECT_STREQ(p->Row(0)->Cell(4)->Line(2, 0), "rain");
    EXPECT_EQ(p->Row(0)->Cell(4)->Line(2, 1), nullptr);  // a weather line may be absent
    EXPECT_EQ(p->Row(0)->Cell(4)->Line(1, 0), nullptr);  // no time-of-day table
    EXPECT_EQ(p->Row(1)->Cell(4), nullptr);
    EXPECT_STREQ(p->Row(1)->Cell(2)->Line(0, 0), "only here");
}

TEST(CCCDataFiles, APlacementFileKeepsItsScriptsAndBlocksForTheBuild) {
    zelk_test::PlacementRecordSpec a;
    a.id = 0x00000101;
    a.hasImage = true;
    a.image = TalkImage(3);
    zelk_test::PlacementRecordSpec b;
    b.id = 0x0A000200;
    b.params = std::string(24, '\x11');
    std::string file = zelk_test::write_pac_placement({a, b});
    zelk_test::ccc_put_be32(file, 8 + 16 + 12, 0xFFFFFFFFu);  // a run-time word left set in the file
    std::vector<uint8_t> bytes = Bytes(file);
    ASSERT_TRUE(ConvertCCCDispose(bytes.data(), bytes.size()));
    const auto* d = reinterpret_cast<const SCCCDispose*>(bytes.data());
    ASSERT_EQ(d->recordCount, 2);
    EXPECT_EQ(d->Record(0)->id, 0x101u);
    ASSERT_NE(d->Record(0)->Image(), nullptr);
    EXPECT_FALSE(d->Record(0)->Image()->Converted());  // the database converts it while it is built
    EXPECT_EQ(d->Record(1)->Kind(), 0x0Au);
    EXPECT_EQ(DisposeParamBytes(d, bytes.size(), d->Record(1)), 24u);
    EXPECT_EQ(d->Record(1)->runtime, 0u);
}

// Every format refuses a file that is cut short, whose offsets leave it or overlap, and leaves the bytes
// as they were.
TEST(CCCDataFiles, BadFilesAreRefusedUntouched) {
    using Convert = bool (*)(void*, size_t);
    struct Case {
        const char* name;
        std::string bytes;
        Convert convert;
        size_t patchAt;  // a word set to 0xFFFFFF00 (an offset past the end), or SIZE_MAX for none
    };
    zelk_test::PlacementRecordSpec r;
    r.id = 1;
    r.hasImage = true;
    r.image = TalkImage(1);
    const std::string encount = zelk_test::write_pac_encount({{{true, {TalkImage(1)}}}}, {});
    const std::string trouble = zelk_test::write_trouble_encount({{}});
    std::vector<zelk_test::PopupCellSpec> row(7);
    row[0].lines = {"x"};
    const std::string popup = zelk_test::write_ai_popup({row});
    const std::string strings = zelk_test::write_dispose_string({"a"});
    const std::string placement = zelk_test::write_pac_placement({r});
    const std::string foods = zelk_test::write_complete_shopeat({{{1, 2}, 0}});
    const std::string arms = zelk_test::write_complete_armsshop({1}, {2});
    const Case cases[] = {
        {"encount cut", encount.substr(0, encount.size() / 2), ConvertCCCEncount, SIZE_MAX},
        {"encount table", encount, ConvertCCCEncount, 4},
        {"trouble cut", trouble.substr(0, trouble.size() / 2), ConvertCCCTroubleEncount, SIZE_MAX},
        {"trouble table", trouble, ConvertCCCTroubleEncount, 4},
        {"popup cut", popup.substr(0, popup.size() / 2), ConvertCCCPopup, SIZE_MAX},
        {"popup rows", popup, ConvertCCCPopup, 4},
        {"strings cut", strings.substr(0, strings.size() / 2), ConvertCCCDisposeString, SIZE_MAX},
        {"strings table", strings, ConvertCCCDisposeString, 4},
        {"placement cut", placement.substr(0, placement.size() / 2), ConvertCCCDispose, SIZE_MAX},
        {"placement table", placement, ConvertCCCDispose, 4},
        {"foods cut", foods.substr(0, foods.size() / 2), ConvertCCCFoodsComp, SIZE_MAX},
        {"foods table", foods, ConvertCCCFoodsComp, 4},
        {"arms cut", arms.substr(0, arms.size() / 2), ConvertCCCArmsShopComp, SIZE_MAX},
        {"arms column", arms, ConvertCCCArmsShopComp, 8},
        {"empty", std::string(), ConvertCCCEncount, SIZE_MAX},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        if (c.patchAt != SIZE_MAX) zelk_test::ccc_put_be32(bytes, c.patchAt, 0xFFFFFF00u);
        std::vector<uint8_t> b = Bytes(bytes);
        const std::vector<uint8_t> before = b;
        EXPECT_FALSE(c.convert(b.empty() ? nullptr : b.data(), b.size())) << c.name;
        EXPECT_EQ(b, before) << c.name;
    }
    // A text that runs through a record would change as the record is converted.
    std::string throughHeader = zelk_test::write_dispose_string({"a"});
    zelk_test::ccc_put_be32(throughHeader, 8, 2);  // the string starts inside the header
    std::vector<uint8_t> t = Bytes(throughHeader);
    EXPECT_FALSE(ConvertCCCDisposeString(t.data(), t.size()));
    // An empty list whose message table lies past the end is refused too.
    std::string emptyList = zelk_test::write_pac_encount({{{true, {}}}}, {});
    zelk_test::ccc_put_be32(emptyList, 12 + 8 + 4, 0x4000);
    std::vector<uint8_t> e = Bytes(emptyList);
    EXPECT_FALSE(ConvertCCCEncount(e.data(), e.size()));
    // Two lists claiming the same message table overlap.
    std::string overlap = zelk_test::write_pac_encount({{{true, {TalkImage(1)}}, {true, {TalkImage(2)}}}}, {});
    const size_t listAt = 12 + 8;  // the list table follows the header and the one category
    std::memcpy(&overlap[listAt + 12 + 4], &overlap[listAt + 4], 4);
    std::vector<uint8_t> b = Bytes(overlap);
    EXPECT_FALSE(ConvertCCCEncount(b.data(), b.size()));
}

TEST(CCCDataFiles, AConvertedFileIsNotConvertedTwice) {
    std::vector<uint8_t> b = Bytes(zelk_test::write_dispose_string({"once"}));
    ASSERT_TRUE(ConvertCCCDisposeString(b.data(), b.size()));
    const std::vector<uint8_t> once = b;
    // Read again as a big-endian file, the converted header no longer passes.
    EXPECT_FALSE(ConvertCCCDisposeString(b.data(), b.size()));
    EXPECT_EQ(b, once);
}

TEST(CCCDataFiles, PlacementPathsNameTheStageAndRefuseUnknownStages) {
    char path[260];
    EXPECT_TRUE(BuildPlacementPath(path, sizeof path, 0));
    EXPECT_NE(std::strstr(path, "/pac/pac_STID_ST_HAZURO.bin"), nullptr) << path;
    EXPECT_FALSE(BuildPlacementPath(path, sizeof path, 152));
    EXPECT_FALSE(BuildPlacementPath(path, sizeof path, -1));
    EXPECT_STREQ(path, "");
}

uint32_t ReadBe32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// A table that runs past the end of the file is refused, even when only its last bytes are missing. The file
// is handed over shorter than its buffer, so a check that let the table through would still read nothing
// outside the test's memory.
TEST(CCCDataFiles, ATableCutByTheEndOfTheFileIsRefused) {
    using Convert = bool (*)(void*, size_t);
    struct Case {
        const char* name;
        std::string bytes;  // the whole file, whose last table ends at its last byte
        Convert convert;
        size_t cut;         // the bytes of that table missing from the file handed over
    };
    // A popup cell without lines placed last.
    std::string popup = zelk_test::write_ai_popup({std::vector<zelk_test::PopupCellSpec>(7)});
    const size_t cellAt = popup.size();
    popup.append(16, '\0');
    zelk_test::ccc_put_be32(popup, 8, uint32_t(cellAt));
    // The string table copied behind the strings it points at.
    std::string strings = zelk_test::write_dispose_string({"a", "b"});
    strings.resize((strings.size() + 3) / 4 * 4, '\0');
    const size_t tableAt = strings.size();
    strings += strings.substr(ReadBe32(strings, 4), 8);
    zelk_test::ccc_put_be32(strings, 4, uint32_t(tableAt));
    const Case cases[] = {
        {"encount categories", zelk_test::write_pac_encount({{}, {}}, {}), ConvertCCCEncount, 4},
        {"encount parameters", zelk_test::write_pac_encount({}, {{1, 1.0f}, {2, 2.0f}}), ConvertCCCEncount, 4},
        {"encount lists", zelk_test::write_pac_encount({{{false, {}}, {false, {}}}}, {}), ConvertCCCEncount, 4},
        {"trouble entries", zelk_test::write_trouble_encount({{}, {}}), ConvertCCCTroubleEncount, 4},
        {"popup cell", popup, ConvertCCCPopup, 4},
        {"string table", strings, ConvertCCCDisposeString, 4},
        {"placement records", zelk_test::write_pac_placement({{}, {}}), ConvertCCCDispose, 4},
        {"dish list", zelk_test::write_complete_shopeat({{{1, 2}, 0}}), ConvertCCCFoodsComp, 2},
        {"item column", zelk_test::write_complete_armsshop({1, 2}, {3, 4}), ConvertCCCArmsShopComp, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> whole = Bytes(c.bytes);
        std::vector<uint8_t> b = whole;
        EXPECT_FALSE(c.convert(b.data(), b.size() - c.cut)) << c.name;
        EXPECT_EQ(b, whole) << c.name;
        EXPECT_TRUE(c.convert(whole.data(), whole.size())) << c.name << ": the whole file converts";
    }
}

// Records and scripts are read in place, so an offset off their 4-byte alignment is refused.
TEST(CCCDataFiles, MisalignedRecordsAndScriptsAreRefused) {
    // The one empty category read two bytes on (its bytes there are zeros as well).
    std::string category = zelk_test::write_pac_encount({{}}, {});
    category.append(4, '\0');
    zelk_test::ccc_put_be32(category, 4, ReadBe32(category, 4) + 2);
    // The one script of a list moved two bytes on; four bytes on it is aligned again.
    const std::string encount = zelk_test::write_pac_encount({{{true, {TalkImage(1)}}}}, {});
    const size_t listAt = ReadBe32(encount, 12 + 4);
    const size_t messageField = ReadBe32(encount, listAt + 4);
    const size_t image = ReadBe32(encount, messageField);
    auto shifted = [&](size_t by) {
        std::string s = encount;
        s.insert(image, by, '\0');
        zelk_test::ccc_put_be32(s, messageField, uint32_t(image + by));
        return s;
    };
    // A parameter block read two bytes in.
    zelk_test::PlacementRecordSpec record;
    record.id = 0x0A000001;
    record.params = std::string(24, '\x11');
    std::string placement = zelk_test::write_pac_placement({record});
    zelk_test::ccc_put_be32(placement, 8 + 8, ReadBe32(placement, 8 + 8) + 2);

    std::vector<uint8_t> b = Bytes(category);
    EXPECT_FALSE(ConvertCCCEncount(b.data(), b.size())) << "category table";
    b = Bytes(shifted(2));
    EXPECT_FALSE(ConvertCCCEncount(b.data(), b.size())) << "script";
    b = Bytes(placement);
    EXPECT_FALSE(ConvertCCCDispose(b.data(), b.size())) << "parameter block";
    b = Bytes(shifted(4));
    ASSERT_TRUE(ConvertCCCEncount(b.data(), b.size()));
    const auto* e = reinterpret_cast<const SCCCEncount*>(b.data());
    EXPECT_EQ(e->Category(0)->List(0)->Message(0)->Message(0)->id, 1);
}

// Two messages of a list may name one script: it is converted once and both find it. A list without usage
// bits reads every message as unused.
TEST(CCCDataFiles, MessagesMayShareAScriptAndAListMayHaveNoUsageBits) {
    std::string file = zelk_test::write_pac_encount({{{true, {TalkImage(7), TalkImage(8)}}}}, {});
    const size_t listAt = ReadBe32(file, 12 + 4);
    const size_t messages = ReadBe32(file, listAt + 4);
    zelk_test::ccc_put_be32(file, messages + 4, ReadBe32(file, messages));
    zelk_test::ccc_put_be32(file, listAt + 8, 0);
    std::vector<uint8_t> b = Bytes(file);
    ASSERT_TRUE(ConvertCCCEncount(b.data(), b.size()));
    SCCCEncountList* list = reinterpret_cast<const SCCCEncount*>(b.data())->Category(0)->List(0);
    ASSERT_NE(list->Message(0), nullptr);
    EXPECT_EQ(list->Message(1), list->Message(0));
    EXPECT_TRUE(list->Message(0)->Converted());
    EXPECT_EQ(list->Message(1)->Message(0)->id, 7);
    EXPECT_EQ(list->Usage(), nullptr);
    list->SetUsed(1);
    EXPECT_FALSE(list->Used(1));
}

// A line's text lies outside every record: the conversion rewrites records and would change the text.
TEST(CCCDataFiles, APopupLineInsideARecordIsRefused) {
    std::vector<zelk_test::PopupCellSpec> row(7);
    row[0].lines = {"one"};
    std::string bytes = zelk_test::write_ai_popup({row});
    std::vector<uint8_t> b = Bytes(bytes);
    ASSERT_TRUE(ConvertCCCPopup(b.data(), b.size()));
    const size_t cell = ReadBe32(bytes, ReadBe32(bytes, 4));
    zelk_test::ccc_put_be32(bytes, ReadBe32(bytes, cell + 4), uint32_t(cell + 2));  // its line inside the cell
    b = Bytes(bytes);
    const std::vector<uint8_t> before = b;
    EXPECT_FALSE(ConvertCCCPopup(b.data(), b.size()));
    EXPECT_EQ(b, before);
}

// The loaders: a file that arrived is converted and kept; one refused by its check leaves the loader failed
// with no data; a load that did not complete leaves its buffer as it was.
TEST(CCCDataFiles, TheLoadersKeepOnlyADeliveredFileThatPasses) {
    struct Case {
        const char* name;
        std::string bytes;
        int32_t result;  // the load's result as the file manager hands it over
        bool kept;
    };
    const std::string good = zelk_test::write_dispose_string({"kept"});
    std::string bad = good;
    zelk_test::ccc_put_be32(bad, 4, 0xFFFFFF00u);
    const Case cases[] = {
        {"delivered", good, 1, true},
        {"refused", bad, 1, false},
        {"not delivered", good, 0, false},
    };
    for (const Case& c : cases) {
        CFileCCCDisposeString loader("data/wdr_en/common/dispose_string.bin", nullptr);
        std::vector<uint8_t> b = Bytes(c.bytes);
        const std::vector<uint8_t> before = b;
        loader.buffer = b.data();
        loader.externalBuffer = true;
        loader.size = uint32_t(b.size());
        loader.result = c.result;
        loader.OnLoaded(loader.size, c.result, 0);
        if (c.kept) {
            EXPECT_EQ(loader.result, 1) << c.name;
            ASSERT_EQ(loader.data, b.data()) << c.name;
            EXPECT_STREQ(static_cast<const SCCCDisposeString*>(loader.data)->String(0), "kept");
        } else {
            EXPECT_EQ(loader.data, nullptr) << c.name;
            EXPECT_NE(loader.result, 1) << c.name;
            EXPECT_EQ(b, before) << c.name;
        }
    }
}

// A text must end inside the file: one whose terminator is missing would be read past the end.
TEST(CCCDataFiles, AStringWithoutItsTerminatorIsRefused) {
    std::string bytes = zelk_test::write_dispose_string({"a", "last"});
    bytes.resize(ReadBe32(bytes, ReadBe32(bytes, 4) + 4) + 4);  // "last" with nothing after it
    std::vector<uint8_t> b = Bytes(bytes);
    EXPECT_FALSE(ConvertCCCDisposeString(b.data(), b.size()));
    bytes.push_back('\0');
    b = Bytes(bytes);
    EXPECT_TRUE(ConvertCCCDisposeString(b.data(), b.size()));
}

// A script the file already marks as converted would be skipped by the conversion and read with the file's
// offsets: the file is refused.
TEST(CCCDataFiles, AnEmbeddedScriptMarkedConvertedIsRefused) {
    std::string bytes = zelk_test::write_pac_encount({{{true, {TalkImage(1)}}}}, {});
    const size_t messages = ReadBe32(bytes, ReadBe32(bytes, 12 + 4) + 4);
    bytes[ReadBe32(bytes, messages)] |= 1;
    std::vector<uint8_t> b = Bytes(bytes);
    const std::vector<uint8_t> before = b;
    EXPECT_FALSE(ConvertCCCEncount(b.data(), b.size()));
    EXPECT_EQ(b, before);
}

}  // namespace
