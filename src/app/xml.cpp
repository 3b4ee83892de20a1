/*
 * Wraps a pugixml tree whose root element is the base of the paths. Create, Load and
 * LoadFromMemory empty the tree before they fill it, so a failed call leaves no older content
 * behind. Reads go through Find, which changes nothing, and writes through FindOrMake, which adds
 * missing elements; both give a null node while there is no root, so the setters return false and
 * the getters null.
 */
#include "src/app/xml.h"

#include <pugixml.hpp>

#include <sstream>

struct CXML::Document {
    pugi::xml_document doc;
};

namespace {

// Without parse_declaration pugixml drops the declaration on loading, and a later save would write
// a default one that names no encoding.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;
// The program's texts are Shift-JIS: bytes pass through unchanged in both directions.
constexpr pugi::xml_encoding kBytes = pugi::encoding_utf8;

void AddDeclaration(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "shift_jis";
}

pugi::xml_node Find(const pugi::xml_document& doc, const char* path) {
    pugi::xml_node root = doc.document_element();
    if (!root || path == nullptr) return pugi::xml_node();
    return *path == '\0' ? root : root.first_element_by_path(path, '/');
}

// Walks down one name at a time, taking the first child of that name or appending it. For
// "item/name" the slash at 4 ends "item" and start becomes 5; no other slash follows, so the
// length, 9, ends "name". Empty parts are skipped, and an empty path gives the root.
pugi::xml_node FindOrMake(pugi::xml_document& doc, const char* path) {
    pugi::xml_node node = doc.document_element();
    if (!node || path == nullptr) return pugi::xml_node();
    std::string rest = path;
    size_t start = 0;
    while (start < rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        const std::string name = rest.substr(start, slash - start);
        if (!name.empty()) {
            pugi::xml_node child = node.child(name.c_str());
            node = child ? child : node.append_child(name.c_str());
        }
        start = slash + 1;
    }
    return node;
}

}  // namespace

CXML::CXML() : m_document(std::make_unique<Document>()) {}
// Defaulted here because unique_ptr can delete Document only where the type is complete.
CXML::~CXML() = default;

bool CXML::Create(const char* rootName) {
    m_document->doc.reset();
    if (rootName == nullptr || *rootName == '\0') return false;
    AddDeclaration(m_document->doc);
    return static_cast<bool>(m_document->doc.append_child(rootName));
}

bool CXML::Load(const char* path) {
    m_document->doc.reset();
    if (path == nullptr) return false;
    const bool ok = static_cast<bool>(m_document->doc.load_file(path, kParseOptions, kBytes));
    if (!ok || !m_document->doc.document_element()) {
        // pugixml keeps what it parsed before an error, so the partial tree is dropped.
        m_document->doc.reset();
        return false;
    }
    return true;
}

bool CXML::LoadFromMemory(const void* data, size_t size) {
    m_document->doc.reset();
    if (data == nullptr) return false;
    const bool ok = static_cast<bool>(m_document->doc.load_buffer(data, size, kParseOptions, kBytes));
    if (!ok || !m_document->doc.document_element()) {
        m_document->doc.reset();
        return false;
    }
    return true;
}

bool CXML::Save(const char* path) const {
    if (path == nullptr || !m_document->doc.document_element()) return false;
    return m_document->doc.save_file(path, "\t", pugi::format_default, kBytes);
}

std::string CXML::SaveToString() const {
    std::ostringstream out;
    m_document->doc.save(out, "\t", pugi::format_default, kBytes);
    return out.str();
}

bool CXML::SetText(const char* path, const char* text) {
    pugi::xml_node node = FindOrMake(m_document->doc, path);
    return node && node.text().set(text != nullptr ? text : "");
}

// The pointer refers to the tree's own storage and ends when that text changes or the document is
// reset. An element without text gives an empty string, not null.
const char* CXML::GetText(const char* path) const {
    pugi::xml_node node = Find(m_document->doc, path);
    return node ? node.text().get() : nullptr;
}

bool CXML::SetAttribute(const char* path, const char* name, const char* value) {
    pugi::xml_node node = FindOrMake(m_document->doc, path);
    if (!node || name == nullptr) return false;
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    return a.set_value(value != nullptr ? value : "");
}

const char* CXML::GetAttribute(const char* path, const char* name) const {
    pugi::xml_node node = Find(m_document->doc, path);
    if (!node || name == nullptr) return nullptr;
    pugi::xml_attribute a = node.attribute(name);
    return a ? a.value() : nullptr;
}

std::string CXML::RootName() const { return m_document->doc.document_element().name(); }
