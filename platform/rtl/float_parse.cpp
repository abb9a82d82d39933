// Doubles and currency amounts read from text with the decimal separator of the format settings.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "platform/rtl/decimal_form.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

using detail::FloatRec;
using detail::fixedParts;
using detail::toDecimal;

// Blanks, sign, digits with the decimal separator, optional exponent, blanks. No grouping.
bool parseFloatText(const std::string& s, char decimalSep, double& out) {
    // Copies the accepted characters into a form strtod knows while checking the syntax itself.
    // With ',' as separator, " -1,5e3 " becomes "-1.5e3". `out` is written only on success.
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    std::string c; // canonical text for strtod
    if (i < n && (s[i] == '+' || s[i] == '-')) c.push_back(s[i++]);
    bool digits = false;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        c.push_back(s[i++]);
        digits = true;
    }
    if (i < n && s[i] == decimalSep) {
        c.push_back('.');
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            c.push_back(s[i++]);
            digits = true;
        }
    }
    // One digit on either side of the separator is enough: ",5" and "5," pass, while "-" or ","
    // alone do not.
    if (!digits) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        c.push_back('e');
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) c.push_back(s[i++]);
        bool expDigits = false;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            c.push_back(s[i++]);
            expDigits = true;
        }
        // "1e" is refused here.
        if (!expDigits) return false;
    }
    while (i < n && s[i] == ' ') ++i;
    // Anything left over makes the text invalid: with ',' as separator, "1.234,5" stops at the
    // point and fails.
    if (i != n) return false;
    // strtod reads '.' in the "C" locale; use a fixed locale so the process locale never matters.
    static locale_t cloc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    double v = strtod_l(c.c_str(), &end, cloc);
    // A value too large for a double, such as "1e999", comes back infinite and is refused.
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
} // namespace

bool TryStrToFloat(const std::string& s, double& out, const TFormatSettings& fs) {
    return parseFloatText(s, fs.DecimalSeparator, out);
}

bool TryStrToFloat(const std::string& s, double& out) { return TryStrToFloat(s, out, FormatSettings()); }

double StrToFloat(const std::string& s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) throw EConvertError("'" + s + "' no es un valor de punto flotante válido");
    return v;
}

double StrToFloat(const std::string& s) { return StrToFloat(s, FormatSettings()); }

// Every failure gives `def`, including empty text and overflow; nothing is raised.
double StrToFloatDef(const std::string& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

Currency StrToCurr(const std::string& s) {
    double v;
    // The amount is held as a 64-bit integer of ten-thousandths, whose largest value is
    // 9223372036854775807. This limit keeps the scaled number below that, so stoll and the
    // negation cannot overflow.
    if (!TryStrToFloat(s, v) || std::fabs(v) > 922337203685477.0)
        throw EConvertError("'" + s + "' no es un valor de punto flotante válido");
    FloatRec r = toDecimal(v, 18, 4);
    int64_t scaled = 0;
    std::string ip, fp;
    if (!r.digits.empty()) {
        fixedParts(r, 4, ip, fp);
        // Joining the integer part and four decimals does the scaling without floating-point
        // error: 12.5 gives "12" and "5000", hence 125000. A value with no digits left after
        // rounding stays 0.
        scaled = std::stoll(ip + fp);
        if (r.negative) scaled = -scaled;
    }
    return Currency{scaled};
}

} // namespace rtl
