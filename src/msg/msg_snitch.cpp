/*
 * Turns a big-endian gossip table into host-order structures inside its own file buffer, then
 * picks random lines from it during a conversation. Loading clears the player's table pointer and
 * starts a loader, whose completion checks and converts the buffer and binds it to the player;
 * drawing works on the table bound there. Checking has to pass before conversion starts, because
 * conversion follows counts and offsets without testing them again. A buffer can be converted
 * once: a second pass would read host-order values as big-endian.
 */
#include "src/msg/msg_snitch.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/wanderer/random15.h"

namespace {
namespace msg_snitch {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void Swap32(uint8_t* p) {
    const uint32_t v = Be32(p);
    std::memcpy(p, &v, 4);
}
void Swap16(uint8_t* p) {
    const uint16_t v = uint16_t(p[0] << 8 | p[1]);
    std::memcpy(p, &v, 2);
}
// Turns an offset counted from the table's start into one counted from the field itself, the form
// the structures' accessors take. A field at byte 4 holding 8 becomes 4. Zero means "absent" and
// stays zero.
void Relocate(uint8_t* base, uint8_t* field) {
    const int32_t v = int32_t(Be32(field));
    const int32_t rel = v != 0 ? int32_t(int64_t(v) - (field - base)) : 0;
    std::memcpy(field, &rel, 4);
}

bool Fail(const char* what) {
    vqd::debug_print("snitch table: bad %s; table refused\n", what);
    return false;
}

// Marks n bytes at `at` as one record's; false when they leave the file or meet another record.
bool Claim(std::vector<uint8_t>& claimed, uint64_t at, uint64_t n) {
    // Testing `at` against the size first keeps the subtraction from wrapping. A refusal further
    // down can leave bytes marked, which does no harm since the whole table is then refused.
    if (at % 4 != 0 || at > claimed.size() || n > claimed.size() - at) return false;
    // Records may not overlap, since conversion rewrites them in place and would swap a shared
    // byte twice.
    for (uint64_t i = at; i < at + n; ++i) {
        if (claimed[i] != 0) return false;
        claimed[i] = 1;
    }
    return true;
}

bool Check(const uint8_t* b, size_t size) {
    std::vector<uint8_t> claimed(size, 0);
    if (size < 8 || !Claim(claimed, 0, 8)) return Fail("header");
    const uint32_t rows = Be32(b), rowAt = Be32(b + 4);
    // The product is 64-bit: 0x20000000 rows of 8 bytes would wrap to 0 in 32 bits and pass as an
    // empty claim.
    if (rows != 0 && (rowAt == 0 || !Claim(claimed, rowAt, uint64_t(rows) * 8))) return Fail("row table");
    std::vector<uint32_t> images;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* row = b + rowAt + 8 * r;
        const uint32_t count = Be32(row), entryAt = Be32(row + 4);
        if (count == 0) continue;
        if (entryAt == 0 || !Claim(claimed, entryAt, uint64_t(count) * 16)) return Fail("entries");
        for (uint32_t e = 0; e < count; ++e) {
            const uint8_t* entry = b + entryAt + 16 * e;
            const uint32_t text = Be32(entry + 8), image = Be32(entry + 12);
            // The terminator must lie inside the file, so later string reads stop there. Texts are
            // not claimed because their bytes are not swapped, so entries may share one.
            if (text != 0 && (text >= size || std::memchr(b + text, 0, size - text) == nullptr)) return Fail("text");
            if (image == 0) continue;
            bool seen = false;
            for (uint32_t i : images) seen = seen || i == image;
            if (seen) continue;  // two entries may share one image
            if (image % 4 != 0 || !CheckEmbeddedMsgImage(b, size, image, claimed)) return Fail("embedded script");
            images.push_back(image);
        }
    }
    return true;
}

// Every count and offset is read with Be32 before its field is overwritten; the loops need the
// file's values, which the fields no longer hold afterwards.
void Convert(uint8_t* b) {
    const uint32_t rows = Be32(b), rowAt = Be32(b + 4);
    Swap32(b);
    Relocate(b, b + 4);
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* row = b + rowAt + 8 * r;
        const uint32_t count = Be32(row), entryAt = Be32(row + 4);
        Swap32(row);
        Relocate(b, row + 4);
        for (uint32_t e = 0; e < count; ++e) {
            uint8_t* entry = b + entryAt + 16 * e;
            const uint32_t image = Be32(entry + 12);
            Swap32(entry);
            Swap16(entry + 4);
            Swap16(entry + 6);
            Relocate(b, entry + 8);
            Relocate(b, entry + 12);
            if (image != 0) ConvertCheckedMsgImage(b + image);
        }
    }
}

}  // namespace msg_snitch
}  // namespace

