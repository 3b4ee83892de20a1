/*
 * Converts between enemy text files and arrays of fixed-size records. Read loads a whole file into
 * a zero-terminated heap buffer and passes it to Parse, which first splits the text into lines of
 * tokens and then looks up each line's first token in a key table that says how to convert the
 * value and where to store it. Older texts are then raised version by version through a table of
 * upgrade steps. Text beyond a limit is cut or dropped and counted, and parsing goes on. ReadLine
 * depends on the text size and character count that Parse sets beforehand, while Write is static
 * and uses no object state.
 */
#include "src/enemy_text/enemy_text_file.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "engine/system/file_request.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace enemy_text {

// The position in this table is the version index, and also the index of the first upgrade step a
// text of that version needs, so the order must match kUpgrades.
constexpr const char* kVersions[kEnemyTextVersionCount] = {
    "EnemyVersion 1.00", "EnemyVersion 1.01", "EnemyVersion 1.02", "EnemyVersion 1.03", "EnemyVersion 1.04",
    "EnemyVersion 1.05", "EnemyVersion 1.06", "EnemyVersion 1.07", "EnemyVersion 1.08", "EnemyVersion 1.09",
    "EnemyVersion 1.10", "EnemyVersion 1.11", "EnemyVersion 1.12"};
constexpr uint32_t kTokenBytes = kEnemyTextTokenChars + 1;

// One line of the text split into at most four tokens.
struct LineRecord {
    // Parse zero-fills the record before copying at most 31 characters into a token, so each token
    // is terminated and a missing one reads as an empty string, not null.
    char token[kEnemyTextTokensPerLine][kTokenBytes];
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Decimal after optional white space and sign; a value past 32 bits reads as all bits set, and a minus sign
// negates (so -1 is all bits set and signed fields come back unchanged).
uint32_t Number(const char* s) {
    while (IsSpace(*s)) ++s;
    bool minus = false;
    // Steps past either sign but remembers only a minus. Text without digits, such as an empty
    // token, gives 0.
    if (*s == '+' || *s == '-') minus = *s++ == '-';
    uint64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + uint64_t(*s - '0');
        // Pinning the value just above 32 bits keeps the 64-bit product from overflowing, however
        // many digits follow.
        if (v > 0xFFFFFFFFull) v = 0x100000000ull;  // stays past 32 bits
    }
    const uint32_t u = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
    // Unsigned negation wraps: "-5" becomes 0xFFFFFFFB, which reads as -5 once stored in a signed
    // field.
    return minus ? 0u - u : u;
}

// The terminator gives -1 as well, and this ends the loop in Hex.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hexadecimal after optional white space, an optional "0x" accepted; past 32 bits all bits set.
uint32_t Hex(const char* s) {
    while (IsSpace(*s)) ++s;
    // The prefix is skipped only when a hex digit follows, so a bare "0x" reads as 0. The tests
    // run left to right and stop at a terminator, so nothing past the end is read.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && HexDigit(s[2]) >= 0) s += 2;
    uint64_t v = 0;
    for (int d; (d = HexDigit(*s)) >= 0; ++s) {
        v = v * 16 + uint64_t(d);
        if (v > 0xFFFFFFFFull) v = 0x100000000ull;
    }
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
}

// Copies text into a field of bytes characters plus terminator; true when it had to be cut.
bool CopyField(char* field, size_t capacity, const char* text) {
    // The field needs capacity + 1 bytes, because a full copy puts the terminator at
    // field[capacity]. Twelve characters into arms with capacity 9 keep nine, end at index 9 and
    // return true.
    const size_t n = std::strlen(text);
    const size_t take = n < capacity ? n : capacity;
    std::memcpy(field, text, take);
    field[take] = '\0';
    return take < n;
}

