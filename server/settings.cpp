/*
 * Loads, checks and saves the server's JSON settings, and turns them into what a database
 * connection needs. Reading, writing and connecting each go through ValidateServerSettings, so the
 * same rules hold for settings from disk and for settings built in memory. The database password
 * never goes through the JSON: it is fetched from its own file or from the environment only when
 * connection settings are built. Problems are raised as ESettingsError with a Spanish text meant
 * for the operator. No state is kept between calls, so a changed file or variable counts at the
 * next call.
 */
#include "server/settings.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/os/paths.h"
#include "platform/rtl/sysutils.h"
#include "server/dsn.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kPasswordVariable = "TOLVEX_DB_PASSWORD";

// Never returns, so callers can use it as the last statement of a branch and go on as if the check
// had passed.
[[noreturn]] void fail(const std::string& message) {
    throw ESettingsError(message);
}

// An absent key and an explicit null both give "", which the rest of the code treats as not given.
// A value of another type is refused, not converted: a number for "dsn" fails.
std::string textMember(const json& j, const char* key, const std::string& path) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) fail("El valor \"" + std::string(key) + "\" de " + path + " debe ser un texto");
    return it->get<std::string>();
}

} // namespace

std::string DefaultSettingsPath() {
    return os::TolvexHome() + "/server.json";
}

// Stops at the first broken rule. The engine is compared trimmed and in capitals, so " sqlite "
// passes, but `s` is const and keeps its spelling: callers normalize it again for themselves. Only
// the chosen engine's own location is required; a "dsn" beside SQLITE is not looked at.
void ValidateServerSettings(const ServerSettings& s) {
    const std::string engine = rtl::UpperCase(rtl::Trim(s.engine));
    if (engine == "SQLITE") {
        if (rtl::Trim(s.database).empty())
            fail("Falta la ruta de la base de datos (\"database\") para el motor SQLITE");
    } else if (engine == "PG") {
        if (rtl::Trim(s.dsn).empty()) fail("Falta la cadena de conexión (\"dsn\") para el motor PG");
        if (DsnHasPassword(s.dsn))
            fail("La cadena de conexión no puede llevar la clave: use \"passwordFile\" o la variable " +
                 std::string(kPasswordVariable));
    } else {
        fail("Motor de base de datos desconocido \"" + s.engine + "\": use SQLITE o PG");
    }
    for (const std::string& guid : s.classGuids)
        if (rtl::Trim(guid).empty()) fail("Hay un GUID de clase vacío en \"classGuids\"");
    if (s.statementMaxMegabytes < 1) fail("El valor \"statementMaxMegabytes\" debe ser un número entero de megabytes");
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(s.sessionIdleMinutes > 0)) fail("El valor \"sessionIdleMinutes\" debe ser un número de minutos mayor que cero");
}

ServerSettings ReadServerSettings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("No se encontró la configuración del servidor " + path +
             ": cree la base de datos con \"tolvex init\"");
    std::stringstream buffer;
    buffer << in.rdbuf();
    json j;
    try {
        j = json::parse(buffer.str());
    } catch (const json::exception&) {
        fail("La configuración del servidor " + path + " no es un JSON válido");
    }
    if (!j.is_object()) fail("La configuración del servidor " + path + " debe ser un objeto JSON");
    // The key's mere presence is refused, even with null or an empty value.
    if (j.contains("password"))
        fail("La configuración del servidor " + path +
             " no puede guardar la clave: use \"passwordFile\" o la variable " + kPasswordVariable);

    ServerSettings s;
    s.engine = rtl::UpperCase(rtl::Trim(textMember(j, "engine", path)));
    s.database = textMember(j, "database", path);
    s.dsn = textMember(j, "dsn", path);
    s.passwordFile = textMember(j, "passwordFile", path);
    s.tlsCertificate = textMember(j, "tlsCertificate", path);
    s.tlsKey = textMember(j, "tlsKey", path);
    // Absent or null keeps the default that ServerSettings gives the field; the same goes for the
    // numbers below. An integer is required, so 30 is taken while 30.0 and "30" are refused.
    if (auto it = j.find("statementTimeoutSeconds"); it != j.end() && !it->is_null()) {
        if (!it->is_number_integer() || it->get<int>() < 1)
            fail("El valor \"statementTimeoutSeconds\" de " + path + " debe ser un número entero de segundos");
        s.statementTimeoutSeconds = it->get<int>();
    }
    if (auto it = j.find("statementMaxMegabytes"); it != j.end() && !it->is_null()) {
        if (!it->is_number_integer() || it->get<int>() < 1)
            fail("El valor \"statementMaxMegabytes\" de " + path + " debe ser un número entero de megabytes");
        s.statementMaxMegabytes = it->get<int>();
    }
    // Unlike the two limits above, fractions are accepted: 0.5 is half a minute.
    if (auto it = j.find("sessionIdleMinutes"); it != j.end() && !it->is_null()) {
        if (!it->is_number() || !(it->get<double>() > 0))
            fail("El valor \"sessionIdleMinutes\" de " + path + " debe ser un número de minutos mayor que cero");
        s.sessionIdleMinutes = it->get<double>();
    }
    if (auto it = j.find("classGuids"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) fail("El valor \"classGuids\" de " + path + " debe ser una lista de textos");
        for (const json& g : *it) {
            if (!g.is_string()) fail("El valor \"classGuids\" de " + path + " debe ser una lista de textos");
            s.classGuids.push_back(g.get<std::string>());
        }
    }
    try {
        ValidateServerSettings(s);
    } catch (ESettingsError& e) {
        // "PATH: falta ...": the message goes on after the file's name.
        std::string message = e.Message();
        if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
        e.SetMessage(path + ": " + message);
        throw;
    }
    return s;
}

