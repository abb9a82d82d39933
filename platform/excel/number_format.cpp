/*
 * Turns a number format code into display text in two stages: parse() splits the code into at most
 * four sections of tokens, and the render functions walk one section's tokens to build the output.
 * FormatCellValue picks the section by value type, sign or condition, then hands it to the text,
 * date or number renderer. fixedDigits does the decimal rounding for both placeholder codes and
 * FormatGeneral. Tokens also remember their offset in the code, which lets FileNumberFormat swap
 * separators in place. No state is kept between calls; malformed codes leave parse() as an
 * rtl::EOleException.
 */
#include "platform/excel/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace excel {

// Starts from the default-constructed locale, whose fields are Spanish, and overwrites them one by
// one. A field added to FormatLocale therefore stays Spanish here until it is assigned too.
FormatLocale FormatLocale::English() {
    FormatLocale l;
    l.DecimalSeparator = '.';
    l.ThousandSeparator = ',';
    l.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    l.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    // Sunday must stay first, because renderDate indexes both day arrays with DateParts::weekday,
    // where 0 is Sunday.
    l.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    l.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    l.AMText = "AM";
    l.PMText = "PM";
    l.TrueText = "TRUE";
    l.FalseText = "FALSE";
    return l;
}

namespace {

// The kind a token gets while scanning is provisional in date sections: the second pass of parse()
// may turn Date into Minute, Decimal into Fraction, and the remaining numeric kinds into Literal.
enum class Tok {
    Literal,  // text shown as it is
    Digit,    // '0', '#' or '?'
    Decimal,  // the decimal separator
    Group,    // the thousands separator (grouping, scaling or literal by position)
    Percent,  // '%'
    Exponent, // "E+" / "E-" (text keeps the case and sign as written)
    At,       // '@', the text placeholder
    General,  // "General"
    Date,     // a date or time code, lower-cased: y.., m.., d.., h.., s.., "ampm", "a/p", "[h]", "[m]", "[s]"
    Minute,   // an "m"/"mm" resolved as minutes
    Fraction, // fractional seconds: text is the run of '0's
};

struct Token {
    Tok kind;
    std::string text;
    // FileNumberFormat overwrites the byte at this offset, so it must keep pointing into the code
    // as given, also when a token changes kind.
    size_t pos = 0; // offset of the token's first character in the code
};

// The comparison from a block such as "[>=100]". bracket() stores only operators that begin with
// '<', '>' or '=', so whatever is not matched by name in holds() is a test for equality.
struct Condition {
    std::string op;
    double value = 0;
    bool holds(double v) const {
        if (op == "<") return v < value;
        if (op == "<=") return v <= value;
        if (op == ">") return v > value;
        if (op == ">=") return v >= value;
        if (op == "<>") return v != value;
        return v == value;
    }
};

// One part of the code between semicolons. hasAt and isGeneral are set while scanning, isDate only
// once the section's tokens are complete. renderSection looks at isDate first, so a section
// holding both a date code and "General" is rendered as a date.
struct Section {
    std::vector<Token> tokens;
    std::optional<Condition> condition;
    bool hasAt = false;
    bool isDate = false;
    bool isGeneral = false;
};

// Ends parsing by throwing, so callers need no return value or cleanup after it; the message
// quotes the whole code, not just the bad part.
[[noreturn]] void refuse(std::string_view code, const std::string& why) {
    throw rtl::EOleException("El formato de número \"" + std::string(code) + "\" no es válido: " + why);
}

// Folds ASCII letters only, so bytes of multi-byte UTF-8 characters pass through unchanged and the
// result does not depend on the C locale.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool startsNoCase(std::string_view s, size_t i, std::string_view word) {
    // substr clamps at the end of s, so a tail shorter than word simply compares unequal. i itself
    // must not exceed s.size(), or substr throws.
    return rtl::SameText(s.substr(i, word.size()), word);
}

