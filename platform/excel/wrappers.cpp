/*
 * Forwards calls on the application, workbook and worksheet wrappers to an automation object that
 * each may or may not hold. Each wrapper keeps that object in a std::optional: ConnectTo fills it,
 * Disconnect empties it, and for the application Connect can also create it. The forwarding
 * methods go through DefaultInterface, the one place where the connection is checked, so a call
 * before connecting or after Disconnect raises rtl::EOleException.
 */
#include "platform/excel/wrappers.h"

#include "platform/rtl/exceptions.h"

namespace excel {

namespace {
// Being [[noreturn]], it lets the DefaultInterface methods dereference their optional straight
// after the check.
[[noreturn]] void notConnected(const char* wrapper) {
    throw rtl::EOleException(std::string(wrapper) + ": el objeto no está conectado a Excel");
}
} // namespace

// ---- TExcelApplication

void TExcelApplication::Connect() {
    // An existing connection is kept whatever ConnectKind now says; a changed kind takes effect
    // only after Disconnect.
    if (app_) return;
    switch (ConnectKind) {
    case ckNewInstance:
    case ckRunningOrNew:
        app_.emplace();
        return;
    case ckRunningInstance:
        throw rtl::EOleException("No hay ninguna instancia de Excel en ejecución a la que conectarse");
    case ckRemote:
        throw rtl::EOleException("No se admite la conexión a un Excel remoto");
    case ckAttachToInterface:
        throw rtl::EOleException("Con ckAttachToInterface la conexión se hace con ConnectTo");
    }
}

void TExcelApplication::ConnectTo(const ExcelApplication& application) {
    // Ignores ConnectKind and, unlike Connect, replaces an object already held.
    app_ = application;
}

void TExcelApplication::Disconnect() {
    app_.reset();
}

ExcelApplication& TExcelApplication::DefaultInterface() {
    // The reference returned points into app_, so it must not be used after Disconnect has emptied
    // it.
    if (!app_) notConnected("TExcelApplication");
    return *app_;
}

const ExcelApplication& TExcelApplication::DefaultInterface() const {
    if (!app_) notConnected("TExcelApplication");
    return *app_;
}

excel::Workbooks TExcelApplication::Workbooks() const {
    return DefaultInterface().Workbooks();
}
bool TExcelApplication::ScreenUpdating() const {
    return DefaultInterface().ScreenUpdating();
}
void TExcelApplication::SetScreenUpdating(bool value) {
    DefaultInterface().SetScreenUpdating(value);
}
bool TExcelApplication::Visible() const {
    return DefaultInterface().Visible();
}
void TExcelApplication::SetVisible(bool value) {
    DefaultInterface().SetVisible(value);
}
bool TExcelApplication::DisplayAlerts() const {
    return DefaultInterface().DisplayAlerts();
}
void TExcelApplication::SetDisplayAlerts(bool value) {
    DefaultInterface().SetDisplayAlerts(value);
}
void TExcelApplication::Quit() {
    // app_ stays filled after this call: Connected() remains true and Connect does nothing until
    // Disconnect is called.
    DefaultInterface().Quit();
}

// ---- TExcelWorkbook

void TExcelWorkbook::ConnectTo(const Workbook& workbook) {
    // Connecting again replaces the earlier workbook; no Disconnect is needed in between.
    book_ = workbook;
}

void TExcelWorkbook::Disconnect() {
    book_.reset();
}

Workbook& TExcelWorkbook::DefaultInterface() {
    if (!book_) notConnected("TExcelWorkbook");
    return *book_;
}

const Workbook& TExcelWorkbook::DefaultInterface() const {
    // Const twin of the check above, used by Name and Worksheets.
    if (!book_) notConnected("TExcelWorkbook");
    return *book_;
}

std::string TExcelWorkbook::Name() const {
    return DefaultInterface().Name();
}
excel::Worksheets TExcelWorkbook::Worksheets() const {
    return DefaultInterface().Worksheets();
}

// ---- TExcelWorksheet

void TExcelWorksheet::ConnectTo(const Worksheet& worksheet) {
    sheet_ = worksheet;
}

void TExcelWorksheet::Disconnect() {
    sheet_.reset();
}

Worksheet& TExcelWorksheet::DefaultInterface() {
    // As with the other wrappers, the reference lasts only as long as sheet_ stays filled.
    if (!sheet_) notConnected("TExcelWorksheet");
    return *sheet_;
}

const Worksheet& TExcelWorksheet::DefaultInterface() const {
    if (!sheet_) notConnected("TExcelWorksheet");
    return *sheet_;
}

std::string TExcelWorksheet::Name() const {
    return DefaultInterface().Name();
}

excel::Range TExcelWorksheet::Range(std::string_view cell1, std::string_view cell2) const {
    return DefaultInterface().Range(cell1, cell2);
}

excel::Range TExcelWorksheet::Range(std::string_view cell) const {
    return DefaultInterface().Range(cell);
}

} // namespace excel
