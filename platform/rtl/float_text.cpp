// FloatToStrF and FloatToStr: a double as text in the general, exponent, fixed, number and currency
// forms.
#include <string>

#include "platform/rtl/decimal_form.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

using detail::FloatRec;
using detail::fixedParts;
using detail::exponentText;
using detail::formatGeneral;
using detail::toDecimal;

std::string groupThousands(const std::string& intPart, char sep) {
    if (sep == '\0' || intPart.size() <= 3) return intPart;
    std::string out;
    // The first group takes what does not fill a group of three: "1234567" starts with "1" and
    // becomes "1,234,567". A remainder of 0 means a full group, or the text would start with a
    // separator.
    size_t lead = intPart.size() % 3;
    if (lead == 0) lead = 3;
    out.append(intPart, 0, lead);
    for (size_t i = lead; i < intPart.size(); i += 3) {
        out.push_back(sep);
        out.append(intPart, i, 3);
    }
    return out;
}

std::string formatExponent(double value, int precision, int digits, const TFormatSettings& fs) {
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    if (digits > 4) digits = 4;
    FloatRec r = toDecimal(value, precision, 9999);
    if (r.special) return r.text;
    std::string d = r.digits;
    // r.exponent counts the digits before the decimal point, while this form keeps just one there:
    // 1234 has 4, so the power is 3. Zero has no digits; it is padded with zeros below and gets
    // power 0.
    int exp = d.empty() ? 0 : r.exponent - 1;
    while (static_cast<int>(d.size()) < precision) d.push_back('0');
    std::string out = (r.negative && !r.digits.empty()) ? "-" : "";
    out.push_back(d[0]);
    if (precision > 1) {
        out.push_back(fs.DecimalSeparator);
        out.append(d, 1, static_cast<size_t>(precision - 1));
    }
    out += "E" + exponentText(exp, digits, true);
    return out;
}

// `amount` comes without a sign; the format number alone decides where the minus or the
// parentheses, the symbol and the blank go. For 5 and "$", negative format 8 gives "-5 $" and 14
// gives "($ 5)". Numbers outside the lists act as 0 for positive and 1 for negative amounts.
std::string currencyText(const std::string& amount, bool negative, const TFormatSettings& fs) {
    const std::string& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1: return amount + c;
        case 2: return c + " " + amount;
        case 3: return amount + " " + c;
        default: return c + amount;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return "(" + c + amount + ")";
    case 1: return "-" + c + amount;
    case 2: return c + "-" + amount;
    case 3: return c + amount + "-";
    case 4: return "(" + amount + c + ")";
    case 5: return "-" + amount + c;
    case 6: return amount + "-" + c;
    case 7: return amount + c + "-";
    case 8: return "-" + amount + " " + c;
    case 9: return "-" + c + " " + amount;
    case 10: return amount + " " + c + "-";
    case 11: return c + " " + amount + "-";
    case 12: return c + " -" + amount;
    case 13: return amount + "- " + c;
    case 14: return "(" + c + " " + amount + ")";
    case 15: return "(" + amount + " " + c + ")";
    default: return "-" + c + amount;
    }
}

} // namespace

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    switch (format) {
    case TFloatFormat::General: return formatGeneral(value, precision, digits, fs);
    case TFloatFormat::Exponent: return formatExponent(value, precision, digits, fs);
    default: break;
    }
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;
    if (precision < 1) precision = 1;
    // Rounding comes before the size test below, since it can add an integer digit: 999.96 with
    // one decimal becomes 1000.0, which no longer fits a precision of 3.
    FloatRec r = toDecimal(value, 18, digits);
    if (r.special) return r.text;
    // More integer digits than the precision allows: general (scientific) form, as the runtime does.
    if (r.exponent > precision) return formatGeneral(value, precision, 0, fs);
    std::string ip, fp;
    fixedParts(r, digits, ip, fp);
    // Only Number and Currency reach this with grouping; the fraction is never grouped.
    if (format != TFloatFormat::Fixed) ip = groupThousands(ip, fs.ThousandSeparator);
    std::string amount = ip;
    if (!fp.empty()) {
        amount.push_back(fs.DecimalSeparator);
        amount += fp;
    }
    // A value that rounds to nothing loses its sign: -0.001 with two decimals is "0.00".
    bool negative = r.negative && !r.digits.empty();
    if (format == TFloatFormat::Currency) return currencyText(amount, negative, fs);
    return negative ? "-" + amount : amount;
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

// Fifteen significant digits is the most that a double keeps for any decimal number, so binary
// rounding noise in the later digits stays hidden.
std::string FloatToStr(double value, const TFormatSettings& fs) { return formatGeneral(value, 15, 0, fs); }
std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

} // namespace rtl
