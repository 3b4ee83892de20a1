/*
 * Checks table files, turns their stored offsets into addresses and reads typed cells from them.
 * Checker walks from the root header through every nested one and collects what readers follow and
 * what the preparation rewrites; DbTablePrepare then applies those rewrites and sets the flags.
 * The readers go through Locate to find a cell, Read to load it as a Number and a conversion to
 * the type asked for. They compare rows and columns with the header's counts but not offsets with
 * the file size, so an image must pass DbTablePrepare or DbTableCheck first. A cell that cannot be
 * read gives zero, false, the empty text or an empty table.
 */
#include "src/file/db_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/allocator.h"

namespace {
namespace db_table_impl {

// Shared by all the readers, and also the address written into row-major string fields whose text
// offset is 0.
const char kEmptyText[1] = {'\0'};

// Copies the bytes instead of casting the pointer, since offsets in a file need not be aligned for
// T.
template <typename T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Gives a copy of the header, so flags written into the image afterwards do not show in it.
DbTableHeader LoadHeader(const void* p) {
    DbTableHeader h;
    std::memcpy(&h, p, sizeof h);
    return h;
}

// Bytes per cell of a column-major code; 0 for the codes that have no plain cell (bits, no reader).
uint32_t ColumnWidth(uint32_t code) {
    switch (code) {
        case kDbColU32: case kDbColS32: case kDbColF32: case kDbColU32b: return 4;
        case kDbColU16: case kDbColS16: return 2;
        case kDbColU8: case kDbColS8: return 1;
        // A nested cell holds a 64-bit file offset of another header, hence the width of 8.
        case kDbColU64: case kDbColNested: case kDbColS64: case kDbColF64: return 8;
        default: return 0;
    }
}

// Bytes of a row-major field; a type without a reader still has the byte the boolean reader takes.
uint32_t FieldWidth(uint32_t type) {
    switch (type) {
        case kDbRowU64: case kDbRowS64: case kDbRowF64: case kDbRowString: case kDbRowNested: return 8;
        case kDbRowU32: case kDbRowS32: case kDbRowF32: return 4;
        case kDbRowU16: case kDbRowS16: return 2;
        case kDbRowVector4: return 16;
        default: return 1;
    }
}

// ---- the check of a whole file

struct Range {
    // Half open: end is the first byte past the range, so {0, 16} and {16, 24} do not overlap.
    uint64_t begin, end;
};
// A field the preparation rewrites: a string (value: its file offset, 0 for the empty string) or a nested
// header (value: its file offset).
struct Reloc {
    uint64_t at;
    uint64_t value;
    bool string;
};
// The table whose header lies at from contains a nested table whose header lies at to. Both are
// file offsets.
struct Edge {
    uint64_t from, to;
};

// Validates one image without writing to it. The ranges the readers follow go to structure_, the
// words the preparation will write go to relocs_ and flagWords_, and the two sides must not touch.
// An object serves for one Run, since its lists are not cleared.
class Checker {
public:
    // The work allowed is one step per byte of the file plus 1048576, so 1000 bytes may cost
    // 1049576 steps. Without a limit, many headers sharing the same large arrays could make the
    // check far longer than the file's size suggests.
    Checker(const uint8_t* base, uint64_t size) : base_(base), size_(size), budget_(size + (1u << 20)) {}

    // Headers are taken from a work list instead of by recursion, so deep nesting does not use up
    // the call stack.
    bool Run(uint64_t root) {
        if (!Structure(kDbRootOffsetWord, 4)) return false;
        pending_.push_back(root);
        while (!pending_.empty()) {
            const uint64_t h = pending_.back();
            pending_.pop_back();
            // A header reached by several paths is checked once. This also ends the walk when
            // tables nest in a circle; HasCycle refuses such a file afterwards.
            if (std::binary_search(done_.begin(), done_.end(), h)) continue;
            if (!Header(h)) return false;
            // Inserted in order, because both the search above and the index lookup in HasCycle
            // need done_ sorted.
            done_.insert(std::upper_bound(done_.begin(), done_.end(), h), h);
        }
        // The order matters: Strings adds the texts to structure_, which Relocations then compares
        // with the rewritten fields. HasCycle needs the complete list of headers.
        return Strings() && Relocations() && !HasCycle();
    }

    const std::vector<Reloc>& relocs() const { return relocs_; }
    const std::vector<uint64_t>& headers() const { return done_; }

private:
    // Compares with the remaining size instead of adding, as at + bytes could wrap around for a
    // large 64-bit offset. With a size of 100, four bytes at 96 fit and four at 97 do not.
    bool Fits(uint64_t at, uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }
    // Besides testing the bounds this records the range as something readers rely on, so that no
    // rewritten field may overlap it. An empty range has to fit too but is not recorded.
    bool Structure(uint64_t at, uint64_t bytes) {
        if (!Fits(at, bytes)) return false;
        if (bytes != 0) structure_.push_back({at, at + bytes});
        return true;
    }
    // Charged before each loop whose length comes from the file; a false result refuses the whole
    // file.
    bool Spend(uint64_t work) {
        if (work > budget_) return false;
        budget_ -= work;
        return true;
    }
    // A table of count 32-bit offsets of zero-terminated texts (0: the empty text); absent when at is 0.
    bool TextTable(uint32_t at, uint64_t count) {
        if (at == 0) return true;
        // The count comes from a 32-bit field, so the product cannot overflow in 64 bits. The
        // texts themselves are collected here and tested together in Strings.
        if (!Structure(at, count * 4) || !Spend(count)) return false;
        for (uint64_t i = 0; i < count; ++i)
            if (const uint32_t text = Load<uint32_t>(base_ + at + 4 * i)) texts_.push_back(text);
        return true;
    }

