// Dialogs on screen: the dialog service of the object model answered by real modal dialogs (message
// boxes with the program's Spanish texts, icons and button captions, file dialogs for saving, the
// colour dialog), the selection dialog of the query-by-example control and the date pickers'
// calendar. Each dialog raises the application's modal events, so the form locks meanwhile.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/rtl/datetime.h"
#include "platform/runtime/jxdbqbe.h"
#include "platform/runtime/jxfecha.h"
#include "platform/screen/peer_base.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"

namespace screen {

namespace {

// The Spanish caption of a dialog button of the model.
QString buttonCaption(const std::string& name) {
    static const std::pair<const char*, const char*> captions[] = {
        {"OK", "Aceptar"},        {"Cancel", "Cancelar"},     {"Yes", "Sí"},         {"No", "No"},
        {"Abort", "Abortar"},     {"Retry", "Reintentar"},    {"Ignore", "Ignorar"}, {"All", "Todos"},
        {"NoToAll", "No a todos"}, {"YesToAll", "Sí a todos"}, {"Help", "Ayuda"},     {"Close", "Cerrar"},
    };
    for (const auto& [model, caption] : captions)
        if (name == model) return QString::fromUtf8(caption);
    return qs(name);
}

QMessageBox::ButtonRole buttonRole(const std::string& name) {
    if (name == "OK" || name == "Yes" || name == "All" || name == "YesToAll" || name == "Retry")
        return QMessageBox::AcceptRole;
    if (name == "No" || name == "NoToAll") return QMessageBox::NoRole;
    if (name == "Help") return QMessageBox::HelpRole;
    return QMessageBox::RejectRole;
}

QMessageBox::Icon iconOf(const std::string& icon) {
    if (icon == "error") return QMessageBox::Critical;
    if (icon == "warning") return QMessageBox::Warning;
    if (icon == "information") return QMessageBox::Information;
    if (icon == "question") return QMessageBox::Question;
    return QMessageBox::NoIcon;
}

QWidget* dialogParent() {
    QWidget* w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

vcl::TDialogAnswer messageBox(const vcl::TDialogRequest& r) {
    QMessageBox box(dialogParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(qs(r.Title));
    // Line breaks of the other platform end with a carriage return alone.
    QString text = qs(r.Text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    box.setIcon(iconOf(r.Icon));
    std::vector<std::pair<QAbstractButton*, std::string>> buttons;
    QAbstractButton* escape = nullptr;
    for (const std::string& name : r.Buttons) {
        QPushButton* b = box.addButton(buttonCaption(name), buttonRole(name));
        b->setObjectName(qs(name));
        buttons.emplace_back(b, name);
        if (name == r.DefaultButton) box.setDefaultButton(b);
        if (name == "Cancel" || (!escape && (name == "No" || name == "OK" || name == "Close"))) escape = b;
    }
    if (escape) box.setEscapeButton(escape);
    box.exec();
    vcl::TDialogAnswer a;
    a.Button = r.DefaultButton;
    for (const auto& [b, name] : buttons)
        if (box.clickedButton() == b) a.Button = name;
    return a;
}

// "Texto|*.txt|Todos|*.*" as the file dialog's filters.
QStringList nameFilters(const std::string& filter) {
    QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out;
}

vcl::TDialogAnswer saveDialog(const vcl::TDialogRequest& r) {
    QFileDialog dialog(dialogParent(), qs(r.Title));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Guardar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("&Nombre:"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setDirectory(qs(r.InitialDir.empty() ? vcl::OutputFolder() : r.InitialDir));
    if (!r.DefaultExt.empty()) dialog.setDefaultSuffix(qs(r.DefaultExt));
    const QStringList filters = nameFilters(r.Filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!r.FileName.empty()) dialog.selectFile(qs(r.FileName));
    vcl::TDialogAnswer a;
    a.Button = "Cancel";
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        a.Button = "OK";
        a.FileName = ss(dialog.selectedFiles().front());
    }
    return a;
}

vcl::TDialogAnswer colorDialog(const vcl::TDialogRequest& r) {
    QColorDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(qs(r.Title));
    QColor start = toQColor(r.Color);
    dialog.setCurrentColor(start.isValid() ? start : QColor(Qt::white));
    vcl::TDialogAnswer a;
    a.Button = "Cancel";
    if (dialog.exec() == QDialog::Accepted) {
        a.Button = "OK";
        a.Color = fromQColor(dialog.selectedColor());
    }
    return a;
}

vcl::TDialogAnswer answer(const vcl::TDialogRequest& r) {
    switch (r.Kind) {
    case vcl::TDialogKind::SaveDialog:
        return saveDialog(r);
    case vcl::TDialogKind::ColorDialog:
        return colorDialog(r);
    default:
        return messageBox(r);
    }
}

// Shows an error of the dialogs' own validation, as the script actions report it.
void showRefusal(const std::string& message) {
    vcl::MessageBox(message, vcl::Application().Title, vcl::MB_OK | vcl::MB_ICONERROR);
}

const char* const kOperators[] = {"=", "<>", "<", "<=", ">", ">=", "LIKE", "IN", "BETWEEN", "IS NULL", "IS NOT NULL"};

// The selection dialog of the query-by-example control: conditions on the offered fields (an
// operator from the fixed set and a value typed per field) and orderings; "Aceptar" opens the
// selection. Every condition goes through the control's own validation, with its messages.
bool selectionDialog(runtime::TJXDBQbe& qbe) {
    QDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("SelectionDialog"));
    dialog.setWindowTitle(qbe.Hint.empty() ? QStringLiteral("Selección") : qs(qbe.Hint));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dialog);

    auto* conditions = new QGroupBox(QStringLiteral("Condiciones"), &dialog);
    auto* cl = new QGridLayout(conditions);
    auto* field = new QComboBox(conditions);
    field->setObjectName(QStringLiteral("campo"));
    auto* op = new QComboBox(conditions);
    op->setObjectName(QStringLiteral("operador"));
    auto* value = new QLineEdit(conditions);
    value->setObjectName(QStringLiteral("valor"));
    auto* add = new QPushButton(QStringLiteral("A&gregar"), conditions);
    add->setObjectName(QStringLiteral("agregar"));
    auto* list = new QListWidget(conditions);
    list->setObjectName(QStringLiteral("condiciones"));
    const std::vector<std::string> offered = qbe.CamposOfrecidos();
    for (const std::string& f : offered)
        field->addItem(qs(f));
    for (const char* o : kOperators)
        op->addItem(QString::fromUtf8(o));
    cl->addWidget(new QLabel(QStringLiteral("Campo"), conditions), 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("Operador"), conditions), 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("Valor"), conditions), 0, 2);
    cl->addWidget(field, 1, 0);
    cl->addWidget(op, 1, 1);
    cl->addWidget(value, 1, 2);
    cl->addWidget(add, 1, 3);
    cl->addWidget(list, 2, 0, 1, 4);
    layout->addWidget(conditions);

