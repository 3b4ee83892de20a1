/*
 * Turns the local box of an object's mesh into an oriented box in the world and runs one segment
 * test on it, keeping no state between calls.
 */
#include "src/chase/world_object_segment.h"

#include "engine/collision/oriented_point.h"
#include "engine/collision/ray_segment_tests.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/reactive_object/reactive_object.h"

bool WorldObjectBoxHitsSegment(reactive_object* object, const ct::segment& segment) {
    // The bodies are only checked for presence: the box itself comes from the render record's
    // mesh, so an object without bodies is never hit, even if its mesh has a box.
    if (object == nullptr || object->body_block.bodies == nullptr) return false;
    const geomRigidMesh* mesh = object->RenderRecord();
    if (mesh == nullptr) return false;
    const OrientedBox& local = mesh->LocalBox();
    const ct::aabox box{ct::vec4{local.centre.x, local.centre.y, local.centre.z, local.centre.w},
                        ct::vec4{local.halfExtents.x, local.halfExtents.y, local.halfExtents.z, local.halfExtents.w}};
    float m[16];
    object->GetWorldMatrix(m);
    const ct::vec4 rows[4] = {ct::vec4{m[0], m[1], m[2], m[3]}, ct::vec4{m[4], m[5], m[6], m[7]},
                              ct::vec4{m[8], m[9], m[10], m[11]}, ct::vec4{m[12], m[13], m[14], m[15]}};
    ct::orbox world{};
    TransformOrientedPoint(&world, box, rows);
    return ct::test_segment_obb(world, segment) != 0;
}
