// The report data module in the opened program on the demo database: the lookups, the per-employee
// sums statement, the employee list's calculated fields and the per-bank totals table.
#include "tests/selection/programa_fixture.h"

#include "platform/rtl/exceptions.h"

using namespace programa_test;
using rtl::Variant;

namespace {

// Registration happens during static initialization, before the tests run. GoogleTest takes
// ownership of the object, so it must not be deleted here; the variable exists just to trigger the
// call.
[[maybe_unused]] ::testing::Environment* const dropDemoDbs =
    ::testing::AddGlobalTestEnvironment(new DropDemoDbs);

// Returns the message of an rtl::Exception thrown by f, or an empty string when f returns
// normally. Exceptions of other types pass through and fail the test.
std::string mensaje(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return {};
}

} // namespace

// Valid codes run from 1 to 36000 inclusive; the test writes to both ends and then tries the
// neighbours 0 and 36001.
TEST(TotalesEntidad, CodesOutsideTheTableAreRefused) {
    TRcEntidades t;
    t[1].Total = 5;
    t[36000].NroEmpleados = 2;
    EXPECT_THROW(t[0], rtl::ERangeError);
    EXPECT_THROW(t[36001], rtl::ERangeError);
    // The argument is larger than the highest code, yet the call must complete and put both ends,
    // 5 and 2 before, back to 0.
    t.Reiniciar(40000);
    EXPECT_EQ(t[1].Total, 0);
    EXPECT_EQ(t[36000].NroEmpleados, 0);
}

TEST_P(Programa, BuscarBindsByPositionAndCountsTheValues) {
    // The statement has two placeholders, :A and :B, but gets one value.
    EXPECT_EQ(mensaje([&] {
                  dm().Buscar("SELECT COD_EMPL FROM BI_EMPLE WHERE COD_EMPR = :A AND COD_EMPL > :B",
                              {Variant(1)});
              }),
              "El número de parametros es diferente al número de valores");
    // The count is checked before anything is opened, so a refused call leaves the scratch dataset
    // closed.
    EXPECT_FALSE(dm().QryTemporal.Active());

    // Several rows: the first one's first column, and the scratch dataset stands on it.
    const Variant primero =
        dm().Buscar("SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE COD_EMPR = :E ORDER BY COD_EMPL",
                    {Variant(int16_t{1})});
    // The statement orders by COD_EMPL, so its first row must hold the minimum. Comparing as
    // doubles keeps the check independent of the integer width that the two queries return.
    EXPECT_EQ(primero.AsDouble(), valor("SELECT MIN(COD_EMPL) FROM BI_EMPLE WHERE COD_EMPR = 1").AsDouble());
    EXPECT_EQ(dm().QryTemporal.RecNo(), 1);
    EXPECT_FALSE(dm().QryTemporal.FieldByName("NOM_EMPL").IsNull());
    // A date is bound as a date-time; no row gives null.
    EXPECT_TRUE(dm().Buscar("SELECT COD_EMPL FROM NM_PRENO WHERE COD_EMPR = 1 AND FEC_ACUM < :F",
                            {Variant::FromDateTime(rtl::EncodeDate(2000, 1, 1))})
                    .IsNull());
    // The same statement with a later date finds a row, which shows that the null above comes from
    // the bound date and not from a statement that never matches.
    EXPECT_FALSE(dm().Buscar("SELECT COD_EMPL FROM NM_PRENO WHERE COD_EMPR = 1 AND FEC_ACUM >= :F",
                             {Variant::FromDateTime(rtl::EncodeDate(2024, 3, 1))})
                     .IsNull());
}

