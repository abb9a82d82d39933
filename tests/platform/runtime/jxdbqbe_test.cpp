// The selection control against a client dataset whose provider runs the statements on SQLite (and on
// PostgreSQL when TOLVEX_PG_DSN is set): the statement each selection sends, and the rows it selects.
#include "platform/runtime/jxdbqbe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <set>

#include "fake_app_server.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/ydatabase.h"
#include "platform/runtime/yprovider.h"
#include "platform/sql/sql_text.h"

namespace {

// Together with the process id this names a schema of its own for each PostgreSQL test, such as
// qbe4711_0 and then qbe4711_1, so runs that share a database do not collide.
std::atomic<int> counter{0};

// The names are picked to look like SQL: a quote, the word ORDER alone and inside BORDERS, and the
// text of a date parameter. Employee 101 exists in both companies, so a lost company condition
// shows up as an extra row. Employee 103 has no tip_nomi, for the null tests.
const char* kFixture = R"(
CREATE TABLE nm_preno (cod_empr SMALLINT NOT NULL, cod_empl INTEGER NOT NULL, cod_conc SMALLINT,
  val_acum NUMERIC(15,2), tip_nomi CHAR(1), fec_acum TIMESTAMP NOT NULL);
CREATE TABLE bi_emple (cod_empr SMALLINT NOT NULL, cod_empl INTEGER NOT NULL, nom_empl VARCHAR(40),
  ape_empl VARCHAR(40));
INSERT INTO bi_emple VALUES (1, 101, 'O''Brien', 'Pérez'), (1, 102, 'BORDERS', 'Gil'), (1, 103, 'ORDER', 'Paz'),
  (1, 104, ':FecInic1', 'Ruiz'), (2, 101, 'Ana', 'Otra empresa');
INSERT INTO nm_preno VALUES (1, 101, 1, 1000, 'N', '2026-01-10 00:00:00'), (1, 102, 50, 1500.75, 'P', '2026-01-31 00:00:00'),
  (1, 103, 1, 2000, NULL, '2026-02-15 00:00:00'), (1, 104, 7, 10, 'N', '2026-03-01 00:00:00'),
  (2, 101, 1, 999, 'N', '2026-01-10 00:00:00');
)";

// The program's way of writing statements: mixed case, one clause per line, date parameters.
const char* kBase = "select p.cod_empr, p.cod_empl, p.val_acum, p.tip_nomi, p.fec_acum\n"
                    "     , coalesce(p.cod_conc, 0) COD_CONC, b.nom_empl, b.ape_empl\n"
                    "from nm_preno p, bi_emple b\n"
                    "where b.cod_empr = p.cod_empr and b.cod_empl = p.cod_empl and\n"
                    "      (p.fec_acum >= :FecInic1 and p.fec_acum <= :FecFina1)\n";

