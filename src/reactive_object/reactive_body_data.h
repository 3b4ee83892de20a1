// The two data layouts that describe a reactive-object kind's body and hit records: the rigid-body image
// (".rbb": shape records, compounds of shapes, convex meshes) and the weapon-collision image (".wcs": points,
// volumes and frames tied to model nodes, in a fixed or a variable record layout). Both occur as files of
// their own and inline in the parameter file. Every routine here checks the image against the bytes it
// lives in before it touches it: a record, a count or an offset outside those bytes refuses the image.
#pragma once

#include <cstdint>

namespace robj_data {

constexpr uint32_t kImageHeaderBytes = 32;
constexpr uint32_t kByteOrderFlag = 5;          // non-zero: the image's words are big-endian
constexpr uint32_t kShapeCompound = 0x7FFFFFFF;
constexpr uint32_t kShapeConvex = 4;
constexpr uint32_t kCompoundHeadBytes = 16;
constexpr uint32_t kConvexFixedBytes = 112;     // a convex record reaches at least to its face-count word
constexpr uint32_t kConvexVertexOffset = 100;   // shape-relative in the file, self-relative once prepared
constexpr uint32_t kConvexFaceOffset = 108;
constexpr uint32_t kConvexVertexCount = 96;
constexpr uint32_t kConvexFaceCount = 104;
constexpr uint32_t kShapeNodeWord = 24;         // -1: the root; else the low 27 bits index the node names
constexpr uint32_t kNodeIndexMask = 0x7FFFFFF;
constexpr uint32_t kNodeTableWord = 28;         // header: offset of the 32-byte node names (0 none)
constexpr uint32_t kNodeNameBytes = 32;
constexpr uint32_t kWcsVariableVersion = 0x10001;  // and above: records carry their own size and kind
constexpr uint32_t kWcsFixedRecordBytes = 32;
constexpr uint32_t kWcsKindCounts = 28;         // four count bytes, records of kinds 0-3

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { __builtin_memcpy(p, &v, 4); }
inline uint32_t Word(const uint8_t* p, bool big) { return big ? __builtin_bswap32(Load32(p)) : Load32(p); }
inline void SwapWords(uint8_t* p, uint64_t words) {
    for (uint64_t i = 0; i < words; ++i) Store32(p + 4 * i, __builtin_bswap32(Load32(p + 4 * i)));
}

// The walk of a rigid-body image: its top-level records and where they end.
struct RigidBodyWalk {
    uint32_t records = 0;  // top-level records
    uint64_t end = 0;      // offset just past the last record (from the image start)
};

// Checks a rigid-body image of `available` bytes in the byte order its byte 5 gives (or native when
// `assumeNative`): the header, every top-level record and compound child fits, sizes are word multiples
// of at least 8 bytes, compounds hold only leaf shapes, convex meshes keep their non-empty vertex and face
// arrays word-aligned inside their own record and clear of its two offset words, and their faces name
// vertices they have, and every node word names an entry of the node-name table inside the image. False
// refuses it.
bool CheckRigidBodyImage(const uint8_t* image, uint64_t available, RigidBodyWalk* walk, bool assumeNative = false);
// Prepares a checked rigid-body image in place: swaps it when byte 5 is set, turns the convex meshes'
// array offsets into offsets from their own fields, and clears byte 5. `records`, when given, receives the
// start of each top-level record (walk.records entries).
void PrepareRigidBodyImage(uint8_t* image, const RigidBodyWalk& walk, uint8_t** records);

// The walk of a weapon-collision image.
struct WeaponCollisionWalk {
    uint32_t records = 0;
    bool variable = false;  // records carry their own size and kind
};

// Checks a weapon-collision image: header, and every record inside `available` bytes (fixed records of 32
// bytes, or variable records of at least 8 bytes in word multiples). The version is read in the image's
// byte order. `forceVariable` takes the variable layout whatever the version (the inline blocks).
bool CheckWeaponCollisionImage(const uint8_t* image, uint64_t available, WeaponCollisionWalk* walk,
                               bool forceVariable = false);
// Prepares a checked variable-layout image in place: swaps header words 8-31 and every record when byte 5
// is set, fills the four kind-count bytes at 28 (kinds 0-3 only), clears byte 5. `records`, when given,
// receives each record's start; `counts`, when given, the four counts.
void PrepareVariableCollisionImage(uint8_t* image, const WeaponCollisionWalk& walk, uint8_t** records,
                                   uint32_t counts[4]);

}  // namespace robj_data
