// The catalogue of text tables and the binding list that points their elements into the string table.
#pragma once

#include <cstdint>
#include <span>

// One element fed straight from string `string` of file table `fileTable`. `conversions` lists the printf
// conversions its readers pass arguments for ("%d %5d"), or is null when the text is printed as it stands.
struct TextDirectBinding {
    const char** element;
    uint16_t fileTable;
    uint16_t string;
    const char* conversions;
};
// One element that shows whatever its source element shows (a table element or EmptyText).
struct TextCopyBinding {
    const char** element;
    const char* const* source;
};
// One text table: its name, the file table that feeds it (-1 for a table made only of copies), its element
// count and its first element.
struct TextTableInfo {
    const char* name;
    int16_t fileTable;
    uint16_t count;
    const char** elements;
};

// The elements fed from the file, in ascending order of file table and string (3,210).
std::span<const TextDirectBinding> TextDirectBindings();
// The copied elements, each after its source (121).
std::span<const TextCopyBinding> TextCopyBindings();
// Every text table of the program (850).
std::span<const TextTableInfo> TextTableCatalogue();

// The printf conversions of a text, each as written ("%-10s"), joined by single spaces; "%%" is no
// conversion. Empty when the text has none (or is null).
void ListTextConversions(const char* text, char* out, uint32_t outSize);