// A selection travels the whole way here: qbe writes the statement into qry, qry sends it over
// conn to the fake server, which records it and passes it to the provider, and that runs it on db.
// Tests can therefore compare both the text sent and the rows that come back.
class QbeTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // These settings are global. The decimal comma matters for typed values: 1500,5 has to
        // reach the statement as 1500.5.
        savedSettings = rtl::FormatSettings();
        rtl::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        rtl::FormatSettings().DateSeparator = '/';
        rtl::FormatSettings().DecimalSeparator = ',';
        rtl::FormatSettings().ThousandSeparator = '.';

        db.SetDriverName(GetParam() == "PG" ? "pg" : "sqlite");
        if (GetParam() == "PG") {
            const char* dsn = std::getenv("TOLVEX_PG_DSN");
            // Leaving here keeps schema empty and db unconnected, so TearDown, which still runs
            // after a skip, only restores the settings.
            if (!dsn || !*dsn) GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
            db.Params.SetValues("Database", dsn);
            schema = "qbe" + std::to_string(getpid()) + "_" + std::to_string(counter++);
            // The schema has to exist before db connects, because the AfterConnect handler makes
            // it the search path. A separate connection creates it.
            sql::TConnection admin;
            admin.Connect(db.Settings());
            admin.ExecScript("CREATE SCHEMA " + schema);
        } else {
            db.Params.SetValues("Database", ":memory:");
        }
        // Set before SetConnected, so that the fixture tables are created inside the test's own
        // schema.
        db.AfterConnect = [this](sql::TConnection& c) {
            if (!schema.empty()) c.ExecSQL("SET search_path TO " + schema);
        };
        db.SetConnected(true);
        db.ExecScript(kFixture);
        provider.Connection = &db;

        // These must be identities that reg has registered, or the connection finds no factory for
        // them.
        conn.ServerGUID = FakeServerRegistration::kDcomGuid;
        conn.ServerName = FakeServerRegistration::kDcomName;
        qry.RemoteServer = &conn;
        qry.ProviderName = "DtsPNmRpren";
        qry.SetCommandText(kBase);

        qbe.SetDataset(&qry);
        qbe.Empresa = "1";
        qbe.FormatoFecha = "dd/mm/yyyy";
        qbe.ExcluirCampos().Add("APE_EMPL");
        // Notes the state of the dataset at each call and then binds the dates, which span the
        // whole of 2026 and so let every fixture row through.
        qbe.OnSetupParametros = [this](vcl::TObject* sender) {
            ASSERT_EQ(sender, &qbe);
            setupCalls.push_back({qry.Active(), qry.CommandText()});
            // Some tests use a statement without the date parameters, so there is nothing to bind.
            if (!qry.Params().FindParam("FecInic1")) return;
            qry.ParamByName("FecInic1").SetAsDateTime(rtl::EncodeDate(2026, 1, 1));
            qry.ParamByName("FecFina1").SetAsDateTime(rtl::EncodeDate(2026, 12, 31));
        };
        // Inicializar takes the command text set above as the base, so it has to come after
        // SetCommandText. The false condition then opens the dataset with its columns and no rows,
        // so each test starts with one request and one setup call already made.
        qbe.Inicializar(false);
        qbe.Vquery(" AND 1=0 ");
    }
    void TearDown() override {
        rtl::FormatSettings() = savedSettings;
        // db is closed before its schema is dropped from another connection. CASCADE takes the
        // fixture tables along.
        if (db.Connected()) db.Close();
        if (!schema.empty()) {
            sql::TConnection admin;
            admin.Connect(db.Settings());
            admin.ExecScript("DROP SCHEMA " + schema + " CASCADE");
        }
    }
    // The statement of the latest request in the first session. at(0) throws if no server has been
    // created yet.
    const std::string& sent() const { return reg.sessions.at(0)->requests.back().commandText; }
    // Returns the employees in the order of the dataset, so it can check an ordering too. It
    // leaves the dataset at its end.
    std::vector<int> employees() {
        std::vector<int> out;
        for (qry.First(); !qry.Eof(); qry.Next())
            out.push_back(qry.FieldByName("cod_empl").AsInteger());
        return out;
    }
    std::vector<int> select(const std::string& field, const std::string& op, const std::string& value) {
        qbe.QbeClear();
        qbe.QbeAddCondition(field, op, value);
        qbe.QbeRun();
        auto rows = employees();
        // Without ORDER BY the engine may return rows in any order, so they are sorted before they
        // are compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    rtl::TFormatSettings savedSettings;
    std::string schema;
    YDatabase db;
    YProvider provider{"DtsPNmRpren"};
    // The declaration order counts: the server factories keep a pointer to provider, and members
    // are destroyed in reverse, so qbe, qry and conn go before the registration, and that before
    // the provider and the database.
    FakeServerRegistration reg{&provider};
    YDCOMConnection conn{"DCOMCnction"};
    YClientDataSet qry{"QryNmRpren"};
    TJXDBQbe qbe{nullptr};
    std::vector<std::pair<bool, std::string>> setupCalls; // (dataset active, command text) at each call
};