    bool Header(uint64_t h) {
        // The header is read as it stands except its flags word, which the preparation writes: that word is
        // kept apart and may overlap nothing else that is read.
        constexpr uint64_t kFlags = offsetof(DbTableHeader, flags);
        // The header must fit as a whole, but it is recorded as two ranges, before and after the
        // four flag bytes. Recording the flags as well would make Relocations refuse every file.
        if (!Fits(h, kDbHeaderBytes) || !Structure(h, kFlags) || !Structure(h + kFlags + 4, kDbHeaderBytes - kFlags - 4))
            return false;
        flagWords_.push_back(h + kFlags);
        const DbTableHeader H = LoadHeader(base_ + h);
        // A file never holds prepared tables: their fields would have to be addresses.
        if (H.flags & (kDbFlagPrepared | kDbFlagVerified)) return false;
        const uint64_t rows = H.rowCount;
        const uint64_t columns = H.columnCount;
        if (!TextTable(H.rowNames, rows) || !TextTable(H.strings, H.stringCount) || !TextTable(H.columnNames, columns))
            return false;
        // One bit per row in 32-bit words: 33 rows need two words, 8 bytes. kDbAllRows is a marker
        // in place of an offset and has no array behind it.
        if (H.rowPresence != 0 && H.rowPresence != kDbAllRows && !Structure(H.rowPresence, (rows + 31) / 32 * 4))
            return false;
        if (H.columnTypes != 0 && !Structure(H.columnTypes, columns)) return false;
        if (H.arrayFields != 0) {
            if (!Structure(H.arrayFields, columns * sizeof(DbArrayField)) || !Spend(columns)) return false;
            for (uint64_t f = 0; f < columns; ++f) {
                const DbArrayField field = Load<DbArrayField>(base_ + H.arrayFields + f * sizeof(DbArrayField));
                // The list holds one 32-bit column number per element. The numbers are not tested
                // here, because Locate refuses any that is not below the column count.
                if (field.columns != 0 && !Structure(field.columns, uint64_t{field.elementCount} * 4)) return false;
            }
        }
        return (H.flags & kDbFlagRowMajor) ? RowMajor(h, H) : ColumnMajor(h, H);
    }

    bool ColumnMajor(uint64_t h, const DbTableHeader& H) {
        if (H.layout == 0 || H.columnTypes == 0) return true;  // nothing to read: every cell answers 0
        const uint64_t rows = H.rowCount;
        if (!Structure(H.layout, uint64_t{H.columnCount} * 4) || !Spend(H.columnCount)) return false;
        for (uint32_t c = 0; c < H.columnCount; ++c) {
            const uint8_t code = base_[H.columnTypes + c];
            const uint32_t values = Load<uint32_t>(base_ + H.layout + 4 * uint64_t{c});
            if (code == kDbColBits) {
                // Bit arrays and plain value arrays just have to lie in the file. No reader takes
                // their contents as an offset, so they are not recorded as structure.
                if (values != 0 && values != kDbAllRows && !Fits(values, (rows + 31) / 32 * 4)) return false;
                continue;
            }
            const uint32_t width = ColumnWidth(code);
            if (values == 0 || width == 0) continue;
            if (code != kDbColNested) {
                if (!Fits(values, rows * width)) return false;
                continue;
            }
            // Nested cells of a column-major table remain file offsets after the preparation, and
            // the reader adds the base. They are recorded as structure so that nothing rewrites
            // them after this check.
            if (!Structure(values, rows * 8) || !Spend(rows)) return false;
            for (uint64_t r = 0; r < rows; ++r) {
                const uint64_t nested = Load<uint64_t>(base_ + values + 8 * r);
                if (nested == 0) continue;
                if (!Fits(nested, kDbHeaderBytes)) return false;
                // The edge serves the search for cycles, and the pending entry gets the nested
                // header checked in its turn.
                edges_.push_back({h, nested});
                pending_.push_back(nested);
            }
        }
        return true;
    }

