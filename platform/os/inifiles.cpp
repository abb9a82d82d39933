/*
 * Reads and edits ini files as a list of lines, each keeping its raw text beside its parsed
 * section, key or value. TIniFile stores nothing but the file name: each read parses the file
 * afresh, and each change loads it, edits the list and saves the whole of it. Two objects on one
 * file therefore see each other's finished writes, but a change made between one's load and save
 * is overwritten. Lookups go from findSection through sectionBody to the key lines and stop at the
 * first match.
 */
#include "platform/os/inifiles.h"

#include <fstream>
#include <vector>

#include "platform/os/paths.h"
#include "platform/rtl/sysutils.h"

namespace os {

namespace {

struct Line {
    // The only field that save writes out; a change to key or value must be repeated here or it
    // never reaches the file.
    std::string raw;
    std::string section; // for a section header
    std::string key;     // for a key line
    std::string value;
    bool isSection = false;
    bool isKey = false;
};

// A file that cannot be opened yields no lines, so reads fall back to their defaults and
// WriteString starts from an empty list.
std::vector<Line> load(const std::string& file) {
    std::vector<Line> lines;
    std::ifstream in(file, std::ios::binary);
    std::string raw;
    while (in && std::getline(in, raw)) {
        // Drops the carriage return of a CRLF line end, so that raw holds the line's text alone.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line l;
        l.raw = raw;
        std::string t = rtl::Trim(raw);
        // Tested before the key form, so "[a]=b" is a header. Text after the first ']' is not part
        // of the name.
        if (!t.empty() && t[0] == '[' && t.find(']') != std::string::npos) {
            l.isSection = true;
            l.section = rtl::Trim(t.substr(1, t.find(']') - 1));
        } else if (!t.empty() && t[0] != ';' && t[0] != '#' && t.find('=') != std::string::npos) {
            // The first '=' splits the line: "path = a=b" gives the key "path" and the value
            // "a=b".
            size_t eq = t.find('=');
            l.isKey = true;
            l.key = rtl::Trim(t.substr(0, eq));
            // Trimming comes before the quotes are removed, so blanks inside them survive: a value
            // written as " x " in quotes keeps both blanks.
            std::string v = rtl::Trim(t.substr(eq + 1));
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            l.value = v;
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

// Every line gets a newline, the last one included, even if the file had none there.
void save(const std::string& file, const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines)
        out += l.raw + "\n";
    try {
        // Callers of TIniFile see one exception type for a failed write, whatever kind of
        // rtl::Exception was raised underneath.
        WriteFileAtomically(file, out);
    } catch (const rtl::Exception&) {
        throw EIniFileException("No se puede escribir en " + file);
    }
}

// Index of the section header, or -1.
int findSection(const std::vector<Line>& lines, const std::string& section) {
    // When a section name occurs twice only the first is found; keys under the second are not
    // reached by name.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].isSection && rtl::SameText(lines[i].section, section)) return static_cast<int>(i);
    return -1;
}

// [first, last) lines of the section's body.
void sectionBody(const std::vector<Line>& lines, int header, size_t& first, size_t& last) {
    // header must be a valid index, not the -1 of findSection. An empty body gives first equal to
    // last, and the file's last section ends at lines.size().
    first = static_cast<size_t>(header) + 1;
    last = first;
    while (last < lines.size() && !lines[last].isSection)
        ++last;
}

// The key lines of the section, in file order; none when the section is absent.
std::vector<size_t> sectionKeys(const std::vector<Line>& lines, const std::string& section) {
    // The results index the whole list of lines, not the section, and no longer hold once a line
    // is inserted or erased.
    std::vector<size_t> keys;
    int h = findSection(lines, section);
    if (h < 0) return keys;
    size_t first, last;
    sectionBody(lines, h, first, last);
    for (size_t i = first; i < last; ++i)
        if (lines[i].isKey) keys.push_back(i);
    return keys;
}

// Returns an index into lines, or -1 when either the section or the key is missing; of duplicate
// keys the first wins.
int findKey(const std::vector<Line>& lines, const std::string& section, const std::string& key) {
    for (size_t i : sectionKeys(lines, section))
        if (rtl::SameText(lines[i].key, key)) return static_cast<int>(i);
    return -1;
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    std::vector<Line> lines = load(fileName_);
    int i = findKey(lines, section, key);
    return i < 0 ? def : lines[static_cast<size_t>(i)].value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::vector<Line> lines = load(fileName_);
    Line entry;
    entry.isKey = true;
    entry.key = key;
    entry.value = value;
    int i = findKey(lines, section, key);
    if (i >= 0) {
        // The key keeps the spelling it has in the file, but blanks around '=' go: writing 20 for
        // "width" turns "Width = 10" into "Width=20".
        entry.key = lines[static_cast<size_t>(i)].key;
        entry.raw = entry.key + "=" + value;
        lines[static_cast<size_t>(i)] = entry;
    } else {
        entry.raw = key + "=" + value;
        int h = findSection(lines, section);
        if (h < 0) {
            // Separates the new section from the text above with one blank line, unless the file
            // is empty or already ends in one.
            if (!lines.empty() && !rtl::Trim(lines.back().raw).empty()) lines.push_back(Line{});
            Line header;
            header.isSection = true;
            header.section = section;
            header.raw = "[" + section + "]";
            lines.push_back(header);
            lines.push_back(entry);
        } else {
            size_t first, last;
            sectionBody(lines, h, first, last);
            // Steps back over blank lines at the end of the body: after "a=1" and two blanks, the
            // new key goes right below "a=1" and the blanks still part it from the next header.
            size_t at = last;
            while (at > first && rtl::Trim(lines[at - 1].raw).empty())
                --at; // before trailing blank lines
            lines.insert(lines.begin() + static_cast<long>(at), entry);
        }
    }
    save(fileName_, lines);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    std::string s = ReadString(section, key, "");
    // StrToIntDef takes hexadecimal with '$', so "0x1F" becomes "$1F" and reads as 31. A bare "0x"
    // is passed on unchanged.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
    // Nine characters are the '$' and eight digits; with more, the default is returned before any
    // conversion.
    if (!s.empty() && s[0] == '$' && s.size() > 9) return def; // at most eight hex digits
    return rtl::StrToIntDef(s, def);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // Any nonzero integer counts as true. A word such as "yes" is no integer and gives the
    // default, carried through as 1 or 0.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::ReadSection(const std::string& section, rtl::TStringList& keys) const {
    // Cleared first, so a missing section leaves an empty list and not the previous contents.
    keys.Clear();
    std::vector<Line> lines = load(fileName_);
    for (size_t i : sectionKeys(lines, section))
        keys.Add(lines[i].key);
}

void TIniFile::ReadSections(rtl::TStringList& sections) const {
    sections.Clear();
    // Lists each header line, so a section name that occurs twice appears twice.
    for (const Line& l : load(fileName_))
        if (l.isSection) sections.Add(l.section);
}

void TIniFile::ReadSectionValues(const std::string& section, rtl::TStringList& values) const {
    values.Clear();
    std::vector<Line> lines = load(fileName_);
    // Rebuilt from the parsed parts, so blanks around '=' and matching quotes are gone from the
    // result.
    for (size_t i : sectionKeys(lines, section))
        values.Add(lines[i].key + "=" + lines[i].value);
}

bool TIniFile::SectionExists(const std::string& section) const {
    return findSection(load(fileName_), section) >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return findKey(load(fileName_), section, key) >= 0;
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    std::vector<Line> lines = load(fileName_);
    int i = findKey(lines, section, key);
    // Nothing to delete means no save, so the file is neither rewritten nor created.
    if (i < 0) return;
    lines.erase(lines.begin() + i);
    save(fileName_, lines);
}

void TIniFile::EraseSection(const std::string& section) {
    std::vector<Line> lines = load(fileName_);
    int h = findSection(lines, section);
    if (h < 0) return;
    size_t first, last;
    sectionBody(lines, h, first, last);
    // Removes the header and everything up to the next header, comments and blank lines included.
    // A later section of the same name stays and is found from then on.
    lines.erase(lines.begin() + h, lines.begin() + static_cast<long>(last));
    save(fileName_, lines);
}

} // namespace os