TEST_P(QbeTest, VqueryOpensTheBaseForTheCompanyWithTheExtraCondition) {
    EXPECT_EQ(qbe.SentenciaBase(), kBase);
    // The base already has a WHERE, so the additions continue it with AND. The company column
    // takes the alias of the first table in FROM, p, and the extra condition comes last with its
    // own spaces kept.
    EXPECT_EQ(sent(), std::string(kBase) + " AND p.cod_empr = 1\n AND 1=0 \n");
    EXPECT_TRUE(qry.Active());
    EXPECT_EQ(qry.RecordCount(), 0);
    EXPECT_NE(qry.FindField("nom_empl"), nullptr); // the columns are there for the grid

    // The parameters were bound in the event, before the dataset opened.
    ASSERT_EQ(setupCalls.size(), 1u);
    EXPECT_FALSE(setupCalls[0].first);
    EXPECT_EQ(setupCalls[0].second, sent());

    // A selection without conditions: every row of the company in the dates, none of company 2.
    qbe.QbeRun();
    // The extra condition belonged to that one Vquery call; QbeRun does not repeat it.
    EXPECT_EQ(sent(), std::string(kBase) + " AND p.cod_empr = 1\n");
    EXPECT_EQ(qry.RecordCount(), 4);
    // The event runs at each opening, so the dates are bound afresh for every statement.
    EXPECT_EQ(setupCalls.size(), 2u);
}

TEST_P(QbeTest, InicializarTakesTheCurrentStatementAndForgetsTheSelection) {
    // Added only so that there is something for Inicializar to drop.
    qbe.QbeAddCondition("cod_empl", "=", "101");
    qbe.QbeAddOrder("cod_empl", false);
    std::string other = "select p.cod_empl, p.val_acum from nm_preno p where p.val_acum > 0\n";
    qry.SetCommandText(other);
    qbe.Inicializar(true);
    EXPECT_EQ(qbe.SentenciaBase(), other);
    EXPECT_TRUE(qbe.Administrador());
    EXPECT_TRUE(qbe.Condiciones().empty());
    EXPECT_TRUE(qbe.Ordenamientos().empty());
    qbe.Vquery("");
    EXPECT_EQ(sent(), other + " AND p.cod_empr = 1\n");
    // The new base has no date limits, but the four rows of company 1 all have a positive val_acum
    // and the row of company 2 is still kept out.
    EXPECT_EQ(employees().size(), 4u);
}

