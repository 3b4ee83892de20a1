// Particle bodies from "pib" members: the header, the emitter records, the source records and the body
// table the manager keeps them in.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/effect/blood_manager.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_file.h"
#include "src/ptc/ptc_manager.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/pcd_writer.h"
#include "tests/support/pib_writer.h"
#include "tests/support/recording_context.h"
#include "engine/gs/render_context.h"

using zelk_test::PibBody;
using zelk_test::PibEmitter;

namespace {

// A refused member comes back as a null pointer, which the tests check for. A built body belongs
// to the caller.
std::unique_ptr<CPtcBody> Load(const std::string& bytes) {
    return std::unique_ptr<CPtcBody>(
        PtcLoadBody(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "data/ptc/", nullptr, nullptr));
}

// A complete record that loads as it stands: two billboard instances over a four-vertex shape.
// Tests change single fields of it, and whoever changes a count or a kind must keep the word lists
// in step with it.
PibEmitter Billboard() {
    PibEmitter e;
    // Bit 0 is the enable bit and bits 1 to 5 are the shader options; the emitter flags begin at
    // bit 6.
    e.flagWord = 1u | (kPtcEmitBillboard << 6);
    e.geomKind = 2;  // 20-byte vertices
    e.vertexCount = 4;
    // Four vertices of 20 bytes make 20 words.
    e.geometryWords.assign(4 * 20 / 4, 0x3F800000u);
    e.instanceCount = 2;
    // Two billboard instances of 128 bytes make 64 words.
    e.instanceWords.assign(2 * 128 / 4, 7u);
    e.params[0][0] = 3000;
    e.params[0][1] = 1500;
    return e;
}

}  // namespace

TEST(PtcFile, HeaderFieldsAndLightOnlyWithByte31) {
    struct Case {
        uint8_t byte31;
        int32_t selector;
        int32_t kind;
        uint32_t flagsSet;
        uint32_t flagsClear;
    };
    // Byte 31 decides whether the light block counts at all. While it is 0 the kind, intensity and
    // time stay 0 even though the record holds a selector of 1 and an intensity of 2. Otherwise
    // selector 1 gives kind 3, while 0 and 2 give -1, and 2 also sets the stage 102 flag.
    const Case cases[] = {
        {0, 1, 0, 0, kPtcBodyPointLight | kPtcBodyLightOnStage102},  // defaults whatever the light bytes hold
        {9, 1, 3, kPtcBodyPointLight, kPtcBodyLightOnStage102},
        {9, 0, -1, kPtcBodyPointLight, kPtcBodyLightOnStage102},
        {9, 2, -1, kPtcBodyPointLight | kPtcBodyLightOnStage102, 0},
    };
    for (const Case& c : cases) {
        PibBody b;
        b.id = 4711;
        b.endTime = 9000;
        b.phaseOffset = 30;
        b.speed = 0.5f;
        b.lightSelector = c.selector;
        b.lightColour[0] = 10;
        b.lightColour[3] = c.byte31;
        b.lightIntensity = 2.0f;
        b.lightRadius = 3.0f;
        b.lightTime = 4.0f;
        b.farFadeStart = 10.0f;
        b.nearFadeLength = 2.5f;
        b.matrix[12] = 5.0f;
        auto body = Load(zelk_test::write_pib(b));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->id, 4711);
        EXPECT_EQ(body->endTime, 9000);
        EXPECT_EQ(body->phaseOffset, 30);
        EXPECT_FLOAT_EQ(body->speed, 0.5f);
        EXPECT_FLOAT_EQ(body->farFadeStart, 10.0f);
        EXPECT_FLOAT_EQ(body->nearFadeLength, 2.5f);
        EXPECT_FLOAT_EQ(body->bodyMatrix[12], 5.0f);
        EXPECT_EQ(body->lightKind, c.kind) << int(c.byte31) << " " << c.selector;
        // Only the named bits are tested, one group for being set and one for being clear, so
        // further flags would not matter here.
        EXPECT_EQ(body->flags & c.flagsSet, c.flagsSet);
        EXPECT_EQ(body->flags & c.flagsClear, 0u);
        EXPECT_FLOAT_EQ(body->lightIntensity, c.byte31 != 0 ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(body->lightTime, c.byte31 != 0 ? 4.0f : 0.0f);
        EXPECT_EQ(body->emitterCount, 0);  // a body without emitters is still built
    }
}

TEST(PtcFile, EveryHeaderWordLandsInItsOwnField) {
    PibBody b;
    // Every value in this test is different, so two fields read in the wrong order cannot pass for
    // each other.
    b.depthShiftDistance = 1.5f;
    b.scale[0] = 2.0f;
    b.scale[1] = 3.0f;
    b.scale[2] = 4.0f;
    b.windSpeedMin = 5.0f;
    b.windSpeedMax = 6.0f;
    b.windSpeedPeriod = 7;
    b.windRateMin = 8.0f;
    b.windRateMax = 9.0f;
    b.windRatePeriod = 10;
    b.delayMin = 11.0f;
    b.delayMax = 12.0f;
    b.farFadeLength = 13.0f;
    b.farFadeStart = 14.0f;
    b.nearFadeLength = 15.0f;
    b.nearFadeStart = 16.0f;
    for (int i = 0; i < 16; ++i) b.matrix[i] = float(100 + i);
    auto body = Load(zelk_test::write_pib(b));
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->depthShiftDistance, 1.5f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(body->bodyMatrix[i], float(100 + i)) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(body->scale[i], float(2 + i)) << i;
    EXPECT_FLOAT_EQ(body->windSpeedMin, 5.0f);
    EXPECT_FLOAT_EQ(body->windSpeedMax, 6.0f);
    EXPECT_EQ(body->windSpeedPeriod, 7);
    EXPECT_FLOAT_EQ(body->windRateMin, 8.0f);
    EXPECT_FLOAT_EQ(body->windRateMax, 9.0f);
    EXPECT_EQ(body->windRatePeriod, 10);
    EXPECT_FLOAT_EQ(body->randomDelayMin, 11.0f);
    EXPECT_FLOAT_EQ(body->randomDelayMax, 12.0f);
    EXPECT_FLOAT_EQ(body->farFadeLength, 13.0f);
    EXPECT_FLOAT_EQ(body->farFadeStart, 14.0f);
    EXPECT_FLOAT_EQ(body->nearFadeLength, 15.0f);
    EXPECT_FLOAT_EQ(body->nearFadeStart, 16.0f);
}

