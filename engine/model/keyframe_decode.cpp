/*
 * Decodes the value of a motion track at a sample, which names a key index and a fraction towards
 * the next key. The format number selects a decoder from one table, and that decoder reads the raw
 * key bytes, blends where its format allows it and writes the result to the caller's output. The
 * caller must supply an index whose key exists, a following key when a blending format gets a
 * nonzero fraction, and an output large enough for the format. Keys must already be in native byte
 * order.
 */
#include "engine/model/keyframe_decode.h"

#include <cmath>
#include <cstring>

#include "engine/base/half_float.h"
#include "engine/model/quaternion.h"
#include "engine/model/model_bytes.h"

namespace vqd {

namespace {

using model_bytes::load;

// Fixed-point scales: a stored 16384 means 1.0 with the first, and 32768 means 1.0 with the
// second.
constexpr float kScale14 = 1.0f / 16384.0f;
constexpr float kScale15 = 1.0f / 32768.0f;

// The index is widened before the multiplication so that the byte offset is not computed in 32
// bits.
const uint8_t* key_at(const cgs_motion_track* track, uint32_t index, uint32_t key_bytes) {
    return track->keys() + size_t(index) * key_bytes;
}

void store_quat(void* output, const quat4& q) { std::memcpy(output, &q, sizeof q); }

// Rotation formats: decode key k (and k + 1), blend with slerp and normalise.
template <uint32_t KeyBytes, quat4 (*Decode)(const cgs_motion_track*, const uint8_t*)>
void decode_rotation_slerp(const cgs_motion_track* track, void* output, const cgs_key_sample* s) {
    const quat4 a = Decode(track, key_at(track, s->index, KeyBytes));
    // At fraction zero the next key is not touched, so the last key of a track can be sampled
    // although none follows it.
    if (s->fraction == 0.0f) {
        store_quat(output, a);
        return;
    }
    const quat4 b = Decode(track, key_at(track, s->index + 1, KeyBytes));
    store_quat(output, quat_normalize(quat_slerp(a, b, s->fraction)));
}

quat4 rebuild_w(const cgs_motion_track*, const uint8_t* k) {
    const float x = load<float>(k), y = load<float>(k + 4), z = load<float>(k + 8);
    // The keys hold x, y and z of a unit quaternion, and w is rebuilt as the non-negative root.
    // With x = 0.6 and y = z = 0 the rest is 0.64 and w is 0.8. Rounding can push the rest just
    // below zero, so it is clamped before the root.
    const float rest = 1.0f - x * x - y * y - z * z;
    return {x, y, z, std::sqrt(rest > 0.0f ? rest : 0.0f)};
}

quat4 short4(const cgs_motion_track*, const uint8_t* k) {
    // Normalising takes out the length error that 16-bit rounding leaves.
    return quat_normalize({load<int16_t>(k) * kScale14, load<int16_t>(k + 2) * kScale14,
                           load<int16_t>(k + 4) * kScale14, load<int16_t>(k + 6) * kScale14});
}

template <int Axis>
quat4 axis_float(const cgs_motion_track*, const uint8_t* k) {
    // A key for a rotation about one axis stores that component first and w second; the other two
    // components are zero. The pair is used as stored, without normalising.
    float q[4] = {0, 0, 0, load<float>(k + 4)};
    q[Axis] = load<float>(k);
    return {q[0], q[1], q[2], q[3]};
}

// The 16-bit form of the single-axis key. Its pair is brought back to unit length: 11585 and 11585
// give about 0.7071 each, a quarter turn. An all-zero key skips the division and stays zero.
template <int Axis>
quat4 axis_short(const cgs_motion_track*, const uint8_t* k) {
    float a = load<int16_t>(k) * kScale14;
    float w = load<int16_t>(k + 2) * kScale14;
    const float len2 = a * a + w * w;
    if (len2 > 0.0f) {
        const float inv = 1.0f / std::sqrt(len2);
        a *= inv;
        w *= inv;
    }
    float q[4] = {0, 0, 0, w};
    q[Axis] = a;
    return {q[0], q[1], q[2], q[3]};
}

// Three 10-bit fields (bits 20-29, 10-19, 0-9 of word >> 2) fill the stored components in x, y, z, w
// order skipping the one named by bits 0-1, each scaled by the track's range and minimum.
quat4 compressed(const cgs_motion_track* track, const uint8_t* k) {
    const uint32_t word = load<uint32_t>(k);
    // The range header sits directly before the first key, so keys() must point past it. It holds
    // four signed minimums and then four unsigned ranges, indexed by component and not by packed
    // field.
    const uint8_t* range_header = track->keys() - 16;
    const uint32_t missing = word & 3;
    const uint32_t packed = word >> 2;
    float out[4];
    float sum = 0.0f;
    // c walks the components while field walks the packed values, and only c advances at the
    // missing one. With missing = 1 the three fields go to components 0, 2 and 3.
    for (uint32_t c = 0, field = 0; c < 4; ++c) {
        if (c == missing) continue;
        const uint32_t bits = (packed >> (20 - 10 * field)) & 0x3FF;
        ++field;
        const float minimum = load<int16_t>(range_header + 2 * c) * kScale15;
        const float range = load<uint16_t>(range_header + 8 + 2 * c) * kScale15;
        // For example, bits 512 with range 1.0 and minimum -0.5 give 0.5 - 0.5 = 0.
        out[c] = float(bits) / 1024.0f * range + minimum;
        sum += out[c] * out[c];
    }
    // The left-out component follows from unit length and is taken as non-negative; the clamp
    // keeps rounding from producing the root of a negative number.
    out[missing] = std::sqrt(1.0f - sum > 0.0f ? 1.0f - sum : 0.0f);
    return {out[0], out[1], out[2], out[3]};
}

// Follows the same steps as the slerp decoder, but unpacks 32-bit keys and blends them with
// quat_nlerp.
void decode_packed_nlerp(const cgs_motion_track* track, void* output, const cgs_key_sample* s) {
    const quat4 a = quat_unpack32(load<uint32_t>(key_at(track, s->index, 4)));
    if (s->fraction == 0.0f) {
        store_quat(output, a);
        return;
    }
    const quat4 b = quat_unpack32(load<uint32_t>(key_at(track, s->index + 1, 4)));
    store_quat(output, quat_nlerp(a, b, s->fraction));
}

void decode_colour(const cgs_motion_track* track, void* output, const cgs_key_sample* s) {
    const uint8_t* a = key_at(track, s->index, 4);
    auto* out = static_cast<uint8_t*>(output);
    if (s->fraction == 0.0f) {
        std::memcpy(out, a, 4);
        return;
    }
    const uint8_t* b = a + 4;
    const float t = s->fraction;
    for (int c = 0; c < 4; ++c) {
        const float ca = a[c] / 255.0f, cb = b[c] / 255.0f;
        // Each channel is blended on its own and rounded to the nearest step: 0 and 100 at 0.5
        // give 50. The clamp keeps the value in the byte range before the cast, because converting
        // an out-of-range float is undefined.
        float v = std::floor((ca + (cb - ca) * t) * 255.0f + 0.5f);
        v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
        out[c] = static_cast<uint8_t>(v);
    }
}

// N components read by Read from keys of KeyBytes bytes, blended linearly.
template <int N, uint32_t KeyBytes, float (*Read)(const uint8_t*)>
void decode_linear(const cgs_motion_track* track, void* output, const cgs_key_sample* s) {
    const uint8_t* a = key_at(track, s->index, KeyBytes);
    float out[N];
    // KeyBytes / N is the size of one stored component: 12 / 3 = 4 for floats, 6 / 3 = 2 for half
    // floats. The output is made of floats whichever form the key has.
    for (int c = 0; c < N; ++c) out[c] = Read(a + c * (KeyBytes / N));
    if (s->fraction != 0.0f) {
        const uint8_t* b = a + KeyBytes;
        // out still holds the first key's value here, so this is a + (b - a) * t: 2 and 6 at 0.25
        // give 3.
        for (int c = 0; c < N; ++c) out[c] += (Read(b + c * (KeyBytes / N)) - out[c]) * s->fraction;
    }
    std::memcpy(output, out, sizeof out);
}

float read_float(const uint8_t* p) { return load<float>(p); }
float read_half(const uint8_t* p) { return half_to_float(load<uint16_t>(p)); }
// Maps the byte range 0 to 255 onto 0.0 to 1.0.
float read_byte(const uint8_t* p) { return *p / 255.0f; }

// Kind 8 keys are 16 bytes in the motion files; only the first float is a value, and it holds between
// keys (no blend).
void decode_first_float(const cgs_motion_track* track, void* output, const cgs_key_sample* s) {
    const float v = load<float>(key_at(track, s->index, 16));
    std::memcpy(output, &v, sizeof v);
}

// Does not blend: both 16-bit values of the key are passed on with the fraction as weight, leaving
// the mix to the receiver. Equal values get weight 0, as there is nothing to mix. The next key is
// never read.
void decode_pair_weight(const cgs_motion_track* track, void* output, const cgs_key_sample* s) {
    const uint8_t* k = key_at(track, s->index, 4);
    cgs_key_pair_weight r;
    r.p = load<uint16_t>(k);
    r.q = load<uint16_t>(k + 2);
    r.weight = r.p == r.q ? 0.0f : s->fraction;
    std::memcpy(output, &r, sizeof r);
}

}  // namespace

// The position in this table is the format number, so entries must not be moved. The key size each
// decoder uses has to agree with kGmtKeyBytes at the same index, or every key after the first
// would be read from the wrong place.
const cgs_key_decoder cgs_key_decoders[kKeyFormatCount] = {
    decode_colour,                                    // 0
    decode_rotation_slerp<12, rebuild_w>,             // 1
    decode_rotation_slerp<8, short4>,                 // 2
    decode_packed_nlerp,                              // 3
    decode_linear<1, 4, read_float>,                  // 4
    decode_linear<2, 8, read_float>,                  // 5
    decode_linear<3, 12, read_float>,                 // 6
    decode_linear<4, 16, read_float>,                 // 7
    decode_first_float,                               // 8
    decode_rotation_slerp<12, rebuild_w>,             // 9
    decode_rotation_slerp<8, short4>,                 // 10
    decode_packed_nlerp,                              // 11
    decode_linear<1, 2, read_half>,                   // 12
    decode_linear<2, 4, read_half>,                   // 13
    decode_linear<3, 6, read_half>,                   // 14
    decode_linear<4, 8, read_half>,                   // 15
    decode_rotation_slerp<8, axis_float<0>>,          // 16
    decode_rotation_slerp<8, axis_float<1>>,          // 17
    decode_rotation_slerp<8, axis_float<2>>,          // 18
    decode_rotation_slerp<4, axis_short<0>>,          // 19
    decode_rotation_slerp<4, axis_short<1>>,          // 20
    decode_rotation_slerp<4, axis_short<2>>,          // 21
    decode_rotation_slerp<8, axis_float<0>>,          // 22
    decode_rotation_slerp<8, axis_float<1>>,          // 23
    decode_rotation_slerp<8, axis_float<2>>,          // 24
    decode_rotation_slerp<4, axis_short<0>>,          // 25
    decode_rotation_slerp<4, axis_short<1>>,          // 26
    decode_rotation_slerp<4, axis_short<2>>,          // 27
    decode_pair_weight,                               // 28
    decode_linear<1, 1, read_byte>,                   // 29
    decode_rotation_slerp<4, compressed>,             // 30
    decode_rotation_slerp<4, compressed>,             // 31
};

// An unknown format writes nothing, so the output keeps whatever it held before the call.
void cgs_decode_key(uint32_t format, const cgs_motion_track* track, void* output, const cgs_key_sample& sample) {
    if (format < kKeyFormatCount) cgs_key_decoders[format](track, output, &sample);
}

}  // namespace vqd