// Names the conversion a key's value goes through. kVersion, kFileNo and kBlock are handled before
// a record is needed; the others write into the current record.
enum class Field : uint8_t {
    kVersion, kFileNo, kPos, kKind, kFlag, kI32, kI16, kU8, kText, kItem, kArms, kStatus, kBlock
};
// The offset is counted from the start of EnemyTextRecord and is unused for the keys that store
// nothing in a record.
struct Key {
    const char* name;
    Field field;
    size_t offset;
};
#define ENEMY_TEXT_AT(member) offsetof(EnemyTextRecord, member)
// The field type must match the width of the member, since Parse writes 4, 2 or 1 bytes by type
// alone. ARM and ENEMY_ARMS share one member, so the later line wins. "ENEMY_DATA {" can hold a
// space because tokens are split only at tabs and commas. The closing "}" has no entry and is
// skipped; a block lasts until the next one opens.
const Key kKeys[] = {
    {"EnemyVersion", Field::kVersion, 0},
    {"FILE_NO", Field::kFileNo, 0},
    {"POS", Field::kPos, ENEMY_TEXT_AT(position)},
    {"FIGHTER_KIND", Field::kKind, ENEMY_TEXT_AT(fighterKind)},
    {"FLAG", Field::kFlag, ENEMY_TEXT_AT(flag)},
    {"COLOR_ID", Field::kI32, ENEMY_TEXT_AT(colorId)},
    {"HP", Field::kI32, ENEMY_TEXT_AT(hp)},
    {"POW", Field::kI32, ENEMY_TEXT_AT(power)},
    {"UNIQUE_ID", Field::kI32, ENEMY_TEXT_AT(uniqueId)},
    {"ROTATE_Y", Field::kI16, ENEMY_TEXT_AT(rotateY)},
    {"HEIGHT", Field::kI16, ENEMY_TEXT_AT(height)},
    {"EXP", Field::kI16, ENEMY_TEXT_AT(exp)},
    {"GROUP_ID", Field::kU8, ENEMY_TEXT_AT(groupId)},
    {"FIGHTER_CLASS", Field::kU8, ENEMY_TEXT_AT(fighterClass)},
    {"ENEMY_VOICE", Field::kU8, ENEMY_TEXT_AT(enemyVoice)},
    {"NEAR_ATTACK", Field::kU8, ENEMY_TEXT_AT(nearAttack)},
    {"FAR_ATTACK", Field::kU8, ENEMY_TEXT_AT(farAttack)},
    {"DEFENSE", Field::kU8, ENEMY_TEXT_AT(defense)},
    {"SWAY", Field::kU8, ENEMY_TEXT_AT(sway)},
    {"CONCURRENT", Field::kU8, ENEMY_TEXT_AT(concurrent)},
    {"ENCIRCLE", Field::kU8, ENEMY_TEXT_AT(encircle)},
    {"DIFFICULTY", Field::kU8, ENEMY_TEXT_AT(difficulty)},
    {"CAMERA_KIND", Field::kU8, ENEMY_TEXT_AT(cameraKind)},
    {"WAKIZASHI_OFF", Field::kU8, ENEMY_TEXT_AT(wakizashiOff)},
    {"BOSS_NEAR_ATTACK", Field::kU8, ENEMY_TEXT_AT(bossNearAttack)},
    {"BOSS_FAR_ATTACK", Field::kU8, ENEMY_TEXT_AT(bossFarAttack)},
    {"BOSS_DEFENSE", Field::kU8, ENEMY_TEXT_AT(bossDefense)},
    {"BOSS_SWAY", Field::kU8, ENEMY_TEXT_AT(bossSway)},
    {"MODEL_NAME", Field::kText, ENEMY_TEXT_AT(modelName)},
    {"NAME", Field::kText, ENEMY_TEXT_AT(name)},
    {"CONTROL_TYPE", Field::kText, ENEMY_TEXT_AT(controlType)},
    {"INIT_MOTION", Field::kText, ENEMY_TEXT_AT(initMotion)},
    {"ARM", Field::kArms, ENEMY_TEXT_AT(arms)},
    {"ENEMY_ARMS", Field::kArms, ENEMY_TEXT_AT(arms)},
    {"ITEM_NAME", Field::kItem, ENEMY_TEXT_AT(itemName)},
    {"STATUS_FLAG", Field::kStatus, ENEMY_TEXT_AT(statusFlag)},
    {"ENEMY_DATA {", Field::kBlock, 0},
};
#undef ENEMY_TEXT_AT

