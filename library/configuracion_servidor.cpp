/*
 * Turns the JSON settings file into a ConfiguracionServidor, and that struct into connection
 * parameters and a password. LeerConfiguracionServidor comes first: it puts the engine in
 * capitals, and AsignarParametros and ClaveBaseDatos then compare it exactly with "PG". The
 * functions share no state beyond the struct, and the failures they detect leave through fallar.
 * The password file is not touched until ClaveBaseDatos runs, so a bad one goes unnoticed while
 * the settings are read.
 */
#include "library/configuracion_servidor.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/os/paths.h"
#include "platform/rtl/sysutils.h"

namespace gnlibre {

namespace {

using nlohmann::json;

const char* const kVariableClave = "TOLVEX_DB_PASSWORD";

[[noreturn]] void fallar(const std::string& mensaje) {
    throw EConfiguracionServidor(mensaje);
}

// A missing key and a null both give "", so the caller's emptiness tests cover them alike; a
// number or an object raises.
std::string texto(const json& j, const char* clave, const std::string& ruta) {
    auto it = j.find(clave);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) fallar("El valor \"" + std::string(clave) + "\" de " + ruta + " debe ser un texto");
    return it->get<std::string>();
}

// Whether a libpq connection string carries a password: a "password" keyword (key=value form) or a
// user:password in a URI's authority.
bool llevaClave(const std::string& dsn) {
    const std::string t = rtl::Trim(dsn);
    if (rtl::StartsText("postgres://", t) || rtl::StartsText("postgresql://", t)) {
        const size_t inicio = t.find("//") + 2;
        const size_t fin = t.find_first_of("/?", inicio);
        const std::string autoridad =
            t.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
        // Only a colon before the last '@' marks a password; the one in "ana@srv:5432" precedes a
        // port.
        const size_t arroba = autoridad.rfind('@');
        if (arroba != std::string::npos && autoridad.substr(0, arroba).find(':') != std::string::npos)
            return true;
        const size_t interrogacion = t.find('?', inicio);
        const std::string consulta = interrogacion == std::string::npos ? "" : t.substr(interrogacion + 1);
        // The '&' put in front lets the first parameter match like later ones, while
        // "sslpassword=" does not match.
        return rtl::UpperCase("&" + consulta).find("&PASSWORD=") != std::string::npos;
    }
    // key = value pairs; values may be quoted with ' and escaped with a backslash.
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
            ++i;
        size_t k = i;
        while (k < t.size() && t[k] != '=' && !std::isspace(static_cast<unsigned char>(t[k])))
            ++k;
        const std::string clave = t.substr(i, k - i);
        while (k < t.size() && std::isspace(static_cast<unsigned char>(t[k])))
            ++k;
        if (k >= t.size() || t[k] != '=') return false;
        ++k;
        while (k < t.size() && std::isspace(static_cast<unsigned char>(t[k])))
            ++k;
        // Tested before the value is looked at, so an empty "password=" counts too.
        if (rtl::SameText(clave, "password")) return true;
        if (k < t.size() && t[k] == '\'') {
            ++k;
            // A backslash takes the next character with it, so \' does not close the value. Quoted
            // text such as 'a password=b' is skipped whole and never taken for a keyword. An
            // unclosed quote can push k past the end, which the bounds tests tolerate.
            while (k < t.size() && t[k] != '\'')
                k += t[k] == '\\' ? 2 : 1;
            ++k;
        } else {
            while (k < t.size() && !std::isspace(static_cast<unsigned char>(t[k])))
                k += t[k] == '\\' ? 2 : 1;
        }
        i = k;
    }
    return false;
}

} // namespace

std::string RutaConfiguracionServidor() {
    return os::TolvexHome() + "/server.json";
}

ConfiguracionServidor LeerConfiguracionServidor(const std::string& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    if (!in)
        fallar("No se encontró la configuración del servidor " + ruta +
               ": cree la base de datos con \"tolvex init\"");
    std::stringstream contenido;
    contenido << in.rdbuf();
    json j;
    try {
        j = json::parse(contenido.str());
    } catch (const json::exception&) {
        fallar("La configuración del servidor " + ruta + " no es un JSON válido");
    }
    if (!j.is_object()) fallar("La configuración del servidor " + ruta + " debe ser un objeto JSON");
    // The key's mere presence is refused, even with a null value.
    if (j.contains("password"))
        fallar("La configuración del servidor " + ruta +
               " no puede guardar la clave: use \"passwordFile\" o la variable " + kVariableClave);
    ConfiguracionServidor c;
    c.engine = rtl::UpperCase(rtl::Trim(texto(j, "engine", ruta)));
    c.database = texto(j, "database", ruta);
    c.dsn = texto(j, "dsn", ruta);
    c.passwordFile = texto(j, "passwordFile", ruta);
    if (c.engine == "SQLITE") {
        // Blanks count as missing, but the stored path keeps its spaces.
        if (rtl::Trim(c.database).empty())
            fallar(ruta + ": falta la ruta de la base de datos (\"database\") para el motor SQLITE");
    } else if (c.engine == "PG") {
        if (rtl::Trim(c.dsn).empty())
            fallar(ruta + ": falta la cadena de conexión (\"dsn\") para el motor PG");
        if (llevaClave(c.dsn))
            fallar(ruta +
                   ": la cadena de conexión no puede llevar la clave: use \"passwordFile\" o la variable " +
                   kVariableClave);
    } else {
        fallar(ruta + ": motor de base de datos desconocido \"" + c.engine + "\": use SQLITE o PG");
    }
    return c;
}

void AsignarParametros(const ConfiguracionServidor& c, YDatabase& conexion) {
    // Without this, parameters from an earlier configuration would remain.
    conexion.Params.Clear();
    conexion.Params.SetValues("DriverID", c.engine);
    conexion.Params.SetValues("Database", c.engine == "PG" ? c.dsn : c.database);
}

std::string ClaveBaseDatos(const ConfiguracionServidor& c) {
    // SQLITE gets no password, even when passwordFile is set.
    if (c.engine != "PG") return {};
    if (c.passwordFile.empty()) {
        const char* clave = std::getenv(kVariableClave);
        return clave ? clave : "";
    }
    struct stat st {};
    if (::stat(c.passwordFile.c_str(), &st) != 0)
        fallar("No se encontró el archivo de la clave de la base de datos " + c.passwordFile + ": " +
               std::strerror(errno));
    // stat follows symbolic links, so a link to a regular file passes and a directory does not.
    if (!S_ISREG(st.st_mode))
        fallar("El archivo de la clave de la base de datos " + c.passwordFile + " no es un archivo");
    // Any permission bit for group or others is refused: 0640 leaves 040 under the mask, while
    // 0600 and 0400 leave 0.
    if ((st.st_mode & 0077) != 0) {
        char modo[8];
        std::snprintf(modo, sizeof modo, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        fallar("El archivo de la clave de la base de datos " + c.passwordFile + " tiene permisos " + modo +
               ": otros usuarios pueden leerlo. Déjelo solo para su dueño (chmod 600)");
    }
    std::ifstream in(c.passwordFile, std::ios::binary);
    if (!in) fallar("No se pudo leer el archivo de la clave de la base de datos " + c.passwordFile);
    std::string linea;
    // Only the first line is the password, so a final line break is not part of it; an empty file
    // gives "".
    std::getline(in, linea);
    // Binary mode keeps the carriage return of a CRLF file, which would otherwise end up in the
    // password.
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    return linea;
}

} // namespace gnlibre
