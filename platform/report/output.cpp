#include "platform/report/output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <random>

#include "platform/os/process.h"
#include "platform/report/page_model.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace report {

namespace fs = std::filesystem;

namespace {

struct OutputState {
    std::mutex mutex;
    fs::path folder = "tolvex-out";
    Announcer announcer;
    PreviewSink preview;
    PrintSink print;
    DefaultPrinterQuery printerQuery;
    PrintCommand printCommand;
};

OutputState& state() {
    static OutputState s;
    return s;
}

// Runs a program with its arguments (no shell) and returns its exit status and standard output.
int runProgram(const std::vector<std::string>& argv, std::string* output) {
    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(pipefd) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    os::ChildEnvironment environment; // no secret reaches the program started
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (output) close(pipefd[1]);
    if (rc != 0) {
        if (output) close(pipefd[0]);
        return -1;
    }
    if (output) {
        std::array<char, 512> buf{};
        ssize_t n;
        while ((n = read(pipefd[0], buf.data(), buf.size())) > 0)
            output->append(buf.data(), static_cast<size_t>(n));
        close(pipefd[0]);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> queryLpstat() {
    std::string out;
    if (runProgram({"lpstat", "-d"}, &out) != 0) return std::nullopt;
    // "system default destination: NAME"
    auto colon = out.find(':');
    if (out.find("default destination") == std::string::npos || colon == std::string::npos)
        return std::nullopt;
    std::string name = rtl::Trim(out.substr(colon + 1));
    if (name.empty()) return std::nullopt;
    return name;
}

void runLp(const std::string& printer, const std::string& title, const fs::path& file) {
    int rc = runProgram({"lp", "-d", printer, "-t", title, "--", file.string()}, nullptr);
    if (rc != 0) throw rtl::Exception("No se pudo enviar el reporte a la impresora '" + printer + "'");
}

std::string fileStem(const Report& r) {
    return r.name().empty() ? std::string("reporte") : r.name();
}

void defaultPreview(Report& r, const PreparedReport& prepared) {
    fs::path folder = outputFolder();
    fs::create_directories(folder);
    fs::path path = nextFreePath(folder, fileStem(r) + "-preview", ".pdf");
    writeFileAtomically(path, [&](const fs::path& tmp) { writePdf(prepared, r.pdfExport, tmp); });
    if (r.previewForm()) r.previewForm()->lastFile = path;
    announce(path.string());
}

void defaultPrint(Report& r, const PreparedReport& prepared) {
    std::optional<std::string> printer = defaultPrinter();
    if (printer) {
        fs::path tmp = fs::temp_directory_path() / ("tolvex-print-" + std::to_string(getpid()) + "-" +
                                                    std::to_string(std::random_device{}()) + ".pdf");
        writePdf(prepared, r.pdfExport, tmp);
        try {
            std::lock_guard lock(state().mutex);
            (state().printCommand ? state().printCommand : runLp)(*printer, prepared.title, tmp);
        } catch (...) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw;
        }
        std::error_code ec;
        fs::remove(tmp, ec);
        return;
    }
    fs::path folder = outputFolder();
    fs::create_directories(folder);
    fs::path path = nextFreePath(folder, fileStem(r) + "-printout", ".pdf");
    writeFileAtomically(path, [&](const fs::path& tmp) { writePdf(prepared, r.pdfExport, tmp); });
    announce(path.string());
}

} // namespace

void setOutputFolder(const fs::path& folder) {
    std::lock_guard lock(state().mutex);
    state().folder = folder;
}

fs::path outputFolder() {
    std::lock_guard lock(state().mutex);
    return state().folder;
}

void setAnnouncer(Announcer announcer) {
    std::lock_guard lock(state().mutex);
    state().announcer = std::move(announcer);
}

void announce(const std::string& path) {
    Announcer a;
    {
        std::lock_guard lock(state().mutex);
        a = state().announcer;
    }
    if (a)
        a(path);
    else
        std::cout << "wrote: " << path << std::endl;
}

void setPreviewSink(PreviewSink sink) {
    std::lock_guard lock(state().mutex);
    state().preview = std::move(sink);
}

PreviewSink previewSink() {
    std::lock_guard lock(state().mutex);
    return state().preview ? state().preview : PreviewSink(defaultPreview);
}

void setPrintSink(PrintSink sink) {
    std::lock_guard lock(state().mutex);
    state().print = std::move(sink);
}

PrintSink printSink() {
    std::lock_guard lock(state().mutex);
    return state().print ? state().print : PrintSink(defaultPrint);
}

void setDefaultPrinterQuery(DefaultPrinterQuery query) {
    std::lock_guard lock(state().mutex);
    state().printerQuery = std::move(query);
}

std::optional<std::string> defaultPrinter() {
    DefaultPrinterQuery q;
    {
        std::lock_guard lock(state().mutex);
        q = state().printerQuery;
    }
    return q ? q() : queryLpstat();
}

void setPrintCommand(PrintCommand command) {
    std::lock_guard lock(state().mutex);
    state().printCommand = std::move(command);
}

fs::path nextFreePath(const fs::path& folder, const std::string& stem, const std::string& ext) {
    for (int i = 1; i < 100000; ++i) {
        char num[16];
        std::snprintf(num, sizeof num, "%03d", i);
        fs::path p = folder / (stem + "-" + num + ext);
        std::error_code ec;
        if (!fs::exists(p, ec)) return p;
    }
    throw rtl::EFCreateError("No hay un nombre libre para " + stem + ext + " en " + folder.string());
}

void writeFileBytes(const fs::path& file, std::string_view bytes) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) throw rtl::EFCreateError("No se puede crear el archivo " + file.string());
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw rtl::EInOutError("No se pudo escribir el archivo " + file.string());
}

void writeFileAtomically(const fs::path& path, const std::function<void(const fs::path& tmp)>& writer) {
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    fs::path tmp = dir / ("." + path.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                          std::to_string(std::random_device{}()));
    try {
        writer(tmp);
        std::error_code ec;
        if (!fs::exists(tmp, ec)) throw rtl::EFCreateError("No se pudo escribir el archivo " + path.string());
        fs::rename(tmp, path);
    } catch (const fs::filesystem_error& e) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw rtl::EFCreateError("No se pudo escribir el archivo " + path.string() + ": " +
                                 e.code().message());
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
}

} // namespace report
