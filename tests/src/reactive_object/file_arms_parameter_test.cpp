#include "src/reactive_object/file_arms_parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_body_data.h"
#include "tests/support/rbb_writer.h"
#include "tests/support/rop_writer.h"
#include "tests/support/wcs_writer.h"

namespace {
namespace arms_file_test {

using zelk_test::RopModel;
using zelk_test::RopPoint;
using zelk_test::RopSpec;

// A file with two kinds, two models, three textures, a collision set, attachment points in several lists,
// inline collision and rigid-body blocks (the first block big-endian whatever the file's order) and a
// stage-pack set.
RopSpec FullSpec() {
    RopSpec spec;
    spec.version = 0x1000B;
    ArmsParameter a = zelk_test::rop_row("WEA_BAT", 0);
    a.durability = 30;
    a.flags_b = 0x1000;
    a.sound_ids[0] = 0x00050007;
    std::memcpy(a.effect_colours[1], "\x10\x20\x30\x00", 4);  // blue, green, red
    a.weapon_class = 12;
    a.chance_percent = 55;
    a.coli_set = 0;
    ArmsParameter b = zelk_test::rop_row("CHAIR", 1);
    b.class_params[1] = 0;  // mesh model 0
    b.variant_redirect = zelk_test::rop_redirect(1, 0, 0);
    spec.rows = {a, b};
    RopModel m0;
    m0.name = "object/bat.gmd";
    m0.lists[0] = {RopPoint{{1, 2, 3, 0}, {0, 0, 0, 1}}};
    m0.lists[1] = {RopPoint{{0, 1, 0, 0}, {0, 0.70710678f, 0, 0.70710678f}}};
    m0.lists[2] = {RopPoint{{4, 5, 6, 0}, {0, 0, 0, 1}}, RopPoint{{7, 8, 9, 0}, {0, 0, 0, 1}}};
    m0.lists[5] = {RopPoint{{-1, -2, -3, 0}, {0, 0, 0.70710678f, 0.70710678f}}};
    m0.textures = {0, 2};
    m0.size = 1000;
    m0.collision = zelk_test::wcs_build({zelk_test::WcsRecord{0}, zelk_test::WcsRecord{2}, zelk_test::WcsRecord{5}}, true,
                                        true);
    m0.rigid_body = zelk_test::rbb_build({zelk_test::RbbShape{{}, {zelk_test::desc_box({0, 0, 0}, {1, 1, 1})}}}, false);
    RopModel m1;
    m1.name = "chair.gmd";
    m1.textures = {1};
    m1.size = 2000;
    spec.models = {m0, m1};
    spec.textures = {{"bat_d", 100}, {"chair_d", 200}, {"bat_n", 300}};
    spec.coli_sets = {"coli/bat_coli.bin"};
    spec.stage_bits = 40;
    spec.stage_words = {0x00000005u, 0x00000080u};
    spec.stage_offset_shift = 2;
    return spec;
}

struct Loaded {
    std::vector<uint8_t> bytes;
    FileArmsParameter file{nullptr};
    bool ok = false;
    Loaded(const RopSpec& spec, bool big) : bytes(zelk_test::rop_build(spec, big)) {
        ok = file.Prepare(bytes.data(), uint32_t(bytes.size()));
    }
};

bool SameMatrix(const ArmsMatrix& a, const ArmsMatrix& b) { return std::memcmp(a, b, sizeof(ArmsMatrix)) == 0; }

TEST(ArmsParameterFile, BigEndianFileGivesTheLittleEndianTables) {
    RopSpec spec = FullSpec();
    // A name past eight characters fills the key's second half; the last effect id ends the first run of
    // swapped words in a row.
    MakeUpperNameKey16("CHAIR_FOLDING", spec.rows[1].name_key);
    spec.rows[0].effect_ids[7] = 0x00120034;
    Loaded le(spec, false), be(spec, true);
    ASSERT_TRUE(le.ok);
    ASSERT_TRUE(be.ok);
    ASSERT_EQ(be.file.KindCount(), 2u);
    EXPECT_TRUE(be.file.NewLayout());
    // Rows byte for byte, colours included (they keep the file's order in either).
    EXPECT_EQ(std::memcmp(le.file.Row(0), be.file.Row(0), kArmsParameterRowBytes), 0);
    EXPECT_EQ(std::memcmp(le.file.Row(1), be.file.Row(1), kArmsParameterRowBytes), 0);
    const ArmsParameter* row = be.file.Row(0);
    EXPECT_EQ(row->durability, 30);
    EXPECT_EQ(row->sound_ids[0], 0x00050007);
    EXPECT_EQ(row->weapon_class, 12);
    EXPECT_EQ(row->chance_percent, 55);
    EXPECT_STREQ(row->label, "WEA_BAT");
    const ArmsColour c = ArmsEffectColour(*row, 1);
    EXPECT_EQ(c.r, 0x30);
    EXPECT_EQ(c.g, 0x20);
    EXPECT_EQ(c.b, 0x10);
    const ArmsColour none = ArmsEffectColour(*row, 8);  // past the eight colours
    EXPECT_EQ(none.r, 0);
    EXPECT_EQ(none.g, 0);
    EXPECT_EQ(none.b, 0);
    EXPECT_EQ(row->effect_ids[7], 0x00120034);
    for (int32_t m = 0; m < 2; ++m)
        for (int32_t list = 0; list < kAttachListCount; ++list) {
            ASSERT_EQ(le.file.ListSize(m, list), be.file.ListSize(m, list));
            for (uint32_t n = 0; n < le.file.ListSize(m, list); ++n)
                EXPECT_TRUE(SameMatrix(le.file.ListMatrix(m, list, n), be.file.ListMatrix(m, list, n))) << m << list << n;
        }
    EXPECT_EQ(be.file.TextureListSize(0), 2u);
    EXPECT_EQ(be.file.TextureListEntry(0, 1), 2);
    EXPECT_STREQ(be.file.ModelFileName(0), "bat.gmd");
    EXPECT_STREQ(be.file.ModelFileName(1), "chair.gmd");  // a name without '/' is taken whole
    EXPECT_STREQ(be.file.TextureName(2), "bat_n");
    EXPECT_STREQ(be.file.ColiSetFileName(0), "bat_coli.bin");
    EXPECT_EQ(be.file.ModelSize(1), 2000u);
    EXPECT_EQ(be.file.TextureSize(2), 300u);
    for (uint32_t s : {0u, 2u, 39u}) EXPECT_EQ(be.file.StageHasPack(s), le.file.StageHasPack(s));
    EXPECT_TRUE(be.file.StageHasPack(0));
    EXPECT_FALSE(be.file.StageHasPack(1));
    EXPECT_TRUE(be.file.StageHasPack(2));
    EXPECT_TRUE(be.file.StageHasPack(39));
    EXPECT_FALSE(be.file.StageHasPack(40));
    EXPECT_EQ(be.bytes[5], 0);
    // The header, now marked native, reads as the little-endian one.
    EXPECT_EQ(std::memcmp(le.bytes.data() + 8, be.bytes.data() + 8, 24), 0);
    EXPECT_EQ(be.file.FindKindByName("chair_folding"), 1);
    EXPECT_EQ(be.file.FindKindByName("chair"), -1);
    EXPECT_EQ(be.file.FindKindByName("wea_bat"), 0);
}

TEST(ArmsParameterFile, InlineCollisionCountsTypesZeroToThreeOnly) {
    Loaded f(FullSpec(), false);
    ASSERT_TRUE(f.ok);
    const uint8_t* block = f.file.InlineCollision(0);
    ASSERT_NE(block, nullptr);
    // Records of types 0, 2 and 5 in a big-endian block: the type-5 record writes no count byte.
    EXPECT_EQ(block[28], 1);
    EXPECT_EQ(block[29], 0);
    EXPECT_EQ(block[30], 1);
    EXPECT_EQ(block[31], 0);
    EXPECT_EQ(block[5], 0);
    uint32_t size;
    std::memcpy(&size, block + 32, 4);
    EXPECT_EQ(size, 60u);
    EXPECT_EQ(f.file.InlineCollision(1), nullptr);
    const uint8_t* rigid = f.file.InlineRigidBody(0);
    ASSERT_NE(rigid, nullptr);
    uint32_t kind;
    std::memcpy(&kind, rigid + 36, 4);
    EXPECT_EQ(kind, 0x7FFFFFFFu);
}

TEST(ArmsParameterFile, GripListsHoldInverseTransformsAndTheOthersAsStored) {
    Loaded f(FullSpec(), false);
    ASSERT_TRUE(f.ok);
    // List 0: translation (1, 2, 3), no turn: the inverse moves by (-1, -2, -3).
    const ArmsMatrix& grip = f.file.ListMatrix(0, 0, 0);
    EXPECT_FLOAT_EQ(grip[3][0], -1.0f);
    EXPECT_FLOAT_EQ(grip[3][1], -2.0f);
    EXPECT_FLOAT_EQ(grip[3][2], -3.0f);
    EXPECT_FLOAT_EQ(grip[3][3], 1.0f);
    // List 1: a quarter turn about y at (0, 1, 0): rotation transposed, translation -(t . row_i).
    const ArmsMatrix& right = f.file.ListMatrix(0, 1, 0);
    EXPECT_NEAR(right[0][2], 1.0f, 1e-5f);
    EXPECT_NEAR(right[2][0], -1.0f, 1e-5f);
    EXPECT_NEAR(right[3][1], -1.0f, 1e-5f);
    // List 2 as stored.
    const ArmsMatrix& point = f.file.ListMatrix(0, 2, 1);
    EXPECT_FLOAT_EQ(point[3][0], 7.0f);
    EXPECT_FLOAT_EQ(point[3][2], 9.0f);
    EXPECT_FLOAT_EQ(point[0][0], 1.0f);
    // List 5 as stored: a quarter turn about z keeps its translation.
    const ArmsMatrix& other = f.file.ListMatrix(0, 5, 0);
    EXPECT_FLOAT_EQ(other[3][0], -1.0f);
    EXPECT_NEAR(std::fabs(other[0][1]), 1.0f, 1e-5f);
    // Beyond a list, an empty list, a model without lists, no model: the identity.
    for (const ArmsMatrix* m : {&f.file.ListMatrix(0, 2, 2), &f.file.ListMatrix(0, 3, 0), &f.file.ListMatrix(1, 0, 0),
                                &f.file.ListMatrix(-1, 0, 0), &f.file.ListMatrix(0, 8, 0)})
        EXPECT_TRUE(SameMatrix(*m, f.file.Identity()));
    EXPECT_FLOAT_EQ(f.file.Identity()[1][1], 1.0f);
    EXPECT_FLOAT_EQ(f.file.Identity()[3][0], 0.0f);
}

TEST(ArmsParameterFile, OlderVersionsHaveNoInlineTablesAndNoMeshModel) {
    struct Case {
        uint32_t version;
        int32_t objectClass;
        int32_t column268;  // what it reads after loading
        bool inlineTables;
    };
    const Case cases[] = {
        {0x10009, 0, -1, false}, {0x1000A, 0, -1, true}, {0x1000B, 0, 1, true},
        // The spray classes keep a size in the word in every version.
        {0x1000A, 3, 1, true},   {0x10009, 7, 1, false}, {0x1000A, 5, 1, true},
    };
    for (const Case& c : cases) {
        RopSpec spec = FullSpec();
        spec.version = c.version;
        spec.rows[1].object_class = c.objectClass;
        spec.rows[1].class_params[1] = 1;
        Loaded f(spec, true);
        ASSERT_TRUE(f.ok) << std::hex << c.version;
        EXPECT_EQ(f.file.NewLayout(), c.inlineTables);
        EXPECT_EQ(f.file.Row(1)->class_params[1], c.column268) << std::hex << c.version << " class " << c.objectClass;
        // The texture lists are found where the layout puts them.
        EXPECT_EQ(f.file.TextureListSize(0), 2u) << std::hex << c.version;
        EXPECT_EQ(f.file.InlineCollision(0) != nullptr, c.inlineTables);
        const int32_t meshModel = ArmsMeshModel(*f.file.Row(1));
        EXPECT_EQ(meshModel, c.objectClass == 0 && c.column268 == 1 ? 1 : -1);
    }
}

TEST(ArmsParameterFile, ModelWithoutAttachmentPointsGetsTheIdentityForEveryList) {
    RopSpec spec = FullSpec();
    spec.models[1].lists = {};
    Loaded f(spec, false);
    ASSERT_TRUE(f.ok);
    for (int32_t list = 0; list < kAttachListCount; ++list) {
        EXPECT_EQ(f.file.ListSize(1, list), 0u);
        EXPECT_TRUE(SameMatrix(f.file.ListMatrix(1, list, 0), f.file.Identity()));
        EXPECT_EQ(f.file.ListPoint(1, list, 0), nullptr);
    }
}

TEST(ArmsParameterFile, StageSetOfNoBitsHasNoWords) {
    RopSpec spec = FullSpec();
    spec.stage_bits = 0;
    spec.stage_words = {};
    spec.stage_offset_shift = 0;
    for (bool big : {false, true}) {
        Loaded f(spec, big);
        ASSERT_TRUE(f.ok);
        EXPECT_FALSE(f.file.StageHasPack(0));
    }
}

// Word at a byte offset of a built file, rewritten in the file's order.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v, bool big) {
    if (big) v = __builtin_bswap32(v);
    std::memcpy(bytes.data() + at, &v, 4);
}

TEST(ArmsParameterFile, RefusesFilesWhoseCountsAndOffsetsDoNotFit) {
    const RopSpec spec = FullSpec();
    const size_t tables = 32 + 2 * kArmsParameterRowBytes;  // attachment table: 2 entries
    const size_t textureLists = tables + 4 * 2 * 3;         // after the attachment, collision, rigid-body tables
    const size_t names = textureLists + 4 * 2;
    struct Case {
        const char* what;
        size_t at;      // SIZE_MAX: cut the file to `value` bytes
        uint32_t value;
    };
    const std::vector<uint8_t> good = zelk_test::rop_build(spec, false);
    uint32_t list0 = 0;  // model 0's texture list: two entries, then the model's name
    std::memcpy(&list0, good.data() + textureLists, 4);
    const Case cases[] = {
        {"short header", SIZE_MAX, 31},
        {"rows cut", SIZE_MAX, 32 + kArmsParameterRowBytes},
        {"tables cut", SIZE_MAX, uint32_t(tables + 8)},
        {"kind count beyond the file", 16, 1000},
        {"huge model count", 20, 0x40000000},
        {"attachment block outside", tables, uint32_t(good.size())},
        {"attachment block misaligned", tables, 2},
        {"texture list outside", textureLists, uint32_t(good.size() - 2)},
        // Model 1's list starts at model 0's last entry (a count of 2) and runs on into the name.
        {"texture list over a good one, running past it", textureLists + 4, list0 + 8},
        {"model name outside", names, uint32_t(good.size() + 40)},
        {"inline collision outside", tables + 8, uint32_t(good.size() - 8)},
        {"inline rigid body misaligned", tables + 16, 3},
        {"inline collision past the end", tables + 8, 0xFFFFFF00u},
        {"inline rigid body past the end", tables + 16, uint32_t(good.size() + 64)},
        {"stage set outside", 12, uint32_t(good.size())},
    };
    for (bool big : {false, true}) {
        const std::vector<uint8_t> base = zelk_test::rop_build(spec, big);
        for (const Case& c : cases) {
            std::vector<uint8_t> bytes = base;
            if (c.at == SIZE_MAX) bytes.resize(c.value);
            else PutWord(bytes, c.at, c.value, big);
            FileArmsParameter file(nullptr);
            EXPECT_FALSE(file.Prepare(bytes.data(), uint32_t(bytes.size()))) << c.what << " big " << big;
            EXPECT_FALSE(file.HasTables()) << c.what;
            EXPECT_EQ(file.KindCount(), 0u) << c.what;
            EXPECT_EQ(file.Row(0), nullptr) << c.what;
            EXPECT_EQ(file.FindKindByName("CHAIR"), -1) << c.what;
        }
    }
}

TEST(ArmsParameterFile, RefusesTablesThatNameWhatTheFileDoesNotHave) {
    struct Case {
        const char* what;
        void (*change)(RopSpec&);
    };
    const Case cases[] = {
        {"texture index beyond the texture table", [](RopSpec& s) { s.models[0].textures = {0, 3}; }},
        {"attachment counts beyond the file",
         [](RopSpec& s) { s.models[1].lists[7].resize(1); }},  // checked below by cutting the points
        {"inline collision record past the end",
         [](RopSpec& s) { zelk_test::put_u32(s.models[0].collision, 32, __builtin_bswap32(0x1000)); }},
        {"inline rigid body child count beyond", [](RopSpec& s) { zelk_test::put_u32(s.models[0].rigid_body, 32 + 8, 50); }},
    };
    for (const Case& c : cases) {
        RopSpec spec = FullSpec();
        c.change(spec);
        std::vector<uint8_t> bytes = zelk_test::rop_build(spec, false);
        if (std::strcmp(c.what, "attachment counts beyond the file") == 0) {
            // Claim a billion points in list 7 of model 1.
            const size_t tables = 32 + 2 * kArmsParameterRowBytes;
            uint32_t block;
            std::memcpy(&block, bytes.data() + tables + 4, 4);
            PutWord(bytes, block + 28, 1000000000u, false);
        }
        FileArmsParameter file(nullptr);
        EXPECT_FALSE(file.Prepare(bytes.data(), uint32_t(bytes.size()))) << c.what;
        EXPECT_EQ(file.Row(0), nullptr) << c.what;
    }
}

// A texture list may lie over table words that the preparation rewrites in place (here the model-name word,
// which becomes an offset from itself): the list reads as it was checked, in either byte order.
TEST(ArmsParameterFile, ATextureListOverATableWordReadsAsItWasChecked) {
    for (bool big : {false, true}) {
        RopSpec spec;
        spec.version = 0x1000B;
        RopModel model;
        model.has_attach = false;
        model.has_textures = false;
        spec.models = {model};
        spec.textures = {{"tex", 0}};
        spec.has_stage_set = false;
        std::vector<uint8_t> bytes = zelk_test::rop_build(spec, big);
        // No rows: the tables follow the header (attachments, collision, rigid body, texture list, model name,
        // texture names, then the two size-table words).
        const size_t tables = kArmsHeaderBytes, nameWord = tables + 16;
        PutWord(bytes, tables + 12, uint32_t(nameWord), big);  // the texture list starts at the name word
        PutWord(bytes, nameWord, 3, big);                      // a name inside the header: a list of three
        for (size_t w = 1; w <= 3; ++w) PutWord(bytes, nameWord + 4 * w, 0, big);  // entries 0, no size tables
        FileArmsParameter file(nullptr);
        ASSERT_TRUE(file.Prepare(bytes.data(), uint32_t(bytes.size()))) << big;
        ASSERT_EQ(file.TextureListSize(0), 3u) << big;
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(file.TextureListEntry(0, i), 0) << big << i;
        EXPECT_EQ(file.TextureListEntry(0, 3), -1) << big;
    }
}

// In a big-endian file a list may lie over a row's name key, whose words the preparation exchanges as a pair
// before it swaps the list: the list is swapped by the count it was checked with.
TEST(ArmsParameterFile, ABigEndianTextureListOverARowKeyIsSwappedByItsCheckedCount) {
    RopSpec spec;
    spec.version = 0x1000B;
    spec.rows = {zelk_test::rop_row("A")};
    RopModel model;
    model.has_attach = false;
    model.has_textures = false;
    spec.models = {model};
    spec.textures = {{"tex", 0}};
    spec.has_stage_set = false;
    std::vector<uint8_t> bytes = zelk_test::rop_build(spec, true);
    const size_t tables = kArmsHeaderBytes + kArmsParameterRowBytes;
    PutWord(bytes, tables + 12, uint32_t(kArmsHeaderBytes), true);  // the list starts at the row's key
    PutWord(bytes, kArmsHeaderBytes, 0, true);                       // as checked: no entries
    PutWord(bytes, kArmsHeaderBytes + 4, 0x7FFFFFFFu, true);         // the key's other word
    FileArmsParameter file(nullptr);
    ASSERT_TRUE(file.Prepare(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(file.TextureListSize(0), 0u);
}

// A name found terminated in the file as read, whose only terminator lies in a table word the preparation
// rewrites, would run past the file afterwards: the file is refused, in either byte order.
TEST(ArmsParameterFile, RefusesANameWhoseEndTheTablesRewrite) {
    for (bool big : {false, true}) {
        RopSpec spec;
        spec.version = 0x1000B;
        RopModel model;
        model.has_attach = false;
        model.has_textures = false;
        spec.models = {model};
        spec.textures = {{"", 0}};
        spec.has_stage_set = false;
        std::vector<uint8_t> bytes = zelk_test::rop_build(spec, big);
        // No rows: the eight table words follow the header, and the file ends with the last of them, the
        // texture-size table's offset. That offset points back at the tables (a table of one word, 32): turned
        // into an offset from its own word it becomes negative, and its zero bytes go.
        const size_t tables = kArmsHeaderBytes, last = tables + 28;
        bytes.resize(last + 4);
        for (size_t w = 0; w < 7; ++w) PutWord(bytes, tables + 4 * w, 0, big);
        PutWord(bytes, last, uint32_t(tables), big);
        PutWord(bytes, tables + 16, uint32_t(last + (big ? 2 : 3)), big);  // the model's name: that word's zero byte
        FileArmsParameter file(nullptr);
        EXPECT_FALSE(file.Prepare(bytes.data(), uint32_t(bytes.size()))) << big;
        EXPECT_EQ(file.ModelFileName(0), nullptr) << big;
    }
}

// Models may name one texture list, or lists that overlap (here model 1's list starts at model 0's first
// entry, which it reads as its count), or a list of their own further on (model 3): each reads its own
// range, in either byte order.
TEST(ArmsParameterFile, ModelsNamingSharedOrOverlappingTextureListsReadTheirOwnRanges) {
    for (bool big : {false, true}) {
        RopSpec spec = FullSpec();
        spec.models[0].textures = {1, 2, 0};
        spec.models.push_back(spec.models[1]);
        spec.models.push_back(spec.models[1]);
        spec.models[3].textures = {2, 0};
        std::vector<uint8_t> bytes = zelk_test::rop_build(spec, big);
        const size_t tables = kArmsHeaderBytes + 2 * kArmsParameterRowBytes, models = 4;
        const size_t listTable = tables + 3 * 4 * models;  // after the attachment, collision and rigid-body tables
        uint32_t first = 0;
        std::memcpy(&first, bytes.data() + listTable, 4);
        if (big) first = __builtin_bswap32(first);
        PutWord(bytes, listTable + 4, first + 4, big);  // model 1: one entry, model 0's second
        PutWord(bytes, listTable + 8, first, big);      // model 2: model 0's list
        FileArmsParameter file(nullptr);
        ASSERT_TRUE(file.Prepare(bytes.data(), uint32_t(bytes.size()))) << big;
        ASSERT_EQ(file.TextureListSize(0), 3u) << big;
        EXPECT_EQ(file.TextureListEntry(0, 0), 1);
        EXPECT_EQ(file.TextureListEntry(0, 1), 2);
        EXPECT_EQ(file.TextureListEntry(0, 2), 0);
        ASSERT_EQ(file.TextureListSize(1), 1u) << big;
        EXPECT_EQ(file.TextureListEntry(1, 0), 2) << big;
        ASSERT_EQ(file.TextureListSize(2), 3u) << big;
        EXPECT_EQ(file.TextureListEntry(2, 1), 2) << big;
        EXPECT_EQ(file.TextureListEntry(2, 2), 0) << big;
        ASSERT_EQ(file.TextureListSize(3), 2u) << big;
        EXPECT_EQ(file.TextureListEntry(3, 0), 2) << big;
        EXPECT_EQ(file.TextureListEntry(3, 1), 0) << big;
    }
}

TEST(ArmsParameterFile, ModelsSharingABlockSwapItOnce) {
    RopSpec spec = FullSpec();
    std::vector<uint8_t> bytes = zelk_test::rop_build(spec, true);
    // Point model 1's attachment and texture-list entries at model 0's blocks.
    const size_t tables = 32 + 2 * kArmsParameterRowBytes;
    std::memcpy(bytes.data() + tables + 4, bytes.data() + tables, 4);
    std::memcpy(bytes.data() + tables + 4 * 6 + 4, bytes.data() + tables + 4 * 6, 4);
    FileArmsParameter file(nullptr);
    ASSERT_TRUE(file.Prepare(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(file.TextureListSize(1), 2u);
    EXPECT_EQ(file.TextureListEntry(1, 1), 2);
    EXPECT_EQ(file.ListSize(1, 2), 2u);
    EXPECT_FLOAT_EQ(file.ListMatrix(1, 2, 1)[3][1], 8.0f);
}

}  // namespace arms_file_test
}  // namespace

namespace {
namespace arms_file_test {

// Eight models whose attachment entries start one word apart inside one block: each reads other counts, and
// together they claim far more points than the file holds.
TEST(ArmsParameterFile, RefusesOverlappingAttachmentBlocksThatClaimMorePointsThanTheFileHolds) {
    RopSpec spec;
    spec.rows = {zelk_test::rop_row("BOX", 0)};
    RopModel big;
    big.name = "object/box.gmd";
    for (auto& list : big.lists) list.assign(10, RopPoint{{0, 0, 0, 0}, {0, 0, 0, 0}});
    spec.models.assign(8, RopModel{});
    spec.models[0] = big;
    std::vector<uint8_t> bytes = zelk_test::rop_build(spec, false);
    const size_t table = 32 + kArmsParameterRowBytes;
    uint32_t block = 0;
    std::memcpy(&block, bytes.data() + table, 4);
    {
        // Shared whole, the block counts once.
        std::vector<uint8_t> shared = bytes;
        for (uint32_t i = 1; i < 8; ++i) std::memcpy(shared.data() + table + 4 * i, &block, 4);
        FileArmsParameter file(nullptr);
        ASSERT_TRUE(file.Prepare(shared.data(), uint32_t(shared.size())));
        EXPECT_EQ(file.ListSize(7, 7), 10u);
        EXPECT_EQ(&file.ListMatrix(7, 3, 4), &file.ListMatrix(0, 3, 4));
    }
    for (uint32_t i = 1; i < 8; ++i) {
        const uint32_t shifted = block + 4 * i;
        std::memcpy(bytes.data() + table + 4 * i, &shifted, 4);
    }
    ASSERT_LT(bytes.size(), 360u * sizeof(AttachPoint));  // the eight views claim 360 points
    FileArmsParameter file(nullptr);
    EXPECT_FALSE(file.Prepare(bytes.data(), uint32_t(bytes.size())));
    EXPECT_FALSE(file.HasTables());
}

}  // namespace arms_file_test
}  // namespace

namespace {
namespace arms_file_test {

// The inline blocks are prepared in place after the tables and rows, one after another. A block that the
// steps before it spoiled is refused, and so is a file whose distinct blocks share bytes, where preparing
// the later block would rewrite the earlier after its check. Blocks that models name whole stay shared.
TEST(ArmsParameterFile, RefusesInlineBlocksThatThePreparationRewrites) {
    RopSpec spec = FullSpec();
    // Model 0's little-endian collision block A: a point on node 0 whose first size word (bits 1) a block
    // at A + 64 reads as its record count, a record of a carried kind (60) on node 3 that such a block
    // reads as one 60-byte record of kind 3, and one more.
    zelk_test::WcsRecord point{0, 0};
    const uint32_t one = 1;
    std::memcpy(&point.size[0], &one, 4);
    spec.models[0].collision = zelk_test::wcs_build({point, zelk_test::WcsRecord{60, 3}, zelk_test::WcsRecord{5, 0}},
                                                    true, false);
    spec.models[0].rigid_body = zelk_test::rbb_build({zelk_test::RbbShape{{}, {zelk_test::desc_box({0, 0, 0}, {1, 1, 1})}}},
                                                     true);
    // Row 1 read from byte 236 is a little-endian collision block (big-endian as a big-endian file stores
    // it): one record, a 60-byte point whose size word is column 268.
    spec.rows[1].sound_ids[5] = 0x00010000;
    spec.rows[1].companion_kind = 1;
    spec.rows[1].class_params[1] = 60;
    spec.rows[1].class_params[2] = 0;
    const size_t coliTable = 32 + 2 * kArmsParameterRowBytes + 4 * 2, rigidTable = coliTable + 4 * 2;
    const uint32_t rowBlock = 32 + kArmsParameterRowBytes + 236;
    struct Entry {
        size_t table;
        int32_t model;
    };
    const Entry coli0{coliTable, 0}, coli1{coliTable, 1}, rigid0{rigidTable, 0}, rigid1{rigidTable, 1};
    struct Case {
        const char* what;
        uint32_t version;
        Entry entry;      // set to ...
        Entry from;       // ... this entry's block plus delta (table 0: delta alone)
        uint32_t delta;
        bool accepted;
    };
    const Case cases[] = {
        {"a collision block whose count the counts of the block before become", 0x1000B, coli1, coli0, 12, false},
        {"a rigid body whose count the counts of the collision block before become", 0x1000B, rigid1, coli0, 12, false},
        {"a collision block inside another whose record size it counts into", 0x1000B, coli1, coli0, 64, false},
        {"one block named as collision block and rigid body", 0x1000B, rigid0, coli0, 0, false},
        {"a collision block over column 268, which the older version clears", 0x1000A, coli1, {0, 0}, rowBlock, false},
        {"models naming the same collision block", 0x1000B, coli1, coli0, 0, true},
        {"models naming the same rigid body", 0x1000B, rigid1, rigid0, 0, true},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            spec.version = c.version;
            std::vector<uint8_t> bytes = zelk_test::rop_build(spec, big);
            uint32_t from = 0;
            if (c.from.table != 0) {
                std::memcpy(&from, bytes.data() + c.from.table + 4 * c.from.model, 4);
                if (big) from = __builtin_bswap32(from);
            }
            PutWord(bytes, c.entry.table + 4 * c.entry.model, from + c.delta, big);
            FileArmsParameter file(nullptr);
            const bool ok = file.Prepare(bytes.data(), uint32_t(bytes.size()));
            EXPECT_EQ(ok, c.accepted) << c.what << " big " << big;
            if (ok != c.accepted) continue;
            if (!c.accepted) {
                EXPECT_FALSE(file.HasTables()) << c.what;
                EXPECT_EQ(file.InlineCollision(0), nullptr) << c.what;
                EXPECT_EQ(file.InlineRigidBody(0), nullptr) << c.what;
                continue;
            }
            // Prepared once: the big-endian rigid body reads its compound, block A its record sizes.
            if (c.entry.table == coliTable) EXPECT_EQ(file.InlineCollision(1), file.InlineCollision(0)) << c.what;
            else EXPECT_EQ(file.InlineRigidBody(1), file.InlineRigidBody(0)) << c.what;
            const uint8_t* a = file.InlineCollision(0);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(robj_data::Load32(a + 32 + 60), 60u) << c.what;
            EXPECT_EQ(robj_data::Load32(file.InlineRigidBody(0) + 36), 0x7FFFFFFFu) << c.what;
        }
    }
}

}  // namespace arms_file_test
}  // namespace

namespace {
namespace arms_file_test {

uint32_t GetWord(const std::vector<uint8_t>& bytes, size_t at, bool big) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return big ? __builtin_bswap32(v) : v;
}

// Where the tables of FullSpec's file lie: two rows, two models, three textures, one collision set.
namespace full_tables {
constexpr size_t kAttach = kArmsHeaderBytes + 2 * kArmsParameterRowBytes, kColi = kAttach + 8, kRigid = kColi + 8,
                 kTextureLists = kRigid + 8, kModelSizes = kTextureLists + 8 + 8 + 12 + 4, kTextureSizes = kModelSizes + 4;
}  // namespace full_tables

// Each block is appended to the file and named by its entry; the file is then handed over without the block's
// last word, which the buffer still holds (a reader that went past the end would find it good).
TEST(ArmsParameterFile, RefusesBlocksThatRunPastTheEndOfTheFile) {
    namespace t = full_tables;
    struct Case {
        const char* what;
        size_t entry;
        std::vector<uint32_t> block;
    };
    std::vector<uint32_t> attach(8 + 8, 0);
    attach[7] = 1;  // list 7: one point, whose eight words follow the counts
    const Case cases[] = {
        {"texture list", t::kTextureLists + 4, {2, 0, 1}},
        {"attachment points", t::kAttach + 4, attach},
        {"model sizes", t::kModelSizes, {10, 20}},
        {"texture sizes", t::kTextureSizes, {10, 20, 30}},
        {"stage-set words", 12, {40, 1, 2}},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> bytes = zelk_test::rop_build(FullSpec(), big);
            const size_t at = bytes.size();
            bytes.resize(at + 4 * c.block.size());
            for (size_t i = 0; i < c.block.size(); ++i) PutWord(bytes, at + 4 * i, c.block[i], big);
            PutWord(bytes, c.entry, uint32_t(at), big);
            {
                std::vector<uint8_t> whole = bytes;
                FileArmsParameter file(nullptr);
                EXPECT_TRUE(file.Prepare(whole.data(), uint32_t(whole.size()))) << c.what << " big " << big;
            }
            FileArmsParameter file(nullptr);
            EXPECT_FALSE(file.Prepare(bytes.data(), uint32_t(bytes.size() - 4))) << c.what << " big " << big;
            EXPECT_FALSE(file.HasTables()) << c.what;
        }
        // The tables themselves: a file of no rows, models, textures or sets is its header and the two size
        // words (both 0: no size tables); without the last word it is refused.
        RopSpec empty;
        empty.has_stage_set = false;
        std::vector<uint8_t> bytes = zelk_test::rop_build(empty, big);
        ASSERT_EQ(bytes.size(), kArmsHeaderBytes + 8u);
        PutWord(bytes, kArmsHeaderBytes, 0, big);
        PutWord(bytes, kArmsHeaderBytes + 4, 0, big);
        std::vector<uint8_t> whole = bytes;
        FileArmsParameter good(nullptr), cut(nullptr);
        EXPECT_TRUE(good.Prepare(whole.data(), uint32_t(whole.size()))) << big;
        EXPECT_FALSE(cut.Prepare(bytes.data(), uint32_t(bytes.size() - 4))) << big;
    }
}

// A block is swapped and read by whole words: a good block copied to an offset off the word grid is refused,
// and the same copy on the grid is taken.
TEST(ArmsParameterFile, RefusesBlocksOffTheWordGrid) {
    namespace t = full_tables;
    struct Case {
        const char* what;
        size_t entry;
    };
    const Case cases[] = {
        {"attachment block", t::kAttach},     {"inline collision", t::kColi}, {"inline rigid body", t::kRigid},
        {"texture list", t::kTextureLists}, {"model sizes", t::kModelSizes}, {"texture sizes", t::kTextureSizes},
    };
    for (bool big : {false, true}) {
        const std::vector<uint8_t> good = zelk_test::rop_build(FullSpec(), big);
        for (const Case& c : cases) {
            for (size_t shift : {4u, 2u}) {
                std::vector<uint8_t> bytes = good;
                const uint32_t from = GetWord(good, c.entry, big);
                ASSERT_NE(from, 0u) << c.what;
                const size_t length = good.size() - from, at = good.size() + shift;
                bytes.resize(at + length + 4 - shift);
                std::memcpy(bytes.data() + at, good.data() + from, length);
                PutWord(bytes, c.entry, uint32_t(at), big);
                FileArmsParameter file(nullptr);
                EXPECT_EQ(file.Prepare(bytes.data(), uint32_t(bytes.size())), shift == 4)
                    << c.what << " shift " << shift << " big " << big;
            }
        }
    }
    // A texture list off the grid where its count (1) and the word its entry would be read from (texture 0)
    // both read as good.
    std::vector<uint8_t> bytes = zelk_test::rop_build(FullSpec(), false);
    const size_t at = bytes.size();
    bytes.resize(at + 12, 0);
    bytes[at + 2] = 1;
    PutWord(bytes, t::kTextureLists, uint32_t(at + 2), false);
    FileArmsParameter file(nullptr);
    EXPECT_FALSE(file.Prepare(bytes.data(), uint32_t(bytes.size())));
}

// Blocks that follow one another without a gap share no bytes: such a file is good, whichever of the two the
// preparation takes first (the collision block, here the later one).
TEST(ArmsParameterFile, InlineBlocksThatTouchAreBothPrepared) {
    namespace t = full_tables;
    for (bool big : {false, true}) {
        RopSpec spec = FullSpec();
        // Model 1 has nothing but the collision block, which the writer puts straight behind model 0's rigid body;
        // model 0 then names it.
        RopModel carrier;
        carrier.name.clear();
        carrier.has_attach = false;
        carrier.has_textures = false;
        carrier.collision = spec.models[0].collision;
        spec.models[0].collision.clear();
        spec.models[1] = carrier;
        std::vector<uint8_t> bytes = zelk_test::rop_build(spec, big);
        const uint32_t rigid = GetWord(bytes, t::kRigid, big), coli = GetWord(bytes, t::kColi + 4, big);
        ASSERT_EQ(coli, rigid + spec.models[0].rigid_body.size());
        PutWord(bytes, t::kColi, coli, big);
        PutWord(bytes, t::kColi + 4, 0, big);
        FileArmsParameter file(nullptr);
        ASSERT_TRUE(file.Prepare(bytes.data(), uint32_t(bytes.size()))) << big;
        const uint8_t* block = file.InlineCollision(0);
        ASSERT_EQ(block, bytes.data() + coli);
        EXPECT_EQ(block[28], 1) << big;  // records of types 0, 2 and 5
        EXPECT_EQ(block[30], 1) << big;
        EXPECT_EQ(block[5], 0) << big;
        EXPECT_EQ(file.InlineRigidBody(0), bytes.data() + rigid);
        EXPECT_EQ(robj_data::Load32(file.InlineRigidBody(0) + 36), 0x7FFFFFFFu) << big;
    }
}

}  // namespace arms_file_test
}  // namespace
