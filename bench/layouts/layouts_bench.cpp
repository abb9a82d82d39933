// Every layout and every workbook at two sizes of generated data (N and 4N employees per company, two
// companies), each produced as a user produces it: the company, the payroll table, the report kind and
// the first interval (the two intervals for the comparative) filled in, the selection run, then
// "Preliminar" or "Excel" clicked (the selection's run is not timed). For each one and each size it prints
// the median time of the click over the runs, the provider calls the click made, the time their
// statements took in the database (summed), and the growth of the time from N to 4N. Every run checks
// that the click wrote its file, with pages (layouts) or rows (workbooks), the same in every run.
//
// With --engine both (the default) it measures SQLite and PostgreSQL on the same generated data, in
// turns by size, and compares them: PostgreSQL's time over SQLite's at 4N employees. Exits with 1 when a
// check fails, a growth is over 4.5 or (both engines) PostgreSQL takes over 1.5 times SQLite's time.
//
//   layouts_bench [--engine both|sqlite|pg] [--employees N] [--months N] [--runs N] [--keep DIR]
#include <array>
#include <cstdio>
#include <iomanip>
#include <map>
#include <sstream>

#include "bench/common/program.h"
#include "platform/report/output.h"
#include "platform/runtime/yprovider.h"
#include "selection/UNmRMenu.h"

