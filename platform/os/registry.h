#pragma once
// The registry of the current user as a small file-backed store: $TOLVEX_HOME/registry.json holds
// {"HKEY_CURRENT_USER": {"Key\\Sub": {"Value": "text"}}}. Key and value names compare without case.
// Every write goes to the file at once; every read reads it, so other processes see the changes.
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace os {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(ERegistryException, Exception)

enum class HKEY { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };
using enum HKEY;

class TRegistry {
public:
    TRegistry() = default;
    // The store lives in `file` instead of $TOLVEX_HOME/registry.json (tests).
    explicit TRegistry(std::string file) : file_(std::move(file)) {}

    HKEY RootKey = HKEY_CURRENT_USER;

    // Opens `key` (relative to the root; "\\" separates levels). Without canCreate a missing key is not
    // created and false is returned.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key) { return OpenKey(key, false); }
    void CloseKey() {
        current_.clear();
        open_ = false;
    }
    bool KeyExists(const std::string& key) const;
    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);
    const std::string& CurrentPath() const { return current_; }

    bool ValueExists(const std::string& name) const;
    // A missing value reads as "".
    std::string ReadString(const std::string& name) const;
    // ERegistryException when no key is open.
    void WriteString(const std::string& name, const std::string& value);
    bool DeleteValue(const std::string& name);
    std::vector<std::string> GetValueNames() const;

    // The file of the store.
    std::string FileName() const;

private:
    std::string file_;
    std::string current_;
    bool open_ = false;
};

} // namespace os
