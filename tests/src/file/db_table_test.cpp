/*
 * Builds small table files in memory with DbFileWriter, prepares a copy of each and reads it back
 * through the DbTable getters. Column-major tables come first, then row-major ones, whose string
 * fields the preparation rewrites into addresses, then array fields. The last test patches single
 * words of a file that holds together and expects the preparation to refuse it. A file goes from
 * DbTableSpec to add_table, set_root and Prepare, and the getters then work on views into the
 * prepared buffer. The schema tests also share one global, which has to be set before Prepare
 * runs.
 */
#include "src/file/db_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/db_table_writer.h"

namespace {

using zelk_test::db_cells;
using zelk_test::db_put;
using zelk_test::DbColumnMajor;
using zelk_test::DbFileWriter;
using zelk_test::DbRowField;
using zelk_test::DbTableSpec;

// Wraps already packed cells as a column; the caller has to pack them with the element type that
// the code names, since nothing here compares the two.
DbColumnMajor Col(uint8_t code, std::string cells) {
    DbColumnMajor c;
    c.code = code;
    c.cells = std::move(cells);
    return c;
}

// A file image prepared in a buffer of exactly its size.
struct Image {
    // Views and relocated string fields point into this buffer, so it must neither grow nor be
    // replaced while they are in use. Returning an Image by move keeps the same heap block,
    // whereas a copy would hold addresses into the old one.
    std::vector<uint8_t> bytes;
    bool ok = false;
    DbTable root() const { return DbTableRoot(bytes.data(), bytes.size()); }
};

// Works on a copy of the writer's bytes, so a test can patch the same writer and prepare it again
// from an untouched file. The root header's offset is the 32-bit word at byte 16. Without a lookup
// no schema is supplied for any table.
Image Prepare(const DbFileWriter& w, DbSchemaLookup schemas = nullptr) {
    Image i;
    i.bytes.assign(w.bytes.begin(), w.bytes.end());
    uint32_t root = 0;
    std::memcpy(&root, i.bytes.data() + 16, 4);
    i.ok = DbTablePrepare(i.bytes.data(), i.bytes.size(), root, schemas);
    return i;
}

TEST(DbTable, ColumnMajorCellsConvertToTheTypeAsked) {
    DbFileWriter w;
    DbTableSpec t;
    t.row_count = 2;
    // Text getters use the integer in a cell as an index into these strings: row 0 of column 0
    // holds 7 and reads "seven", row 1 holds 3 and reads "s3".
    t.strings = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "seven"};
    t.columns = {
        Col(kDbColU16, db_cells<uint16_t>({7, 3})),                                  // 0
        Col(kDbColF32, db_cells<float>({-2.7f, 1e20f})),                             // 1
        Col(kDbColS8, db_cells<int8_t>({-1, 5})),                                    // 2
        Col(kDbColS16, db_cells<int16_t>({-2, 0})),                                  // 3
        Col(kDbColU32, db_cells<uint32_t>({0xFFFFFFFFu, 1})),                        // 4
        Col(kDbColU64, db_cells<uint64_t>({uint64_t{1} << 63, 2})),                 // 5
        Col(kDbColF64, db_cells<double>({1e300, -3.5})),                             // 6
        Col(kDbColNone, db_cells<uint32_t>({9, 9})),                                 // 7: no reader
        Col(kDbColU32b, db_cells<uint32_t>({4, 6})),                                 // 8: read like code 0
        Col(kDbColS64, db_cells<int64_t>({-5, 1})),                                  // 9
    };
    w.set_root(w.add_table(t));
    Image i = Prepare(w);
    ASSERT_TRUE(i.ok);
    const DbTable r = i.root();
    EXPECT_STREQ(DbTableGetText(r, 0, 0), "seven");
    EXPECT_STREQ(DbTableGetText(r, 1, 0), "s3");
    EXPECT_EQ(DbTableGetText(r, 0, 1), DbEmptyString());  // a float column
    // Signed cells are sign-extended before they are cut to the type asked: the 8-bit -1 reads as
    // 0xFFFF, and the 16-bit -2 below as 0xFFFFFFFE.
    EXPECT_EQ(DbTableGetU16(r, 0, 2), 0xFFFF);
    EXPECT_EQ(DbTableGetU32(r, 0, 3), 0xFFFFFFFEu);
    // An unsigned cell widens with zeros, yet the same 32 bits read as -1 when a signed 32-bit
    // value is asked for.
    EXPECT_EQ(DbTableGetU64(r, 0, 4), 0x00000000FFFFFFFFull);
    EXPECT_EQ(DbTableGetS32(r, 0, 4), -1);
    // The cell is 2^63, the top bit of an unsigned 64-bit value. Converting it as signed would
    // give the same magnitude with a minus sign.
    EXPECT_EQ(DbTableGetFloat(r, 0, 5), 9223372036854775808.0f);
    EXPECT_GT(DbTableGetFloat(r, 0, 5), 0.0f);
    EXPECT_EQ(DbTableGetS32(r, 0, 1), -2);  // truncated toward zero
    // 1e20 is beyond the 32-bit range and has to give INT32_MIN. A plain C++ cast is undefined for
    // such a value, so the result has to be fixed by the getter.
    EXPECT_EQ(DbTableGetS32(r, 1, 1), INT32_MIN);
    EXPECT_EQ(DbTableGetS64(r, 1, 6), -3);
    // 1e300 is finite as a double but larger than the largest float, so narrowing it gives
    // infinity.
    EXPECT_TRUE(std::isinf(DbTableGetFloat(r, 0, 6)));
    // The expected value is the float nearest to -2.7 widened to double, which differs from the
    // double literal -2.7.
    EXPECT_DOUBLE_EQ(DbTableGetDouble(r, 0, 1), static_cast<double>(-2.7f));
    EXPECT_EQ(DbTableGetU32(r, 0, 7), 0u);
    EXPECT_EQ(DbTableGetText(r, 0, 7), DbEmptyString());
    EXPECT_EQ(DbTableGetU32(r, 1, 8), 6u);
    EXPECT_STREQ(DbTableGetText(r, 0, 8), "s4");
    // -5 is ...FB in two's complement, and the 8-bit getter keeps the low byte.
    EXPECT_EQ(DbTableGetU8(r, 0, 9), 0xFB);
    EXPECT_EQ(DbTableGetDouble(r, 0, 9), -5.0);
    // Outside the table.
    EXPECT_EQ(DbTableGetU32(r, 2, 4), 0u);
    // The columns run from 0 to 9, so 10 is the first index outside, just as row 2 above is the
    // first row outside.
    EXPECT_EQ(DbTableGetU32(r, 0, 10), 0u);
    EXPECT_FALSE(DbTableGetBool(r, 0, 4));  // only boolean columns are booleans
}