    // The layout array gives each row's record offset and each descriptor a field's offset within
    // the record. String and nested fields are noted for rewriting; the other types just have to
    // lie in the file.
    bool RowMajor(uint64_t h, const DbTableHeader& H) {
        const uint64_t rows = H.rowCount;
        const uint64_t columns = H.columnCount;
        // The schema check reads the descriptors even when the table has no records.
        if (H.descriptors != 0 && !Structure(H.descriptors, columns * sizeof(DbColumnDescriptor))) return false;
        if (H.layout != 0 && !Structure(H.layout, rows * 4)) return false;
        if (H.layout == 0 || H.descriptors == 0) return true;  // nothing to read: every cell answers 0
        if (!Spend(rows + columns)) return false;
        uint64_t lastRecord = 0;
        // Testing the highest record is enough for all rows. With records at 100, 400 and 250, a
        // 4-byte field at offset 8 fits everywhere if the bytes 408 to 411 exist.
        for (uint64_t r = 0; r < rows; ++r) lastRecord = std::max<uint64_t>(lastRecord, Load<uint32_t>(base_ + H.layout + 4 * r));
        for (uint64_t c = 0; c < columns; ++c) {
            const DbColumnDescriptor d = Load<DbColumnDescriptor>(base_ + H.descriptors + c * sizeof(DbColumnDescriptor));
            if (d.offset == kDbColumnAbsent) continue;
            // Every row's field lies in the file.
            if (rows != 0 && !Fits(lastRecord + d.offset, FieldWidth(d.type))) return false;
            if (rows == 0 || (d.type != kDbRowString && d.type != kDbRowNested)) continue;
            if (!Spend(rows)) return false;
            for (uint64_t r = 0; r < rows; ++r) {
                // The addition is made in 64 bits, so it cannot wrap. It stays inside the file
                // because the field of the highest record was tested above.
                const uint64_t at = uint64_t{Load<uint32_t>(base_ + H.layout + 4 * r)} + d.offset;
                const uint64_t value = Load<uint64_t>(base_ + at);
                if (d.type == kDbRowString) {
                    uint64_t text = 0;
                    if (H.strings != 0) {
                        // In the file a string field holds an index into the string table, not an
                        // offset. If entry 3 of that table is 500, a field holding 3 is noted with
                        // value 500 and later becomes the address base + 500. Without a string
                        // table any index gives the empty text.
                        if (value >= H.stringCount) return false;
                        text = Load<uint32_t>(base_ + H.strings + 4 * value);
                    }
                    relocs_.push_back({at, text, true});
                } else if (value == 0) {
                    // Read as "no nested table" for ever after: nothing may rewrite it.
                    if (!Structure(at, 8)) return false;
                } else {
                    // This early test keeps offsets that cannot hold a header out of the work
                    // list; Header still checks the contents.
                    if (!Fits(value, kDbHeaderBytes)) return false;
                    relocs_.push_back({at, value, false});
                    edges_.push_back({h, value});
                    pending_.push_back(value);
                }
            }
        }
        return true;
    }

    // Every named text is terminated inside the file; texts met in ascending order share one scan.
    bool Strings() {
        // Sorted and freed of duplicates, so that one terminator can serve all the texts lying
        // before it.
        std::sort(texts_.begin(), texts_.end());
        texts_.erase(std::unique(texts_.begin(), texts_.end()), texts_.end());
        uint64_t terminator = 0;
        bool haveTerminator = false;
        for (uint64_t at : texts_) {
            if (at >= size_) return false;
            // With a terminator found at 13 for the text at 10, a text starting at 11 ends there
            // as well and needs no scan. One starting at 14 lies past it and scans again.
            if (!haveTerminator || at > terminator) {
                const void* zero = std::memchr(base_ + at, 0, static_cast<size_t>(size_ - at));
                if (zero == nullptr) return false;
                terminator = static_cast<uint64_t>(static_cast<const uint8_t*>(zero) - base_);
                haveTerminator = true;
            }
            // The text is recorded with its terminator, so a rewritten field cannot destroy the
            // zero byte that was just found.
            structure_.push_back({at, terminator + 1});
        }
        return true;
    }

    // Rewritten fields may not overlap one another (unless they are the same field rewritten the same way)
    // nor anything the readers follow.
    bool Relocations() {
        std::sort(relocs_.begin(), relocs_.end(), [](const Reloc& a, const Reloc& b) { return a.at < b.at; });
        std::vector<Reloc> unique;
        for (const Reloc& r : relocs_) {
            if (!unique.empty() && unique.back().at == r.at) {
                // The same field turns up twice when rows or tables share a record. It is accepted
                // if both want the same value and kind, and then rewritten once.
                if (unique.back().value != r.value || unique.back().string != r.string) return false;
                continue;
            }
            // All these fields are 8 bytes wide and sorted, so comparing with the last one kept is
            // enough. Fields at 100 and 104 collide; 100 and 108 do not.
            if (!unique.empty() && r.at < unique.back().at + 8) return false;
            unique.push_back(r);
        }
        relocs_.swap(unique);
        std::sort(structure_.begin(), structure_.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
        std::vector<Range> merged;
        for (const Range& r : structure_) {
            // Overlapping and touching ranges are joined, which leaves merged ascending and
            // disjoint as the binary search in overlaps needs.
            if (!merged.empty() && r.begin <= merged.back().end) {
                merged.back().end = std::max(merged.back().end, r.end);
            } else {
                merged.push_back(r);
            }
        }
        // Two neighbours decide the answer: the first range starting after at, and the one before
        // it. With {0, 16} and {40, 60}, 8 bytes at 16 are free, while 8 bytes at 36 run into the
        // range starting at 40.
        auto overlaps = [&merged](uint64_t at, uint64_t bytes) {
            auto next = std::upper_bound(merged.begin(), merged.end(), at,
                                         [](uint64_t a, const Range& range) { return a < range.begin; });
            if (next != merged.end() && next->begin < at + bytes) return true;
            return next != merged.begin() && std::prev(next)->end > at;
        };
        // Every written word: the rewritten fields (8 bytes) and the headers' flags words (4 bytes).
        std::vector<Range> writes;
        for (const Reloc& r : relocs_) {
            if (overlaps(r.at, 8)) return false;
            writes.push_back({r.at, r.at + 8});
        }
        for (uint64_t at : flagWords_) {
            if (overlaps(at, 4)) return false;
            writes.push_back({at, at + 4});
        }
        std::sort(writes.begin(), writes.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
        // Once sorted by start, comparing neighbours finds any overlap. This catches a flags word
        // lying inside a rewritten field, which the tests against structure_ cannot see.
        for (size_t i = 1; i < writes.size(); ++i)
            if (writes[i].begin < writes[i - 1].end) return false;
        return true;
    }

    // True when the nesting loops back on itself.
    bool HasCycle() const {
        // Sorted by source header in a copy, so the edges of one header lie together and can be
        // found by binary search.
        std::vector<Edge> edges = edges_;
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.from < b.from; });
        const size_t n = done_.size();
        // Turns a header offset into its position in done_. The lookup finds an exact match,
        // because each edge target was put on the work list and checked.
        auto index = [this](uint64_t h) {
            return static_cast<size_t>(std::lower_bound(done_.begin(), done_.end(), h) - done_.begin());
        };
        // Two tables may share a nested one: with A to B, A to C and B to C, C is already finished
        // when met again and does not count as a cycle.
        std::vector<uint8_t> colour(n, 0);  // 0 unseen, 1 on the path, 2 finished
        struct Frame {
            size_t node;
            size_t next;  // the next edge to follow
        };
        std::vector<Frame> stack;
        // Every header not yet coloured serves as a start, so the result does not depend on which
        // one comes first in the file.
        for (size_t start = 0; start < n; ++start) {
            if (colour[start] != 0) continue;
            colour[start] = 1;
            stack.push_back({start, static_cast<size_t>(
                                        std::lower_bound(edges.begin(), edges.end(), done_[start],
                                                         [](const Edge& e, uint64_t h) { return e.from < h; }) -
                                        edges.begin())});
            while (!stack.empty()) {
                Frame& f = stack.back();
                if (f.next < edges.size() && edges[f.next].from == done_[f.node]) {
                    // The edge counter advances before anything is pushed, because push_back may
                    // move the frames and leave f dangling.
                    const size_t to = index(edges[f.next++].to);
                    // The target is still on the current path, as when A nests B and B nests A. A
                    // caller descending through such tables would not come to an end.
                    if (colour[to] == 1) return true;
                    if (colour[to] == 0) {
                        colour[to] = 1;
                        stack.push_back({to, static_cast<size_t>(
                                                 std::lower_bound(edges.begin(), edges.end(), done_[to],
                                                                  [](const Edge& e, uint64_t h) { return e.from < h; }) -
                                                 edges.begin())});
                    }
                } else {
                    colour[f.node] = 2;
                    stack.pop_back();
                }
            }
        }
        return false;
    }

