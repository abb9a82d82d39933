/*
 * Writes numbers, currency amounts, dates, times and Booleans as text and reads them back under a
 * TFormatSettings. Floating values pass through toDecimal, whose rounded digits are then laid out
 * by the general, exponent, fixed or picture formatter. Dates are written by a walk over a format
 * string that can call itself for the formats named in the settings, and read through a Scanner
 * that the date and time readers pass on to each other. Overloads without settings use the single
 * object behind FormatSettings(), so a change to it shows in later calls. The Try functions report
 * failure with false, and the plain StrTo functions throw EConvertError.
 */
#include "platform/rtl/sysutils.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "platform/rtl/exceptions.h"

namespace rtl {

// ---------------------------------------------------------------------------------------------
// Format settings

TFormatSettings TFormatSettings::Defaults() {
    // Months start at January and days at Sunday. appendDateTime indexes these lists with month -
    // 1 and DayOfWeek(dt) - 1, so their order must not change.
    TFormatSettings fs;
    fs.LongMonthNames = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                         "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    fs.ShortMonthNames = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
    fs.LongDayNames = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    fs.ShortDayNames = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
    return fs;
}

namespace {
// The runtime's negative currency pattern (0..15) for the C library's sign and symbol positions.
int negativeCurrencyFormat(bool symbolFirst, bool space, int signPosn) {
    // The result is a case number of the switch in currencyText, so the two tables must change
    // together. A symbol after the amount, with a space and the sign in front, gives 8, written
    // there as "-5,00 €".
    switch (signPosn) {
    case 0: return symbolFirst ? (space ? 14 : 0) : (space ? 15 : 4);          // parentheses
    case 2: return symbolFirst ? (space ? 11 : 3) : (space ? 10 : 7);          // sign after all
    case 3: return symbolFirst ? (space ? 9 : 1) : (space ? 13 : 6);           // sign before symbol
    case 4: return symbolFirst ? (space ? 12 : 2) : (space ? 10 : 7);          // sign after symbol
    default: return symbolFirst ? (space ? 9 : 1) : (space ? 8 : 5);           // sign before all
    }
}

// Reads the environment's numeric and monetary conventions without changing the process locale.
void applyLocale(TFormatSettings& fs) {
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, "", static_cast<locale_t>(0));
    // Without a usable locale the defaults stay exactly as they were.
    if (loc == static_cast<locale_t>(0)) return;
    // uselocale switches the calling thread alone; other threads go on with their own locale.
    locale_t old = uselocale(loc);
    // The structure belongs to the C library and follows the active locale, so its values are
    // copied out before the old locale returns.
    const lconv* lc = localeconv();
    if (lc) {
        // Only single-byte separators fit the settings; anything else keeps the default.
        if (lc->decimal_point && lc->decimal_point[0] && !lc->decimal_point[1])
            fs.DecimalSeparator = lc->decimal_point[0];
        if (lc->thousands_sep && lc->thousands_sep[0] && !lc->thousands_sep[1])
            fs.ThousandSeparator = lc->thousands_sep[0];
        if (lc->currency_symbol && lc->currency_symbol[0]) {
            fs.CurrencyString = lc->currency_symbol;
            // CHAR_MAX means the locale does not say. Otherwise the symbol's side gives 0 or 1 and
            // a space adds 2, so a symbol after the amount with a space is 3.
            if (lc->p_cs_precedes != CHAR_MAX && lc->p_sep_by_space != CHAR_MAX)
                fs.CurrencyFormat = (lc->p_cs_precedes ? 0 : 1) + (lc->p_sep_by_space ? 2 : 0);
            if (lc->n_cs_precedes != CHAR_MAX && lc->n_sep_by_space != CHAR_MAX && lc->n_sign_posn != CHAR_MAX)
                fs.NegCurrFormat = negativeCurrencyFormat(lc->n_cs_precedes, lc->n_sep_by_space, lc->n_sign_posn);
            if (lc->frac_digits != CHAR_MAX && lc->frac_digits <= 4) fs.CurrencyDecimals = lc->frac_digits;
        }
    }
    // The thread must leave loc before it is freed.
    uselocale(old);
    freelocale(loc);
    // The two separators must differ or numbers could not be read back.
    if (fs.ThousandSeparator == fs.DecimalSeparator) fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';
}
} // namespace

TFormatSettings& FormatSettings() {
    // Built at the first call, once even when threads race for it. Later changes through the
    // reference have no lock, so they belong where no other thread is formatting.
    static TFormatSettings fs = [] {
        TFormatSettings s = TFormatSettings::Defaults();
        applyLocale(s);
        return s;
    }();
    return fs;
}

void InitFormatSettingsFromLocale() {
    // Starts from the defaults again, so settings changed by hand are lost. The object is
    // assigned, not replaced, and references to it stay valid.
    TFormatSettings s = TFormatSettings::Defaults();
    applyLocale(s);
    FormatSettings() = s;
}

// ---------------------------------------------------------------------------------------------
// Decimal form of a double

