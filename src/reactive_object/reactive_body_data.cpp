#include "src/reactive_object/reactive_body_data.h"

namespace robj_data {

namespace {
namespace body_data {

bool Fits(uint64_t pos, uint64_t bytes, uint64_t size) { return pos <= size && bytes <= size - pos; }

// A convex record's array at the record-relative offset in `field` holds `count` items of `item` bytes
// inside the record of `size` bytes (offsets as stored, before preparation). It starts on a word, so a
// big-endian image's swap keeps its items whole, and it keeps clear of the two offset words, which the
// preparation rewrites once this check has passed. An empty array is never read: its offset only has to
// lie in the image.
bool ConvexArrayFits(const uint8_t* image, uint64_t shape, uint32_t size, uint64_t available, bool big,
                     uint32_t field, uint32_t countField, uint32_t item) {
    const uint32_t off = Word(image + shape + field, big);
    const uint32_t count = Word(image + shape + countField, big);
    if (count == 0) return Fits(shape, off, available);
    const uint64_t bytes = uint64_t(count) * item;
    if ((off & 3) != 0 || !Fits(off, bytes, size)) return false;
    for (const uint32_t word : {kConvexVertexOffset, kConvexFaceOffset})
        if (off < word + 4 && word < off + bytes) return false;
    return true;
}

// Every face of a convex record names vertices it has (a fourth index of 255 marks a triangle). A face is
// one word of four index bytes: in a big-endian image they read in the order the word's swap will give them.
bool ConvexFacesFit(const uint8_t* image, uint64_t shape, bool big) {
    const uint32_t vertices = Word(image + shape + kConvexVertexCount, big);
    const uint32_t faces = Word(image + shape + kConvexFaceCount, big);
    const uint8_t* f = image + shape + Word(image + shape + kConvexFaceOffset, big);
    for (uint32_t i = 0; i < faces; ++i, f += 4) {
        const uint8_t index[4] = {f[big ? 3 : 0], f[big ? 2 : 1], f[big ? 1 : 2], f[big ? 0 : 3]};
        for (int k = 0; k < 4; ++k) {
            if (k == 3 && index[3] == 255) break;
            if (index[k] >= vertices) return false;
        }
    }
    return true;
}

// A record's node word names an entry of the node-name table that lies inside the image.
bool NodeFits(const uint8_t* image, uint64_t pos, uint32_t size, uint64_t available, bool big) {
    if (size < kShapeNodeWord + 4) return true;
    const uint32_t node = Word(image + pos + kShapeNodeWord, big);
    if (node == 0xFFFFFFFFu) return true;
    const uint32_t table = Word(image + kNodeTableWord, big);
    if (table == 0) return true;  // no table: every shape sits on the root
    return Fits(table, (uint64_t(node & kNodeIndexMask) + 1) * kNodeNameBytes, available);
}

// One shape record at `pos`: its size fits, and a convex mesh's arrays lie in the record.
bool CheckShape(const uint8_t* image, uint64_t pos, uint64_t available, bool big, uint32_t* size) {
    if (!Fits(pos, 8, available)) return false;
    const uint32_t bytes = Word(image + pos, big);
    if (bytes < 8 || (bytes & 3) != 0 || !Fits(pos, bytes, available)) return false;
    if (Word(image + pos + 4, big) == kShapeConvex) {
        if (bytes < kConvexFixedBytes) return false;
        if (!ConvexArrayFits(image, pos, bytes, available, big, kConvexVertexOffset, kConvexVertexCount, 12))
            return false;
        if (!ConvexArrayFits(image, pos, bytes, available, big, kConvexFaceOffset, kConvexFaceCount, 4)) return false;
        if (!ConvexFacesFit(image, pos, big)) return false;
    }
    if (!NodeFits(image, pos, bytes, available, big)) return false;
    *size = bytes;
    return true;
}

// The bytes a variable weapon-collision record of a kind needs: a point reaches its radius (28), a volume
// or a frame its size vector (48-59); the mesh queries' kinds carry their own layouts.
uint32_t WcsRecordMinimum(uint32_t kind) {
    if (kind == 0) return 32;
    if (kind == 1 || kind == 2) return 60;
    return 8;
}

void PrepareConvex(uint8_t* shape) {
    Store32(shape + kConvexVertexOffset, Load32(shape + kConvexVertexOffset) - kConvexVertexOffset);
    Store32(shape + kConvexFaceOffset, Load32(shape + kConvexFaceOffset) - kConvexFaceOffset);
}

}  // namespace body_data
}  // namespace

bool CheckRigidBodyImage(const uint8_t* image, uint64_t available, RigidBodyWalk* walk, bool assumeNative) {
    using body_data::Fits;
    if (image == nullptr || available < kImageHeaderBytes) return false;
    const bool big = !assumeNative && image[kByteOrderFlag] != 0;
    const uint32_t count = Word(image + 16, big);
    const uint32_t table = Word(image + kNodeTableWord, big);
    if (table != 0 && (table < kImageHeaderBytes || !Fits(table, 0, available))) return false;
    // Every record takes at least 8 bytes.
    if (count > (available - kImageHeaderBytes) / 8) return false;
    uint64_t pos = kImageHeaderBytes;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        if (!body_data::CheckShape(image, pos, available, big, &size)) return false;
        if (Word(image + pos + 4, big) == kShapeCompound) {
            // The head covers itself only: its children follow it and are swapped on their own.
            if (size != kCompoundHeadBytes) return false;
            const uint32_t children = Word(image + pos + 8, big);
            uint64_t child = pos + kCompoundHeadBytes;
            if (children > (available - child) / 8 + 1) return false;
            for (uint32_t c = 0; c < children; ++c) {
                uint32_t childSize = 0;
                if (!body_data::CheckShape(image, child, available, big, &childSize)) return false;
                // A compound inside a compound has no meaning for the body and could nest without end.
                if (Word(image + child + 4, big) == kShapeCompound) return false;
                child += childSize;
            }
            pos = child;
        } else {
            pos += size;
        }
        if (!Fits(0, pos, available)) return false;
    }
    if (walk != nullptr) {
        walk->records = count;
        walk->end = pos;
    }
    return true;
}