// The upgrade from version 1.(k) to 1.(k+1) of one record.
using UpgradeStep = void (*)(EnemyTextRecord&);
// A step overwrites what the text gave for its members. A 1.10 text runs the last two steps: power
// becomes 10 and the two sway values are copied from the defense values, both only when bit 31 of
// flag is clear.
const UpgradeStep kUpgrades[12] = {
    [](EnemyTextRecord& r) { r.height = 170; },
    [](EnemyTextRecord& r) { CopyField(r.controlType, kEnemyTextTokenChars, ProtagonistNameTexts[0]); },
    [](EnemyTextRecord& r) { CopyField(r.initMotion, kEnemyTextTokenChars, "NONE"); },
    [](EnemyTextRecord& r) { r.groupId = 0; },
    [](EnemyTextRecord& r) { r.enemyVoice = 1; },
    [](EnemyTextRecord& r) { r.exp = 200; },
    [](EnemyTextRecord& r) {
        // Here only records with bit 31 set are changed, the reverse of the power and sway steps.
        if ((r.flag & 0x80000000u) == 0) return;
        r.nearAttack = r.farAttack = r.defense = 30;
        r.concurrent = r.encircle = 2;
        r.difficulty = 1;
    },
    [](EnemyTextRecord& r) { r.uniqueId = -1; },
    [](EnemyTextRecord& r) {
        if ((r.flag & 0x80000000u) != 0) r.cameraKind = 0;
    },
    [](EnemyTextRecord& r) { r.statusFlag = 0; },
    [](EnemyTextRecord& r) {
        if ((r.flag & 0x80000000u) == 0) r.power = 10;
    },
    [](EnemyTextRecord& r) {
        if ((r.flag & 0x80000000u) != 0) return;
        r.sway = r.defense;
        r.bossSway = r.bossDefense;
    },
};

// Formats one line into a buffer and writes it with its exact length.
bool WriteLine(uint32_t file, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool WriteLine(uint32_t file, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full line would have, so 512 or more means it did not fit.
    // Such a line is refused rather than written cut; 511 characters is the longest that passes.
    if (n < 0 || size_t(n) >= sizeof line) return false;
    // A short write counts as failure.
    return vqd::file_write(file, line, uint32_t(n)) == n;
}

}  // namespace enemy_text
}  // namespace

// Parse changes versionIndex only at an EnemyVersion line, so call this before reusing an object;
// otherwise a text without that line is upgraded by the previous text's version.
EnemyTextFile& EnemyTextFile::Init() {
    recordCount = 0;
    fileNumber = 0;
    std::memset(records, 0, sizeof records);
    versionIndex = kEnemyTextNoVersion;
    textSize = 0;
    charactersTaken = 0;
    cuts = {};
    return *this;
}

// The whole text must match, prefix included. The unknown value lies outside the range Parse
// upgrades, so such a text keeps its values as read.
int32_t EnemyTextFile::ParseVersion(const char* versionText) {
    if (versionText == nullptr) return kEnemyTextUnknownVersion;
    for (int32_t i = 0; i < kEnemyTextVersionCount; ++i)
        if (std::strcmp(versionText, enemy_text::kVersions[i]) == 0) return i;
    return kEnemyTextUnknownVersion;
}

void EnemyTextFile::ParsePosition(float out[4], const char* x, const char* y, const char* z) {
    const char* v[3] = {x, y, z};
    // strtof gives 0 for text that is not a number, so an empty token reads the same as a missing
    // one.
    for (int i = 0; i < 3; ++i) out[i] = v[i] != nullptr ? std::strtof(v[i], nullptr) : 0.0f;
    out[3] = 0.0f;
}

