/*
 * Builds text from a pattern of '%' specifiers and a list of Variant arguments. One cursor over
 * the pattern and one argument index are shared by the lambdas that read numbers and fetch
 * arguments, so '*' widths, explicit indexes and the values themselves use up arguments in the
 * order the pattern names them. Each specifier checks the type of its argument, makes its text in
 * its own branch of the switch and is then padded in one common place. A bad specifier, a wrong
 * type or a missing argument throws EConvertError, so the caller never receives half a text.
 */
#include <cstdint>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

[[noreturn]] void invalidFormat(const std::string& format) {
    throw EConvertError("El formato '" + format + "' no es válido o no corresponde al argumento");
}

bool isIntegerKind(const Variant& v) {
    return v.Type() == VarType::SmallInt || v.Type() == VarType::Integer || v.Type() == VarType::Int64;
}

bool isFloatKind(const Variant& v) {
    return v.Type() == VarType::Double || v.Type() == VarType::Currency || v.Type() == VarType::Date;
}

// The width counts characters, not bytes: "año" with width 5 gets two blanks although it holds
// four bytes. It is a minimum, so longer text comes back whole.
std::string padLeft(std::string s, int width, bool left) {
    int len = Utf8Length(s);
    if (len >= width) return s;
    std::string fill(static_cast<size_t>(width - len), ' ');
    return left ? s + fill : fill + s;
}

std::string hexText(uint64_t u) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    // The body runs before the test so that zero still gives one digit, "0".
    do {
        s.insert(s.begin(), hex[u & 15]);
        u >>= 4;
    } while (u);
    return s;
}

// Integer kinds: Integer/SmallInt use 32-bit wrap for %u and %x, Int64 the full width.
uint64_t unsignedOf(const Variant& v) {
    int64_t i = v.AsInt64();
    if (v.Type() == VarType::Int64) return static_cast<uint64_t>(i);
    // The two casts drop the sign extension: an Integer -1 becomes 4294967295, while an Int64 -1
    // becomes 18446744073709551615.
    return static_cast<uint32_t>(static_cast<int32_t>(i));
}

} // namespace

