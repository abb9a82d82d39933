#pragma once
// The parameters form and the report data module over a small payroll database: an application server
// of the test's own that runs each dataset's statement on an in-memory SQLite database with the
// program's schema, the first interval of March 2027, a fixed clock and the Spanish number format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/DQelvan.h"
#include "platform/runtime/app_server.h"
#include "platform/runtime/yprovider.h"
#include "platform/sql/connection.h"
#include "selection/UQelvan.h"
#include "server/schema.h"
#include "shell/UPARAREP.h"
#include "tests/excel/excel_session_fixture.h"

namespace qelvan_excel_test {

inline constexpr const char* kServidorPrueba = "QelvanExcel.Prueba";

// Runs every provider's statement on the test database; the company provider has its own statement.
class ServidorSql : public runtime::AppServerBase {
public:
    ServidorSql(sql::TConnection& conexion, std::vector<runtime::ProviderRequest>& pedidos)
        : conexion_(conexion), pedidos_(pedidos) {}

    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        pedidos_.push_back(request);
        if (rtl::SameText(request.provider, "DtsGnEmpre")) {
            const std::string s =
                "SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR FROM GN_EMPRE"
                " WHERE COD_EMPR = :PSM_COD_EMPR";
            data::TParams p;
            p.ParseSQL(s);
            p.ParamByName("PSM_COD_EMPR").SetValue(request.params.at(0).value);
            return runtime::QueryReadOnly(conexion_, s, p);
        }
        return runtime::QueryReadOnly(conexion_, request.commandText, request.ToParams());
    }

private:
    sql::TConnection& conexion_;
    std::vector<runtime::ProviderRequest>& pedidos_;
};

// The saved selection as the data module leaves it: upper case, without its ordering.
inline std::string sentenciaGuardada(const std::string& condicion = "") {
    return "SELECT P.COD_EMPR, P.COD_EMPL, P.NRO_CONT, P.COD_CONC, P.VAL_ACUM\n"
           "FROM NM_PRENO P, NM_CONTR C, NM_CONCE A, BI_EMPLE B\n"
           "WHERE P.COD_EMPL = C.COD_EMPL AND\n"
           "      P.NRO_CONT = C.NRO_CONT AND\n"
           "      P.COD_EMPR = C.COD_EMPR AND\n"
           "      B.COD_EMPR = C.COD_EMPR AND B.COD_EMPL = C.COD_EMPL AND\n"
           " A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND\n"
           "      ((P.FEC_ACUM >= :FECINIC1 AND P.FEC_ACUM <= :FECFINA1)\n"
           ")\n"
           " AND P.COD_EMPR = 1" +
           condicion + "\n";
}

// The parameters form as the data module and the export command see it, with the report kind and the
// company's parameters of the test (a company change is not run): the form's own selection otherwise.
class FormaDePrueba : public IFormaLibros {
public:
    explicit FormaDePrueba(TFrmQelvan& forma) : forma_(forma) {}
    TTipoReporte tipo = trComparativo;
    int16_t pais = 1;
    std::string mascaraIdent;
    int16_t codSueldo = 100;

    TSeleccionReporte SeleccionReporte() override {
        TSeleccionReporte s = forma_.SeleccionReporte();
        s.tipoReporte = tipo;
        s.pais = pais;
        s.mascaraIdent = mascaraIdent;
        s.codSueldo = codSueldo;
        return s;
    }
    void MostrarCantidadRegistros(const std::string& texto) override {
        forma_.MostrarCantidadRegistros(texto);
    }
    int EleccionLlevarCantidad() const override { return forma_.EleccionLlevarCantidad(); }
    void AsignarLlevarCantidad(bool llevar) override { forma_.AsignarLlevarCantidad(llevar); }

private:
    TFrmQelvan& forma_;
};

// The engines the workbooks are built on: SQLite always, PostgreSQL when TOLVEX_PG_DSN names a server.
inline std::vector<std::string> motores() {
    return {"SQLITE", "PG"};
}