    const uint8_t* base_;
    uint64_t size_;
    // Steps left, lowered by Spend.
    uint64_t budget_;
    // Header offsets still to check; the same one may be listed more than once.
    std::vector<uint64_t> pending_;
    std::vector<uint64_t> done_;  // checked headers, ascending
    // Offsets of the texts named by row, column and string tables, without the zeros that mean the
    // empty text.
    std::vector<uint32_t> texts_;
    // Bytes that must keep their values through the preparation, unsorted and possibly overlapping
    // until Relocations.
    std::vector<Range> structure_;
    std::vector<Reloc> relocs_;
    std::vector<Edge> edges_;
    // One offset for each checked header, the word in which DbTablePrepare sets its flags.
    std::vector<uint64_t> flagWords_;
};

// ---- reading

// Where a cell lies: its bytes and its type (column-major code or row-major type).
struct Cell {
    // Stays null for a bit column, which is read through bitArray and row instead.
    const uint8_t* at = nullptr;
    uint32_t type = 0;
    bool rowMajor = false;
    bool bits = false;      // column-major boolean column
    // Either the file offset of the bits, 0 for a column of all false or kDbAllRows for one of all
    // true.
    uint32_t bitArray = 0;  // its value-array word
    uint32_t row = 0;
};

// The one place where row, column and layout become an address. False means there is no cell, and
// each reader then answers its own empty value.
bool Locate(DbTable t, uint32_t row, uint32_t column, Cell* out) {
    if (t.base == nullptr || t.header == nullptr) return false;
    const DbTableHeader H = LoadHeader(t.header);
    if (column >= H.columnCount || row >= H.rowCount || H.layout == 0) return false;
    out->row = row;
    if (H.flags & kDbFlagRowMajor) {
        if (H.descriptors == 0) return false;
        const DbColumnDescriptor d =
            Load<DbColumnDescriptor>(t.base + H.descriptors + uint64_t{column} * sizeof(DbColumnDescriptor));
        if (d.offset == kDbColumnAbsent) return false;
        // String and nested fields hold addresses only once the table was prepared.
        if ((d.type == kDbRowString || d.type == kDbRowNested) && !(H.flags & kDbFlagPrepared)) return false;
        out->rowMajor = true;
        out->type = d.type;
        out->at = t.base + Load<uint32_t>(t.base + H.layout + 4 * uint64_t{row}) + d.offset;
        return true;
    }
    if (H.columnTypes == 0) return false;
    const uint8_t code = t.base[H.columnTypes + column];
    const uint32_t values = Load<uint32_t>(t.base + H.layout + 4 * uint64_t{column});
    out->type = code;
    if (code == kDbColBits) {
        // This succeeds even when the array word is 0, since BitOf gives such a column a meaning:
        // false in every row.
        out->bits = true;
        out->bitArray = values;
        return true;
    }
    const uint32_t width = ColumnWidth(code);
    // Here, unlike for bits, a zero offset or a code without a width means that there is no cell.
    if (values == 0 || width == 0) return false;
    // Cells of one column lie side by side: row 5 of a 16-bit column starting at 512 is at 512 + 5
    // * 2 = 522.
    out->at = t.base + values + uint64_t{row} * width;
    return true;
}

bool BitOf(DbTable t, const Cell& c) {
    if (c.bitArray == 0) return false;
    if (c.bitArray == kDbAllRows) return true;
    // Row 37 is bit 5 of the second word: 37 / 32 = 1 and 37 % 32 = 5.
    return (Load<uint32_t>(t.base + c.bitArray + 4 * uint64_t{c.row / 32}) >> (c.row % 32)) & 1u;
}

// A cell as a number: integers keep their own signedness, floats stay floats.
struct Number {
    // Tells which one of the four values below is set. kNone stands for a missing or non-numeric
    // cell and converts to zero everywhere.
    enum Kind { kNone, kSigned, kUnsigned, kFloat32, kFloat64 } kind = kNone;
    int64_t s = 0;
    uint64_t u = 0;
    float f = 0.0f;
    double d = 0.0;
};

// Loads a cell in its stored type and leaves the conversion to AsBits, AsDouble or AsFloat, so
// each getter works on each numeric column type.
Number Read(DbTable t, uint32_t row, uint32_t column) {
    Cell c;
    Number n;
    if (!Locate(t, row, column, &c)) return n;
    auto sgn = [&n](int64_t v) {
        n.kind = Number::kSigned;
        n.s = v;
    };
    auto uns = [&n](uint64_t v) {
        n.kind = Number::kUnsigned;
        n.u = v;
    };
    if (c.rowMajor) {
        switch (c.type) {
            case kDbRowU64: uns(Load<uint64_t>(c.at)); break;
            case kDbRowU32: uns(Load<uint32_t>(c.at)); break;
            case kDbRowU16: uns(Load<uint16_t>(c.at)); break;
            case kDbRowU8: uns(Load<uint8_t>(c.at)); break;
            case kDbRowS64: sgn(Load<int64_t>(c.at)); break;
            case kDbRowS32: sgn(Load<int32_t>(c.at)); break;
            case kDbRowS16: sgn(Load<int16_t>(c.at)); break;
            case kDbRowS8: sgn(Load<int8_t>(c.at)); break;
            case kDbRowF64: n.kind = Number::kFloat64, n.d = Load<double>(c.at); break;
            case kDbRowF32: n.kind = Number::kFloat32, n.f = Load<float>(c.at); break;
            // Strings, nested tables, vectors and types not listed leave the kind at kNone, so
            // they read as 0.
            default: break;
        }
        return n;
    }
    if (c.bits) {
        // A bit column reads as the number 0 or 1, which lets the numeric getters be used on it as
        // well.
        uns(BitOf(t, c) ? 1 : 0);
        return n;
    }
    switch (c.type) {
        case kDbColU32: case kDbColU32b: uns(Load<uint32_t>(c.at)); break;
        case kDbColU16: uns(Load<uint16_t>(c.at)); break;
        case kDbColU8: uns(Load<uint8_t>(c.at)); break;
        case kDbColS32: sgn(Load<int32_t>(c.at)); break;
        case kDbColS16: sgn(Load<int16_t>(c.at)); break;
        case kDbColS8: sgn(Load<int8_t>(c.at)); break;
        case kDbColF32: n.kind = Number::kFloat32, n.f = Load<float>(c.at); break;
        case kDbColU64: uns(Load<uint64_t>(c.at)); break;
        case kDbColS64: sgn(Load<int64_t>(c.at)); break;
        case kDbColF64: n.kind = Number::kFloat64, n.d = Load<double>(c.at); break;
        default: break;
    }
    return n;
}

// Float to integer truncates toward zero; NaN and values out of range give the integer indefinite value
// (the lowest value of the width), as the processor's conversion does.
int64_t TruncateThrough32(float f) {
    // The condition is written as a negated range because every comparison with NaN is false,
    // which sends NaN down this path too. 3.9 gives 3, -3.9 gives -3 and 3000000000 gives
    // INT32_MIN.
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(f);
}
// Casting a double outside the 64-bit range is undefined in C++, so the range is tested before the
// cast.
int64_t TruncateThrough64(double d) {
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Signed values are widened with their sign, and the getters then keep the low bits they need. An
// 8-bit -1 becomes 64 set bits, so it reads as 65535 through DbTableGetU16.
uint64_t AsBits(const Number& n) {
    switch (n.kind) {
        case Number::kSigned: return static_cast<uint64_t>(n.s);
        case Number::kUnsigned: return n.u;
        // The 32-bit limits apply to a 32-bit float even for the 64-bit getters: a float out of
        // range reads as 0xFFFFFFFF80000000 through DbTableGetU64.
        case Number::kFloat32: return static_cast<uint64_t>(TruncateThrough32(n.f));
        case Number::kFloat64: return static_cast<uint64_t>(TruncateThrough64(n.d));
        default: return 0;
    }
}

double AsDouble(const Number& n) {
    switch (n.kind) {
        case Number::kSigned: return static_cast<double>(n.s);
        // A double holds integers exactly up to 2 to the power 53; larger 64-bit cells are
        // rounded.
        case Number::kUnsigned: return static_cast<double>(n.u);
        case Number::kFloat32: return static_cast<double>(n.f);
        case Number::kFloat64: return n.d;
        default: return 0.0;
    }
}

// A 32-bit float cell comes back unchanged. Integers beyond 2 to the power 24 and doubles may lose
// precision.
float AsFloat(const Number& n) {
    switch (n.kind) {
        case Number::kSigned: return static_cast<float>(n.s);
        case Number::kUnsigned: return static_cast<float>(n.u);
        case Number::kFloat32: return n.f;
        case Number::kFloat64: return static_cast<float>(n.d);
        default: return 0.0f;
    }
}

// The column an element of an array field reads.
uint32_t ArrayColumn(DbTable t, uint32_t field, uint32_t element) {
    if (t.base == nullptr || t.header == nullptr) return 0;
    const DbTableHeader H = LoadHeader(t.header);
    // A missing field or element answers column 0, so the array getters then read that column and
    // not an empty cell.
    if (field >= H.columnCount || H.arrayFields == 0) return 0;
    const DbArrayField f = Load<DbArrayField>(t.base + H.arrayFields + uint64_t{field} * sizeof(DbArrayField));
    if (element >= f.elementCount || f.columns == 0) return 0;
    return Load<uint32_t>(t.base + f.columns + 4 * uint64_t{element});
}

// Compares the names one after another and is case-sensitive; the first match wins when a name
// occurs twice. The cost grows with the number of rows or columns.
uint32_t FindName(DbTable t, const char* name, bool rows) {
    if (t.base == nullptr || t.header == nullptr) return 0;
    const DbTableHeader H = LoadHeader(t.header);
    // The result for a name not found comes from the table's own header and differs between rows
    // and columns. Just a table without base or header gives a plain 0.
    const uint32_t fallback = rows ? H.rowLookupDefault : H.columnLookupDefault;
    const uint32_t table = rows ? H.rowNames : H.columnNames;
    const uint32_t count = rows ? H.rowCount : H.columnCount;
    if (table == 0 || name == nullptr) return fallback;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = Load<uint32_t>(t.base + table + 4 * uint64_t{i});
        const char* text = at != 0 ? reinterpret_cast<const char*>(t.base + at) : kEmptyText;
        if (std::strcmp(text, name) == 0) return i;
    }
    return fallback;
}

}  // namespace db_table_impl
}  // namespace


