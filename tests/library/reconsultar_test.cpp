// Re-query against a real server dataset: a client dataset fed by a provider over SQLite, counting the
// requests each call causes, and a query on a SQLite connection, counting its opens.
#include <gtest/gtest.h>

#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "servidor_prueba.h"

namespace {

using data::TFieldType;
using rtl::Variant;

const char* const kEsquema =
    "CREATE TABLE NM_CONTR (COD_EMPR SMALLINT, COD_EMPL INTEGER, NOM_EMPL VARCHAR(40));"
    "INSERT INTO NM_CONTR VALUES (1, 10, 'ANA'), (1, 20, 'LUIS'), (1, 30, 'MARIA'), (2, 40, 'PEDRO'),"
    " (4464, 50, 'CORTE')";

class ReConsultarTest : public ::testing::Test {
protected:
    void SetUp() override {
        qry.RemoteServer = &srv.conexion;
        qry.ProviderName = "DtsPNmContr";
        qry.SetCommandText(
            "SELECT COD_EMPL, NOM_EMPL FROM NM_CONTR WHERE COD_EMPR = :PSM_COD_EMPR ORDER BY COD_EMPL");
        qry.ParamByName("PSM_COD_EMPR").SetDataType(TFieldType::SmallInt);
    }
    int empleado() const { return qry.FieldByName("COD_EMPL").AsInteger(); }