TEST_P(QbeTest, ConditionsAreTypedLiteralsAndSelectTheRightRows) {
    struct Case {
        std::string field, op, value, sql;
        std::vector<int> rows;
    };
    // The sql column is what each typed value turns into. A field name becomes the expression
    // behind it, so COD_CONC gives coalesce(p.cod_conc, 0), and the value becomes a literal of the
    // field's type. For 1500,5 that is 1500.5, which 1500.75 and 2000 exceed: employees 102 and
    // 103. Quotes are doubled, a parameter name inside a literal stays text, and IN takes commas
    // or semicolons.
    const std::vector<Case> cases = {
        {"cod_empl", "=", " 101 ", "p.cod_empl = 101", {101}},
        {"COD_EMPL", "<>", "101", "p.cod_empl <> 101", {102, 103, 104}},
        {"val_acum", ">", "1500,5", "p.val_acum > 1500.5", {102, 103}},
        {"val_acum", "<=", "10", "p.val_acum <= 10", {104}},
        {"nom_empl", "=", "O'Brien", "b.nom_empl = 'O''Brien'", {101}},
        {"nom_empl", "like", "%ORDER%", "b.nom_empl LIKE '%ORDER%'", {102, 103}},
        {"nom_empl", "=", "ORDER", "b.nom_empl = 'ORDER'", {103}},
        {"nom_empl", "=", "x' OR '1'='1", "b.nom_empl = 'x'' OR ''1''=''1'", {}},
        {"nom_empl", "=", ":FecInic1", "b.nom_empl = ':FecInic1'", {104}},
        {"cod_empl", "IN", "101, 103", "p.cod_empl IN (101, 103)", {101, 103}},
        {"tip_nomi", "IN", "'N';'P'", "p.tip_nomi IN ('N', 'P')", {101, 102, 104}},
        {"fec_acum",
         "BETWEEN",
         "10/01/2026 AND 31/01/2026",
         "p.fec_acum BETWEEN '2026-01-10 00:00:00' AND '2026-01-31 00:00:00'",
         {101, 102}},
        {"fec_acum", ">=", "15/02/2026", "p.fec_acum >= '2026-02-15 00:00:00'", {103, 104}},
        {"tip_nomi", "IS NULL", "", "p.tip_nomi IS NULL", {103}},
        {"tip_nomi", "is  not null", "", "p.tip_nomi IS NOT NULL", {101, 102, 104}},
        {"COD_CONC", "=", "50", "coalesce(p.cod_conc, 0) = 50", {102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + " " + c.op + " " + c.value);
        EXPECT_EQ(select(c.field, c.op, c.value), c.rows);
        // The whole text is compared, so a stray condition left from the previous case would fail
        // here.
        EXPECT_EQ(sent(), std::string(kBase) + " AND p.cod_empr = 1\n AND " + c.sql + "\n");
        // A literal never adds a parameter of its own.
        EXPECT_EQ(qry.ParamCount(), 2);
    }
}

TEST_P(QbeTest, OrderingIsTheLastLineAfterEveryCondition) {
    qbe.QbeAddCondition("nom_empl", "LIKE", "%ORDER%");
    qbe.QbeAddCondition("val_acum", ">", "0");
    qbe.QbeAddOrder("nom_empl", true);
    qbe.QbeAddOrder("cod_empl", false);
    qbe.QbeAddOrder("NOM_EMPL", false); // asked again: the direction changes, the place stays
    qbe.QbeRun();
    EXPECT_EQ(sent(), std::string(kBase) +
                          " AND p.cod_empr = 1\n AND b.nom_empl LIKE '%ORDER%'\n AND p.val_acum > 0\n"
                          "ORDER BY nom_empl, cod_empl\n");
    // The search has to pass over the word ORDER inside the LIKE literal and stop at the real
    // clause.
    EXPECT_EQ(sent().substr(sql::FindFinalOrderBy(sent())), "ORDER BY nom_empl, cod_empl\n");
    // Read without sorting, because the order is the point: BORDERS comes before ORDER, so 102
    // precedes 103.
    EXPECT_EQ(employees(), (std::vector<int>{102, 103}));

    qbe.QbeClear();
    qbe.QbeAddOrder("ape_empl", true); // an excluded field may still order
    qbe.QbeRun();
    // Descending by surname: Ruiz, Pérez, Paz, Gil.
    EXPECT_EQ(employees(), (std::vector<int>{104, 101, 103, 102}));
}

TEST_P(QbeTest, RefusesWhatDoesNotSuitTheField) {
    struct Case {
        std::string field, op, value, message;
    };
    // Each message is a fragment to look for in the full text. Fields go by their result name, so
    // p.cod_empl is refused although the statement contains it. 1e999 is too large for a double,
    // and the list " , " has no value left once its blanks are dropped. The last value is given a
    // length because the zero byte would otherwise end it.
    const std::vector<Case> cases = {
        {"ape_empl", "=", "Gil", "El campo \"ape_empl\" no está disponible en la selección"},
        {"nro_cont", "=", "1", "El campo \"nro_cont\" no está disponible en la selección"},
        {"p.cod_empl", "=", "1", "no está disponible"},
        {"cod_empl", "=", "12a", "\"12a\" no es un número entero válido para el campo cod_empl"},
        {"cod_empl", "=", "1 OR 1=1", "no es un número entero válido"},
        {"cod_empl", "=", "", "Falta el valor para el campo cod_empl"},
        {"val_acum", ">", "1e999", "no es un número válido"},
        {"fec_acum", "=", "31/02/2026", "\"31/02/2026\" no es una fecha válida para el campo fec_acum"},
        {"cod_empl", "LIKE", "1%", "El operador LIKE solo se aplica a campos de texto"},
        {"cod_empl", "; DROP TABLE nm_preno", "1", "Operador no válido"},
        {"cod_empl", "IN", " , ", "El operador IN necesita al menos un valor"},
        {"cod_empl", "IN", "1, x", "\"x\" no es un número entero válido"},
        {"cod_empl", "BETWEEN", "5", "El operador BETWEEN necesita dos valores"},
        {"tip_nomi", "IS NULL", "N", "El operador IS NULL no lleva valor"},
        {"nom_empl", "=", std::string("a\0b", 3), "contiene caracteres no válidos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + " " + c.op + " " + c.value);
        try {
            qbe.QbeAddCondition(c.field, c.op, c.value);
            // Reached only when the condition was accepted. It marks the test as failed and the
            // loop goes on with the next case.
            ADD_FAILURE() << "se aceptó";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
    // A refused condition leaves nothing behind, so a later run is not affected by it.
    EXPECT_TRUE(qbe.Condiciones().empty());
    EXPECT_THROW(qbe.QbeAddOrder("cod_empl; DROP", false), rtl::Exception);
    EXPECT_THROW(qbe.QbeAddOrder("nro_cont", false), rtl::Exception);
}

TEST_P(QbeTest, TheCompanyMustBeANumber) {
    // Assigning Empresa checks nothing; the value is verified when the statement is built, so the
    // exception comes from QbeRun.
    for (const char* bad : {"", "1 OR 1=1", "x"}) {
        qbe.Empresa = bad;
        EXPECT_THROW(qbe.QbeRun(), rtl::Exception) << bad;
    }
    qbe.Empresa = "2";
    qbe.QbeRun();
    EXPECT_EQ(employees(), (std::vector<int>{101}));
    // The walk in employees() ends on the last record, here the only one, so its fields can still
    // be read.
    EXPECT_EQ(qry.FieldByName("nom_empl").AsString(), "Ana");
}

TEST_P(QbeTest, DatesFollowTheControlsFormatAndUpperCaseMode) {
    // The control's own format decides how typed dates are read, not the global dd/mm/yyyy. The
    // literal in the statement has the same year-first form either way.
    qbe.FormatoFecha = "yyyy/mm/dd";
    qbe.Mayusculas = true;
    qbe.QbeAddCondition("fec_acum", "<", "2026/01/31");
    EXPECT_EQ(qbe.Condiciones().back().Sql, "P.FEC_ACUM < '2026-01-31 00:00:00'");
    // Names go to capitals; a quoted value keeps its letters.
    qbe.QbeAddCondition("nom_empl", "=", "'O''Brien'");
    EXPECT_EQ(qbe.Condiciones().back().Sql, "B.NOM_EMPL = 'O''Brien'");
    qbe.QbeAddOrder("cod_empl", true);
    qbe.QbeRun();
    // Only the parts that the control adds are put in capitals; the base goes out as it was
    // written.
    EXPECT_EQ(sent(), std::string(kBase) + " AND P.COD_EMPR = 1\n AND P.FEC_ACUM < '2026-01-31 00:00:00'\n"
                                           " AND B.NOM_EMPL = 'O''Brien'\nORDER BY COD_EMPL DESC\n");
    // Employee 102 is dated exactly 31 January at midnight, so the strict comparison leaves only
    // 101.
    EXPECT_EQ(employees(), (std::vector<int>{101}));
    EXPECT_THROW(qbe.QbeAddCondition("fec_acum", "=", "31/01/2026"), rtl::EConvertError);
}

TEST_P(QbeTest, AClickShowsTheDialogThatTheHostAnswers) {
    int clicks = 0;
    qbe.OnClick = [&](vcl::TObject*) { ++clicks; };
    qbe.Click(); // nobody answers: only recorded
    EXPECT_EQ(qbe.DialogosMostrados(), 1);
    EXPECT_EQ(clicks, 1);
    // Still the empty result of SetUp, since no selection was run.
    EXPECT_EQ(qry.RecordCount(), 0);

    // The driver is shared by all the controls, so the previous one is kept and put back at the
    // end; otherwise this one would answer clicks in later tests.
    auto previous = runtime::SetQbeDialogDriver([](TJXDBQbe& q) {
        q.QbeAddCondition("cod_empl", "IN", "101;102");
        return true;
    });
    // The driver only adds the condition. Returning true is what makes the control run the
    // selection.
    qbe.Click();
    EXPECT_EQ(employees(), (std::vector<int>{101, 102}));

    runtime::SetQbeDialogDriver([](TJXDBQbe& q) {
        q.QbeClear();
        return false; // cancelled: nothing opens
    });
    qbe.Click();
    // The two rows of the previous selection are still there, although the driver had cleared the
    // conditions. The cancelled dialog counts as shown.
    EXPECT_EQ(qry.RecordCount(), 2);
    EXPECT_EQ(qbe.DialogosMostrados(), 3);
    runtime::SetQbeDialogDriver(std::move(previous));
}

// Each test above runs once per engine, and the PG runs are skipped when no server is configured.
INSTANTIATE_TEST_SUITE_P(Engines, QbeTest, ::testing::Values("SQLITE", "PG"));

TEST(QbeStatement, FindsTheColumnsAndTheFirstTableOfOtherStatements) {
    // This dataset has no server. The tests from here on only build text and never open it.
    YClientDataSet ds;
    TJXDBQbe qbe{nullptr};
    qbe.SetDataset(&ds);
    qbe.Empresa = "7";
    // No WHERE, a table without alias, an AS alias, a final ORDER BY that a user ordering replaces.
    ds.SetCommandText(
        "SELECT NM_CONCE.COD_CONC, NOM_CONC AS NOMBRE, max(val_conc) VALOR FROM NM_CONCE ORDER BY 1");
    qbe.Inicializar(false);
    // A column goes by its alias, with or without AS, and otherwise by its bare name without the
    // table.
    EXPECT_EQ(qbe.CamposOfrecidos(), (std::vector<std::string>{"COD_CONC", "NOMBRE", "VALOR"}));
    qbe.QbeAddCondition("nombre", "=", "Sueldo");
    // The final ORDER BY is taken off, the conditions are added and the clause is put back last.
    // As the base has no WHERE, the company condition opens one, and without an alias the table
    // name qualifies the column.
    EXPECT_EQ(qbe.SentenciaSeleccion(),
              "SELECT NM_CONCE.COD_CONC, NOM_CONC AS NOMBRE, max(val_conc) VALOR FROM NM_CONCE\n"
              "WHERE NM_CONCE.cod_empr = 7\n AND NOM_CONC = 'Sueldo'\nORDER BY 1\n");
    qbe.QbeAddOrder("VALOR", true);
    EXPECT_EQ(qbe.SentenciaSeleccion(),
              "SELECT NM_CONCE.COD_CONC, NOM_CONC AS NOMBRE, max(val_conc) VALOR FROM NM_CONCE\n"
              "WHERE NM_CONCE.cod_empr = 7\n AND NOM_CONC = 'Sueldo'\nORDER BY VALOR DESC\n");

    TJXDBQbe empty{nullptr};
    // A dataset is needed before Inicializar, and Inicializar before the first condition; out of
    // that order both throw.
    EXPECT_THROW(empty.Inicializar(false), rtl::Exception);
    empty.SetDataset(&ds);
    EXPECT_THROW(empty.QbeAddCondition("COD_CONC", "=", "1"), rtl::Exception); // not initialised
}

TEST(QbeStatement, UpperCaseModeLeavesTheLiteralsOfAColumnExpression) {
    YClientDataSet ds;
    TJXDBQbe qbe{nullptr};
    qbe.SetDataset(&ds);
    qbe.Empresa = "7";
    qbe.Mayusculas = true;
    ds.SetCommandText("SELECT cod_conc, coalesce(nom_conc, 'Sin nombre') NOMBRE FROM nm_conce");
    qbe.Inicializar(false);
    qbe.QbeAddCondition("nombre", "=", "'Sin nombre'");
    // Capitals apply to the column expression outside its quotes. Changing the inner literal would
    // make the condition compare with a different text, and rows without a name would no longer
    // match.
    EXPECT_EQ(qbe.Condiciones().back().Sql, "COALESCE(NOM_CONC, 'Sin nombre') = 'Sin nombre'");
}

} // namespace
