#pragma once
// Ini files with the runtime's TIniFile behaviour: sections and keys compare without case, blanks
// around keys and values are ignored and a value in matching quotes loses them; a read of a missing
// file, section or key gives the default; every write goes to the file at once (through a temporary
// file renamed over it) and keeps the other lines, comments included, as they were.
#include <string>

#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"

namespace os {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EIniFileException, Exception)

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // Raises EIniFileException "Unable to write to FILE" when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Decimal, or hexadecimal written "0x..." or "$..."; the default when it is neither.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    void WriteInteger(const std::string& section, const std::string& key, int value);
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // The key names of the section, in file order.
    void ReadSection(const std::string& section, rtl::TStringList& keys) const;
    void ReadSections(rtl::TStringList& sections) const;
    // "key=value" lines of the section.
    void ReadSectionValues(const std::string& section, rtl::TStringList& values) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    void DeleteKey(const std::string& section, const std::string& key);
    void EraseSection(const std::string& section);
    // Writes are immediate; kept for the runtime's interface.
    void UpdateFile() {}

private:
    std::string fileName_;
};

} // namespace os
