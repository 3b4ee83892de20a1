/*
 * Decodes recorded throws into ball and pin tracks and picks matching first and second balls for
 * replay. Members of a pack are parsed as they are registered, sorted by kind and standing pin
 * count once the pack is complete, and then drawn at random in pairs. Parsing copies what it
 * needs, so the source bytes can be freed afterwards. Offsets and counts come from the data and
 * are tested against its size before they are followed. A capture that fails to parse keeps its
 * slot but is marked invalid and left out of the index.
 */
#include "src/minigame/07Bowling/bowling_capture_file.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "engine/system/debug_output.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/mission/mt_random.h"
#include "src/util/math_helper.h"

namespace mng_bowling {

namespace {

// A view of a capture's bytes in its stored byte order; every read is checked against the size.
class CaptureBytes {
public:
    CaptureBytes(const uint8_t* data, size_t size, bool bigEndian) : m_data(data), m_size(size), m_big(bigEndian) {}
    // Compares with the space left instead of adding, so a huge offset or length cannot wrap
    // round. With size 100 and offset 96, 4 bytes fit and 8 do not.
    bool Fits(uint64_t offset, uint64_t bytes) const { return offset <= m_size && bytes <= m_size - offset; }
    // Does no range test itself; the callers ask Fits first.
    uint32_t Word(uint64_t offset) const {
        const uint8_t* p = m_data + offset;
        if (m_big) return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
    }
    void Words(uint64_t offset, uint32_t* out, uint32_t n) const {
        for (uint32_t i = 0; i < n; ++i) out[i] = Word(offset + 4u * i);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    bool m_big;
};

bool ReadTrack(const CaptureBytes& bytes, uint64_t at, CCaptureTrack* track) {
    if (!bytes.Fits(at, kCaptureTrackBytes)) return false;
    bytes.Words(at, track->words, 4);
    const uint64_t m = track->SampleCount();
    // An empty track is refused, which also makes the m - 1 below valid.
    if (m == 0 || !bytes.Fits(at + kCaptureTrackBytes, m * sizeof(CCaptureSample))) return false;
    track->samples = new (std::nothrow) CCaptureSample[m];
    if (track->samples == nullptr) return false;
    for (uint64_t i = 0; i < m; ++i) {
        uint32_t w[16];
        bytes.Words(at + kCaptureTrackBytes + i * sizeof(CCaptureSample), w, 16);
        // Words are put in host order first and then copied as bits, so integer and float fields
        // are treated alike. The copy is 64 bytes, so CCaptureSample must stay 16 words in file
        // order.
        std::memcpy(&track->samples[i], w, sizeof w);
    }
    track->lastFrame = track->samples[m - 1].frame;
    return true;
}

// A pin section holds its tracks' offsets (from the section start) behind its header; a ball section
// its single track right behind the header.
bool ReadSection(const CaptureBytes& bytes, uint64_t at, bool pins, CCaptureSection* section) {
    if (!bytes.Fits(at, kCaptureSectionBytes)) return false;
    bytes.Words(at, section->words, 4);
    const uint32_t n = section->TrackCount();
    // A pin section may be empty, as with no recorded pin movement, but a ball section needs a
    // track.
    if (pins ? n > kCaptureMaxPinTracks : n == 0) return false;
    if (pins && !bytes.Fits(at + kCaptureSectionBytes, uint64_t(n) * 4u)) return false;
    // Every ball track's head lies behind the section head: a count the data cannot hold is refused
    // before anything is allocated for it.
    if (!pins && !bytes.Fits(at + kCaptureSectionBytes, uint64_t(n) * kCaptureTrackBytes)) return false;
    if (n == 0) return true;
    section->tracks = new (std::nothrow) CCaptureTrack[n];
    if (section->tracks == nullptr) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t trackAt =
            pins ? at + bytes.Word(at + kCaptureSectionBytes + 4u * i) : at + uint64_t(kCaptureTrackBytes) * (i + 1u);
        if (!ReadTrack(bytes, trackAt, &section->tracks[i])) return false;
        if (pins && section->tracks[i].Id() >= kCaptureMaxPinTracks) return false;
    }
    return true;
}

}  // namespace

// Reads in host order, which holds for the words ReadCaptureThrow has converted, offsets 16 to 40.
// An offset past the header gives 0.
uint32_t CCaptureThrowData::HeaderWord(uint32_t offset) const {
    uint32_t v = 0;
    if (offset + 4u <= kCaptureHeaderBytes) std::memcpy(&v, header + offset, 4);
    return v;
}

void CCaptureThrowData::ReleaseSections() {
    delete ballSection;
    delete pinSection;
    // Nulling the pointers lets this be called again without a second delete.
    ballSection = pinSection = nullptr;
}

bool ReadCaptureThrow(const uint8_t* data, size_t size, CCaptureThrowData* out) {
    // Old contents go first, so a failed read cannot leave an earlier throw looking valid and the
    // object can be filled again.
    out->ReleaseSections();
    out->valid = 0;
    if (data == nullptr || size < kCaptureHeaderBytes) return false;
    // Byte 5 of the header tells the byte order: non-zero means big-endian. The size test above
    // covers this access.
    const CaptureBytes bytes(data, size, data[5] != 0);
    std::memcpy(out->header, data, kCaptureHeaderBytes);
    // The header was copied as it stands; these seven words are rewritten in host order because
    // HeaderWord reads them that way. Words 36 and 40 are the offsets of the ball and pin sections
    // from the start of the data.
    for (uint32_t off = 16; off < 44; off += 4) {
        const uint32_t w = bytes.Word(off);
        std::memcpy(out->header + off, &w, 4);
    }
    out->ballSection = new (std::nothrow) CCaptureSection;
    out->pinSection = new (std::nothrow) CCaptureSection;
    const bool ok = out->ballSection != nullptr && out->pinSection != nullptr &&
                    ReadSection(bytes, out->HeaderWord(36), false, out->ballSection) &&
                    ReadSection(bytes, out->HeaderWord(40), true, out->pinSection);
    if (!ok) {
        // Either section may be half filled at this point, so both are dropped together.
        out->ReleaseSections();
        return false;
    }
    out->valid = 1;
    return true;
}

void NameCaptureThrow(CCaptureThrowData* capture, const char* memberPath) {
    char stem[vqd::kPathChars] = {};
    vqd::path_get_part(stem, vqd::kPathChars, memberPath != nullptr ? memberPath : "", vqd::kPathBaseName);
    std::memset(capture->name, 0, sizeof capture->name);
    std::snprintf(capture->name, sizeof capture->name, "%.*s", int(sizeof capture->name) - 1, stem);
    // The test runs on the shortened name, so a marker cut off by the field's size is not seen. A
    // name with both markers counts as a first ball.
    if (std::strstr(capture->name, "fst") != nullptr) {
        capture->kind = kCaptureFirstBall;
    } else if (std::strstr(capture->name, "sec") != nullptr) {
        capture->kind = kCaptureSecondBall;
    } else {
        capture->kind = kCaptureNeither;
    }
}

// ---- the pack

namespace {

// The pack is mounted under its path without the extension.
std::string MountNameOf(const char* path) {
    char out[vqd::kPathChars] = {};
    vqd::path_get_part(out, vqd::kPathChars, path != nullptr ? path : "", vqd::kPathNoExtension);
    return out;
}

// The captures live as long as the alley: they and their sections are taken from the instance category.
CCaptureThrowData* NewCaptures(uint32_t n) {
    // The scope object puts the earlier heap category back on return, after the allocation.
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    return new CCaptureThrowData[n];
}

bool ReadCaptureThrowAsInstance(const uint8_t* data, size_t size, CCaptureThrowData* out) {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    return ReadCaptureThrow(data, size, out);
}

}  // namespace

CCaptureThrowActionArchive::CCaptureThrowActionArchive(const char* path)
    : CFileArchive(path, vqd::eHEAP_CATEGORY_TEMP, MountNameOf(path).c_str(), kFileLoadAllocFlagged, 0, false, true),
      captures(NewCaptures(kCaptures)) {}

CCaptureThrowActionArchive::~CCaptureThrowActionArchive() { delete[] captures; }

void CCaptureThrowActionArchive::RegisterMembers(const char* memberPath) {
    if (memberPath == nullptr) return;
    uint32_t got = 0;
    void* data = ReadMember(memberPath, vqd::eHEAP_CATEGORY_EFFECT, &got);
    // Called even when the read gave nothing: the member then takes its slot and is refused as
    // null data.
    TakeMember(memberPath, static_cast<const uint8_t*>(data), got);
    vqd::heap_free(data);
}

void CCaptureThrowActionArchive::TakeMember(const char* memberPath, const uint8_t* data, size_t size) {
    if (memberPath == nullptr) return;
    if (count >= kCaptures) {
        vqd::debug_printf_raw("bowling: capture \"%s\" ignored: the pack holds more than %u captures\n", memberPath,
                              kCaptures);
        return;
    }
    // Counted before parsing, so a refused capture still helps the pack reach the number IsReady
    // asks for; valid stays 0 and BuildIndex passes it over.
    CCaptureThrowData& capture = captures[count++];
    NameCaptureThrow(&capture, memberPath);
    if (!ReadCaptureThrowAsInstance(data, size, &capture))
        vqd::debug_printf_raw("bowling: capture \"%s\" refused: its sections do not fit its %u bytes\n", memberPath,
                              uint32_t(size));
}

// ---- the file manager

int32_t CCaptureThrowActionFileManager::Load(const char* path) {
    Adopt(new CCaptureThrowActionArchive(path));
    return 1;
}

// Takes ownership of the pack; Release deletes it together with the pair and the index.
void CCaptureThrowActionFileManager::Adopt(CCaptureThrowActionArchive* pack) {
    Release();
    archive = pack;
    pair = new CCaptureThrowPair;
    index = new Index;
}

bool CCaptureThrowActionFileManager::IsReady() {
    if (archive == nullptr || !archive->IsLoaded() || archive->count != CCaptureThrowActionArchive::kCaptures)
        return false;
    // The index is built by the first call that finds the pack complete, so IsReady has to be
    // polled before pairs are chosen.
    if (index != nullptr && index->built == 0) BuildIndex();
    return true;
}

// Returns false only while the load is still running. A pack that ended short lets the scene go
// on, with one message and no index.
bool CCaptureThrowActionFileManager::AllowsScene() {
    if (IsReady()) return true;
    if (!HasLoadEnded()) return false;
    if (incompleteReported == 0) {
        incompleteReported = 1;
        vqd::debug_print("bowling: the throw capture pack holds %u of %u captures; the neighbour lanes stay idle\n",
                         archive != nullptr ? archive->count : 0u, CCaptureThrowActionArchive::kCaptures);
    }
    return true;
}

void CCaptureThrowActionFileManager::BuildIndex() {
    index->built = 1;
    for (uint32_t i = 0; i < archive->count; ++i) {
        const CCaptureThrowData& c = archive->captures[i];
        if (c.valid == 0 || c.kind == kCaptureNeither) continue;
        const uint32_t g = CountPins(c.StartMask());
        if (g == 0) continue;  // a capture from no standing pin is never thrown
        // Groups are stored from 0 for one pin, so a start mask with three bits set goes to
        // element 2. Captures beyond a group's capacity are left out.
        Group& group = (c.kind == kCaptureFirstBall ? index->firstBall : index->secondBall)[g - 1];
        if (group.count < kGroupCapacity) group.numbers[group.count++] = i;
    }
}

// Here g is the pin count, from 1, and k counts from 0; anything out of range gives null.
CCaptureThrowData* CCaptureThrowActionFileManager::Entry(const Group* groups, uint32_t g, uint32_t k) {
    if (index == nullptr || g < 1 || g > kGroups || k >= groups[g - 1].count) return nullptr;
    return GetCapture(groups[g - 1].numbers[k]);
}

CCaptureThrowData* CCaptureThrowActionFileManager::FirstBallEntry(uint32_t g, uint32_t k) {
    return index != nullptr ? Entry(index->firstBall, g, k) : nullptr;
}

CCaptureThrowData* CCaptureThrowActionFileManager::SecondBallEntry(uint32_t g, uint32_t k) {
    return index != nullptr ? Entry(index->secondBall, g, k) : nullptr;
}

// The result belongs to the manager and is overwritten by the next call. A first ball that leaves
// no pins sets oneBall; if no second ball matches, second stays null and oneBall stays 0.
CCaptureThrowPair* CCaptureThrowActionFileManager::ChooseThrowPair(CMtRandom& random) {
    if (pair == nullptr || index == nullptr) return nullptr;
    *pair = CCaptureThrowPair{};
    candidateCount = 0;
    const Group& full = index->firstBall[kGroups - 1];
    if (full.count == 0) return pair;  // no full-rack first ball: nothing to throw
    pair->first = GetCapture(full.numbers[random.Next() % full.count]);
    if (pair->first == nullptr) return pair;
    const uint32_t left = pair->first->EndMask() & 0x3FFu;
    const uint32_t c = CountPins(left);
    if (c == 0) {
        pair->oneBall = 1;
        return pair;
    }
    const Group& seconds = index->secondBall[c - 1];
    for (uint32_t k = 0; k < seconds.count && candidateCount < kGroupCapacity; ++k) {
        const CCaptureThrowData* s = GetCapture(seconds.numbers[k]);
        // The same number of pins is not enough; the same pins must stand. An end mask of 0x201
        // looks in the two-pin group and keeps captures that start from 0x201.
        if (s != nullptr && s->StartMask() == pair->first->EndMask()) candidates[candidateCount++] = seconds.numbers[k];
    }
    // The count is tested before the modulo, and a random number is drawn only when there is a
    // choice to make.
    if (candidateCount > 0) pair->second = GetCapture(candidates[random.Next() % candidateCount]);
    return pair;
}

void CCaptureThrowActionFileManager::Release() {
    delete archive;
    delete pair;
    delete index;
    archive = nullptr;
    pair = nullptr;
    index = nullptr;
    candidateCount = 0;
    incompleteReported = 0;
}

// ---- a single capture file

CBowlingCaptureFile::CBowlingCaptureFile(const char* path) : CFileBase(path, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAlloc, 0) {}

void CBowlingCaptureFile::OnLoaded(uint32_t size, int32_t loadResult, uint32_t) {
    // A failed load leaves the capture as it was; a refused one ends with valid at 0.
    if (loadResult != 1 || buffer == nullptr) return;
    if (!ReadCaptureThrowAsInstance(static_cast<const uint8_t*>(buffer), size, &capture))
        vqd::debug_printf_raw("bowling: capture \"%s\" refused: its sections do not fit its %u bytes\n", path, size);
}

}  // namespace mng_bowling