TEST(PtcFile, HeaderFlagBits) {
    struct Case {
        uint32_t header;
        uint32_t body;
    };
    // Header bits 0x4 and 0x8 choose the wind, and when both are set the body's own wind wins: 0xC
    // gives the same flags as 0x4.
    const Case cases[] = {
        {0x1, kPtcBodyFarSort},     {0x2, kPtcBodyLatePass},     {0x4, kPtcBodyOwnWind},
        {0x8, kPtcBodyStageWind},   {0xC, kPtcBodyOwnWind},      {0x10, kPtcBodyNeverCulled},
        {0x20, kPtcBodyAttachedLight}, {0x40, kPtcBodyMainPass}, {0x80, kPtcBodyNearFade},
    };
    for (const Case& c : cases) {
        PibBody b;
        b.headerFlags = c.header;
        auto body = Load(zelk_test::write_pib(b));
        ASSERT_NE(body, nullptr);
        // The whole word is compared. With no emitters and no light in the body, a header bit must
        // produce its own flag and nothing else.
        EXPECT_EQ(body->flags, c.body) << std::hex << c.header;
    }
}

TEST(PtcFile, BareEmitterRecordIs391BytesAndLengthsCountEveryName) {
    PibEmitter e;
    // 388 fixed bytes and one count byte for each of the three name lists.
    EXPECT_EQ(zelk_test::write_pib_emitter(e).size(), 391u);
    e.embedded = std::string(10, 'x');
    // The first list has two slots, yet its third name still takes 32 bytes in the record. A
    // reader that skipped only the names it keeps would start the next list in the wrong place.
    e.names[0] = {"a.dds", "b.dds", "c.dds"};  // one more than the two slots
    e.names[2] = {"d.dds"};
    const std::string r = zelk_test::write_pib_emitter(e);
    // 10 embedded bytes, three list counts and four names of 32 bytes, 529 in all.
    ASSERT_EQ(r.size(), 388u + 10u + 3u + 32u * 4u);
    CPtcEmit emitter;
    uint8_t head[kPtcEmitHeadSize];
    // Parse returns the number of bytes it used, which is how the next record is found; 0 means
    // refused.
    EXPECT_EQ(emitter.Parse(reinterpret_cast<const uint8_t*>(r.data()), r.size(), 1, 0, "", head), r.size());
    // Cut right before the last list's count byte, the record is refused even where the byte beyond the cut
    // would read as an empty list.
    PibEmitter oneName;
    oneName.names[0] = {"a.dds"};
    const std::string named = zelk_test::write_pib_emitter(oneName);
    CPtcEmit cutNamed;
    // The buffer still holds the byte after the cut, and it is 0, so reading it would look like
    // success. The result can be 0 only if the length is checked before the count byte is read.
    EXPECT_EQ(cutNamed.Parse(reinterpret_cast<const uint8_t*>(named.data()), named.size() - 1, 1, 0, "", head), 0u);
    // Cut anywhere, the record is refused instead of read past its end.
    for (size_t cut : {size_t(0), size_t(390), size_t(397), r.size() - 1}) {
        // A fresh emitter for every cut, so nothing from an earlier attempt is parsed over. The
        // cut at 390 is one byte short of the smallest record.
        CPtcEmit short_;
        EXPECT_EQ(short_.Parse(reinterpret_cast<const uint8_t*>(r.data()), cut, 1, 0, "", head), 0u) << cut;
    }
}

