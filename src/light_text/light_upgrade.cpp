// The sixteen steps that bring light records of versions 1.00 to 1.15 up to 1.16, one version each.
#include <cstring>

#include "src/light_text/light_text.h"

namespace {
namespace light_upgrade {

// The steps' lambdas capture nothing, which lets them convert to this plain function pointer.
// Records of other kinds are left as they are.
void ForKindZero(SLightData* records, uint32_t count, void (*apply)(SLightData&)) {
    for (uint32_t i = 0; i < count; ++i)
        if (records[i].lightKind == kLightDirect) apply(records[i]);
}

// Records a step adds beyond those read start empty.
void GrowTo(CLightText* reader, SLightData* records, uint32_t wanted) {
    // The array must have room for the wanted count. Going from 2 to 3 clears index 2 alone;
    // records already read keep their contents.
    for (uint32_t i = reader->count; i < wanted; ++i) std::memset(&records[i], 0, sizeof(SLightData));
    reader->count = wanted;
}

// The unnamed parameters are there because every step shares the table's signature.
void Step0(CLightText*, uint32_t, SLightData* r, uint32_t n) {
    ForKindZero(r, n, [](SLightData& d) { d.intensity = 1.2f; });
}
void Step1(CLightText*, uint32_t, SLightData* r, uint32_t n) {
    ForKindZero(r, n, [](SLightData& d) {
        d.ambientRed = d.ambientGreen = d.ambientBlue = 128;
        d.ambientAlpha = 255;
    });
}
void Step2(CLightText*, uint32_t, SLightData* r, uint32_t n) {
    ForKindZero(r, n, [](SLightData& d) { d.albedo = 0.0f; });
}
void Step3(CLightText*, uint32_t, SLightData* r, uint32_t n) {
    ForKindZero(r, n, [](SLightData& d) { d.shadowDeep = 0.8f; });
}
void Step4(CLightText*, uint32_t, SLightData* r, uint32_t n) {
    ForKindZero(r, n, [](SLightData& d) {
        // Negates all four components, so a pos of 1, -2, 3, 0.5 gives a pos1 of -1, 2, -3, -0.5.
        for (int i = 0; i < 4; ++i) d.pos1[i] = -d.pos[i];
    });
}
void Step5(CLightText*, uint32_t, SLightData* r, uint32_t n) {
    ForKindZero(r, n, [](SLightData& d) { d.intensity2 = 1.2f; });
}
// Direct-light files gain their hemisphere record as the third.
void Step6(CLightText* reader, uint32_t kind, SLightData* r, uint32_t) {
    if (kind != kLightDirect) return;
    // Growing comes first because it clears a newly added record, which would wipe the values set
    // below. In a file that already had a third record, the fields not set here keep what was
    // read.
    GrowTo(reader, r, 3);
    SLightData& d = r[2];
    d.lightKind = kLightHemisphere;
    d.red = d.green = d.blue = d.alpha = 255;
    d.ambientRed = d.ambientGreen = d.ambientBlue = d.ambientAlpha = 0;
    d.ambientMax = 128;
}
void Step7(CLightText*, uint32_t, SLightData* r, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (r[i].lightKind == kLightPoint) r[i].plightKind = 0;
}
// Scattering files gain their animation target as the second record.
void Step8(CLightText* reader, uint32_t kind, SLightData* r, uint32_t) {
    if (kind != kLightScatter) return;
    GrowTo(reader, r, 2);
    // Takes the kind and the scattering values from the first record, so both start out alike in
    // these fields, while the new record begins disabled.
    r[1].lightKind = r[0].lightKind;
    r[1].intensity = r[0].intensity;
    r[1].rayleighDecrease = r[0].rayleighDecrease;
    r[1].mieDecrease = r[0].mieDecrease;
    r[1].hg = r[0].hg;
    r[1].ambientMax = 300;
    r[1].flag = 300;
    r[1].enable = 0;
}
// Fills the table slots of versions that need no change to the data, so that the later steps keep
// their index.
void StepNone(CLightText*, uint32_t, SLightData*, uint32_t) {}
// Stage direct-light files (numbered from 100000) take their shadow parameters from the shadow depth.
void Step12(CLightText* reader, uint32_t kind, SLightData* r, uint32_t n) {
    // The unsigned comparison puts a negative fileNo above 100000 too: -1 becomes 4294967295.
    if (kind != kLightDirect || uint32_t(reader->fileNo) < 100000u || n == 0) return;
    // A shadowDeep of 0.8 gives 0.32 here and 0.8 in mieDecrease.
    r[0].rayleighDecrease = 0.4f * r[0].shadowDeep;
    r[0].mieDecrease = r[0].shadowDeep;
}
void Step14(CLightText* reader, uint32_t kind, SLightData* r, uint32_t n) {
    // Covers the file numbers Step12 leaves out, and needs the third record that Step6 adds.
    if (kind != kLightDirect || uint32_t(reader->fileNo) >= 100000u || n < 3) return;
    r[2].shadowDeep = -1.0f;
}
void Step15(CLightText*, uint32_t kind, SLightData* r, uint32_t n) {
    if (kind != kLightCapsule) return;
    // Goes by the file's kind alone, so every record is changed whatever its own lightKind.
    for (uint32_t i = 0; i < n; ++i) {
        r[i].intensity2 = r[i].intensity;
        r[i].decrease = r[i].radius;
    }
}

}  // namespace light_upgrade
}  // namespace

// The index is the minor version a step starts from: entry 0 takes 1.00 to 1.01, entry 15 takes
// 1.15 to 1.16. Order matters, since Step12 reads the shadowDeep that Step3 fills in.
const LightUpgradeStep LightUpgradeSteps[16] = {
    light_upgrade::Step0,    light_upgrade::Step1,    light_upgrade::Step2,    light_upgrade::Step3,
    light_upgrade::Step4,    light_upgrade::Step5,    light_upgrade::Step6,    light_upgrade::Step7,
    light_upgrade::Step8,    light_upgrade::StepNone, light_upgrade::StepNone, light_upgrade::StepNone,
    light_upgrade::Step12,   light_upgrade::StepNone, light_upgrade::Step14,   light_upgrade::Step15,
};
