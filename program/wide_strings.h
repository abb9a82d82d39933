#pragma once
// The two UTF-16 string forms that cross the program's exported entries besides plain zero-terminated
// texts:
//
// - System wide strings: a 4-byte length in bytes stands before the first character and the text is
//   zero-terminated; the pointer points at the first character. They are allocated and freed by the
//   allocator below, which the host uses as well for the strings it receives from the entries.
// - The runtime's reference-counted strings: the code page (2 bytes), the element size (2 bytes), the
//   reference count (4 bytes) and the length in characters (4 bytes) stand before the first character
//   and the text is zero-terminated.
//
// Null pointers count as empty texts everywhere.
#include <cstdint>
#include <string>
#include <string_view>

namespace program {

// ---- system wide strings

// A new system wide string holding `text` (nullptr for an empty text, as the system allocator does).
char16_t* SysAllocString(std::u16string_view text);
// Frees a string of SysAllocString; nullptr is ignored.
void SysFreeString(char16_t* text);
// The length in characters, read from the prefix.
uint32_t SysStringLen(const char16_t* text);
// The text of a system wide string.
std::u16string SysStringText(const char16_t* text);
// Assigns `text` to a caller's variable, freeing the value it held before.
void SysReAllocString(char16_t** variable, std::u16string_view text);

// ---- the runtime's reference-counted strings

// A new reference-counted string (reference count 1) holding `text`.
char16_t* NewRuntimeString(std::u16string_view text);
// Drops one reference and frees the string when none is left; nullptr is ignored.
void ReleaseRuntimeString(char16_t* text);
// The length in characters, read from the prefix.
int32_t RuntimeStringLen(const char16_t* text);
int32_t RuntimeStringRefCount(const char16_t* text);
std::u16string RuntimeStringText(const char16_t* text);

// A zero-terminated UTF-16 text (nullptr: empty) as UTF-8.
std::string ZeroTerminatedToUtf8(const char16_t* text);

} // namespace program
