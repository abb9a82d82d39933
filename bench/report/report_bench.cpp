// Timings of the report engine against doing the same work by hand, each pair run in turns (A B A B
// ...) and compared by the medians, each result checked before its time counts:
//  1. a layout with a zero-height master band over 1,000,000 in-memory records, one group per 100
//     records, beside a plain walk of the same records that reads the group field, notices the group
//     changes and calls the same handlers; both count the same records and groups (limit: ratio 2);
//  2. rendering a 100-page report to PDF beside drawing the same texts with cairo and pango directly;
//     the engine's PDF has 100 pages and shows the last record (limit: ratio 1.5);
//  3. a text of one unbroken word laid out and written to PDF, at a length and at 4 times that
//     length: as a title on one line of its box, growing its box to fit, and wrapped in a box it
//     overflows, centred and at the bottom; the PDF shows the word (limit: ratio 4.5, linear in the
//     length).
// Usage: report_bench [records] [runs]; prints the medians and the ratios, and exits with 1 when a
// check fails or a ratio is over its limit.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/rtl/sysutils.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

int gRuns = 5;

template <typename F> double timed(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a and b in turns, b first in odd rounds; returns the medians of both.
template <typename A, typename B> std::pair<double, double> inTurns(A&& a, B&& b) {
    std::vector<double> ta, tb;
    for (int i = 0; i < gRuns; ++i) {
        if (i % 2) tb.push_back(timed(b));
        ta.push_back(timed(a));
        if (i % 2 == 0) tb.push_back(timed(b));
    }
    return {median(ta), median(tb)};
}

// The text of a PDF (pdftotext), or "" when it cannot be read.
std::string pdfText(const fs::path& pdf) {
    const fs::path txt = pdf.string() + ".txt";
    if (std::system(("pdftotext '" + pdf.string() + "' '" + txt.string() + "'").c_str()) != 0) return {};
    std::ifstream in(txt);
    std::ostringstream s;
    s << in.rdbuf();
    fs::remove(txt);
    return s.str();
}

const char* kWalkLayout = R"({
  "name": "benchWalk", "dataSets": ["Datos"], "page": {"width": 210, "height": 297},
  "bands": [
    {"type": "groupHeader", "name": "GroupHeader1", "condition": "Datos.\"GRP\"", "height": 0,
     "onBeforePrint": "GroupHeader1OnBeforePrint"},
    {"type": "masterData", "name": "MasterData1", "dataSet": "Datos", "height": 0,
     "onBeforePrint": "MasterData1OnBeforePrint"},
    {"type": "groupFooter", "name": "GroupFooter1", "height": 0, "onBeforePrint": "GroupFooter1OnBeforePrint"}
  ]})";

struct Counters {
    int64_t records = 0, headers = 0, footers = 0;
};

class WalkScript : public Script {
public:
    explicit WalkScript(Counters& c) {
        on("GroupHeader1OnBeforePrint", [&c](ReportComponent&) { ++c.headers; });
        on("MasterData1OnBeforePrint", [&c](ReportComponent&) { ++c.records; });
        on("GroupFooter1OnBeforePrint", [&c](ReportComponent&) { ++c.footers; });
    }
};

bool walkBenchmark(int records) {
    MemoryDataLink datos("Datos", {"GRP", "ID"});
    datos.reserve(static_cast<size_t>(records));
    for (int i = 0; i < records; ++i)
        datos.addRow({rtl::Variant(i / 100), rtl::Variant(i)});

    Counters plain;
    Script::Handler onRecord = [&](ReportComponent&) { ++plain.records; };
    Script::Handler onHeader = [&](ReportComponent&) { ++plain.headers; };
    Script::Handler onFooter = [&](ReportComponent&) { ++plain.footers; };
    ReportComponent sender("MasterData1");
    auto plainWalk = [&] {
        plain = {};
        int grp = datos.requireField("GRP");
        datos.first();
        rtl::Variant last;
        bool any = false;
        for (; !datos.eof(); datos.next()) {
            rtl::Variant v = datos.fieldValue(grp);
            if (!any || v != last) {
                if (any) onFooter(sender);
                onHeader(sender);
                last = std::move(v);
                any = true;
            }
            onRecord(sender);
        }
        if (any) onFooter(sender);
    };

    Counters engine;
    Report rep;
    rep.loadFromJson(kWalkLayout);
    rep.setScript(std::make_unique<WalkScript>(engine));
    rep.setDataLink(datos);
    auto engineRun = [&] {
        engine = {};
        rep.prepareReport();
    };
    const auto [run, walk] = inTurns(engineRun, plainWalk);
    if (engine.records != plain.records || engine.headers != plain.headers ||
        engine.footers != plain.footers || plain.records != records || plain.headers != (records + 99) / 100) {
        std::printf("walk: the engine and the walk disagree (%lld/%lld records, %lld/%lld groups)\n",
                    static_cast<long long>(engine.records), static_cast<long long>(plain.records),
                    static_cast<long long>(engine.headers), static_cast<long long>(plain.headers));
        return false;
    }
    double ratio = run / walk;
    std::printf("walk: %d records, %lld groups: plain walk %.3f s, engine %.3f s (medians), ratio %.2f (limit 2)\n",
                records, static_cast<long long>(plain.headers), walk, run, ratio);
    return ratio <= 2.0;
}