// Every test runs once per engine (the parameter); PostgreSQL tests get a schema of their own.
class LibrosFixture : public ExcelSessionFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ExcelSessionFixture::SetUp();
        sql::ConnectionSettings s;
        s.driver = GetParam();
        if (GetParam() == "PG") {
            const char* dsn = std::getenv("TOLVEX_PG_DSN");
            if (dsn == nullptr || *dsn == 0) GTEST_SKIP() << "TOLVEX_PG_DSN is not set";
            static int numero = 0;
            esquema = "xls_" + std::to_string(::getpid()) + "_" + std::to_string(++numero);
            s.database = dsn;
            db.Connect(s);
            db.ExecSQL("DROP SCHEMA IF EXISTS " + esquema + " CASCADE");
            db.ExecSQL("CREATE SCHEMA " + esquema);
            db.ExecSQL("SET search_path TO " + esquema);
        } else {
            s.database = ":memory:";
            db.Connect(s);
        }
        server::CreateSchema(db);
        cargarDatos();

        runtime::RegisterAppServerFactory(kServidorPrueba, [this](const runtime::AppServerContext&) {
            return std::make_unique<ServidorSql>(db, pedidos);
        });
        conexion.ServerName = kServidorPrueba;

        rtl::SetClock([] { return rtl::EncodeDate(2027, 4, 2) + rtl::EncodeTime(9, 5, 0, 0); });
        vcl::Application().Tag = 1;
        gStUsuario = "ANA";

        dtm = std::make_unique<TDtmQelvan>(nullptr);
        DtmQelvan = dtm.get();
        dtm->SentenciaGuardada.sentencia = sentenciaGuardada();
        frm = std::make_unique<TFrmQelvan>(nullptr);
        FrmQelvan = frm.get();
        forma = std::make_unique<FormaDePrueba>(*frm);
        AsignarParametrosReporte(forma.get());
        dtm->AsignarConexion(&conexion);
        frm->EdtFecIni1->SetText("01/03/2027");
        frm->EdtFecFin1->SetText("31/03/2027");
        frm->EdtTitulo->SetText("Planilla de marzo");
        reabrirEmpresa();
    }
    void TearDown() override {
        AsignarParametrosReporte(nullptr);
        forma.reset();
        frm.reset();
        dtm.reset();
        conexion.Close();
        runtime::UnregisterAppServerFactory(kServidorPrueba);
        if (!esquema.empty()) {
            try {
                db.ExecSQL("DROP SCHEMA " + esquema + " CASCADE");
            } catch (const std::exception&) {
            }
        }
        rtl::SetClock({});
        vcl::Application().Tag = 0;
        ExcelSessionFixture::TearDown();
    }

    // The company datasets, as a company change leaves them.
    void reabrirEmpresa() {
        const rtl::Variant empresa(static_cast<int16_t>(1));
        for (YClientDataSet* ds : {&dtm->QryGnEmpre, &dtm->QryEntidades, &dtm->QryNmParco})
            DtmGnLibre->ReConsultar(*ds, {empresa}, true);
    }

    void exec(const std::string& sentencia) { db.ExecSQL(sentencia); }
    // The selection handed to the builders.
    TSeleccionReporte seleccion() { return forma->SeleccionReporte(); }

    // Company 1 with two banks; concepts 100 and 110 (incomes), 200 (deduction), 300 (another type) and
    // 500 (CTS); three contracts in March 2027:
    //   1001 ANA PEREZ: 100 = 3000 (30), 110 = 500.5 (2.5), 200 = 400 (0), 300 = 50; paid to bank 7
    //   1002 LUIS GOMEZ: 100 = 2000 (30), 200 = 150; paid by cheque
    //   1003 EVA RUIZ: 200 = 100 only; paid to bank 9
    void cargarDatos() {
        exec("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR, PAI_EMPR) "
             "VALUES (1, 'DEMO', 'EMPRESA DEMO', 900123456, 1)");
        exec("INSERT INTO GN_CCOST VALUES (1, 10, 'ADMINISTRACION')");
        exec("INSERT INTO NM_ENTID VALUES (1, 'BAN', 7, 0, 'BANCO SIETE', 0), (1, 'BAN', 9, 0, 'BANCO "
             "NUEVE', 0), "
             "(1, 'AFC', 7, 0, 'AFP SIETE', 0)");
        exec("INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC, TIP_CONC, MAN_BASE) VALUES "
             "(1, 100, 'SUELDO', 'I', 'N'), (1, 110, 'BONO', 'I', 'N'), (1, 200, 'SALUD', 'E', 'N'), "
             "(1, 300, 'APORTE', 'A', 'N'), (1, 500, 'CTS', 'I', 'S')");
        exec("INSERT INTO BI_CARGO VALUES (1, 'C01', 'ANALISTA')");
        exec("INSERT INTO NM_PARES (COD_EMPR, COD_PARE, NOM_PARE, DIA_TOMA) VALUES (1, 1, 'GENERAL', 'C')");
        exec("INSERT INTO NM_GPROT VALUES (1, 1, 'GRUPO', 1)");
        exec("INSERT INTO NM_PARCO (COD_EMPR, COD_CESA, COD_SUEL) VALUES (1, 500, 100)");
        struct Empleado {
            int codigo;
            const char *nombre, *apellido, *pago;
            int banco;
        };
        for (const Empleado& e :
             {Empleado{1001, "ANA", "PEREZ", "G", 7}, Empleado{1002, "LUIS", "GOMEZ", "C", 0},
              Empleado{1003, "EVA", "RUIZ", "G", 9}}) {
            const std::string k = std::to_string(e.codigo);
            exec("INSERT INTO BI_EMPLE VALUES (1, " + k + ", '" + e.nombre + "', '" + e.apellido + "', 'I" +
                 k + "')");
            exec(
                "INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, COD_CARG, COD_CCOS, COD_GPRO, FEC_INGR, "
                "FOR_PAGO) VALUES (1, " +
                k + ", '1', 'C01', 10, 1, '2020-01-15 00:00:00', '" + e.pago + "')");
            if (e.banco > 0)
                exec("INSERT INTO NM_HCUEN VALUES (1, " + k + ", '1', 'BAN', '2026-01-01 00:00:00', " +
                     std::to_string(e.banco) + ", '111')");
        }
        exec("INSERT INTO NM_HSUEL VALUES (1, 1001, '1', '2027-01-01 00:00:00', 3000, 100, 0, 0), "
             "(1, 1002, '1', '2027-01-01 00:00:00', 2000, 0, 0, 0)");
        valor(1001, 100, 3000, 30);
        valor(1001, 110, 500.5, 2.5);
        valor(1001, 200, 400, 0);
        valor(1001, 300, 50, 0);
        valor(1002, 100, 2000, 30);
        valor(1002, 200, 150, 0);
        valor(1003, 200, 100, 0);
        // Outside the interval: never counted.
        exec("INSERT INTO NM_PRENO (COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, FEC_ACUM, TIP_NOMI, SEC_CONC, "
             "VAL_ACUM, CAN_ACUM) VALUES (1, 1001, '1', 100, '2027-04-15 00:00:00', 'N', 1, 9999, 1)");
    }
    // A second contract of 1002 LUIS GOMEZ, hired on 1 February 2027 at 1500 and paid by cheque:
    // 100 = 1200 (24), 110 = 80 (1), 200 = 30.
    void segundoContrato() {
        exec("INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, COD_CARG, COD_CCOS, COD_GPRO, FEC_INGR, "
             "FOR_PAGO) VALUES (1, 1002, '2', 'C01', 10, 1, '2027-02-01 00:00:00', 'C')");
        exec("INSERT INTO NM_HSUEL VALUES (1, 1002, '2', '2027-02-01 00:00:00', 1500, 0, 0, 0)");
        valor(1002, 100, 1200, 24, "2");
        valor(1002, 110, 80, 1, "2");
        valor(1002, 200, 30, 0, "2");
    }
    void valor(int empleado, int concepto, double importe, double cantidad,
               const std::string& contrato = "1") {
        exec("INSERT INTO NM_PRENO (COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, FEC_ACUM, TIP_NOMI, SEC_CONC, "
             "VAL_ACUM, CAN_ACUM) VALUES (1, " +
             std::to_string(empleado) + ", '" + contrato + "', " + std::to_string(concepto) +
             ", '2027-03-31 00:00:00', 'N', " + std::to_string(++secuencia) + ", " + std::to_string(importe) +
             ", " + std::to_string(cantidad) + ")");
    }

    sql::TConnection db;
    std::string esquema; // PostgreSQL only
    std::vector<runtime::ProviderRequest> pedidos;
    YDCOMConnection conexion;
    std::unique_ptr<TDtmQelvan> dtm;
    std::unique_ptr<TFrmQelvan> frm;
    std::unique_ptr<FormaDePrueba> forma;
    ExcelDePrueba x;
    int secuencia = 0;
};

} // namespace qelvan_excel_test