TEST(PtcFile, EmitterRecordFields) {
    PibEmitter e = Billboard();
    // Shader option i is bit i + 1: 0x4 is option 1 and 0x20 is option 4. The shift by 6 puts the
    // flags above them.
    e.flagWord = 0x1u | 0x4u | 0x20u | ((kPtcEmitLooping | kPtcEmitTrail | kPtcEmitOffscreen) << 6);
    e.shaderIndex = 12;
    e.stateIndex = 5;
    e.blendIndex = 0xA3;
    e.compositeBlendIndex = 7;
    e.halfExtents[0] = 3.0f;
    e.halfExtents[1] = 4.0f;
    e.boxCentre[2] = -1.0f;
    e.compositeColour[0] = 0x11;
    e.compositeColour[3] = 0x44;
    e.compositeA[0] = 1;
    e.compositeA[1] = 2;
    e.compositeA[2] = 3;
    e.compositeA[3] = 4;
    e.compositeB[2] = 9;
    e.echoCount = 3;
    e.echoInterval = 40;
    e.params[12][3] = 600.0f;
    e.params[10][0] = 2.0f;
    e.params[13][3] = -1.0f;
    const std::string r = zelk_test::write_pib_emitter(e);
    CPtcEmit m;
    uint8_t head[kPtcEmitHeadSize];
    ASSERT_EQ(m.Parse(reinterpret_cast<const uint8_t*>(r.data()), r.size(), 1, 0, "", head), r.size());
    EXPECT_EQ(m.enabled, 1);
    EXPECT_EQ(m.shaderOptions[0], 0);
    EXPECT_EQ(m.shaderOptions[1], 1);
    EXPECT_EQ(m.shaderOptions[4], 1);
    EXPECT_EQ(m.flags, kPtcEmitLooping | kPtcEmitTrail | kPtcEmitOffscreen);
    EXPECT_TRUE(m.IsLooping());
    EXPECT_TRUE(m.HasTrail());
    EXPECT_FALSE(m.IsBillboard());
    EXPECT_EQ(m.shaderIndex, 12);
    EXPECT_EQ(m.stateIndex, 5);
    // The index is kept whole as stored, high bits included.
    EXPECT_EQ(m.blendIndex, 0xA3);
    EXPECT_EQ(m.compositeBlendIndex, 7);
    EXPECT_FLOAT_EQ(m.box[2], -1.0f);
    // Derived and not stored: the square root of 3 x 3 + 4 x 4 + 0 is 5.
    EXPECT_FLOAT_EQ(m.box[3], 5.0f);  // the half extents' length
    EXPECT_FLOAT_EQ(m.halfExtents[3], 0.0f);
    // The first file byte ends up in the low eight bits, so the colour is not byte-swapped the way
    // the numbers are.
    EXPECT_EQ(m.compositeColour & 0xFFu, 0x11u);  // file byte order kept
    EXPECT_EQ(m.compositeColour >> 24, 0x44u);
    EXPECT_FLOAT_EQ(m.compositeA[1], 2.0f);
    EXPECT_FLOAT_EQ(m.compositeA[3], 4.0f);
    EXPECT_FLOAT_EQ(m.compositeB[2], 9.0f);
    // The period comes from params[0][1] and the loop length from params[0][0]; the two differ
    // here so that a swap would show.
    EXPECT_EQ(m.GetPeriod(), 1500);
    EXPECT_EQ(m.GetLoopLength(), 3000);
    EXPECT_EQ(m.GetTrailLength(), 600);
    EXPECT_EQ(m.GetEchoInterval(), 40);
    // A positive params[10][0] is left alone, and then the -1 in params[13][3] stays too.
    EXPECT_FLOAT_EQ(m.params[10][0], 2.0f);   // positive: both unchanged
    EXPECT_FLOAT_EQ(m.params[13][3], -1.0f);
    // The head is handed back so that the source can read its counts from it. Its flag word is the
    // one from the record, with the enable and option bits still below the flags.
    const PtcEmitValues v = PtcEmitValuesFromHead(head);
    EXPECT_EQ(v.shaderIndex, 12);
    EXPECT_EQ(v.geomKind, 2);
    EXPECT_EQ(v.vertexCount, 4);
    EXPECT_EQ(v.flagWord, e.flagWord);
    // Without embedded data or names the texture ids are -1, the value for none.
    EXPECT_EQ(m.embeddedTexture, -1);
    EXPECT_EQ(m.textures[0], -1);
}

TEST(PtcFile, NonPositiveParameterTenXTakesItsDefault) {
    struct Case {
        float x, w, wantX;
    };
    // Once x is zero or below, the sign of w picks the default: 0.1 for w of zero or more, 0.0001
    // for a negative w. In either case w itself is then reset to 0.
    const Case cases[] = {{-3.0f, 0.0f, 0.1f}, {-3.0f, 2.0f, 0.1f}, {0.0f, -1.0f, 0.0001f}, {-3.0f, -0.5f, 0.0001f}};
    for (const Case& c : cases) {
        PibEmitter e;
        e.params[10][0] = c.x;
        e.params[13][3] = c.w;
        const std::string r = zelk_test::write_pib_emitter(e);
        CPtcEmit m;
        uint8_t head[kPtcEmitHeadSize];
        ASSERT_NE(m.Parse(reinterpret_cast<const uint8_t*>(r.data()), r.size(), 1, 0, "", head), 0u);
        EXPECT_FLOAT_EQ(m.params[10][0], c.wantX) << c.x << " " << c.w;
        EXPECT_FLOAT_EQ(m.params[13][3], 0.0f);
    }
}

TEST(PtcFile, InstanceRecordsKeepWordSevenInFileOrder) {
    uint8_t in[2 * 128];
    // 256 bytes take every value from 0 to 255 once, so a byte that came from the wrong place
    // cannot match by chance.
    for (size_t i = 0; i < sizeof in; ++i) in[i] = uint8_t(i);
    uint8_t out[sizeof in];
    PtcConvertInstances(out, in, 2, 128);
    // Every word is reversed but word 7. In the first record bytes 0 1 2 3 become 3 2 1 0, while
    // bytes 28 to 31 stay in order. The second record proves that the exception is counted per
    // record and not over the whole buffer.
    for (size_t r = 0; r < 2; ++r)
        for (size_t w = 0; w < 32; ++w) {
            const uint8_t* a = in + r * 128 + 4 * w;
            const uint8_t* b = out + r * 128 + 4 * w;
            if (w == 7)
                EXPECT_EQ(std::memcmp(a, b, 4), 0) << r;
            else
                EXPECT_TRUE(b[0] == a[3] && b[1] == a[2] && b[2] == a[1] && b[3] == a[0]) << r << " " << w;
        }
}

