// Pointing the text tables into a converted string-table image, and letting go of it again.
#pragma once

#include <cstdint>

// The number of file tables of the one string-table shape this program binds.
constexpr uint32_t kStringTableCount = 856;

// Points every element of the binding list at its string of the converted image (offsets self-relative,
// native order) and then the copies at their sources. An element whose table or string the image lacks, whose
// offset is zero, or whose text has other printf conversions than its readers pass keeps its built-in text.
// Returns the number of elements fed from the image.
uint32_t BindStringTable(const void* image);
// Points every element of the binding list at StringTableReleasedText (before the image is freed).
void ReleaseStringTable();
// The image the text tables point into now; null before binding and after the release.
const void* BoundStringTableImage();
// String `s` of file table `t` of a converted image; null when the image lacks it.
const char* FindStringTableImageText(const void* image, uint32_t t, uint32_t s);