// BuscarDato composes its statement in QryTemporal and leaves the text there, which lets the test
// check both the value found and the SQL behind it.
TEST_P(Programa, BuscarDatoStaysWithinTheCurrentCompany) {
    const Variant ccos = valor("SELECT MIN(COD_CCOS) FROM GN_CCOST WHERE COD_EMPR = 1");
    const Variant nombre =
        dm().BuscarDato("NOM_CCOS", "GN_CCOST", {"COD_CCOS"}, {Variant(int16_t(ccos.AsInteger()))});
    EXPECT_EQ(rtl::Trim(nombre.AsString()),
              rtl::Trim(valor("SELECT NOM_CCOS FROM GN_CCOST WHERE COD_EMPR = 1 AND COD_CCOS = :C",
                              {{"C", Variant(int16_t(ccos.AsInteger()))}})
                            .AsString()));
    // The parameter takes the name of its field, while the company is written into the text as a
    // literal. Every condition ends in AND, so the closing 1 = 1 is needed to make the statement
    // valid.
    const rtl::TStringList& lineas = dm().QryTemporal.SQL();
    ASSERT_EQ(lineas.Count(), 4);
    EXPECT_EQ(lineas[0], "SELECT NOM_CCOS FROM GN_CCOST WHERE ");
    EXPECT_EQ(lineas[1], "COD_CCOS = :COD_CCOS AND ");
    EXPECT_EQ(lineas[2], " COD_EMPR = 1 AND ");
    EXPECT_EQ(lineas[3], " 1 = 1 ");

    // A key naming the company adds no condition of its own; a blank value finds nothing. (The
    // server keeps every read to the session's company, so company 2 is chosen first.)
    elegirEmpresa("2");
    // The key is given in lower case and must still be recognized as the company field. Were the
    // current company's condition added as well, a key for another company could never match.
    EXPECT_EQ(dm().BuscarDato("count(*)", "gn_ccost", {"cod_empr"}, {Variant(2)}).AsInteger(),
              valor("SELECT COUNT(*) FROM GN_CCOST WHERE COD_EMPR = 2").AsInteger());
    EXPECT_TRUE(dm().BuscarDato("NOM_EMPL", "BI_EMPLE", {"NOM_EMPL"}, {Variant("  ")}).IsNull());
    // For a blank value the last line becomes 1 = 0 instead of 1 = 1, so the statement stays valid
    // but returns no row.
    EXPECT_EQ(dm().QryTemporal.SQL()[dm().QryTemporal.SQL().Count() - 1], " 1 = 0 ");
    EXPECT_EQ(mensaje([&] {
                  dm().BuscarDato("X", "T", {"A", "B"}, {Variant(1)});
              }),
              "El número de campos es diferente al número de valores");
}

TEST_P(Programa, EmployeeSumsStatementOpensOnEitherOrigin) {
    // The first contract of company 2 supplies the employee and contract number for both the
    // tested statement and the control sum.
    const data::DataPacket contrato =
        consulta("SELECT COD_EMPL, NRO_CONT FROM NM_CONTR WHERE COD_EMPR = 2 ORDER BY "
                 "COD_EMPL");
    // Control query: the same tables and conditions without grouping, giving in one figure what
    // the tested statement splits by concept.
    const std::string sumaIngresos =
        "SELECT SUM(A.VAL_ACUM) FROM NM_ACUMU A JOIN NM_CONCE B ON B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = "
        "A.COD_CONC WHERE A.COD_EMPR = 2 AND A.COD_EMPL = :E AND A.NRO_CONT = :C AND B.TIP_CONC = 'I' AND "
        "A.FEC_ACUM BETWEEN :D1 AND :D2";
    const std::vector<std::pair<std::string, Variant>> clave = {
        {"E", contrato.rows[0][0]},
        {"C", contrato.rows[0][1]},
        {"D1", Variant::FromDateTime(rtl::EncodeDate(2023, 1, 1))},
        {"D2", Variant::FromDateTime(rtl::EncodeDate(2023, 12, 31))}};
    elegirEmpresa("2"); // the server reads the session's company only
    // Index 1 makes the statement read NM_ACUMU; index 0, used further down, makes it read
    // NM_PRENO.
    form().CmbBoxTabla->SetItemIndex(1);
    dm().SentenciaQryEmplAcum(form().SeleccionReporte());
    YClientDataSet& q = dm().QryEmplAcum;
    // SentenciaQryEmplAcum sets the text and leaves the dataset closed, so the parameters have to
    // be filled before Open.
    EXPECT_FALSE(q.Active());
    EXPECT_NE(q.CommandText().find("FROM NM_ACUMU A, NM_CONCE B"), std::string::npos);
    q.ParamByName("COD_EMPR").SetAsSmallInt(2);
    q.ParamByName("COD_EMPL").SetValue(contrato.rows[0][0]);
    q.ParamByName("NRO_CONT").SetAsString(contrato.rows[0][1].AsString());
    q.ParamByName("FEC_INIC").SetAsDateTime(rtl::EncodeDate(2023, 1, 1));
    q.ParamByName("FEC_FINA").SetAsDateTime(rtl::EncodeDate(2023, 12, 31));
    q.ParamByName("TIP_CONC").SetAsString("I");
    q.Open();
    // The statement returns a row per concept, so the rows are added up before comparing with the
    // control sum.
    double suma = 0;
    for (q.First(); !q.Eof(); q.Next())
        suma += q.FieldByName("VAL_ACUM").AsFloat();
    // Without this check an empty result would pass whenever the control sum is also zero.
    EXPECT_GT(q.RecordCount(), 0);
    EXPECT_NEAR(suma, valor(sumaIngresos, clave).AsDouble(), 0.01);

    // For the other origin just the rebuilt text is checked; the dataset is not opened again with
    // it.
    form().CmbBoxTabla->SetItemIndex(0);
    dm().SentenciaQryEmplAcum(form().SeleccionReporte());
    EXPECT_NE(q.CommandText().find("FROM NM_PRENO A, NM_CONCE B"), std::string::npos);
}

