/*
 * Ties a uniquely named folder to the lifetime of an object and resolves file names inside it.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zelk_test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelk_test_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path can be stored only after this call.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form doesn't throw on a failed removal, which in a destructor would end the
    // program.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::string full = file(name);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream f(full, std::ios::binary | std::ios::trunc);
    f << bytes;
    return full;
}

std::string TempDir::read(const std::string& name) const {
    // A file that can't be opened reads as an empty string.
    std::ifstream f(file(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace zelk_test
