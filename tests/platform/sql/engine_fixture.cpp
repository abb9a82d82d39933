/*
 * Gives every engine test a freshly filled database and runs each one once on SQLite and once on
 * PostgreSQL. SetUp connects the fixture's conn, on PostgreSQL moves it into a schema of its own,
 * and loads the same script on both engines. The test body then works through conn, directly or
 * through the objects query() builds on it. TearDown runs even after a skipped SetUp, so it first
 * checks what there is to undo.
 */
#include "engine_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {
// Tests count on these exact rows: employees 101 to 103, three nm_preno rows for employee 101, one
// nm_bepro row with cod_prov 8, and an empty gn_dloge, whose first generated rmt_erro is therefore
// 1. Changing a row here can break expectations elsewhere. The {IF ...}{fi} marks hold each
// engine's own form of the auto-increment key, and the text reaches ExecScript with both still in
// it.
const char* kFixture = R"(
CREATE TABLE bi_emple (cod_empr SMALLINT NOT NULL, cod_empl FLOAT NOT NULL, nom_empl VARCHAR(40), ape_empl VARCHAR(40));
CREATE TABLE nm_contr (cod_empr SMALLINT NOT NULL, cod_empl FLOAT NOT NULL, nro_cont CHAR(12) NOT NULL,
  cod_carg CHAR(6), tip_sala CHAR(1), cod_tnom SMALLINT, cod_cenp SMALLINT, cod_ccos SMALLINT, rmt_nive INTEGER,
  cod_gpro SMALLINT, cod_arbo SMALLINT, ide_arbo CHAR(2), cod_niv1 INTEGER, cod_niv2 INTEGER, cod_niv3 INTEGER,
  cod_niv4 INTEGER, cod_niv5 INTEGER, cod_niv6 INTEGER, cod_niv7 INTEGER, fec_ingr TIMESTAMP, for_pago CHAR(1));
CREATE TABLE nm_conce (cod_empr SMALLINT NOT NULL, cod_conc SMALLINT NOT NULL, nom_conc CHAR(40), tip_conc CHAR(1),
  afe_dian CHAR(1), man_base CHAR(1));
CREATE TABLE nm_preno (cod_empr SMALLINT NOT NULL, cod_empl FLOAT NOT NULL, nro_cont CHAR(12) NOT NULL,
  cod_conc SMALLINT NOT NULL, cod_ccos SMALLINT, can_acum NUMERIC(15,2), val_acum NUMERIC(15,2), tip_nomi CHAR(1),
  act_usua VARCHAR(8), act_hora TIMESTAMP, act_esta CHAR(1), fec_acum TIMESTAMP NOT NULL, sec_conc INTEGER);
CREATE TABLE nm_propa (cod_empr SMALLINT NOT NULL, cod_empl FLOAT NOT NULL, nro_cont CHAR(12) NOT NULL,
  cod_prov SMALLINT NOT NULL, val_liqu NUMERIC(15,2), fec_liqu TIMESTAMP, ind_prov CHAR(1),
  act_usua VARCHAR(8), act_hora TIMESTAMP, act_esta CHAR(1));
CREATE TABLE nm_bepro (cod_empr SMALLINT NOT NULL, cod_prov SMALLINT NOT NULL, nom_prov VARCHAR(40));
CREATE TABLE gn_dloge (act_usua VARCHAR(8) NOT NULL, act_hora TIMESTAMP NOT NULL, act_esta CHAR(1) NOT NULL,
  cod_empr SMALLINT NOT NULL, rmt_logp INTEGER NOT NULL, cod_usua CHAR(8) NOT NULL, cod_prog CHAR(8) NOT NULL,
  fec_proc TIMESTAMP NOT NULL,
  rmt_erro {IF SQLITE}INTEGER PRIMARY KEY AUTOINCREMENT{fi}{IF PG}SERIAL PRIMARY KEY{fi},
  rmt_thrd INTEGER NOT NULL, txt_erro TEXT);

INSERT INTO bi_emple VALUES (1, 101, 'ANA', 'PEREZ'), (1, 102, 'LUIS', 'BORDERS'), (1, 103, 'JOSE', 'DIAZ');
INSERT INTO nm_contr (cod_empr, cod_empl, nro_cont, cod_carg, tip_sala, cod_tnom, cod_cenp, cod_ccos, rmt_nive,
  cod_gpro, cod_arbo, ide_arbo, cod_niv1, fec_ingr, for_pago) VALUES
  (1, 101, 'C1', 'CAR1', 'F', 1, 1, 10, 100, 1, 1, 'A1', 1, '2020-01-15 00:00:00', 'G'),
  (1, 102, 'C2', 'CAR2', 'F', 1, 1, 20, 100, 1, 1, 'A1', 1, '2021-06-01 00:00:00', 'C'),
  (1, 103, 'C3', 'CAR1', 'V', 1, 1, 10, 100, 1, 1, 'A1', 1, '2022-03-09 00:00:00', 'G');