TEST(PtcFile, BodyFlagsFromEmittersAndSourceKinds) {
    PibBody b;
    b.id = 77;
    PibEmitter loop = Billboard();
    loop.flagWord = 1u | ((kPtcEmitBillboard | kPtcEmitLooping | kPtcEmitWaterMaskA | kPtcEmitSamplesLights) << 6);
    loop.echoCount = 2;
    PibEmitter model = Billboard();
    // Neither the billboard nor the upright flag is set, which makes this emitter's source a
    // model.
    model.flagWord = 1u | ((kPtcEmitOffscreen | kPtcEmitCompositeScene | kPtcEmitTintedReset | kPtcEmitStageLights) << 6);
    // Two records of 144 bytes make 72 words. At the billboard's 128 bytes the loader would lose
    // its place before the third emitter.
    model.instanceWords.assign(2 * 144 / 4, 1u);  // model records are 144 bytes
    model.echoCount = 5;
    PibEmitter upright = Billboard();
    upright.flagWord = 1u | ((kPtcEmitUpright | kPtcEmitWaterMaskB) << 6);
    upright.geomKind = 9;  // no geometry
    upright.geometryWords.clear();
    b.emitters = {loop, model, upright};
    auto body = Load(zelk_test::write_pib(b));
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(int(body->emitterCount), 3);
    // The body collects flags from all its emitters. Comparing the whole word also shows that
    // flags with no counterpart in the body add nothing.
    EXPECT_EQ(body->flags, kPtcBodyLoops | kPtcBodyWaterMaskA | kPtcBodySamplesLights | kPtcBodyRefracts |
                               kPtcBodyTinted | kPtcBodyLit | kPtcBodyUpright | kPtcBodyWaterMaskB);
    // The largest count among the emitters, not their sum: 2 and 5 give 5.
    EXPECT_EQ(body->echoCountMax, 5);
    EXPECT_NE(dynamic_cast<CPtcSrcBill*>(body->emitters[0]->GetSource(0)), nullptr);
    EXPECT_NE(dynamic_cast<CPtcSrcModel*>(body->emitters[1]->GetSource(0)), nullptr);
    EXPECT_NE(dynamic_cast<CPtcSrcBill*>(body->emitters[2]->GetSource(0)), nullptr);  // upright counts as billboard
    EXPECT_EQ(body->emitters[1]->GetSource(0)->GetInstanceCount(), 2);
}

TEST(PtcFile, BadCountsAndLengthsRefuseTheBody) {
    PibBody b;
    b.emitters = {Billboard()};
    const std::string good = zelk_test::write_pib(b);
    // The unchanged bytes must load, or the refusals below could have another cause than the one
    // each case changes.
    ASSERT_NE(Load(good), nullptr);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than the header", good.substr(0, 191)});
    cases.push_back({"cut inside the source", good.substr(0, good.size() - 1)});
    PibBody many = b;
    many.emitterCountOverride = 33;
    cases.push_back({"33 emitters", zelk_test::write_pib(many)});
    PibBody negative = b;
    negative.emitterCountOverride = int64_t(-5);
    cases.push_back({"negative emitter count", zelk_test::write_pib(negative)});
    PibBody more = b;
    // One record is present but two are announced, so the loader would run on past the end for the
    // second.
    more.emitterCountOverride = 2;
    cases.push_back({"more emitters than records", zelk_test::write_pib(more)});
    PibBody n = b;
    n.emitters[0].instanceCountOverride = int64_t(-1);
    cases.push_back({"negative instance count", zelk_test::write_pib(n)});
    PibBody huge = b;
    // 0x7FFFFFFF x 128 does not fit 32 bits and would wrap to -128, so the size has to be checked
    // in a wider type or by division.
    huge.emitters[0].instanceCountOverride = 0x7FFFFFFF;
    cases.push_back({"instance count past the member", zelk_test::write_pib(huge)});
    PibBody v = b;
    // 0x40000000 x 20 is exactly five times 2^32. In 32 bits the size would be 0, and the record
    // would seem to fit.
    v.emitters[0].vertexCount = 0x40000000;
    cases.push_back({"vertex count past the member", zelk_test::write_pib(v)});
    PibBody s = b;
    // Added to an offset in 32 bits, this size acts as -16 and would move the reader backwards
    // instead of past the end.
    s.emitters[0].embeddedSizeOverride = 0xFFFFFFF0;
    cases.push_back({"embedded size past the member", zelk_test::write_pib(s)});
    // A source with neither geometry nor instances is its 4-byte count alone: cut inside it, the body is
    // refused even though the bytes beyond the cut would read as a zero count.
    PibBody empty;
    empty.emitters = {PibEmitter{}};
    // A geometry kind past the known layouts means no vertex bytes, which leaves the instance
    // count as the last thing in the member.
    empty.emitters[0].geomKind = kPtcGeomKinds;
    const std::string emptyBytes = zelk_test::write_pib(empty);
    ASSERT_NE(Load(emptyBytes), nullptr);
    cases.push_back({"source shorter than its count", emptyBytes.substr(0, emptyBytes.size() - 1)});
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
}

TEST(PtcFile, ThirtyTwoEmittersIsTheMostABodyHolds) {
    PibBody b;
    b.emitters.assign(kPtcMaxEmitters, PibEmitter{});
    auto body = Load(zelk_test::write_pib(b));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(int(body->emitterCount), kPtcMaxEmitters);
    // The writer stores a true count of 33 with 33 whole records, so it is the limit that refuses
    // this body and not a shortage of bytes.
    b.emitters.push_back(PibEmitter{});
    EXPECT_EQ(Load(zelk_test::write_pib(b)), nullptr);
}

TEST(PtcFile, SourcesBuildBuffersAndBindingWithGraphics) {
    // Has to exist before Load, because the buffers are made while the body is read. Being
    // declared first, it is also destroyed after the body that holds them.
    zelk_test::ScopedGraphics graphics;
    PibBody b;
    b.emitters = {Billboard()};
    auto body = Load(zelk_test::write_pib(b));
    ASSERT_NE(body, nullptr);
    const CPtcSrc* src = body->emitters[0]->GetSource(0);
    ASSERT_NE(src, nullptr);
    EXPECT_NE(src->GetGeometryBuffer(), nullptr);
    EXPECT_NE(src->GetInstanceBuffer(), nullptr);
    EXPECT_EQ(src->GetInstanceCount(), 2);
}

