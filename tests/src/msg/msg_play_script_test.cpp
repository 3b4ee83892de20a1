/*
 * Checks the in-place conversion of message script images from big-endian file order to the
 * structs the game reads. Tests describe an image as a spec, let the support writer turn it into
 * file bytes, convert that buffer and then read it back through SMsgHeader and the records reached
 * from it. Damaged images are made by patching a good one through Put32, Get32 and MoveToEnd,
 * which work on unconverted bytes and so have to run before conversion. A refused image must come
 * back byte for byte as it was handed over.
 */
#include "src/msg/msg_play_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/msg_script_writer.h"

namespace {

using zelk_test::MsgEventSpec;
using zelk_test::MsgImageSpec;
using zelk_test::MsgStepSpec;

// An image with one message of two talks: the first with steps, events and attributes, the second with no
// attribute offset.
MsgImageSpec RichImage() {
    MsgImageSpec spec;
    spec.names = {"voice_a", "voice_b"};
    spec.table = {1, 2, 3, 0x01020304};
    spec.messages.resize(1);
    auto& m = spec.messages[0];
    m.id = 0x1234;
    m.kind = 1;
    m.field1 = 1;
    m.field2 = 2;
    m.timeMask = 5;
    m.weatherMask = 3;
    m.modeMask = 17;
    m.talks.resize(2);
    auto& t0 = m.talks[0];
    t0.fields[0] = 9;
    t0.fields[3] = 1;
    t0.fields[17] = 1;
    MsgEventSpec wide;
    wide.kind = 1;
    wide.code = 38;
    wide.wide = true;
    // Four different bytes tell a single 32-bit swap from two 16-bit swaps: the latter would give
    // a different value, where repeated bytes could hide the mistake. The narrow event's x and y
    // are chosen the same way.
    wide.wideValue = 0xA1B2C3D4;
    wide.z = 7;
    MsgEventSpec narrow;
    narrow.kind = 2;
    narrow.code = 7;
    narrow.x = 0x0102;
    narrow.y = 0x0304;
    narrow.at = 300;
    t0.steps = {MsgStepSpec{"hello", -1, {wide, narrow}}, MsgStepSpec{"two", -1, {}}};
    zelk_test::MsgAttrSpec a3;  // 16, 16, 32
    a3.code = 3;
    // File order, high byte first: 00 05 is 5, 00 06 is 6 and 00 00 01 00 is 256.
    const uint8_t p3[8] = {0x00, 0x05, 0x00, 0x06, 0x00, 0x00, 0x01, 0x00};
    std::memcpy(a3.payload, p3, 8);
    zelk_test::MsgAttrSpec a77;  // above 59: untouched
    a77.code = 77;
    const uint8_t p77[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(a77.payload, p77, 8);
    t0.attrs = {a3, a77};
    auto& t1 = m.talks[1];
    t1.hasAttrs = false;
    t1.steps = {MsgStepSpec{"x", -1, {narrow}}};
    return spec;
}

TEST(MsgImage, ConvertsEveryRecordOnce) {
    std::string bytes = zelk_test::write_msg_image(RichImage());
    ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
    const std::string once = bytes;
    // The third argument is left out here: with true, an image already marked as converted is
    // refused, as the marked case of the damage test shows. With the default the marked image is
    // accepted and left alone.
    EXPECT_TRUE(ConvertMsgImage(bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, once) << "a second conversion changes nothing";

    auto* h = reinterpret_cast<SMsgHeader*>(bytes.data());
    EXPECT_TRUE(h->Converted());
    ASSERT_EQ(h->msgCount, 1);
    EXPECT_STREQ(h->Name(1), "voice_b");
    // Two names exist, so index 2 is the first one out of range and yields null instead of reading
    // on.
    EXPECT_EQ(h->Name(2), nullptr);
    const SMsgEntry* m = h->Message(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, 0x1234);
    // Bit fields packed from the top of the byte end up packed from the bottom: 1 + (1 << 3) + (2
    // << 5) = 0x49.
    EXPECT_EQ(m->kindBits, 0x49) << "fields 1, 1, 2 from the top become kind 1 in bits 0-2";
    EXPECT_EQ(m->TimeMask(), 5);
    EXPECT_EQ(m->WeatherMask(), 3);
    EXPECT_EQ(m->ModeMask(), 17);
    const SMsgTalk* t0 = m->Talk(0);
    ASSERT_NE(t0, nullptr);
    // The byte's bit order is mirrored: 0x40 is the second bit from the top, 0x02 the second from
    // the bottom.
    EXPECT_EQ(t0->fields[1], 0x02) << "talk byte 13 stored as 0x40";
    EXPECT_EQ(GetMsgTalkField(t0, 0), 9);
    EXPECT_EQ(GetMsgTalkField(t0, 3), 1);
    EXPECT_EQ(GetMsgTalkField(t0, 17), 1);
    const SMsgStep* s0 = t0->Step(0);
    ASSERT_NE(s0, nullptr);
    EXPECT_STREQ(s0->Text(), "hello");
    EXPECT_EQ(s0->textLength, 5);
    const SMsgInstr* ev = s0->Events();
    EXPECT_TRUE(ev[0].Wide());
    EXPECT_EQ(ev[0].WideValue(), 0xA1B2C3D4u);
    // Looks at memory itself, since WideValue() alone could hide a value put together from halves
    // in the wrong order.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&ev[0].x)[0], 0xD4) << "low byte first";
    EXPECT_EQ(ev[0].z, 7u);
    EXPECT_FALSE(ev[1].Wide());
    EXPECT_EQ(ev[1].x, 0x0102);
    EXPECT_EQ(ev[1].y, 0x0304);
    EXPECT_EQ(ev[1].at, 300);
    const SMsgTalkAttr* attrs = t0->Attrs();
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(attrs[0].code, 3);
    uint16_t h4;
    uint32_t w8;
    std::memcpy(&h4, attrs[0].payload, 2);
    std::memcpy(&w8, attrs[0].payload + 4, 4);
    EXPECT_EQ(h4, 5);
    EXPECT_EQ(w8, 256u);
    EXPECT_EQ(attrs[1].code, 77);
    EXPECT_EQ(attrs[1].payload[0], 1);
    EXPECT_EQ(attrs[1].payload[7], 8);
    const SMsgTalk* t1 = m->Talk(1);
    EXPECT_EQ(t1->Attrs(), nullptr);
    // The second talk has no attributes, yet its steps and events still have to be converted.
    EXPECT_EQ(t1->Step(0)->Events()[0].x, 0x0102);
}

TEST(MsgImage, ClearTalkFlagsClearsField17AndField7WhereField6IsSet) {
    MsgImageSpec spec = RichImage();
    spec.messages[0].talks[0].fields[6] = 1;
    spec.messages[0].talks[0].fields[7] = 1;
    spec.messages[0].talks[1].fields[7] = 1;
    std::string bytes = zelk_test::write_msg_image(spec);
    // The image goes in unconverted and is read through the structs right after, so the call has
    // to leave it converted.
    ClearMsgTalkFlags(bytes.data(), bytes.size(), 1);
    auto* h = reinterpret_cast<SMsgHeader*>(bytes.data());
    EXPECT_EQ(GetMsgTalkField(h->Message(0)->Talk(0), 17), 0);
    EXPECT_EQ(GetMsgTalkField(h->Message(0)->Talk(0), 7), 0);
    // Talk 1 has field 7 set but not field 6, so its field 7 must survive.
    EXPECT_EQ(GetMsgTalkField(h->Message(0)->Talk(1), 7), 1);
}

TEST(MsgImage, NoMessagesConvertsTheHeaderTableAndNames) {
    MsgImageSpec spec;
    spec.names = {"n"};
    spec.table = {0x11223344, 0, 0, 0};
    spec.timeMask = 2;
    std::string bytes = zelk_test::write_msg_image(spec);
    ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
    auto* h = reinterpret_cast<SMsgHeader*>(bytes.data());
    EXPECT_EQ(h->msgCount, 0);
    EXPECT_EQ(h->TimeMask(), 2);
    EXPECT_STREQ(h->Name(0), "n");
    // With no messages to walk, the table and names must still be converted from the header's own
    // offsets.
    const auto* table = MsgOffsetTarget<const uint32_t>(h->tableOffset);
    EXPECT_EQ(table[0], 0x11223344u);
}

// Writes in file order, high byte first: i = 0 stores bits 24-31, i = 3 bits 0-7. The four bytes
// must already exist.
void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

TEST(MsgImage, RefusesDamagedImagesUntouched) {
    const std::string good = zelk_test::write_msg_image(RichImage());
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"short header", good.substr(0, 20)});
    std::string past = good;
    Put32(past, zelk_test::kMsgOffsetAt, uint32_t(good.size() + 8));
    cases.push_back({"message offset past the end", past});
    std::string count = good;
    // The count is big-endian, so +1 is its low byte. 200 messages of 12 bytes would need 2400
    // bytes.
    count[zelk_test::kMsgCountAt + 1] = char(200);
    cases.push_back({"message count beyond the bytes", count});
    std::string overlap = good;
    Put32(overlap, zelk_test::kMsgOffsetAt, 0);
    // Offset 4 lies inside the header, so the same bytes would be claimed both as header fields
    // and as name offsets.
    Put32(overlap, zelk_test::kMsgNameOffsetAt, 4);
    cases.push_back({"name table over the header", overlap});
    std::string unterminated = good;
    // Four bytes cover a terminator followed by up to three bytes of padding, so no zero is left
    // to end the name.
    unterminated.back() = 'x';
    unterminated[unterminated.size() - 2] = 'x';
    unterminated[unterminated.size() - 3] = 'x';
    unterminated[unterminated.size() - 4] = 'x';
    cases.push_back({"last voice name runs off the end", unterminated});
    std::string marked = good;
    marked[0] = 1;
    cases.push_back({"converted bit set in the file", marked});
    MsgImageSpec nameless = RichImage();
    // Without voice names nothing follows the step texts, which lets the next case run a text off
    // the end.
    nameless.names.clear();
    std::string lastText = zelk_test::write_msg_image(nameless);
    // The explicit length 2 keeps the zero byte in the search string; a plain literal would stop
    // at it and match any x.
    const size_t x = lastText.rfind(std::string("x\0", 2));  // the last step's text is the image's last text
    lastText.replace(x, std::string::npos, lastText.size() - x, 'x');
    cases.push_back({"last step text runs off the end", lastText});
    for (Case& c : cases) {
        // Conversion writes into the buffer, so a copy taken beforehand is needed to show that a
        // refusal changed nothing.
        const std::string before = c.bytes;
        EXPECT_FALSE(ConvertMsgImage(c.bytes.data(), c.bytes.size(), true)) << c.what;
        EXPECT_EQ(c.bytes, before) << c.what;
    }
}

TEST(MsgImage, PathsCarryTheLanguageSuffixAndTheUid) {
    char path[256];
    // The uid is padded to eight lowercase hex digits, while the encounter path below uses
    // decimal: 1234 becomes 00001234, not its hex form.
    BuildMsgScriptPath(path, sizeof path, 0xEE0655);
    EXPECT_STREQ(path, "data/wdr_en/msg/uid00ee0655.msg");
    BuildEncountScriptPath(path, sizeof path, 3, 12, 1234);
    EXPECT_STREQ(path, "data/wdr_en/encount/03_12_00001234.msg");
}

uint32_t Get32(const std::string& b, size_t at) {
    // The uint8_t casts stop a byte of 0x80 or more from being sign-extended where char is signed,
    // which would set all the higher bits.
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// Copies the array an offset field points at onto the end of the image, `skew` bytes past the 4-byte
// alignment, and points the field at the copy.
void MoveToEnd(std::string& image, size_t field, size_t bytes, size_t skew) {
    const std::string array = image.substr(Get32(image, field), bytes);
    // Rounds up to a multiple of 4 before adding the skew: a size of 101 gives 104, or 106 with
    // skew 2.
    image.resize((image.size() + 3) / 4 * 4 + skew, '\0');
    // Must come before the append, while size() is still the place where the copy will start.
    Put32(image, field, uint32_t(image.size()));
    image += array;
}

// Every array of an image must lie whole inside it and on its 4-byte alignment. Each array in turn is moved
// to the image's end: the image then converts; handed over without the array's last 4 bytes, or with the
// array 2 bytes off its alignment, it is refused untouched.
TEST(MsgImage, ArraysCutByTheEndOrOffTheirAlignmentAreRefused) {
    const std::string good = zelk_test::write_msg_image(RichImage());
    // Stored offsets count from the image's start, so each can be used directly as a position.
    // That is also why the offsets inside a moved array stay valid.
    const size_t messages = Get32(good, zelk_test::kMsgOffsetAt);
    const size_t talks = Get32(good, messages + 4);
    const size_t steps = Get32(good, talks + 4);
    struct Case {
        const char* what;
        size_t field;  // the offset field, from the image's start
        size_t bytes;  // the array's size
    };
    // Each size is count times record size, with the counts taken from RichImage: change its
    // names, messages or first talk and these must follow. The last four rows follow the first
    // message, its first talk and that talk's first step.
    const Case cases[] = {
        {"voice names", zelk_test::kMsgNameOffsetAt, 2 * 4},
        {"messages", zelk_test::kMsgOffsetAt, 1 * 12},
        {"talks", messages + 4, 2 * 16},
        {"attributes", talks, 2 * 12},
        {"steps", talks + 4, 2 * 12},
        {"events", steps + 8, 2 * 16},
    };
    for (const Case& c : cases) {
        std::string moved = good;
        MoveToEnd(moved, c.field, c.bytes, 0);
        // Converted as a copy, because the cut check below needs the moved image still in file
        // order.
        std::string whole = moved;
        EXPECT_TRUE(ConvertMsgImage(whole.data(), whole.size(), true)) << c.what << ": the moved array converts";
        const std::string before = moved;
        // The moved array is the last thing in the image, so a size 4 bytes shorter cuts exactly
        // its last 4 bytes. The buffer itself keeps them, so the refusal rests on the size passed
        // in.
        EXPECT_FALSE(ConvertMsgImage(moved.data(), moved.size() - 4, true)) << c.what << " cut";
        EXPECT_EQ(moved, before) << c.what << " cut";
        std::string skewed = good;
        MoveToEnd(skewed, c.field, c.bytes, 2);
        const std::string unaligned = skewed;
        EXPECT_FALSE(ConvertMsgImage(skewed.data(), skewed.size(), true)) << c.what << " misaligned";
        EXPECT_EQ(skewed, unaligned) << c.what << " misaligned";
    }
}

// Each attribute code converts its payload by its own layout: 16-bit and 32-bit fields are swapped, bytes
// and the payloads of codes above 59 are left as stored.
TEST(MsgImage, AttributePayloadsConvertByTheirCodesLayout) {
    // W is a 32-bit and H a 16-bit field; the number is its byte offset in the attribute record,
    // whose payload starts at 4. H6 thus swaps payload bytes 2 and 3, turning 3, 4 into 4, 3. The
    // order must match the rows of the array below, which the enum values index.
    enum Layout { W4, H4H6, H6, H4H6W8, H6W8, W8, W4H8, H4, W4W8, H4W8, H6H8H10, Bytes };
    // The stored payload is bytes 1..8; what each layout makes of it.
    const uint8_t converted[][8] = {
        {4, 3, 2, 1, 5, 6, 7, 8}, {2, 1, 4, 3, 5, 6, 7, 8}, {1, 2, 4, 3, 5, 6, 7, 8}, {2, 1, 4, 3, 8, 7, 6, 5},
        {1, 2, 4, 3, 8, 7, 6, 5}, {1, 2, 3, 4, 8, 7, 6, 5}, {4, 3, 2, 1, 6, 5, 7, 8}, {2, 1, 3, 4, 5, 6, 7, 8},
        {4, 3, 2, 1, 8, 7, 6, 5}, {2, 1, 3, 4, 8, 7, 6, 5}, {1, 2, 4, 3, 6, 5, 8, 7}, {1, 2, 3, 4, 5, 6, 7, 8},
    };
    const std::vector<std::pair<std::vector<int32_t>, Layout>> layouts = {
        {{2, 5, 6}, H4H6},
        {{44}, H6},
        {{3, 7, 8}, H4H6W8},
        {{21}, H6W8},
        {{52}, W8},
        {{24, 25, 28, 37, 40, 42, 59}, W4H8},
        {{18, 22, 31, 33, 34, 39, 45, 54}, H4},
        {{9, 38}, W4W8},
        {{41}, H4W8},
        {{43}, H6H8H10},
        {{11, 14, 15, 16, 17, 29, 30, 49, 50, 51, 53, 56, 57}, Bytes},
        {{60, 77}, Bytes},
    };
    // Sized for code 77, the highest one used. Codes absent from the lists above, such as 0, 1 and
    // 4, keep W4 as their expected layout.
    std::vector<Layout> layoutOf(78, W4);
    for (const auto& [codes, layout] : layouts)
        for (int32_t code : codes) layoutOf[size_t(code)] = layout;
    MsgImageSpec spec = zelk_test::one_talk_image({{"line", -1, {}, false}});
    for (int32_t code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                         26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                         50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 77}) {
        zelk_test::MsgAttrSpec a;
        a.code = code;
        // Eight different values make any swapped or wrongly left byte show up.
        for (int i = 0; i < 8; ++i) a.payload[i] = uint8_t(i + 1);
        spec.messages[0].talks[0].attrs.push_back(a);
    }
    std::string bytes = zelk_test::write_msg_image(spec);
    ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
    const SMsgTalk* talk = reinterpret_cast<SMsgHeader*>(bytes.data())->Message(0)->Talk(0);
    ASSERT_NE(talk->Attrs(), nullptr);
    for (size_t i = 0; i < spec.messages[0].talks[0].attrs.size(); ++i) {
        const SMsgTalkAttr& a = talk->Attrs()[i];
        const std::vector<uint8_t> got(a.payload, a.payload + 8);
        // The lookup uses the code as read back from the image, so it also depends on the code
        // field having been converted.
        const Layout layout = layoutOf[size_t(a.code)];
        EXPECT_EQ(got, std::vector<uint8_t>(converted[layout], converted[layout] + 8)) << "code " << a.code;
    }
}

}  // namespace