TEST(DbTable, BooleanColumnsAndRowPresence) {
    DbFileWriter w;
    DbTableSpec t;
    t.row_count = 40;
    DbColumnMajor all;
    all.code = kDbColBits;
    // This offset stands for a column that is true in each row and has no bit words in the file;
    // an offset of 0 below stands for one that is false throughout.
    all.values_offset = 0xFFFFFFFF;
    DbColumnMajor none;
    none.code = kDbColBits;
    none.values_offset = 0;
    // Bits count from the lowest of each 32-bit word. 0x5 sets rows 0 and 2; row 39 is bit 7 of
    // the second word (39 - 32), which is 0x80.
    t.columns = {all, none, Col(kDbColBits, db_cells<uint32_t>({0x00000005u, 0x80u}))};
    // Row presence uses the same bit order: 0x2 marks row 1, and 0x1 in the second word marks row
    // 32.
    t.presence_bits = {0x2u, 0x1u};
    w.set_root(w.add_table(t));
    Image i = Prepare(w);
    ASSERT_TRUE(i.ok);
    const DbTable r = i.root();
    EXPECT_TRUE(DbTableGetBool(r, 0, 0));
    EXPECT_TRUE(DbTableGetBool(r, 39, 0));
    EXPECT_FALSE(DbTableGetBool(r, 40, 0));  // at the row count
    EXPECT_FALSE(DbTableGetBool(r, 3, 1));
    EXPECT_TRUE(DbTableGetBool(r, 0, 2));
    EXPECT_FALSE(DbTableGetBool(r, 1, 2));
    EXPECT_TRUE(DbTableGetBool(r, 2, 2));
    EXPECT_TRUE(DbTableGetBool(r, 39, 2));
    // Number getters accept a boolean column and give 1 for a set bit, while DbTableGetBool
    // answers false for a column-major number column.
    EXPECT_EQ(DbTableGetU32(r, 2, 2), 1u);
    EXPECT_FALSE(DbTableRowPresent(r, 0));
    EXPECT_TRUE(DbTableRowPresent(r, 1));
    EXPECT_TRUE(DbTableRowPresent(r, 32));
    EXPECT_FALSE(DbTableRowPresent(r, 40));
}

