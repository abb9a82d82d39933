/*
 * Turns a prepared report into a PDF and delivers it to a printer, to the output folder or to
 * whatever the host installed. Replaceable functions and the folder sit in one mutex-guarded
 * state, where an empty function stands for the built-in behaviour. Printing asks for the default
 * printer first: with one, a temporary PDF goes to the print command; without one, a numbered PDF
 * lands in the output folder and is announced. Previews take that second path directly. The
 * built-in printer query and print command run lpstat and lp as child processes.
 */
#include "platform/report/output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <mutex>

#include "platform/os/process.h"
#include "platform/report/page_model.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace report {

namespace fs = std::filesystem;

namespace {

// The mutex guards the fields below it; the accessors take it for each read or write.
struct OutputState {
    std::mutex mutex;
    fs::path folder = "tolvex-out";
    Announcer announcer;
    PreviewSink preview;
    PrintSink print;
    DefaultPrinterQuery printerQuery;
    PrintCommand printCommand;
};

// Built on first use, so a setter called from another file's static initialiser already finds it
// constructed.
OutputState& state() {
    static OutputState s;
    return s;
}

// Runs a program with its arguments (no shell) and returns its exit status and standard output.
int runProgram(const std::vector<std::string>& argv, std::string* output) {
    // The pipe exists only when the caller wants the output; otherwise the child keeps this
    // process's stdout.
    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(pipefd) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The array borrows the strings' own buffers, so argv must stay unchanged until the spawn
    // returns. The closing null marks the end of the arguments.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    os::ChildEnvironment environment; // no secret reaches the program started
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading: while it is open, read never
    // reports end of file and the loop below would hang.
    if (output) close(pipefd[1]);
    // The spawn returns its error number directly. There is no child to wait for, so just the read
    // end is left to close.
    if (rc != 0) {
        if (output) close(pipefd[0]);
        return -1;
    }
    // Drained before waiting: a child that fills the pipe blocks until someone reads, and waiting
    // first would then block both.
    if (output) {
        std::array<char, 512> buf{};
        ssize_t n;
        while ((n = read(pipefd[0], buf.data(), buf.size())) > 0)
            output->append(buf.data(), static_cast<size_t>(n));
        close(pipefd[0]);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A child ended by a signal gives -1, like one that never started; callers treat anything but
    // 0 as failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// For "system default destination: Office" the colon is at 26 and the trimmed rest gives "Office".
// "no system default destination" has no colon, so it yields nothing, as does a failed lpstat.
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

// The "--" ends the options, so a file name starting with a dash is still taken as a file.
void runLp(const std::string& printer, const std::string& title, const fs::path& file) {
    int rc = runProgram({"lp", "-d", printer, "-t", title, "--", file.string()}, nullptr);
    if (rc != 0) throw rtl::Exception("No se pudo enviar el reporte a la impresora '" + printer + "'");
}

std::string fileStem(const Report& r) {
    return r.name().empty() ? std::string("reporte") : r.name();
}

// A folder that already exists sets no error, so calling this before every write is fine.
void createFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw rtl::EFCreateError("No se pudo crear la carpeta de salida \"" + folder.string() +
                                 "\": " + rtl::SystemErrorText(ec.value()));
}

// The path is stored in the preview form, if the report has one, before it is announced, so an
// announcer can already read it there.
void defaultPreview(Report& r, const PreparedReport& prepared) {
    fs::path folder = outputFolder();
    createFolder(folder);
    fs::path path = writeNumberedFile(folder, fileStem(r) + "-preview", ".pdf",
                                      [&](rtl::PendingFile& f) { writePdf(prepared, r.pdfExport, f); });
    if (r.previewForm()) r.previewForm()->lastFile = path;
    announce(path.string());
}

void defaultPrint(Report& r, const PreparedReport& prepared) {
    printToDefault(r, prepared);
}

} // namespace

// On return exactly one field tells the result: printer when the job was handed over, file when a
// PDF was written instead. Failures leave by exception.
PrintOutcome printToDefault(Report& r, const PreparedReport& prepared) {
    PrintOutcome outcome;
    outcome.printer = defaultPrinter();
    if (const std::optional<std::string>& printer = outcome.printer) {
        // The job's file lives only while it is handed to the printer, readable by its owner alone.
        rtl::PendingFile job((fs::temp_directory_path() / "tolvex-print.pdf").string(), 0600);
        writePdf(prepared, r.pdfExport, job);
        job.Finish();
        std::lock_guard lock(state().mutex);
        (state().printCommand ? state().printCommand : runLp)(*printer, prepared.title, job.TempPath());
        return outcome;
    }
    fs::path folder = outputFolder();
    createFolder(folder);
    outcome.file = writeNumberedFile(folder, fileStem(r) + "-printout", ".pdf",
                                     [&](rtl::PendingFile& f) { writePdf(prepared, r.pdfExport, f); });
    announce(outcome.file.string());
    return outcome;
}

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

// The function is copied under the lock and called after it is released, so an announcer may
// itself call setAnnouncer or outputFolder without deadlocking.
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

// Returns a copy to be run outside the lock; defaultPreview needs that, since it takes the same
// mutex through outputFolder and announce.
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

// The query runs unlocked, so a slow lpstat does not hold up the other accessors.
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

// Stem "ventas-preview" with n = 7 gives "ventas-preview-007.pdf"; from 1000 on the number simply
// grows wider. One name and one staging file are returned per call, hence the front() at the end.
fs::path writeNumberedFile(const fs::path& folder, const std::string& stem, const std::string& ext,
                           const std::function<void(rtl::PendingFile& file)>& writer) {
    // Written whole under a hidden name, then given the first free number: no name ever stands for an
    // unfinished file, and runs in parallel never share one.
    return rtl::WriteNumberedFiles(
               [&](int n) {
                   char num[16];
                   std::snprintf(num, sizeof num, "%03d", n);
                   return std::vector<std::string>{(folder / (stem + "-" + num + ext)).string()};
               },
               [&](const std::string& staging) {
                   rtl::WriteFileWhole(staging, writer);
                   return std::vector<std::string>{staging};
               })
        .front();
}

} // namespace report
