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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/data/dataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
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
    // Keys are the model's button names and are compared exactly. The captions hold accented
    // letters as UTF-8, so they are read with fromUtf8.
    static const std::pair<const char*, const char*> captions[] = {
        {"OK", "Aceptar"},        {"Cancel", "Cancelar"},     {"Yes", "Sí"},         {"No", "No"},
        {"Abort", "Abortar"},     {"Retry", "Reintentar"},    {"Ignore", "Ignorar"}, {"All", "Todos"},
        {"NoToAll", "No a todos"}, {"YesToAll", "Sí a todos"}, {"Help", "Ayuda"},     {"Close", "Cerrar"},
    };
    for (const auto& [model, caption] : captions)
        if (name == model) return QString::fromUtf8(caption);
    // A name outside the table is shown as it stands, so an unlisted button still gets a caption.
    return qs(name);
}

// The role only tells Qt how to arrange the buttons; messageBox takes its answer from the button
// pressed, not from the role. "Cancel", "Abort", "Ignore", "Close" and unlisted names end in
// RejectRole.
QMessageBox::ButtonRole buttonRole(const std::string& name) {
    if (name == "OK" || name == "Yes" || name == "All" || name == "YesToAll" || name == "Retry")
        return QMessageBox::AcceptRole;
    if (name == "No" || name == "NoToAll") return QMessageBox::NoRole;
    if (name == "Help") return QMessageBox::HelpRole;
    return QMessageBox::RejectRole;
}

// Works on the request's icon words; an empty or unlisted word gives a box without an icon.
QMessageBox::Icon iconOf(const std::string& icon) {
    if (icon == "error") return QMessageBox::Critical;
    if (icon == "warning") return QMessageBox::Warning;
    if (icon == "information") return QMessageBox::Information;
    if (icon == "question") return QMessageBox::Question;
    return QMessageBox::NoIcon;
}