const char* DbEmptyString() {
    using namespace db_table_impl;
    return kEmptyText;
}

// Frees the items, so a list on the stack needs no explicit cleanup when a function returns early.
DbSchemaList::~DbSchemaList() { Release(); }

bool DbSchemaList::Reserve(uint32_t capacity) {
    using namespace db_table_impl;
    if (capacity <= m_capacity) return true;
    void* grown = vqd::mem_realloc(m_items, sizeof(DbSchemaColumn) * capacity, 16);
    // On failure the item pointer, count and capacity are left as they were.
    if (grown == nullptr) return false;
    m_items = static_cast<DbSchemaColumn*>(grown);
    m_capacity = capacity;
    return true;
}

bool DbSchemaList::Append(const DbSchemaColumn& column) {
    using namespace db_table_impl;
    // The capacity starts at 4 and doubles, giving 4, 8, 16. False means the column was not added.
    if (m_count == m_capacity && !Reserve(m_capacity == 0 ? 4 : m_capacity * 2)) return false;
    m_items[m_count++] = column;
    return true;
}

// Leaves the list empty and usable, so a later Append starts again from nothing and a second
// Release does no harm.
void DbSchemaList::Release() {
    using namespace db_table_impl;
    if (m_items != nullptr) vqd::mem_free(m_items);
    m_items = nullptr;
    m_capacity = m_count = 0;
}

