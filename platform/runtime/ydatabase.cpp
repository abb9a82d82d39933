/*
 * Translates the name=value parameters into driver settings and opens or closes the connection
 * with them. The parameters are read again at each connect, so a change made while connected has
 * no effect until the connection is closed and reopened.
 */
#include "platform/runtime/ydatabase.h"

#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace runtime {

namespace {

// A value of a libpq connection string: quoted, with quotes and backslashes escaped.
std::string conninfoValue(const std::string& value) {
    // For example, a'b becomes 'a\'b', so a quote or a space inside a value cannot end it early.
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// An equals sign anywhere is enough to treat the text as a full connection string.
bool isConninfo(const std::string& database) {
    return database.find('=') != std::string::npos || rtl::StartsText("postgres://", database) ||
           rtl::StartsText("postgresql://", database);
}

} // namespace

YDatabase::YDatabase(std::string name) : sql::TConnection(std::move(name)) {}

std::string YDatabase::DriverName() const {
    // While connected, the live driver's name wins over a DriverID edited since.
    if (sql::TConnection::Connected()) return sql::TConnection::DriverName();
    return rtl::UpperCase(rtl::Trim(Params.Values("DriverID")));
}

void YDatabase::SetDriverName(const std::string& driverId) {
    Params.SetValues("DriverID", driverId);
}

sql::ConnectionSettings YDatabase::Settings() const {
    sql::ConnectionSettings s;
    s.driver = rtl::Trim(Params.Values("DriverID"));
    if (s.driver.empty()) data::DatabaseError("Falta el controlador de la conexión (DriverID)", Name);
    s.database = Params.Values("Database");
    s.user = Params.Values("User_Name");
    s.password = Params.Values("Password");
    const std::string server = rtl::Trim(Params.Values("Server"));
    const std::string port = rtl::Trim(Params.Values("Port"));
    // A full connection string is passed on untouched, and Server and Port are then ignored.
    // Otherwise server db1, port 5432 and database ventas give host='db1' port='5432'
    // dbname='ventas'.
    if (rtl::SameText(rtl::Trim(s.driver), "PG") && !isConninfo(s.database) &&
        (!server.empty() || !port.empty())) {
        std::string info;
        if (!server.empty()) info += "host=" + conninfoValue(server) + " ";
        if (!port.empty()) info += "port=" + conninfoValue(port) + " ";
        info += "dbname=" + conninfoValue(s.database);
        s.database = info;
    }
    return s;
}

void YDatabase::SetConnected(bool connected) {
    // Asking for the current state does nothing, so a second Open does not reconnect.
    if (connected == Connected()) return;
    if (connected)
        Connect(Settings());
    else
        Disconnect();
}

} // namespace runtime
