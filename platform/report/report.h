#pragma once
// The banded report engine: a loaded layout with its script, dataset links, registered functions and
// value handler; preparing it runs the bands over the datasets into a page model, which the preview,
// the printer and the exports take.
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/report/data_link.h"
#include "platform/report/layout.h"
#include "platform/report/page_model.h"
#include "platform/report/script.h"
#include "platform/rtl/variant.h"

namespace report {

enum class BorderIcon { SystemMenu, Minimize, Maximize, Help };

// The window the prepared report is shown in; the host's preview hook sets its caption and icons.
struct PreviewForm {
    std::string caption = "Preview";
    std::set<BorderIcon> borderIcons{BorderIcon::SystemMenu, BorderIcon::Minimize, BorderIcon::Maximize};
    std::filesystem::path lastFile; // the PDF the preview sink wrote, when it wrote one
};

struct PreviewOptions {
    bool allowEdit = false;
    std::vector<std::string> buttons{"print",   "load",      "save",  "export", "zoom",      "find",
                                     "outline", "pageSetup", "tools", "edit",   "navigator", "quickExport"};
    int zoomPercent = 100;
};

struct PdfExportSettings {
    bool useFileCache = true;
    bool showProgress = true;
    bool overwritePrompt = false;
    bool dataOnly = false;
    bool printOptimized = false;
    bool outline = false;
    bool background = false;
    bool htmlTags = true;
    int quality = 95; // pictures are embedded losslessly, so this never lowers them
    bool transparency = false;
    std::string title; // empty: the report's title, or the layout's name
    std::string author = "FastReport";
    std::string subject = "FastReport PDF export";
    std::string creator = "Tolvex";
    // The document carries no restrictions: printing, changing, copying and annotating are all allowed.
    bool pdfA = false;
};

struct RtfExportSettings {
    bool useFileCache = true;
    bool showProgress = true;
    bool overwritePrompt = false;
    bool dataOnly = false;
    bool picturesAsPng = true;
    bool wysiwyg = true;
    std::string creator = "FastReport";
    bool headerFooterAsText = true;
    bool autoSize = false;
};

struct BmpExportSettings {
    bool useFileCache = true;
    bool showProgress = true;
    bool overwritePrompt = false;
    bool dataOnly = false;
    int resolution = 96; // dots per inch
};

// get-value: a variable's name and a value to fill; leaving it untouched means "not answered".
using GetValueHandler = std::function<void(const std::string& varName, rtl::Variant& value)>;
// user-function: the name as the script wrote it, the arguments, and the result to set.
using UserFunctionHandler = std::function<void(
    const std::string& methodName, const std::vector<rtl::Variant>& params, rtl::Variant& result)>;

class RunState;

class Report {
public:
    Report();
    // Loads the embedded layout of that name and the script class registered for it.
    explicit Report(const std::string& layoutName);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    void loadEmbedded(const std::string& layoutName);
    // Loads a layout from its JSON text; the script registered under the layout's name comes with it.
    void loadFromJson(const std::string& json);
    Layout& layout();
    const std::string& name() const;

    void setScript(std::unique_ptr<Script> script);
    Script* script() const { return script_.get(); }

    // Links are found by their user name, case ignored; the caller keeps them alive.
    void setDataLink(DataLink& link);
    void removeDataLink(const std::string& userName);
    DataLink* dataLink(const std::string& userName) const;

    // Registers a parameterless function the script may call: "function Name: Boolean;" or just "Name".
    void addFunction(const std::string& declaration, const std::string& category = "",
                     const std::string& description = "");
    bool hasFunction(const std::string& name) const;
    // A script's call: a registered name goes to the user-function handler as written.
    rtl::Variant callFunction(const std::string& name, const std::vector<rtl::Variant>& params = {});

    GetValueHandler onGetValue;
    UserFunctionHandler onUserFunction;
    // Called with the report when its preview window is about to be shown.
    std::function<void(Report&)> onPreview;

    // Case of the name ignored; nullptr when the layout has no such object.
    ReportObject* findObject(const std::string& name) const;
    Memo* findMemo(const std::string& name) const;
    Band* findBand(const std::string& name) const;

    // The value of a declared variable (an expression); empty means "ask the value handler".
    void setVariable(const std::string& name, const std::string& expression);
    // A variable as a memo sees it: script, declared list, value handler; Empty when nobody answers.
    rtl::Variant variable(const std::string& name);

    // Runs the layout into pages. A handler's exception leaves here and the earlier pages are dropped.
    void prepareReport();
    const PreparedReport& preparedReport() const { return prepared_; }
    // During a run: the page being filled (1-based).
    int currentPage() const;

    // Prepares and hands the pages to the preview sink.
    void showReport();
    void showPreparedReport();
    PreviewForm* previewForm() { return previewForm_.get(); }
    PreviewOptions previewOptions;

    // Prepares and hands the pages to the print sink.
    void print();
    void printPrepared();

    // Exports of the prepared report. BMP and PNG write one image per page: the path itself for a
    // single page, "name_1.bmp", "name_2.bmp"... for more. Each returns the files written.
    std::vector<std::filesystem::path> exportToPdf(const std::filesystem::path& path);
    std::vector<std::filesystem::path> exportToRtf(const std::filesystem::path& path);
    std::vector<std::filesystem::path> exportToBmp(const std::filesystem::path& path);
    std::vector<std::filesystem::path> exportToPng(const std::filesystem::path& path);
    std::vector<std::filesystem::path> exportToText(const std::filesystem::path& path);

    PdfExportSettings pdfExport;
    RtfExportSettings rtfExport;
    BmpExportSettings bmpExport;

private:
    friend class RunState;
    std::unique_ptr<Layout> layout_;
    std::unique_ptr<Script> script_;
    std::vector<DataLink*> links_;
    std::vector<std::string> functions_;
    PreparedReport prepared_;
    std::unique_ptr<PreviewForm> previewForm_;
    RunState* run_ = nullptr;
};

// The exports of a prepared report, as Report's exports write them (each through a temporary name,
// renamed when complete); each returns the files written.
std::vector<std::filesystem::path> exportPdf(const PreparedReport& pages, const PdfExportSettings& settings,
                                             const std::filesystem::path& path);
std::vector<std::filesystem::path> exportRtf(const PreparedReport& pages, const RtfExportSettings& settings,
                                             const std::filesystem::path& path);
std::vector<std::filesystem::path> exportBmp(const PreparedReport& pages, const BmpExportSettings& settings,
                                             const std::filesystem::path& path);

} // namespace report