// Checks that the root header lies inside the image and nothing of what it points to, so this does
// not replace DbTableCheck.
DbTable DbTableRoot(const void* image, size_t size) {
    using namespace db_table_impl;
    DbTable t;
    if (image == nullptr || size < kDbRootOffsetWord + 4) return t;
    const auto* base = static_cast<const uint8_t*>(image);
    const uint32_t root = Load<uint32_t>(base + kDbRootOffsetWord);
    // The first comparison guards the second: with root past size, the unsigned subtraction would
    // wrap to a large number.
    if (root > size || size - root < kDbHeaderBytes) return t;
    t.base = base;
    t.header = reinterpret_cast<const DbTableHeader*>(base + root);
    return t;
}

// Compares the columns a schema callback lists with the descriptors in the file. The callback
// fills a fresh list on each call. An empty list passes, provided the table has descriptors.
bool DbTableCheckSchema(const uint8_t* base, const DbTableHeader* header, DbSchemaCallback callback) {
    using namespace db_table_impl;
    if (callback == nullptr || base == nullptr || header == nullptr) return false;
    const DbTableHeader H = LoadHeader(header);
    if (H.descriptors == 0) return false;
    DbSchemaList list;
    callback(&list);
    bool ok = true;
    for (uint32_t i = 0; i < list.Count() && ok; ++i) {
        const DbSchemaColumn& want = list[i];
        // A column the file does not have at all fails the schema, unlike one that is present but
        // marked absent.
        if (want.column >= H.columnCount) {
            ok = false;
            break;
        }
        const DbColumnDescriptor d =
            Load<DbColumnDescriptor>(base + H.descriptors + uint64_t{want.column} * sizeof(DbColumnDescriptor));
        // An absent column is accepted, since Locate refuses it and its cells read as empty.
        if (d.offset == kDbColumnAbsent) continue;
        ok = d.type == want.type && d.offset == want.offset && d.extra == want.extra;
    }
    list.Release();
    return ok;
}

// Suits images that are used as they arrived. Their prepared flag stays clear, so numbers, names
// and string-table texts can be read, but row-major string fields and nested tables cannot.
bool DbTableCheck(const void* image, size_t size, uint32_t headerOffset) {
    using namespace db_table_impl;
    if (image == nullptr) return false;
    Checker check(static_cast<const uint8_t*>(image), size);
    return check.Run(headerOffset);
}

