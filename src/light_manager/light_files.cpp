// The light files a stage area hands over: directional and scattering files kept in lists for later
// switches, capsule files applied at once, point-light banks with the light animations of their animated
// lights; and the switches between the banks and scattering files that were handed over.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "platform/os/message_box.h"
#include "src/action/action_manager.h"
#include "src/effect/light_anim_data.h"
#include "src/file/file_base.h"
#include "src/light_manager/light_manager.h"
#include "src/light_text/light_text.h"
#include "src/stage/light_animation.h"
#include "src/stage/stage_action.h"

namespace {
namespace light_files_detail {

constexpr char kLockedText[] = "ファイル番号9999番が固まっています。削除しましょう。";
constexpr char kLockedTitle[] = "不正なライトファイル番号";
constexpr char kAnimFolder[] = "data/light_anim/";
constexpr int32_t kStageActionId = 7;
constexpr int32_t kLightHeapCategory = 2;

// Called for each file that was read, before its number is compared with the requested one, so the
// box also appears for a file that is only listed. It is a notice only: loading carries on
// afterwards exactly as it would for another number.
void ShowLockedMessage(int32_t fileNo) {
    if (fileNo == kLockedLightFileNo) plat::os::message_box(kLockedText, kLockedTitle, plat::os::kMbOk | plat::os::kMbIconError);
}

// The returned block is raw memory, or null when the heap has no room, so callers test it and
// construct a node in it with placement new. Push and pop must stay paired, otherwise later
// allocations would be booked under the light category.
void* AllocLight(size_t size) {
    vqd::heap_push_category(kLightHeapCategory, 0);
    void* block = vqd::heap_alloc_tagged(size, __FILE__, __LINE__);
    vqd::heap_pop_category();
    return block;
}

// Reads a big-endian word byte by byte, so p needs no alignment and the result does not depend on
// the host's byte order: 00 00 00 0C gives 12. The casts come before the shifts because a plain
// int shifted left by 24 could run into its sign bit.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

float BeFloat(const uint8_t* p) {
    const uint32_t bits = Be32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The bytes are copied rather than shifted together, so red is at the lowest address in memory on
// any host. The numeric value of the word therefore depends on byte order, while its memory layout
// does not.
uint32_t PackColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

uint32_t ColourOf(const SLightData& r) { return PackColour(r.red, r.green, r.blue, r.alpha); }
uint32_t AmbientOf(const SLightData& r) { return PackColour(r.ambientRed, r.ambientGreen, r.ambientBlue, r.ambientAlpha); }

// Raises values below the limit and passes others through: AtLeast(0.002, 0.01) gives 0.01,
// AtLeast(0.3, 0.01) gives 0.3. A NaN fails the comparison and is returned unchanged.
float AtLeast(float v, float floor) { return v < floor ? floor : v; }

// The header of a point-light bank, checked against the data it came with.
struct BankHeader {
    int32_t number;
    uint32_t count;
    uint32_t version;
    uint32_t recordSize;
};

// Only guarantees that the header itself can be read. Whether the version is accepted and the
// records fit in the data is decided by LoadPointLightBank before the bank is listed.
bool ReadBankHeader(const uint8_t* data, uint32_t size, BankHeader* out) {
    if (data == nullptr || size < kBankHeaderSize) return false;
    out->number = int32_t(Be32(data + 0));
    out->count = Be32(data + 4);
    out->version = Be32(data + 8);
    out->recordSize = Be32(data + 12);
    return true;
}

// A 32-bit word of the light-animation data, or 0 where the data does not reach.
uint32_t AnimWord(const uint8_t* data, uint32_t size, uint32_t offset) {
    // The sum is made in 64 bits so that an offset close to the 32-bit limit cannot wrap round and
    // pass the test. Unlike Be32, the word is then taken in host order, so this is for data that
    // PrepareLightAnimData has already gone through.
    if (data == nullptr || uint64_t(offset) + 4 > size) return 0;
    uint32_t v;
    std::memcpy(&v, data + offset, 4);
    return v;
}

}  // namespace light_files_detail
}  // namespace

// ---- reading directional and scattering files into their lists

SLightFileNode* CActLightManager::ReadLightFileNode(const void* data, uint32_t size, SLightFileNode** list,
                                                   uint32_t* version) {
    using namespace light_files_detail;
    // The reader lives on the heap only for the length of this call. What is to be kept is copied
    // into a node, and the reader is deleted at the single exit below, whether or not a node came
    // out of it.
    CLightText* reader = nullptr;
    {
        vqd::heap_push_category(1, 0);
        reader = new (std::nothrow) CLightText;
        vqd::heap_pop_category();
    }
    if (reader == nullptr) return nullptr;
    SLightFileNode* node = nullptr;
    // A reader that reports success but has a record count without records is treated as
    // unreadable too, since the copy below would read through a null pointer. The node stays null
    // and the list is left as it was.
    if (reader->Read(data, size) != 1 || (reader->count != 0 && reader->records == nullptr)) {
        vqd::debug_print("light manager: a light file could not be read and is not kept\n");
    } else if (void* block = AllocLight(sizeof(SLightFileNode))) {
        node = new (block) SLightFileNode{};
        node->count = reader->count;
        node->fileNo = reader->fileNo;
        // A file without records is still listed, with a null records pointer. Code that walks the
        // lists must check count before it touches records.
        if (reader->count != 0) {
            node->records = static_cast<SLightData*>(AllocLight(sizeof(SLightData) * reader->count));
            if (node->records == nullptr) {
                vqd::debug_print("light manager: no room for the %u records of light file %d\n", reader->count,
                                 reader->fileNo);
                // The node is not linked into the list yet, so freeing it here leaves nothing
                // pointing at it.
                vqd::heap_free(node);
                node = nullptr;
            } else {
                std::memcpy(node->records, reader->records, sizeof(SLightData) * reader->count);
            }
        }
    }
    if (node != nullptr) {
        *version = reader->version;
        // An area that streams in again hands over the same files again: a file already listed with the
        // same records is not listed twice (it would be applied twice by every switch and never freed
        // before the stage goes).
        SLightFileNode** tail = list;
        // tail points at the link itself, not at a node. If the loop runs to the end, *tail is the
        // empty link where the new node belongs; if it breaks on a duplicate, *tail is the old
        // node and nothing is appended.
        for (; *tail != nullptr; tail = &(*tail)->next) {
            SLightFileNode* old = *tail;
            if (old->fileNo != node->fileNo || old->count != node->count) continue;
            // The records are compared byte for byte. A file with the same number but different
            // contents is not a duplicate and becomes a second entry behind the first.
            if (node->count != 0 && std::memcmp(old->records, node->records, sizeof(SLightData) * node->count) != 0)
                continue;
            vqd::heap_free(node->records);
            vqd::heap_free(node);
            // The caller gets the entry that was already listed, so the pointer it receives is
            // always one the list owns, and it must not free it.
            node = old;
            break;
        }
        if (*tail == nullptr) *tail = node;
    }
    delete reader;
    return node;
}

void CActLightManager::LoadDirLightFile(const void* data, uint32_t size, const char* /*name*/) {
    uint32_t version = 0;
    const SLightFileNode* node = ReadLightFileNode(data, size, &dirFiles, &version);
    // Null means the file could not be read or stored. Otherwise the file stays in dirFiles
    // whether or not it is applied now.
    if (node == nullptr) return;
    light_files_detail::ShowLockedMessage(node->fileNo);
    ApplyDirFileAtLoad(node->records, node->count, node->fileNo, version);
}

void CActLightManager::ApplyDirFileAtLoad(const SLightData* r, uint32_t count, int32_t fileNo, uint32_t version) {
    using namespace light_files_detail;
    // One requested number selects two files: the file with that very number fills light set 0,
    // and the file numbered kStageFileOffset higher fills light set 1. The sum is made in 64 bits
    // so that a large requested number cannot overflow. Other files are left for later switches.
    const bool chara = fileNo == requestedFileNo;
    const bool stage = int64_t(fileNo) == int64_t(requestedFileNo) + kStageFileOffset;
    if (!chara && !stage) return;
    // The records are read by position: the direct, ambient and hemisphere records must all be there.
    if (count < kDirFileRecords) {
        vqd::debug_print("light manager: directional light file %d holds %u records, %u needed\n", fileNo, count,
                         kDirFileRecords);
        return;
    }
    // Record 0 supplies both lights of the set: the first from pos, the plain colour and
    // intensity, the second from pos1, the ambient colour and intensity2. Record 1 gives the
    // ambient colour and record 2 the hemisphere colours.
    if (chara) {
        charaFileNo = fileNo;
        SetDirLightDir(0, 0, r[0].pos);
        SetDirLightColor(0, 0, ColourOf(r[0]));
        SetDirLightIntensity(0, 0, r[0].intensity);
        SetDirLightDir(0, 1, r[0].pos1);
        SetDirLightColor(0, 1, AmbientOf(r[0]));
        SetDirLightIntensity(0, 1, r[0].intensity2);
        SetAmbientColor(0, AmbientOf(r[1]));
        albedo[0] = r[0].albedo;
        SetShadowDensity(0, r[0].shadowDeep);
        SetHemisphereColours(ColourOf(r[2]), AmbientOf(r[2]));
        hemisphereLevel = uint8_t(r[2].ambientMax & 0xFF);
        // Files that name no version, or one this build does not know, count as newer than 1.14.
        if (version > 14) SetShadowParamC(r[2].shadowDeep);
        boundDirSet[0] = 3;
        return;
    }
    // The offset is taken off again, so stageFileNo holds the number in the same range as
    // charaFileNo and the two can be compared directly.
    stageFileNo = fileNo - kStageFileOffset;
    SetDirLightDir(1, 0, r[0].pos);
    SetDirLightColor(1, 0, ColourOf(r[0]));
    SetDirLightIntensity(1, 0, r[0].intensity);
    SetDirLightIntensity(1, 1, r[0].intensity2);
    SetDirLightDir(1, 1, r[0].pos1);
    SetDirLightColor(1, 1, AmbientOf(r[0]));
    SetAmbientColor(1, AmbientOf(r[1]));
    albedo[1] = r[0].albedo;
    SetShadowDensity(1, r[0].shadowDeep);
    // Shadows normally follow the first light of record 0. A spotFlag of 1 in record 1 gives them
    // a direction of their own, taken from that record's pos. shadowDirTo receives the same vector
    // that is set, so both agree after a load.
    const float* d = r[1].spotFlag == 1 ? r[1].pos : r[0].pos;
    std::memcpy(shadowDirTo, d, sizeof shadowDirTo);
    SetShadowDirection(d);
    SetShadowParamA(r[0].rayleighDecrease);
    SetShadowParamB(r[0].mieDecrease);
    stageShadowAlbedo = r[0].albedo;
    boundDirSet[0] = 3;
}

void CActLightManager::LoadScatterFile(const void* data, uint32_t size, const char* /*name*/) {
    uint32_t version = 0;
    const SLightFileNode* node = ReadLightFileNode(data, size, &scatterFiles, &version);
    if (node == nullptr) return;
    light_files_detail::ShowLockedMessage(node->fileNo);
    // A file with another number has been listed by now and can be reached later through
    // SwitchScatterFile.
    if (node->fileNo != requestedFileNo) return;
    // ApplyScatterFileAtLoad reads records by position without knowing the count, so the check has
    // to come first. A file that is too short also leaves scatterFileNo at its former value.
    if (node->count < kScatterFileRecords) {
        vqd::debug_print("light manager: scattering file %d holds %u records, %u needed\n", node->fileNo,
                         node->count, kScatterFileRecords);
        return;
    }
    scatterFileNo = node->fileNo;
    ApplyScatterFileAtLoad(node->records);
}

void CActLightManager::ApplyScatterFileAtLoad(const SLightData* r) {
    using light_files_detail::AtLeast;
    // The enable field of record 0 chooses the mode: 1 is scattering, 2 is fog, anything else
    // turns the state to mode 0. In fog mode intensity and rayleighDecrease are reused as the
    // start and end distances. Record 1 is used by scattering only, as the target values and
    // timing of its animation.
    if (r[0].enable == 1) {
        SetScatterColour(light_files_detail::ColourOf(r[0]));
        SetScatterIntensity(AtLeast(r[0].intensity, 0.01f));
        SetScatterRayleigh(AtLeast(r[0].rayleighDecrease, 0.01f));
        SetScatterMie(AtLeast(r[0].mieDecrease, 0.01f));
        SetScatterG(AtLeast(r[0].hg, 0.0f));
        SetLightStateMode(1);
        scatterTarget.intensity = AtLeast(r[1].intensity, 0.01f);
        scatterTarget.rayleigh = AtLeast(r[1].rayleighDecrease, 0.01f);
        scatterTarget.mie = AtLeast(r[1].mieDecrease, 0.1f);
        scatterTarget.g = AtLeast(r[1].hg, 0.01f);
        // The record's ambientMax serves as the animation length and its flag as the second limit.
        // Counter and step are reset with them, so the animation starts from the beginning instead
        // of carrying on from where an earlier file had got to.
        scatterAnim.duration = scatterAnim.limit = r[1].ambientMax;
        scatterAnim.secondLimit = r[1].flag;
        scatterAnim.counter = 0;
        scatterAnim.step = 1;
        SetScatterAnimEnabled(int32_t(r[1].enable));
    } else if (r[0].enable == 2) {
        SetLightStateMode(2);
        SetFogColour(light_files_detail::ColourOf(r[0]));
        SetFogStart(r[0].intensity);
        SetFogEnd(r[0].rayleighDecrease);
    } else {
        SetLightStateMode(0);
    }
}

void CActLightManager::SwitchScatterFile(int32_t number) {
    using light_files_detail::ColourOf;
    // Asking for the number already in force does nothing, so a running scattering animation is
    // not restarted by a repeated request.
    if (number == kLightSwitchUnchanged || number == scatterFileNo || scatterFiles == nullptr) return;
    for (const SLightFileNode* node = scatterFiles; node != nullptr; node = node->next) {
        // The walk goes on after a match. If two different files carry the number, both are
        // applied in list order and the one handed over last stands.
        if (node->fileNo != number) continue;
        if (node->count < kScatterFileRecords) {
            vqd::debug_print("light manager: scattering file %d holds %u records, %u needed\n", number, node->count,
                             kScatterFileRecords);
            continue;
        }
        scatterFileNo = number;
        const SLightData* r = node->records;
        // The modes are chosen as in ApplyScatterFileAtLoad, but values are taken as stored,
        // without the lower limits used there: an intensity of 0.004 stays 0.004 here and becomes
        // 0.01 at load.
        if (r[0].enable == 1) {
            SetScatterColour(ColourOf(r[0]));
            SetScatterIntensity(r[0].intensity);
            SetScatterRayleigh(r[0].rayleighDecrease);
            SetScatterMie(r[0].mieDecrease);
            SetScatterG(r[0].hg);
            SetLightStateMode(1);
            scatterAnim.counter = 0;
            scatterAnim.step = 1;
            scatterAnim.limit = scatterAnim.duration;
            scatterTarget.intensity = r[1].intensity;
            scatterTarget.rayleigh = r[1].rayleighDecrease;
            scatterTarget.mie = r[1].mieDecrease;
            scatterTarget.g = r[1].hg;
            scatterAnim.duration = scatterAnim.limit = r[1].ambientMax;
            scatterAnim.secondLimit = r[1].flag;
            SetScatterAnimEnabled(int32_t(r[1].enable));
        } else if (r[0].enable == 2) {
            SetLightStateMode(2);
            SetFogColour(ColourOf(r[0]));
            SetFogStart(r[0].intensity);
            SetFogEnd(r[0].rayleighDecrease);
        } else {
            SetLightStateMode(0);
        }
    }
}

// ---- capsule files

void CActLightManager::LoadCapsuleLightFile(const void* data, uint32_t size, const char* /*name*/) {
    // Capsule files are not listed, so the reader can live on the stack and the records are needed
    // only until the end of this call.
    CLightText reader;
    if (reader.Read(data, size) != 1 || (reader.count != 0 && reader.records == nullptr)) {
        vqd::debug_print("light manager: a capsule light file could not be read\n");
        return;
    }
    light_files_detail::ShowLockedMessage(reader.fileNo);
    // This test comes before the clearing, so a file for another number leaves the present capsule
    // lights alone. A matching file replaces them all, and one without records simply removes
    // them.
    if (reader.fileNo != requestedFileNo) return;
    ClearCapsuleLights();
    for (uint32_t i = 0; i < reader.count; ++i) {
        const SLightData& r = reader.records[i];
        // Records of this kind make no capsule light; LoadBankRecords leaves out the same kind of
        // point light at load.
        if (r.plightKind == 1) continue;
        SLightCapsuleDesc desc = {};
        std::memcpy(desc.endA, r.pos, sizeof desc.endA);
        std::memcpy(desc.endB, r.pos1, sizeof desc.endB);
        desc.intensity = r.intensity;
        desc.colour[0] = r.red;
        desc.colour[1] = r.green;
        desc.colour[2] = r.blue;
        desc.colour[3] = r.alpha;
        desc.radius = r.radius;
        desc.coneA = r.spotAngle;
        desc.coneB = r.rotateY;
        desc.enabled = 1;
        AddCapsuleLight(desc);
    }
}

// ---- point-light banks

void CActLightManager::SwapPointLightRecord(const uint8_t* record, SLightPointDesc* out) {
    using light_files_detail::Be32;
    using light_files_detail::BeFloat;
    *out = {};
    // The record is big-endian and is converted field by field at fixed offsets. The highest byte
    // read is 117, so the caller must supply at least 118 bytes. Colour, name and the two single
    // bytes are copied as they are, because byte order does not concern them.
    out->light.kind = Be32(record + 0);
    std::memcpy(out->light.colour, record + 4, 4);
    out->light.radius = BeFloat(record + 8);
    out->light.intensity = BeFloat(record + 12);
    for (int i = 0; i < 3; ++i) out->light.position[i] = BeFloat(record + 16 + 4 * i);
    out->light.position[3] = 0.0f;
    // For a directional light the position field holds a direction, which is brought to unit
    // length. This needs kind to have been read first.
    if (out->light.kind == kLightKindDirectional) LightNormalise(out->light.position);
    out->enabled = Be32(record + 32);
    out->mask = Be32(record + 36);
    out->priority = int32_t(Be32(record + 40));
    out->plightKind = Be32(record + 44);
    out->flags = Be32(record + 48);
    // Only the low 16 bits count as the angle: 0x00012000 becomes 0x2000.
    out->spotAngle = Be32(record + 52) & 0xFFFF;
    out->spotYaw = Be32(record + 56);
    out->id = Be32(record + 60);
    out->animId = -1;
    std::memcpy(out->name, record + 84, sizeof out->name);
    // The name in the file may fill the whole field. The forced terminator is what allows
    // SetUpLightAnimation to use string functions on it.
    out->name[sizeof out->name - 1] = '\0';
    out->eventLight = record[116];
    out->spare = record[117];
    out->animLink = nullptr;
}

void CActLightManager::LoadPointLightBank(const void* data, uint32_t size, const char* /*name*/) {
    using namespace light_files_detail;
    const auto* bytes = static_cast<const uint8_t*>(data);
    BankHeader header;
    if (!ReadBankHeader(bytes, size, &header)) {
        vqd::debug_print("light manager: a point-light bank is shorter than its header\n");
        return;
    }
    // Banks outside the accepted version range are dropped without a message and are not listed,
    // so a later switch cannot find them.
    if (header.version < kBankVersionMin || header.version > kBankVersionMax) return;
    // Each record is read into a description of 128 bytes, and all of them must lie in the data.
    if (header.recordSize > kBankRecordMaxSize ||
        kBankHeaderSize + uint64_t(header.count) * header.recordSize > size) {
        vqd::debug_print("light manager: point-light bank %d (%u records of %u bytes) does not fit its %u bytes\n",
                         header.number, header.count, header.recordSize, size);
        return;
    }
    // The same data handed over again is listed once.
    SLightFileNode** tail = &bankFiles;
    while (*tail != nullptr && (*tail)->bankData != bytes) tail = &(*tail)->next;
    SLightFileNode* node = *tail;
    if (node == nullptr) {
        void* block = AllocLight(sizeof(SLightFileNode));
        if (block == nullptr) return;
        node = new (block) SLightFileNode{};
        *tail = node;
    }
    // The fields are refreshed even for an entry found in the list, since the same address may now
    // hold another bank. The node keeps only a pointer, so the data must remain in place until
    // ForgetPointLightBank is called for it.
    node->fileNo = header.number;
    node->count = header.count;
    node->bankData = bytes;
    node->bankSize = size;

    ShowLockedMessage(header.number);
    if (header.number != requestedBankNo) return;
    bankNo = header.number;
    // The old lights go before the count is examined. A requested bank that is empty, or has more
    // than kBankMaxRecords records, therefore ends with no lights from it, yet counts as the
    // current bank.
    ClearPointLights();
    if (header.count == 0 || header.count > kBankMaxRecords) return;
    LoadBankRecords(*node, true);
}

void CActLightManager::LoadBankRecords(const SLightFileNode& bank, bool atLoad) {
    using namespace light_files_detail;
    BankHeader header;
    if (!ReadBankHeader(bank.bankData, bank.bankSize, &header)) return;
    const uint8_t* record = bank.bankData + kBankHeaderSize;
    for (uint32_t i = 0; i < header.count; ++i, record += header.recordSize) {
        // Records may be shorter than the full layout. Copying them into a zeroed buffer makes the
        // fields a short record lacks read as 0, and SwapPointLightRecord never looks past the
        // record into the next one.
        uint8_t scratch[kBankRecordMaxSize] = {};
        std::memcpy(scratch, record, header.recordSize);
        SLightPointDesc desc;
        SwapPointLightRecord(scratch, &desc);
        // Lights of this kind are left out only when the bank is first loaded; a switch to the
        // bank creates them as well.
        if (atLoad && desc.plightKind == 1) continue;
        desc.animId = -1;
        desc.enabled = 1;
        desc.animLink = nullptr;
        // Ids in the file include the bank number times 1000, which is removed here: in bank 12,
        // id 12005 becomes 5. This happens before the animation is set up, so the animation is
        // registered with the short id.
        desc.id = desc.id - 1000u * uint32_t(header.number);
        if ((desc.flags & kPointLightAnimated) != 0) {
            SetUpLightAnimation(&desc, atLoad);
            // The light is disabled only after SetUpLightAnimation, which hands the description on
            // while it is still enabled. The entry added below is therefore disabled for every
            // animated light, even if no animation could be set up.
            desc.enabled = 0;
        }
        AddBankLight(desc);
    }
}

// Finds the animation file named by the light, registers it with the light animation action and
// stores the resulting id and link in desc. On an early return desc keeps animId -1 and a null
// link, as LoadBankRecords set them.
void CActLightManager::SetUpLightAnimation(SLightPointDesc* desc, bool atLoad) {
    using namespace light_files_detail;
    char path[vqd::kPathChars];
    std::snprintf(path, sizeof path, "%s%s", kAnimFolder, desc->name);
    // The name comes from the bank's data: it may name a file inside the animation folder only.
    if (std::strstr(desc->name, "..") != nullptr || desc->name[0] == '/' || std::strchr(desc->name, '\\') != nullptr) {
        vqd::debug_print("light manager: light animation \"%s\" lies outside %s\n", desc->name, kAnimFolder);
        return;
    }
    // The bank names an .anm file, but the file opened has the extension .lad:
    // data/light_anim/lamp.anm becomes data/light_anim/lamp.lad. The new extension has the same
    // length, so it is written in place. A name without .anm gets no animation.
    char* dot = std::strstr(path, ".anm");
    if (dot == nullptr) return;
    dot[1] = 'l';
    dot[2] = 'a';
    dot[3] = 'd';

    CFileBase loader(path, kLightHeapCategory, kFileLoadAlloc, 1, 1);
    // Blocks until the file has been loaded, because its contents are read straight away.
    loader.WaitLoaded();
    auto* anim = static_cast<uint8_t*>(loader.buffer);
    // Without a buffer the size is forced to 0. AnimWord then returns 0 and the size tests below
    // fail, so the null pointer is never read or written.
    const uint32_t size = anim != nullptr ? loader.size : 0;
    if (anim != nullptr) PrepareLightAnimData(anim, size);

    uint32_t flags = 0;
    if (AnimWord(anim, size, 112) > 1) flags |= 0x80000000u;
    if (AnimWord(anim, size, 240) > 1) flags |= 0x40000000u;
    if (atLoad) {
        if ((desc->flags & kPointLightAnimAtLoad) != 0) flags |= 0x08000000u;
        // The flag at 116 says whether the word at 260 is to be marked. The word is changed in the
        // loaded data itself, so it has to happen before AddLight receives that data, and the size
        // test keeps the write inside it.
        if ((AnimWord(anim, size, 116) & 0x40000000u) != 0 && uint64_t(260) + 4 <= size) {
            const uint32_t word = AnimWord(anim, size, 260) | 0x80000000u;
            std::memcpy(anim + 260, &word, 4);
        }
        // At load the first four bytes of the animation data replace the colour from the bank
        // record. After a switch the bank's own colour is kept.
        if (size >= 4) std::memcpy(desc->light.colour, anim, 4);
    }
    // The cast gives null both when no such action exists and when the action has another type.
    // The light then keeps the id -1 and no link.
    auto* animation = dynamic_cast<CActionLightAnimation*>(GetActionById(kLightAnimationActionId));
    const int32_t id = animation != nullptr ? animation->AddLight(desc, flags, anim, size) : -1;
    desc->animId = id;
    if (id != -1) desc->animLink = FindAnimLight(id);
}

int32_t CActLightManager::SwitchPointLightBank(int32_t number) {
    // Returns 1 only when the lights were really exchanged. For the current bank or a number that
    // is not listed it returns 0 and leaves the existing lights untouched; the search is finished
    // before anything is cleared.
    if (bankNo == number) return 0;
    const SLightFileNode* bank = bankFiles;
    while (bank != nullptr && bank->fileNo != number) bank = bank->next;
    if (bank == nullptr) return 0;
    ClearPointLights();
    bankNo = number;
    LoadBankRecords(*bank, false);
    // The stage is told last, when the new lights are in place. If no stage action is running, the
    // switch still counts as done.
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(light_files_detail::kStageActionId)))
        stage->RefreshStageLights();
    return 1;
}

void CActLightManager::ForgetPointLightBank(const void* data) {
    if (data == nullptr) return;
    // The lights made from the bank are copies and stay; only the entries that would read the data go.
    SLightFileNode** link = &bankFiles;
    while (*link != nullptr) {
        SLightFileNode* node = *link;
        if (node->bankData != data) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        // link is not advanced after a removal, because it already leads to the following node.
        // The walk covers the whole list and the bank data itself is not freed here.
        vqd::heap_free(node);
    }
}

void CActLightManager::FreeLightFileLists() {
    for (SLightFileNode** list : {&dirFiles, &scatterFiles, &bankFiles}) {
        SLightFileNode* node = *list;
        while (node != nullptr) {
            // The next pointer must be saved before the node is freed. Bank entries have no
            // records of their own, and the data they point at is not released here. Each list
            // head is emptied afterwards, so a second call finds nothing to free.
            SLightFileNode* next = node->next;
            vqd::heap_free(node->records);
            vqd::heap_free(node);
            node = next;
        }
        *list = nullptr;
    }
}
