// CXML: a small XML document kept in Shift-JIS, with the declaration version='1.0' encoding='shift_jis'.
// Texts go in and come out as the program's Shift-JIS bytes; white space between elements is not kept.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class CXML {
public:
    CXML();
    ~CXML();
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;

    // A new document: the declaration and an empty root element of that name.
    bool Create(const char* rootName);
    // False (and an empty document) when the file cannot be read or is not well formed.
    bool Load(const char* path);
    bool LoadFromMemory(const void* data, size_t size);
    bool Save(const char* path) const;
    std::string SaveToString() const;

    // Elements addressed by a "/"-separated path below the root ("item/name"); set makes missing ones.
    bool SetText(const char* path, const char* text);
    // The element's text, or null when there is no such element.
    const char* GetText(const char* path) const;
    bool SetAttribute(const char* path, const char* name, const char* value);
    const char* GetAttribute(const char* path, const char* name) const;
    std::string RootName() const;

private:
    struct Document;
    std::unique_ptr<Document> m_document;
};
