/*
 * Keeps registry keys and values in one JSON file. An operation loads the whole file into a local
 * tree, finds its key there through keyNode(), and a change is written back whole with save().
 * Between calls an object remembers just the path of the open key and whether one is open, not its
 * contents, so the key may vanish meanwhile and each method looks it up again.
 */
#include "platform/os/registry.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/os/paths.h"
#include "platform/rtl/sysutils.h"

namespace os {

namespace {

using json = nlohmann::json;

const char* rootName(HKEY root) {
    return root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// Gives a path one spelling, so that "/Soft/App/" and "Soft\App" reach the same key.
std::string normalKey(const std::string& key) {
    std::string k = key;
    for (char& c : k)
        if (c == '/') c = '\\';
    while (!k.empty() && k.front() == '\\')
        k.erase(k.begin());
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    return k;
}

// A file that cannot be opened, or whose JSON is not an object, counts as an empty store; text
// that does not parse raises ERegistryException.
json load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return json::object();
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        json j = json::parse(ss.str());
        return j.is_object() ? j : json::object();
    } catch (const json::exception& e) {
        throw ERegistryException("El registro " + file + " está dañado: " + e.what());
    }
}

void save(const std::string& file, const json& j) {
    WriteFileAtomically(file, j.dump(2) + "\n");
}

// The entry of `obj` whose name matches `name` without case, or obj.end().
json::iterator findNoCase(json& obj, const std::string& name) {
    // A linear scan, since the JSON object's own look-up is case-sensitive.
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (rtl::SameText(it.key(), name)) return it;
    return obj.end();
}

// The whole path is one flat member name under the root: "A\B" does not need a key "A". The
// pointer returned points into `j` and lasts no longer than it.
json* keyNode(json& j, HKEY root, const std::string& key, bool create) {
    // operator[] adds a missing root as null, which the next line turns into an object. Callers
    // that only read drop this change with their copy.
    json& r = j[rootName(root)];
    if (!r.is_object()) r = json::object();
    auto it = findNoCase(r, key);
    if (it != r.end()) return &*it;
    if (!create) return nullptr;
    r[key] = json::object();
    return &r[key];
}

} // namespace

std::string TRegistry::FileName() const {
    return file_.empty() ? TolvexHome() + "/registry.json" : file_;
}

// A refused open returns before current_ and open_ change, so the key opened earlier stays open.
// The file is written only when the key had to be created.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    std::string k = normalKey(key);
    json j = load(FileName());
    if (!keyNode(j, RootKey, k, false)) {
        if (!canCreate) return false;
        keyNode(j, RootKey, k, true);
        save(FileName(), j);
    }
    current_ = k;
    open_ = true;
    return true;
}

bool TRegistry::KeyExists(const std::string& key) const {
    json j = load(FileName());
    return keyNode(j, RootKey, normalKey(key), false) != nullptr;
}

bool TRegistry::CreateKey(const std::string& key) {
    json j = load(FileName());
    keyNode(j, RootKey, normalKey(key), true);
    save(FileName(), j);
    return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
    json j = load(FileName());
    json& r = j[rootName(RootKey)];
    if (!r.is_object()) return false;
    auto it = findNoCase(r, normalKey(key));
    if (it == r.end()) return false;
    r.erase(it);
    save(FileName(), j);
    return true;
}

bool TRegistry::ValueExists(const std::string& name) const {
    if (!open_) return false;
    json j = load(FileName());
    json* node = keyNode(j, RootKey, current_, false);
    return node && findNoCase(*node, name) != node->end();
}

std::string TRegistry::ReadString(const std::string& name) const {
    if (!open_) return "";
    json j = load(FileName());
    json* node = keyNode(j, RootKey, current_, false);
    if (!node) return "";
    auto it = findNoCase(*node, name);
    if (it == node->end()) return "";
    // Numbers or other JSON types put in the file by hand are refused, not converted.
    if (!it->is_string()) throw ERegistryException("Tipo de dato no válido para '" + name + "'");
    return it->get<std::string>();
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    if (!open_) throw ERegistryException("No se pudo guardar el dato '" + name + "'");
    json j = load(FileName());
    // Creates the key again if it was deleted after OpenKey().
    json* node = keyNode(j, RootKey, current_, true);
    auto it = findNoCase(*node, name);
    // An existing entry keeps the spelling of its name: writing "PATH" over "Path" leaves "Path".
    if (it != node->end())
        *it = value;
    else
        (*node)[name] = value;
    save(FileName(), j);
}

bool TRegistry::DeleteValue(const std::string& name) {
    if (!open_) return false;
    json j = load(FileName());
    json* node = keyNode(j, RootKey, current_, false);
    if (!node) return false;
    auto it = findNoCase(*node, name);
    if (it == node->end()) return false;
    node->erase(it);
    save(FileName(), j);
    return true;
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    if (!open_) return names;
    json j = load(FileName());
    if (json* node = keyNode(j, RootKey, current_, false))
        for (auto it = node->begin(); it != node->end(); ++it)
            names.push_back(it.key());
    return names;
}

} // namespace os