void EnemyTextFile::FreeBuffer(void** pointer) {
    if (pointer == nullptr || *pointer == nullptr) return;
    vqd::heap_free(*pointer);
    *pointer = nullptr;
}

// Advances charactersTaken as well as the cursor, so calls must run in order over one text after
// Parse has set textSize.
int32_t EnemyTextFile::ReadLine(const char* text, uint32_t* cursor, char (&line)[kEnemyTextLineChars + 1], bool* cut) {
    uint32_t length = 0;
    *cut = false;
    uint32_t at = *cursor;
    for (;;) {
        // The text ends at its size, at a zero byte, or once the characters taken reach its size.
        if (at >= textSize || text[at] == '\0') {
            // The line may still hold text here, when the last line has no line feed. The caller
            // must use it before acting on the 1.
            line[length] = '\0';
            *cursor = at;
            return 1;
        }
        const char c = text[at++];
        if (c == '\n') {
            // After a cut the last kept character is not the one before the line feed, so a
            // carriage return there belongs to the text and stays.
            if (length > 0 && line[length - 1] == '\r' && !*cut) --length;
            line[length] = '\0';
            *cursor = at;
            return 0;
        }
        // Line feeds are not counted. In "A\r\nB" the count ends at 3 of 4, and the cursor test
        // ends the text instead.
        ++charactersTaken;
        // The rest of an overlong line is consumed but not stored, so the next call starts on the
        // next line.
        if (length < kEnemyTextLineChars)
            line[length++] = c;
        else
            *cut = true;
        if (charactersTaken >= textSize) {
            line[length] = '\0';
            *cursor = at;
            return 1;
        }
    }
}

