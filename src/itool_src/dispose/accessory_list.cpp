#include "src/itool_src/dispose/accessory_list.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/text_encoding.h"
#include "engine/system/debug_output.h"
#include "port/utf8_file.h"

namespace {

constexpr size_t kPathChars = 260;

// The body-place labels of an accessory's explanation and the bits they stand for. Texts are held in the
// system's multibyte code page, which here is UTF-8.
struct PlaceLabel {
    const char* text;
    uint32_t bit;
};
constexpr PlaceLabel kPlaceLabels[] = {{"[右手]", 0x1}, {"[左手]", 0x2}, {"[頭]", 0x4}, {"[胸]", 0x8}};
constexpr uint32_t kBothHands = 0x3;

// The element's text as the document gives it: every character-data node below it, in document order.
void AppendText(const pugi::xml_node& node, std::string* text) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) *text += child.value();
        else if (child.type() == pugi::node_element) AppendText(child, text);
    }
}
std::string ElementText(const pugi::xml_node& element) {
    std::string text;
    AppendText(element, &text);
    return text;
}

// The first direct child element with exactly this tag name.
pugi::xml_node FindChildElement(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0) return child;
    return {};
}

// Copies the text into a zero-terminated field, cut to fit.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The model path of the tool's data moved to the game's: the first "middle_file/" becomes "data/", and the path
// ends right after the first ".avt", which becomes ".gmd".
std::string GameMeshPath(std::string mesh) {
    if (const size_t at = mesh.find("middle_file/"); at != std::string::npos) mesh.replace(at, 12, "data/");
    if (const size_t at = mesh.find(".avt"); at != std::string::npos) mesh = mesh.substr(0, at) + ".gmd";
    return mesh;
}

bool ReadWholeFile(const char* path, std::string* out) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
    std::fclose(f);
    return true;
}

// Whether the XML declaration names Shift_JIS (or its code-page names) as the document's encoding.
bool DeclaresShiftJis(const std::string& bytes) {
    if (bytes.compare(0, 5, "<?xml") != 0) return false;
    const size_t end = bytes.find("?>");
    if (end == std::string::npos) return false;
    std::string declaration = bytes.substr(0, end);
    for (char& c : declaration) c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = declaration.find("encoding");
    if (at == std::string::npos) return false;
    for (const char* name : {"shift_jis", "shift-jis", "sjis", "windows-31j", "cp932"})
        if (declaration.find(name, at) != std::string::npos) return true;
    return false;
}

std::string SjisToUtf8(const std::string& sjis) {
    const int needed = vqd::sjis_to_utf8(nullptr, 0, sjis.c_str());
    if (needed <= 0) return std::string();
    std::string out(size_t(needed) + 1, '\0');
    const int written = vqd::sjis_to_utf8(out.data(), int(out.size()), sjis.c_str());
    out.resize(written > 0 ? size_t(written) : 0);
    return out;
}

struct DirectoryItem {
    std::string name;
    bool directory;
};

// The folder's items in name order (the order a search of the folder gives them is otherwise unspecified).
std::vector<DirectoryItem> ListFolder(const std::string& folder) {
    std::vector<DirectoryItem> items;
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : folder, error);
    if (error) return items;
    for (const auto& entry : it) {
        std::error_code kindError;
        items.push_back({entry.path().filename().string(), entry.is_directory(kindError)});
    }
    std::sort(items.begin(), items.end(), [](const DirectoryItem& a, const DirectoryItem& b) { return a.name < b.name; });
    return items;
}

}  // namespace

CAccessoryList::CAccessoryList(int32_t ask) {
    comStarted = 1;
    exportDone = ask == 0 ? 1 : 0;
    // The document reader needs no per-thread start-up here, so the list is always read.
    char pattern[kPathChars];
    FormatPathBuffer(pattern, kRootPattern);
    ScanFolder(pattern);
}

CAccessoryList::~CAccessoryList() {
    for (uint32_t slot = 0; slot < kSlots; ++slot) FreeEntry(slot);
    comStarted = 0;
}

void CAccessoryList::ScanFolder(const char* pattern) {
    const size_t length = std::strlen(pattern);
    if (length == 0 || length >= kPathChars) return;
    const std::string base(pattern, length - 1);  // the pattern without its "*"
    for (const DirectoryItem& item : ListFolder(base)) {
        if (item.name == "." || item.name == "..") continue;
        const std::string path = base + item.name;
        if (item.directory) {
            const std::string sub = path + "/*";
            if (sub.size() < kPathChars) ScanFolder(sub.c_str());
            continue;
        }
        if (item.name.compare(0, 2, "AC") != 0 || item.name.find(".xml") == std::string::npos) continue;
        if (path.size() < kPathChars) ReadParameterFile(path.c_str());
    }
}

void CAccessoryList::ReadParameterFile(const char* path) {
    // The list has room for kSlots accessories; files past that are left out.
    if (entryCount >= kSlots) {
        vqd::debug_print("accessory list: full at %u entries, %s left out\n", kSlots, path);
        return;
    }
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return;
    // The tool's files are written in Shift_JIS as often as not; the texts are kept in UTF-8 here.
    // Other encodings the reader finds itself (UTF-8, UTF-16, Latin-1 by their marks and declaration).
    pugi::xml_encoding encoding = pugi::encoding_auto;
    if (DeclaresShiftJis(bytes)) {
        bytes = SjisToUtf8(bytes);
        encoding = pugi::encoding_utf8;
    }
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, encoding)) return;
    const pugi::xml_node root = document.document_element();
    const pugi::xml_node id = FindChildElement(root, "id"), name = FindChildElement(root, "name");
    const pugi::xml_node explanation = FindChildElement(root, "explanation"), mesh = FindChildElement(root, "mesh");
    const pugi::xml_node attachHand = FindChildElement(root, "attachhand");
    if (!id || !name || !explanation || !mesh) return;

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TOOL, 0);
    entries[entryCount].reset(new AccessoryEntry());
    vqd::heap_pop_category();
    AccessoryEntry& entry = *entries[entryCount];
    entryCount += 1;
    CopyField(entry.id, ElementText(id));
    CopyField(entry.name, ElementText(name));
    entry.memoryCost = -1;
    const std::string places = ElementText(explanation);
    for (const PlaceLabel& label : kPlaceLabels)
        if (places.find(label.text) != std::string::npos) entry.attachment |= label.bit;
    if (attachHand && ElementText(attachHand) == "2") entry.attachment |= 0x2;
    if (entry.attachment == 0) entry.attachment = kBothHands;
    CopyField(entry.mesh, GameMeshPath(ElementText(mesh)));
}

uint32_t CAccessoryList::CountByKind(uint32_t kind) const {
    if (kind == kAnyKind) return entryCount;
    if (kind > 3) return 0;
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < entryCount; ++slot)
        if (entries[slot] != nullptr && (entries[slot]->attachment & (1u << kind)) != 0) ++count;
    return count;
}

const AccessoryEntry* CAccessoryList::GetEntryByKind(uint32_t kind, uint32_t n) const {
    if (kind == kAnyKind) return n < kSlots ? entries[n].get() : nullptr;
    if (kind > 3) return nullptr;
    for (uint32_t slot = 0; slot < entryCount; ++slot) {
        if (entries[slot] == nullptr || (entries[slot]->attachment & (1u << kind)) == 0) continue;
        if (n == 0) return entries[slot].get();
        --n;
    }
    return nullptr;
}

void CAccessoryList::FreeEntry(uint32_t slot) {
    if (slot < kSlots) entries[slot].reset();
}
