// The decimal form of a double, rounded as the runtime rounds, and the general form written from it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/decimal_form.h"

namespace rtl::detail {

namespace {

// A double carries 15 significant decimal digits reliably. The value is first written with that
// many significant digits (correctly rounded from its binary value) and the result is then rounded
// half away from zero at the requested place. That makes 2.675 and 1.005 (stored a hair below the
// tie) round up as an extended-precision runtime does for the values a user typed or computed.
constexpr int kDoubleDigits = 15;

} // namespace

FloatRec toDecimal(double v, int precision, int decimals) {
    FloatRec r;
    r.negative = std::signbit(v);
    if (std::isnan(v)) {
        r.special = true;
        r.text = "NAN";
        return r;
    }
    if (std::isinf(v)) {
        r.special = true;
        r.text = r.negative ? "-INF" : "INF";
        return r;
    }
    if (v == 0) return r;
    if (precision > kDoubleDigits) precision = kDoubleDigits;
    if (precision < 1) precision = 1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", kDoubleDigits - 1, std::fabs(v));
    std::string d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.push_back(*p);
    int e10 = std::atoi(p + 1);
    int exponent = e10 + 1;
    // Round to the significant digits and to the decimals, whichever keeps fewer.
    long keep = precision;
    if (decimals < 9999) keep = std::min<long>(keep, static_cast<long>(exponent) + decimals);
    if (keep < 0) return FloatRec{r.negative, "", 0, false, ""};
    if (keep < static_cast<long>(d.size())) {
        bool up = d[static_cast<size_t>(keep)] >= '5';
        d.resize(static_cast<size_t>(keep));
        if (up) {
            long i = keep - 1;
            while (i >= 0 && d[static_cast<size_t>(i)] == '9') {
                d[static_cast<size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                d.insert(d.begin(), '1');
                ++exponent;
                d.pop_back();
                if (d.empty()) d.push_back('1');
            } else {
                d[static_cast<size_t>(i)]++;
            }
        }
    }
    while (!d.empty() && d.back() == '0') d.pop_back();
    if (d.empty()) return FloatRec{r.negative, "", 0, false, ""};
    r.digits = d;
    r.exponent = exponent;
    return r;
}

void fixedParts(const FloatRec& r, int decimals, std::string& intPart, std::string& fracPart) {
    intPart.clear();
    fracPart.clear();
    if (r.exponent <= 0) {
        intPart.push_back('0');
    } else {
        for (int i = 0; i < r.exponent; ++i)
            intPart.push_back(i < static_cast<int>(r.digits.size()) ? r.digits[static_cast<size_t>(i)] : '0');
    }
    for (int i = 0; i < decimals; ++i) {
        int idx = r.exponent + i;
        fracPart.push_back(idx >= 0 && idx < static_cast<int>(r.digits.size()) ? r.digits[static_cast<size_t>(idx)]
                                                                              : '0');
    }
}

std::string exponentText(int exp, int minDigits, bool alwaysSign) {
    std::string s;
    if (exp < 0) s.push_back('-');
    else if (alwaysSign) s.push_back('+');
    std::string n = std::to_string(exp < 0 ? -exp : exp);
    while (static_cast<int>(n.size()) < minDigits) n.insert(n.begin(), '0');
    return s + n;
}

std::string formatGeneral(double value, int precision, int digits, const TFormatSettings& fs) {
    if (precision < 1) precision = 1;
    FloatRec r = toDecimal(value, precision, 9999);
    if (r.special) return r.text;
    if (r.digits.empty()) return "0";
    std::string out = r.negative ? "-" : "";
    if (r.exponent > precision || r.exponent < -3) {
        out.push_back(r.digits[0]);
        if (r.digits.size() > 1) {
            out.push_back(fs.DecimalSeparator);
            out.append(r.digits, 1, std::string::npos);
        }
        if (digits > 4) digits = 4;
        out.push_back('E');
        out += exponentText(r.exponent - 1, digits, false);
        return out;
    }
    std::string ip, fp;
    int decimals = static_cast<int>(r.digits.size()) - r.exponent;
    fixedParts(r, decimals > 0 ? decimals : 0, ip, fp);
    out += ip;
    if (!fp.empty()) {
        out.push_back(fs.DecimalSeparator);
        out += fp;
    }
    return out;
}

} // namespace rtl::detail