// Validates before touching the disk, so refused settings leave an existing file as it was. Only
// the location of the chosen engine is written: a "dsn" held beside SQLITE is dropped.
void WriteServerSettings(const ServerSettings& settings, const std::string& path) {
    ValidateServerSettings(settings);
    json j = json::object();
    j["engine"] = rtl::UpperCase(rtl::Trim(settings.engine));
    if (j["engine"] == "SQLITE")
        j["database"] = settings.database;
    else
        j["dsn"] = settings.dsn;
    if (!settings.passwordFile.empty()) j["passwordFile"] = settings.passwordFile;
    if (!settings.classGuids.empty()) j["classGuids"] = settings.classGuids;
    if (!settings.tlsCertificate.empty()) j["tlsCertificate"] = settings.tlsCertificate;
    if (!settings.tlsKey.empty()) j["tlsKey"] = settings.tlsKey;
    // Values equal to the default are left out, so a file that never set them follows the default
    // if it changes.
    if (settings.statementTimeoutSeconds != ServerSettings{}.statementTimeoutSeconds)
        j["statementTimeoutSeconds"] = settings.statementTimeoutSeconds;
    if (settings.statementMaxMegabytes != ServerSettings{}.statementMaxMegabytes)
        j["statementMaxMegabytes"] = settings.statementMaxMegabytes;
    if (settings.sessionIdleMinutes != ServerSettings{}.sessionIdleMinutes)
        j["sessionIdleMinutes"] = settings.sessionIdleMinutes;

    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) fail("No se pudo crear la carpeta " + target.parent_path().string() + ": " + ec.message());
    // Written beside the target and then renamed over it, so a reader finds the old file or the
    // whole new one, never half of it. Being in the same folder keeps the rename within one file
    // system.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            fail("No se pudo escribir la configuración del servidor " + temp + ": " + std::strerror(errno));
        out << j.dump(2) << "\n";
        // Closed by hand before the check: buffered text may reach the disk only now, and a full
        // disk would otherwise go unnoticed and the rename would replace a good file.
        out.close();
        if (!out) fail("No se pudo escribir la configuración del servidor " + temp);
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        fail("No se pudo guardar la configuración del servidor " + path);
    }
}

std::string ReadPasswordFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        fail("No se encontró el archivo de la clave de la base de datos " + path + ": " +
             std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        fail("El archivo de la clave de la base de datos " + path + " no es un archivo");
    // Any permission bit for group or others refuses the file: 0640 & 0077 leaves 0040, while 0600
    // leaves 0.
    if ((st.st_mode & 0077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        fail("El archivo de la clave de la base de datos " + path + " tiene permisos " + mode +
             ": otros usuarios pueden leerlo. Déjelo solo para su dueño (chmod 600)");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("No se pudo leer el archivo de la clave de la base de datos " + path);
    // Only the first line counts, without its line end, whether LF or CRLF. Blanks around the
    // password are kept as part of it, and an empty file gives "".
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

sql::ConnectionSettings DatabaseConnectionSettings(const ServerSettings& settings) {
    ValidateServerSettings(settings);
    sql::ConnectionSettings c;
    c.driver = rtl::UpperCase(rtl::Trim(settings.engine));
    if (c.driver == "SQLITE") {
        c.database = settings.database;
        c.createMissing = false; // a missing file is reported, never created empty
        return c;
    }
    c.database = settings.dsn;
    // The file wins over the variable, and a file that cannot be used raises an error with no
    // fallback to the variable. A variable set to "" counts as unset, and c.password then stays as
    // it was constructed.
    if (!settings.passwordFile.empty())
        c.password = ReadPasswordFile(settings.passwordFile);
    else if (const char* p = std::getenv(kPasswordVariable); p && *p)
        c.password = p;
    return c;
}

} // namespace server
