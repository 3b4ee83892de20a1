// The physics side of a reactive object: its actors made from the kind's rigid-body shape records, the
// node each record names, and the node map of its weapon-collision records. Every read of a shape record,
// a record's node-name index or the name table is checked against the bytes of the image it lives in.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace vqd {
struct cgs_model;
}
namespace ops {
class ActorShape;
}

// The node-name table of a rigid-body or weapon-collision image: 32-byte names from `first` up to `end`.
struct BodyNameTable {
    const uint8_t* first = nullptr;
    const uint8_t* end = nullptr;
    // The name of index i, or null when the index is -1 or the name does not lie inside the table's bytes.
    const char* Name(int32_t i) const;
};

// A kind's prepared image and its bytes: the rigid-body data (rigid) or the weapon-collision data.
struct KindImage {
    const uint8_t* image = nullptr;
    uint64_t bytes = 0;
    BodyNameTable names;
    // A block inside the parameter file: its collision records always have the variable layout, whatever
    // its version word says.
    bool inlineBlock = false;
};
KindImage GetKindImage(int32_t kind, bool rigid);
// The same view of a prepared image of `bytes` bytes (its name table found from the header).
KindImage MakeKindImage(const uint8_t* image, uint64_t bytes, bool rigid);
// The record count a prepared weapon-collision image states, 0 when its records could not fit its bytes.
uint32_t CollisionRecordCount(const KindImage& wcs);
// The node-name index of each of the first `count` weapon-collision records (variable records walked by
// their own size, fixed ones at 32 bytes); -1 for a record that names none. The walk stops at the first
// record that does not fit the image; the records walked are returned.
uint32_t CollisionRecordNameIndices(const KindImage& wcs, uint32_t count, int32_t* out);

// The model node whose name key matches a name (the palette index), or -1.
int32_t FindModelNodeByName(const vqd::cgs_model* model, const char* name);
// The node-name index of a shape record (a compound's from its first sub-record); -1 when none or the
// record is too short.
int32_t ShapeRecordNameIndex(const uint8_t* record, uint64_t available);

// Makes the actor of one shape record: the node it names (out node, -1 when none or not in the model),
// the shape's centre in model space (out centre), its size (bounding sphere radius in w) and rotation.
// Falls back to the sphere of the model's bounds when the record cannot be made. Null when even that fails.
ops::ActorShape* CreateActorFromRecord(ct::vec4* centre, ct::vec4* size, ct::vec4* rotation, int32_t* node,
                                       const BodyNameTable& names, const uint8_t* record, uint64_t available,
                                       const vqd::cgs_model* model);

// The material of the fallback sphere and of the fragments' part bodies.
constexpr float kFallbackSphereMaterial[3] = {0.15f, 0.8f, 0.33f};
constexpr uint32_t kReactiveBodyGroup = 6;
