#pragma once
// The decimal form of a double that the runtime's number writing and StrToCurr share: the digits
// rounded as the runtime rounds them, the integer and fraction parts, the general form. Used inside
// platform/rtl only.
#include <string>

#include "platform/rtl/sysutils.h"

namespace rtl::detail {

// value = 0.d1d2d3... * 10^exponent; digits hold no trailing zeros; empty digits mean zero.
struct FloatRec {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool special = false; // NaN or infinity; text holds its spelling
    std::string text;
};

// The digits of `v` rounded half away from zero to `precision` significant digits or to `decimals`
// decimals (9999: no limit), whichever keeps fewer.
FloatRec toDecimal(double v, int precision, int decimals);

// Digits of the integer and fraction parts of a non-special record, fraction padded to `decimals`.
void fixedParts(const FloatRec& r, int decimals, std::string& intPart, std::string& fracPart);

// The exponent's digits, at least `minDigits` of them, with a '-' or (when `alwaysSign`) a '+'.
std::string exponentText(int exp, int minDigits, bool alwaysSign);

// The general form: `precision` significant digits in fixed notation, or in scientific notation (with
// at least `digits` exponent digits, at most 4) when the value has more integer digits than that or
// is below 0.0001.
std::string formatGeneral(double value, int precision, int digits, const TFormatSettings& fs);

} // namespace rtl::detail