// Makes a checked image ready for reading in place. The fields then hold absolute addresses, so
// the image must not be moved or copied to another address afterwards.
bool DbTablePrepare(void* image, size_t size, uint32_t headerOffset, DbSchemaLookup schemas) {
    using namespace db_table_impl;
    if (image == nullptr) return false;
    auto* base = static_cast<uint8_t*>(image);
    Checker check(base, size);
    // Nothing is written until the whole check has passed, so a refused file stays as it was. A
    // second call on a prepared image fails here, because the check refuses headers that already
    // carry the prepared flag.
    if (!check.Run(headerOffset)) return false;
    for (const Reloc& r : check.relocs()) {
        // A text offset of 0 points at the shared empty text outside the image, so string readers
        // need no special case for it.
        const void* address = r.string ? (r.value != 0 ? static_cast<const void*>(base + r.value) : kEmptyText)
                                        : static_cast<const void*>(base + r.value);
        std::memcpy(base + r.at, &address, sizeof address);
    }
    for (uint64_t h : check.headers()) {
        auto* header = reinterpret_cast<DbTableHeader*>(base + h);
        uint32_t flags = Load<uint32_t>(base + h + offsetof(DbTableHeader, flags));
        // The table id sits in the flags word itself. Column-major tables, tables with id 0 and
        // calls without a schema lookup skip the verification.
        if ((flags & kDbFlagRowMajor) && (flags & kDbFlagTableIdMask) != 0 && schemas != nullptr) {
            if (DbSchemaCallback callback = schemas(flags & kDbFlagTableIdMask))
                if (DbTableCheckSchema(base, header, callback)) flags |= kDbFlagVerified;
        }
        flags |= kDbFlagPrepared;
        std::memcpy(base + h + offsetof(DbTableHeader, flags), &flags, sizeof flags);
    }
    return true;
}

uint8_t DbTableGetU8(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    // Keeps the low 8 bits, so a cell of 300 reads as 44.
    return static_cast<uint8_t>(AsBits(Read(t, r, c)));
}
int8_t DbTableGetS8(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    return static_cast<int8_t>(AsBits(Read(t, r, c)));
}
uint16_t DbTableGetU16(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    return static_cast<uint16_t>(AsBits(Read(t, r, c)));
}
int16_t DbTableGetS16(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    // The cut-off bits are taken as signed: a 16-bit cell of 65535 reads as -1.
    return static_cast<int16_t>(AsBits(Read(t, r, c)));
}
uint32_t DbTableGetU32(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    // A signed cell keeps its sign while widening, so a 16-bit -2 reads as 0xFFFFFFFE.
    return static_cast<uint32_t>(AsBits(Read(t, r, c)));
}
int32_t DbTableGetS32(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    return static_cast<int32_t>(AsBits(Read(t, r, c)));
}
uint64_t DbTableGetU64(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    // A float cell of -1.5 is truncated to -1 first and then reads as 64 set bits.
    return AsBits(Read(t, r, c));
}
int64_t DbTableGetS64(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    return static_cast<int64_t>(AsBits(Read(t, r, c)));
}
float DbTableGetFloat(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    // Unlike the integer getters this keeps the fraction of a float or double cell; integer cells
    // are converted by value.
    return AsFloat(Read(t, r, c));
}
double DbTableGetDouble(DbTable t, uint32_t r, uint32_t c) {
    using namespace db_table_impl;
    return AsDouble(Read(t, r, c));
}

bool DbTableGetBool(DbTable t, uint32_t row, uint32_t column) {
    using namespace db_table_impl;
    Cell c;
    if (!Locate(t, row, column, &c)) return false;
    // Looks at the first byte of the field whatever its type, so a 32-bit field of 256 reads as
    // false on a little-endian machine.
    if (c.rowMajor) return Load<uint8_t>(c.at) != 0;
    // In a column-major table just the bit columns can be true; a number column answers false
    // whatever it holds.
    return c.bits && BitOf(t, c);
}

// A row-major string field holds an address since the preparation. A column-major integer cell
// holds an index into the string table instead, looked up at each call.
const char* DbTableGetText(DbTable t, uint32_t row, uint32_t column) {
    using namespace db_table_impl;
    Cell c;
    if (!Locate(t, row, column, &c)) return kEmptyText;
    if (c.rowMajor) {
        if (c.type != kDbRowString) return kEmptyText;
        const char* text = Load<const char*>(c.at);
        return text != nullptr ? text : kEmptyText;
    }
    switch (c.type) {
        case kDbColU32: case kDbColU16: case kDbColU8: case kDbColS32: case kDbColS16: case kDbColS8:
        case kDbColU64: case kDbColS64: case kDbColU32b:
            // Read as unsigned, so a cell of -1 becomes 0xFFFFFFFF, which is past any string count
            // and gives the empty text.
            return DbTableStringByIndex(t, DbTableGetU32(t, row, column));
        default: return kEmptyText;
    }
}

const char* DbTableGetTextAlt(DbTable t, uint32_t row, uint32_t column) {
    using namespace db_table_impl;
    return DbTableGetText(t, row, column);
}

