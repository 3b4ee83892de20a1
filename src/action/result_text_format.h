// Numbers written as text into the result screens' integer templates: a western amount with thousands
// separators goes where the template has its one integer conversion, with that conversion's width and
// left-alignment, so a text is never handed to an integer conversion.
#pragma once

#include <cstddef>

// Writes `format` with its single %d (or %i) replaced by `text`; "%%" gives "%". A template with no integer
// conversion, or with any other conversion, gives the text alone. Always terminated; returns the length.
size_t FormatTextIntoIntegerTemplate(char* out, size_t size, const char* format, const char* text);
// Writes `format` with `value` when its one conversion is a floating one (f, e or g); otherwise the value
// with one decimal. Always terminated; returns the length.
size_t FormatDoubleTemplate(char* out, size_t size, const char* format, double value);