INSERT INTO nm_conce VALUES (1, 1, 'SUELDO', 'I', 'S', 'N'), (1, 2, 'BONO', 'I', 'S', 'N'),
  (1, 50, 'DESCUENTO', 'E', 'N', 'N');
INSERT INTO nm_preno (cod_empr, cod_empl, nro_cont, cod_conc, cod_ccos, can_acum, val_acum, tip_nomi, act_usua,
  act_hora, act_esta, fec_acum, sec_conc) VALUES
  (1, 101, 'C1', 1, 10, 30, 1000, 'N', 'ADM', '2026-01-01 08:00:00', 'A', '2026-01-01 00:00:00', 1),
  (1, 101, 'C1', 50, 10, 1, 100.25, 'N', 'ADM', '2026-01-31 08:00:00', 'A', '2026-01-31 00:00:00', 2),
  (1, 102, 'C2', 1, 20, 30, 2000, 'N', 'ADM', '2026-01-15 08:00:00', 'A', '2026-01-15 00:00:00', 1),
  (1, 102, 'C2', 2, 20, 1, 300, 'P', 'ADM', '2026-02-01 08:00:00', 'A', '2026-02-01 00:00:00', 3),
  (1, 103, 'C3', 1, 10, 30, 1500, 'N', 'ADM', '2026-02-28 08:00:00', 'A', '2026-02-28 00:00:00', 1),
  (1, 103, 'C3', 1, 10, 30, 999, 'N', 'ADM', '2026-03-01 08:00:00', 'A', '2026-03-01 00:00:00', 1),
  (1, 101, 'C1', 1, 10, 28, 1100, 'N', 'ADM', '2026-02-10 08:00:00', 'A', '2026-02-10 00:00:00', 1);
INSERT INTO nm_propa VALUES
  (1, 101, 'C1', 7, 55.5, '2026-01-31 00:00:00', 'A', 'ADM', '2026-01-31 08:00:00', 'A'),
  (1, 102, 'C2', 7, 44, '2026-02-15 00:00:00', 'A', 'ADM', '2026-02-15 08:00:00', 'A'),
  (1, 103, 'C3', 8, 33, '2026-01-10 00:00:00', 'I', 'ADM', '2026-01-10 08:00:00', 'A'),
  (1, 101, 'C1', 8, 10, '2026-03-05 00:00:00', 'A', 'ADM', '2026-03-05 08:00:00', 'A');
INSERT INTO nm_bepro VALUES (1, 7, 'GRATIFICACION'), (1, 8, 'CTS');
)";

std::atomic<int> counter{0};
} // namespace

// GoogleTest appends this to the test name, so a parameter may hold only letters, digits and
// underscores and must be unique in the suite.
std::string engineName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

void EngineTest::SetUp() {
    if (isPg()) {
        const char* dsn = std::getenv("TOLVEX_PG_DSN");
        // The skip returns from SetUp before conn is connected, and the test body does not run.
        if (!dsn || !*dsn) GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        settings.driver = "PG";
        settings.database = dsn;
        conn.Connect(settings);
        // The process id separates test programs running at once and the counter separates tests
        // within one: process 4242 uses t4242_0, then t4242_1.
        schema = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        // A run that died before TearDown may have left a schema of this name, hence the drop
        // first. The search path belongs to this session alone: another connection opened with the
        // same settings does not find these tables by their bare names.
        conn.ExecScript("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema +
                        "; SET search_path TO " + schema);
    } else {
        settings.driver = "SQLITE";
        // Each in-memory database is private to its connection and vanishes when that closes, so
        // SQLite needs no clean-up in TearDown.
        settings.database = ":memory:";
        conn.Connect(settings);
    }
    conn.ExecScript(kFixture);
}

void EngineTest::TearDown() {
    if (!conn.Connected()) return;
    // A failed ASSERT can leave a transaction open. After an error inside one, PostgreSQL refuses
    // further statements until a rollback, so this must precede the drop.
    if (conn.InTransaction()) conn.Rollback();
    if (isPg() && !schema.empty()) {
        // A test that stops early may leave read-only mode on, and the drop is a write.
        conn.SetReadOnly(false);
        conn.ExecScript("DROP SCHEMA " + schema + " CASCADE");
    }
    conn.Disconnect();
}

std::unique_ptr<sql::TQuery> EngineTest::query(const std::string& sql, const std::string& name) {
    auto q = std::make_unique<sql::TQuery>(name);
    // The query only borrows the fixture's connection, so it must be destroyed before the fixture
    // is. It is returned unopened, which lets a test add fields or set CachedUpdates first.
    q->Connection = &conn;
    q->SetText(sql);
    return q;
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::Values("SQLITE", "PG"), engineName);