bool ConvertSnitchTable(void* data, size_t size) {
    if (data == nullptr) return false;
    auto* b = static_cast<uint8_t*>(data);
    if (!msg_snitch::Check(b, size)) return false;
    msg_snitch::Convert(b);
    return true;
}

CFileMsgSnitch::CFileMsgSnitch(const char* pathArg, CMsgPlay* ownerArg)
    : CFileBase(pathArg, vqd::eHEAP_CATEGORY_MSG, 0, 0), owner(ownerArg) {}

void CFileMsgSnitch::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    if (!ConvertSnitchTable(buffer, size)) {
        // The player that waits for the table goes on without it.
        result = 0;
        return;
    }
    // The table goes to the player that asked for it, which need not be the current one.
    if (owner != nullptr) owner->snitchTable = buffer;
}

void LoadSnitchTable(CMsgPlay* player, int32_t row) {
    if (player == nullptr) return;
    player->snitchRow = row;
    char path[512];
    std::snprintf(path, sizeof path, "data/wdr%s/snitch.bin", GetLanguageSuffix());
    delete player->snitchLoader;
    // Until OnLoaded binds a new table, or if the allocation below fails, DrawSnitchLine sees null
    // here and reports no line. The row number is stored unchecked and tested against the table at
    // draw time.
    player->snitchTable = nullptr;
    player->snitchLoader = new (std::nothrow) CFileMsgSnitch(path, player);
}

const char* DrawSnitchLine(CMsgPlay* player) {
    CCCC* c = GetMsgConversation();
    const auto* table = player != nullptr ? static_cast<const SSnitchTable*>(player->snitchTable) : nullptr;
    // The negative test comes before the cast, which would turn -1 into a huge row number.
    if (table == nullptr || player->snitchRow < 0 || uint32_t(player->snitchRow) >= table->rowCount || c == nullptr)
        return nullptr;
    const SSnitchRow* row = table->Row(uint32_t(player->snitchRow));
    const SSnitchEntry* entries = row != nullptr ? row->Entries() : nullptr;
    if (entries == nullptr) return nullptr;
    int32_t candidates[kSnitchCandidateLimit];
    int32_t count = 0;
    // Collects the indices of the entries that may be told now; once the candidate array is full,
    // later entries of the row are not considered.
    for (uint32_t j = 0; j < row->entryCount && count < kSnitchCandidateLimit; ++j) {
        const SSnitchEntry& e = entries[j];
        const SMsgHeader* image = e.Image();
        if (image == nullptr) continue;
        uint8_t talks[4];
        c->ChooseTalks(image, talks);
        // 255 in all four slots means no talk of the script was chosen, so the entry drops out.
        if (talks[0] == 255 && talks[1] == 255 && talks[2] == 255 && talks[3] == 255) continue;
        // The first message's masks take precedence; the image header's serve when there is no
        // message 0.
        const SMsgEntry* first = image->Message(0);
        const uint8_t time = first != nullptr ? first->TimeMask() : image->TimeMask();
        const uint8_t weather = first != nullptr ? first->WeatherMask() : image->WeatherMask();
        const uint8_t mode = first != nullptr ? first->ModeMask() : image->ModeMask();
        // Each mask must share a bit with the current one: 6 against 4 passes, 6 against 1 does
        // not, and a zero mask rules the entry out.
        if ((time & c->timeMask) == 0 || (weather & c->weatherMask) == 0 || (mode & c->modeMask) == 0) continue;
        if (CScenarioState::TestFlag(e.group, e.bit, 0) == 0) continue;
        candidates[count++] = int32_t(j);
    }
    if (count == 0) return nullptr;
    // The low three bits of the random number are dropped before the remainder: 100 becomes 12,
    // which with 5 candidates picks index 2 of the list.
    const int32_t pick = candidates[(Random15() >> 3) % count];
    const char* text = entries[pick].Text();
    // The parameter text is cut to its buffer size, while the caller gets the full text inside the
    // table's buffer. A chosen entry without text yields an empty string, because null is reserved
    // for "no line applies".
    std::snprintf(c->paramTexts[0], CCCC::kParamTextBytes, "%s", text != nullptr ? text : "");
    return text != nullptr ? text : "";
}