// 100 pages of rows: four memos per 5 mm row.
std::string pagesLayout() {
    return R"({
  "name": "benchPages", "title": "Benchmark", "dataSets": ["Datos"],
  "page": {"width": 210, "height": 297, "margins": 10},
  "font": {"name": "Arial", "size": 8},
  "bands": [
    {"type": "pageHeader", "name": "PageHeader1", "height": 12, "objects": [
      {"name": "Titulo", "width": 120, "height": 6, "text": "Reporte de prueba", "font": {"size": 12, "bold": true}},
      {"name": "Pagina", "left": 150, "width": 40, "height": 5, "text": "Página: [PAGE#]", "hAlign": "right"}]},
    {"type": "masterData", "name": "MasterData1", "dataSet": "Datos", "height": 5, "objects": [
      {"name": "Codigo", "width": 20, "height": 5, "text": "[Datos.\"COD\"]", "hAlign": "right"},
      {"name": "Nombre", "left": 22, "width": 80, "height": 5, "text": "[Datos.\"NOM\"]"},
      {"name": "Cantidad", "left": 104, "width": 30, "height": 5, "text": "[Datos.\"CAN\"]", "hAlign": "right",
       "displayFormat": "%2.2f"},
      {"name": "Valor", "left": 136, "width": 50, "height": 5, "text": "[Datos.\"VAL\"]", "hAlign": "right",
       "displayFormat": "#,##0.00"}]},
    {"type": "pageFooter", "name": "PageFooter1", "height": 5, "objects": [
      {"name": "Pie", "width": 190, "height": 5, "text": "TolveX: VQelvan", "hAlign": "center"}]}
  ]})";
}

void drawDirect(const PreparedReport& rep, const fs::path& file) {
    const double k = 72.0 / 25.4;
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 210 * k, 297 * k);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
    std::map<std::pair<double, bool>, PangoFontDescription*> fonts;
    for (const PreparedPage& p : rep.pages) {
        for (const PageItem& it : p.items) {
            auto& fd = fonts[{it.font.size, it.font.bold}];
            if (!fd) {
                fd = pango_font_description_from_string("Liberation Sans");
                pango_font_description_set_size(fd, static_cast<int>(it.font.size * PANGO_SCALE));
                if (it.font.bold) pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
            }
            pango_layout_set_font_description(layout, fd);
            pango_layout_set_width(layout, static_cast<int>(it.width * k * PANGO_SCALE));
            pango_layout_set_alignment(layout, it.hAlign == HAlign::Right    ? PANGO_ALIGN_RIGHT
                                               : it.hAlign == HAlign::Center ? PANGO_ALIGN_CENTER
                                                                             : PANGO_ALIGN_LEFT);
            pango_layout_set_text(layout, it.text.c_str(), static_cast<int>(it.text.size()));
            cairo_move_to(cr, it.left * k, it.top * k);
            pango_cairo_show_layout(cr, layout);
        }
        cairo_show_page(cr);
    }
    for (auto& [key, fd] : fonts)
        pango_font_description_free(fd);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

