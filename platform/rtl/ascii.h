#pragma once
// The ASCII upper case of one character, for format pictures and statement texts, whose letters are
// ASCII. Used inside platform/rtl only.
namespace rtl::detail {

inline char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace rtl::detail
