/*
 * Builds small documents through CXML and checks the text, the files and the lookups that come
 * out. Elements are addressed by paths below the root, so "item/name" leaves out the root's own
 * name "items".
 */
#include <string>

#include <gtest/gtest.h>

#include "src/app/xml.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(Xml, NewDocumentDeclaresShiftJis) {
    CXML xml;
    ASSERT_TRUE(xml.Create("settings"));
    ASSERT_TRUE(xml.SetText("video/width", "1920"));
    const std::string text = xml.SaveToString();
    // With start position 0, rfind can match only at the very beginning, so the declaration has to
    // be the first thing in the text.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"shift_jis\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<width>1920</width>"), std::string::npos);
}

TEST(Xml, SavedFileLoadsBackWithShiftJisBytesUnchanged) {
    zelk_test::TempDir temp;
    const std::string path = temp.file("doc.xml");
    const char* name = "\x83\x41\x83\x43\x83\x65\x83\x80";  // four katakana in Shift-JIS
    {
        CXML xml;
        ASSERT_TRUE(xml.Create("items"));
        xml.SetText("item/name", name);
        xml.SetAttribute("item", "id", "6");
        xml.SetAttribute("item", "id", "7");  // the second setting replaces the first
        ASSERT_TRUE(xml.Save(path.c_str()));
    }
    // A second object does the loading, so whatever it returns can have come only from the file.
    CXML back;
    ASSERT_TRUE(back.Load(path.c_str()));
    EXPECT_EQ(back.RootName(), "items");
    ASSERT_NE(back.GetText("item/name"), nullptr);
    EXPECT_STREQ(back.GetText("item/name"), name);
    EXPECT_STREQ(back.GetAttribute("item", "id"), "7");
    EXPECT_EQ(back.SaveToString().find("\"6\""), std::string::npos);
    EXPECT_EQ(back.GetText("item/missing"), nullptr);
}

TEST(Xml, BrokenOrMissingInputFailsCleanly) {
    CXML xml;
    const std::string broken = "<a><b></a>";
    EXPECT_FALSE(xml.LoadFromMemory(broken.data(), broken.size()));
    EXPECT_EQ(xml.GetText(""), nullptr);
    EXPECT_FALSE(xml.Load("/nonexistent/file.xml"));
    EXPECT_FALSE(xml.Save("/tmp/never.xml"));  // nothing to save
    const std::string spaced = "<a>\n  <b>x</b>\n</a>";
    // The object whose loads just failed is used again: a failed load must not spoil the next one.
    ASSERT_TRUE(xml.LoadFromMemory(spaced.data(), spaced.size()));
    EXPECT_EQ(xml.SaveToString().find("\n  \n"), std::string::npos);
    EXPECT_STREQ(xml.GetText("b"), "x");
}

}  // namespace