TEST(DbTable, NameLookupsAnswerTheirDefaults) {
    DbFileWriter w;
    DbTableSpec t;
    t.row_count = 3;
    t.row_names = {"alpha", "\x01", "Beta"};
    t.column_names = {"value"};
    // The default comes from the table and is not held below the row count: 1234 is returned
    // although there are 3 rows. A caller has to compare the result with the count before using it
    // as a row.
    t.row_lookup_default = 1234;
    t.column_lookup_default = 77;
    t.columns = {Col(kDbColU8, db_cells<uint8_t>({1, 2, 3}))};
    w.set_root(w.add_table(t));
    Image i = Prepare(w);
    ASSERT_TRUE(i.ok);
    const DbTable r = i.root();
    EXPECT_EQ(DbTableFindRow(r, "alpha"), 0u);
    EXPECT_EQ(DbTableFindRow(r, ""), 1u);  // an entry of 0 reads as the empty name
    // The comparison is case-sensitive, so "beta" does not find "Beta" and gets the default.
    EXPECT_EQ(DbTableFindRow(r, "beta"), 1234u);
    EXPECT_EQ(DbTableFindRow(r, "gamma"), 1234u);
    EXPECT_EQ(DbTableFindColumn(r, "value"), 0u);
    EXPECT_EQ(DbTableFindColumn(r, "other"), 77u);
    // A view without a header has no stored default to return, so the lookup gives 0, numbers read
    // 0 and texts read as the shared empty string.
    const DbTable empty;
    EXPECT_EQ(DbTableFindRow(empty, "alpha"), 0u);
    EXPECT_EQ(DbTableGetU32(empty, 0, 0), 0u);
    EXPECT_EQ(DbTableGetText(empty, 0, 0), DbEmptyString());
    EXPECT_EQ(DbTableStringByIndex(empty, 0), DbEmptyString());
}

TEST(DbTable, NestedColumnMajorTablesAreViewsAndTheirOffsetsStay) {
    DbFileWriter w;
    DbTableSpec inner;
    inner.row_count = 1;
    inner.strings = {"inner text"};
    inner.columns = {Col(kDbColU32, db_cells<uint32_t>({0}))};
    const uint32_t innerAt = w.add_table(inner);
    DbTableSpec outer;
    outer.row_count = 3;
    // Nested cells are 64-bit file offsets of table headers. 0 means no table, and several cells
    // may name the same one.
    outer.columns = {Col(kDbColNested, db_cells<uint64_t>({innerAt, 0, innerAt}))};
    const uint32_t outerAt = w.add_table(outer);
    w.set_root(outerAt);
    Image i = Prepare(w);
    ASSERT_TRUE(i.ok);
    const DbTable r = i.root();
    const DbTable n0 = DbTableGetNested(r, 0, 0);
    ASSERT_NE(n0.header, nullptr);
    EXPECT_STREQ(DbTableGetText(n0, 0, 0), "inner text");
    EXPECT_EQ(DbTableGetNested(r, 1, 0).header, nullptr);
    EXPECT_EQ(DbTableGetNested(r, 2, 0).header, n0.header);
    uint64_t stored = 0;
    std::memcpy(&stored, i.bytes.data() + w.values_of(outerAt, 0), 8);
    EXPECT_EQ(stored, innerAt);  // never rewritten
    EXPECT_EQ(DbTableGetU64(r, 0, 0), 0u);  // a nested column is no number
}

