// FormatFloat: a double written through a picture such as "#,##0.00;(#,##0.00);'cero'", as the runtime
// writes it.
#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/decimal_form.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

using detail::FloatRec;
using detail::exponentText;
using detail::formatGeneral;
using detail::toDecimal;

// A half-open range of offsets into the picture; the text is not copied.
struct Section {
    size_t start = 0;
    size_t end = 0; // exclusive
    bool empty() const { return start == end; }
};

// Splits at ';' outside quotes into one to three sections. An empty picture gives one empty
// section, and in "a;b;c;d" the third is "c;d".
std::vector<Section> splitSections(const std::string& f) {
    std::vector<Section> out;
    size_t start = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"' || c == '\'') {
            size_t j = f.find(c, i + 1);
            // A quote that is not closed swallows the rest of the picture.
            i = j == std::string::npos ? f.size() - 1 : j;
        } else if (c == ';') {
            out.push_back({start, i});
            start = i + 1;
            if (out.size() == 2) break; // a third section runs to the end
        }
    }
    if (out.size() < 3) out.push_back({start, f.size()});
    return out;
}

// What one section asks for, counted in digit placeholders. "#,##0.00" gives digitCount 6,
// decimalIndex 4, firstDigit 1 and lastDigit -2: at least one integer digit and two decimals are
// shown.
struct SectionScan {
    int digitCount = 0;
    int decimalIndex = -1;
    bool thousandSep = false;
    bool scientific = false;
    int firstDigit = 0; // integer places forced to show a digit
    int lastDigit = 0;  // minus the fraction places forced to show a digit
};

SectionScan scanSection(const std::string& f, Section s, char thousandsSep) {
    SectionScan sc;
    // 32767 stands for "no '0' seen"; it makes firstDigit negative below, which is then clamped to
    // 0.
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
            if (sc.decimalIndex == -1) sc.decimalIndex = sc.digitCount;
            break;
        case ',': sc.thousandSep = thousandsSep != '\0'; break;
        case 'e':
        case 'E':
            // Without a sign after it, the letter is plain text.
            if (i + 1 < s.end && (f[i + 1] == '+' || f[i + 1] == '-')) {
                sc.scientific = true;
                ++i;
                while (i + 1 < s.end && f[i + 1] == '0') ++i;
            }
            break;
        case '"':
        case '\'': {
            size_t j = f.find(c, i + 1);
            i = (j == std::string::npos || j >= s.end) ? s.end - 1 : j;
            break;
        }
        default: break;
        }
    }
    // With no point in the section, all placeholders are integer places.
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
    // digitPlace is the place of the next digit, counting down to 0 at the decimal separator and
    // negative after it. digitDelta is how many more integer digits the value has than the
    // picture; when negative, leading placeholders have no digit. For 1234.5 through "#,##0.00"
    // they start at 4 and 0, and the result is "1,234.50".
    int digitPlace, digitDelta;
    if (sc.scientific) {
        digitPlace = sc.decimalIndex;
        digitDelta = 0;
        // The digits before the point take up that many powers of ten: 1234 through "0.00E+00" has
        // exponent 4, less 1 placeholder, so it is written as 1.23E+03.
        rec.exponent = rec.digits.empty() ? 0 : rec.exponent - sc.decimalIndex;
    } else {
        digitDelta = rec.exponent - sc.decimalIndex;
        digitPlace = digitDelta > 0 ? rec.exponent : sc.decimalIndex;
    }
    size_t digitsC = 0;
    auto writeDigit = [&](char d) {
        // Held back until a fraction digit follows, so 5 through "0.##" gives "5" with no trailing
        // separator.
        if (digitPlace == 0) {
            out.push_back(fs.DecimalSeparator);
            out.push_back(d);
            --digitPlace;
        } else {
            out.push_back(d);
            --digitPlace;
            if (sc.thousandSep && digitPlace > 1 && digitPlace % 3 == 0) out.push_back(fs.ThousandSeparator);
        }
    };
    auto addDigit = [&] {
        if (digitsC < rec.digits.size()) {
            writeDigit(rec.digits[digitsC++]);
        } else if (digitPlace <= sc.lastDigit) {
            // The value's digits are used up and no '0' placeholder remains, so the place is
            // skipped instead of filled.
            --digitPlace;
        } else {
            writeDigit('0');
        }
    };
    auto putFmtDigit = [&] {
        if (digitDelta < 0) {
            ++digitDelta;
            // Leading places before the value's first digit: 5 through "000" gives "005", but
            // through "##0" it gives "5".
            if (digitPlace <= sc.firstDigit) writeDigit('0');
            else --digitPlace;
        } else if (digitDelta == 0) {
            addDigit();
        } else {
            // The first placeholder writes the surplus digits and then its own: 12345 through "0"
            // writes four in this loop and the fifth after it.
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
        case ',': break;
        case '"':
        case '\'': {
            size_t j = f.find(c, i + 1);
            // An unclosed quote copies everything up to the end of the section.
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
                int zeros = 0;
                while (i < s.end && f[i] == '0') {
                    ++zeros;
                    ++i;
                }
                // Steps back onto the last character used, because the for loop advances again.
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

// Chooses the section by sign, rounds the value to the places that section shows, and only then
// writes it. Rounding can change the choice, so the scan may run twice.
std::string FormatFloat(const std::string& format, double value, const TFormatSettings& fs) {
    if (std::isnan(value) || std::isinf(value)) return formatGeneral(value, 15, 0, fs);
    std::vector<Section> sections = splitSections(format);
    auto pick = [&](int index) -> Section {
        // A section that is absent or empty falls back to the first, so "0.00;;" uses "0.00" for
        // all values.
        if (index < static_cast<int>(sections.size()) && !sections[static_cast<size_t>(index)].empty())
            return sections[static_cast<size_t>(index)];
        return sections[0];
    };
    int sectionIndex = value == 0 ? 2 : (value < 0 ? 1 : 0);
    Section sec = pick(sectionIndex);
    if (sec.empty()) return formatGeneral(value, 15, 0, fs);
    SectionScan sc = scanSection(format, sec, fs.ThousandSeparator);
    // A scientific section limits the significant digits to its placeholder count, at least 1;
    // others limit the decimals to the placeholders after the point, 2 for "0.00".
    FloatRec rec = sc.scientific ? toDecimal(value, sc.digitCount > 0 ? sc.digitCount : 1, 9999)
                                 : toDecimal(value, 18, sc.digitCount - sc.decimalIndex);
    if (rec.digits.empty() && sectionIndex != 2) {
        // Rounded to zero: the zero section, never a minus sign.
        sectionIndex = 2;
        sec = pick(2);
        sc = scanSection(format, sec, fs.ThousandSeparator);
    }
    // Too many integer digits for a sensible picture: general form, as the runtime does.
    if (!sc.scientific && rec.exponent > 18) return formatGeneral(value, 15, 0, fs);
    // A distinct negative section carries its own sign; the positive one used for a negative
    // value gets a leading minus.
    bool ownNegative = sectionIndex == 1 && sections.size() > 1 && !sections[1].empty();
    // -5 gives "-5.00" through "0.00" but "(5.00)" through "0.00;(0.00)".
    bool minus = sectionIndex == 1 && !ownNegative && !rec.digits.empty();
    return applySection(format, sec, sc, rec, minus, fs);
}

std::string FormatFloat(const std::string& format, double value) {
    return FormatFloat(format, value, FormatSettings());
}

} // namespace rtl
