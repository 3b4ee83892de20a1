// The light-file writers: the tab-separated text form and the big-endian "lgt_bin" binary form, both at
// the current version.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/system/file_request.h"
#include "src/light_text/light_text.h"

namespace {
namespace light_text_write {

// Indexed by the file's kind, so the order must follow the kind numbering. WriteText rejects a
// kind above kLightCapsule before it reads this table.
constexpr const char* kFileKindLines[7] = {
    "FILE_LIGHT_KIND\tLIGHT_DIRECT\r\n",  "FILE_LIGHT_KIND\tLIGHT_POINT\r\n",      "FILE_LIGHT_KIND\tLIGHT_SCATTER\r\n",
    "FILE_LIGHT_KIND\tLIGHT_AMBIENT\r\n", "FILE_LIGHT_KIND\tLIGHT_HEMISPHERE\r\n", "FILE_LIGHT_KIND\tANIM_LIGHT\r\n",
    "FILE_LIGHT_KIND\tLIGHT_CAPSULE\r\n"};
// The same order as the table above, but indexed by each record's own lightKind. The leading tab
// places the line inside a LIGHT_DATA block.
constexpr const char* kRecordKindLines[7] = {
    "\tLIGHT_KIND\tLIGHT_DIRECT\r\n",  "\tLIGHT_KIND\tLIGHT_POINT\r\n",      "\tLIGHT_KIND\tLIGHT_SCATTER\r\n",
    "\tLIGHT_KIND\tLIGHT_AMBIENT\r\n", "\tLIGHT_KIND\tLIGHT_HEMISPHERE\r\n", "\tLIGHT_KIND\tANIM_LIGHT\r\n",
    "\tLIGHT_KIND\tLIGHT_CAPSULE\r\n"};

// A created file and whether every write so far went through whole.
struct Output {
    uint32_t file;
    // Once false it stays false, so a single failed write makes the result of Close 0.
    bool ok;