// Records are not cleared here; keys absent from the text leave the old values in place. Read
// zeroes the records first, and a direct caller needs Init for the same effect.
void EnemyTextFile::Parse(const char* text, uint32_t size) {
    using namespace enemy_text;
    cuts = {};
    // Null text counts as empty, so the line loop is skipped and the result is zero records.
    textSize = text != nullptr ? size : 0;
    charactersTaken = 0;

    std::vector<LineRecord> lines;
    uint32_t cursor = 0;
    // The end flag is tested after the body has run, so the final line is tokenised even when
    // ReadLine reports the end with it.
    for (bool end = textSize == 0; !end;) {
        char line[kEnemyTextLineChars + 1];
        bool cut = false;
        end = ReadLine(text, &cursor, line, &cut) != 0;
        if (cut) ++cuts.linesCut;
        const size_t length = std::strlen(line);
        LineRecord record = {};
        uint32_t tokens = 0;
        for (size_t i = 0; i < length;) {
            // Leading tabs and runs of tabs produce no token, which lets keys be indented.
            if (line[i] == '\t') {
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < length && line[i] != '\t' && line[i] != ',') ++i;
            // A comma at the start of a token yields nothing, so empty values do not hold a place:
            // "1,,3" gives two tokens, 1 and 3.
            if (i > start) {
                if (tokens < kEnemyTextTokensPerLine) {
                    const size_t n = i - start;
                    const size_t take = n < kEnemyTextTokenChars ? n : kEnemyTextTokenChars;
                    if (take < n) ++cuts.tokensCut;
                    std::memcpy(record.token[tokens], line + start, take);
                } else {
                    ++cuts.tokensDropped;
                }
                // Dropped tokens are counted too; the count no longer indexes the record once it
                // reaches four.
                ++tokens;
            }
            if (i < length) ++i;  // the separator that ended the token
        }
        // A line without a token, or whose last token is followed by two or more separators, is dropped.
        size_t trailing = 0;
        while (trailing < length && (line[length - 1 - trailing] == '\t' || line[length - 1 - trailing] == ','))
            ++trailing;
        // An empty value with one separator survives: "\tNAME\t" has one trailing tab and is kept,
        // while "\tNAME\t\t" has two and is dropped.
        if (tokens == 0 || trailing >= 2) continue;
        // Tested after the filter above, so blank lines use up none of the limit.
        if (lines.size() >= kEnemyTextMaxLines) {
            ++cuts.linesDropped;
            continue;
        }
        lines.push_back(record);
    }

    // During this pass recordCount is the index of the open record, with -1 for none; it becomes a
    // count after the loop. fileNumber stays -1 when there is no FILE_NO line.
    recordCount = -1;
    fileNumber = -1;
    for (const LineRecord& l : lines) {
        const Key* key = nullptr;
        for (const Key& k : kKeys) {
            if (std::strcmp(l.token[0], k.name) == 0) {
                key = &k;
                break;
            }
        }
        if (key == nullptr) continue;
        const char* v1 = l.token[1];
        const char* v2 = l.token[2];
        switch (key->field) {
        // These continue statements move the outer loop to the next line, so file-wide keys work
        // before the first block.
        case Field::kVersion: versionIndex = ParseVersion(v1); continue;
        case Field::kFileNo: fileNumber = int32_t(Number(v1)); continue;
        case Field::kBlock:
            // The 90th block has index 89. The 91st sets the index to 90, where it stays, so
            // further blocks are counted as dropped too.
            if (recordCount + 1 >= kEnemyTextRecordCapacity) {
                ++cuts.blocksDropped;
                recordCount = kEnemyTextRecordCapacity;  // later keys have no record to go to
            } else {
                ++recordCount;
            }
            continue;
        default: break;
        }
        if (recordCount < 0) {
            ++cuts.keysOutsideBlock;
            continue;
        }
        // Keeps the keys of a dropped block from writing past the array.
        if (recordCount >= kEnemyTextRecordCapacity) continue;
        auto* base = reinterpret_cast<uint8_t*>(&records[recordCount]);
        uint8_t* at = base + key->offset;
        switch (key->field) {
        case Field::kPos: ParsePosition(reinterpret_cast<float*>(at), v1, v2, l.token[3]); break;
        case Field::kKind: {
            // Only the low 8 bits survive although the member is 32 bits wide: 300 is stored as
            // 44.
            const int32_t kind = int32_t(Number(v1) & 0xFF);
            std::memcpy(at, &kind, 4);
            break;
        }
        case Field::kFlag:
        case Field::kStatus: {
            // Flags are hexadecimal without a prefix, as Write prints them with %x.
            const uint32_t value = Hex(v1);
            std::memcpy(at, &value, 4);
            break;
        }
        case Field::kI32: {
            const uint32_t value = Number(v1);
            std::memcpy(at, &value, 4);
            break;
        }
        case Field::kI16: {
            // Serves signed and unsigned members alike: "-1" stores 0xFFFF, which reads -1 in
            // rotateY and 65535 in height.
            const uint16_t value = uint16_t(Number(v1));
            std::memcpy(at, &value, 2);
            break;
        }
        case Field::kU8: *at = uint8_t(Number(v1)); break;
        // The result can be ignored, because tokens were already cut to 31 characters and counted
        // in tokensCut.
        case Field::kText: CopyField(reinterpret_cast<char*>(at), kEnemyTextTokenChars, v1); break;
        case Field::kArms:
            if (CopyField(reinterpret_cast<char*>(at), kEnemyTextArmsChars, v1)) ++cuts.valuesCut;
            break;
        case Field::kItem: {
            // An item name that held a comma comes back with a space in its place.
            char joined[2 * kTokenBytes + 1];
            // Two full tokens, the space and the terminator take 64 bytes, which fits. With an
            // empty v2 the format has one %s and the spare argument is ignored.
            std::snprintf(joined, sizeof joined, v2[0] != '\0' ? "%s %s" : "%s", v1, v2);
            if (CopyField(reinterpret_cast<char*>(at), kEnemyTextTokenChars, joined)) ++cuts.valuesCut;
            break;
        }
        default: break;
        }
    }
    // Turns the last index into a count: -1 gives 0, 89 gives 90, and the overflow index 90 is
    // held at 90.
    recordCount = recordCount + 1 > kEnemyTextRecordCapacity ? kEnemyTextRecordCapacity : recordCount + 1;

    // Excludes the newest version, the no-version index 13 and the unknown value, for which there
    // are no steps to run.
    if (versionIndex >= 0 && versionIndex < kEnemyTextVersionCount - 1) {
        // Steps run in ascending order from the text's own version, each over all records before
        // the next.
        for (int32_t step = versionIndex; step < kEnemyTextVersionCount - 1; ++step) {
            if (kUpgrades[step] == nullptr) continue;
            for (int32_t i = 0; i < recordCount; ++i) kUpgrades[step](records[i]);
        }
    }
    if (cuts.Any())
        vqd::debug_print("EnemyTextFile: the text passes the format's limits (%u blocks, %u lines, %u tokens dropped; "
                         "%u keys outside a block; %u lines, %u tokens, %u values cut)\n",
                         cuts.blocksDropped, cuts.linesDropped, cuts.tokensDropped, cuts.keysOutsideBlock,
                         cuts.linesCut, cuts.tokensCut, cuts.valuesCut);
}

