#include "library/report_component.h"

#include <filesystem>
#include <vector>

#include "platform/report/render.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/vcl/handover.h"

namespace {
// The report whose preview is shown last: the user may export it.
TfrxReport* gVistaActual = nullptr;
} // namespace

TfrxReport::TfrxReport(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {
    Report.onPreview = [this](report::Report&) {
        if (OnPreview) OnPreview(this);
        gVistaActual = this;
        vcl::SetPreviewExporter([this](const std::string& kind) { ExportarVista(kind); });
    };
}

TfrxReport::~TfrxReport() {
    if (gVistaActual == this) {
        gVistaActual = nullptr;
        vcl::SetPreviewExporter({});
    }
}

void TfrxReport::ExportarVista(const std::string& kind) {
    if (kind != "pdf" && kind != "rtf" && kind != "bmp")
        throw rtl::Exception("Formato de exportación desconocido: " + kind);
    // "NAME-export.KIND", else "NAME-export-2.KIND"... (a page each, "_1", "_2"..., for a bitmap of several
    // pages): written whole under hidden names, then given the first number whose every name is free, so
    // that parallel runs into one folder never share a name and no name stands for an unfinished file.
    const size_t pages = kind == "bmp" ? Report.preparedReport().pages.size() : 1;
    auto base = [&](int n) {
        return vcl::OutputPath(Name() + "-export" + (n > 1 ? "-" + std::to_string(n) : "") + "." + kind);
    };
    auto paths = [](const std::vector<std::filesystem::path>& list) {
        std::vector<std::string> out;
        for (const auto& f : list)
            out.push_back(f.string());
        return out;
    };
    const std::vector<std::string> files =
        rtl::WriteNumberedFiles([&](int n) { return paths(report::imagePaths(base(n), pages)); },
                                [&](const std::string& staging) {
                                    if (kind == "pdf") return paths(Report.exportToPdf(staging));
                                    if (kind == "rtf") return paths(Report.exportToRtf(staging));
                                    return paths(Report.exportToBmp(staging));
                                });
    for (const std::string& f : files)
        vcl::HandOverFile(f, vcl::THandOverKind::Export);
}
