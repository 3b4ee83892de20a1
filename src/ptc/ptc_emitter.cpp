/*
 * Builds a particle emitter from one big-endian record and owns the sources and texture handles
 * attached to it. Parse measures the whole record first, then converts the head and parameters to
 * native order, spreads them over the fields and finally creates the embedded and named textures.
 * A handle of -1 means no texture throughout, which is what lets ReleaseTextures skip empty slots.
 */
#include "src/ptc/ptc_emitter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "src/file/file_texture.h"
#include "src/ptc/ptc_file.h"

namespace {

constexpr size_t kEmitByteWordOffset = 12;      // four single bytes, kept in file order
constexpr size_t kEmitCompositeColourOffset = 84;
constexpr size_t kEmitParamsOffset = 112;
constexpr size_t kEmitEmbeddedSizeOffset = 384;
constexpr int32_t kNameSlots[3] = {2, 1, 1};
constexpr uint32_t kTextureRegistryFlags = 3;

// Copying through memcpy allows any alignment; the bytes must already be in native order, so Parse
// swaps the head before using these readers.
float HeadFloat(const uint8_t* head, size_t offset) {
    float f;
    std::memcpy(&f, head + offset, 4);
    return f;
}
int32_t HeadInt(const uint8_t* head, size_t offset) {
    int32_t v;
    std::memcpy(&v, head + offset, 4);
    return v;
}

}  // namespace

// Expects a head that Parse has already swapped. The byte at 13 lies in the word left in file
// order, so it is read directly.
PtcEmitValues PtcEmitValuesFromHead(const uint8_t head[kPtcEmitHeadSize]) {
    PtcEmitValues v;
    std::memcpy(&v.flagWord, head, 4);
    v.shaderIndex = HeadInt(head, 4);
    v.geomKind = head[13];
    v.vertexCount = HeadInt(head, 52);
    return v;
}

CPtcEmit::CPtcEmit() = default;

CPtcEmit::~CPtcEmit() {
    ReleaseTextures();
    ClearSources();
}

// A source that is accepted belongs to the emitter and is deleted by ClearSources; on false it
// stays with the caller.
bool CPtcEmit::AddSource(CPtcSrc* source) {
    if (source == nullptr || sourceCount >= kPtcMaxSources) return false;
    sources[sourceCount++] = source;
    return true;
}

void CPtcEmit::ClearSources() {
    for (int32_t i = 0; i < sourceCount; ++i) {
        delete sources[i];
        sources[i] = nullptr;
    }
    sourceCount = 0;
}

void CPtcEmit::ReleaseTextures() {
    for (int32_t* h : {&embeddedTexture, &textures[0], &textures[1], &thirdTexture, &compositeTexture}) {
        if (*h != -1) vqd::gs_release_texture(*h);
        *h = -1;
    }
}

// Sources and handles are forgotten here, not deleted or released, so ClearSources and
// ReleaseTextures have to run first if the emitter still holds any.
void CPtcEmit::Reset() {
    std::memset(params, 0, sizeof params);
    for (CPtcSrc*& s : sources) s = nullptr;
    sourceCount = 0;
    enabled = 0;
    std::memset(shaderOptions, 0, sizeof shaderOptions);
    std::memset(compositeA, 0, sizeof compositeA);
    std::memset(compositeB, 0, sizeof compositeB);
    textures[0] = textures[1] = thirdTexture = compositeTexture = -1;
}