    auto* orders = new QGroupBox(QStringLiteral("Ordenamientos"), &dialog);
    auto* ol = new QGridLayout(orders);
    auto* orderField = new QComboBox(orders);
    orderField->setObjectName(QStringLiteral("campoOrden"));
    for (const std::string& f : offered)
        orderField->addItem(qs(f));
    auto* descending = new QCheckBox(QStringLiteral("&Descendente"), orders);
    descending->setObjectName(QStringLiteral("descendente"));
    auto* addOrder = new QPushButton(QStringLiteral("Agregar &orden"), orders);
    addOrder->setObjectName(QStringLiteral("agregarOrden"));
    auto* orderList = new QListWidget(orders);
    orderList->setObjectName(QStringLiteral("ordenamientos"));
    ol->addWidget(orderField, 0, 0);
    ol->addWidget(descending, 0, 1);
    ol->addWidget(addOrder, 0, 2);
    ol->addWidget(orderList, 1, 0, 1, 3);
    layout->addWidget(orders);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QPushButton* clear = buttons->addButton(QStringLiteral("&Limpiar"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("limpiar"));
    layout->addWidget(buttons);

    auto refresh = [&] {
        list->clear();
        for (const runtime::QbeCondition& c : qbe.Condiciones())
            list->addItem(qs(c.Field + " " + c.Operator + (c.Value.empty() ? "" : " " + c.Value)));
        orderList->clear();
        for (const runtime::QbeOrder& o : qbe.Ordenamientos())
            orderList->addItem(qs(o.Field + (o.Descending ? " DESC" : "")));
    };
    refresh();
    // Adds the typed condition; false (with the control's message shown) when it refuses it. What was
    // typed stays in the dialog.
    auto addCondition = [&]() -> bool {
        try {
            qbe.QbeAddCondition(ss(field->currentText()), ss(op->currentText()), ss(value->text()));
        } catch (const rtl::Exception& e) {
            showRefusal(e.Message());
            return false;
        }
        value->clear();
        refresh();
        return true;
    };
    QObject::connect(add, &QPushButton::clicked, &dialog, [&] { addCondition(); });
    QObject::connect(value, &QLineEdit::returnPressed, &dialog, [&] { addCondition(); });
    QObject::connect(addOrder, &QPushButton::clicked, &dialog, [&] {
        try {
            qbe.QbeAddOrder(ss(orderField->currentText()), descending->isChecked());
        } catch (const rtl::Exception& e) {
            showRefusal(e.Message());
        }
        refresh();
    });
    QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
        qbe.QbeClear();
        refresh();
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // A value typed and not yet added counts as a condition.
        if (!value->text().isEmpty() && !addCondition()) return;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    ok->setDefault(false);
    ok->setAutoDefault(false);
    add->setAutoDefault(false);

    vcl::Application().ModalStarted();
    const int result = dialog.exec();
    vcl::Application().ModalFinished();
    return result == QDialog::Accepted;
}

bool calendarDialog(runtime::TJxFecha& picker, rtl::TDateTime& date) {
    QDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("CalendarDialog"));
    dialog.setWindowTitle(picker.Hint.empty() ? QStringLiteral("Fecha") : qs(picker.Hint));
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("calendario"));
    calendar->setLocale(QLocale(QLocale::Spanish));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    rtl::TDateTime start = date != 0 ? date : rtl::Date();
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(start, y, m, d);
    calendar->setSelectedDate(QDate(y, m, d));
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);

    vcl::Application().ModalStarted();
    const int result = dialog.exec();
    vcl::Application().ModalFinished();
    if (result != QDialog::Accepted) return false;
    const QDate picked = calendar->selectedDate();
    date = rtl::EncodeDate(picked.year(), picked.month(), picked.day());
    return true;
}

struct Previous {
    vcl::TDialogAnswerer answerer;
    runtime::TQbeDialogDriver qbe;
    runtime::TCalendarDriver calendar;
};

Previous& previous() {
    static Previous p;
    return p;
}

} // namespace

void InstallDialogs() {
    previous().answerer = vcl::SetDialogAnswerer(answer);
    previous().qbe = runtime::SetQbeDialogDriver(selectionDialog);
    previous().calendar = runtime::SetCalendarDriver(calendarDialog);
}

void UninstallDialogs() {
    vcl::SetDialogAnswerer(std::move(previous().answerer));
    runtime::SetQbeDialogDriver(std::move(previous().qbe));
    runtime::SetCalendarDriver(std::move(previous().calendar));
}

} // namespace screen