// An open modal dialog comes first, so a message raised from inside the selection dialog sits over
// it and not over the locked form behind. With no active window the result is null and the dialog
// has no parent.
QWidget* dialogParent() {
    QWidget* w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

// Builds the box from the request, runs it and turns the pressed widget back into the model's
// button name. The captions are translated, so they cannot serve as the answer.
vcl::TDialogAnswer messageBox(const vcl::TDialogRequest& r) {
    QMessageBox box(dialogParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(qs(r.Title));
    // Line breaks of the other platform end with a carriage return alone.
    QString text = qs(r.Text);
    // The pair goes first: replacing the single carriage return before it would turn each "\r\n"
    // into two breaks. "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    box.setIcon(iconOf(r.Icon));
    // Keeps each widget beside its model name, for the lookup after exec(). The box owns the
    // buttons.
    std::vector<std::pair<QAbstractButton*, std::string>> buttons;
    QAbstractButton* escape = nullptr;
    for (const std::string& name : r.Buttons) {
        QPushButton* b = box.addButton(buttonCaption(name), buttonRole(name));
        b->setObjectName(qs(name));
        buttons.emplace_back(b, name);
        if (name == r.DefaultButton) box.setDefaultButton(b);
        // "Cancel" takes the Escape key wherever it stands; otherwise the first of "No", "OK" or
        // "Close" does. For Yes, No, Cancel the choice is first "No" and then "Cancel"; for Yes,
        // No it stays "No". With none of these names Qt applies its own rule.
        if (name == "Cancel" || (!escape && (name == "No" || name == "OK" || name == "Close"))) escape = b;
    }
    if (escape) box.setEscapeButton(escape);
    box.exec();
    vcl::TDialogAnswer a;
    // The default button is the answer when no listed button matches the one clicked. Escape and
    // the window's close button count as a click on the escape button.
    a.Button = r.DefaultButton;
    for (const auto& [b, name] : buttons)
        if (box.clickedButton() == b) a.Button = name;
    return a;
}

// "Texto|*.txt|Todos|*.*" as the file dialog's filters.
QStringList nameFilters(const std::string& filter) {
    // Parts are taken two by two, a title and its patterns: "Datos|*.txt;*.csv" gives "Datos
    // (*.txt *.csv)", since Qt separates patterns with spaces. A last title without patterns is
    // dropped, and an empty filter gives an empty list.
    QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out;
}

// Answers "OK" with the chosen path, or "Cancel" with the file name left as the answer was
// created. Nothing is written here; the caller gets only the name.
vcl::TDialogAnswer saveDialog(const vcl::TDialogRequest& r) {
    QFileDialog dialog(dialogParent(), qs(r.Title));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    // Qt's own dialog is asked for, because the captions set below are written into its widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Guardar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("&Nombre:"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    // A request without a folder of its own starts in the program's output folder.
    dialog.setDirectory(qs(r.InitialDir.empty() ? vcl::OutputFolder() : r.InitialDir));
    // Qt appends this suffix to a name typed without an extension.
    if (!r.DefaultExt.empty()) dialog.setDefaultSuffix(qs(r.DefaultExt));
    const QStringList filters = nameFilters(r.Filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // The proposed name goes in after the directory, so that a bare name belongs to that folder.
    if (!r.FileName.empty()) dialog.selectFile(qs(r.FileName));
    vcl::TDialogAnswer a;
    a.Button = "Cancel";
    // Both conditions are needed: front() on an empty selection would be undefined.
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
    // A model colour with no valid Qt counterpart starts the dialog on white.
    dialog.setCurrentColor(start.isValid() ? start : QColor(Qt::white));
    vcl::TDialogAnswer a;
    a.Button = "Cancel";
    if (dialog.exec() == QDialog::Accepted) {
        a.Button = "OK";
        // The colour is set only on acceptance, so on "Cancel" the caller should look at Button
        // and not at Color.
        a.Color = fromQColor(dialog.selectedColor());
    }
    return a;
}

// The function given to the object model by InstallDialogs. Every kind other than the two named
// here is answered by a message box.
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
    // Goes through the object model's MessageBox instead of calling messageBox above directly.
    vcl::MessageBox(message, vcl::Application().Title, vcl::MB_OK | vcl::MB_ICONERROR);
}

// Runs `action` for a key pressed in `widget` (the key then goes no further).
class KeyFilter : public QObject {
public:
    // The filter is active from construction until it is destroyed, when Qt drops it from the
    // widget. It has no parent, so whoever creates it must keep it alive as long as the key should
    // work.
    KeyFilter(QWidget* widget, int key, std::function<void()> action) : key_(key), action_(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the bare key counts: Shift+Supr still reaches the widget. The Enter of the numeric
        // keypad is another key for Qt (Key_Enter) and is not caught by a filter for Key_Return.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_ &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            action_();
            // True ends the event here. For Enter in the value edit this keeps the dialog from
            // also pressing its default button.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int key_;
    std::function<void()> action_;
};

// The operators in words, each with the control's operator and, for LIKE, how the typed value
// becomes its pattern (%1 the value); `help` is the value edit's placeholder.
struct Operador {
    const char* words;
    const char* sql;
    // Null for operators that take the typed text unchanged.
    const char* pattern;
    const char* help;
};
// The row number is also the index in the operator combo, which is filled in this order and read
// back by index. Four rows share LIKE, so the SQL operator alone does not identify a row;
// conditionText tells them apart by the pattern.
const Operador kOperadores[] = {
    {"igual a", "=", nullptr, nullptr},
    {"distinto de", "<>", nullptr, nullptr},
    {"menor que", "<", nullptr, nullptr},
    {"menor o igual a", "<=", nullptr, nullptr},
    {"mayor que", ">", nullptr, nullptr},
    {"mayor o igual a", ">=", nullptr, nullptr},
    {"contiene", "LIKE", "%%1%", nullptr},
    {"empieza por", "LIKE", "%1%", nullptr},
    {"termina en", "LIKE", "%%1", nullptr},
    {"se parece a", "LIKE", "%1", "con comodines: % (varios caracteres) y _ (uno)"},
    {"entre", "BETWEEN", nullptr, "desde;hasta"},
    {"en la lista", "IN", nullptr, "valor1;valor2;..."},
    {"vacío", "IS NULL", nullptr, nullptr},
    {"no vacío", "IS NOT NULL", nullptr, nullptr},
};

// A field as the grid titles it, with its name beside the title when they differ.
QString fieldTitle(const runtime::TJXDBQbe& qbe, const std::string& name) {
    // Without a dataset, or when the field is not in it, the label stays empty and the plain name
    // is shown.
    const data::TField* f = qbe.Dataset() ? qbe.Dataset()->FindField(name) : nullptr;
    const std::string label = f ? f->DisplayLabel() : std::string();
    // The comparison ignores case, so a field "NOMBRE" labelled "Nombre" is not shown twice.
    if (label.empty() || rtl::SameText(label, name)) return qs(name);
    return QStringLiteral("%1 (%2)").arg(qs(label), qs(name));
}

// A condition in words: "Concepto igual a 120", "Nombres contiene ANA".
QString conditionText(const runtime::TJXDBQbe& qbe, const runtime::QbeCondition& c) {
    QString words = qs(c.Operator), value = qs(c.Value);
    if (c.Operator == "LIKE") {
        // The pattern read back as the words that give it; one with wildcards of its own is "se parece a".
        const QString inner = value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
        // What is left after taking off the outer wildcards must be non-empty and hold no
        // wildcard. "A%B%" fails because "A%B" still has one, and a lone "%" fails because nothing
        // is left; both stay "se parece a".
        auto plain = [](const QString& v) { return !v.isEmpty() && !v.contains('%') && !v.contains('_'); };
        words = QStringLiteral("se parece a");
        // "%ANA%" reads "contiene ANA", "ANA%" reads "empieza por ANA" and "%ANA" reads "termina
        // en ANA". This undoes the patterns of kOperadores.
        if (value.startsWith('%') && value.endsWith('%') && plain(inner)) {
            words = QStringLiteral("contiene"), value = inner;
        } else if (value.endsWith('%') && plain(value.chopped(1))) {
            words = QStringLiteral("empieza por"), value = value.chopped(1);
        } else if (value.startsWith('%') && plain(value.mid(1))) {
            words = QStringLiteral("termina en"), value = value.mid(1);
        }
    } else {
        // A range reads "entre 100 y 130" however its two ends were separated.
        if (c.Operator == "BETWEEN")
            value.replace(QRegularExpression(QStringLiteral("\\s+AND\\s+|\\s*;\\s*"),
                                             QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral(" y "));
        // LIKE was dealt with above, and the other operators stand once in the table, so the first
        // match is the right one. An operator not in the table is shown by its own text.
        for (const Operador& o : kOperadores)
            if (c.Operator == o.sql) {
                words = QString::fromUtf8(o.words);
                break;
            }
    }
    QString text = fieldTitle(qbe, c.Field) + QLatin1Char(' ') + words;
    // Conditions without a value, such as "vacío", end at the operator with no trailing space.
    if (!value.isEmpty()) text += QLatin1Char(' ') + value;
    return text;
}

// The selection dialog of the query-by-example control: conditions on the offered fields (an
// operator from the fixed set and a value typed per field) and orderings; "Aceptar" opens the
// selection. Every condition goes through the control's own validation, with its messages.
bool selectionDialog(runtime::TJXDBQbe& qbe) {
    // The dialog works on the control itself: each condition or ordering is added or removed at
    // once, not gathered until "Aceptar". The result only says how the dialog was closed. The
    // widgets are children of this local dialog and go with it.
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
    auto* remove = new QPushButton(QStringLiteral("&Quitar"), conditions);
    remove->setObjectName(QStringLiteral("quitar"));
    remove->setToolTip(QStringLiteral("Quita la condición elegida (Supr)"));
    // Fields by their titles (the name is the item's data, what the control is given).
    const std::vector<std::string> offered = qbe.CamposOfrecidos();
    for (const std::string& f : offered)
        field->addItem(fieldTitle(qbe, f), qs(f));
    // Same order as the table, so that currentIndex() can be used as its index.
    for (const Operador& o : kOperadores)
        op->addItem(QString::fromUtf8(o.words));
    cl->addWidget(new QLabel(QStringLiteral("Campo"), conditions), 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("Operador"), conditions), 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("Valor"), conditions), 0, 2);
    cl->addWidget(field, 1, 0);
    cl->addWidget(op, 1, 1);
    cl->addWidget(value, 1, 2);
    cl->addWidget(add, 1, 3);
    cl->addWidget(list, 2, 0, 2, 3);
    cl->addWidget(remove, 2, 3, Qt::AlignTop);
    cl->setColumnStretch(0, 2);
    cl->setColumnStretch(2, 2);
    layout->addWidget(conditions);
    // The value edit follows the operator: no value for "vacío", a hint for lists and ranges.
    auto followOperator = [op, value] {
        // currentIndex() is -1 when nothing is selected; the first row is used then instead of
        // reading before the table.
        const Operador& o = kOperadores[std::max(0, op->currentIndex())];
        // Matches both "IS NULL" and "IS NOT NULL", the operators that take no value.
        const bool none = std::string(o.sql).find("NULL") != std::string::npos;
        value->setEnabled(!none);
        // Text left in the disabled edit would still be taken by "Aceptar" as a condition waiting
        // to be added.
        if (none) value->clear();
        value->setPlaceholderText(o.help ? QString::fromUtf8(o.help) : QString());
    };
    QObject::connect(op, &QComboBox::currentIndexChanged, &dialog, followOperator);
    // The combo was filled before the connection was made, so the first row sent no signal to this
    // handler and is applied by hand.
    followOperator();

    auto* orders = new QGroupBox(QStringLiteral("Ordenamientos"), &dialog);
    auto* ol = new QGridLayout(orders);
    auto* orderField = new QComboBox(orders);
    orderField->setObjectName(QStringLiteral("campoOrden"));
    for (const std::string& f : offered)
        orderField->addItem(fieldTitle(qbe, f), qs(f));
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

    // The box's accepted and rejected signals are not connected; the buttons act through the click
    // handlers set further down. The roles only place them.
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QPushButton* clear = buttons->addButton(QStringLiteral("&Limpiar"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("limpiar"));
    layout->addWidget(buttons);

    // Both lists are rebuilt from the control, so they show what it really holds. A row number in
    // the condition list is therefore the index of that condition, which removeCondition relies
    // on.
    auto refresh = [&] {
        list->clear();
        for (const runtime::QbeCondition& c : qbe.Condiciones())
            list->addItem(conditionText(qbe, c));
        remove->setEnabled(list->count() > 0);
        // The last condition is selected, so "Quitar" can be pressed repeatedly to take them out
        // from the end.
        if (list->count() > 0) list->setCurrentRow(list->count() - 1);
        orderList->clear();
        for (const runtime::QbeOrder& o : qbe.Ordenamientos())
            orderList->addItem(fieldTitle(qbe, o.Field) + (o.Descending ? QStringLiteral(", descendente") : QString()));
    };
    refresh();
    // Adds the typed condition; false (with the control's message shown) when it refuses it. What was
    // typed stays in the dialog.
    auto addCondition = [&]() -> bool {
        const Operador& o = kOperadores[std::max(0, op->currentIndex())];
        // With "contiene" and ANA the pattern "%%1%" gives "%ANA%". Wildcards in the typed text
        // are kept: "empieza por" with A_B sends "A_B%", which the list then shows as "se parece
        // a". Without a pattern the text goes as typed, such as "100;130" for a range.
        const QString typed = o.pattern ? QString::fromUtf8(o.pattern).arg(value->text()) : value->text();
        try {
            // The field goes by the name kept in the item's data, not by the title shown.
            qbe.QbeAddCondition(ss(field->currentData().toString()), o.sql, ss(typed));
        } catch (const rtl::Exception& e) {
            showRefusal(e.Message());
            return false;
        }
        // Reached only when the control took the condition. The edit must be emptied, or "Aceptar"
        // would add the same condition again.
        value->clear();
        refresh();
        return true;
    };
    QObject::connect(add, &QPushButton::clicked, &dialog, [&] { addCondition(); });
    // Enter in the value adds the condition typed there; with nothing typed it presses "Aceptar".
    KeyFilter enter(value, Qt::Key_Return, [&] {
        // click() runs the same handler as the mouse, so "Aceptar" has one path whichever way it
        // is pressed.
        if (value->text().isEmpty())
            ok->click();
        else
            addCondition();
    });
    QObject::connect(addOrder, &QPushButton::clicked, &dialog, [&] {
        try {
            qbe.QbeAddOrder(ss(orderField->currentData().toString()), descending->isChecked());
        } catch (const rtl::Exception& e) {
            showRefusal(e.Message());
        }
        // Runs after a refusal too, and then shows the orderings unchanged.
        refresh();
    });
    // "Quitar" and Supr take the chosen condition out.
    auto removeCondition = [&] {
        // Supr can be pressed in an empty list, where the current row is -1; the button is
        // disabled in that case.
        if (list->currentRow() < 0) return;
        qbe.QbeRemoveCondition(list->currentRow());
        refresh();
    };
    QObject::connect(remove, &QPushButton::clicked, &dialog, removeCondition);
    // Both key filters are locals declared after the dialog, so they are destroyed before it and
    // before nothing else can use what their actions refer to.
    KeyFilter supr(list, Qt::Key_Delete, removeCondition);
    QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
        qbe.QbeClear();
        refresh();
    });
    // The handler closes the dialog itself because a refused condition must keep it open, with the
    // typed value there to correct.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // A value typed and not yet added counts as a condition.
        if (!value->text().isEmpty() && !addCondition()) return;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Enter presses "Aceptar" from places that do not use the key themselves; the value edit has
    // its own filter for it.
    ok->setDefault(true);

    // Must be matched by ModalFinished after exec(). No return may be put between the two, or the
    // application would go on counting a modal dialog as open.
    vcl::Application().ModalStarted();
    const int result = dialog.exec();
    vcl::Application().ModalFinished();
    return result == QDialog::Accepted;
}

// `date` is both the day to start on and the result; it is written only when the dialog is
// accepted.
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
    // Zero counts as no date, and the calendar then opens on the day given by rtl::Date().
    rtl::TDateTime start = date != 0 ? date : rtl::Date();
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(start, y, m, d);
    calendar->setSelectedDate(QDate(y, m, d));
    calendar->setCurrentPage(y, m);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // A double click or Enter on a day accepts it directly, with the same effect as "Aceptar".
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    // The calendar opens below its button (above it when the screen has no room below).
    const ControlPeer* peer = ControlPeer::of(&picker);
    // With no peer, no widget or a hidden button, the dialog is left where Qt places it.
    if (QWidget* button = peer ? peer->widget() : nullptr; button && button->isVisible()) {
        // The dialog has not been shown yet, so it is laid out first; its size is needed to decide
        // where it fits.
        dialog.adjustSize();
        const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
        QPoint at = button->mapToGlobal(QPoint(0, button->height()));
        const QRect area = button->screen()->availableGeometry();
        // With the button at y 700, 25 high, a dialog 250 high and an area ending at 767, 725 +
        // 250 passes the end, so the dialog goes to 700 - 250 = 450.
        if (at.y() + size.height() > area.bottom()) at.setY(button->mapToGlobal(QPoint(0, 0)).y() - size.height());
        // Keeps the dialog within the sides of the screen: 300 wide on an area from 0 to 1023, x
        // 900 becomes 723. The inner max keeps the upper limit from falling below the lower one,
        // which std::clamp does not allow, when the dialog is wider than the area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        // Comes last so that a dialog moved above its button does not start over the top of the
        // screen.
        at.setY(std::max(at.y(), area.top()));
        dialog.move(at);
    }

    vcl::Application().ModalStarted();
    const int result = dialog.exec();
    vcl::Application().ModalFinished();
    if (result != QDialog::Accepted) return false;
    const QDate picked = calendar->selectedDate();
    // Built from year, month and day alone, so a time of day in the incoming date is not carried
    // over.
    date = rtl::EncodeDate(picked.year(), picked.month(), picked.day());
    return true;
}

// The handlers that were in place before InstallDialogs, kept so that UninstallDialogs can put
// them back.
struct Previous {
    vcl::TDialogAnswerer answerer;
    runtime::TQbeDialogDriver qbe;
    runtime::TCalendarDriver calendar;
};

// A function-local static, created on first use and so independent of the order in which other
// statics are initialised.
Previous& previous() {
    static Previous p;
    return p;
}

} // namespace

void InstallDialogs() {
    // Each setter returns the handler it replaces. Installing twice in a row would save this
    // unit's own handlers over the earlier ones, so each call needs its UninstallDialogs before
    // the next.
    previous().answerer = vcl::SetDialogAnswerer(answer);
    previous().qbe = runtime::SetQbeDialogDriver(selectionDialog);
    previous().calendar = runtime::SetCalendarDriver(calendarDialog);
}

void UninstallDialogs() {
    // The saved handlers are moved out, so they can be restored once per InstallDialogs.
    vcl::SetDialogAnswerer(std::move(previous().answerer));
    runtime::SetQbeDialogDriver(std::move(previous().qbe));
    runtime::SetCalendarDriver(std::move(previous().calendar));
}

} // namespace screen
