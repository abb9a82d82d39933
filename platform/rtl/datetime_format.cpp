// FormatDateTime: a date and time written through a format such as "dd/mm/yyyy hh:nn", with the
// names and separators of the format settings.
#include <string>

#include "platform/rtl/ascii.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {

using detail::asciiUpper;


std::string pad(int v, int width) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

bool startsNoCase(const std::string& f, size_t i, const char* what) {
    for (size_t k = 0; what[k]; ++k) {
        if (i + k >= f.size()) return false;
        char a = f[i + k];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        char b = what[k];
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

void appendDateTime(std::string& out, const std::string& f, TDateTime dt, const TFormatSettings& fs, int depth) {
    if (depth > 3) return; // formats that name each other
    int year, month, day, hour, min, sec, msec;
    DecodeDateTime(dt, year, month, day, hour, min, sec, msec);
    bool use12 = false;
    char lastToken = ' ';
    size_t i = 0;
    while (i < f.size()) {
        char starter = f[i];
        char token = asciiUpper(starter);
        if (token >= 'A' && token <= 'Z') {
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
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
            if (hour || min || sec || msec) {
                out.push_back(' ');
                appendDateTime(out, fs.LongTimeFormat, dt, fs, depth + 1);
            }
            break;
        }
        case 'A': {
            if (startsNoCase(f, i, "AM/PM")) {
                out.append(f, hour >= 12 ? i + 3 : i, 2);
                i += 5;
            } else if (startsNoCase(f, i, "A/P")) {
                out.push_back(f[hour >= 12 ? i + 2 : i]);
                i += 3;
            } else if (startsNoCase(f, i, "AMPM")) {
                out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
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
            if (fs.DateSeparator) out.push_back(fs.DateSeparator);
            ++i;
            break;
        case ':':
            if (fs.TimeSeparator) out.push_back(fs.TimeSeparator);
            ++i;
            break;
        case '\'':
        case '"': {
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
    appendDateTime(out, format.empty() ? std::string("c") : format, dt, fs, 0);
    return out;
}

std::string FormatDateTime(const std::string& format, TDateTime dt) {
    return FormatDateTime(format, dt, FormatSettings());
}

std::string DateToStr(TDateTime dt) { return FormatDateTime("ddddd", dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime("tt", dt); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

} // namespace rtl
