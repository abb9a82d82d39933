#pragma once
// A small application server for the library's tests: its providers run the client dataset's
// statement on a private SQLite database and count the requests they answer. Also the message of a
// failing call, for the tests that check what the library says.
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/runtime/app_server.h"
#include "platform/runtime/ydcom_connection.h"
#include "platform/runtime/yprovider.h"
#include "platform/sql/connection.h"

// What the test answers for the server's late-bound methods.
struct MetodosPrueba {
    runtime::AppServerBase::Method diviPol;
    runtime::AppServerBase::Method ejecutarSql;
};

class ServidorPrueba : public runtime::AppServerBase {
public:
    ServidorPrueba(runtime::YProvider& provider, int& peticiones, MetodosPrueba& metodos)
        : provider_(provider), peticiones_(peticiones) {
        DefineMethod("DiviPol", 3, [&metodos](const runtime::CallArgs& a) { return metodos.diviPol(a); });
        DefineMethod("EjecutarSQL", 3,
                     [&metodos](const runtime::CallArgs& a) { return metodos.ejecutarSql(a); });
    }
    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        ++peticiones_;
        return provider_.GetData(request);
    }

private:
    runtime::YProvider& provider_;
    int& peticiones_;
};

// The database, the provider and the registration, for the lifetime of the object; `conexion` is a
// connection to that server.
class EntornoServidor {
public:
    static constexpr const char* kIdentidad = "GnLibrePrueba.Servidor";

    explicit EntornoServidor(const std::string& esquema) {
        sql::ConnectionSettings memoria;
        memoria.driver = "SQLITE";
        memoria.database = ":memory:";
        base.Connect(memoria);
        base.ExecScript(esquema);
        provider.Connection = &base;
        runtime::RegisterAppServerFactory(kIdentidad, [this](const runtime::AppServerContext&) {
            return std::make_unique<ServidorPrueba>(provider, peticiones, metodos);
        });
        conexion.ServerName = kIdentidad;
    }
    ~EntornoServidor() {
        conexion.Close();
        runtime::UnregisterAppServerFactory(kIdentidad);
    }
    EntornoServidor(const EntornoServidor&) = delete;
    EntornoServidor& operator=(const EntornoServidor&) = delete;

    sql::TConnection base{"BasePrueba"};
    runtime::YProvider provider{"DtsPPrueba"};
    runtime::YDCOMConnection conexion{"DCOMCnction"};
    int peticiones = 0;
    MetodosPrueba metodos;
};

// The message of the exception a call raises ("" when it raises none).
template <class F> std::string mensaje(F&& llamada) {
    try {
        llamada();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return "";
}