size_t CPtcEmit::Parse(const uint8_t* record, size_t size, int32_t bodyId, int32_t index, const char* textureFolder,
                       uint8_t head[kPtcEmitHeadSize]) {
    // The 3 extra bytes are the count bytes of the three name lists, present even when a list is
    // empty. This minimum also keeps the subtraction in the next check from wrapping below zero.
    if (record == nullptr || size < kPtcEmitFixedSize + 3) return 0;
    // The whole record is measured before anything is taken from it.
    const uint32_t embedded = PtcBe32(record + kEmitEmbeddedSizeOffset);
    if (embedded > size - kPtcEmitFixedSize - 3) return 0;
    size_t at = kPtcEmitFixedSize + embedded;
    size_t nameOffsets[3] = {};
    uint32_t nameCounts[3] = {};
    for (int32_t list = 0; list < 3; ++list) {
        if (at >= size) return 0;
        nameCounts[list] = record[at++];
        nameOffsets[list] = at;
        // The count byte has been passed, so at is no more than size and the remainder cannot
        // wrap. A rejected record returns 0 before any member has changed.
        if (size_t(nameCounts[list]) * kPtcTextureNameSize > size - at) return 0;
        at += size_t(nameCounts[list]) * kPtcTextureNameSize;
    }

    std::memcpy(head, record, kPtcEmitHeadSize);
    // Swaps bytes 0-11, 16-83 and 88 to the end of the head. The words at 12 and 84 are skipped
    // because they hold single bytes and a colour, whose order must stay as in the file.
    PtcSwapWords(head, kEmitByteWordOffset / 4);
    PtcSwapWords(head + 16, (kEmitCompositeColourOffset - 16) / 4);
    PtcSwapWords(head + 88, (kPtcEmitHeadSize - 88) / 4);
    std::memcpy(params, record + kEmitParamsOffset, 17 * 16);
    PtcSwapWords(reinterpret_cast<uint8_t*>(params), 17 * 4);
    // The record supplies 17 rows of four floats; row 17 is not in it and starts at zero.
    std::memset(params[17], 0, sizeof params[17]);

    const uint32_t word = PtcEmitValuesFromHead(head).flagWord;
    shaderIndex = HeadInt(head, 4);
    stateIndex = HeadInt(head, 8);
    blendIndex = head[12];
    compositeBlendIndex = head[15];
    for (int32_t i = 0; i < 3; ++i) pixelParams[i] = HeadFloat(head, 16 + 4 * size_t(i));
    // Bit 0 enables the emitter, bits 1-5 are the shader options and the rest become the flags. A
    // word of 0x45 gives enabled 1, shaderOptions[1] set and flags 1.
    enabled = int32_t(word & 1u);
    for (int32_t i = 0; i < 5; ++i) shaderOptions[i] = int32_t((word >> (i + 1)) & 1u);
    flags = word >> 6;
    for (int32_t i = 0; i < 3; ++i) {
        box[i] = HeadFloat(head, 28 + 4 * size_t(i));
        halfExtents[i] = HeadFloat(head, 40 + 4 * size_t(i));
    }
    // The fourth component is the length of the half extents, the distance from the box's centre
    // to a corner: 1, 2, 2 gives 3.
    box[3] = std::sqrt(halfExtents[0] * halfExtents[0] + halfExtents[1] * halfExtents[1] +
                       halfExtents[2] * halfExtents[2]);
    halfExtents[3] = 0.0f;
    // The echo count sizes the instance's trail records: a count from data is kept within 0..32.
    echoCount = HeadInt(head, 56);
    echoCount = echoCount < 0 ? 0 : (echoCount > kPtcMaxEchoes ? kPtcMaxEchoes : echoCount);
    echoAlphaBase = HeadFloat(head, 60);
    echoAlphaStep = HeadFloat(head, 64);
    echoInterval = HeadInt(head, 68);
    softDepth = HeadFloat(head, 72);
    compositeStateIndex = HeadInt(head, 76);
    compositeA[0] = HeadFloat(head, 80);
    std::memcpy(&compositeColour, head + kEmitCompositeColourOffset, 4);
    compositeA[1] = HeadFloat(head, 88);
    compositeA[2] = HeadFloat(head, 92);
    compositeA[3] = HeadFloat(head, 108);
    for (int32_t i = 0; i < 3; ++i) compositeB[i] = HeadFloat(head, 96 + 4 * size_t(i));
    compositeB[3] = 0.0f;

    // A zero or negative value is replaced by a small positive one, chosen by the sign of
    // params[13][3]. That sign has to be tested before the field is cleared, and the field is left
    // alone when params[10][0] was already positive.
    if (params[10][0] <= 0.0f) {
        params[10][0] = params[13][3] < 0.0f ? 0.0001f : 0.1f;
        params[13][3] = 0.0f;
    }

    embeddedTexture = -1;
    if (embedded != 0) {
        char name[kPtcPathSize];
        // The id is padded to seven digits: body 42 with index 3 gives "0000042-3".
        std::snprintf(name, sizeof name, "%07d-%d", bodyId, index);
        // Made as the file loaders make their textures: in the instance heap with its 16-byte block code.
        embeddedTexture = FileCreateTexture(record + kPtcEmitFixedSize, embedded, name, 0);
        if (embeddedTexture >= 0) {
            vqd::gs_set_texture_filter(embeddedTexture, 0);
            vqd::gs_set_texture_address(embeddedTexture, 0, 0, 0);
        } else {
            // Any negative result is stored as exactly -1, the one value ReleaseTextures treats as
            // empty.
            embeddedTexture = -1;
        }
    }

    // The first list fills the two entries of textures, the second thirdTexture and the third
    // compositeTexture, matching kNameSlots.
    int32_t* slots[4] = {&textures[0], &textures[1], &thirdTexture, &compositeTexture};
    int32_t slot = 0;
    const char* folder = textureFolder != nullptr ? textureFolder : "";
    for (int32_t list = 0; list < 3; ++list) {
        for (uint32_t n = 0; n < nameCounts[list]; ++n) {
            // Names beyond a list's slots are outside the format: they are counted in the length only.
            if (int32_t(n) >= kNameSlots[list]) continue;
            // One byte longer than the stored name, so a name filling its whole field is still
            // terminated.
            char texName[kPtcTextureNameSize + 1] = {};
            std::memcpy(texName, record + nameOffsets[list] + n * kPtcTextureNameSize, kPtcTextureNameSize);
            char path[kPtcPathSize];
            const int written = std::snprintf(path, sizeof path, "%s%s", folder, texName);
            int32_t handle = -1;
            // snprintf returns the length it needed, so a path that would have been cut short is
            // refused rather than looked up; an empty name also leaves -1.
            if (written > 0 && size_t(written) < sizeof path && texName[0] != '\0') {
                // The texture sits beside the body in its pack (the folder is the pack's mount path): an
                // emitter of another body may have made it already, else it is read from the pack now.
                // Either way the emitter holds a reference of its own.
                handle = vqd::gs_create_texture_from_file_buffer(path, kTextureRegistryFlags);
                if (handle >= 0)
                    vqd::gs_set_texture_filter(handle, 2);
                else
                    handle = -1;
            }
            *slots[slot + int32_t(n)] = handle;
        }
        // Advances by the list's slots, not its name count, so a first list with one name does not
        // shift the later lists.
        slot += kNameSlots[list];
    }
    // The length of the record, counting names that were skipped, so it also marks where the
    // record ends.
    return at;
}