TEST(PtcFile, AnUnknownVertexLayoutTakesNoBytesAndMakesNoGeometry) {
    zelk_test::ScopedGraphics graphics;
    PibBody b;
    PibEmitter unknown = Billboard();
    unknown.geomKind = kPtcGeomKinds;  // past the known layouts: its vertex count stands for nothing
    unknown.geometryWords.clear();
    // The known emitter behind it is the real check: its record is found only if the unknown
    // layout took no vertex bytes, although the record still says four vertices.
    b.emitters = {unknown, Billboard()};
    auto body = Load(zelk_test::write_pib(b));
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(int(body->emitterCount), 2);
    const CPtcSrc* src = body->emitters[0]->GetSource(0);
    EXPECT_EQ(src->GetGeometryBuffer(), nullptr);
    EXPECT_EQ(src->GetInstanceCount(), 2);
    EXPECT_NE(src->GetInstanceBuffer(), nullptr);
    EXPECT_NE(body->emitters[1]->GetSource(0)->GetGeometryBuffer(), nullptr);
}

TEST(PtcManagerData, LoadedMembersFillTheBodyTableOnceAndTheDataStaysTheCallers) {
    CActionPtcMan manager(kActionIdPtcMan, 20, 2, kActionNoParent);
    PibBody b;
    b.id = 300;
    b.emitters = {Billboard()};
    std::string bytes = zelk_test::write_pib(b);
    const std::string before = bytes;
    manager.AddSource(bytes.data(), uint32_t(bytes.size()), 6);
    // Swapping the words in place would spoil the caller's data, and a second load of the same
    // bytes would read them wrongly.
    EXPECT_EQ(bytes, before);  // converted in copies
    CPtcBody* body = manager.FindBody(300);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsReady());
    EXPECT_EQ(body->group, 6);
    // A second member with the same id builds nothing.
    manager.AddSource(bytes.data(), uint32_t(bytes.size()), 7);
    int32_t held = 0;
    // Counts the filled slots directly, since FindBody would return a single match even if the
    // table held the id twice.
    for (CPtcBody* slot : manager.m_bodies) held += slot != nullptr ? 1 : 0;
    EXPECT_EQ(held, 1);
    // The first body stays as it was, and the second call does not even move it to group 7.
    EXPECT_EQ(manager.FindBody(300)->group, 6);
    // A member whose length does not hold its records is not added.
    PibBody other = b;
    other.id = 301;
    // 300 bytes end inside the emitter record, which is at least 391 bytes by itself.
    const std::string cut = zelk_test::write_pib(other).substr(0, 300);
    manager.AddSource(cut.data(), uint32_t(cut.size()), 6);
    EXPECT_EQ(manager.FindBody(301), nullptr);
}

TEST(PtcBody, TexturesSuppressionAndEmitterSlots) {
    CPtcBody body;
    auto* first = new CPtcEmit();
    auto* second = new CPtcEmit();
    // Only the second slot is filled, so the lookup must go past the empty first slot.
    second->textures[1] = 42;
    auto* third = new CPtcEmit();
    third->textures[0] = 43;
    ASSERT_TRUE(body.AddEmitter(first));
    ASSERT_TRUE(body.AddEmitter(second));
    ASSERT_TRUE(body.AddEmitter(third));
    // The index counts emitters that have a texture, not emitters: 0 is the second emitter and 1
    // the third. Past the last one the answer is -1.
    EXPECT_EQ(body.GetTextureId(0), 42);  // the first emitter has none
    EXPECT_EQ(body.GetTextureId(1), 43);
    EXPECT_EQ(body.GetTextureId(2), -1);
    EXPECT_EQ(body.CountTextures(), 2);
    second->textures[1] = third->textures[0] = -1;  // not real textures: nothing to release
    // Three emitters are in already, so this fills the body exactly to its limit.
    for (int32_t i = 3; i < kPtcMaxEmitters; ++i) ASSERT_TRUE(body.AddEmitter(new CPtcEmit()));
    auto* extra = new CPtcEmit();
    EXPECT_FALSE(body.AddEmitter(extra));
    // A refused emitter stays with the caller; an accepted one belongs to the body and must not be
    // deleted here.
    delete extra;

    // A blood body (ids 21,070,000-21,079,999) is suppressed while the story turns the blood off.
    struct Case {
        int32_t id;
        bool bloodOff;
        bool suppressed;
    };
    // The ids on either side of both ends of the range are covered. The same body serves all
    // cases, so an update must be able to lift the suppression as well as set it.
    const Case cases[] = {{21075000, true, true},  {21075000, false, false}, {21069999, true, false},
                          {21070000, true, true},  {21079999, true, true},   {21080000, true, false}};
    for (const Case& c : cases) {
        body.id = c.id;
        // 1140 is the first flag of the third triple. Its two closing flags are not set here, so
        // it alone turns the blood off.
        CScenarioState::SetNamedFlag(1140, c.bloodOff ? 1 : 0);
        body.UpdateSuppression();
        EXPECT_EQ(body.IsSuppressed(), c.suppressed) << c.id << " " << c.bloodOff;
    }
    // The flags are global state and must be clear again for the tests that follow.
    CScenarioState::SetNamedFlag(1140, 0);
}