    EntornoServidor srv{kEsquema};
    TDtmGnLibre lib;
    YClientDataSet qry{"QryNmContr"};
};

TEST_F(ReConsultarTest, OpensAClosedDatasetAndSkipsTheServerWhileTheValuesStayTheSame) {
    lib.ReConsultar(qry, {Variant(1)});
    EXPECT_TRUE(qry.Active());
    EXPECT_EQ(srv.peticiones, 1);
    EXPECT_EQ(qry.RecordCount(), 3);
    EXPECT_EQ(empleado(), 10);

    // Equal values: no request, the rows stay and the cursor goes back to the first row.
    qry.Next();
    qry.Next();
    ASSERT_EQ(empleado(), 30);
    lib.ReConsultar(qry, {Variant(1)});
    lib.ReConsultar(qry, {Variant(int16_t{1})}); // the same value in another integer kind
    EXPECT_EQ(srv.peticiones, 1);
    EXPECT_EQ(qry.RecNo(), 1);
    EXPECT_EQ(empleado(), 10);

    // Another value reopens with the new rows.
    lib.ReConsultar(qry, {Variant(2)});
    EXPECT_EQ(srv.peticiones, 2);
    EXPECT_EQ(empleado(), 40);

    // A closed dataset is reopened even with the values it holds.
    qry.Close();
    lib.ReConsultar(qry, {Variant(2)});
    EXPECT_EQ(srv.peticiones, 3);
    EXPECT_TRUE(qry.Active());
}

TEST_F(ReConsultarTest, ForceFlagAndEmptyListReopenEveryTime) {
    lib.ReConsultar(qry, {Variant(1)}, false);
    lib.ReConsultar(qry, {Variant(1)}, false);
    EXPECT_EQ(srv.peticiones, 1);
    lib.ReConsultar(qry, {Variant(1)}, true);
    EXPECT_EQ(srv.peticiones, 2);

    // No values: reopened on every call with the parameters as they were.
    lib.ReConsultar(qry, {});
    lib.ReConsultar(qry, {});
    EXPECT_EQ(srv.peticiones, 4);
    EXPECT_EQ(qry.Params()[0].AsInteger(), 1);
    EXPECT_EQ(qry.RecordCount(), 3);
}

TEST_F(ReConsultarTest, NullValueKeepsTheParameterButAlwaysReopens) {
    lib.ReConsultar(qry, {Variant(2)});
    lib.ReConsultar(qry, {Variant::Null()});
    lib.ReConsultar(qry, {Variant()});
    EXPECT_EQ(srv.peticiones, 3);
    EXPECT_EQ(qry.Params()[0].AsInteger(), 2);
    EXPECT_EQ(empleado(), 40);
}

TEST_F(ReConsultarTest, InputParameterStillNullStopsBeforeTheServer) {
    // A null value for a parameter that never had one.
    EXPECT_EQ(mensaje([&] { lib.ReConsultar(qry, {Variant::Null()}); }),
              "No se ha asignado el parámetro 1 de la consulta QryNmContr");
    EXPECT_FALSE(qry.Active());

    // Parameter 2 of 3 never given: the position counts from 1; the others keep their new values.
    qry.SetCommandText("SELECT COD_EMPL FROM NM_CONTR WHERE COD_EMPR = :PSM_COD_EMPR"
                       " AND COD_EMPL >= :PIN_DESDE AND COD_EMPL <= :PIN_HASTA ORDER BY COD_EMPL");
    EXPECT_EQ(mensaje([&] {
                  lib.ReConsultar(qry, {Variant(1), Variant::Null(), Variant(25)});
              }),
              "No se ha asignado el parámetro 2 de la consulta QryNmContr");
    EXPECT_FALSE(qry.Active());
    EXPECT_EQ(qry.Params()[0].AsInteger(), 1);
    EXPECT_EQ(qry.Params()[2].AsInteger(), 25);
    EXPECT_EQ(srv.peticiones, 0);

    // Parameters that are not input parameters are not checked.
    qry.Params()[1].SetParamType(data::TParamType::Output);
    qry.Params()[1].SetValue(Variant(0));
    qry.Params()[1].Clear();
    lib.ReConsultar(qry, {Variant(1), Variant::Null(), Variant(25)});
    EXPECT_TRUE(qry.Active());
}

TEST_F(ReConsultarTest, EmptyResultStaysOpenAndEmpty) {
    lib.ReConsultar(qry, {Variant(3)});
    EXPECT_TRUE(qry.Active());
    EXPECT_TRUE(qry.IsEmpty());
    lib.ReConsultar(qry, {Variant(3)});
    EXPECT_EQ(srv.peticiones, 1);
}

TEST_F(ReConsultarTest, SmallIntegerParameterKeepsTheLow16Bits) {
    lib.ReConsultar(qry, {Variant(70000)});
    EXPECT_EQ(qry.Params()[0].Value().Type(), rtl::VarType::SmallInt);
    EXPECT_EQ(qry.Params()[0].AsInteger(), 4464);
    EXPECT_EQ(empleado(), 50);
    // The same value again is recognised as unchanged.
    lib.ReConsultar(qry, {Variant(70000)});
    EXPECT_EQ(srv.peticiones, 1);
}

TEST_F(ReConsultarTest, FailuresLeaveTheDatasetClosed) {
    lib.ReConsultar(qry, {Variant(1)});
    // A text that is no number, into a small-integer parameter.
    EXPECT_THROW(lib.ReConsultar(qry, {Variant("uno")}), rtl::EConvertError);
    EXPECT_FALSE(qry.Active());

    // A statement the database refuses: the server's error reaches the caller.
    qry.SetCommandText("SELECT * FROM NO_EXISTE WHERE COD_EMPR = :PSM_COD_EMPR");
    EXPECT_THROW(lib.ReConsultar(qry, {Variant(1)}), rtl::EDatabaseError);
    EXPECT_FALSE(qry.Active());

    // More values than parameters.
    EXPECT_NE(mensaje([&] { lib.ReConsultar(qry, {Variant(1), Variant(2)}); }), "");
}

// The query forms, on a connection of their own.
class ReConsultarQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        sql::ConnectionSettings memoria;
        memoria.driver = "SQLITE";
        memoria.database = ":memory:";
        base.Connect(memoria);
        base.ExecScript(kEsquema);
        qry.Connection = &base;
        qry.AfterOpen = [this](data::TDataSet&) { ++aperturas; };
    }
    sql::TConnection base{"BasePrueba"};
    YQuery qry{"QryTemporal"};
    TDtmGnLibre lib;
    int aperturas = 0;
};

TEST_F(ReConsultarQueryTest, QueryFormsReopenOnlyWhenNeeded) {
    qry.SQL().Add("SELECT COD_EMPL FROM NM_CONTR WHERE COD_EMPR = :PSM_COD_EMPR ORDER BY COD_EMPL");
    qry.ParamByName("PSM_COD_EMPR").SetDataType(TFieldType::SmallInt);
    lib.ReConsultar(qry, {Variant(1)});
    qry.Last();
    lib.ReConsultar(qry, {Variant(1)});
    EXPECT_EQ(aperturas, 1);
    EXPECT_EQ(qry.FieldByName("COD_EMPL").AsInteger(), 10);
    lib.ReConsultar(qry, {Variant(1)}, true);
    EXPECT_EQ(aperturas, 2);
    lib.ReConsultar(qry, {Variant(2)}, false);
    EXPECT_EQ(aperturas, 3);
    EXPECT_EQ(qry.FieldByName("COD_EMPL").AsInteger(), 40);
}