int32_t EnemyTextFile::Read(const char* path) {
    if (path == nullptr || !vqd::file_exists(path)) return 0;
    const uint32_t file = vqd::file_open_read(path);
    if (file == 0) {
        recordCount = 0;
        return 0;
    }
    const int64_t size = vqd::file_get_size(file);
    // The limit keeps the size within the 32 bits that file_read and Parse take.
    if (size < 0 || size >= int64_t(0xFFFFFFFFu)) {
        vqd::file_close(file);
        recordCount = 0;
        return 0;
    }
    // The extra byte, cleared below, leaves a zero after the last character.
    auto* buffer = static_cast<char*>(vqd::heap_alloc_tagged(size_t(size) + 1, "src/enemy_text", __LINE__));
    if (buffer == nullptr) {
        vqd::file_close(file);
        recordCount = 0;
        return 0;
    }
    std::memset(buffer, 0, size_t(size) + 1);
    // An empty file skips the read, passes the size check and returns 1 with no records.
    const int64_t got = size > 0 ? vqd::file_read(file, buffer, uint32_t(size)) : 0;
    vqd::file_close(file);
    if (got != size) {
        void* p = buffer;
        FreeBuffer(&p);
        recordCount = 0;
        return 0;
    }
    // Cleared only after a complete read, so the failures above leave old records in memory and
    // reset just the count.
    std::memset(records, 0, sizeof records);
    Parse(buffer, uint32_t(size));
    void* p = buffer;
    FreeBuffer(&p);
    return 1;
}