// The two layouts differ: a row-major field holds the nested header's address, a column-major cell
// still holds its file offset. A zero cell gives an empty table in both.
DbTable DbTableGetNested(DbTable t, uint32_t row, uint32_t column) {
    using namespace db_table_impl;
    DbTable nested;
    Cell c;
    if (!Locate(t, row, column, &c)) return nested;
    if (c.rowMajor) {
        if (c.type != kDbRowNested) return nested;
        nested.header = Load<const DbTableHeader*>(c.at);
    } else {
        // Nested offsets were checked when the file was prepared: follow them only in a prepared file.
        if (c.type != kDbColNested || !(LoadHeader(t.header).flags & kDbFlagPrepared)) return nested;
        const uint64_t offset = Load<uint64_t>(c.at);
        if (offset != 0) nested.header = reinterpret_cast<const DbTableHeader*>(t.base + offset);
    }
    // Offsets inside a nested table count from the start of the file too, so it shares its
    // parent's base. Without a header the base stays null as well, and the readers then find no
    // cells.
    if (nested.header != nullptr) nested.base = t.base;
    return nested;
}

void DbTableGetVector4(DbTable t, uint32_t row, uint32_t field, float out[4]) {
    using namespace db_table_impl;
    // Cleared first, so each early return leaves a defined result.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (t.base == nullptr || t.header == nullptr) return;
    if (LoadHeader(t.header).flags & kDbFlagRowMajor) {
        Cell c;
        // A row-major vector is a single 16-byte field; a field of any other type leaves the
        // zeros.
        if (Locate(t, row, field, &c) && c.type == kDbRowVector4) std::memcpy(out, c.at, 16);
        return;
    }
    // A column-major table has no vector cells. The four parts come from four separate columns
    // named by the array field.
    for (uint32_t e = 0; e < 4; ++e) out[e] = DbTableGetArrayFloat(t, row, field, e);
}

void DbTableGetColor(DbTable t, uint32_t row, uint32_t field, uint8_t out[4]) {
    using namespace db_table_impl;
    out[0] = out[1] = out[2] = out[3] = 0;
    if (t.base == nullptr || t.header == nullptr) return;
    if (LoadHeader(t.header).flags & kDbFlagRowMajor) {
        const uint32_t v = DbTableGetU32(t, row, field);
        // The lowest byte comes first: a value of 0x11223344 gives 0x44, 0x33, 0x22, 0x11.
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
        return;
    }
    for (uint32_t e = 0; e < 4; ++e) out[e] = DbTableGetArrayU8(t, row, field, e);
}

uint8_t DbTableGetArrayU8(DbTable t, uint32_t row, uint32_t field, uint32_t element) {
    using namespace db_table_impl;
    // The element is first mapped to a column number, then read like any other cell, with the same
    // conversion to 8 bits.
    return DbTableGetU8(t, row, ArrayColumn(t, field, element));
}

float DbTableGetArrayFloat(DbTable t, uint32_t row, uint32_t field, uint32_t element) {
    using namespace db_table_impl;
    return DbTableGetFloat(t, row, ArrayColumn(t, field, element));
}

uint32_t DbTableFindRow(DbTable t, const char* name) {
    using namespace db_table_impl;
    // Returns the header's default row when no name matches, so compare DbTableRowName with the
    // name where a miss matters.
    return FindName(t, name, true);
}
const char* DbTableRowName(DbTable t, uint32_t row) {
    using namespace db_table_impl;
    if (t.base == nullptr || t.header == nullptr) return nullptr;
    const DbTableHeader H = LoadHeader(t.header);
    if (H.rowNames == 0 || row >= H.rowCount) return nullptr;
    const uint32_t at = Load<uint32_t>(t.base + H.rowNames + 4 * uint64_t{row});
    // A row without a name gives null here, not the empty text as most text readers do, so the
    // result must be tested before use.
    return at != 0 ? reinterpret_cast<const char*>(t.base + at) : nullptr;
}
uint32_t DbTableFindColumn(DbTable t, const char* name) {
    using namespace db_table_impl;
    return FindName(t, name, false);
}

const char* DbTableStringByIndex(DbTable t, uint32_t index) {
    using namespace db_table_impl;
    if (t.base == nullptr || t.header == nullptr) return kEmptyText;
    const DbTableHeader H = LoadHeader(t.header);
    if (H.strings == 0 || index >= H.stringCount) return kEmptyText;
    const uint32_t at = Load<uint32_t>(t.base + H.strings + 4 * uint64_t{index});
    // Entry 0 in the string table means the empty text, which the check also allows without a text
    // in the file.
    return at != 0 ? reinterpret_cast<const char*>(t.base + at) : kEmptyText;
}

bool DbTableRowPresent(DbTable t, uint32_t row) {
    using namespace db_table_impl;
    if (t.base == nullptr || t.header == nullptr) return false;
    const DbTableHeader H = LoadHeader(t.header);
    // A table without presence information reports every row as absent, although its cells can
    // still be read. The other readers do not ask for presence.
    if (row >= H.rowCount || H.rowPresence == 0) return false;
    if (H.rowPresence == kDbAllRows) return true;
    return (Load<uint32_t>(t.base + H.rowPresence + 4 * uint64_t{row / 32}) >> (row % 32)) & 1u;
}

uint32_t DbTableRowCount(DbTable t) {
    using namespace db_table_impl;
    // Counts all rows, whether marked present or not. An empty table has 0, so a loop over it does
    // nothing.
    return t.header != nullptr ? LoadHeader(t.header).rowCount : 0;
}
uint32_t DbTableColumnCount(DbTable t) {
    using namespace db_table_impl;
    return t.header != nullptr ? LoadHeader(t.header).columnCount : 0;
}