// SchemaLookup receives nothing but a table id, so the test chooses the schema to hand out through
// this global.
DbSchemaCallback g_schemaFor8 = nullptr;
DbSchemaCallback SchemaLookup(uint32_t id) { return id == 8 ? g_schemaFor8 : nullptr; }
void Schema8(DbSchemaList* list) {
    // An entry gives the column, its type code and its byte offset in the record. These agree with
    // the fields RowMajorFile writes: a u32 at 0 and a u16 at 4.
    list->Append({1, kDbRowU32, 0, 0, 0});
    list->Append({2, kDbRowU16, 4, 0, 0});
    list->Append({3, kDbRowU8, 6, 0, 0});  // recorded absent in the file: passes
}
// Column 1 has the right type but lies at byte 0 in the file, not at 8, so the check fails on the
// offset alone.
void SchemaWrong(DbSchemaList* list) { list->Append({1, kDbRowU32, 8, 0, 0}); }
// The file has columns 0 to 7, so column 9 does not exist.
void SchemaOutside(DbSchemaList* list) { list->Append({9, kDbRowU32, 0, 0, 0}); }

// A row-major table with a u32 at 0, a u16 at 4, an absent column, a string at 8, a nested table at 16,
// a vector at 32; rows 0 and 1 share the nested table.
DbFileWriter RowMajorFile(uint32_t tableId, uint32_t* nestedAt = nullptr) {
    DbFileWriter w;
    DbTableSpec inner;
    inner.row_major = true;
    inner.row_count = 1;
    inner.strings = {"nested string"};
    inner.fields = {{kDbRowString, 0, 0}};
    std::string rec;
    // In the file a row-major string field is a 64-bit index into the table's strings; the
    // preparation replaces it with an address.
    db_put<uint64_t>(rec, 0, 0);
    inner.records = {rec};
    const uint32_t innerAt = w.add_table(inner);
    if (nestedAt != nullptr) *nestedAt = innerAt;

    DbTableSpec t;
    t.row_major = true;
    t.table_id = tableId;
    t.row_count = 3;
    t.strings = {"zero", "one", "\x01"};
    // Columns 0 and 1 deliberately read the same word at byte 0, and column 3 has no place in the
    // record at all.
    t.fields = {{kDbRowU32, 0, 0}, {kDbRowU32, 0, 0}, {kDbRowU16, 4, 0}, {kDbRowU8, kDbColumnAbsent, 0},
                {kDbRowString, 8, 0}, {kDbRowNested, 16, 0}, {kDbRowVector4, 32, 0}, {kDbRowS8, 6, 0}};
    for (uint32_t r = 0; r < 3; ++r) {
        std::string record;
        // The value differs by row: row 1 holds 0x11223345, which shows that a getter picked the
        // right record.
        db_put<uint32_t>(record, 0, 0x11223344u + r);
        db_put<uint16_t>(record, 4, static_cast<uint16_t>(40 + r));
        db_put<int8_t>(record, 6, -1);
        db_put<uint64_t>(record, 8, r);  // string index
        db_put<uint64_t>(record, 16, r < 2 ? innerAt : 0);
        const float v[4] = {1.0f, 2.0f, 3.0f, float(r)};
        for (int k = 0; k < 4; ++k) db_put<float>(record, 32 + 4 * k, v[k]);
        t.records.push_back(record);
    }
    w.set_root(w.add_table(t));
    return w;
}

