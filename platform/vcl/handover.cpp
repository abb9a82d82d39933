/*
 * Chooses where output files go and tells the host when one is ready. A writer asks OutputPath for
 * a destination, writes the file, then calls HandOverFile, which goes to the installed receiver or
 * to stdout. The folder, receiver and preview exporter are process-wide settings.
 */
#include "platform/vcl/handover.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/rtl/exceptions.h"

namespace vcl {

namespace {

std::string& folderSetting() {
    static std::string folder;
    return folder;
}

TFileReceiver& receiver() {
    static TFileReceiver r;
    return r;
}

TPreviewExporter& previewExporter() {
    static TPreviewExporter e;
    return e;
}

} // namespace

std::string OutputFolder() {
    std::string f = folderSetting();
    if (f.empty()) {
        const char* env = std::getenv("TOLVEX_OUT");
        f = env && *env ? env : "./tolvex-out";
    }
    // Stops at one character so that the root folder "/" survives; "out//" becomes "out".
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return f;
}

void SetOutputFolder(const std::string& folder) {
    folderSetting() = folder;
}

std::string OutputPath(const std::string& fileName) {
    // "../a/b.pdf" is reduced to "b.pdf", while "a/" leaves an empty name and is refused below.
    std::string base = std::filesystem::path(fileName).filename().string();
    if (base.empty() || base == "." || base == "..")
        throw rtl::EFCreateError("Nombre de archivo inválido: \"" + fileName + "\"");
    std::error_code ec;
    std::filesystem::create_directories(OutputFolder(), ec);
    if (ec)
        throw rtl::EFCreateError("No se pudo crear la carpeta de salida " + OutputFolder() + ": " +
                                 ec.message());
    return OutputFolder() + "/" + base;
}

TFileReceiver SetFileReceiver(TFileReceiver r) {
    TFileReceiver previous = std::move(receiver());
    receiver() = std::move(r);
    return previous;
}

void HandOverFile(const std::string& path, THandOverKind kind) {
    if (receiver()) {
        // Calls a copy, so a receiver that installs another one does not destroy the function
        // object still running.
        TFileReceiver r = receiver();
        r(path, kind);
        return;
    }
    std::printf("wrote: %s\n", path.c_str());
    std::fflush(stdout);
}

void SetPreviewExporter(TPreviewExporter exporter) {
    previewExporter() = std::move(exporter);
}

void ExportPreview(const std::string& kind) {
    if (!previewExporter()) throw rtl::EInvalidOperation("No hay una presentación preliminar para exportar");
    // Copied for the same reason: the exporter may replace or remove itself while it runs.
    TPreviewExporter e = previewExporter();
    e(kind);
}

} // namespace vcl