// The blood is off while the first flag of one of the five triples is set and its other two are clear.
TEST(PtcFile, AnEmitterHoldsAtMostFourSources) {
    CPtcEmit emitter;
    for (int32_t i = 0; i < kPtcMaxSources; ++i) ASSERT_TRUE(emitter.AddSource(new CPtcSrcBill()));
    auto* extra = new CPtcSrcBill();
    EXPECT_FALSE(emitter.AddSource(extra));
    // As with a body's emitters, a refused source is still the caller's to delete.
    delete extra;
    EXPECT_EQ(int(emitter.sourceCount), kPtcMaxSources);
    EXPECT_FALSE(emitter.AddSource(nullptr));
}

TEST(PtcBody, BloodIsOffByTheScenarioFlagTriples) {
    struct Case {
        const char* what;
        std::vector<int32_t> set;
        bool off;
    };
    // The triples start at 1134, 1137, 1140, 1143 and 1146. One open triple is enough: in the
    // seventh case 1135 closes the first, yet 1140 keeps the blood off. 1133 and 1149 lie just
    // outside the range and must have no effect.
    const Case cases[] = {
        {"none set", {}, false},
        {"first of the first triple", {1134}, true},
        {"first of the last triple", {1146}, true},
        {"first and second", {1137, 1138}, false},
        {"first and third", {1143, 1145}, false},
        {"only the closing flags", {1135, 1136}, false},
        {"one triple closed, another open", {1134, 1135, 1140}, true},
        {"a flag beside the triples", {1133, 1149}, false},
    };
    for (const Case& c : cases) {
        // Every case starts from cleared flags, as a leftover from the one before could open or
        // close a triple.
        for (int32_t n = 1133; n <= 1149; ++n) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.set) CScenarioState::SetNamedFlag(n, 1);
        EXPECT_EQ(IsBloodSuppressed(), c.off) << c.what;
    }
    for (int32_t n = 1133; n <= 1149; ++n) CScenarioState::SetNamedFlag(n, 0);
}

TEST(PtcManagerData, PlayTakesTheLoadedBodiesOfASetAndItsBlocks) {
    CActionPtcMan manager(kActionIdPtcMan, 20, 2, kActionNoParent);
    PibBody b;
    b.id = 12;
    b.endTime = 600;
    b.emitters = {Billboard()};
    const std::string bytes = zelk_test::write_pib(b);
    manager.AddSource(bytes.data(), uint32_t(bytes.size()), 1);
    zelk_test::PcdTables t;
    zelk_test::PcdSetRecord set;
    set.setId = 50960002;
    set.count = 3;
    set.components[0] = 11;  // not loaded
    set.components[1] = 12;
    set.components[2] = 13;  // not loaded
    // The blocks follow the place in the instance and not in the set. Body 12 is component 1, but
    // as the first loaded one it becomes body 0 and takes time, delay and matrix from block 0.
    set.rawTimes[0] = 250;
    set.startDelays[0] = 40;
    set.matrices[0][0] = 2.0f;
    t.sets.push_back(set);
    const std::string pcd = zelk_test::write_pcd(t);
    manager.AddPcdData(pcd.data(), uint32_t(pcd.size()));

    CPtcInstance* p = manager.Play(50960002);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetBodyCount(), 1);  // only the second component is loaded
    EXPECT_EQ(p->GetBody(0), manager.FindBody(12));
    // Each instance that plays a body holds one reference to it.
    EXPECT_EQ(manager.FindBody(12)->referenceCount, 1);
    EXPECT_EQ(p->m_setId, 50960002);
    EXPECT_EQ(p->GetRawTime(0), 250);
    EXPECT_EQ(p->GetStartDelay(0), 40);
    EXPECT_FLOAT_EQ(p->GetBodyMatrix(0)[0], 2.0f);
    EXPECT_NE(p->m_insFlags & kPtcInsPlaying, 0u);
    p->AdvanceTime(600);  // 250 + 600 - 40 reaches the end time
    EXPECT_TRUE(p->IsFinished());
    // A plain particle id plays its own body without set blocks.
    CPtcInstance* q = manager.Play(12);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetBodyCount(), 1);
    EXPECT_EQ(q->m_setId, -1);
    EXPECT_EQ(q->GetRawTime(0), 0);
    manager.KillAll();
    // Both instances used body 12, so the count returns to 0 only if each gave its reference back.
    EXPECT_EQ(manager.FindBody(12)->referenceCount, 0);
}

