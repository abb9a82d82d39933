// The comparative report end to end on each engine: `tolvex init` creates the demo database, `tolvex
// run` performs the demo's scripted session and hands over the PDF, and the numbers read back from
// the PDF with pdftotext (sums, variations and percentages) equal those computed by direct queries of
// the same database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/data/params.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/yprovider.h"
#include "platform/sql/connection.h"
#include "server/settings.h"
#include "tests/server/pg_schema.h"

namespace fs = std::filesystem;

namespace {

// Returns the whole file as text. A file that cannot be opened gives an empty string, so a failed
// assertion that prints a missing log shows nothing instead of raising a second error.
std::string leer(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Turns the wait status of std::system into the command's exit code. A command ended by a signal,
// or a shell that could not be started, gives -1, which fails every comparison with 0 below.
int ejecutar(const std::string& cmd) {
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Quotes a string as one shell word, since paths and the DSN may hold blanks. A quote inside
// closes the word, is escaped and opens it again: it's becomes 'it'\''s'.
std::string comillas(const std::string& s) {
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// "$81,483,429" or "-$845,250" as a number.
double importe(std::string t) {
    // The minus stands before the currency sign, so it is looked for in the whole text and the
    // digits are gathered apart: "-$845,250" gives "845250" and then -845250.
    const bool negativo = t.find('-') != std::string::npos;
    std::string digitos;
    for (char c : t)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') digitos += c;
    return (negativo ? -1 : 1) * std::stod(digitos);
}

// Splits at any run of blanks, so the width of the gaps between the PDF's columns does not matter
// and fields are read by word position.
std::vector<std::string> palabras(const std::string& linea) {
    std::istringstream in(linea);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// Each instance works in a directory of its own, and on PostgreSQL in a schema of its own, so
// nothing is shared between the two engines.
class SesionComparativo : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN"))
            GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        if (ejecutar("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext no está instalado";
        const char* bin = std::getenv("TOLVEX_BIN_DIR");
        // Without TOLVEX_BIN_DIR the program is expected beside the test executable, found through
        // the /proc link.
        binDir = bin && *bin ? bin : fs::read_symlink("/proc/self/exe").parent_path().string();
        const char* src = std::getenv("TOLVEX_SOURCE_DIR");
        // The fallback counts two levels up from the working directory, so it holds only when the
        // test is started from a directory at that depth.
        sourceDir = src && *src ? src : fs::current_path().string() + "/../..";
        // The process id and the engine keep simultaneous runs apart. The directory is emptied
        // first because a process id can come round again.
        dir = fs::temp_directory_path() / ("qelvan-sesion-" + std::to_string(getpid()) + "-" + GetParam());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    // Runs after a skip as well, when the schema name and the directory are still empty. The
    // error_code form keeps a failed removal from throwing here.
    void TearDown() override {
        if (!pgSchema.empty()) server_test::DropPgSchema(pgSchema);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Prefix for both commands: init and run must share one home, where the server.json read
    // further down is kept. It ends in a blank so that more variables can follow.
    std::string entorno() const { return "env TOLVEX_HOME=" + comillas((dir / "home").string()) + " "; }

    std::string binDir, sourceDir, pgSchema;
    fs::path dir;
};

TEST_P(SesionComparativo, PdfNumbersEqualDirectSums) {
    std::string init =
        entorno() + "TOLVEX_PASSWORD=demo " + comillas(binDir + "/tolvex") + " init --until 2024-12 ";
    if (GetParam() == "PG") {
        // The name is stored before the schema is made, so TearDown drops it even when a later
        // step fails.
        pgSchema = "qses_" + std::to_string(getpid());
        init += "--engine pg --dsn " + comillas(server_test::FreshPgSchema(pgSchema));
    } else {
        init += "--engine sqlite --db " + comillas((dir / "demo.db").string());
    }
    ASSERT_EQ(ejecutar(init + " >" + comillas((dir / "init.txt").string()) + " 2>&1"), 0)
        << leer(dir / "init.txt");

    // The demo session, then the shown preview exported in the three formats.
    const fs::path guion = dir / "comparativo.tolvex";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the program reads it.
    std::ofstream(guion) << leer(sourceDir + "/demo/comparativo.tolvex")
                         << "export pdf\nexport rtf\nexport bmp\n";
    // Input comes from /dev/null, so the run meets the end of input instead of waiting at a
    // terminal.
    const std::string run =
        entorno() + "TOLVEX_PASSWORD=demo " + comillas(binDir + "/tolvex") +
        " run --user ADMIN --permissions 2ASSSSS --login1 demo --protocol LOCAL --script " +
        comillas(guion.string()) + " --out " + comillas((dir / "out").string()) + " >" +
        comillas((dir / "run.txt").string()) + " 2>&1 </dev/null";
    ASSERT_EQ(ejecutar(run), 0) << leer(dir / "run.txt");
    std::smatch m;
    const std::string salida = leer(dir / "run.txt");
    ASSERT_TRUE(std::regex_search(salida, m, std::regex("wrote: (\\S+\\.pdf)"))) << salida;
    const fs::path pdf = m[1].str();
    for (const char* ext : {"pdf", "rtf", "bmp"})
        EXPECT_TRUE(fs::exists(dir / "out" / (std::string("frxRptQelvan-export.") + ext))) << salida;
    // With start position 0, rfind can match only at the beginning, so this tests that the file
    // opens with the RTF signature.
    EXPECT_EQ(leer(dir / "out" / "frxRptQelvan-export.rtf").rfind("{\\rtf", 0), 0u);
    // The -layout option keeps the cells of a printed row on one text line, which the word
    // positions below rely on.
    ASSERT_EQ(
        ejecutar("pdftotext -layout " + comillas(pdf.string()) + " " + comillas((dir / "pdf.txt").string())),
        0);
    const std::string texto = leer(dir / "pdf.txt");

    // The report's lines.
    std::vector<std::string> total, empleados;
    // Stays -1 when the line is not found, a value that no row count can equal.
    int registros = -1;
    std::istringstream lineas(texto);
    for (std::string l; std::getline(lineas, l);) {
        const auto w = palabras(l);
        // Nine words are the caption and eight figures: quantity and value of interval 1 (1, 2),
        // of interval 2 (3, 4), the value's variation (6) and the two percentages (7, 8). A later
        // match replaces an earlier one.
        if (w.size() == 9 && w[0] == "Total") total = w;
        // The caption takes words 0 to 2; then come the counts of both intervals, their difference
        // and the percentage.
        if (l.find("Total Empleados Liquidados") != std::string::npos) empleados = w;
        if (l.find("Número de Registros de Detalle:") != std::string::npos) registros = std::stoi(w.back());
    }
    ASSERT_EQ(total.size(), 9u) << texto;
    ASSERT_EQ(empleados.size(), 7u) << texto;

    // The same sums straight from the database: company 2, accumulated values, November and December.
    sql::TConnection directa;
    directa.Connect(server::DatabaseConnectionSettings(
        server::ReadServerSettings((dir / "home" / "server.json").string())));
    // Inner joins: an accumulated row counts only when its contract, concept and employee exist in
    // the same company.
    const std::string desde =
        " FROM NM_ACUMU P, NM_CONTR C, NM_CONCE A, BI_EMPLE B"
        " WHERE P.COD_EMPL = C.COD_EMPL AND P.NRO_CONT = C.NRO_CONT AND P.COD_EMPR = C.COD_EMPR"
        " AND B.COD_EMPR = C.COD_EMPR AND B.COD_EMPL = C.COD_EMPL"
        " AND A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND P.COD_EMPR = 2";
    auto consulta = [&](const std::string& sql, rtl::TDateTime ini, rtl::TDateTime fin) {
        data::TParams p;
        p.ParseSQL(sql);
        p.SetParamValue("I", rtl::Variant::FromDateTime(ini));
        p.SetParamValue("F", rtl::Variant::FromDateTime(fin));
        const data::DataPacket r = runtime::QueryReadOnly(directa, sql, p);
        return r.rows.at(0).at(0).IsEmptyOrNull() ? 0.0 : r.rows[0][0].AsDouble();
    };
    const rtl::TDateTime ini1 = rtl::EncodeDate(2024, 11, 1), fin1 = rtl::EncodeDate(2024, 11, 30);
    const rtl::TDateTime ini2 = rtl::EncodeDate(2024, 12, 1), fin2 = rtl::EncodeDate(2024, 12, 31);
    const std::string signo = "CASE WHEN A.TIP_CONC = 'I' THEN 1 ELSE -1 END";
    const std::string enIntervalo = " AND P.FEC_ACUM >= :I AND P.FEC_ACUM <= :F";
    auto suma = [&](const std::string& col, rtl::TDateTime i, rtl::TDateTime f) {
        return consulta("SELECT SUM(" + signo + " * P." + col + ")" + desde + enIntervalo, i, f);
    };
    const double can1 = suma("CAN_ACUM", ini1, fin1), can2 = suma("CAN_ACUM", ini2, fin2);
    const double val1 = suma("VAL_ACUM", ini1, fin1), val2 = suma("VAL_ACUM", ini2, fin2);
    // A zero here would send the percentage into its special cases and let an empty interval pass
    // unnoticed.
    ASSERT_NE(val1, 0);
    // The expected quantity is rounded to two decimals like the printed one: 12.346 becomes
    // 1234.6, then 1235, then 12.35.
    EXPECT_DOUBLE_EQ(std::stod(total[1]), std::round(can1 * 100) / 100);
    EXPECT_DOUBLE_EQ(importe(total[2]), std::round(val1));
    EXPECT_DOUBLE_EQ(std::stod(total[3]), std::round(can2 * 100) / 100);
    EXPECT_DOUBLE_EQ(importe(total[4]), std::round(val2));
    // The variation is rounded after subtracting, not taken from the rounded totals: 10.4 and 20.6
    // give 10, whereas 10 and 21 would give 11.
    EXPECT_DOUBLE_EQ(importe(total[6]), std::round(val2 - val1));
    // The percentage columns: the variation over interval 1 in percent, one decimal.
    auto porcentaje = [](double a, double b) {
        // Nothing can be divided by a zero start, so the sign of the end decides: 0 to 0 is 0, 0
        // to 5 is 100, 0 to -5 is -100.
        if (a == 0) return b == 0 ? 0.0 : (b > 0 ? 100.0 : -100.0);
        // A negative amount that goes to zero counts as a rise of 100, where the formula below
        // would give -100.
        if (a < 0 && b == 0) return 100.0;
        // The divisor keeps its sign: 200 to 150 gives -25, and so does -200 to -150.
        return (b - a) * 100 / a;
    };
    // The commas go because stod would stop at the first one; it then stops by itself at the
    // percent sign: "1,234.5%" gives 1234.5.
    auto impresoPorcentaje = [](std::string t) {
        EXPECT_EQ(t.back(), '%') << t;
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        return std::stod(t);
    };
    ASSERT_NE(can1, can2);
    // One printed decimal can differ from the exact figure by up to 0.05; the extra 0.001 absorbs
    // floating-point error.
    EXPECT_NEAR(impresoPorcentaje(total[7]), porcentaje(can1, can2), 0.051);
    EXPECT_NEAR(impresoPorcentaje(total[8]), porcentaje(val1, val2), 0.051);

    // DISTINCT counts an employee once however many rows or contracts fall in the interval; codes
    // of zero or less are left out.
    auto cuentaEmpleados = [&](rtl::TDateTime i, rtl::TDateTime f) {
        return consulta(
            "SELECT COUNT(DISTINCT P.COD_EMPL) FROM NM_ACUMU P, NM_CONTR C WHERE P.COD_EMPL = C.COD_EMPL"
            " AND P.NRO_CONT = C.NRO_CONT AND P.COD_EMPR = C.COD_EMPR AND P.COD_EMPR = 2"
            " AND P.COD_EMPL > 0" +
                enIntervalo,
            i, f);
    };
    const double e1 = cuentaEmpleados(ini1, fin1), e2 = cuentaEmpleados(ini2, fin2);
    EXPECT_EQ(std::stod(empleados[3]), e1);
    EXPECT_EQ(std::stod(empleados[4]), e2);
    EXPECT_EQ(std::stod(empleados[5]), e2 - e1);
    EXPECT_NEAR(impresoPorcentaje(empleados[6]), porcentaje(e1, e2), 0.051);

    // The two months are adjacent: the detail rows are those of the one range.
    data::TParams p;
    const std::string sqlFilas = "SELECT COUNT(*)" + desde + " AND P.FEC_ACUM >= :I AND P.FEC_ACUM <= :F";
    p.ParseSQL(sqlFilas);
    p.SetParamValue("I", rtl::Variant::FromDateTime(ini1));
    p.SetParamValue("F", rtl::Variant::FromDateTime(fin2));
    EXPECT_EQ(registros, runtime::QueryReadOnly(directa, sqlFilas, p).rows.at(0).at(0).AsInteger());
}

INSTANTIATE_TEST_SUITE_P(Motores, SesionComparativo, ::testing::Values("SQLITE", "PG"));

} // namespace
