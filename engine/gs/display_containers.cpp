/*
 * Frees display lists from the inside out: clearing the adapter list releases each adapter, which
 * clears its output list, which frees each output's five arrays before the list's own block goes.
 */
#include "engine/gs/display_containers.h"

namespace Brix {

void output_entry_release(display_output* o) {
    display_array_free(&o->fullscreen);
    display_array_free(&o->windowed);
    display_array_free(&o->borderless);
    display_array_free(&o->borderless_sized);
    display_array_free(&o->resolution_index);
}

void output_entry_copy(display_output* destination, const display_output* source) {
    // Copying an entry onto itself returns before any array is touched.
    if (destination == source) return;
    *destination = *source;
}

void output_list_clear(display_array<display_output>* outputs) {
    for (display_output& o : *outputs) output_entry_release(&o);
    display_array_free(outputs);
}

void adapter_entry_release(display_adapter* adapter) { output_list_clear(&adapter->outputs); }

void adapter_list_clear(display_array<display_adapter>* adapters) {
    for (display_adapter& a : *adapters) adapter_entry_release(&a);
    display_array_free(adapters);
}

}  // namespace Brix
