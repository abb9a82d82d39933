#pragma once
// Where previews and printouts go: the host's output folder, the announcement of each written file,
// and the preview and print sinks, all installable.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class PendingFile;
}

namespace report {

class Report;
struct PreparedReport;

// Default "./tolvex-out".
void setOutputFolder(const std::filesystem::path& folder);
std::filesystem::path outputFolder();

// Called with the path of every file the sinks write. Default: prints "wrote: PATH" on stdout.
using Announcer = std::function<void(const std::string& path)>;
void setAnnouncer(Announcer announcer); // an empty function restores the default
void announce(const std::string& path);

// Receives a prepared report to show. Default: writes the PDF into the output folder and announces it.
using PreviewSink = std::function<void(Report& report, const PreparedReport& prepared)>;
void setPreviewSink(PreviewSink sink); // an empty function restores the default
PreviewSink previewSink();

// Receives a prepared report to print. Default: the system's default printer through "lp" when CUPS
// names one, otherwise a PDF printout in the output folder, announced.
using PrintSink = std::function<void(Report& report, const PreparedReport& prepared)>;
void setPrintSink(PrintSink sink);
PrintSink printSink();

// What printing as the default sink does: the job sent to the default printer, or without one the
// PDF printout written in the output folder (and announced).
struct PrintOutcome {
    std::optional<std::string> printer; // the printer that took the job
    std::filesystem::path file;         // the PDF written in its place
};
PrintOutcome printToDefault(Report& report, const PreparedReport& prepared);

// The default printer's name ("lpstat -d"), nothing when there is none. Installable for tests.
using DefaultPrinterQuery = std::function<std::optional<std::string>()>;
void setDefaultPrinterQuery(DefaultPrinterQuery query);
std::optional<std::string> defaultPrinter();
// Sends a file to a printer; installable for tests. Default runs "lp -d PRINTER -t TITLE -- FILE".
using PrintCommand = std::function<void(const std::string& printer, const std::string& title,
                                        const std::filesystem::path& file)>;
void setPrintCommand(PrintCommand command);

// Writes a new file "<stem>-NNN<ext>" in the folder (NNN from 001, the first name free) and returns its
// path. The name is taken atomically, so parallel writers never share or overwrite a file; the file
// appears under it only complete, and a failure leaves neither it nor a temporary behind.
std::filesystem::path writeNumberedFile(const std::filesystem::path& folder, const std::string& stem,
                                        const std::string& ext,
                                        const std::function<void(rtl::PendingFile& file)>& writer);

} // namespace report
