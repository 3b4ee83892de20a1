// The narrow phase's pair routines, as the collision pass calls them: two shapes with their geometries, a
// compound against a shape, two compounds, or a body against the whole static list. Each appends zero or more
// contacts to the buffer and returns non-zero when it appended any.
#pragma once

#include "engine/physics/phys_shape.h"

namespace vqd {

// A forward declaration is enough here because the routines take this type only by pointer; code
// that reads its members needs the full definition.
class cphys_rigid_complex;

// Both geometry pointers must address phys::cswsphere records, since the void pointers are cast
// unchecked. If either shape carries kBodyFast, the previous centres are read too, so they must be
// current.
int collide_sphere_sphere(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                          cphys_contact_buffer& out);
// The order of the arguments is fixed: ga is read as phys::cswbox and gb as phys::cswsphere. A
// caller holding the pair the other way round must swap shapes and geometries together.
int collide_box_sphere(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                       cphys_contact_buffer& out);
// Here ga is read as phys::cswcapsule, with its radius and half length taken from capsule_dims,
// and gb as phys::cswsphere.
int collide_capsule_sphere(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                           cphys_contact_buffer& out);
// Several hull faces may lie within reach of the sphere, but only the deepest candidate becomes a
// contact. The hull comes first, as phys::cswconvex.
int collide_convex_sphere(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                          cphys_contact_buffer& out);
int collide_box_box(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                    cphys_contact_buffer& out);
int collide_box_capsule(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                        cphys_contact_buffer& out);
int collide_capsule_capsule(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                            cphys_contact_buffer& out);
int collide_convex_box(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                       cphys_contact_buffer& out);
int collide_convex_capsule(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                           cphys_contact_buffer& out);
int collide_convex_convex(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                          cphys_contact_buffer& out);

// The compound comes without a geometry pointer; g belongs to the other shape alone.
int collide_complex_sphere(cphys_contact& work, cphys_rigid_complex* c, cphys_shape* other, const void* g,
                           cphys_contact_buffer& out);
int collide_complex_box(cphys_contact& work, cphys_rigid_complex* c, cphys_shape* other, const void* g,
                        cphys_contact_buffer& out);
int collide_complex_capsule(cphys_contact& work, cphys_rigid_complex* c, cphys_shape* other, const void* g,
                            cphys_contact_buffer& out);
int collide_complex_convex(cphys_contact& work, cphys_rigid_complex* c, cphys_shape* other, const void* g,
                           cphys_contact_buffer& out);
// Neither side passes a geometry pointer, so this signature differs from the other compound
// routines and cannot share a function pointer type with them.
int collide_complex_complex(cphys_contact& work, cphys_rigid_complex* c1, cphys_rigid_complex* c2,
                            cphys_contact_buffer& out);

// The statics array takes the place of the second shape and its geometry, so g describes the body.
int collide_sphere_statics(cphys_contact& work, cphys_shape* body, const void* g, const cphys_shape_array& statics,
                           cphys_contact_buffer& out);
int collide_box_statics(cphys_contact& work, cphys_shape* body, const void* g, const cphys_shape_array& statics,
                        cphys_contact_buffer& out);
int collide_capsule_statics(cphys_contact& work, cphys_shape* body, const void* g, const cphys_shape_array& statics,
                            cphys_contact_buffer& out);
int collide_convex_statics(cphys_contact& work, cphys_shape* body, const void* g, const cphys_shape_array& statics,
                           cphys_contact_buffer& out);
int collide_complex_statics(cphys_contact& work, cphys_rigid_complex* c, const cphys_shape_array& statics,
                            cphys_contact_buffer& out);

}  // namespace vqd
