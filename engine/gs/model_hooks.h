// The graphics context's model hooks that the render start-up registers: after a model is built its
// index buffer becomes the default index buffer of each of its vertex buffers (the one section draws go
// through), and at the start of its destruction the links are dropped again.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_model;

void gs_model_create_hook(cgs_model* model, const void* image, uint32_t flags);
void gs_model_release_hook(cgs_model* model);
// Registers both hooks with the graphics context, or takes them out again.
void gs_register_model_hooks(bool on);

}  // namespace vqd