namespace {

namespace fs = std::filesystem;
constexpr double kEngineTarget = 1.5, kGrowthTarget = 4.5;

enum class Button { Preliminar, Excel };

// One report as the demo scripts produce it.
struct Kind {
    const char* name;
    int company; // 2: country 1, 1: country 6
    vcl::TRadioButton* TFrmQelvan::*radio;
    Button button;
    int ctsOption = -1;      // the option of the CTS menu (0 "Detallado", 1 "Resumen por Metas")
    bool quantities = false; // "Llevar cantidad al reporte" Si
};

const std::array<Kind, 10> kKinds{{
    {"comparativo", 2, &TFrmQelvan::rbComparativo, Button::Preliminar},
    {"comparativo-pais6", 1, &TFrmQelvan::rbComparativo, Button::Preliminar},
    {"resumen-abonos", 2, &TFrmQelvan::rbResAbonos, Button::Preliminar},
    {"control-planilla", 2, &TFrmQelvan::rbControlPlanilla, Button::Preliminar},
    {"resumen", 1, &TFrmQelvan::rbResumen, Button::Preliminar},
    {"cts-detallado", 1, &TFrmQelvan::rbCTS, Button::Preliminar, 0},
    {"cts-metas", 1, &TFrmQelvan::rbCTS, Button::Preliminar, 1},
    {"excel-control-planilla", 2, &TFrmQelvan::rbControlPlanilla, Button::Excel},
    {"excel-empleado", 2, &TFrmQelvan::rbEmpleado, Button::Excel, -1, true},
    {"excel-cts", 1, &TFrmQelvan::rbCTS, Button::Excel},
}};

// The rows of a workbook's first sheet, read with Python's zipfile (python3 is a dependency of the
// tests); -1 when it cannot be read.
long workbookRows(const std::string& path) {
    const std::string cmd = "/usr/bin/python3 -c \"import re,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                            "print(len(re.findall(rb'<row ', z.read('xl/worksheets/sheet1.xml'))))\" '" +
                            path + "' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    long rows = -1;
    if (std::fscanf(p, "%ld", &rows) != 1) rows = -1;
    ::pclose(p);
    return rows;
}

struct Figures {
    double time = 0, statements = 0; // medians, seconds
    int64_t count = 0;               // statements of the last click
    long output = 0;                 // pages or rows
};

// Produces every kind `runs` times on one database; a failed check raises.
std::map<std::string, Figures> measure(const bench::Options& o) {
    bench::Database db(o, "layouts");
    const auto t0 = bench::Clock::now();
    const server::ServerSettings settings = db.open();
    std::cout << o.employees << " employees per company: data ready in "
              << bench::seconds(t0, bench::Clock::now()) << " s\n"
              << std::flush;

    bench::Program program(settings, db.dir());
    TFrmQelvan& f = program.form();
    std::vector<std::string> errors;
    vcl::SetDialogAnswerer([&errors](const vcl::TDialogRequest& r) {
        if (r.DlgType == vcl::mtError || r.Icon == "error") errors.push_back(r.Title + ": " + r.Text);
        vcl::TDialogAnswer a;
        a.Button = r.DefaultButton.empty() ? (r.Buttons.empty() ? "OK" : r.Buttons.front()) : r.DefaultButton;
        return a;
    });
    long pages = 0;
    const report::PreviewSink shown = report::previewSink();
    report::setPreviewSink([&](report::Report& r, const report::PreparedReport& p) {
        pages = static_cast<long>(p.pages.size());
        shown(r, p);
    });
    int ctsOption = 0;
    vcl::SetModalDriver([&ctsOption](vcl::TCustomForm& form) {
        FrmMenu->RdGrpOpciones->SetItemIndex(ctsOption);
        form.SetModalResult(vcl::mrOk);
    });
    struct Restore {
        ~Restore() {
            report::setPreviewSink({});
            vcl::SetModalDriver({});
        }
    } restore;

    const bench::Intervals d = bench::Intervals::LastTwoMonths(o.months);
    std::map<std::string, Figures> figures;
    const char* only = std::getenv("LAYOUTS_ONLY"); // one report by name, while looking into it
    for (const Kind& k : kKinds) {
        if (only && *only && std::string(only) != k.name) continue;
        program.fill(k.company, 1, d, std::string("Informe ") + k.name);
        (f.*k.radio)->UserClick();
        if (k.quantities) f.grpRgrLlevarCant->UserChoose("Si");
        ctsOption = k.ctsOption;
        vcl::TControl* button = k.button == Button::Excel ? static_cast<vcl::TControl*>(f.BtnExcel)
                                                          : static_cast<vcl::TControl*>(f.BitBtnPrelimin);
        std::vector<double> times, statements;
        Figures fig;
        for (int r = 0; r <= o.runs; ++r) { // the first run is not timed
            program.written.clear();
            errors.clear();
            pages = 0;
            // A new selection before each click: a country-6 selection serves one report only.
            f.DBQbe1->QbeRun();
            runtime::SetStatementTiming(true);
            const double t = bench::timed([&] { button->UserClick(); });
            const runtime::StatementTimes st = runtime::StatementTiming();
            runtime::SetStatementTiming(false);
            if (std::getenv("BENCH_SHOW_STATEMENT"))
                std::cout << DtmQelvan->SentenciaGuardada.sentencia << "\n";
            if (!errors.empty()) throw std::runtime_error(std::string(k.name) + ": " + errors.front());
            if (program.written.empty()) throw std::runtime_error(std::string(k.name) + ": no file written");
            const long output = k.button == Button::Excel ? workbookRows(program.written.back()) : pages;
            if (output < (k.button == Button::Excel ? 2 : 1)) // a heading row and rows; a page
                throw std::runtime_error(std::string(k.name) + ": " + std::to_string(output) +
                                         (k.button == Button::Excel ? " rows" : " pages") + " in " +
                                         program.written.back());
            // The first run's pages or rows are every run's; the statements may be fewer after the
            // first run, where the program keeps what it read.
            if (r == 0) {
                fig.output = output;
            } else {
                if (output != fig.output)
                    throw std::runtime_error(std::string(k.name) + ": run " + std::to_string(r) + " gave " +
                                             std::to_string(output) + ", the first " +
                                             std::to_string(fig.output));
                times.push_back(t);
                statements.push_back(st.seconds);
                fig.count = st.statements;
            }
            for (const std::string& path : program.written)
                fs::remove(path);
        }
        fig.time = bench::median(times);
        fig.statements = bench::median(statements);
        figures[k.name] = fig;
        std::cout << "  " << std::left << std::setw(24) << k.name << std::right << std::fixed
                  << std::setprecision(3) << fig.time << " s, statements " << fig.statements << " s ("
                  << fig.count << " provider calls), " << fig.output
                  << (k.button == Button::Excel ? " rows" : " pages") << "\n"
                  << std::flush;
    }
    return figures;
}

using Sizes = std::pair<std::map<std::string, Figures>, std::map<std::string, Figures>>;

// Both sizes on one engine, or on both in turns (SQLite first at each size).
std::map<std::string, Sizes> measureEngines(const bench::Options& o,
                                            const std::vector<std::string>& engines) {
    std::map<std::string, Sizes> out;
    for (int factor : {1, 4})
        for (const std::string& engine : engines) {
            bench::Options s = o;
            s.engine = engine;
            s.employees = factor * o.employees;
            if (!o.keep.empty()) s.keep = o.keep / engine / std::to_string(s.employees);
            std::cout << "engine: " << engine << ", ";
            auto figures = measure(s);
            (factor == 1 ? out[engine].first : out[engine].second) = std::move(figures);
        }
    return out;
}

int benchmark(bench::Options o, bool both) {
    std::cout << o.months << " months, " << o.concepts << " concepts, " << o.runs << " runs\n";
    if (both && !std::getenv("TOLVEX_PG_DSN")) throw bench::Skip("--engine both necesita TOLVEX_PG_DSN");
    const std::vector<std::string> engines =
        both ? std::vector<std::string>{"sqlite", "pg"} : std::vector<std::string>{o.engine};
    const auto results = measureEngines(o, engines);

    bool ok = true;
    std::cout << "\n" << std::left << std::setw(24) << "report";
    for (const std::string& e : engines)
        std::cout << std::right << std::setw(8) << (e + " ") << std::setw(8) << "4x" << std::setw(8)
                  << "growth" << std::setw(8) << "calls" << std::setw(8) << "4x";
    if (both) std::cout << std::setw(8) << "pg/sql";
    std::cout << "  (seconds; targets: growth " << kGrowthTarget;
    if (both) std::cout << ", pg/sqlite at 4x " << kEngineTarget;
    std::cout << ")\n";
    for (const Kind& k : kKinds) {
        if (!results.begin()->second.first.count(k.name)) continue;
        bool met = true;
        std::cout << std::left << std::setw(24) << k.name << std::right << std::fixed;
        for (const std::string& e : engines) {
            const Figures& a = results.at(e).first.at(k.name);
            const Figures& b = results.at(e).second.at(k.name);
            const double g = b.time / a.time;
            met = met && g <= kGrowthTarget;
            std::cout << std::setprecision(3) << std::setw(8) << a.time << std::setw(8) << b.time
                      << std::setprecision(2) << std::setw(8) << g << std::setw(8) << a.count << std::setw(8)
                      << b.count;
        }
        if (both) {
            const double r =
                results.at("pg").second.at(k.name).time / results.at("sqlite").second.at(k.name).time;
            met = met && r <= kEngineTarget;
            std::cout << std::setprecision(2) << std::setw(8) << r;
        }
        ok = ok && met;
        std::cout << (met ? "" : "  missed") << "\n";
    }
    return bench::verdict(ok);
}

} // namespace

int main(int argc, char** argv) {
    bench::Options defaults;
    defaults.employees = 250;
    // "--engine both" (the default) is this benchmark's own; the common options read the rest.
    bool both = true;
    std::vector<char*> args(argv, argv + argc);
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (std::string(args[i]) == "--engine") {
            both = std::string(args[i + 1]) == "both";
            if (both)
                args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                           args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    return bench::run([&] {
        return benchmark(bench::parseOptions(static_cast<int>(args.size()), args.data(), defaults), both);
    });
}
