// The comparative report from the click on "Preliminar" to the written PDF, beside the selection's own
// statement run directly on the same database and engine, on generated data (two companies). Each run
// checks the PDF before its time counts: the number of detail rows is the number of rows the statement
// returns and the page's totals are the sums of the payroll table. The two sides take turns, the
// figures are medians; the phases of the click (reopen, counts, layout, PDF) and the peak memory of
// the click (the heap's, see heap_meter.h, and the resident memory's) beside the size of the
// selection's rows are printed too. Exits with 1 when a check fails, the ratio is over 1.5 or, from a
// million payroll rows, the click's memory over twice the rows' size.
//
//   comparativo_bench [--engine sqlite|pg] [--employees N] [--months N] [--runs N] [--keep DIR]
#include <cmath>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>

#include "bench/common/heap_meter.h"
#include "bench/common/program.h"
#include "data/reescritura.h"
#include "platform/data/params.h"
#include "platform/report/output.h"
#include "platform/runtime/yprovider.h"

namespace {

namespace fs = std::filesystem;
constexpr double kRatioTarget = 1.5, kMemoryTarget = 2.0;
// The memory target is judged on a payroll table of about a million rows and more: on smaller data the
// caches that do not grow with it (SQLite's pages, the fonts) weigh as much as the rows.
constexpr int64_t kMemoryJudgedFrom = 1000000;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The amount of a printed figure: its digits and sign ("1,234,567" or "-1,234.56").
double amount(const std::string& text) {
    std::string t;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') t += c;
    return t.empty() ? NAN : std::stod(t);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string x; in >> x;)
        w.push_back(x);
    return w;
}

// What the last page must show: the detail rows and the value totals of both intervals.
struct Expected {
    size_t rows = 0;
    double value1 = 0, value2 = 0;
};

// Reads the PDF's text; empty when it shows what is expected, otherwise what differs.
std::string checkPdf(const fs::path& pdf, const Expected& e) {
    const fs::path txt = pdf.string() + ".txt";
    const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
    if (std::system(cmd.c_str()) != 0) return "pdftotext failed on " + pdf.string();
    const std::string text = readFile(txt);
    fs::remove(txt);
    std::vector<std::string> total;
    long registros = -1;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        const auto w = words(l);
        if (w.size() == 9 && w[0] == "Total") total = w;
        if (l.find("Número de Registros de Detalle:") != std::string::npos) registros = std::stol(w.back());
    }
    std::ostringstream why;
    if (registros != static_cast<long>(e.rows))
        why << "detail rows on the page " << registros << ", statement rows " << e.rows << "; ";
    if (total.size() != 9) {
        why << "no total line; ";
    } else {
        if (amount(total[2]) != std::round(e.value1))
            why << "first interval total " << total[2] << ", expected " << std::round(e.value1) << "; ";
        if (amount(total[4]) != std::round(e.value2))
            why << "second interval total " << total[4] << ", expected " << std::round(e.value2) << "; ";
    }
    return why.str();
}

// Bytes of the values of the rows: 8 for a number or a date, the length of a text or blob.
double payloadBytes(const data::DataPacket& p) {
    double bytes = 0;
    for (const auto& row : p.rows)
        for (const auto& v : row) {
            if (v.IsEmptyOrNull()) continue;
            bytes += (v.IsString() || v.Type() == rtl::VarType::Blob) ? static_cast<double>(v.AsBlob().size())
                                                                      : 8.0;
        }
    return bytes;
}