bool isColourName(std::string_view s) {
    static const char* names[] = {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"};
    for (const char* n : names)
        if (s.size() == std::char_traits<char>::length(n) && startsNoCase(s, 0, n)) return true;
    // Numbered colours need at least one digit: "Color12" is accepted, while a bare "color" falls
    // through to false and is refused by bracket().
    if (startsNoCase(s, 0, "color") && s.size() > 5) {
        for (size_t i = 5; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9') return false;
        return true;
    }
    return false;
}

// Interprets the inside of a "[...]" block.
void bracket(std::string_view code, std::string_view inner, size_t pos, Section& sec) {
    if (inner.empty()) refuse(code, "corchetes vacíos");
    if (inner[0] == '$') {
        // [$text-locale]: the text is shown, the locale part is not.
        std::string_view text = inner.substr(1);
        // Only the part before the first dash is shown: "[$€-40A]" gives the literal "€", and
        // "[$-409]" gives no token at all.
        size_t dash = text.find('-');
        if (dash != std::string_view::npos) text = text.substr(0, dash);
        if (!text.empty()) sec.tokens.push_back({Tok::Literal, std::string(text), pos});
        return;
    }
    if (inner[0] == '<' || inner[0] == '>' || inner[0] == '=') {
        size_t n = 1;
        // Two-character operators are recognised first so that the second sign is not taken as
        // part of the number: ">=100" splits into ">=" and "100".
        if (inner.size() > 1 && (inner[1] == '=' || (inner[0] == '<' && inner[1] == '>'))) n = 2;
        std::string number(inner.substr(n));
        char* end = nullptr;
        double v = std::strtod(number.c_str(), &end);
        // strtod stops at the first character it cannot use, so the end pointer must reach the end
        // of the text; "[>10x]" and "[>]" are both refused.
        if (number.empty() || end != number.c_str() + number.size()) refuse(code, "condición incorrecta");
        // A section holds one condition, so a later comparison block in the same section replaces
        // an earlier one.
        sec.condition = Condition{std::string(inner.substr(0, n)), v};
        return;
    }
    char c = lower(inner[0]);
    if (c == 'h' || c == 'm' || c == 's') {
        // The block counts as elapsed time only if it repeats a single letter. Its length is
        // dropped: "[h]" and "[HH]" both become "[h]", which is the spelling the date code
        // compares against.
        bool same = true;
        for (char k : inner)
            same = same && lower(k) == c;
        if (same) {
            sec.tokens.push_back({Tok::Date, std::string("[") + c + "]", pos});
            return;
        }
    }
    if (isColourName(inner)) return; // colours do not change the text
    refuse(code, "código entre corchetes desconocido");
}

// Works in two passes. The first cuts the code into tokens left to right; the second revisits
// sections that turned out to hold a date code, since the meaning of "m", of a separator or of a
// '0' there depends on its neighbours.
std::vector<Section> parse(std::string_view code, const FormatLocale& loc) {
    if (code.size() > 255) refuse(code, "más de 255 caracteres");
    // Starts with one section, so an empty code yields a single empty section and the result is
    // never empty.
    std::vector<Section> sections(1);
    for (size_t i = 0; i < code.size();) {
        // Taken anew in each round, because emplace_back at a ';' may move the sections and leave
        // an older reference dangling.
        Section& sec = sections.back();
        char c = code[i];
        if (c == '"') {
            size_t end = code.find('"', i + 1);
            if (end == std::string_view::npos) refuse(code, "comillas sin cerrar");
            // Quoted text becomes one literal without its quotes, so separators, semicolons and
            // date letters inside it lose their special role.
            sec.tokens.push_back({Tok::Literal, std::string(code.substr(i + 1, end - i - 1)), i});
            i = end + 1;
        } else if (c == '\\' || c == '_' || c == '*') {
            if (i + 1 >= code.size()) refuse(code, "falta el carácter tras \"" + std::string(1, c) + "\"");
            // One UTF-8 character follows.
            size_t len = 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character; taking them along keeps a
            // multi-byte character whole after the escape.
            while (i + 1 + len < code.size() &&
                   (static_cast<unsigned char>(code[i + 1 + len]) & 0xC0) == 0x80)
                ++len;
            if (c == '\\') sec.tokens.push_back({Tok::Literal, std::string(code.substr(i + 1, len)), i});
            // "_x" reserves the width of x in a cell; in plain text that becomes one blank,
            // whatever x is.
            if (c == '_') sec.tokens.push_back({Tok::Literal, " ", i});
            // "*x" repeats x to fill the column; the displayed text of a cell does not depend on widths here.
            i += 1 + len;
        } else if (c == '[') {
            size_t end = code.find(']', i + 1);
            if (end == std::string_view::npos) refuse(code, "corchete sin cerrar");
            bracket(code, code.substr(i + 1, end - i - 1), i, sec);
            i = end + 1;
        } else if (c == ';') {
            if (sections.size() == 4) refuse(code, "más de cuatro secciones");
            sections.emplace_back();
            ++i;
        } else if (c == '0' || c == '#' || c == '?') {
            // Each placeholder gets its own token, because renderNumber assigns digits to
            // placeholders one by one and literals may stand between them.
            sec.tokens.push_back({Tok::Digit, std::string(1, c), i});
            ++i;
        } else if (c == loc.DecimalSeparator) {
            sec.tokens.push_back({Tok::Decimal, std::string(1, c), i});
            ++i;
        } else if (c == loc.ThousandSeparator) {
            sec.tokens.push_back({Tok::Group, std::string(1, c), i});
            ++i;
        } else if (c == '%') {
            sec.tokens.push_back({Tok::Percent, "%", i});
            ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < code.size() &&
                   (code[i + 1] == '+' || code[i + 1] == '-')) {
            // Both characters are kept: renderNumber writes the first as it was typed and reads
            // the second to decide whether a plus sign is shown. An "E" without a sign after it
            // ends up as a literal.
            sec.tokens.push_back({Tok::Exponent, std::string(code.substr(i, 2)), i});
            i += 2;
        } else if (c == '@') {
            sec.tokens.push_back({Tok::At, "@", i});
            sec.hasAt = true;
            ++i;
        } else if (startsNoCase(code, i, "general")) {
            sec.tokens.push_back({Tok::General, "", i});
            sec.isGeneral = true;
            i += 7;
        } else if (startsNoCase(code, i, "am/pm")) {
            // Matched as a whole before single letters are looked at; otherwise the "m" inside the
            // marker would be read as a month code.
            sec.tokens.push_back({Tok::Date, "ampm", i});
            i += 5;
        } else if (startsNoCase(code, i, "a/p")) {
            sec.tokens.push_back({Tok::Date, "a/p", i});
            i += 3;
        } else if (lower(c) == 'y' || lower(c) == 'm' || lower(c) == 'd' || lower(c) == 'h' ||
                   lower(c) == 's') {
            size_t j = i;
            while (j < code.size() && lower(code[j]) == lower(c))
                ++j;
            // The run's length selects the form shown, for example "d" for 5, "dd" for 05 and
            // "ddd" for the short day name, so it is kept while the case is folded.
            std::string run(j - i, lower(c));
            sec.tokens.push_back({Tok::Date, run, i});
            i = j;
        } else {
            size_t len = 1;
            while (i + len < code.size() && (static_cast<unsigned char>(code[i + len]) & 0xC0) == 0x80)
                ++len;
            sec.tokens.push_back({Tok::Literal, std::string(code.substr(i, len)), i});
            i += len;
        }
    }

    // Has to wait until the sections are complete, since a date code at the end of a section
    // changes how the tokens before it are read.
    for (Section& sec : sections) {
        for (const Token& t : sec.tokens)
            if (t.kind == Tok::Date) sec.isDate = true;
        if (!sec.isDate) continue;
        // In a date section: "m"/"mm" after an hour or before a second means minutes; a decimal
        // separator followed by zeros after the seconds is a fraction of a second; every other
        // numeric sign is shown as it is.
        std::vector<Token> out;
        for (size_t k = 0; k < sec.tokens.size(); ++k) {
            Token t = sec.tokens[k];
            if (t.kind == Tok::Date && t.text[0] == 'm' && t.text.size() <= 2) {
                bool minute = false;
                // Looks back to the nearest date token, skipping literals such as ':'. In "h:mm"
                // that is the hour, so "mm" means minutes; in "d/m/yyyy" it is "d", so the forward
                // search decides.
                for (size_t p = out.size(); p-- > 0;) {
                    if (out[p].kind == Tok::Date || out[p].kind == Tok::Minute) {
                        minute = out[p].text[0] == 'h' || out[p].text == "[h]";
                        break;
                    }
                }
                // Looks ahead only to the next date token: in "mm:ss" it is a second, so "mm"
                // means minutes; in "d/m/yyyy" it is the year, so "m" stays the month.
                for (size_t n = k + 1; !minute && n < sec.tokens.size(); ++n) {
                    if (sec.tokens[n].kind == Tok::Date) {
                        minute = sec.tokens[n].text[0] == 's' || sec.tokens[n].text == "[s]";
                        break;
                    }
                }
                if (minute) t.kind = Tok::Minute;
            } else if (t.kind == Tok::Decimal && !out.empty() && out.back().kind == Tok::Date &&
                       (out.back().text[0] == 's' || out.back().text == "[s]") && k + 1 < sec.tokens.size() &&
                       sec.tokens[k + 1].kind == Tok::Digit && sec.tokens[k + 1].text == "0") {
                // Takes at most three zeros, which makes milliseconds the finest precision. A
                // fourth zero is left for the loop and becomes the literal "0".
                std::string zeros;
                size_t n = k + 1;
                while (n < sec.tokens.size() && sec.tokens[n].kind == Tok::Digit &&
                       sec.tokens[n].text == "0" && zeros.size() < 3) {
                    zeros += '0';
                    ++n;
                }
                t.kind = Tok::Fraction;
                t.text = zeros;
                // The loop's own ++k then continues right after the last zero taken.
                k = n - 1;
            } else if (t.kind != Tok::Date && t.kind != Tok::Literal && t.kind != Tok::At) {
                t.kind = Tok::Literal;
                // A General token carries no text of its own, so it needs its word back before it
                // can be shown as a literal.
                if (t.text.empty()) t.text = "General";
            }
            out.push_back(std::move(t));
        }
        sec.tokens = std::move(out);
    }
    return sections;
}

// ---- decimal digits

// Splits |value| (as its 15 significant digits, the way Excel keeps numbers) rounded half away from zero
// to `decimals` places into integer digits (no leading zeros, empty for zero) and exactly `decimals`
// fraction digits.
void fixedDigits(double value, int decimals, std::string& intPart, std::string& fracPart) {
    // Rounds on decimal text instead of the binary value. For 1.005 with two decimals the 15
    // digits are 100500000000000; keeping three gives "100", the next digit is 5, and the result
    // is "1" and "01". The sign is dropped here and left to the callers.
    value = std::fabs(value);
    std::string all; // the value times 10^decimals, rounded, as digits
    if (value != 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.14e", value);
        std::string mant;
        const char* p = buf;
        for (; *p && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') mant += *p;
        // For 1234.5 printf writes an exponent of 3, so four digits precede the point. Adding the
        // decimals gives how many leading digits survive the rounding.
        int exp10 = std::atoi(p + 1) + 1; // digits before the decimal point
        int keep = exp10 + decimals;
        bool up = false;
        if (keep > 0) {
            all = mant.substr(0, std::min<size_t>(keep, mant.size()));
            // Beyond the 15 known digits the number is filled with zeros.
            if (keep > static_cast<int>(mant.size())) all.append(keep - mant.size(), '0');
            up = keep < static_cast<int>(mant.size()) && mant[keep] >= '5';
        } else if (keep == 0) {
            // No digit is kept, but the first one may still round up to a unit in the last place:
            // 0.5 with no decimals becomes 1. With a negative keep, as for 0.05, the value is too
            // small to round up and stays zero.
            up = mant[0] >= '5';
        }
        if (up) {
            // Carries through trailing nines. 9.996 with two decimals keeps "999", which turns
            // into "000" and gains a leading 1: "1000", that is 10.00.
            int k = static_cast<int>(all.size()) - 1;
            while (k >= 0 && all[k] == '9')
                all[k--] = '0';
            if (k >= 0)
                ++all[k];
            else
                all.insert(all.begin(), '1');
        }
    }
    // Guarantees enough digits for the split below: 0.05 with two decimals leaves just "5", which
    // is padded to "05", giving an empty integer part.
    if (static_cast<int>(all.size()) < decimals) all.insert(0, decimals - all.size(), '0');
    intPart = all.substr(0, all.size() - decimals);
    fracPart = all.substr(all.size() - decimals);
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "" : intPart.substr(nz);
}

// Removes trailing zeros and, if nothing is left, the separator too, so "5" and "000" give "5". An
// empty integer part is written as "0" here, unlike in placeholder codes.
std::string stripFraction(const std::string& intPart, std::string frac, char decimal) {
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    std::string s = intPart.empty() ? "0" : intPart;
    if (!frac.empty()) s += decimal + frac;
    return s;
}

// ---- numbers through a section

std::string renderNumber(const Section& sec, double value, bool showSign, const FormatLocale& loc) {
    // Works on the magnitude throughout; showSign tells whether a minus is put in front, which
    // FormatCellValue turns off when the section was chosen for its sign. The steps run in a fixed
    // order: find the zones, scale the value, choose the exponent, round, hand digits to
    // placeholders, then write the tokens.
    const auto& toks = sec.tokens;
    bool negative = value < 0;
    double v = std::fabs(value);

    // The sign goes before the whole text, so "General" followed by a quoted " kg" shows -5 as "-5
    // kg".
    if (sec.isGeneral) {
        std::string out;
        for (const Token& t : toks) {
            if (t.kind == Tok::General)
                out += FormatGeneral(v, loc);
            else if (t.kind == Tok::Literal)
                out += t.text;
            else if (t.kind != Tok::At)
                out += t.text;
        }
        return (showSign && negative ? "-" : "") + out;
    }

    // Zones: integer, fraction, exponent.
    int decimalAt = -1, exponentAt = -1;
    // The first decimal separator before any exponent divides the integer from the fraction. Later
    // ones are written out as plain text.
    for (size_t k = 0; k < toks.size(); ++k) {
        if (toks[k].kind == Tok::Decimal && decimalAt < 0 && exponentAt < 0) decimalAt = static_cast<int>(k);
        if (toks[k].kind == Tok::Exponent && exponentAt < 0) exponentAt = static_cast<int>(k);
    }
    // In "0.00E+00" the separator is token 1 and the exponent token 4, so token 0 is the integer
    // zone, tokens 2 and 3 the fraction, and the rest the exponent.
    int intEnd = decimalAt >= 0 ? decimalAt : (exponentAt >= 0 ? exponentAt : static_cast<int>(toks.size()));
    int fracEnd = exponentAt >= 0 ? exponentAt : static_cast<int>(toks.size());

    std::vector<int> intPh, fracPh, expPh;
    for (int k = 0; k < static_cast<int>(toks.size()); ++k) {
        if (toks[k].kind != Tok::Digit) continue;
        if (k < intEnd)
            intPh.push_back(k);
        else if (k < fracEnd)
            fracPh.push_back(k);
        else
            expPh.push_back(k);
    }
    bool anyDigits = !intPh.empty() || !fracPh.empty();

    // Thousands separators in the integer zone: between placeholders they group, after the last one
    // they divide by a thousand each, before the first they are shown as they are.
    bool grouping = false;
    // With English separators, "#,##0," both groups and scales: 1234567 is divided by 1000 and
    // shown as "1,235".
    int scale = 0;
    std::vector<bool> groupLiteral(toks.size(), false);
    for (int k = 0; k < intEnd; ++k) {
        if (toks[k].kind != Tok::Group) continue;
        bool before = !intPh.empty() && intPh.front() < k;
        bool after = !intPh.empty() && intPh.back() > k;
        if (before && after)
            grouping = true;
        else if (before)
            ++scale;
        else
            groupLiteral[k] = true;
    }
    // Each percent sign multiplies by 100 wherever it stands, so "0.0%" shows 0.125 as "12.5%".
    // This must precede the rounding below.
    int percents = 0;
    for (const Token& t : toks)
        if (t.kind == Tok::Percent) ++percents;
    for (int i = 0; i < percents; ++i)
        v *= 100;
    for (int i = 0; i < scale; ++i)
        v /= 1000;

    int exponent = 0;
    if (exponentAt >= 0 && v != 0) {
        // The mantissa fills the integer placeholders; "##0" style codes step the exponent by their
        // width (engineering notation). A mantissa that rounds up to one digit too many moves on.
        int p = static_cast<int>(intPh.size());
        // "##0.0E+0" has three integer placeholders starting with '#', so 12345 (magnitude 4) gets
        // exponent 3 and shows "12.3E+3". "00.0E+0" starts with '0' and instead always fills both
        // integer places.
        bool engineering = p > 1 && toks[intPh.front()].text == "#";
        auto choose = [&](int mag) {
            if (engineering) return static_cast<int>(std::floor(static_cast<double>(mag) / p)) * p;
            // With no integer placeholders the mantissa starts right after the separator: 1234
            // under ".00E+00" becomes ".12E+04".
            return p == 0 ? mag + 1 : mag - (p - 1);
        };
        int mag = static_cast<int>(std::floor(std::log10(v)));
        exponent = choose(mag);
        std::string ip, fp;
        // A trial rounding, used only to count integer digits: 9.996 under "0.00E+00" would become
        // 10.00, so the exponent moves from 0 to 1 and the result is "1.00E+01".
        fixedDigits(v / std::pow(10.0, exponent), static_cast<int>(fracPh.size()), ip, fp);
        if (static_cast<int>(ip.size()) > p) exponent = choose(mag + 1);
        v = v / std::pow(10.0, exponent);
    }

    std::string intDigits, fracDigits;
    fixedDigits(v, static_cast<int>(fracPh.size()), intDigits, fracDigits);
    // Judged after rounding, so a small value whose shown digits are all zero counts as zero here.
    bool isZero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;

    // Pieces for the integer placeholders, the first taking any excess digits.
    std::vector<std::string> pieces(intPh.size());
    size_t p = intPh.size();
    if (intDigits.size() >= p) {
        if (p > 0) {
            // Under "00-00" the value 12345 has one digit more than there are placeholders; the
            // first takes "12" and the others 3, 4 and 5, giving "123-45". No integer digit is
            // ever cut off.
            pieces[0] = intDigits.substr(0, intDigits.size() - p + 1);
            for (size_t i = 1; i < p; ++i)
                pieces[i] = intDigits[intDigits.size() - p + i];
        }
    } else {
        // Digits align to the right and the placeholder type fills the gap: '0' writes a zero, '?'
        // a blank, '#' nothing. Zero has no integer digits at all, so "#" shows it as empty text
        // and "0" as "0".
        size_t missing = p - intDigits.size();
        for (size_t i = 0; i < p; ++i) {
            if (i < missing) {
                char ph = toks[intPh[i]].text[0];
                pieces[i] = ph == '0' ? "0" : (ph == '?' ? " " : "");
            } else {
                pieces[i] = intDigits[i - missing];
            }
        }
    }
    // Padding zeros are counted as well, so grouping applies to them: 12 under "0,000" gives
    // "0,012".
    int totalDigits = 0;
    for (const auto& s : pieces)
        for (char ch : s)
            if (ch >= '0' && ch <= '9') ++totalDigits;

    // Fraction placeholders: trailing zeros vanish under '#' and become blanks under '?'.
    std::vector<std::string> fracPieces(fracPh.size());
    bool trailing = true;
    // Goes from right to left and stops dropping zeros at the first digit that has to be shown.
    // With "0.0##", 1.5 gives "1.5", while the inner zero of 1.505 is kept.
    for (size_t j = fracPh.size(); j-- > 0;) {
        char ph = toks[fracPh[j]].text[0];
        char d = fracDigits[j];
        if (trailing && d == '0' && ph != '0') {
            fracPieces[j] = ph == '?' ? " " : "";
        } else {
            trailing = false;
            fracPieces[j] = std::string(1, d);
        }
    }

    std::string out;
    // A value that rounds to zero keeps its minus when the code has mantissa placeholders, as in
    // "-0.00" for -0.001, and loses it when the code only holds other text.
    if (showSign && negative && !(isZero && !anyDigits)) out += '-';
    int emitted = 0;
    size_t intIndex = 0, fracIndex = 0, expIndex = 0;
    std::string expDigits = std::to_string(std::abs(exponent));
    // The exponent placeholders set a minimum width: exponent 4 under "E+00" is written "04", and
    // longer exponents are not shortened.
    if (expDigits.size() < expPh.size()) expDigits.insert(0, expPh.size() - expDigits.size(), '0');
    for (int k = 0; k < static_cast<int>(toks.size()); ++k) {
        const Token& t = toks[k];
        switch (t.kind) {
        case Tok::Digit:
            if (k < intEnd) {
                for (char ch : pieces[intIndex]) {
                    bool digit = ch >= '0' && ch <= '9';
                    // A separator precedes a digit when the digits still to come, this one
                    // included, are a multiple of three. For 1234567 that is after 1 and after 4
                    // digits; the emitted > 0 test prevents one at the very start.
                    if (digit && grouping && emitted > 0 && (totalDigits - emitted) % 3 == 0)
                        out += loc.ThousandSeparator;
                    out += ch;
                    if (digit) ++emitted;
                }
                ++intIndex;
            } else if (k < fracEnd) {
                out += fracPieces[fracIndex++];
            } else {
                // All exponent digits are written at the first exponent placeholder.
                if (expIndex++ == 0) out += expDigits;
            }
            break;
        case Tok::Decimal:
            if (k == decimalAt) {
                // Without integer placeholders the integer digits still show before the separator.
                if (intPh.empty()) out += intDigits;
                out += loc.DecimalSeparator;
            } else {
                out += t.text;
            }
            break;
        case Tok::Group:
            if (groupLiteral[k]) out += t.text;
            break;
        case Tok::Percent:
            out += '%';
            break;
        case Tok::Exponent:
            out += t.text[0];
            // "E+" shows the sign in both directions, "E-" only for negative exponents.
            if (exponent < 0)
                out += '-';
            else if (t.text[1] == '+')
                out += '+';
            // Without placeholders after the exponent sign no later token would write the digits,
            // so they are added here.
            if (expPh.empty()) out += expDigits;
            break;
        case Tok::Literal:
            out += t.text;
            break;
        default:
            break;
        }
    }
    return out;
}

// ---- dates

struct DateParts {
    // Day 0 is a valid value: splitSerial uses it for serial 0.
    int year = 1900, month = 1, day = 0, weekday = 0; // weekday 0 = Sunday
    int64_t days = 0;                                 // whole days of the serial
    int hour = 0, minute = 0, second = 0;
    int fraction = 0; // fraction of the second, in units of the shown precision
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    // Shifts the origin to 0000-03-01 and counts years from March, which puts the leap day at the
    // end of a year. Days are then split into 400-year eras of 146097 days. For z = 0 this gives
    // day 306 of the year beginning in March 1969, month index 10, hence 1970-01-01.
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t yy = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

DateParts splitSerial(double serial, int fractionDigits) {
    DateParts dp;
    int64_t unitsPerSecond = 1;
    for (int i = 0; i < fractionDigits; ++i)
        unitsPerSecond *= 10;
    int64_t unitsPerDay = 86400 * unitsPerSecond;
    double whole = std::floor(serial);
    // Rounds once, to the finest unit that will be shown, and derives hour, minute and second from
    // that integer. Rounding the fields separately could give 60 seconds.
    int64_t units = static_cast<int64_t>(std::llround((serial - whole) * static_cast<double>(unitsPerDay)));
    int64_t days = static_cast<int64_t>(whole);
    // Rounding can reach a full day: 1.999999 without fractions is 86399.91 seconds, which rounds
    // to 86400 and becomes day 2 at 0:00:00.
    if (units >= unitsPerDay) {
        ++days;
        units -= unitsPerDay;
    }
    dp.days = days;
    dp.fraction = static_cast<int>(units % unitsPerSecond);
    int64_t secs = units / unitsPerSecond;
    dp.hour = static_cast<int>(secs / 3600);
    dp.minute = static_cast<int>(secs / 60 % 60);
    dp.second = static_cast<int>(secs % 60);
    // Follows the serials without a correction for the fictitious day: serial 1 gives 0, Sunday,
    // and serial 61, which is 1900-03-01, gives 4, Thursday.
    dp.weekday = static_cast<int>((days + 6) % 7);
    // Serial 0, which a bare time of day has, is shown as day 0 of January 1900.
    if (days == 0) {
        dp.year = 1900, dp.month = 1, dp.day = 0;
    } else if (days == 60) {
        // The fictitious leap day has no civil date, so civilFromDays cannot produce it.
        dp.year = 1900, dp.month = 2, dp.day = 29;
    } else {
        // Serial 25569 is 1970-01-01; before the fictitious 1900-02-29 the serials run one ahead.
        int64_t unixDays = days - 25569 + (days < 60 ? 1 : 0);
        // Serial 59 gives 59 - 25569 + 1 = -25509, which is 1900-02-28; serial 61 needs no
        // correction and gives 1900-03-01.
        civilFromDays(unixDays, dp.year, dp.month, dp.day);
    }
    return dp;
}

// A minimum width, not a cut: elapsed hours such as 136 keep all their digits.
std::string twoDigits(int64_t n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

std::string firstCharacter(const std::string& s) {
    // Takes a whole UTF-8 character, so a name starting with a multi-byte letter is not split.
    if (s.empty()) return s;
    size_t len = 1;
    while (len < s.size() && (static_cast<unsigned char>(s[len]) & 0xC0) == 0x80)
        ++len;
    return s.substr(0, len);
}

std::string renderDate(const Section& sec, double serial, const FormatLocale& loc) {
    // Beyond 9999-12-31 or before the first serial Excel fills the cell with signs.
    if (serial < 0 || serial >= 2958466.0) return "########";
    int fractionDigits = 0;
    bool twelveHour = false;
    // The precision and the 12-hour clock must be known before any token is written: the first
    // sets the rounding in splitSerial, and an AM/PM marker usually stands after the hour it
    // affects.
    for (const Token& t : sec.tokens) {
        if (t.kind == Tok::Fraction) fractionDigits = std::max<int>(fractionDigits, t.text.size());
        if (t.kind == Tok::Date && (t.text == "ampm" || t.text == "a/p")) twelveHour = true;
    }
    DateParts dp = splitSerial(serial, fractionDigits);
    int hour = dp.hour;
    // Hours 0 and 12 both show as 12, and 13 shows as 1. dp.hour keeps the 24-hour value for
    // choosing the marker and for elapsed hours.
    if (twelveHour) hour = dp.hour % 12 == 0 ? 12 : dp.hour % 12;
    std::string out;
    for (const Token& t : sec.tokens) {
        const std::string& c = t.text;
        switch (t.kind) {
        case Tok::Literal:
            out += c;
            break;
        case Tok::Minute:
            out += c.size() == 1 ? std::to_string(dp.minute) : twoDigits(dp.minute);
            break;
        case Tok::Fraction: {
            std::string f = std::to_string(dp.fraction);
            // Leading zeros matter in a fraction: 5 thousandths under "000" must be written "005".
            f.insert(0, c.size() - std::min(c.size(), f.size()), '0');
            out += loc.DecimalSeparator + f;
            break;
        }
        case Tok::Date:
            // The bracketed codes count elapsed time from serial 0, so 1.5 under "[h]:mm" gives
            // "36:00" where "h:mm" gives "12:00". For the others the length decides: up to two y's
            // give a two-digit year and more give the full one; five or more m's give the first
            // letter of the month name.
            if (c == "ampm")
                out += dp.hour < 12 ? loc.AMText : loc.PMText;
            else if (c == "a/p")
                out += dp.hour < 12 ? "a" : "p";
            else if (c == "[h]")
                out += twoDigits(dp.days * 24 + dp.hour);
            else if (c == "[m]")
                out += twoDigits((dp.days * 24 + dp.hour) * 60 + dp.minute);
            else if (c == "[s]")
                out += twoDigits(((dp.days * 24 + dp.hour) * 60 + dp.minute) * 60 + dp.second);
            else if (c[0] == 'y')
                out += c.size() <= 2 ? twoDigits(dp.year % 100) : std::to_string(dp.year);
            else if (c[0] == 'm')
                out += c.size() == 1   ? std::to_string(dp.month)
                       : c.size() == 2 ? twoDigits(dp.month)
                       : c.size() == 3 ? loc.ShortMonthNames[dp.month - 1]
                       : c.size() == 4 ? loc.LongMonthNames[dp.month - 1]
                                       : firstCharacter(loc.LongMonthNames[dp.month - 1]);
            else if (c[0] == 'd')
                out += c.size() == 1   ? std::to_string(dp.day)
                       : c.size() == 2 ? twoDigits(dp.day)
                       : c.size() == 3 ? loc.ShortDayNames[dp.weekday]
                                       : loc.LongDayNames[dp.weekday];
            else if (c[0] == 'h')
                out += c.size() == 1 ? std::to_string(hour) : twoDigits(hour);
            else if (c[0] == 's')
                out += c.size() == 1 ? std::to_string(dp.second) : twoDigits(dp.second);
            break;
        default:
            break;
        }
    }
    return out;
}

// Only literals and the placeholder contribute; digit or separator tokens in a text section are
// dropped. Each "@" inserts the full text again.
std::string renderText(const Section& sec, const std::string& text) {
    std::string out;
    for (const Token& t : sec.tokens) {
        if (t.kind == Tok::At)
            out += text;
        else if (t.kind == Tok::Literal)
            out += t.text;
    }
    return out;
}

// showSign has no effect on a date section.
std::string renderSection(const Section& sec, double value, bool showSign, const FormatLocale& loc) {
    // Negative dates do not exist: renderDate fills the cell with signs.
    if (sec.isDate) return renderDate(sec, value, loc);
    return renderNumber(sec, value, showSign, loc);
}

} // namespace

std::string CheckNumberFormat(std::string_view code, const FormatLocale& locale) {
    if (code.empty()) return "General";
    // Called only for its exceptions; the sections are discarded and the code is kept exactly as
    // written.
    parse(code, locale);
    return std::string(code);
}

bool IsDateFormat(std::string_view code, const FormatLocale& locale) {
    auto sections = parse(code, locale);
    // Only the first section decides, so a date code in a later section does not count. A
    // malformed code raises the same exception as CheckNumberFormat.
    return !sections.empty() && sections[0].isDate;
}

std::string FormatGeneral(double value, const FormatLocale& loc) {
    if (value == 0) return "0";
    std::string sign = value < 0 ? "-" : "";
    double v = std::fabs(value);
    // Scientific form keeps at most five decimals: 123456789012 gives "1.23457E+11" with a '.'
    // separator. The logarithm below needs a nonzero value, which the first test ensures.
    if (v >= 1e11 || v < 1e-5) {
        int e = static_cast<int>(std::floor(std::log10(v)));
        std::string ip, fp;
        fixedDigits(v / std::pow(10.0, e), 5, ip, fp);
        if (ip.size() > 1) { // 9.999995 rounded up to 10
            ++e;
            fixedDigits(v / std::pow(10.0, e), 5, ip, fp);
        }
        std::string exp = std::to_string(std::abs(e));
        // The exponent has at least two digits, so 6 is written "06".
        if (exp.size() < 2) exp.insert(0, "0");
        return sign + stripFraction(ip, fp, loc.DecimalSeparator) + "E" + (e < 0 ? "-" : "+") + exp;
    }
    std::string ip, fp;
    // A first rounding to whole units only measures the integer part. The rest of the budget goes
    // to decimals: 1234.5678 has 4 digits and may show 6 decimals, and 1/3 shows 9, as
    // "0.333333333".
    fixedDigits(v, 0, ip, fp);
    int intLen = std::max<int>(1, ip.size());
    int decimals = std::max(0, 10 - intLen);
    fixedDigits(v, decimals, ip, fp);
    return sign + stripFraction(ip, fp, loc.DecimalSeparator);
}

std::string FormatCellValue(std::string_view code, const CellValue& value, const FormatLocale& loc) {
    // Empty and Boolean cells return before the code is parsed, so they do not depend on it and
    // even a malformed code raises nothing for them.
    switch (value.Type) {
    case ValueType::Empty:
        return "";
    case ValueType::Boolean:
        return value.Number != 0 ? loc.TrueText : loc.FalseText;
    default:
        break;
    }
    std::vector<Section> sections = parse(code.empty() ? std::string_view("General") : code, loc);

    // The text section is the fourth, or any section holding "@"; the others are for numbers.
    const Section* textSection = nullptr;
    std::vector<const Section*> numeric;
    for (size_t i = 0; i < sections.size(); ++i) {
        // If several sections qualify, the last one is used. Under ";;;" the fourth section is
        // empty, so a text is displayed as nothing.
        if (i == 3 || sections[i].hasAt)
            textSection = &sections[i];
        else
            numeric.push_back(&sections[i]);
    }

    if (value.Type == ValueType::Text) return textSection ? renderText(*textSection, value.Text) : value.Text;

    double v = value.Number;
    // A code made only of a text section, such as "@", leaves numbers in the General format.
    if (numeric.empty()) return FormatGeneral(v, loc);

    bool conditional = false;
    for (const Section* s : numeric)
        conditional = conditional || s->condition.has_value();
    if (conditional) {
        for (size_t i = 0; i < numeric.size(); ++i) {
            const Section* s = numeric[i];
            // Sections are tried in order and one without a condition accepts any value.
            // "[>=100]0;0.0" with '.' as separator shows 150 as "150" and 5 as "5.0".
            if (!s->condition || s->condition->holds(v)) return renderSection(*s, v, true, loc);
        }
        return "##########";
    }
    // A single section serves all signs and two sections send zero to the first. The sign is
    // requested here because a lone section may receive a negative value.
    if (numeric.size() == 1 || v > 0 || (v == 0 && numeric.size() == 2))
        return renderSection(*numeric[0], v, true, loc);
    // The second section is itself the mark of a negative number, so no minus is added: "0;(0)"
    // shows -5 as "(5)".
    if (v < 0) return renderSection(*numeric[1], v, false, loc);
    return renderSection(*numeric[2], v, false, loc);
}

std::string FileNumberFormat(std::string_view code, const FormatLocale& locale) {
    if (code.empty()) return "General";
    std::string out(code);
    // The notation already matches the file's, so the code is returned without being parsed;
    // malformed codes raise an exception only for other separators.
    if (locale.DecimalSeparator == '.' && locale.ThousandSeparator == ',') return out;
    for (const Section& sec : parse(code, locale)) {
        for (const Token& t : sec.tokens) {
            // Offsets refer to the code as given, and one byte replaces another, so they stay
            // valid and a swapped character is never swapped again. Separators that are literals
            // stay put: with '.' for grouping, "dd.mm.yyyy" keeps its dots because date sections
            // turn Group tokens into literals.
            if (t.kind == Tok::Decimal || t.kind == Tok::Fraction)
                out[t.pos] = '.';
            else if (t.kind == Tok::Group)
                out[t.pos] = ',';
        }
    }
    return out;
}

bool DateTimeToSerial(rtl::TDateTime value, double& serial) {
    // Rejects NaN and infinities; serial is written only when the function returns true.
    if (!std::isfinite(value)) return false;
    // 61 is 1900-03-01 in both counts. Below it, 60 (1900-02-28) becomes 59 and 2 (1900-01-01)
    // becomes 1, so serial 60 is never produced as a whole day. Values from 1 up to 2 belong to
    // 1899-12-31 and are refused.
    if (value >= 61) {
        serial = value;
    } else if (value >= 2) {
        serial = value - 1;
    } else if (value >= 0 && value < 1) {
        serial = value;
    } else {
        return false;
    }
    return true;
}

} // namespace excel
