/*
 * Grows the file in one string: the header and directory come first at full size, then a zeroed
 * offset array for each table, then the texts, and an offset is patched in once its target's
 * position is known. Apart from the false table count, damage is applied last, over a finished
 * image. The catalogue-driven functions build a full set of texts and give the text of a single
 * string by the same rule, so a test can work out what a reader should return.
 */
#include "tests/support/string_tbl_writer.h"

#include <algorithm>

#include "src/string_tbl/text_catalogue.h"

namespace zelk_test {

namespace {
std::string PlainText(uint32_t t, uint32_t s) { return "t" + std::to_string(t) + "_" + std::to_string(s); }

void PutBigEndian32(std::string& out, size_t at, uint32_t v) {
    out[at] = char(v >> 24);
    out[at + 1] = char(v >> 16);
    out[at + 2] = char(v >> 8);
    out[at + 3] = char(v);
}
}  // namespace

std::string write_string_table(const StringTableTexts& tables, const StringTableDamage& damage) {
    const uint32_t count = uint32_t(tables.size());
    // A directory entry takes 8 bytes, the string count and then the array offset, so with two
    // tables the arrays begin at 8 + 2 * 8 = 24.
    size_t arrays = kStringTableDirectoryStart + size_t(count) * 8u;
    std::string out(arrays, '\0');
    PutBigEndian32(out, kStringTableCountOffset,
                   damage.tableCountOverride >= 0 ? uint32_t(damage.tableCountOverride) : count);
    PutBigEndian32(out, kStringTableDirectoryOffset, count > 0 ? uint32_t(kStringTableDirectoryStart) : 0u);
    // Arrays first, then the strings after all of them.
    std::vector<size_t> arrayAt(count, 0);
    for (uint32_t t = 0; t < count; ++t) {
        // Must be read before the append, when the end of the file is where this array will start.
        // The 0 of an empty table also tells the damage step that it has no first slot.
        arrayAt[t] = tables[t].empty() ? 0 : out.size();
        out.append(tables[t].size() * 4u, '\0');
    }
    for (uint32_t t = 0; t < count; ++t) {
        const size_t entry = kStringTableDirectoryStart + size_t(t) * 8u;
        PutBigEndian32(out, entry, uint32_t(tables[t].size()));
        PutBigEndian32(out, entry + 4, uint32_t(arrayAt[t]));
        for (size_t s = 0; s < tables[t].size(); ++s) {
            // An absent string keeps its zeroed slot, while a present but empty one gets an offset
            // and a lone NUL.
            if (!tables[t][s]) continue;
            // The offset is the file size before the text goes in. One table holding just "ab" has
            // its array at 16, the text at 20 and a file of 23 bytes.
            PutBigEndian32(out, arrayAt[t] + s * 4u, uint32_t(out.size()));
            out += *tables[t][s];
            out += '\0';
        }
    }
    // Measured before any shortening, so the offset still lies past the end of a cut file.
    const auto past = uint32_t(out.size() + 16u);
    if (damage.badDirectoryOffset) PutBigEndian32(out, kStringTableDirectoryOffset, past);
    if (damage.badArrayOffsetTable >= 0 && uint32_t(damage.badArrayOffsetTable) < count)
        PutBigEndian32(out, kStringTableDirectoryStart + size_t(damage.badArrayOffsetTable) * 8u + 4u, past);
    // The test for a nonzero array matters: for an empty table this write would land on offset 0,
    // the table count.
    if (damage.badStringOffsetTable >= 0 && uint32_t(damage.badStringOffsetTable) < count &&
        arrayAt[size_t(damage.badStringOffsetTable)] != 0)
        PutBigEndian32(out, arrayAt[size_t(damage.badStringOffsetTable)], past);
    if (damage.unterminatedLastString && !out.empty() && out.back() == '\0') out.pop_back();
    // A cut as long as the file or longer gives an empty string instead of wrapping the unsigned
    // subtraction.
    out.resize(damage.cutBytes < out.size() ? out.size() - damage.cutBytes : 0);
    return out;
}

StringTableTexts full_string_table_texts(uint32_t count) {
    StringTableTexts tables(count);
    // Each table as long as the longest text table it feeds, every string present.
    std::vector<size_t> lengths(count, 0);
    // Several entries can draw on one file table, and the longest decides.
    for (const TextTableInfo& info : TextTableCatalogue())
        if (info.fileTable >= 0 && uint32_t(info.fileTable) < count)
            lengths[size_t(info.fileTable)] = std::max<size_t>(lengths[size_t(info.fileTable)], info.count);
    // The binding holds an index, so string 5 needs a length of 6. This also keeps the indexed
    // assignment at the end within the table.
    for (const TextDirectBinding& b : TextDirectBindings())
        if (b.fileTable < count) lengths[b.fileTable] = std::max<size_t>(lengths[b.fileTable], size_t(b.string) + 1u);
    for (uint32_t t = 0; t < count; ++t)
        for (uint32_t s = 0; s < lengths[t]; ++s) tables[t].push_back(PlainText(t, s));
    // The strings whose readers format them keep their conversions.
    for (const TextDirectBinding& b : TextDirectBindings())
        if (b.fileTable < count && b.conversions != nullptr && b.conversions[0] != '\0')
            tables[b.fileTable][b.string] = full_string_table_text(b.fileTable, b.string);
    return tables;
}

std::string full_string_table_text(uint32_t t, uint32_t s) {
    for (const TextDirectBinding& b : TextDirectBindings())
        if (b.fileTable == t && b.string == s && b.conversions != nullptr && b.conversions[0] != '\0')
            return PlainText(t, s) + " " + b.conversions;
    return PlainText(t, s);
}

}  // namespace zelk_test