int benchmark(const bench::Options& o) {
    bench::Database db(o, "comparativo");
    const auto t0 = bench::Clock::now();
    const server::ServerSettings settings = db.open();
    std::cout << std::fixed << std::setprecision(3);
    std::cout << "engine: " << o.engine << ", " << o.employees << " employees per company, " << o.months
              << " months, " << o.concepts << " concepts; data ready in "
              << bench::seconds(t0, bench::Clock::now()) << " s\n";

    sql::TConnection direct;
    direct.Connect(server::DatabaseConnectionSettings(settings));
    const int64_t payrollRows = direct.Query("SELECT COUNT(*) FROM NM_ACUMU").rows[0][0].AsInt64();
    std::cout << "payroll rows: " << payrollRows << "\n";

    // The totals straight from the payroll table: company 2, accumulated values, both intervals.
    const bench::Intervals d = bench::Intervals::LastTwoMonths(o.months);
    auto sum = [&](rtl::TDateTime ini, rtl::TDateTime fin) {
        const std::string sql =
            "SELECT SUM(CASE WHEN A.TIP_CONC = 'I' THEN 1 ELSE -1 END * P.VAL_ACUM)"
            " FROM NM_ACUMU P, NM_CONTR C, NM_CONCE A, BI_EMPLE B"
            " WHERE P.COD_EMPL = C.COD_EMPL AND P.NRO_CONT = C.NRO_CONT AND P.COD_EMPR = C.COD_EMPR"
            " AND B.COD_EMPR = C.COD_EMPR AND B.COD_EMPL = C.COD_EMPL"
            " AND A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND P.COD_EMPR = 2"
            " AND P.FEC_ACUM >= :I AND P.FEC_ACUM <= :F";
        data::TParams p;
        p.ParseSQL(sql);
        p.SetParamValue("I", rtl::Variant::FromDateTime(ini));
        p.SetParamValue("F", rtl::Variant::FromDateTime(fin));
        const auto r = direct.Query(sql, p);
        return r.rows.at(0).at(0).IsEmptyOrNull() ? 0.0 : r.rows[0][0].AsDouble();
    };
    Expected expected;
    expected.value1 = sum(d.ini1, d.fin1);
    expected.value2 = sum(d.ini2, d.fin2);

    bench::Program program(settings, db.dir());
    program.fill(2, 1, d, "Comparativo de los dos últimos meses");
    TFrmQelvan& f = program.form();
    // The memory of the report: the peak over what the open program held, from the selection's run
    // through the first click; the heap's (every library's blocks in use), and the resident memory's,
    // which also holds what the allocator keeps from earlier work and the pages of code and fonts.
    const double baseline = bench::CurrentMemory();
    bench::ResetPeakMemory();
    bench::StartHeapMeter();
    f.DBQbe1->QbeRun();

    // The statement the click opens: the saved selection in the report's order.
    const std::string sentencia = DtmQelvan->SentenciaGuardada.sentencia + "\n" + qelvan::kOrdenGeneral;
    if (std::getenv("BENCH_SHOW_STATEMENT")) std::cout << sentencia << "\n";
    data::TParams params;
    params.ParseSQL(sentencia);
    params.SetParamValue("FecInic1", rtl::Variant::FromDateTime(d.ini1));
    params.SetParamValue("FecFina1", rtl::Variant::FromDateTime(d.fin1));
    params.SetParamValue("FecInic2", rtl::Variant::FromDateTime(d.ini2));
    params.SetParamValue("FecFina2", rtl::Variant::FromDateTime(d.fin2));
    auto bare = [&] { expected.rows = runtime::QueryReadOnly(direct, sentencia, params).rows.size(); };
    std::string failure;
    auto click = [&] {
        program.written.clear();
        f.BitBtnPrelimin->Click();
    };
    click(); // not timed
    const double clickMemory = bench::PeakMemorySinceReset() - baseline;
    const double clickHeap = bench::HeapGrowthPeak();
    bench::StopHeapMeter(); // the timed runs go uncounted
    const double rowBytes = payloadBytes(runtime::QueryReadOnly(direct, sentencia, params));
    std::vector<double> reportTimes, bareTimes;
    for (int r = 0; r < o.runs; ++r) {
        // Turns: the bare statement first in even runs, the click first in odd ones.
        if (r % 2 == 0) bareTimes.push_back(bench::timed(bare));
        reportTimes.push_back(bench::timed(click));
        if (r % 2 == 1) bareTimes.push_back(bench::timed(bare));
        if (program.written.empty()) {
            failure = "the click wrote no file";
            break;
        }
        failure = checkPdf(program.written.back(), expected);
        if (!failure.empty()) break;
    }
    if (!failure.empty()) {
        std::cout << "check failed: " << failure << "\n";
        return bench::verdict(false);
    }

    // Where the click's time goes: the reopen of the selection, the employee counts, the layout run and
    // the PDF, each a median over as many runs.
    std::vector<double> reopen, counts, layout, pdf;
    {
        TDtmQelvan& dm = program.data();
        YClientDataSet& q = dm.QryNmRpren;
        for (int r = 0; r < o.runs; ++r) {
            reopen.push_back(bench::timed([&] {
                q.Close();
                q.SetCommandText(DtmQelvan->SentenciaGuardada.sentencia);
                dm.GenerarFiltro();
                q.SQL().Add(qelvan::kOrdenGeneral);
                q.Open();
            }));
            counts.push_back(bench::timed([&] { f.ContarEmpleadosLiquidados(f.SeleccionReporte()); }));
            layout.push_back(bench::timed([&] { dm.frxRptQelvan->Report.prepareReport(); }));
            pdf.push_back(
                bench::timed([&] { dm.frxRptQelvan->Report.exportToPdf(program.out() / "fases.pdf"); }));
            q.Close();
        }
    }

    const double tr = bench::median(reportTimes), tb = bench::median(bareTimes), ratio = tr / tb;
    // The heap's peak is the target's figure; without the heap meter (AddressSanitizer builds) the
    // resident memory's.
    const double memoryRatio = (bench::HeapMeterActive() ? clickHeap : clickMemory) / rowBytes;
    std::cout << "selection rows: " << expected.rows << " (checked on the page with both totals)\n";
    std::cout << "bare statement: " << tb << " s (median of " << o.runs << ")\n";
    std::cout << "report, click to PDF: " << tr << " s (median of " << o.runs << ")\n";
    std::cout << "phases: reopen " << bench::median(reopen) << " s, counts " << bench::median(counts)
              << " s, layout " << bench::median(layout) << " s, pdf " << bench::median(pdf) << " s\n";
    std::cout << std::setprecision(2) << "ratio: " << ratio << " (target at most " << kRatioTarget << ")\n";
    std::cout << std::setprecision(1)
              << "memory of the report, from the selection's run through the click, above "
              << "what the open program held: heap in use at its peak " << clickHeap / 1048576
              << " MB (resident memory " << clickMemory / 1048576 << " MB), over " << rowBytes / 1048576
              << " MB of values in the selection's rows (8 bytes a number or a date, a text's length): "
              << std::setprecision(2) << memoryRatio;
    if (payrollRows >= kMemoryJudgedFrom)
        std::cout << " (target at most " << kMemoryTarget << ")\n";
    else
        std::cout << " (judged from " << kMemoryJudgedFrom << " payroll rows)\n";
    std::cout << "peak memory of the process: " << std::setprecision(1) << bench::peakMemoryBytes() / 1048576
              << " MB\n";
    return bench::verdict(ratio <= kRatioTarget &&
                          (payrollRows < kMemoryJudgedFrom || memoryRatio <= kMemoryTarget));
}

} // namespace

int main(int argc, char** argv) {
    return bench::run([&] { return benchmark(bench::parseOptions(argc, argv)); });
}
