/*
 * Builds several offset-linked big-endian images by one method: a zeroed header, then a reserved
 * table, then the blocks it refers to, whose positions are written back as they are appended.
 * Positions are kept as indexes into the string, so they stay valid when it reallocates. As the
 * header occupies the start, no block can sit at offset 0, and a zero offset marks something
 * absent. The writers differ in how they treat empty input and in whether a count is 16 or 32 bits
 * wide.
 */
#include "tests/support/ccc_data_writer.h"

#include <cstring>
#include <initializer_list>

namespace zelk_test {

void ccc_put_be32(std::string& s, size_t at, uint32_t v) {
    // Grows the string with zeros when the field lies past the end; existing bytes outside the
    // field are untouched.
    if (s.size() < at + 4) s.resize(at + 4, '\0');
    s[at] = char(v >> 24);
    s[at + 1] = char(v >> 16);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}
void ccc_put_be16(std::string& s, size_t at, uint16_t v) {
    if (s.size() < at + 2) s.resize(at + 2, '\0');
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}

namespace {
// Appends a block at a 4-aligned offset and returns that offset.
size_t AppendCcc(std::string& s, const std::string& block) {
    while (s.size() % 4 != 0) s.push_back('\0');
    // Taken after the padding, so a string of 18 bytes places the block at 20. The block's own end
    // is not padded; the next append does that.
    const size_t at = s.size();
    s += block;
    return at;
}
size_t Reserve(std::string& s, size_t n) { return AppendCcc(s, std::string(n, '\0')); }
size_t CccText(std::string& s, const std::string& text) { return AppendCcc(s, text + std::string(1, '\0')); }
}  // namespace

// The header holds two 16-bit counts and two table offsets. Each category entry is 8 bytes, a list
// count and an offset, and each list entry is 12: a message count, a message table and a usage
// area.
std::string write_pac_encount(const std::vector<std::vector<EncountListSpec>>& categories,
                              const std::vector<std::pair<int32_t, float>>& params) {
    std::string s(12, '\0');
    ccc_put_be16(s, 0, uint16_t(categories.size()));
    ccc_put_be16(s, 2, uint16_t(params.size()));
    // With no entries the offset stays 0 instead of pointing at an empty block.
    const size_t catAt = categories.empty() ? 0 : Reserve(s, 8 * categories.size());
    ccc_put_be32(s, 4, uint32_t(catAt));
    const size_t paramAt = params.empty() ? 0 : Reserve(s, 8 * params.size());
    ccc_put_be32(s, 8, uint32_t(paramAt));
    for (size_t i = 0; i < params.size(); ++i) {
        ccc_put_be32(s, paramAt + 8 * i, uint32_t(params[i].first));
        uint32_t bits;
        // Copies the float's bit pattern, so the value is stored in the same byte order as the
        // integers.
        std::memcpy(&bits, &params[i].second, 4);
        ccc_put_be32(s, paramAt + 8 * i + 4, bits);
    }
    for (size_t c = 0; c < categories.size(); ++c) {
        const auto& lists = categories[c];
        const size_t listAt = lists.empty() ? 0 : Reserve(s, 12 * lists.size());
        ccc_put_be32(s, catAt + 8 * c, uint32_t(lists.size()));
        ccc_put_be32(s, catAt + 8 * c + 4, uint32_t(listAt));
        for (size_t l = 0; l < lists.size(); ++l) {
            const EncountListSpec& list = lists[l];
            ccc_put_be32(s, listAt + 12 * l, uint32_t(list.messages.size()));
            // The message count is already written, so such a list announces messages while both
            // of its offsets stay 0.
            if (!list.hasTable) continue;
            const size_t tableAt = Reserve(s, 4 * list.messages.size());
            // One bit per message, rounded up to whole 32-bit words: 1 to 32 messages take 4 bytes
            // and 33 take 8. The area is left zero.
            const size_t usageAt = Reserve(s, (list.messages.size() + 31) / 32 * 4);
            ccc_put_be32(s, listAt + 12 * l + 4, uint32_t(tableAt));
            ccc_put_be32(s, listAt + 12 * l + 8, uint32_t(usageAt));
            for (size_t k = 0; k < list.messages.size(); ++k)
                ccc_put_be32(s, tableAt + 4 * k, uint32_t(AppendCcc(s, write_msg_image(list.messages[k]))));
        }
    }
    return s;
}

// Entries are 44 bytes each; byte 3 and bytes 40-43 are not filled and stay zero.
std::string write_trouble_encount(const std::vector<TroubleEntrySpec>& entries) {
    std::string s(8, '\0');
    ccc_put_be32(s, 0, uint32_t(entries.size()));
    const size_t at = entries.empty() ? 0 : Reserve(s, 44 * entries.size());
    ccc_put_be32(s, 4, uint32_t(at));
    for (size_t i = 0; i < entries.size(); ++i) {
        const TroubleEntrySpec& e = entries[i];
        const size_t b = at + 44 * i;
        ccc_put_be16(s, b, e.trigger);
        s[b + 2] = char(e.slot);
        ccc_put_be32(s, b + 4, e.placementId);
        ccc_put_be16(s, b + 16, e.setGroup);
        ccc_put_be16(s, b + 18, e.setBit);
        ccc_put_be16(s, b + 20, e.clearGroup);
        ccc_put_be16(s, b + 22, e.clearBit);
        for (int k = 0; k < 4; ++k) ccc_put_be32(s, b + 24 + 4 * size_t(k), e.values[k]);
        // An empty title or second text adds no block and leaves its offset 0.
        if (!e.title.empty()) ccc_put_be32(s, b + 8, uint32_t(CccText(s, e.title)));
        if (!e.second.empty()) ccc_put_be32(s, b + 12, uint32_t(CccText(s, e.second)));
    }
    return s;
}

// Each row is seven cell offsets, 28 bytes. A cell is a line count followed by the offsets of up
// to three parallel text tables.
std::string write_ai_popup(const std::vector<std::vector<PopupCellSpec>>& rows) {
    std::string s(8, '\0');
    ccc_put_be32(s, 0, uint32_t(rows.size()));
    const size_t at = rows.empty() ? 0 : Reserve(s, 28 * rows.size());
    ccc_put_be32(s, 4, uint32_t(at));
    for (size_t r = 0; r < rows.size(); ++r) {
        // Cells past the seventh are ignored, since writing them would run into the next row.
        for (size_t k = 0; k < rows[r].size() && k < 7; ++k) {
            const PopupCellSpec& cell = rows[r][k];
            // The main lines decide whether a cell exists: without them its offset stays 0, even
            // if time or weather lines were given.
            if (cell.lines.empty()) continue;
            const size_t cellAt = Reserve(s, 16);
            ccc_put_be32(s, at + 28 * r + 4 * k, uint32_t(cellAt));
            ccc_put_be32(s, cellAt, uint32_t(cell.lines.size()));
            const std::vector<std::string>* tables[3] = {&cell.lines, &cell.timeLines, &cell.weatherLines};
            for (int t = 0; t < 3; ++t) {
                if (tables[t]->empty()) continue;
                // The tables are all sized by the main lines, because the cell stores just that
                // one count. With three lines and two time lines the third time entry stays 0;
                // surplus time or weather lines are cut.
                const size_t tableAt = Reserve(s, 4 * cell.lines.size());
                ccc_put_be32(s, cellAt + 4 + 4 * size_t(t), uint32_t(tableAt));
                for (size_t i = 0; i < cell.lines.size() && i < tables[t]->size(); ++i)
                    ccc_put_be32(s, tableAt + 4 * i, uint32_t(CccText(s, (*tables[t])[i])));
            }
        }
    }
    return s;
}

std::string write_dispose_string(const std::vector<std::string>& strings) {
    std::string s(8, '\0');
    ccc_put_be16(s, 0, uint16_t(strings.size()));
    const size_t at = strings.empty() ? 0 : Reserve(s, 4 * strings.size());
    ccc_put_be32(s, 4, uint32_t(at));
    // An empty string still gets its own NUL byte and a nonzero offset here, unlike the optional
    // texts of write_trouble_encount.
    for (size_t i = 0; i < strings.size(); ++i) ccc_put_be32(s, at + 4 * i, uint32_t(CccText(s, strings[i])));
    return s;
}

// A record is 16 bytes: the id, the image offset at +4, the parameter offset at +8, and a last
// word left zero.
std::string write_pac_placement(const std::vector<PlacementRecordSpec>& records) {
    std::string s(8, '\0');
    ccc_put_be16(s, 0, uint16_t(records.size()));
    const size_t at = records.empty() ? 0 : Reserve(s, 16 * records.size());
    ccc_put_be32(s, 4, uint32_t(at));
    for (size_t i = 0; i < records.size(); ++i) {
        const PlacementRecordSpec& r = records[i];
        ccc_put_be32(s, at + 16 * i, r.id);
        if (r.hasImage) ccc_put_be32(s, at + 16 * i + 4, uint32_t(AppendCcc(s, write_msg_image(r.image))));
        // One parameter block at most is written per record, so the order of these branches is a
        // priority: group, then lender, then raw params. The top byte of the id picks the group's
        // form; 0x0C000001 takes this branch.
        if (r.group && r.id >> 24 == 12) {
            // An encounter point: the generic block, no strings (-1), its possible leaders as its parameter
            // words right after the block's fixed part.
            const size_t block = Reserve(s, 0x34 + 4 * r.members.size());
            for (size_t field : {0x10, 0x14, 0x18}) ccc_put_be32(s, block + field, 0xFFFFFFFFu);
            ccc_put_be16(s, block + 0x20, uint16_t(r.members.size()));
            // This offset counts from the start of the block, not of the file. With two members
            // the block is 0x34 + 8 = 0x3C bytes long; with none the field stays 0.
            if (!r.members.empty()) ccc_put_be32(s, block + 0x24, 0x34);
            for (size_t k = 0; k < r.members.size(); ++k) ccc_put_be32(s, block + 0x34 + 4 * k, r.members[k]);
            ccc_put_be32(s, at + 16 * i + 8, uint32_t(block));
        } else if (r.group) {
            const size_t block = Reserve(s, 24 + 4 * r.members.size());
            s[block + 16] = char(r.chance);
            s[block + 17] = char(r.drop);
            ccc_put_be16(s, block + 18, uint16_t(r.members.size()));
            // Here the member list is given by its file offset, in contrast to the encounter block
            // above, and it is written even when there are no members.
            ccc_put_be32(s, block + 20, uint32_t(block + 24));
            for (size_t k = 0; k < r.members.size(); ++k) ccc_put_be32(s, block + 24 + 4 * k, r.members[k]);
            ccc_put_be32(s, at + 16 * i + 8, uint32_t(block));
        } else if (r.lender != 0) {
            // The first 16 bytes stay zero; the lender is the block's last word.
            const size_t block = Reserve(s, 20);
            ccc_put_be32(s, block + 16, r.lender);
            ccc_put_be32(s, at + 16 * i + 8, uint32_t(block));
        } else if (!r.params.empty()) {
            ccc_put_be32(s, at + 16 * i + 8, uint32_t(AppendCcc(s, r.params)));
        }
    }
    return s;
}

// A shop entry is 16 bytes: the dish count, the offset of the dish numbers at +4 and the first bit
// at +12.
std::string write_complete_shopeat(const std::vector<FoodsShopSpec>& shops) {
    std::string s(8, '\0');
    ccc_put_be16(s, 0, uint16_t(shops.size()));
    const size_t at = shops.empty() ? 0 : Reserve(s, 16 * shops.size());
    ccc_put_be32(s, 4, uint32_t(at));
    for (size_t i = 0; i < shops.size(); ++i) {
        ccc_put_be16(s, at + 16 * i, uint16_t(shops[i].dishes.size()));
        ccc_put_be16(s, at + 16 * i + 12, shops[i].firstBit);
        // Tested after the count and first bit are stored, so a shop without dishes keeps its
        // first bit and has a zero offset.
        if (shops[i].dishes.empty()) continue;
        const size_t dishAt = Reserve(s, 2 * shops[i].dishes.size());
        ccc_put_be32(s, at + 16 * i + 4, uint32_t(dishAt));
        for (size_t k = 0; k < shops[i].dishes.size(); ++k) ccc_put_be16(s, dishAt + 2 * k, shops[i].dishes[k]);
    }
    return s;
}

std::string write_complete_armsshop(const std::vector<uint16_t>& groups, const std::vector<uint16_t>& items) {
    std::string s(12, '\0');
    ccc_put_be16(s, 0, uint16_t(groups.size()));
    // Without groups the result is the 12 zero header bytes, and any items passed are left out.
    if (groups.empty()) return s;
    const size_t groupAt = Reserve(s, 2 * groups.size());
    // The number of items is stored nowhere; the header counts the groups alone. Three groups
    // occupy bytes 12-17, so the items begin at 20 after alignment.
    const size_t itemAt = Reserve(s, 2 * items.size());
    ccc_put_be32(s, 4, uint32_t(groupAt));
    ccc_put_be32(s, 8, uint32_t(itemAt));
    for (size_t k = 0; k < groups.size(); ++k) ccc_put_be16(s, groupAt + 2 * k, groups[k]);
    for (size_t k = 0; k < items.size(); ++k) ccc_put_be16(s, itemAt + 2 * k, items[k]);
    return s;
}

}  // namespace zelk_test