void PrepareRigidBodyImage(uint8_t* image, const RigidBodyWalk& walk, uint8_t** records) {
    const bool big = image[kByteOrderFlag] != 0;
    if (big) SwapWords(image + 8, 6);
    uint64_t pos = kImageHeaderBytes;
    for (uint32_t i = 0; i < walk.records; ++i) {
        uint8_t* shape = image + pos;
        if (big) SwapWords(shape, __builtin_bswap32(Load32(shape)) / 4);
        if (records != nullptr) records[i] = shape;
        const uint32_t size = Load32(shape);
        if (Load32(shape + 4) == kShapeCompound) {
            const uint32_t children = Load32(shape + 8);
            uint64_t child = pos + kCompoundHeadBytes;
            for (uint32_t c = 0; c < children; ++c) {
                uint8_t* sub = image + child;
                if (big) SwapWords(sub, __builtin_bswap32(Load32(sub)) / 4);
                if (Load32(sub + 4) == kShapeConvex) body_data::PrepareConvex(sub);
                child += Load32(sub);
            }
            pos = child;
        } else {
            if (Load32(shape + 4) == kShapeConvex) body_data::PrepareConvex(shape);
            pos += size;
        }
    }
    image[kByteOrderFlag] = 0;
}

bool CheckWeaponCollisionImage(const uint8_t* image, uint64_t available, WeaponCollisionWalk* walk,
                               bool forceVariable) {
    using body_data::Fits;
    if (image == nullptr || available < kImageHeaderBytes) return false;
    const bool big = image[kByteOrderFlag] != 0;
    // The version in the image's own byte order: read raw, a big-endian fixed layout would pass for the
    // variable one.
    const bool variable = forceVariable || Word(image + 8, big) >= kWcsVariableVersion;
    const uint32_t count = Word(image + 16, big);
    const uint64_t room = available - kImageHeaderBytes;
    if (!variable) {
        if (uint64_t(count) * kWcsFixedRecordBytes > room) return false;
    } else {
        if (count > room / 8) return false;
        uint64_t pos = kImageHeaderBytes;
        for (uint32_t i = 0; i < count; ++i) {
            if (!Fits(pos, 8, available)) return false;
            const uint32_t size = Word(image + pos, big);
            if (size < 8 || (size & 3) != 0 || !Fits(pos, size, available)) return false;
            // Points, volumes and frames hold the fields their readers take.
            if (size < body_data::WcsRecordMinimum(Word(image + pos + 4, big))) return false;
            pos += size;
        }
    }
    if (walk != nullptr) {
        walk->records = count;
        walk->variable = variable;
    }
    return true;
}

void PrepareVariableCollisionImage(uint8_t* image, const WeaponCollisionWalk& walk, uint8_t** records,
                                   uint32_t counts[4]) {
    const bool big = image[kByteOrderFlag] != 0;
    if (big) SwapWords(image + 8, 6);
    uint32_t kinds[4] = {};
    uint64_t pos = kImageHeaderBytes;
    for (uint32_t i = 0; i < walk.records; ++i) {
        uint8_t* record = image + pos;
        if (big) SwapWords(record, __builtin_bswap32(Load32(record)) / 4);
        if (records != nullptr) records[i] = record;
        // Only kinds 0-3 have a counter; a higher kind never writes past the four count bytes.
        const uint32_t kind = Load32(record + 4);
        if (kind < 4) ++kinds[kind];
        pos += Load32(record);
    }
    for (int k = 0; k < 4; ++k) {
        image[kWcsKindCounts + k] = uint8_t(kinds[k]);
        if (counts != nullptr) counts[k] = kinds[k];
    }
    image[kByteOrderFlag] = 0;
}

}  // namespace robj_data