    void Bytes(const void* data, uint32_t size) {
        // A short count is a failure just like an error result, and after the first failure
        // nothing more is sent to the file.
        if (ok && vqd::file_write(file, data, size) != int64_t(size)) ok = false;
    }
    // The attribute counts the implicit object as argument 1, which makes the format argument 2
    // and the values start at 3.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        // vsnprintf returns the length the whole line needs, without its terminator: 511 still
        // fits, while 512 or more means it was cut. A cut line is dropped and fails the write
        // instead of reaching the file incomplete.
        if (n < 0 || size_t(n) >= sizeof line) {
            ok = false;
            return;
        }
        Bytes(line, uint32_t(n));
    }
    // Closes the file; the result of the whole write.
    uint32_t Close() {
        // The file is closed even after a failed write, so the handle is released, and a failing
        // close also turns the result into 0.
        if (vqd::file_close(file) != 0) ok = false;
        return ok ? 1 : 0;
    }
};

// A name field as text: at most its 32 bytes, even when the field holds no terminator.
void NameText(char (&out)[33], const char* field) {
    // Copies all 32 bytes without looking for a terminator, so the field must be at least that
    // long. The 33rd byte of the buffer guarantees the end of the string.
    std::memcpy(out, field, 32);
    out[32] = '\0';
}

// Shifts make the result independent of the host's byte order: 0x01020304 is stored as 01 02 03
// 04.
void PutBigEndian(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace light_text_write
}  // namespace

uint32_t CLightText::WriteText(uint32_t kind, const char* path, const SLightData* recs, uint32_t n, int32_t number) {
    using namespace light_text_write;
    const uint32_t file = vqd::file_create_for_write(path);
    if (file == 0) return 0;
    Output out{file, true};
    // The file already exists by this test, so the early return has to close it.
    if (kind > kLightCapsule) {
        out.Close();
        return 0;
    }
    out.Line("%s", kFileKindLines[kind]);
    out.Line("%s\r\n", "LightVersion 1.16");
    out.Line("FILE_NO\t%d\r\n", number);
    // Stops at the first failed write. With n of 0 the file holds just the three heading lines.
    for (uint32_t i = 0; i < n && out.ok; ++i) {
        const SLightData& d = recs[i];
        out.Line("LIGHT_DATA {\r\n");
        // Checked before lightKind indexes kRecordKindLines. This return bypasses the final Close,
        // so it closes the file itself.
        if (d.lightKind > kLightCapsule) {
            out.Close();
            return 0;
        }
        out.Line("%s", kRecordKindLines[d.lightKind]);
        // %f keeps six decimals, so 1.2f becomes 1.200000. Of the position's four components the
        // first three are written.
        out.Line("\tPOS\t%f,%f,%f\r\n", double(d.pos[0]), double(d.pos[1]), double(d.pos[2]));
        out.Line("\tPOS1\t%f,%f,%f\r\n", double(d.pos1[0]), double(d.pos1[1]), double(d.pos1[2]));
        out.Line("\tRADIUS\t%f\r\n", double(d.radius));
        out.Line("\tRED\t%d\r\n", d.red);
        out.Line("\tGREEN\t%d\r\n", d.green);
        out.Line("\tBLUE\t%d\r\n", d.blue);
        out.Line("\tALPHA\t%d\r\n", d.alpha);
        // A flag that is neither CHARA nor STAGE is written as both.
        out.Line("%s", d.activeFlag == kLightActiveChara   ? "\tACTIVEFLAG\tCHARA\r\n"
                       : d.activeFlag == kLightActiveStage ? "\tACTIVEFLAG\tSTAGE\r\n"
                                                           : "\tACTIVEFLAG\tCHARA,STAGE\r\n");
        out.Line("\tLIGHTID\t%d\r\n", int32_t(d.lightId));
        out.Line("\tENABLE\t%d\r\n", int32_t(d.enable));
        out.Line("\tAMBIENT_RED\t%d\r\n", d.ambientRed);
        out.Line("\tAMBIENT_GREEN\t%d\r\n", d.ambientGreen);
        out.Line("\tAMBIENT_BLUE\t%d\r\n", d.ambientBlue);
        out.Line("\tAMBIENT_ALPHA\t%d\r\n", d.ambientAlpha);
        out.Line("\tINTENSITY\t%f\r\n", double(d.intensity));
        out.Line("\tINTENSITY2\t%f\r\n", double(d.intensity2));
        out.Line("\tDECREASE\t%f\r\n", double(d.decrease));
        out.Line("\tAMBIENT_MAX\t%d\r\n", int32_t(d.ambientMax));
        out.Line("%s", d.plightKind == 0   ? "\tPLIGHT_KIND\tNORMAL\r\n"
                       : d.plightKind == 1 ? "\tPLIGHT_KIND\tPRE_LIGHT\r\n"
                                           : "\tPLIGHT_KIND\tUNKNOWN\r\n");
        out.Line("\tFLAG\t%d\r\n", int32_t(d.flag));
        out.Line("\tPRIORITY\t%d\r\n", int32_t(d.priority));
        // SPOTFLAG, SPOT_ANGLE and ROTATE_Y are hexadecimal without a prefix, so 4096 appears as
        // 1000 and must not be parsed as decimal.
        out.Line("\tSPOTFLAG\t%x\r\n", d.spotFlag);
        out.Line("\tRAYLEIGH_DECREASE\t%f\r\n", double(d.rayleighDecrease));
        out.Line("\tMIE_DECREASE\t%f\r\n", double(d.mieDecrease));
        out.Line("\tHG\t%f\r\n", double(d.hg));
        out.Line("\tALBEDO\t%f\r\n", double(d.albedo));
        out.Line("\tSHADOW_DEEP\t%f\r\n", double(d.shadowDeep));
        out.Line("\tSPOT_ANGLE\t%x\r\n", d.spotAngle);
        out.Line("\tROTATE_Y\t%x\r\n", d.rotateY);
        char name[33];
        // One buffer serves both names in turn, because Line has finished with it before the next
        // NameText overwrites it.
        NameText(name, d.animLightName);
        out.Line("\tANIM_LIGHT_NAME\t%s\r\n", name);
        NameText(name, d.lightName);
        out.Line("\tLIGHT_NAME\t%s\r\n", name);
        // The first column is a constant 0; the record's value goes in the second.
        out.Line("\tUSERDATA\t%d\t%d\r\n", 0, int32_t(d.userData));
        out.Line("}\r\n");
    }
    return out.Close();
}

uint32_t CLightText::WriteBinary(uint32_t kind, const char* path, const SLightData* recs, uint32_t n, int32_t number) {
    using namespace light_text_write;
    // Starts as zeros, so header bytes that no field below covers are written as 0.
    uint8_t header[kLightBinaryHeaderSize] = {};
    PutBigEndian(header + 0, kind);
    PutBigEndian(header + 4, kLightVersionCurrent);
    std::memcpy(header + 8, kLightBinarySignature, sizeof kLightBinarySignature);
    // The cast keeps the bit pattern, so a number of -1 is stored as FF FF FF FF.
    PutBigEndian(header + 16, uint32_t(number));
    PutBigEndian(header + 20, n);
    PutBigEndian(header + 24, kLightRecordSize);

    // n is widened first so that the product is computed in size_t.
    const size_t bytes = size_t(n) * kLightRecordSize;
    uint8_t* image = nullptr;
    if (n > 0) {
        image = static_cast<uint8_t*>(vqd::heap_alloc_tagged(bytes, __FILE__, __LINE__));
        // The image is built before the file is created, so running out of memory leaves the path
        // untouched.
        if (image == nullptr) return 0;
        // Fields that the loop does not copy, and the tail of a short name, reach the file as
        // these zeros.
        std::memset(image, 0, bytes);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const auto* source = reinterpret_cast<const uint8_t*>(&recs[i]);
        uint8_t* target = image + size_t(i) * kLightRecordSize;
        // One offset serves both source and target, so the record's layout in memory must match
        // the file's. memcpy reads the word whatever its type or alignment.
        for (uint32_t offset : kLightSwappedWords) {
            uint32_t v;
            std::memcpy(&v, source + offset, 4);
            PutBigEndian(target + offset, v);
        }
        // The four bytes from red onwards, and those from ambientRed, keep their memory order;
        // swapping them as a word would reverse them.
        std::memcpy(target + offsetof(SLightData, red), &recs[i].red, 4);
        std::memcpy(target + offsetof(SLightData, ambientRed), &recs[i].ambientRed, 4);
        const char* name = recs[i].animLightName;
        // Copies up to the terminator, or the whole field if it has none, so leftover bytes behind
        // a short name are not written.
        std::memcpy(target + offsetof(SLightData, animLightName), name, strnlen(name, sizeof recs[i].animLightName));
    }
    // LIGHT_KIND (not among the swapped words), LIGHT_NAME and the reserved bytes stay zero.

    const uint32_t file = vqd::file_create_for_write(path);
    if (file == 0) {
        vqd::heap_free(image);
        return 0;
    }
    Output out{file, true};
    out.Bytes(header, sizeof header);
    // With no records image is null and the file is the header alone.
    if (bytes > 0 && bytes <= 0xFFFFFFFFu) out.Bytes(image, uint32_t(bytes));
    vqd::heap_free(image);
    return out.Close();
}
