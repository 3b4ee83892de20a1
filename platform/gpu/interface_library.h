// The optional platform graphics-interface library: a dynamic library looked up by file name whose entry
// points take no argument and return an interface object. This system has none; the control side can make
// one present, with the entry points it names, so that the code that looks for it can be driven.
#pragma once

#include <vector>

namespace plat::gpu {

struct interface_library_tag;
using interface_library = interface_library_tag*;
using interface_entry = void* (*)();

// The library of that file name when the control side made it present; null otherwise.
interface_library load_interface_library(const char* file_name);
// The library's entry point of that name, or null.
interface_entry interface_library_entry(interface_library library, const char* name);
void free_interface_library(interface_library library);

// Control side. A library file with these entry points; an empty list removes the file again.
struct interface_library_export {
    const char* name;
    interface_entry entry;
};
void provide_interface_library(const char* file_name, const std::vector<interface_library_export>& exports);
// Libraries loaded and not yet freed.
int interface_libraries_loaded();
// No library files and nothing loaded (gpu_control::reset calls it).
void reset_interface_libraries();

}  // namespace plat::gpu
