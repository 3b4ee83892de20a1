/*
 * Turns light records into three forms: text lines, a tagged binary file and a point-light bank.
 * The text writer appends to one string, and its calls chain, so a caller writes the header first
 * and then the records. Both binary forms build each record in a string of its own, field by
 * field, and then fit it to the header's record size. Header values are written as given, even
 * where they disagree with the records that follow.
 */
#include "tests/support/light_file_writer.h"

#include <cstdio>
#include <cstring>

namespace zelk_test {

namespace {
namespace light_writer_detail {

// Nine significant digits are enough to read any finite float back unchanged; 0.1f becomes
// "0.100000001".
std::string Float(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", double(v));
    return text;
}

// Writes no "0x" prefix: 16 becomes "10", so a reader has to know which keys are hexadecimal.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

void PutBig(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void PutBigFloat(std::string& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutBig(out, v);
}

}  // namespace light_writer_detail
}  // namespace

// Clearing the whole struct also zeroes the reserved bytes, which the binary form copies out.
SLightData light_record() {
    SLightData d;
    std::memset(&d, 0, sizeof d);
    return d;
}

LightTextWriter& LightTextWriter::line(const std::string& text) {
    text_ += text;
    text_ += crlf_ ? "\r\n" : "\n";
    return *this;
}

// The version follows a space, while the other two values follow a tab.
LightTextWriter& LightTextWriter::header(const std::string& kind, const std::string& version, int32_t file_no) {
    line("FILE_LIGHT_KIND\t" + kind);
    line("LightVersion " + version);
    return line("FILE_NO\t" + std::to_string(file_no));
}

// The kind name comes from the caller; d.lightKind is not consulted. The fourth components of pos
// and pos1, the reserved bytes and userData have no line here, so they are lost in the text form.
LightTextWriter& LightTextWriter::record(const SLightData& d, const std::string& kind) {
    using namespace light_writer_detail;
    line("LIGHT_DATA {");
    line("\tLIGHT_KIND\t" + kind);
    line("\tPOS\t" + Float(d.pos[0]) + "," + Float(d.pos[1]) + "," + Float(d.pos[2]));
    line("\tPOS1\t" + Float(d.pos1[0]) + "," + Float(d.pos1[1]) + "," + Float(d.pos1[2]));
    line("\tRADIUS\t" + Float(d.radius));
    line("\tRED\t" + std::to_string(d.red));
    line("\tGREEN\t" + std::to_string(d.green));
    line("\tBLUE\t" + std::to_string(d.blue));
    line("\tALPHA\t" + std::to_string(d.alpha));
    // Both bits give "CHARA,STAGE"; neither leaves the key with an empty value. Other bits are
    // dropped.
    std::string active;
    if (d.activeFlag & kLightActiveChara) active += "CHARA";
    if (d.activeFlag & kLightActiveStage) active += active.empty() ? "STAGE" : ",STAGE";
    line("\tACTIVEFLAG\t" + active);
    line("\tLIGHTID\t" + std::to_string(d.lightId));
    line("\tENABLE\t" + std::to_string(d.enable));
    line("\tAMBIENT_RED\t" + std::to_string(d.ambientRed));
    line("\tAMBIENT_GREEN\t" + std::to_string(d.ambientGreen));
    line("\tAMBIENT_BLUE\t" + std::to_string(d.ambientBlue));
    line("\tAMBIENT_ALPHA\t" + std::to_string(d.ambientAlpha));
    line("\tINTENSITY\t" + Float(d.intensity));
    line("\tINTENSITY2\t" + Float(d.intensity2));
    line("\tDECREASE\t" + Float(d.decrease));
    line("\tAMBIENT_MAX\t" + std::to_string(d.ambientMax));
    // Only 0 and 1 keep their identity; every other number becomes "OTHER".
    line(std::string("\tPLIGHT_KIND\t") + (d.plightKind == 0 ? "NORMAL" : d.plightKind == 1 ? "PRE_LIGHT" : "OTHER"));
    line("\tFLAG\t" + std::to_string(d.flag));
    line("\tPRIORITY\t" + std::to_string(d.priority));
    line("\tSPOTFLAG\t" + Hex(d.spotFlag));
    line("\tRAYLEIGH_DECREASE\t" + Float(d.rayleighDecrease));
    line("\tMIE_DECREASE\t" + Float(d.mieDecrease));
    line("\tHG\t" + Float(d.hg));
    line("\tALBEDO\t" + Float(d.albedo));
    line("\tSHADOW_DEEP\t" + Float(d.shadowDeep));
    line("\tSPOT_ANGLE\t" + Hex(d.spotAngle));
    line("\tROTATE_Y\t" + Hex(d.rotateY));
    // A name that fills all 32 bytes has no terminator, so the length is bounded by the field.
    line("\tANIM_LIGHT_NAME\t" + std::string(d.animLightName, strnlen(d.animLightName, 32)));
    line("\tLIGHT_NAME\t" + std::string(d.lightName, strnlen(d.lightName, 32)));
    return line("}");
}

// The header takes 28 bytes. The field order below is the file's own and must not be rearranged,
// since nothing but position identifies a field.
std::string light_binary_file(const LightBinaryHeader& h, const std::vector<SLightData>& records) {
    using namespace light_writer_detail;
    std::string out;
    PutBig(out, h.kind);
    PutBig(out, h.version);
    // The length 8 includes the literal's terminating zero, which puts the file number at byte 16.
    out.append("lgt_bin", 8);
    PutBig(out, uint32_t(h.file_no));
    // A count of 5 over two records is written as 5; the 64-bit field leaves every 32-bit count
    // available beside -1.
    PutBig(out, h.count < 0 ? uint32_t(records.size()) : uint32_t(h.count));
    PutBig(out, h.record_size);
    for (const SLightData& d : records) {
        std::string rec;
        for (int i = 0; i < 4; ++i) PutBigFloat(rec, d.pos[i]);
        rec.append(reinterpret_cast<const char*>(&d.lightKind), 4);  // stored as it is
        // Single bytes need no swapping, so the four from red on are copied in memory order, as
        // are the ambient ones below.
        rec.append(reinterpret_cast<const char*>(&d.red), 4);
        PutBig(rec, d.activeFlag);
        PutBig(rec, d.lightId);
        PutBig(rec, d.enable);
        rec.append(reinterpret_cast<const char*>(&d.ambientRed), 4);
        for (float f : {d.intensity, d.decrease, d.radius}) PutBigFloat(rec, f);
        for (uint32_t v : {d.ambientMax, d.plightKind, d.flag, d.priority, d.spotFlag}) PutBig(rec, v);
        for (float f : {d.rayleighDecrease, d.mieDecrease, d.hg, d.albedo, d.shadowDeep, d.intensity2}) PutBigFloat(rec, f);
        for (int i = 0; i < 4; ++i) PutBigFloat(rec, d.pos1[i]);
        PutBig(rec, d.spotAngle);
        PutBig(rec, d.rotateY);
        // Copies the whole field, including bytes after the terminator, which the text form leaves
        // out.
        rec.append(d.animLightName, 32);
        rec.append(reinterpret_cast<const char*>(d.reserved0), 16);
        rec.append(d.lightName, 32);
        rec.append(reinterpret_cast<const char*>(d.reserved1), 36);
        PutBig(rec, d.userData);
        // The fields add up to 240 bytes. A record size of 200 would cut off reserved1 and
        // userData; 256 would add 16 zero bytes.
        rec.resize(h.record_size, '\0');
        out += rec;
    }
    return out;
}

// The header takes 24 bytes and, unlike the other binary form, carries no tag and puts the count
// before the version.
std::string light_bank_file(const LightBankHeader& h, const std::vector<LightBankRecord>& records) {
    using namespace light_writer_detail;
    std::string out;
    PutBig(out, h.bank);
    PutBig(out, h.count < 0 ? uint32_t(records.size()) : uint32_t(h.count));
    PutBig(out, h.version);
    PutBig(out, h.record_size);
    out.append(8, '\0');
    for (const LightBankRecord& r : records) {
        std::string rec;
        PutBig(rec, r.kind);
        rec.append(reinterpret_cast<const char*>(r.colour), 4);
        PutBigFloat(rec, r.radius);
        PutBigFloat(rec, r.intensity);
        for (int i = 0; i < 4; ++i) PutBigFloat(rec, r.position[i]);
        // The cast gives priority the type of the others, as a braced list in a range-for needs
        // one common element type.
        for (uint32_t v : {r.enabled, r.mask, uint32_t(r.priority), r.plight_kind, r.flags, r.spot_angle, r.spot_yaw, r.id})
            PutBig(rec, v);
        rec.append(16, '\0');             // radius squared, recomputed
        PutBig(rec, 0);                   // animation id
        std::string name = r.anim_name;
        // Cuts a longer name to 32 bytes; one of exactly 32 is stored without a terminator.
        name.resize(32, '\0');
        rec += name;
        rec.push_back(char(r.event_light));
        rec.append(3, '\0');
        PutBig(rec, 0);                   // animation link
        // The fields add up to 124 bytes, the default size, so this changes nothing unless the
        // header asks for another size.
        rec.resize(h.record_size, '\0');
        out += rec;
    }
    return out;
}

}  // namespace zelk_test