namespace {

// value = 0.d1d2d3... * 10^exponent; digits hold no trailing zeros; empty digits mean zero.
struct FloatRec {
    bool negative = false;
    // 1234.5 is held as "12345" with exponent 4, and 0.05 as "5" with exponent -1.
    std::string digits;
    int exponent = 0;
    bool special = false; // NaN or infinity; text holds its spelling
    std::string text;
};

// A double carries 15 significant decimal digits reliably. The value is first written with that
// many significant digits (correctly rounded from its binary value) and the result is then rounded
// half away from zero at the requested place. That makes 2.675 and 1.005 (stored a hair below the
// tie) round up as an extended-precision runtime does for the values a user typed or computed.
constexpr int kDoubleDigits = 15;

// precision limits the significant digits and decimals the places after the point. A decimals
// value of 9999 switches that second limit off.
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
    // Zero keeps its sign bit but has no digits, so callers test the digits before they write a
    // minus.
    if (v == 0) return r;
    if (precision > kDoubleDigits) precision = kDoubleDigits;
    if (precision < 1) precision = 1;
    char buf[64];
    // One digit before the point and fourteen after it make fifteen: 2.675 is written as
    // 2.67500000000000e+00.
    std::snprintf(buf, sizeof buf, "%.*e", kDoubleDigits - 1, std::fabs(v));
    std::string d;
    const char* p = buf;
    // Collecting digits alone skips the decimal point, whatever character the C locale uses for
    // it.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.push_back(*p);
    int e10 = std::atoi(p + 1);
    // The record puts the point before the first digit and printf after it, hence one more.
    int exponent = e10 + 1;
    // Round to the significant digits and to the decimals, whichever keeps fewer.
    long keep = precision;
    // 2.675 with two decimals has exponent 1 and keeps three digits; the next one, 5, rounds 267
    // up to 268.
    if (decimals < 9999) keep = std::min<long>(keep, static_cast<long>(exponent) + decimals);
    // Even the first digit lies more than one place beyond the last decimal, so the value is zero:
    // 0.004 with one decimal gives keep = -1.
    if (keep < 0) return FloatRec{r.negative, "", 0, false, ""};
    if (keep < static_cast<long>(d.size())) {
        // keep may be 0 here, when the first digit alone decides: 0.6 without decimals rounds to 1
        // and 0.4 to 0.
        bool up = d[static_cast<size_t>(keep)] >= '5';
        d.resize(static_cast<size_t>(keep));
        if (up) {
            long i = keep - 1;
            while (i >= 0 && d[static_cast<size_t>(i)] == '9') {
                d[static_cast<size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                // The carry ran past the first digit: 9.99 with one decimal turns "99" into "00",
                // then "10" with the exponent raised to 2, which is 10. With keep = 0 the pop
                // removes the new 1, so it is put back.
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
    // Rounding down can leave nothing, and that takes the same form as zero.
    if (d.empty()) return FloatRec{r.negative, "", 0, false, ""};
    r.digits = d;
    r.exponent = exponent;
    return r;
}

std::string groupThousands(const std::string& intPart, char sep) {
    if (sep == '\0' || intPart.size() <= 3) return intPart;
    std::string out;
    // The first group takes the one to three digits left over: 1234567 has a lead of 1 and becomes
    // 1, 234, 567.
    size_t lead = intPart.size() % 3;
    if (lead == 0) lead = 3;
    out.append(intPart, 0, lead);
    for (size_t i = lead; i < intPart.size(); i += 3) {
        out.push_back(sep);
        out.append(intPart, i, 3);
    }
    return out;
}

// Digits of the integer and fraction parts of a non-special record, fraction padded to `decimals`.
void fixedParts(const FloatRec& r, int decimals, std::string& intPart, std::string& fracPart) {
    intPart.clear();
    fracPart.clear();
    // A value below 1 still shows one zero before the separator.
    if (r.exponent <= 0) {
        intPart.push_back('0');
    } else {
        // Places beyond the stored digits are zeros: "12" with exponent 4 gives 1200.
        for (int i = 0; i < r.exponent; ++i)
            intPart.push_back(i < static_cast<int>(r.digits.size()) ? r.digits[static_cast<size_t>(i)] : '0');
    }
    for (int i = 0; i < decimals; ++i) {
        // A negative index is a zero between the point and the first digit: "5" with exponent -1
        // and two decimals gives "05".
        int idx = r.exponent + i;
        fracPart.push_back(idx >= 0 && idx < static_cast<int>(r.digits.size()) ? r.digits[static_cast<size_t>(idx)]
                                                                              : '0');
    }
}

// minDigits is a minimum: 5 with three digits and alwaysSign gives +005, and a longer exponent is
// not cut.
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
    // General form has no fixed number of decimals; the precision alone rounds it.
    FloatRec r = toDecimal(value, precision, 9999);
    if (r.special) return r.text;
    // Negative zero is also written as plain 0.
    if (r.digits.empty()) return "0";
    std::string out = r.negative ? "-" : "";
    // With precision 15, 1E14 is still written out in full and 1E15 is not; at the small end
    // 0.0001 stays plain and 0.00001 becomes 1E-5.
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
    // As many decimals as there are digits left after the point: 1234.5 has five digits and
    // exponent 4, so one. Round numbers give zero or less and get no separator.
    int decimals = static_cast<int>(r.digits.size()) - r.exponent;
    fixedParts(r, decimals > 0 ? decimals : 0, ip, fp);
    out += ip;
    if (!fp.empty()) {
        out.push_back(fs.DecimalSeparator);
        out += fp;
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
    // Zero has no digits to take an exponent from and is written with exponent 0 and zeros up to
    // the precision.
    int exp = d.empty() ? 0 : r.exponent - 1;
    while (static_cast<int>(d.size()) < precision) d.push_back('0');
    // A zero never gets a minus.
    std::string out = (r.negative && !r.digits.empty()) ? "-" : "";
    out.push_back(d[0]);
    if (precision > 1) {
        out.push_back(fs.DecimalSeparator);
        out.append(d, 1, static_cast<size_t>(precision - 1));
    }
    out += "E" + exponentText(exp, digits, true);
    return out;
}

std::string currencyText(const std::string& amount, bool negative, const TFormatSettings& fs) {
    // amount comes in without a sign; the pattern alone places the minus or the parentheses.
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

// General and Exponent leave at once. Fixed, Number and Currency share the rest and differ in
// grouping and in where sign and symbol go.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    switch (format) {
    case TFloatFormat::General: return formatGeneral(value, precision, digits, fs);
    case TFloatFormat::Exponent: return formatExponent(value, precision, digits, fs);
    default: break;
    }
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;
    if (precision < 1) precision = 1;
    // The digits are rounded at the requested decimals here; the caller's precision serves below
    // as a limit on the integer digits.
    FloatRec r = toDecimal(value, 18, digits);
    if (r.special) return r.text;
    // More integer digits than the precision allows: general (scientific) form, as the runtime does.
    if (r.exponent > precision) return formatGeneral(value, precision, 0, fs);
    std::string ip, fp;
    fixedParts(r, digits, ip, fp);
    // Grouping must come before the fraction is joined, as groupThousands counts from the right
    // end of what it gets.
    if (format != TFloatFormat::Fixed) ip = groupThousands(ip, fs.ThousandSeparator);
    std::string amount = ip;
    if (!fp.empty()) {
        amount.push_back(fs.DecimalSeparator);
        amount += fp;
    }
    // A small negative that rounds to zero loses its sign: -0.001 with two decimals shows no
    // minus.
    bool negative = r.negative && !r.digits.empty();
    if (format == TFloatFormat::Currency) return currencyText(amount, negative, fs);
    return negative ? "-" + amount : amount;
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

// Fifteen digits hide the binary residue, so 0.1 + 0.2 is written with the single decimal 3.
std::string FloatToStr(double value, const TFormatSettings& fs) { return formatGeneral(value, 15, 0, fs); }
std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

// ---------------------------------------------------------------------------------------------
// FormatFloat

namespace {

struct Section {
    // Offsets into the format string, not a copy, so a Section goes with the very string it was
    // cut from.
    size_t start = 0;
    size_t end = 0; // exclusive
    bool empty() const { return start == end; }
};

// Returns one to three sections and never an empty list, which lets FormatFloat use sections[0]
// unchecked.
std::vector<Section> splitSections(const std::string& f) {
    std::vector<Section> out;
    size_t start = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"' || c == '\'') {
            size_t j = f.find(c, i + 1);
            // A ';' inside quotes does not split. An unclosed quote runs to the end and finishes
            // the loop.
            i = j == std::string::npos ? f.size() - 1 : j;
        } else if (c == ';') {
            out.push_back({start, i});
            start = i + 1;
            if (out.size() == 2) break; // a third section runs to the end
        }
    }
    // Adds the last stretch, which may be empty: "0;;" gives "0" and two empty sections.
    if (out.size() < 3) out.push_back({start, f.size()});
    return out;
}

struct SectionScan {
    // Counts '0' and '#' on both sides of the point, and decimalIndex those before it. "#,##0.00"
    // gives 6 and 4, with firstDigit 1 and lastDigit -2.
    int digitCount = 0;
    int decimalIndex = -1;
    bool thousandSep = false;
    bool scientific = false;
    int firstDigit = 0; // integer places forced to show a digit
    int lastDigit = 0;  // minus the fraction places forced to show a digit
};

SectionScan scanSection(const std::string& f, Section s, char thousandsSep) {
    SectionScan sc;
    // 32767 stands for no '0' seen; firstDigit then comes out negative and is raised to 0, so no
    // integer digit is forced.
    int first = 32767, last = 0;
    for (size_t i = s.start; i < s.end; ++i) {
        char c = f[i];
        switch (c) {
        case '0':
        case '#':
            if (c == '0' && first == 32767) first = sc.digitCount;
            ++sc.digitCount;
            if (c == '0') last = sc.digitCount;
            break;
        case '.':
            // The first '.' counts and later ones are ignored.
            if (sc.decimalIndex == -1) sc.decimalIndex = sc.digitCount;
            break;
        case ',': sc.thousandSep = thousandsSep != '\0'; break;
        case 'e':
        case 'E':
            // An E without a sign after it is plain text. The zeros after the sign are skipped so
            // that they do not count as digit placeholders.
            if (i + 1 < s.end && (f[i + 1] == '+' || f[i + 1] == '-')) {
                sc.scientific = true;
                ++i;
                while (i + 1 < s.end && f[i + 1] == '0') ++i;
            }
            break;
        case '"':
        case '\'': {
            size_t j = f.find(c, i + 1);
            // Placeholders inside quotes are literal, so the scan jumps to the closing quote or
            // the section's end.
            i = (j == std::string::npos || j >= s.end) ? s.end - 1 : j;
            break;
        }
        default: break;
        }
    }
    // Without a '.' all placeholders are integer places.
    if (sc.decimalIndex == -1) sc.decimalIndex = sc.digitCount;
    sc.lastDigit = sc.decimalIndex - last;
    if (sc.lastDigit > 0) sc.lastDigit = 0;
    sc.firstDigit = sc.decimalIndex - first;
    if (sc.firstDigit < 0) sc.firstDigit = 0;
    return sc;
}

// Writes the value through the section, placeholder by placeholder, as the runtime does: the
// leftmost integer placeholder takes every extra integer digit, the decimal separator appears only
// when a fraction digit is written, and ',' anywhere asks for grouping by three.
std::string applySection(const std::string& f, Section s, const SectionScan& sc, FloatRec rec, bool minus,
                         const TFormatSettings& fs) {
    std::string out;
    if (minus) out.push_back('-');
    // digitPlace is the number of integer places still to write: at 0 the next digit is the first
    // decimal, and below 0 it counts decimals. digitDelta is how many integer digits the value has
    // beyond the placeholders, or lacks when negative.
    int digitPlace, digitDelta;
    if (sc.scientific) {
        digitPlace = sc.decimalIndex;
        digitDelta = 0;
        // The places before the point take up part of the exponent: 1234.5 through "0.00E+00"
        // keeps "123" with exponent 4, puts one digit before the point and shows E+03.
        rec.exponent = rec.digits.empty() ? 0 : rec.exponent - sc.decimalIndex;
    } else {
        // 1234.5 through "0.00" has a delta of 3, so the first placeholder writes all of 1234.
        digitDelta = rec.exponent - sc.decimalIndex;
        digitPlace = digitDelta > 0 ? rec.exponent : sc.decimalIndex;
    }
    size_t digitsC = 0;
    auto writeDigit = [&](char d) {
        if (digitPlace == 0) {
            out.push_back(fs.DecimalSeparator);
            out.push_back(d);
            --digitPlace;
        } else {
            out.push_back(d);
            --digitPlace;
            // A separator follows when the integer places left are a multiple of three: after the
            // 1 of 1234567 six remain. None follows the last integer digit, as zero remain.
            if (sc.thousandSep && digitPlace > 1 && digitPlace % 3 == 0) out.push_back(fs.ThousandSeparator);
        }
    };
    auto addDigit = [&] {
        if (digitsC < rec.digits.size()) {
            writeDigit(rec.digits[digitsC++]);
        } else if (digitPlace <= sc.lastDigit) {
            --digitPlace;
        } else {
            writeDigit('0');
        }
    };
    auto putFmtDigit = [&] {
        // More placeholders than integer digits: a leading '#' is skipped, while from the first
        // '0' on zeros are written. 7 through "000" gives 007, through "###" just 7.
        if (digitDelta < 0) {
            ++digitDelta;
            if (digitPlace <= sc.firstDigit) writeDigit('0');
            else --digitPlace;
        } else if (digitDelta == 0) {
            addDigit();
        } else {
            // The surplus digits come out at the first placeholder, and the call after the loop
            // writes its own digit.
            while (digitDelta > 0) {
                addDigit();
                --digitDelta;
            }
            addDigit();
        }
    };
    for (size_t i = s.start; i < s.end; ++i) {
        char c = f[i];
        switch (c) {
        case '0':
        case '#': putFmtDigit(); break;
        case '.':
        // Nothing is written here: scanSection has noted both, and writeDigit puts the separators
        // in place.
        case ',': break;
        case '"':
        case '\'': {
            size_t j = f.find(c, i + 1);
            // An unclosed quote ends with the section, so its text never takes in the next one.
            if (j == std::string::npos || j >= s.end) j = s.end;
            out.append(f, i + 1, j - i - 1);
            i = j;
            break;
        }
        case 'e':
        case 'E':
            if (i + 1 < s.end && (f[i + 1] == '+' || f[i + 1] == '-')) {
                char sign = f[i + 1];
                i += 2;
                // The zeros give the least number of exponent digits, at most 4. '+' shows the
                // sign of a positive exponent too, '-' that of a negative one alone.
                int zeros = 0;
                while (i < s.end && f[i] == '0') {
                    ++zeros;
                    ++i;
                }
                // Steps back one because the for loop moves on by itself.
                --i;
                if (zeros > 4) zeros = 4;
                out.push_back(c);
                out += exponentText(rec.exponent, zeros, sign == '+');
            } else {
                out.push_back(c);
            }
            break;
        default: out.push_back(c); break;
        }
    }
    return out;
}

} // namespace

std::string FormatFloat(const std::string& format, double value, const TFormatSettings& fs) {
    if (std::isnan(value) || std::isinf(value)) return formatGeneral(value, 15, 0, fs);
    std::vector<Section> sections = splitSections(format);
    auto pick = [&](int index) -> Section {
        // A missing or empty section falls back to the first, so "0.00" serves negative values and
        // zero as well.
        if (index < static_cast<int>(sections.size()) && !sections[static_cast<size_t>(index)].empty())
            return sections[static_cast<size_t>(index)];
        return sections[0];
    };
    // Sections are ordered positive, negative, zero.
    int sectionIndex = value == 0 ? 2 : (value < 0 ? 1 : 0);
    Section sec = pick(sectionIndex);
    if (sec.empty()) return formatGeneral(value, 15, 0, fs);
    SectionScan sc = scanSection(format, sec, fs.ThousandSeparator);
    // In scientific form the placeholders count significant digits; otherwise those after the
    // point set the decimals to round to. The rounding is done once here, and applySection only
    // places the digits.
    FloatRec rec = sc.scientific ? toDecimal(value, sc.digitCount > 0 ? sc.digitCount : 1, 9999)
                                 : toDecimal(value, 18, sc.digitCount - sc.decimalIndex);
    if (rec.digits.empty() && sectionIndex != 2) {
        // Rounded to zero: the zero section, never a minus sign.
        sectionIndex = 2;
        sec = pick(2);
        // The scan must describe the section in use, so both change together. rec has no digits
        // and can stay.
        sc = scanSection(format, sec, fs.ThousandSeparator);
    }
    // Too many integer digits for a sensible picture: general form, as the runtime does.
    if (!sc.scientific && rec.exponent > 18) return formatGeneral(value, 15, 0, fs);
    // A distinct negative section carries its own sign; the positive one used for a negative
    // value gets a leading minus.
    bool ownNegative = sectionIndex == 1 && sections.size() > 1 && !sections[1].empty();
    // -5 through "0.00" gets a minus in front, while "0.00;(0.00)" shows it in parentheses without
    // one.
    bool minus = sectionIndex == 1 && !ownNegative && !rec.digits.empty();
    return applySection(format, sec, sc, rec, minus, fs);
}

std::string FormatFloat(const std::string& format, double value) {
    return FormatFloat(format, value, FormatSettings());
}

// ---------------------------------------------------------------------------------------------
// Integers

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(int64_t value, int digits) {
    // Without the 32-bit cut a small negative such as -1 would show sixteen digits instead of
    // eight.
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

// Works on the scaled integer, never on a double, so each of the four decimals is exact.
std::string CurrToStr(Currency value) {
    const TFormatSettings& fs = FormatSettings();
    bool neg = value.scaled < 0;
    uint64_t u = neg ? 0 - static_cast<uint64_t>(value.scaled) : static_cast<uint64_t>(value.scaled);
    std::string s = std::to_string(u / 10000);
    // The remainder loses its leading zeros: 10500 leaves 500, which must become 0500 before
    // trailing zeros go, or 1.05 would read as 1.5.
    std::string frac = std::to_string(u % 10000);
    while (frac.size() < 4) frac.insert(frac.begin(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) s += fs.DecimalSeparator + frac;
    return neg ? "-" + s : s;
}

namespace {
// The runtime's Val: leading blanks, optional sign, decimal digits or '$'/'0x' hexadecimal; nothing
// may follow. Hex may use the full unsigned width (it wraps to negative).
bool parseInteger(const std::string& s, int64_t& out, bool narrow) {
    // No blanks are accepted after the digits, unlike in parseFloatText.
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
            // With a narrow limit of FFFFFFFF an eighth digit fits and a ninth fails, unless the
            // leading ones are zeros.
            if (v > (hexLimit >> 4)) return false;
            v = (v << 4) | static_cast<uint64_t>(d);
        } else {
            if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / 10) return false;
            v = v * 10 + static_cast<uint64_t>(d);
        }
    }
    int64_t r;
    if (hex) {
        // "$FFFFFFFF" is -1 when narrow and 4294967295 when not.
        r = narrow ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int64_t>(v);
        if (neg) r = static_cast<int64_t>(0 - static_cast<uint64_t>(r));
    } else {
        const uint64_t maxPos = narrow ? static_cast<uint64_t>(INT32_MAX) : static_cast<uint64_t>(INT64_MAX);
        // maxPos + 1 is the size of the lowest negative value, which has no positive counterpart.
        if (neg ? v > maxPos + 1 : v > maxPos) return false;
        r = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    }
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
    out = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(const std::string& s, int64_t& out) { return parseInteger(s, out, false); }

int StrToInt(const std::string& s) {
    int v;
    if (!TryStrToInt(s, v)) invalidInteger(s);
    return v;
}

int64_t StrToInt64(const std::string& s) {
    int64_t v;
    // Fails by exception where TryStrToInt64 returns false; the full 64-bit range is accepted.
    if (!TryStrToInt64(s, v)) invalidInteger(s);
    return v;
}

int StrToIntDef(const std::string& s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------------------
// Floating point parsing

namespace {
// Blanks, sign, digits with the decimal separator, optional exponent, blanks. No grouping.
bool parseFloatText(const std::string& s, char decimalSep, double& out) {
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    // Rebuilt with '.' for the caller's separator, so strtod sees the same form under all
    // settings.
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
    // ",5" and "5," are numbers with a comma as separator, but a lone "," is not.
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
        // An exponent needs at least one digit, so "1e" and "1e+" fail.
        if (!expDigits) return false;
    }
    while (i < n && s[i] == ' ') ++i;
    // Grouped input ends here: with ',' as decimal separator "1.234,5" stops at the '.' and is
    // refused.
    if (i != n) return false;
    // strtod reads '.' in the "C" locale; use a fixed locale so the process locale never matters.
    static locale_t cloc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    double v = strtod_l(c.c_str(), &end, cloc);
    // "1e999" has the right form but overflows to infinity, and so counts as no number.
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
} // namespace

bool TryStrToFloat(const std::string& s, double& out, const TFormatSettings& fs) {
    // The decimal separator is the one setting that matters to the parser.
    return parseFloatText(s, fs.DecimalSeparator, out);
}

bool TryStrToFloat(const std::string& s, double& out) { return TryStrToFloat(s, out, FormatSettings()); }

double StrToFloat(const std::string& s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) throw EConvertError("'" + s + "' no es un valor de punto flotante válido");
    return v;
}

double StrToFloat(const std::string& s) { return StrToFloat(s, FormatSettings()); }

double StrToFloatDef(const std::string& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

Currency StrToCurr(const std::string& s) {
    double v;
    // The bound keeps the amount times 10000 inside int64, so the stoll below cannot overflow.
    if (!TryStrToFloat(s, v) || std::fabs(v) > 922337203685477.0)
        throw EConvertError("'" + s + "' no es un valor de punto flotante válido");
    // Rounds to four places on the decimal digits, not on v * 10000, so a tie goes away from zero
    // as in the formatters: 1.00005 becomes 1.0001.
    FloatRec r = toDecimal(v, 18, 4);
    int64_t scaled = 0;
    std::string ip, fp;
    if (!r.digits.empty()) {
        fixedParts(r, 4, ip, fp);
        // With exactly four fraction digits the joined text is the scaled amount: 12.5 gives "12"
        // and "5000", so 125000.
        scaled = std::stoll(ip + fp);
        if (r.negative) scaled = -scaled;
    }
    return Currency{scaled};
}

// ---------------------------------------------------------------------------------------------
// Date and time formatting

namespace {

// Pads but never cuts: 2024 with width 2 stays 2024.
std::string pad(int v, int width) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

bool startsNoCase(const std::string& f, size_t i, const char* what) {
    for (size_t k = 0; what[k]; ++k) {
        // Text that ends before the marker does is no match.
        if (i + k >= f.size()) return false;
        char a = f[i + k];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        char b = what[k];
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

void appendDateTime(std::string& out, const std::string& f, TDateTime dt, const TFormatSettings& fs, int depth) {
    if (depth > 3) return; // formats that name each other
    int year, month, day, hour, min, sec, msec;
    DecodeDateTime(dt, year, month, day, hour, min, sec, msec);
    bool use12 = false;
    char lastToken = ' ';
    size_t i = 0;
    while (i < f.size()) {
        char starter = f[i];
        char token = upper(starter);
        if (token >= 'A' && token <= 'Z') {
            // An M whose previous letter token was an hour means minutes, so "hh:mm" differs from
            // "dd/mm". Separators do not change lastToken, and the N stored next makes a later M a
            // month again.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        // Measures the run of the same character and moves i past it. Case matters here: "dD" is
        // two runs of one.
        auto count = [&] {
            size_t j = i + 1;
            while (j < f.size() && f[j] == starter) ++j;
            int c = static_cast<int>(j - i);
            i = j;
            return c;
        };
        switch (token) {
        case 'Y': {
            int c = count();
            // One or two Y give the last two digits of the year, more give at least four.
            out += c <= 2 ? pad(year % 100, 2) : pad(year, 4);
            break;
        }
        case 'M': {
            int c = count();
            if (month < 1) break;
            if (c <= 2) out += pad(month, c);
            else if (c == 3) out += fs.ShortMonthNames[static_cast<size_t>(month - 1)];
            else out += fs.LongMonthNames[static_cast<size_t>(month - 1)];
            break;
        }
        case 'D': {
            int c = count();
            int dow = DayOfWeek(dt) - 1;
            if (c <= 2) out += pad(day, c);
            else if (c == 3) out += fs.ShortDayNames[static_cast<size_t>(dow)];
            else if (c == 4) out += fs.LongDayNames[static_cast<size_t>(dow)];
            else if (c == 5) appendDateTime(out, fs.ShortDateFormat, dt, fs, depth + 1);
            else appendDateTime(out, fs.LongDateFormat, dt, fs, depth + 1);
            break;
        }
        case 'H': {
            int c = count();
            // The 12-hour clock applies when an am/pm marker follows before the next hour.
            bool quoted = false;
            // Looks ahead from this hour and stops at the first unquoted A or at the next hour, so
            // each hour finds its own marker.
            for (size_t p = i; p < f.size(); ++p) {
                char ch = f[p];
                if (ch == '\'' || ch == '"') quoted = !quoted;
                else if (!quoted && (ch == 'a' || ch == 'A')) {
                    if (startsNoCase(f, p, "AM/PM") || startsNoCase(f, p, "A/P") || startsNoCase(f, p, "AMPM"))
                        use12 = true;
                    break;
                } else if (!quoted && (ch == 'h' || ch == 'H')) {
                    break;
                }
            }
            int h = hour;
            if (use12) {
                // On the 12-hour clock midnight is 12 and 13 becomes 1.
                if (h == 0) h = 12;
                else if (h > 12) h -= 12;
            }
            out += pad(h, c > 2 ? 2 : c);
            break;
        }
        case 'N': {
            int c = count();
            out += pad(min, c > 2 ? 2 : c);
            break;
        }
        case 'S': {
            int c = count();
            out += pad(sec, c > 2 ? 2 : c);
            break;
        }
        case 'Z': {
            int c = count();
            // A single Z writes the milliseconds as they are; more pad them to three digits.
            out += pad(msec, c > 1 ? 3 : 1);
            break;
        }
        case 'T': {
            int c = count();
            appendDateTime(out, c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
            break;
        }
        case 'C': {
            count();
            appendDateTime(out, fs.ShortDateFormat, dt, fs, depth + 1);
            // An exact midnight writes the date alone.
            if (hour || min || sec || msec) {
                out.push_back(' ');
                appendDateTime(out, fs.LongTimeFormat, dt, fs, depth + 1);
            }
            break;
        }
        case 'A': {
            if (startsNoCase(f, i, "AM/PM")) {
                // Copies the half that applies out of the format itself and so keeps its case:
                // "am/pm" gives "pm" from 12 on.
                out.append(f, hour >= 12 ? i + 3 : i, 2);
                i += 5;
            } else if (startsNoCase(f, i, "A/P")) {
                out.push_back(f[hour >= 12 ? i + 2 : i]);
                i += 3;
            } else if (startsNoCase(f, i, "AMPM")) {
                out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
                // Must be tested before "AAA", which would also match the first three letters of
                // this one.
                i += 4;
            } else if (startsNoCase(f, i, "AAAA")) {
                out += fs.LongDayNames[static_cast<size_t>(DayOfWeek(dt) - 1)];
                i += 4;
            } else if (startsNoCase(f, i, "AAA")) {
                out += fs.ShortDayNames[static_cast<size_t>(DayOfWeek(dt) - 1)];
                i += 3;
            } else {
                out.push_back(starter);
                ++i;
            }
            break;
        }
        case '/':
            // A separator of '\0' means none and writes nothing.
            if (fs.DateSeparator) out.push_back(fs.DateSeparator);
            ++i;
            break;
        case ':':
            if (fs.TimeSeparator) out.push_back(fs.TimeSeparator);
            ++i;
            break;
        case '\'':
        case '"': {
            // The text between the quotes is copied as it stands; an unclosed quote takes the
            // rest, and i then lies past the end, which ends the loop.
            size_t j = f.find(starter, i + 1);
            if (j == std::string::npos) j = f.size();
            out.append(f, i + 1, j - i - 1);
            i = j + 1;
            break;
        }
        default:
            out.push_back(starter);
            ++i;
            break;
        }
    }
}

} // namespace

std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& fs) {
    std::string out;
    // An empty format works as "c", short date plus time.
    appendDateTime(out, format.empty() ? std::string("c") : format, dt, fs, 0);
    return out;
}

std::string FormatDateTime(const std::string& format, TDateTime dt) {
    return FormatDateTime(format, dt, FormatSettings());
}

// Five D stand for ShortDateFormat, and "tt" below for LongTimeFormat.
std::string DateToStr(TDateTime dt) { return FormatDateTime("ddddd", dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime("tt", dt); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

// ---------------------------------------------------------------------------------------------
// Date and time parsing

namespace {

struct Scanner {
    // Held by reference, so the string must outlive the scanner. pos never passes its end. A step
    // that does not match may still have skipped blanks, which does no harm as the next step skips
    // them too.
    const std::string& s;
    size_t pos = 0;

    void blanks() {
        while (pos < s.size() && s[pos] == ' ') ++pos;
    }
    bool number(int& n, int& len) {
        blanks();
        size_t i = pos;
        int v = 0;
        // Stops once v reaches 1000, so it cannot overflow: "20240115" gives 2024 and leaves
        // "0115" for the next step.
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000) {
            v = v * 10 + (s[i] - '0');
            ++i;
        }
        if (i == pos) return false;
        // The count of digits typed, which scanDate needs to tell the year 05 from 2005.
        len = static_cast<int>(i - pos);
        pos = i;
        n = v;
        return true;
    }
    bool ch(char c) {
        blanks();
        // '\0' stands for no separator and matches nothing.
        if (c != '\0' && pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool text(const std::string& t) {
        // An empty marker must fail; if it matched, every time would seem to carry AM.
        if (t.empty()) return false;
        blanks();
        // The length is tested first, as the loop indexes s without a check.
        if (s.size() - pos < t.size()) return false;
        for (size_t k = 0; k < t.size(); ++k) {
            char a = s[pos + k], b = t[k];
            if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
            if (a != b) return false;
        }
        pos += t.size();
        return true;
    }
    bool atEnd() const { return pos >= s.size(); }
};

enum class DateOrder { MDY, DMY, YMD };

DateOrder dateOrder(const std::string& f) {
    // The first D, Y or M decides, so "dd/mm/yyyy" is DMY; the order of the other two is not
    // looked at.
    for (char c : f) {
        char u = upper(c);
        if (u == 'D') return DateOrder::DMY;
        if (u == 'Y') return DateOrder::YMD;
        if (u == 'M') return DateOrder::MDY;
    }
    return DateOrder::MDY;
}

// The first separator written in the short date format, when it differs from DateSeparator.
char formatSeparator(const TFormatSettings& fs) {
    bool quoted = false;
    for (char c : fs.ShortDateFormat) {
        if (c == '\'' || c == '"') quoted = !quoted;
        if (quoted) continue;
        char u = upper(c);
        if (u == 'D' || u == 'M' || u == 'Y' || c == '\'' || c == '"' || c == ' ') continue;
        // '/' is the placeholder for DateSeparator. Another character, as in "dd-mm-yyyy", is
        // returned itself, and scanDate then accepts both.
        if (c == '/') return fs.DateSeparator;
        return c;
    }
    return fs.DateSeparator;
}

bool scanDate(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    char alt = formatSeparator(fs);
    // alt is tried when it differs, as a second try with the same character could not match.
    auto sep = [&] { return sc.ch(fs.DateSeparator) || (alt != fs.DateSeparator && sc.ch(alt)); };
    DateOrder order = dateOrder(fs.ShortDateFormat);
    int n1, l1, n2, l2, n3, l3;
    if (!(sc.number(n1, l1) && sep() && sc.number(n2, l2))) return false;
    int y, m, d, yl;
    // With two numbers and no second separator the year is the current one.
    if (sep()) {
        if (!sc.number(n3, l3)) return false;
        switch (order) {
        case DateOrder::MDY: m = n1, d = n2, y = n3, yl = l3; break;
        case DateOrder::DMY: d = n1, m = n2, y = n3, yl = l3; break;
        default: y = n1, yl = l1, m = n2, d = n3; break;
        }
    } else {
        y = YearOf(Now());
        yl = 4;
        if (order == DateOrder::DMY) d = n1, m = n2;
        else m = n1, d = n2;
    }
    // One or two digits: the century window around the current year.
    if (yl <= 2) {
        int currentYear = YearOf(Now());
        // In 2024 with a window of 50 the base is 1974: 80 becomes 1980, while 30 becomes 1930,
        // lies before the base and moves to 2030.
        int centuryBase = currentYear - fs.TwoDigitYearCenturyWindow;
        y += centuryBase / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < centuryBase) y += 100;
    }
    sc.ch('.'); // some formats end the year with a period
    sc.blanks();
    // Day and month are not checked here; TryEncodeDate decides.
    return TryEncodeDate(y, m, d, out);
}

bool scanTime(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int baseHour = -1;
    // The marker may stand before the time or after it; the second look below runs when none was
    // found here.
    if (sc.text(fs.TimeAMString) || sc.text("AM")) baseHour = 0;
    else if (sc.text(fs.TimePMString) || sc.text("PM")) baseHour = 12;
    int hour, min = 0, sec = 0, msec = 0, len;
    if (!sc.number(hour, len)) return false;
    if (sc.ch(fs.TimeSeparator)) {
        // A separator promises a number, so "10:" fails, while "10" alone is a full hour.
        if (!sc.number(min, len)) return false;
        if (sc.ch(fs.TimeSeparator)) {
            if (!sc.number(sec, len)) return false;
            if (sc.ch(fs.DecimalSeparator) && !sc.number(msec, len)) return false;
        }
    }
    if (baseHour < 0) {
        if (sc.text(fs.TimeAMString) || sc.text("AM")) baseHour = 0;
        else if (sc.text(fs.TimePMString) || sc.text("PM")) baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. 12 counts as 0 before the base is added, so 12
        // AM is 0, 12 PM is 12 and 1 PM is 13.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    sc.blanks();
    return TryEncodeTime(hour, min, sec, msec, out);
}

} // namespace

bool TryStrToDate(const std::string& s, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc{s};
    TDateTime d;
    // Text left over makes the whole input invalid, and out is written on success alone.
    if (!scanDate(sc, d, fs) || !sc.atEnd()) return false;
    out = d;
    return true;
}

bool TryStrToDate(const std::string& s, TDateTime& out) { return TryStrToDate(s, out, FormatSettings()); }

namespace {
bool tryTime(const std::string& s, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc{s};
    TDateTime t;
    if (!scanTime(sc, t, fs) || !sc.atEnd()) return false;
    out = t;
    return true;
}
} // namespace

bool TryStrToTime(const std::string& s, TDateTime& out) { return tryTime(s, out, FormatSettings()); }

bool TryStrToDateTime(const std::string& s, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc{s};
    // t starts at 0 because a date without a time is accepted and then counts as midnight.
    TDateTime d, t = 0;
    if (scanDate(sc, d, fs) && (sc.atEnd() || (scanTime(sc, t, fs) && sc.atEnd()))) {
        // Below zero the time of day is counted away from zero: day -1 at six in the morning is
        // -1.25, not -0.75.
        out = d >= 0 ? d + t : d - t;
        return true;
    }
    // Not a date, so the whole text is tried again from its start as a time: "10:30".
    return tryTime(s, out, fs);
}

bool TryStrToDateTime(const std::string& s, TDateTime& out) { return TryStrToDateTime(s, out, FormatSettings()); }

TDateTime StrToDate(const std::string& s, const TFormatSettings& fs) {
    TDateTime d;
    if (!TryStrToDate(s, d, fs)) throw EConvertError("'" + s + "' no es una fecha válida");
    return d;
}

TDateTime StrToDate(const std::string& s) { return StrToDate(s, FormatSettings()); }

TDateTime StrToDateTime(const std::string& s, const TFormatSettings& fs) {
    // d is left unset on failure, and the throw keeps it from being returned.
    TDateTime d;
    if (!TryStrToDateTime(s, d, fs)) throw EConvertError("'" + s + "' no es una fecha y hora válida");
    return d;
}

TDateTime StrToDateTime(const std::string& s) { return StrToDateTime(s, FormatSettings()); }

TDateTime StrToTime(const std::string& s) {
    TDateTime t;
    if (!TryStrToTime(s, t)) throw EConvertError("'" + s + "' no es una hora válida");
    return t;
}

// ---------------------------------------------------------------------------------------------
// Booleans

std::string BoolToStr(bool b, bool useBoolStrs) {
    // "-1" is the numeric form of true; StrToBool accepts it as it does any non-zero number.
    if (useBoolStrs) return b ? "True" : "False";
    return b ? "-1" : "0";
}

bool StrToBool(const std::string& s) {
    if (SameText(s, "True")) return true;
    if (SameText(s, "False")) return false;
    double d;
    // Uses the process settings, so the decimal separator in force decides whether "0,0" is read
    // as zero or refused.
    if (TryStrToFloat(s, d)) return d != 0;
    throw EConvertError("'" + s + "' no es un valor lógico válido");
}

} // namespace rtl
