// Dates and times read from text in the order and with the separators of the short date format.
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/ascii.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

using detail::asciiUpper;


struct Scanner {
    const std::string& s;
    size_t pos = 0;

    void blanks() {
        while (pos < s.size() && s[pos] == ' ') ++pos;
    }
    bool number(int& n, int& len) {
        blanks();
        size_t i = pos;
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000) {
            v = v * 10 + (s[i] - '0');
            ++i;
        }
        if (i == pos) return false;
        len = static_cast<int>(i - pos);
        pos = i;
        n = v;
        return true;
    }
    bool ch(char c) {
        blanks();
        if (c != '\0' && pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool text(const std::string& t) {
        if (t.empty()) return false;
        blanks();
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
    for (char c : f) {
        char u = asciiUpper(c);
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
        char u = asciiUpper(c);
        if (u == 'D' || u == 'M' || u == 'Y' || c == '\'' || c == '"' || c == ' ') continue;
        if (c == '/') return fs.DateSeparator;
        return c;
    }
    return fs.DateSeparator;
}

bool scanDate(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    char alt = formatSeparator(fs);
    auto sep = [&] { return sc.ch(fs.DateSeparator) || (alt != fs.DateSeparator && sc.ch(alt)); };
    DateOrder order = dateOrder(fs.ShortDateFormat);
    int n1, l1, n2, l2, n3, l3;
    if (!(sc.number(n1, l1) && sep() && sc.number(n2, l2))) return false;
    int y, m, d, yl;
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
        int centuryBase = currentYear - fs.TwoDigitYearCenturyWindow;
        y += centuryBase / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < centuryBase) y += 100;
    }
    sc.ch('.'); // some formats end the year with a period
    sc.blanks();
    return TryEncodeDate(y, m, d, out);
}

bool scanTime(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int baseHour = -1;
    if (sc.text(fs.TimeAMString) || sc.text("AM")) baseHour = 0;
    else if (sc.text(fs.TimePMString) || sc.text("PM")) baseHour = 12;
    int hour, min = 0, sec = 0, msec = 0, len;
    if (!sc.number(hour, len)) return false;
    if (sc.ch(fs.TimeSeparator)) {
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
    TDateTime d, t = 0;
    if (scanDate(sc, d, fs) && (sc.atEnd() || (scanTime(sc, t, fs) && sc.atEnd()))) {
        out = d >= 0 ? d + t : d - t;
        return true;
    }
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

} // namespace rtl