TEST(DbTable, RowMajorFieldsStringsAndNestedTablesAreRelocatedOnce) {
    uint32_t innerAt = 0;
    DbFileWriter w = RowMajorFile(0, &innerAt);
    Image i = Prepare(w);
    ASSERT_TRUE(i.ok);
    const DbTable r = i.root();
    EXPECT_EQ(DbTableGetU32(r, 1, 1), 0x11223345u);
    EXPECT_EQ(DbTableGetU16(r, 2, 2), 42);
    EXPECT_EQ(DbTableGetU8(r, 0, 3), 0);  // absent column
    EXPECT_STREQ(DbTableGetText(r, 0, 4), "zero");
    EXPECT_STREQ(DbTableGetText(r, 1, 4), "one");
    EXPECT_EQ(DbTableGetText(r, 2, 4), DbEmptyString());  // a string entry of 0
    EXPECT_EQ(DbTableGetText(r, 0, 1), DbEmptyString());  // not a string field
    EXPECT_EQ(DbTableGetS32(r, 0, 7), -1);
    EXPECT_TRUE(DbTableGetBool(r, 0, 7));
    const DbTable n0 = DbTableGetNested(r, 0, 5);
    const DbTable n1 = DbTableGetNested(r, 1, 5);
    ASSERT_NE(n0.header, nullptr);
    // Rows 0 and 1 reach the same inner table. Were it relocated once per reference, the second
    // pass would take the address written by the first for a string index.
    EXPECT_EQ(n0.header, n1.header);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(n0.header), i.bytes.data() + innerAt);
    EXPECT_EQ(DbTableGetNested(r, 2, 5).header, nullptr);
    EXPECT_STREQ(DbTableGetText(n0, 0, 0), "nested string");  // relocated once, an address now
    float v[4];
    DbTableGetVector4(r, 2, 6, v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 2.0f);
    // v still holds 1.0 from the call before, so a getter that left its output untouched on a
    // wrong field type would fail here.
    DbTableGetVector4(r, 2, 1, v);  // not a vector
    EXPECT_EQ(v[0], 0.0f);
    uint8_t colour[4];
    // A colour read from a u32 takes its bytes from the lowest up: 0x11223344 gives 0x44 first and
    // 0x11 last.
    DbTableGetColor(r, 0, 1, colour);
    EXPECT_EQ(colour[0], 0x44);
    EXPECT_EQ(colour[3], 0x11);
    // Flag bit 31 on both headers, bit 30 on none (table id 0 is never verified).
    uint32_t flags = 0;
    std::memcpy(&flags, i.bytes.data() + w.word(16) + 32, 4);
    EXPECT_EQ(flags & (kDbFlagPrepared | kDbFlagVerified), kDbFlagPrepared);
}

TEST(DbTable, SchemasVerifyRowMajorTables) {
    struct Case {
        DbSchemaCallback schema;
        uint32_t id;
        bool verified;
    };
    // Only the first case is verified. The next two disagree with the file, table id 0 is never
    // verified, and id 9 gets no schema from SchemaLookup.
    const Case cases[] = {{&Schema8, 8, true}, {&SchemaWrong, 8, false}, {&SchemaOutside, 8, false},
                          {&Schema8, 0, false}, {&Schema8, 9, false}};
    for (const Case& c : cases) {
        g_schemaFor8 = c.schema;
        DbFileWriter w = RowMajorFile(c.id);
        Image i = Prepare(w, &SchemaLookup);
        // A schema that does not match is no reason to refuse the file; it just leaves the
        // verified flag off.
        ASSERT_TRUE(i.ok);
        uint32_t flags = 0;
        std::memcpy(&flags, i.bytes.data() + w.word(16) + 32, 4);
        EXPECT_EQ((flags & kDbFlagVerified) != 0, c.verified) << c.id;
    }
    const DbTable none;
    EXPECT_FALSE(DbTableCheckSchema(nullptr, none.header, &Schema8));
}

