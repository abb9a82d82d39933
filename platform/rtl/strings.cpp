/*
 * Edits, searches, compares and converts text held as UTF-8 bytes. Pos, Copy, Delete and Insert
 * count bytes from 1, while the Utf8 functions count characters, and the two kinds of position
 * must not be mixed. The character functions, the case-blind search and the conversion to UTF-16
 * all step through decodeAt, so they agree on what one character is, broken bytes included. Case
 * changes come in an ASCII form that works byte by byte and an ICU form that covers the whole of
 * Unicode. No state is kept between calls.
 */
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/rtl/ascii.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

using detail::asciiUpper;

// Decodes one UTF-8 sequence at s[i]; an invalid byte counts as one character of its own.
char32_t decodeAt(std::string_view s, size_t& i) {
    // The caller guarantees i < s.size(). The cursor moves at least one byte on every path, which
    // is what ends the loops built on this function.
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length; 0 marks a continuation byte or another byte
    // that cannot start a sequence.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    if (len == 1) {
        ++i;
        return c;
    }
    // Removes the length bits and keeps the payload: C3 B1 gives 3, then 3 * 64 + 0x31 = 0xF1,
    // which is ñ.
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is read again as a
            // character of its own.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(len);
    return cp;
}

// The inverse of decodeAt, choosing the shortest form: 0xF1 is below 0x800 and becomes C3 B1.
void encode(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Byte offset of the character with the 0-based number `chars`, or s.size().
size_t byteOffset(std::string_view s, int chars) {
    // Characters differ in length, so the offset is found by walking from the start, at a cost
    // that grows with it.
    size_t i = 0;
    while (chars > 0 && i < s.size()) {
        decodeAt(s, i);
        --chars;
    }
    return i;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Does `sub` occur at s[i], comparing character by character with simple case folding?
// Returns the byte length of the match in s.
bool matchFolded(std::string_view s, size_t i, std::string_view sub, size_t& matchedLen) {
    // Two cursors are needed because characters that fold alike may differ in byte length: the
    // Kelvin sign takes three bytes and matches a one-byte k. The caller must therefore advance by
    // matchedLen, not by the size of sub.
    size_t a = i, b = 0;
    while (b < sub.size()) {
        if (a >= s.size()) return false;
        char32_t x = decodeAt(s, a), y = decodeAt(sub, b);
        if (x != y && u_foldCase(static_cast<UChar32>(x), U_FOLD_CASE_DEFAULT) !=
                          u_foldCase(static_cast<UChar32>(y), U_FOLD_CASE_DEFAULT))
            return false;
    }
    matchedLen = a - i;
    return true;
}

} // namespace

// Cuts blanks, tabs, line ends and other control bytes. The unsigned cast keeps bytes from 0x80
// up, parts of UTF-8 characters, from looking negative and being trimmed.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = asciiUpper(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    // Bytes outside A to Z stay as they are, so Ñ is unchanged; AnsiLowerCase handles it.
    for (char& c : r) c = asciiLower(c);
    return r;
}

