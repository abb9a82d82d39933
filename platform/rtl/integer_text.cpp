// Integers, currency amounts and Booleans as text and back.
#include <cstdint>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

// ---------------------------------------------------------------------------------------------
// Integers

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(int64_t value, int digits) {
    // A negative value that fits in 32 bits is shown at that width, so -1 gives FFFFFFFF; anything
    // lower uses all 64 bits and gives sixteen digits.
    uint64_t u = (value < 0 && value >= INT32_MIN) ? static_cast<uint32_t>(value) : static_cast<uint64_t>(value);
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), hex[u & 15]);
        u >>= 4;
    } while (u);
    while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), '0');
    return s;
}

std::string CurrToStr(Currency value) {
    const TFormatSettings& fs = FormatSettings();
    bool neg = value.scaled < 0;
    // Negating in unsigned arithmetic keeps the lowest int64 from overflowing.
    uint64_t u = neg ? 0 - static_cast<uint64_t>(value.scaled) : static_cast<uint64_t>(value.scaled);
    // The amount is held in ten-thousandths: 12345000 splits into 1234 and 5000, and dropping the
    // trailing zeros leaves "1234", the separator and "5".
    std::string s = std::to_string(u / 10000);
    std::string frac = std::to_string(u % 10000);
    while (frac.size() < 4) frac.insert(frac.begin(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    // A whole amount gets no separator at all.
    if (!frac.empty()) s += fs.DecimalSeparator + frac;
    return neg ? "-" + s : s;
}

namespace {
// The runtime's Val: leading blanks, optional sign, decimal digits or '$'/'0x' hexadecimal; nothing
// may follow. Hex may use the full unsigned width (it wraps to negative).
bool parseInteger(const std::string& s, int64_t& out, bool narrow) {
    // The cursor i moves over blanks, sign and prefix in that order, so "$-1F" fails while "-$1F"
    // is read as -31. The result is stored at the very end, so out is untouched on failure.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Blanks, a sign or a prefix with no digit after it are not a number.
    if (i >= s.size()) return false;
    uint64_t v = 0;
    const uint64_t hexLimit = narrow ? 0xFFFFFFFFull : UINT64_MAX;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        if (hex) {
            // Tested before the shift: once v exceeds the limit divided by 16, one more digit
            // would not fit.
            if (v > (hexLimit >> 4)) return false;
            v = (v << 4) | static_cast<uint64_t>(d);
        } else {
            // The same test for decimal, solved for v so that the check itself cannot overflow.
            if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / 10) return false;
            v = v * 10 + static_cast<uint64_t>(d);
        }
    }
    int64_t r;
    if (hex) {
        r = narrow ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int64_t>(v);
        if (neg) r = static_cast<int64_t>(0 - static_cast<uint64_t>(r));
    } else {
        const uint64_t maxPos = narrow ? static_cast<uint64_t>(INT32_MAX) : static_cast<uint64_t>(INT64_MAX);
        // The negative side reaches one further: narrow accepts -2147483648 but refuses
        // 2147483648.
        if (neg ? v > maxPos + 1 : v > maxPos) return false;
        r = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    }
    // Catches negated hexadecimal: "-$80000000" wraps to -2147483648 and its negation, 2147483648,
    // no longer fits in 32 bits.
    if (narrow && (r < INT32_MIN || r > INT32_MAX)) return false;
    out = r;
    return true;
}

[[noreturn]] void invalidInteger(const std::string& s) {
    throw EConvertError("'" + s + "' no es un valor entero válido");
}
} // namespace

bool TryStrToInt(const std::string& s, int& out) {
    int64_t v;
    if (!parseInteger(s, v, true)) return false;
    // The narrow parse has already held v to the range of int, so the cast loses nothing.
    out = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(const std::string& s, int64_t& out) { return parseInteger(s, out, false); }

int StrToInt(const std::string& s) {
    int v;
    // invalidInteger does not return, so v is set whenever the next line runs.
    if (!TryStrToInt(s, v)) invalidInteger(s);
    return v;
}

int64_t StrToInt64(const std::string& s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) invalidInteger(s);
    return v;
}

int StrToIntDef(const std::string& s, int def) {
    int v;
    // The default covers every failure alike, blank text and out-of-range numbers included.
    return TryStrToInt(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------------------
// Booleans

std::string BoolToStr(bool b, bool useBoolStrs) {
    if (useBoolStrs) return b ? "True" : "False";
    return b ? "-1" : "0";
}

bool StrToBool(const std::string& s) {
    if (SameText(s, "True")) return true;
    if (SameText(s, "False")) return false;
    double d;
    // Reads back both forms that BoolToStr writes, since "-1" is non-zero and "0" is not. Other
    // numbers count as true unless they are zero.
    if (TryStrToFloat(s, d)) return d != 0;
    throw EConvertError("'" + s + "' no es un valor lógico válido");
}

} // namespace rtl