// How a value is assigned: by the parameter's data type, and by the value's own kind when the data type
// has no typed setter of its own.
struct Asignacion {
    const char* caso;
    TFieldType tipoParametro;
    Variant valor;
    TFieldType tipoFinal;
    Variant esperado;
};

TEST_F(ReConsultarQueryTest, AssignsByParameterTypeThenByValueKind) {
    const rtl::TDateTime conHora = rtl::EncodeDate(2024, 2, 29) + rtl::EncodeTime(13, 30, 0, 0);
    const Asignacion casos[] = {
        {"texto desde número", TFieldType::String, Variant(25), TFieldType::String, Variant("25")},
        {"entero corto desde texto", TFieldType::SmallInt, Variant("12"), TFieldType::SmallInt,
         Variant(int16_t{12})},
        {"entero desde real", TFieldType::Integer, Variant(7.0), TFieldType::Integer, Variant(7)},
        {"word como entero", TFieldType::Word, Variant(int16_t{9}), TFieldType::Integer, Variant(9)},
        {"real desde entero", TFieldType::Float, Variant(2), TFieldType::Float, Variant(2.0)},
        {"moneda como real", TFieldType::Currency, Variant(1.5), TFieldType::Float, Variant(1.5)},
        {"fecha sin hora", TFieldType::Date, Variant::FromDateTime(conHora), TFieldType::Date,
         Variant::FromDateTime(rtl::EncodeDate(2024, 2, 29))},
        {"fecha y hora", TFieldType::DateTime, Variant::FromDateTime(conHora), TFieldType::DateTime,
         Variant::FromDateTime(conHora)},
        {"desconocido, entero corto", TFieldType::Unknown, Variant(int16_t{3}), TFieldType::SmallInt,
         Variant(int16_t{3})},
        {"desconocido, entero", TFieldType::Unknown, Variant(70000), TFieldType::Integer, Variant(70000)},
        {"desconocido, real", TFieldType::Unknown, Variant(0.25), TFieldType::Float, Variant(0.25)},
        {"desconocido, fecha", TFieldType::Unknown, Variant::FromDateTime(conHora), TFieldType::DateTime,
         Variant::FromDateTime(conHora)},
        {"desconocido, texto", TFieldType::Unknown, Variant("N"), TFieldType::String, Variant("N")},
        {"BCD, entero", TFieldType::BCD, Variant(5), TFieldType::Integer, Variant(5)},
        {"lógico sin cambio", TFieldType::Unknown, Variant(true), TFieldType::Boolean, Variant(true)},
    };
    for (const Asignacion& c : casos) {
        SCOPED_TRACE(c.caso);
        qry.Close();
        qry.SQL().Clear();
        qry.SQL().Add("SELECT 1 AS X WHERE :P IS NOT NULL");
        qry.Params()[0].SetDataType(c.tipoParametro);
        lib.ReConsultar(qry, {c.valor});
        EXPECT_EQ(qry.Params()[0].DataType(), c.tipoFinal);
        EXPECT_EQ(qry.Params()[0].Value().Type(), c.esperado.Type());
        EXPECT_TRUE(qry.Params()[0].Value() == c.esperado);
        // A value assigned by one call is recognised as unchanged by the next.
        const int antes = aperturas;
        lib.ReConsultar(qry, {c.valor});
        EXPECT_EQ(aperturas, antes);
    }
}

TEST_F(ReConsultarQueryTest, SignedLargeIntegerIsAssignedAsTheVariantItself) {
    qry.SQL().Add("SELECT 1 AS X WHERE :P IS NOT NULL");
    lib.ReConsultar(qry, {Variant(static_cast<long long>(5000000000LL))});
    EXPECT_EQ(qry.Params()[0].Value().Type(), rtl::VarType::Int64);
    EXPECT_EQ(qry.Params()[0].AsLargeInt(), 5000000000LL);
}

} // namespace
