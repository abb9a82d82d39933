// The preview and print sinks on screen and the progress window of long work.
#include "platform/screen/preview_sink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <memory>
#include <vector>

#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/rtl/progress.h"
#include "platform/screen/preview_window.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

namespace screen {

namespace {

// Shown once a piece of long work has run this long.
constexpr int kShowProgressAfterMs = 300;
// The screen's events run at most this often during the work.
constexpr int kEventsEveryMs = 40;

struct ProgressUi {
    int depth = 0;
    QElapsedTimer sinceStart, sinceEvents;
    QPointer<QProgressDialog> dialog;
};

ProgressUi& progressUi() {
    static ProgressUi ui;
    return ui;
}

// The application's title, as every window of the program shows it.
QString applicationTitle() {
    const std::string& title = vcl::Application().Title;
    return title.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(title);
}

QString labelOf(const rtl::ProgressState& s) {
    QString what = QString::fromUtf8(s.what.c_str());
    if (s.total > 0) return QString("%1: %2 de %3").arg(what).arg(std::min(s.done + 1, s.total)).arg(s.total);
    if (s.done > 0) return QString("%1: página %2").arg(what).arg(s.done);
    return what + "...";
}

// Between the steps of the work: the progress window appears when the work takes long, and the
// screen paints and answers the window system; user input waits until the work ends, so nothing
// reaches the model while it is busy.
void onProgress(const rtl::ProgressState& s) {
    if (!qApp || QThread::currentThread() != qApp->thread()) return;
    ProgressUi& ui = progressUi();
    using Phase = rtl::ProgressState::Phase;
    if (s.phase == Phase::Start) {
        if (ui.depth++ == 0) {
            ui.sinceStart.start();
            ui.sinceEvents.start();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    } else if (s.phase == Phase::End) {
        if (ui.depth > 0 && --ui.depth == 0) {
            delete ui.dialog.data();
            QApplication::restoreOverrideCursor();
        }
        return;
    }
    if (ui.depth == 0 || ui.sinceEvents.elapsed() < kEventsEveryMs) return;
    if (!ui.dialog && ui.sinceStart.elapsed() >= kShowProgressAfterMs) {
        auto* d = new QProgressDialog();
        d->setObjectName("ProgressDialog");
        d->setWindowTitle(applicationTitle());
        d->setCancelButton(nullptr);
        d->setWindowModality(Qt::ApplicationModal);
        d->setMinimumDuration(0);
        d->setAutoClose(false);
        d->setAutoReset(false);
        d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        ui.dialog = d;
        d->show();
    }
    if (ui.dialog) {
        ui.dialog->setRange(0, std::max(0, s.total));
        if (s.total > 0) ui.dialog->setValue(std::min(s.done, s.total));
        ui.dialog->setLabelText(labelOf(s));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ui.sinceEvents.restart();
}

std::vector<QPointer<PreviewWindow>>& openPreviews() {
    static std::vector<QPointer<PreviewWindow>> windows;
    return windows;
}

bool& registered() {
    static bool r = false;
    return r;
}

rtl::ProgressHook& previousHook() {
    static rtl::ProgressHook h;
    return h;
}

void showPreview(report::Report& r, const report::PreparedReport& prepared) {
    report::PreviewForm form;
    if (const report::PreviewForm* f = r.previewForm()) form = *f;
    if (form.caption.empty()) form.caption = applicationTitle().toStdString();
    auto* w = new PreviewWindow(std::make_shared<const report::PreparedReport>(prepared), form,
                                PreviewExports{r.pdfExport, r.rtfExport, r.bmpExport});
    auto& open = openPreviews();
    open.erase(std::remove_if(open.begin(), open.end(), [](const QPointer<PreviewWindow>& p) { return !p; }),
               open.end());
    open.emplace_back(w);
    w->show();
    w->raise();
    w->activateWindow();
}

// A printout on screen: the job goes to the default printer and the status panel says so; without
// a printer a message box says there is none and names the PDF written in its place.
void printOnScreen(report::Report& r, const report::PreparedReport& prepared) {
    const report::PrintOutcome done = report::printToDefault(r, prepared);
    if (done.printer) {
        // The hint event shows the text in the status panel, also when it was shown before.
        vcl::Application().SetHint("");
        vcl::Application().SetHint("El reporte se envió a la impresora " + *done.printer + ".");
        return;
    }
    // The message goes in front of the work's progress window, which would cover it.
    delete progressUi().dialog.data();
    vcl::MessageBox("No hay ninguna impresora instalada.\rEl reporte se guardó en el archivo PDF " + done.file.string(),
                    vcl::Application().Title, vcl::MB_OK | vcl::MB_ICONWARNING);
}

} // namespace

void registerPreviewWindow() {
    if (registered()) return;
    registered() = true;
    report::setPreviewSink(showPreview);
    report::setPrintSink(printOnScreen);
    previousHook() = rtl::SetProgressHook(onProgress);
}

void unregisterPreviewWindow() {
    if (!registered()) return;
    registered() = false;
    report::setPreviewSink({});
    report::setPrintSink({});
    rtl::SetProgressHook(std::move(previousHook()));
    for (QPointer<PreviewWindow>& w : openPreviews())
        if (w) {
            w->close();
            delete w.data();
        }
    openPreviews().clear();
    ProgressUi& ui = progressUi();
    delete ui.dialog.data();
    while (ui.depth > 0) {
        --ui.depth;
        QApplication::restoreOverrideCursor();
    }
}

} // namespace screen