TEST(DbTable, ArrayFieldsGroupColumns) {
    DbFileWriter w;
    DbTableSpec t;
    t.row_count = 1;
    t.columns = {Col(kDbColF32, db_cells<float>({0.5f})), Col(kDbColF32, db_cells<float>({1.5f})),
                 Col(kDbColU8, db_cells<uint8_t>({200})), Col(kDbColF32, db_cells<float>({2.5f}))};
    // The first array field lists columns 1, 3, 0 and 1, so its elements read 1.5, 2.5, 0.5 and
    // 1.5. A column may appear twice, and the list order decides the element order.
    t.arrays = {{{1, 3, 0, 1}, 0}, {{}, 2}};
    w.set_root(w.add_table(t));
    Image i = Prepare(w);
    ASSERT_TRUE(i.ok);
    const DbTable r = i.root();
    float v[4];
    DbTableGetVector4(r, 0, 0, v);
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[1], 2.5f);
    EXPECT_EQ(v[2], 0.5f);
    EXPECT_EQ(v[3], 1.5f);
    EXPECT_EQ(DbTableGetArrayFloat(r, 0, 1, 1), 0.5f);  // no list: column 0
    EXPECT_EQ(DbTableGetArrayFloat(r, 0, 0, 4), 0.5f);  // element past the count: column 0
    EXPECT_EQ(DbTableGetArrayFloat(r, 0, 9, 0), 0.5f);  // field past the columns: column 0
    uint8_t c[4];
    DbTableGetColor(r, 0, 0, c);
    EXPECT_EQ(c[0], 1);  // 1.5 through the integer conversion
}