// What an id stands for: its loaded sources, the id it resolved to (-1 for itself) and the set it names
// (-1 for an id that expands to itself alone); an instance takes set blocks only from a set led by another id.
TEST(PtcManagerData, SourcesOfAnIdReportTheSetUnlessItIsItsOwnOnlyMember) {
    CActionPtcMan manager(kActionIdPtcMan, 20, 2, kActionNoParent);
    PibBody b;
    b.id = 12;
    b.endTime = 600;
    b.emitters = {Billboard()};
    const std::string bytes = zelk_test::write_pib(b);
    manager.AddSource(bytes.data(), uint32_t(bytes.size()), 1);
    zelk_test::PcdTables t;
    auto addSet = [&t](int32_t id, std::vector<int32_t> members) {
        zelk_test::PcdSetRecord set;
        set.setId = id;
        set.count = int32_t(members.size());
        for (size_t i = 0; i < members.size(); ++i) set.components[i] = members[i];
        // All sets carry the same raw time, so 250 in an instance shows that it took its blocks
        // from a set, and 0 that it did not.
        set.rawTimes[0] = 250;
        t.sets.push_back(set);
    };
    addSet(50960002, {11, 12});        // led by another id
    addSet(50960003, {50960003, 12});  // led by its own id
    addSet(50960004, {12});            // one member, another id
    const std::string pcd = zelk_test::write_pcd(t);
    manager.AddPcdData(pcd.data(), uint32_t(pcd.size()));
    struct Case {
        int32_t id;
        int32_t sources, outSet, instanceSet;
    };
    // The third case separates the two results. The collection reports set 50960003, but because
    // that set is led by its own id the instance takes no set and starts at raw time 0. A single
    // member with another id, as in the fourth case, still counts as a set.
    const Case cases[] = {
        {12, 1, -1, -1},
        {50960002, 1, 50960002, 50960002},
        {50960003, 1, 50960003, -1},
        {50960004, 1, 50960004, 50960004},
        {99, 0, -1, -1},  // nothing loaded under that id
    };
    for (const Case& c : cases) {
        CPtcBody* out[kPtcSetComponents] = {};
        // Started at a value that is no valid answer, so -1 must really have been written, even
        // for id 99 where nothing was found.
        int32_t outId = 7, outSet = 7;
        EXPECT_EQ(manager.CollectParticleSources(out, c.id, nullptr, false, &outId, &outSet), c.sources) << c.id;
        if (c.sources > 0) {
            EXPECT_EQ(out[0], manager.FindBody(12)) << c.id;
        }
        EXPECT_EQ(outId, -1) << c.id << ": resolved to itself";
        EXPECT_EQ(outSet, c.outSet) << c.id;
        CPtcInstance* p = manager.Play(uint32_t(c.id));
        if (c.sources == 0) {
            EXPECT_EQ(p, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.id;
        // Play must agree with the collection on which bodies it finds, but it applies the
        // stricter rule for the set.
        EXPECT_EQ(p->m_setId, c.instanceSet) << c.id;
        EXPECT_EQ(p->m_requestedId, -1) << c.id;
        EXPECT_EQ(p->GetRawTime(0), c.instanceSet != -1 ? 250 : 0) << c.id;
    }
    manager.KillAll();
}

TEST(PtcFile, EchoCountsFromDataStayWithinBounds) {
    struct Case {
        int32_t stored, kept;
    };
    // Stored counts are held between 0 and 32. The cases cover the limit, one above it, the
    // largest integer and a negative count, which would otherwise set the number of draws and
    // trails.
    const Case cases[] = {{3, 3}, {32, 32}, {33, 32}, {0x7FFFFFFF, 32}, {-4, 0}};
    for (const Case& c : cases) {
        PibEmitter e;
        e.echoCount = c.stored;
        const std::string r = zelk_test::write_pib_emitter(e);
        CPtcEmit m;
        uint8_t head[kPtcEmitHeadSize];
        ASSERT_NE(m.Parse(reinterpret_cast<const uint8_t*>(r.data()), r.size(), 1, 0, "", head), 0u);
        EXPECT_EQ(m.GetEchoCount(), c.kept) << c.stored;
    }
}

TEST(PtcFile, BillboardScreenCompositeSetsItsConstantsShadersAndDrawsOneScreenQuad) {
    zelk_test::recording_context rec;
    const PtcShaderPair saved = g_ptcScreenCompositeShaders;
    g_ptcScreenCompositeShaders = {5, 9};
    CPtcSrcBill src;
    src.DrawScreen();
    // Restored before the first check, so a failed ASSERT cannot leave the test's shaders in the
    // global.
    g_ptcScreenCompositeShaders = saved;

    const vqd::render_context* c = rec.context();
    const float first[4] = {0.05f, 0.05f, 0.01f, 0.0f};
    const float second[4] = {0.0029296875f, 0.0029296875f, 0.1f, 2.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c->ps_registers[208].v[i], first[i]);
        EXPECT_FLOAT_EQ(c->ps_registers[209].v[i], second[i]);
    }
    // The two indices differ so that vertex and pixel shader cannot be swapped unnoticed.
    EXPECT_EQ(c->vs_index, 5);
    EXPECT_EQ(c->ps_index, 9);
    EXPECT_EQ(c->depth_mode, 3u);

    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].stride, 24u);
    ASSERT_EQ(draws[0].count, 4u);
    struct V {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // The corners run clockwise from the top left over 1280 x 720, with texture coordinates from
    // exactly 0 to 1. Nothing is shifted here, which is why the comparisons below can be exact.
    const V want[4] = {{0, 0, 0, 0xFFFFFFFFu, 0, 0},
                       {1280, 0, 0, 0xFFFFFFFFu, 1, 0},
                       {1280, 720, 0, 0xFFFFFFFFu, 1, 1},
                       {0, 720, 0, 0xFFFFFFFFu, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        V got;
        std::memcpy(&got, draws[0].vertices.data() + i * sizeof(V), sizeof got);
        EXPECT_EQ(got.x, want[i].x);
        EXPECT_EQ(got.y, want[i].y);
        EXPECT_EQ(got.colour, want[i].colour);
        EXPECT_EQ(got.u, want[i].u);
        EXPECT_EQ(got.v, want[i].v);
    }
}

namespace {

// The particle packs as the game loads them: the area pack "data/effect/ptc_arc/tst.par" lies in a pack
// mounted in memory, the particle manager is action 35 of a live action manager, and the graphics layer runs.
class PtcPackTextures : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        // The manager and the graphics layer come before the particle manager: the global must
        // point to a live manager when the action is created, and loading makes textures and
        // buffers.
        actions = new CActionManager();
        g_pActionManager = actions;
        graphics = std::make_unique<zelk_test::ScopedGraphics>(false);
        ptc = static_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
        ASSERT_NE(ptc, nullptr);
    }
    void TearDown() override {
        // The actions go first, while graphics still runs, because the bodies they hold own
        // textures. Only then can graphics stop and the manager be deleted.
        actions->DestroyAll();
        graphics.reset();
        delete actions;
        g_pActionManager = nullptr;
        Loaders::TearDown();
    }
    // Mounts the area pack holding the members and loads it as the area list "tst".
    void LoadAreaPack(const std::vector<zelk_test::ParMember>& members) {
        // Kept in a member because the mounted pack is served from memory, so its bytes must last
        // for the whole test.
        outer = zelk_test::write_par({{"tst.par", zelk_test::write_par(members)}});
        // A failed ASSERT leaves this helper only. The test goes on and then stops at its own
        // check that the body exists.
        ASSERT_NE(MountInMemory("data/effect/ptc_arc", outer), 0u);
        ptc->LoadAreaArchives("tst");
        // The load is only requested above; pumping the loaders carries it out, so the body can be
        // looked up afterwards.
        Pump();
    }
    static PibEmitter Named(std::vector<std::string> first, std::vector<std::string> second,
                            std::vector<std::string> third) {
        // The three lists end in different fields: the first in the two texture slots, the second
        // in thirdTexture and the last in compositeTexture.
        PibEmitter e;
        e.names[0] = std::move(first);
        e.names[1] = std::move(second);
        e.names[2] = std::move(third);
        return e;
    }
    CActionManager* actions = nullptr;
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    CActionPtcMan* ptc = nullptr;
    std::string outer;
};

}  // namespace