std::string Format(const std::string& format, const std::vector<Variant>& args, const TFormatSettings& fs) {
    std::string out;
    size_t argIndex = 0;
    size_t i = 0, n = format.size();
    // The index moves on with each fetch, also after an explicit one: in "%1:s %s" the second
    // specifier takes args[2].
    auto nextArg = [&]() -> const Variant& {
        if (argIndex >= args.size()) throw EConvertError("No argument for format '" + format + "'");
        return args[argIndex++];
    };
    while (i < n) {
        char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        ++i;
        // A '%' as the last character has no type and is refused.
        if (i >= n) invalidFormat(format);
        if (format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // "%" [index ":"] ["-"] [width] ["." prec] type
        auto readNumber = [&](int& value) -> bool {
            // '*' takes the number from the arguments, so in "%*d" the width comes before the
            // value in the list.
            if (i < n && format[i] == '*') {
                const Variant& a = nextArg();
                if (!isIntegerKind(a)) invalidFormat(format);
                value = static_cast<int>(a.AsInt64());
                ++i;
                return true;
            }
            if (i < n && format[i] >= '0' && format[i] <= '9') {
                int64_t v = 0;
                while (i < n && format[i] >= '0' && format[i] <= '9') {
                    v = v * 10 + (format[i] - '0');
                    // Checked at each digit, so v cannot overflow however long the number is.
                    if (v > 1000000) invalidFormat(format);
                    ++i;
                }
                value = static_cast<int>(v);
                return true;
            }
            return false;
        };
        int first = -1;
        // A leading number is an index or a width, and the character after it decides: "%2:d"
        // picks args[2], "%2d" sets the width.
        bool haveFirst = readNumber(first);
        if (haveFirst && i < n && format[i] == ':') {
            if (first < 0) invalidFormat(format);
            argIndex = static_cast<size_t>(first);
            ++i;
            // Forgetting the number lets the code below look for '-' and a width after the index.
            haveFirst = false;
            first = -1;
        }
        bool left = false;
        int width = -1;
        if (haveFirst) {
            width = first;
        } else {
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            readNumber(width);
        }
        if (width < 0) {
            // A negative width taken from the arguments left-justifies, as with '-'.
            if (width != -1) left = true;
            // -1 marks a width that was not given and becomes 0; a -8 from the arguments becomes
            // 8.
            width = width == -1 ? 0 : -width;
        }
        int prec = -1;
        if (i < n && format[i] == '.') {
            ++i;
            // A bare '.' means precision 0, whereas no '.' leaves -1 and lets each type choose its
            // own default.
            if (!readNumber(prec)) prec = 0;
        }
        if (i >= n) invalidFormat(format);
        char type = format[i++];
        if (type >= 'A' && type <= 'Z') type = static_cast<char>(type + 32);
        // Fetched last, after the '*' arguments of width and precision.
        const Variant& arg = nextArg();
        std::string text;
        switch (type) {
        case 'd':
        case 'u': {
            if (!isIntegerKind(arg)) invalidFormat(format);
            bool neg = false;
            std::string digits;
            if (type == 'u') {
                digits = std::to_string(unsignedOf(arg));
            } else {
                int64_t v = arg.AsInt64();
                neg = v < 0;
                // The subtraction is unsigned, so the lowest int64 gives 9223372036854775808
                // instead of overflowing.
                digits = std::to_string(neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
            }
            while (prec > static_cast<int>(digits.size())) digits.insert(digits.begin(), '0');
            // The sign goes on after the zeros: "%.5d" with -42 gives -00042.
            text = neg ? "-" + digits : digits;
            break;
        }
        case 'x':
        case 'p': {
            if (!isIntegerKind(arg)) invalidFormat(format);
            text = hexText(unsignedOf(arg));
            // 'p' is at least eight digits whatever the precision; 'x' without a precision gets no
            // zeros.
            int minDigits = type == 'p' ? 8 : prec;
            while (minDigits > static_cast<int>(text.size())) text.insert(text.begin(), '0');
            break;
        }
        case 's': {
            if (arg.Type() != VarType::String && arg.Type() != VarType::Blob) invalidFormat(format);
            text = arg.AsBlob();
            // For strings the precision is a maximum in characters, and Utf8Left never cuts one in
            // half.
            if (prec >= 0 && Utf8Length(text) > prec) text = Utf8Left(text, prec);
            break;
        }
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            // Integer arguments are refused here, not converted.
            if (!isFloatKind(arg)) invalidFormat(format);
            double v = arg.AsDouble();
            switch (type) {
            case 'f': text = FloatToStrF(v, TFloatFormat::Fixed, 18, prec < 0 ? 2 : prec, fs); break;
            case 'n': text = FloatToStrF(v, TFloatFormat::Number, 18, prec < 0 ? 2 : prec, fs); break;
            case 'm':
                text = FloatToStrF(v, TFloatFormat::Currency, 18, prec < 0 ? fs.CurrencyDecimals : prec, fs);
                break;
            // Here the precision counts significant digits, not decimals, and the exponent has at
            // least three digits: 1234.5 ends in E+003.
            case 'e': text = FloatToStrF(v, TFloatFormat::Exponent, prec < 0 ? 15 : prec, 3, fs); break;
            default: text = FloatToStrF(v, TFloatFormat::General, prec < 0 ? 15 : prec, 0, fs); break;
            }
            break;
        }
        default: invalidFormat(format);
        }
        out += padLeft(std::move(text), width, left);
    }
    return out;
}

std::string Format(const std::string& format, const std::vector<Variant>& args) {
    return Format(format, args, FormatSettings());
}

std::string Format(const std::string& format, std::initializer_list<Variant> args) {
    return Format(format, std::vector<Variant>(args), FormatSettings());
}

} // namespace rtl