bool pdfBenchmark() {
    MemoryDataLink datos("Datos", {"COD", "NOM", "CAN", "VAL"});
    Report rep;
    rep.loadFromJson(pagesLayout());
    rep.setDataLink(datos);
    // 260 mm of body per page (297 - 2 x 10 margins - 12 header - 5 footer) at 5 mm a row: 52 rows.
    for (int i = 0; i < 52 * 100; ++i)
        datos.addRow({rtl::Variant(i + 1), rtl::Variant("Empleado número " + std::to_string(i + 1)),
                      rtl::Variant(i % 31 + 0.5), rtl::Variant(i * 1234.56)});
    const double prepare = timed([&] { rep.prepareReport(); });
    size_t pages = rep.preparedReport().pages.size();
    fs::path dir = fs::temp_directory_path();
    fs::path ours = dir / ("report-bench-engine-" + std::to_string(::getpid()) + ".pdf"),
             direct = dir / ("report-bench-direct-" + std::to_string(::getpid()) + ".pdf");
    const auto [engine, plain] = inTurns([&] { writePdf(rep.preparedReport(), rep.pdfExport, ours); },
                                         [&] { drawDirect(rep.preparedReport(), direct); });
    const std::string text = pdfText(ours);
    fs::remove(ours);
    fs::remove(direct);
    const bool shown = text.find("Empleado número 5200") != std::string::npos &&
                       std::count(text.begin(), text.end(), '\f') == 100;
    if (pages != 100 || !shown) {
        std::printf("pdf: the engine's PDF is not the 100 pages of the 5,200 records (%zu pages)\n", pages);
        return false;
    }
    double ratio = engine / plain;
    std::printf("pdf: %zu pages (prepared in %.3f s): cairo+pango directly %.3f s, engine %.3f s (medians), "
                "ratio %.2f (limit 1.5)\n",
                pages, prepare, plain, engine, ratio);
    return ratio <= 1.5;
}

// A page-header text of one word of n letters, laid out and written to PDF; `box` holds the memo's
// height and the keys that choose how the text is placed.
std::string longWordLayout(size_t n, const std::string& box) {
    std::string word(n, 'A');
    for (size_t i = 0; i < n; ++i)
        word[i] = static_cast<char>('A' + i % 26);
    return R"({
  "name": "benchText", "dataSets": [], "page": {"width": 300, "height": 215.9, "margins": 10},
  "font": {"name": "Arial", "size": 8},
  "bands": [
    {"type": "pageHeader", "name": "PageHeader1", "height": 26, "objects": [
      {"name": "Titulo", "left": 42, "top": 12, "width": 196, )" +
           box + R"(, "text": ")" + word + R"(", "font": {"size": 8, "bold": true}}]}
  ]})";
}

struct TextCase {
    const char* name;
    const char* box;
};

// The ways a long text is placed: a title on one line of its box (the rest clipped), a text that
// grows its box to fit, and wrapped texts centred or at the bottom of a box they overflow.
const TextCase kTextCases[] = {
    {"a title word", R"("height": 4)"},
    {"a word growing its box", R"("height": 4, "growToFit": true)"},
    {"a word centred in its box", R"("height": 40, "hAlign": "center", "vAlign": "center")"},
    {"a word at the bottom of its box", R"("height": 40, "vAlign": "bottom")"},
};

bool textBenchmark(const TextCase& c, size_t length) {
    fs::path dir = fs::temp_directory_path();
    auto layOut = [&](size_t n, const fs::path& pdf) {
        Report rep;
        rep.loadFromJson(longWordLayout(n, c.box));
        rep.prepareReport();
        writePdf(rep.preparedReport(), rep.pdfExport, pdf);
    };
    const fs::path shortPdf = dir / ("report-bench-text1-" + std::to_string(::getpid()) + ".pdf");
    const fs::path longPdf = dir / ("report-bench-text4-" + std::to_string(::getpid()) + ".pdf");
    const auto [longer, shorter] = inTurns([&] { layOut(4 * length, longPdf); }, [&] { layOut(length, shortPdf); });
    // Every line of the word holds a whole alphabet.
    const bool shown = pdfText(shortPdf).find("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos &&
                       pdfText(longPdf).find("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
    fs::remove(shortPdf);
    fs::remove(longPdf);
    if (!shown) {
        std::printf("text: the PDF does not show %s\n", c.name);
        return false;
    }
    const double ratio = longer / shorter;
    std::printf("text: %s of %zu letters %.3f s, of %zu letters %.3f s (medians), ratio %.2f (limit 4.5)\n",
                c.name, length, shorter, 4 * length, longer, ratio);
    return ratio <= 4.5;
}

} // namespace

int main(int argc, char** argv) {
    int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    if (argc > 2) gRuns = std::max(1, std::atoi(argv[2]));
    bool ok = walkBenchmark(records);
    ok = pdfBenchmark() && ok;
    for (const TextCase& c : kTextCases)
        ok = textBenchmark(c, 10000) && ok;
    std::printf(ok ? "result: every target met\n" : "result: TARGET MISSED\n");
    return ok ? 0 : 1;
}