TEST_F(PtcPackTextures, NamedTexturesAreReadFromTheBodysPackIntoTheirSlots) {
    PibBody b;
    b.id = 300;
    // The missing name stands in the second slot, so it must leave that slot at -1 without
    // disturbing the lists after it.
    b.emitters = {Named({"t0.dds", "absent.dds"}, {"t2.dds"}, {"t3.dds"}), Named({}, {}, {}),
                  Named({"t3.dds"}, {}, {})};
    LoadAreaPack({{"fx.pib", zelk_test::write_pib(b)},
                  {"t0.dds", zelk_test::small_dds(1)},
                  {"t2.dds", zelk_test::small_dds(2)},
                  {"t3.dds", zelk_test::small_dds(3)}});
    const CPtcBody* body = ptc->FindBody(300);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(int(body->emitterCount), 3);
    const CPtcEmit& first = *body->emitters[0];
    EXPECT_GE(first.textures[0], 0) << "list 1, first name";
    EXPECT_EQ(first.textures[1], -1) << "a name the pack does not hold";
    EXPECT_GE(first.thirdTexture, 0) << "list 2";
    EXPECT_GE(first.compositeTexture, 0) << "list 3";
    EXPECT_NE(first.textures[0], first.thirdTexture);
    EXPECT_NE(first.thirdTexture, first.compositeTexture);
    for (int32_t id : {first.textures[0], first.thirdTexture, first.compositeTexture})
        EXPECT_EQ(vqd::gs_texture_sampler_word(id) & 7u, 6u) << "filter entry 2, texture " << id;
    // A name made once is found again: the later emitter shares the texture.
    EXPECT_EQ(body->emitters[1]->textures[0], -1);
    // The first emitter made t3.dds as its composite texture. The third names it in another list
    // and still gets the same id, so sharing goes by name and not by slot.
    EXPECT_EQ(body->emitters[2]->textures[0], first.compositeTexture);
    EXPECT_EQ(body->GetTextureId(0), first.textures[0]);
    // The first emitter counts once although it has three textures, and the second has none, so
    // index 1 is already the third emitter.
    EXPECT_EQ(body->GetTextureId(1), first.compositeTexture);
}

TEST_F(PtcPackTextures, NamesBeyondAListsSlotsFillNoOtherSlot) {
    PibBody b;
    b.id = 302;
    // Three names for two slots in the first list and two names for one slot in the last.
    b.emitters = {Named({"t0.dds", "t2.dds", "t3.dds"}, {}, {"t3.dds", "t0.dds"})};
    LoadAreaPack({{"fx.pib", zelk_test::write_pib(b)},
                  {"t0.dds", zelk_test::small_dds(1)},
                  {"t2.dds", zelk_test::small_dds(2)},
                  {"t3.dds", zelk_test::small_dds(3)}});
    const CPtcBody* body = ptc->FindBody(302);
    ASSERT_NE(body, nullptr);
    const CPtcEmit& e = *body->emitters[0];
    EXPECT_GE(e.textures[0], 0);
    EXPECT_GE(e.textures[1], 0);
    EXPECT_EQ(e.thirdTexture, -1) << "the first list's third name is not the second list's";
    EXPECT_GE(e.compositeTexture, 0);
    // The spare name is t0.dds, the texture in the first slot. Had it replaced t3.dds, the two ids
    // would be equal.
    EXPECT_NE(e.compositeTexture, e.textures[0]) << "the last list keeps its first name";
}

TEST_F(PtcPackTextures, TheEmbeddedTextureIsNamedByBodyAndEmitter) {
    PibBody b;
    b.id = 301;
    b.emitters = {PibEmitter{}, PibEmitter{}};
    // Only the second emitter has embedded data, so the index in the expected name is 1 and not
    // the default 0.
    b.emitters[1].embedded = zelk_test::small_dds(4);
    LoadAreaPack({{"fx.pib", zelk_test::write_pib(b)}});
    const CPtcBody* body = ptc->FindBody(301);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->emitters[0]->embeddedTexture, -1);
    const int32_t embedded = body->emitters[1]->embeddedTexture;
    ASSERT_GE(embedded, 0);
    // The key is the body id padded to seven digits, a dash and the emitter's index: body 301,
    // emitter 1. Finding the same id under it shows that the texture was registered by that name.
    EXPECT_EQ(vqd::gs_find_resource_by_key(vqd::cgs_texture_path_key("0000301-1").bytes, 0), embedded);
    EXPECT_EQ(vqd::gs_texture_sampler_word(embedded) & 7u, 0u) << "filter entry 0";
}
