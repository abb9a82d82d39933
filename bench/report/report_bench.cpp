// Timings of the report engine against doing the same work by hand:
//  1. a layout with a zero-height master band over 1,000,000 in-memory records, one group per 100
//     records, beside a plain walk of the same records that reads the group field, notices the group
//     changes and calls the same handlers (limit: ratio 2);
//  2. rendering a 100-page report to PDF beside drawing the same texts with cairo and pango directly
//     (limit: ratio 1.5).
// Usage: report_bench [records] ; prints each time (best of several runs) and the ratios, and exits
// with 1 when a ratio is over its limit.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/rtl/sysutils.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

template <typename F> double bestOf(int runs, F&& f) {
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    return best;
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
    double walk = bestOf(5, [&] {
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
    });

    Counters engine;
    Report rep;
    rep.loadFromJson(kWalkLayout);
    rep.setScript(std::make_unique<WalkScript>(engine));
    rep.setDataLink(datos);
    double run = bestOf(5, [&] {
        engine = {};
        rep.prepareReport();
    });
    if (engine.records != plain.records || engine.headers != plain.headers ||
        engine.footers != plain.footers) {
        std::printf("walk: the engine and the walk disagree (%lld/%lld records, %lld/%lld groups)\n",
                    static_cast<long long>(engine.records), static_cast<long long>(plain.records),
                    static_cast<long long>(engine.headers), static_cast<long long>(plain.headers));
        return false;
    }
    double ratio = run / walk;
    std::printf("walk: %d records, %lld groups: plain walk %.3f s, engine %.3f s, ratio %.2f (limit 2)\n",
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
    double prepare = bestOf(3, [&] { rep.prepareReport(); });
    size_t pages = rep.preparedReport().pages.size();
    fs::path dir = fs::temp_directory_path();
    fs::path ours = dir / "report-bench-engine.pdf", direct = dir / "report-bench-direct.pdf";
    double engine = bestOf(3, [&] { writePdf(rep.preparedReport(), rep.pdfExport, ours); });
    double plain = bestOf(3, [&] { drawDirect(rep.preparedReport(), direct); });
    fs::remove(ours);
    fs::remove(direct);
    double ratio = engine / plain;
    std::printf("pdf: %zu pages (prepared in %.3f s): cairo+pango directly %.3f s, engine %.3f s, ratio %.2f "
                "(limit 1.5)\n",
                pages, prepare, plain, engine, ratio);
    return pages == 100 && ratio <= 1.5;
}

} // namespace

int main(int argc, char** argv) {
    int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    bool ok = walkBenchmark(records);
    ok = pdfBenchmark() && ok;
    return ok ? 0 : 1;
}