std::string AnsiUpperCase(std::string_view s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    // The root locale keeps the result the same whatever language the user has set. The length may
    // change: ß becomes SS.
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string AnsiLowerCase(std::string_view s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so accented letters sort after the ASCII ones.
        int x = static_cast<unsigned char>(asciiUpper(a[i]));
        int y = static_cast<unsigned char>(asciiUpper(b[i]));
        if (x != y) return x - y;
    }
    // When one text begins with the other, the shorter sorts first.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::string_view sub, std::string_view s, int offset) {
    // Offset and result are 1-based and 0 means not found: PosEx("a", "banana", 3) starts at the
    // first n and returns 4.
    if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
    size_t p = s.find(sub, static_cast<size_t>(offset - 1));
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string Copy(std::string_view s, int index, int count) {
    // A low index is raised to 1 without shortening the count, so Copy("abc", -1, 2) gives "ab".
    if (index < 1) index = 1;
    if (count <= 0 || static_cast<size_t>(index) > s.size()) return std::string();
    return std::string(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

void Delete(std::string& s, int index, int count) {
    // Unlike Copy, an index below 1 deletes nothing.
    if (index < 1 || static_cast<size_t>(index) > s.size() || count <= 0) return;
    s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(std::string_view sub, std::string& s, int index) {
    if (index < 1) index = 1;
    // An index past the end appends.
    size_t at = std::min(static_cast<size_t>(index - 1), s.size());
    s.insert(at, sub);
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, unsigned flags) {
    if (from.empty()) return std::string(s);
    bool all = flags & rfReplaceAll;
    bool ignoreCase = flags & rfIgnoreCase;
    std::string out;
    size_t i = 0;
    // The scan goes on after the replaced text and never looks at what it inserted, so replacing
    // "a" with "aa" ends.
    while (i < s.size()) {
        size_t len = 0;
        bool hit = ignoreCase ? matchFolded(s, i, from, len) : (s.compare(i, from.size(), from) == 0);
        if (hit) {
            if (!ignoreCase) len = from.size();
            out += to;
            i += len;
            if (!all) {
                out += s.substr(i);
                return out;
            }
        } else {
            // Without a hit a whole character is copied, so no match can start in the middle of
            // one.
            size_t j = i;
            decodeAt(s, j);
            out += s.substr(i, j - i);
            i = j;
        }
    }
    return out;
}

std::string StringOfChar(char c, int count) { return count > 0 ? std::string(static_cast<size_t>(count), c) : ""; }

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

std::string AnsiQuotedStr(std::string_view s, char quote) {
    std::string out(1, quote);
    for (char c : s) {
        // An inner quote is doubled, as in 'it''s', which AnsiDequotedStr turns back.
        if (c == quote) out.push_back(quote);
        out.push_back(c);
    }
    out.push_back(quote);
    return out;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
    // Text that does not open with the quote is returned unchanged.
    if (s.empty() || s[0] != quote) return std::string(s);
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out.push_back(quote);
                ++i;
                continue;
            }
            // A single quote closes the text; whatever follows it is dropped.
            return out;
        }
        out.push_back(s[i]);
    }
    return out; // no closing quote: the rest of the text, as the runtime reads it
}

bool StartsText(std::string_view prefix, std::string_view s) {
    size_t len = 0;
    return prefix.empty() || matchFolded(s, 0, prefix, len);
}

bool StartsStr(std::string_view prefix, std::string_view s) { return s.substr(0, prefix.size()) == prefix; }

bool EndsStr(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The length is worked out again here because decodeAt reports an error as 0xFFFD, which
        // is also a valid character when properly encoded.
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) return false;
        size_t next = i;
        const char32_t cp = decodeAt(s, next);
        if (next != i + static_cast<size_t>(len)) return false; // a continuation byte is missing
        // The least code point for each length, to refuse overlong forms: C0 80 decodes to 0,
        // which is below 0x80.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i = next;
    }
    return true;
}

int Utf8Length(std::string_view s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++n) decodeAt(s, i);
    return n;
}

std::string Utf8Copy(std::string_view s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0) return std::string();
    size_t b = byteOffset(s, index - 1);
    // The second walk starts at b, so the count is taken from the first character copied; a count
    // past the end stops at the end.
    size_t e = b + byteOffset(s.substr(b), count);
    return std::string(s.substr(b, e - b));
}

std::string Utf8Left(std::string_view s, int count) { return Utf8Copy(s, 1, count); }

std::string Utf8Right(std::string_view s, int count) {
    if (count <= 0) return std::string();
    int len = Utf8Length(s);
    if (count >= len) return std::string(s);
    return std::string(s.substr(byteOffset(s, len - count)));
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = decodeAt(s, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper and lower ten bits give the pair D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end counts as a lone one.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // lone surrogate
        }
        encode(out, c);
    }
    return out;
}

// The whole buffer goes, not only the characters in use: a shorter value assigned over a longer one
// leaves the longer one's tail behind the terminator.
void WipeString(std::string& s) {
    // explicit_bzero is used because a plain memset on a buffer about to be cleared may be
    // optimised away.
    explicit_bzero(s.data(), s.capacity());
    s.clear();
}

void WipeString(std::u16string& s) {
    // The capacity counts 16-bit units, hence the factor to get bytes.
    explicit_bzero(s.data(), s.capacity() * sizeof(char16_t));
    s.clear();
}

} // namespace rtl