TEST_P(Programa, EmployeeListCalculatedFieldsComeFromTheLookups) {
    // The dates are set before the dataset opens because the salary lookup depends on the end
    // date: the control query below uses the same 31/12/2024 as its limit.
    form().EdtFecIni1->SetText("01/01/2024");
    form().EdtFecFin1->SetText("31/12/2024");
    YClientDataSet& q = dm().QryAcumEmpls;
    q.Close();
    // The calculated fields draw on these columns: the employee code leads to the names, the
    // contract number to the salary and COD_CCOS to the cost centre name.
    q.SetCommandText(
        "SELECT COD_EMPL, NRO_CONT, COD_CCOS, FEC_INGR, FOR_PAGO FROM NM_CONTR WHERE COD_EMPR = 1 "
        "ORDER BY COD_EMPL");
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    // After Open the dataset stands on its first record, and all the checks below refer to that
    // employee.
    const Variant empleado = q.FieldByName("COD_EMPL").Value();
    const data::DataPacket nombres =
        consulta("SELECT NOM_EMPL, APE_EMPL, COD_INTE FROM BI_EMPLE WHERE COD_EMPR = 1 AND COD_EMPL = :E",
                 {{"E", empleado}});
    const std::string nom = rtl::Trim(nombres.rows[0][0].AsString()),
                      ape = rtl::Trim(nombres.rows[0][1].AsString());
    EXPECT_EQ(q.FieldByName("DtfNomEmpl").AsString(), nom);
    // Surname first, then given name, joined by one blank after both are trimmed.
    EXPECT_EQ(q.FieldByName("DtfApeNomb").AsString(), ape + " " + nom);
    EXPECT_EQ(q.FieldByName("DtfCodInte").AsString(), rtl::Trim(rtl::VarToStr(nombres.rows[0][2])));
    // Salaries dated up to the end date, newest first, so row 0 is the one in force on that day.
    const data::DataPacket sueldo = consulta("SELECT SUE_BASI FROM NM_HSUEL WHERE COD_EMPR = 1 AND COD_EMPL "
                                             "= :E AND NRO_CONT = :C AND FEC_NOVE <= :F "
                                             "ORDER BY FEC_NOVE DESC",
                                             {{"E", empleado},
                                              {"C", q.FieldByName("NRO_CONT").Value()},
                                              {"F", Variant::FromDateTime(rtl::EncodeDate(2024, 12, 31))}});
    // An employee without a salary record by that date must show 0, not null.
    EXPECT_NEAR(q.FieldByName("DtfSueBasi").AsFloat(),
                sueldo.rows.empty() ? 0.0 : sueldo.rows[0][0].AsDouble(), 0.001);
    EXPECT_EQ(rtl::Trim(q.FieldByName("DtfNomCcos").AsString()),
              rtl::Trim(valor("SELECT NOM_CCOS FROM GN_CCOST WHERE COD_EMPR = 1 AND COD_CCOS = :C",
                              {{"C", q.FieldByName("COD_CCOS").Value()}})
                            .AsString()));
    // Neither severance nor bonus chosen: the variable base stays null.
    EXPECT_TRUE(q.FieldByName("DtfBasVari").IsNull());
}

// Every TEST_P above runs once per engine, with the name passed as the fixture's parameter.
// TotalesEntidad is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Motores, Programa, ::testing::Values("SQLITE", "PG"));
