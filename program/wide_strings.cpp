/*
 * Builds and reads two UTF-16 string layouts whose pointers address the first character while the
 * bookkeeping sits just before it. Reading a length or freeing a string steps back by the prefix
 * of its own layout, so a pointer of one kind must not reach the functions of the other. The text
 * readers return copies and leave the source untouched.
 */
#include "program/wide_strings.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/rtl/sysutils.h"

namespace program {

namespace {

constexpr size_t kSysPrefix = 4;      // length in bytes
constexpr size_t kRuntimePrefix = 12; // code page, element size, reference count, length

struct RuntimeHeader {
    uint16_t codePage;
    uint16_t elemSize;
    int32_t refCount;
    int32_t length;
};
// Padding in the struct would move the length away from the four bytes just before the text.
static_assert(sizeof(RuntimeHeader) == kRuntimePrefix);

unsigned char* sysBase(const char16_t* text) {
    return reinterpret_cast<unsigned char*>(const_cast<char16_t*>(text)) - kSysPrefix;
}

RuntimeHeader* runtimeHeader(const char16_t* text) {
    return reinterpret_cast<RuntimeHeader*>(reinterpret_cast<unsigned char*>(const_cast<char16_t*>(text)) -
                                            kRuntimePrefix);
}

} // namespace

char16_t* SysAllocString(std::u16string_view text) {
    if (text.empty()) return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(text.size() * sizeof(char16_t));
    // For "abc" this is 4 + 6 + 2 = 12 bytes, and the prefix holds 6: the terminator is not
    // counted.
    auto* block = static_cast<unsigned char*>(std::malloc(kSysPrefix + bytes + sizeof(char16_t)));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<char16_t*>(block + kSysPrefix);
    std::memcpy(chars, text.data(), bytes);
    chars[text.size()] = u'\0';
    return chars;
}

void SysFreeString(char16_t* text) {
    if (text) std::free(sysBase(text));
}

uint32_t SysStringLen(const char16_t* text) {
    if (!text) return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, sysBase(text), sizeof bytes);
    return bytes / sizeof(char16_t);
}

// Copies by the stored length, so zeros inside the text survive.
std::u16string SysStringText(const char16_t* text) {
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

void SysReAllocString(char16_t** variable, std::u16string_view text) {
    if (!variable) return;
    // Allocating first keeps the old value intact if bad_alloc is thrown, and lets the new text be
    // a view into that old value.
    char16_t* fresh = SysAllocString(text);
    SysFreeString(*variable);
    *variable = fresh;
}

// An empty text still gets a block with header and terminator, unlike SysAllocString, which
// returns nullptr.
char16_t* NewRuntimeString(std::u16string_view text) {
    auto* block =
        static_cast<unsigned char*>(std::malloc(kRuntimePrefix + (text.size() + 1) * sizeof(char16_t)));
    if (!block) throw std::bad_alloc();
    RuntimeHeader header{1200, 2, 1, static_cast<int32_t>(text.size())};
    std::memcpy(block, &header, sizeof header);
    auto* chars = reinterpret_cast<char16_t*>(block + kRuntimePrefix);
    if (!text.empty()) std::memcpy(chars, text.data(), text.size() * sizeof(char16_t));
    chars[text.size()] = u'\0';
    return chars;
}

void ReleaseRuntimeString(char16_t* text) {
    if (!text) return;
    RuntimeHeader* header = runtimeHeader(text);
    // The header is the start of the malloc block, so its address is the one to free.
    if (--header->refCount <= 0) std::free(header);
}

int32_t RuntimeStringLen(const char16_t* text) {
    return text ? runtimeHeader(text)->length : 0;
}

int32_t RuntimeStringRefCount(const char16_t* text) {
    return text ? runtimeHeader(text)->refCount : 0;
}

std::u16string RuntimeStringText(const char16_t* text) {
    if (!text) return {};
    const int32_t length = RuntimeStringLen(text);
    // A negative length would turn into a huge size_t, so it gives an empty text instead.
    return length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
}

// Reads no prefix: the text ends at its first zero character.
std::string ZeroTerminatedToUtf8(const char16_t* text) {
    return text ? rtl::Utf16ToUtf8(std::u16string_view(text)) : std::string();
}

} // namespace program