TEST(DbTable, RefusesFilesThatDoNotHoldTogether) {
    // Prepare copies the bytes, so the writer stays as patched and can be changed further between
    // calls. The EXPECT_FALSE checks show that a file is accepted before the patch, so the later
    // refusal comes from the patch.
    auto refused = [](const DbFileWriter& w) { return !Prepare(w).ok; };
    auto simple = [](DbFileWriter& w) {
        DbTableSpec t;
        t.row_count = 2;
        t.strings = {"a", "b"};
        t.columns = {Col(kDbColU32, db_cells<uint32_t>({0, 1}))};
        return w.add_table(t);
    };
    {
        DbFileWriter w;
        w.set_root(simple(w));
        EXPECT_FALSE(refused(w));
        w.set_root(static_cast<uint32_t>(w.bytes.size()) - 40);  // a header running past the end
        EXPECT_TRUE(refused(w));
        // DbTableRoot checks the header's bounds by itself, here on bytes that were never
        // prepared.
        EXPECT_EQ(DbTableRoot(w.bytes.data(), w.bytes.size()).header, nullptr);  // and no view of it
    }
    {
        // A boolean column of 40 rows whose second bit word lies past the end.
        DbFileWriter w;
        DbTableSpec t;
        t.row_count = 40;
        t.columns = {Col(kDbColBits, db_cells<uint32_t>({1u, 1u}))};
        const uint32_t h = w.add_table(t);
        w.set_root(h);
        EXPECT_FALSE(refused(w));
        // The word at header byte 28 locates the list of value offsets. 40 rows need two bit
        // words, 8 bytes, so values starting 4 bytes before the end leave room for the first word
        // alone.
        w.set_word(w.word(h + 28), static_cast<uint32_t>(w.bytes.size()) - 4);
        EXPECT_TRUE(refused(w));
    }
    {
        DbFileWriter w;
        const uint32_t h = simple(w);
        w.set_root(h);
        // Header byte 0 is the row count: 1000 cells of 4 bytes need 4000 bytes, far more than
        // this file has.
        w.set_word(h + 0, 1000);  // rows whose values are not in the file
        EXPECT_TRUE(refused(w));
    }
    {
        DbFileWriter w;
        const uint32_t h = simple(w);
        w.set_root(h);
        w.set_word(h + 32, w.word(h + 32) | kDbFlagPrepared);  // claims to hold addresses already
        EXPECT_TRUE(refused(w));
    }
    {
        DbFileWriter w;
        const uint32_t h = simple(w);
        w.set_root(h);
        w.bytes.back() = 'x';
        // Header byte 36 locates the string offsets, 4 bytes each, so + 4 is string 1. It now
        // starts at the last byte, an 'x' with no terminator after it.
        w.set_word(w.word(h + 36) + 4, static_cast<uint32_t>(w.bytes.size()) - 1);  // a text without its end
        EXPECT_TRUE(refused(w));
    }
    {
        // A nest that loops: A holds B, B holds A; and a table holding itself.
        DbFileWriter w;
        DbTableSpec t;
        t.row_count = 1;
        // The cell starts as 0 because neither table's offset is known until both are added; the
        // offsets are patched in afterwards.
        t.columns = {Col(kDbColNested, db_cells<uint64_t>({0}))};
        const uint32_t a = w.add_table(t);
        const uint32_t b = w.add_table(t);
        w.set_u64(w.values_of(a, 0), b);
        w.set_u64(w.values_of(b, 0), a);
        w.set_root(a);
        EXPECT_TRUE(refused(w));
        w.set_u64(w.values_of(a, 0), a);
        EXPECT_TRUE(refused(w));
        w.set_u64(w.values_of(a, 0), b);
        w.set_u64(w.values_of(b, 0), 0);
        EXPECT_FALSE(refused(w));  // a chain is fine
        w.set_u64(w.values_of(b, 0), static_cast<uint64_t>(w.bytes.size()));  // past the end
        EXPECT_TRUE(refused(w));
    }
    {
        // A text lying in a header's flags word, which the preparation writes.
        DbFileWriter w;
        DbTableSpec inner;
        inner.row_count = 1;
        inner.columns = {Col(kDbColU32, db_cells<uint32_t>({5}))};
        const uint32_t n = w.add_table(inner);
        DbTableSpec outer;
        outer.row_count = 1;
        outer.strings = {"s"};
        outer.columns = {Col(kDbColNested, db_cells<uint64_t>({n}))};
        const uint32_t root = w.add_table(outer);
        w.set_root(root);
        EXPECT_FALSE(refused(w));
        // String 0 of the root now starts at byte 32 of the inner header, its flags. Setting the
        // prepared flag there would change the text after it had been checked.
        w.set_word(w.word(root + 36), n + 32);
        EXPECT_TRUE(refused(w));
    }
    {
        // Row-major: a string index past the string count; a record past the end; a nested loop.
        uint32_t innerAt = 0;
        DbFileWriter w = RowMajorFile(0, &innerAt);
        const uint32_t root = w.word(16);
        DbFileWriter bad = w;
        // The table has 3 strings, so index 3 in row 1 is the first one outside.
        bad.set_u64(bad.record_of(root, 1) + 8, 3);
        EXPECT_TRUE(refused(bad));
        bad = w;
        // Record offsets are 4 bytes each, so + 4 moves row 1. Its fields reach to byte 48 (the
        // vector at 32 plus 16), but 8 bytes are left.
        bad.set_word(bad.word(root + 28) + 4, static_cast<uint32_t>(bad.bytes.size()) - 8);
        EXPECT_TRUE(refused(bad));
        bad = w;
        // Row 2 held no nested table; pointing it at the root makes the table contain itself.
        bad.set_u64(bad.record_of(root, 2) + 16, root);
        EXPECT_TRUE(refused(bad));
        // A table without records whose descriptors run past the end: the schema check would read them.
        bad = w;
        bad.set_word(root + 28, 0);
        bad.set_word(root + 72, static_cast<uint32_t>(bad.bytes.size()) - 8);
        EXPECT_TRUE(refused(bad));
        // A string field lying over another row's empty nested field: rewriting it would make that field
        // name a table.
        bad = w;
        // Row 0 now starts 8 bytes into row 2, so its string field at byte 8 covers row 2's nested
        // field at byte 16. That field is 0, which is both a valid string index and "no table";
        // writing an address there would turn it into a table offset.
        bad.set_word(bad.word(root + 28) + 0, bad.record_of(root, 2) + 8);
        EXPECT_TRUE(refused(bad));
        // A rewritten field lying over a header: rewriting it would break the header.
        bad = w;
        // Row 2 starts 8 bytes before the inner header, so its string field at byte 8 falls on the
        // header's first bytes, where the row count is.
        bad.set_word(bad.word(root + 28) + 8, innerAt - 8);
        EXPECT_TRUE(refused(bad));
    }
}

}  // namespace