int32_t EnemyTextFile::Write(const char* path, const EnemyTextRecord* records, int32_t count, int32_t fileNumber) {
    using enemy_text::WriteLine;
    // Arguments are checked before the file is created, so a bad call does not touch the path.
    if (path == nullptr || count < 0 || (count > 0 && records == nullptr)) return 0;
    const uint32_t file = vqd::file_create_for_write(path);
    if (file == 0) return 0;
    // The value repeats the key's word because ParseVersion compares the whole text "EnemyVersion
    // 1.12". The && chain stops at the first line that fails.
    bool ok = WriteLine(file, "EnemyVersion\t%s\r\n", kEnemyTextNewestVersion) &&
              WriteLine(file, "FILE_NO\t%d\r\n", fileNumber);
    // Texts are written at most 31 characters long (arms 9), as the fields hold them.
    auto t = [](const char* field) { return int(strnlen(field, kEnemyTextTokenChars)); };
    for (int32_t i = 0; ok && i < count; ++i) {
        const EnemyTextRecord& r = records[i];
        // The commas in POS give the parser three separate tokens. %f keeps six decimals, so finer
        // fractions are lost on a round trip.
        ok = WriteLine(file, "ENEMY_DATA {\r\n") &&
             WriteLine(file, "\tPOS\t%f,%f,%f\r\n", double(r.position[0]), double(r.position[1]), double(r.position[2])) &&
             WriteLine(file, "\tFIGHTER_KIND\t%d\r\n", r.fighterKind) && WriteLine(file, "\tFLAG\t%x\r\n", r.flag) &&
             WriteLine(file, "\tCOLOR_ID\t%d\r\n", r.colorId) && WriteLine(file, "\tHP\t%d\r\n", r.hp) &&
             WriteLine(file, "\tPOW\t%d\r\n", r.power) &&
             WriteLine(file, "\tMODEL_NAME\t%.*s\r\n", t(r.modelName), r.modelName) &&
             WriteLine(file, "\tNAME\t%.*s\r\n", t(r.name), r.name) &&
             WriteLine(file, "\tITEM_NAME\t%.*s\r\n", t(r.itemName), r.itemName) &&
             WriteLine(file, "\tROTATE_Y\t%d\r\n", int(r.rotateY)) &&
             WriteLine(file, "\tARM\t%.*s\r\n", int(strnlen(r.arms, kEnemyTextArmsChars)), r.arms) &&
             WriteLine(file, "\tHEIGHT\t%d\r\n", int(r.height)) &&
             WriteLine(file, "\tCONTROL_TYPE\t%.*s\r\n", t(r.controlType), r.controlType) &&
             WriteLine(file, "\tINIT_MOTION\t%.*s\r\n", t(r.initMotion), r.initMotion) &&
             WriteLine(file, "\tGROUP_ID\t%d\r\n", int(r.groupId)) &&
             WriteLine(file, "\tFIGHTER_CLASS\t%d\r\n", int(r.fighterClass)) &&
             WriteLine(file, "\tENEMY_VOICE\t%d\r\n", int(r.enemyVoice)) &&
             WriteLine(file, "\tENEMY_ARMS\t%.*s\r\n", int(strnlen(r.arms, kEnemyTextArmsChars)), r.arms) &&
             WriteLine(file, "\tEXP\t%d\r\n", int(r.exp)) && WriteLine(file, "\tNEAR_ATTACK\t%d\r\n", int(r.nearAttack)) &&
             WriteLine(file, "\tFAR_ATTACK\t%d\r\n", int(r.farAttack)) &&
             WriteLine(file, "\tDEFENSE\t%d\r\n", int(r.defense)) && WriteLine(file, "\tSWAY\t%d\r\n", int(r.sway)) &&
             WriteLine(file, "\tCONCURRENT\t%d\r\n", int(r.concurrent)) &&
             WriteLine(file, "\tENCIRCLE\t%d\r\n", int(r.encircle)) &&
             WriteLine(file, "\tDIFFICULTY\t%d\r\n", int(r.difficulty)) &&
             WriteLine(file, "\tUNIQUE_ID\t%d\r\n", r.uniqueId) &&
             WriteLine(file, "\tCAMERA_KIND\t%d\r\n", int(r.cameraKind)) &&
             WriteLine(file, "\tWAKIZASHI_OFF\t%d\r\n", int(r.wakizashiOff)) &&
             WriteLine(file, "\tSTATUS_FLAG\t%x\r\n", r.statusFlag) &&
             WriteLine(file, "\tBOSS_NEAR_ATTACK\t%d\r\n", int(r.bossNearAttack)) &&
             WriteLine(file, "\tBOSS_FAR_ATTACK\t%d\r\n", int(r.bossFarAttack)) &&
             WriteLine(file, "\tBOSS_DEFENSE\t%d\r\n", int(r.bossDefense)) &&
             WriteLine(file, "\tBOSS_SWAY\t%d\r\n", int(r.bossSway)) && WriteLine(file, "}\r\n");
    }
    // The file is closed even after a failed write, and a failing close also makes the result 0.
    // What was already written stays on disk.
    const bool closed = vqd::file_close(file) == 0;
    return ok && closed ? 1 : 0;
}
