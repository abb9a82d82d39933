// The parameters form of the program on screen, in the host's window, driven by real key and mouse
// events on the toolkit's offscreen platform.
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <dlfcn.h>

#include <set>

#include "host/error_dialog.h"
#include "host/host_abi.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/runtime/frm_gn_acerc.h"
#include "shell/DLLUFORM.h"
#include "platform/vcl/handover.h"
#include "platform/screen/screen.h"
#include "platform/vcl/dialogs.h"
#include "selection/UNmRMenu.h"
#include "tests/platform/screen/screen_fixture.h"
#include "tests/selection/programa_fixture.h"

namespace {

using programa_test::Programa;

// Adds the host's window to the program that the base fixture runs, so that tests can act on
// widgets and compare them with the model form. The test parameter is the database engine.
class FormOnScreen : public Programa {
protected:
    void SetUp() override {
        // The screen comes first: the form shows while the open entry creates it.
        screen::registerScreen();
        Programa::SetUp();
        // The base fixture may have skipped or failed, and then there is no form to put in a
        // window. TearDown has to cope with the members left unset.
        if (IsSkipped() || HasFatalFailure()) return;
        // The fixture answers dialogs with their default button; here the screen answers them.
        fixtureAnswerer_ = vcl::SetDialogAnswerer({});
        // Registering the screen again, after the fixture's answerer is taken away, puts the
        // screen in charge of the dialogs that the base setup had taken over.
        screen::unregisterScreen();
        screen::registerScreen();
        window_ = std::make_unique<screen::HostWindow>(form());
        window_->Show();
        // The window is found by its object name among the visible top-level widgets; host_ is a
        // plain pointer to it, while window_ holds the ownership.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "HostWindow" && w->isVisible()) host_ = qobject_cast<QMainWindow*>(w);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use host_
        // without checking it.
        ASSERT_NE(host_, nullptr);
        vcl::SetOutputFolder((home_ / "out").string());
        // The sink captures this fixture, so it must be removed before the fixture goes. paginas_
        // stays 0 until a report reaches the preview.
        report::setPreviewSink(
            [this](report::Report&, const report::PreparedReport& p) { paginas_ = p.pages.size(); });
        QTest::qWait(20);
    }
    // Undoes SetUp from the outside in: the window goes while the form still exists, then the base
    // closes the program, and the screen, which was registered first, leaves last.
    void TearDown() override {
        report::setPreviewSink({});
        vcl::SetOutputFolder("");
        window_.reset();
        // Empty when SetUp stopped early, in which case the base fixture's answerer was not
        // replaced and must not be overwritten.
        if (fixtureAnswerer_) vcl::SetDialogAnswerer(std::move(fixtureAnswerer_));
        Programa::TearDown();
        screen::unregisterScreen();
    }

    // The form's own widget, inside the window's scrolled client area.
    QWidget* FormWidget() { return host_->findChild<QScrollArea*>("HostClientArea")->widget(); }
    // The window's client area resized to `width` by `height`; false when it did not come.
    bool resizeClient(int width, int height) {
        // The window is larger than its client area by menu and frame, so that difference is added
        // to the wanted size. With a window 540 high around an area of 520, asking for 800 resizes
        // the window to 820.
        QWidget* area = host_->centralWidget();
        host_->resize(width + host_->width() - area->width(), height + host_->height() - area->height());
        return screen_test::waitFor([&] { return area->width() == width && area->height() == height; });
    }
    // Chooses the item of `box` whose data is `data`.
    static void choose(QComboBox* box, const QString& data) {
        // A missing item gives -1. The assertion then leaves this helper alone, so the caller goes
        // on with the old choice and the test is marked as failed.
        const int i = box->findData(data);
        ASSERT_GE(i, 0) << data.toStdString();
        box->setCurrentIndex(i);
    }
    // Finds a control of the form by name and type, null when either does not match. It searches
    // below the form's own widget, so menu bar and dialogs are out of its reach.
    template <class W> W* widget(const char* name) {
        return FormWidget()->findChild<W*>(QString::fromUtf8(name));
    }
    // The event is sent straight to the widget and handled before the call returns; no pointer
    // moves and no waiting is needed.
    void enter(QWidget* w) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    }
    void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    // Company 2, accumulated values, November against December 2024, typed into the widgets.
    void seleccionComparativa() {
        // Brings the form to the state most tests start from, with the dataset open and the grid
        // about to fill. The grid follows by events, so callers that look at its rows wait for
        // them.
        elegirEmpresa("2");
        auto* origen = widget<QComboBox>("CmbBoxTabla");
        origen->setFocus();
        origen->setCurrentIndex(1);
        // Qt emits `activated` for a choice made by the user, not for setCurrentIndex, so the test
        // emits it to let the form react.
        emit origen->activated(1);
        for (auto [name, text] : {std::pair{"EdtFecIni1", "01/11/2024"}, {"EdtFecFin1", "30/11/2024"},
                                  {"EdtFecIni2", "01/12/2024"}, {"EdtFecFin2", "31/12/2024"}}) {
            auto* e = widget<QLineEdit>(name);
            e->setFocus();
            // Typing replaces the selected text; without the selection the keys would be added to
            // the date already there.
            e->selectAll();
            QTest::keyClicks(e, QString::fromUtf8(text));
        }
        // Runs the selection directly, without opening its dialog.
        form().DBQbe1->QbeRun();
    }

    std::unique_ptr<screen::HostWindow> window_;
    QMainWindow* host_ = nullptr;
    vcl::TDialogAnswerer fixtureAnswerer_;
    size_t paginas_ = 0;
};

// Compares the window's title, menus, shortcuts and disabled items with what the program's form
// defines.
TEST_P(FormOnScreen, TheHostWindowShowsTheFormWithItsMenu) {
    ASSERT_NE(host_, nullptr);
    EXPECT_EQ(host_->windowTitle().toStdString(), form().Caption());
    QStringList menus;
    for (QAction* a : host_->menuBar()->actions())
        menus << a->text();
    // The spacer is left out; the connection shows at the right of the menu bar, also at the designed
    // width (no menu hidden behind the bar's extension button).
    ASSERT_EQ(menus, (QStringList{"&Archivo", "E&xportar"}));
    ASSERT_TRUE(resizeClient(806, 520));
    // The connection sits in the menu bar's right corner, outside the form, so it is reached
    // through the bar and not through widget().
    QWidget* conexion = host_->menuBar()->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(conexion, nullptr);
    EXPECT_EQ(conexion->objectName(), "InfoBde");
    EXPECT_TRUE(conexion->toolTip().startsWith("Motor :")) << conexion->toolTip().toStdString();
    EXPECT_TRUE(conexion->isVisible());
    EXPECT_GE(conexion->width(), 120);
    EXPECT_LE(conexion->geometry().right(), host_->menuBar()->width());
    // The corner widget must not lie over the last menu, or that menu could not be clicked.
    EXPECT_FALSE(conexion->geometry().intersects(host_->menuBar()->actionGeometry(host_->menuBar()->actions()[1])));
    // This is the name Qt itself gives the button that collects menus with no room. It may not
    // have been created, which is as good as hidden.
    auto* extension = host_->menuBar()->findChild<QWidget*>("qt_menubar_ext_button");
    EXPECT_TRUE(!extension || !extension->isVisible());
    QMenu* exportar = host_->menuBar()->actions()[1]->menu();
    ASSERT_NE(exportar, nullptr);
    QStringList items;
    QStringList keys;
    for (QAction* a : exportar->actions()) {
        items << a->text();
        // An item without a shortcut adds an empty string, so positions in `keys` match those in
        // `items`.
        keys << a->shortcut().toString();
    }
    EXPECT_EQ(items, (QStringList{"Texto", "Dbase", "Paradox", "Administrador de Tareas", "QBE"}));
    EXPECT_EQ(keys[3], "Alt+Q");
    EXPECT_EQ(keys[4], "Ctrl+Q");
    // The items that nothing in the program does show disabled.
    QStringList disabled;
    for (QAction* menu : host_->menuBar()->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (!a->isEnabled()) disabled << a->text();
    // The list runs over both menus in order, so the item from the first menu comes before those
    // of "Exportar".
    EXPECT_EQ(disabled, (QStringList{QString::fromUtf8("Preparar Página ..."), "Texto", "Dbase", "Paradox",
                                     "Administrador de Tareas"}));
    EXPECT_EQ(widget<QPushButton>("BitBtnPrelimin")->text(), "&Preliminar");
}

// Tab goes through the form as the eye reads it, the focus on screen where the model has it; the
// grid keeps Tab among its cells and passes it on from its last cell (Shift+Tab from its first) and
// when it is empty; Ctrl+Tab and Ctrl+Shift+Tab leave it.
TEST_P(FormOnScreen, TabFollowsTheFormAsItReadsAndLeavesTheGrid) {
    // Presses Tab until the focus is back on the title and returns the names passed, the title
    // last. The limit of 30 ends the walk if the title is not reached, and a step without an
    // active control ends it too. Each step also checks that the focused widget and the model's
    // active control have the same name.
    auto tabs = [&] {
        std::vector<std::string> order;
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const vcl::TWinControl* active = form().ActiveControl();
            if (!active) break;
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), active->Name());
            order.push_back(active->Name());
            if (active == form().EdtTitulo) break;
        }
        return order;
    };
    auto* titulo = widget<QLineEdit>("EdtTitulo");
    titulo->setFocus();
    // The model learns of the focus through events, so the walk starts once it agrees with the
    // screen; otherwise the first step could be compared with the old control.
    ASSERT_TRUE(screen_test::waitFor([&] { return form().ActiveControl() == form().EdtTitulo; }));
    // The grid is empty: it passes the focus on.
    EXPECT_EQ(tabs(), (std::vector<std::string>{"cmbEmpresa", "CmbBoxTabla", "EdtFecIni1", "EdtFecFin1", "EdtFecIni2",
                                                "EdtFecFin2", "rbComparativo", "DBGFrm", "BitBtnPrelimin",
                                                "BitBtnImprimir", "EdtTitulo"}));
    // Shift+Tab from the first control wraps round to the last one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form().ActiveControl(), form().BitBtnImprimir);
    // With "Resumen Abonos" the payroll types come between the dates and the kinds.
    elegirTipo(1);
    titulo->setFocus();
    ASSERT_TRUE(screen_test::waitFor([&] { return form().ActiveControl() == form().EdtTitulo; }));
    EXPECT_EQ(tabs(), (std::vector<std::string>{"cmbEmpresa", "CmbBoxTabla", "EdtFecIni1", "EdtFecFin1", "chkNormal",
                                                "chkExtranomina", "chkAdicional", "chkDefinitiva", "chkCesantias",
                                                "chkVacaciones", "chkPrima", "chkPrimaExtra", "rbResAbonos", "DBGFrm",
                                                "BitBtnPrelimin", "BitBtnImprimir", "EdtTitulo"}));
    // Back to the comparison, since the selection below types into the second pair of dates, which
    // the other kind takes out of the tab order.
    elegirTipo(0);

    seleccionComparativa();
    auto* grid = widget<QTableView>("DBGFrm");
    // The steps below use row 1 and the last cell, so the rows have to be there first.
    ASSERT_TRUE(screen_test::waitFor([&] { return grid->model() && grid->model()->rowCount() > 1; }));
    const int rows = grid->model()->rowCount(), columns = grid->model()->columnCount();
    // Puts the focus on the grid, waits until the model agrees, and only then chooses the cell
    // from which the key is pressed.
    auto inGrid = [&](int row, int column) {
        grid->setFocus();
        EXPECT_TRUE(screen_test::waitFor([&] { return form().ActiveControl() == form().DBGFrm; }));
        grid->setCurrentIndex(grid->model()->index(row, column));
    };
    // Checks both sides of the focus, the model's active control and the widget on screen, since
    // either could move without the other.
    auto focusIs = [&](vcl::TWinControl* control) {
        EXPECT_EQ(form().ActiveControl(), control) << (form().ActiveControl() ? form().ActiveControl()->Name() : "");
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), control->Name());
    };
    inGrid(0, 0);
    QTest::keyClick(grid, Qt::Key_Tab);
    focusIs(form().DBGFrm);
    // From the first cell Tab moves one column to the right, and the focus stays in the grid.
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    focusIs(form().BitBtnPrelimin);
    // A cell in the middle: here plain Shift+Tab would just move one cell back, so leaving the
    // grid shows that Ctrl does it.
    inGrid(1, 1);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    focusIs(form().rbComparativo);
    // The last cell of the last row, from which plain Tab passes the focus on to the button that
    // follows the grid.
    inGrid(rows - 1, columns - 1);
    QTest::keyClick(grid, Qt::Key_Tab);
    focusIs(form().BitBtnPrelimin);
    inGrid(0, 0);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    focusIs(form().rbComparativo);
}

// Every dialog opens with the focus on its first control; Escape does what its cancel button does
// (or closes a box that has "Aceptar" alone), also when a button has the focus; Enter presses the
// focused button, else the default one.
TEST_P(FormOnScreen, EscapeAndEnterWorkInEveryDialog) {
    // The focus once the dialog's window is active.
    auto focused = [] {
        // The focus arrives with the window's activation, a moment after the dialog opens, so it
        // is waited for and not read at once.
        screen_test::waitFor([] { return QApplication::focusWidget() != nullptr; });
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // A model form left open by a key that did nothing is closed, so that the test goes on.
    auto shows = std::make_shared<int>(0);
    // Gives the focus to `target`, or leaves it where the dialog put it when `target` is null, and
    // presses the key there. The wait for an active window matters because the focus is settled
    // only then.
    auto press = [shows](QWidget& w, const char* target, Qt::Key key) {
        screen_test::waitFor([&] { return w.isActiveWindow() && QApplication::focusWidget(); });
        QWidget* to = target ? w.findChild<QWidget*>(target) : QApplication::focusWidget();
        ASSERT_NE(to, nullptr) << target;
        to->setFocus();
        EXPECT_TRUE(screen_test::waitFor([&] { return to->hasFocus(); })) << target;
        QTest::keyClick(to, key);
        // Becomes null when the dialog is destroyed, so the timer below never touches a deleted
        // widget.
        QPointer<QWidget> open(&w);
        // Each press takes the next number, and its timer closes the dialog only if no later press
        // has come. Say press 1 is followed by press 2 within three seconds: timer 1 finds the
        // count at 2 and does nothing. The counter is shared, so it lives as long as any timer
        // that holds it.
        QTimer::singleShot(3000, [open, shows, show = ++*shows] {
            if (open && open->isVisible() && *shows == show) open->close();
        });
    };
    // The About box: "Aceptar" alone.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        QString first;
        vcl::TModalResult result = vcl::mrNone;
        // The action for a dialog is set up before the click that opens it: the click returns only
        // when the modal dialog has closed, so nothing after it could answer.
        screen_test::onNextModal([&](QWidget& w) {
            first = focused();
            press(w, nullptr, key);
            // The box's result is read here, while its global pointer is set; once the box has
            // closed the pointer is null again.
            if (FrmGnAcerc) result = FrmGnAcerc->ModalResult();
        });
        QTest::mouseClick(widget<QLabel>("ImgTolvex"), Qt::LeftButton);
        EXPECT_EQ(first, "BitBtnAceptar");
        EXPECT_EQ(result, key == Qt::Key_Escape ? vcl::mrCancel : vcl::mrOk);
    }

    // "Reportes CTS": it opens on its options; Escape cancels from either button, Enter presses
    // "Aceptar" from the options and the focused button from a button.
    struct Case {
        // Null means the control that has the focus when the dialog opens.
        const char* target;
        Qt::Key key;
        vcl::TModalResult result;
    };
    for (const Case& c : {Case{"BitBtnAceptar", Qt::Key_Escape, vcl::mrCancel}, Case{"BitBtn2", Qt::Key_Escape, vcl::mrCancel},
                          Case{"BitBtn2", Qt::Key_Return, vcl::mrCancel}, Case{"RdGrpOpciones_0", Qt::Key_Return, vcl::mrOk},
                          Case{nullptr, Qt::Key_Escape, vcl::mrCancel}}) {
        // A new form for each case, so neither the result nor the focus of the one before can
        // carry over.
        TFrmMenu menu(nullptr);
        SCOPED_TRACE(std::string(c.target ? c.target : "-") + (c.key == Qt::Key_Escape ? " Escape" : " Enter"));
        QPointer<QWidget> firstFocus;
        screen_test::onNextModal([&](QWidget& w) {
            // Called for its wait alone: the first focus is read on the next line, before press
            // moves it.
            focused();
            firstFocus = QApplication::focusWidget();
            press(w, c.target, c.key);
        });
        EXPECT_EQ(menu.ShowModal(), c.result);
        bool inOptions = false;
        // The focus lies on one option inside the group, so the search climbs from that widget
        // through its parents to the group's name.
        for (QWidget* w = firstFocus; w; w = w->parentWidget())
            inOptions = inOptions || w->objectName() == "RdGrpOpciones";
        EXPECT_TRUE(inOptions) << (firstFocus ? firstFocus->objectName().toStdString() : "no focus");
    }

    // A question: Escape answers No also when "Sí" has the focus.
    screen_test::onNextModal([&](QWidget& w) { press(w, "Yes", Qt::Key_Escape); });
    EXPECT_EQ(vcl::MessageDlg("¿Seguir?", vcl::mtConfirmation, {vcl::mbYes, vcl::mbNo}, 0), vcl::mrNo);

    // The selection dialog: Escape from "Aceptar" cancels, Enter in the field list accepts.
    for (auto [target, key, accepted] : {std::tuple{"OK", Qt::Key_Escape, false}, std::tuple{"campo", Qt::Key_Return, true}}) {
        QString first;
        int result = -1;
        screen_test::onNextModal([&](QWidget& w) {
            first = focused();
            press(w, target, key);
            // Read inside the action, right after the key, while the dialog object still exists.
            result = static_cast<QDialog&>(w).result();
        });
        QTest::mouseClick(widget<QToolButton>("DBQbe1"), Qt::LeftButton);
        EXPECT_EQ(first, "campo");
        EXPECT_EQ(result, accepted ? QDialog::Accepted : QDialog::Rejected) << target;
    }

    // The calendar: Escape from "Aceptar" keeps the edit.
    const std::string antes = form().EdtFecIni1->Text();
    screen_test::onNextModal([&](QWidget& w) { press(w, "OK", Qt::Key_Escape); });
    QTest::mouseClick(widget<QToolButton>("JxFecIni1"), Qt::LeftButton);
    // "Unknown" is what the picker reports when no date was accepted.
    EXPECT_EQ(form().JxFecIni1->Fecha(), "Unknown");
    EXPECT_EQ(form().EdtFecIni1->Text(), antes);
}

// Entering a button shows its hint on the panel and in the model alike; leaving it brings back the
// default text.
TEST_P(FormOnScreen, HoverShowsTheHintInTheStatusPanelAndLeavingRestoresIt) {
    auto* prelim = widget<QPushButton>("BitBtnPrelimin");
    auto* hint = widget<QLabel>("PnlHint");
    enter(prelim);
    EXPECT_EQ(hint->text().toStdString(), form().BitBtnPrelimin->Hint);
    EXPECT_EQ(form().PnlHint->Caption(), form().BitBtnPrelimin->Hint);
    leave(prelim);
    EXPECT_EQ(hint->text().toStdString(), kTextoHintDefecto);
}

TEST_P(FormOnScreen, TheFormFollowsTheWindowWithEveryButtonInSightAndScrollsBelowItsDesignedSize) {
    QWidget* view = FormWidget();
    auto* grid = widget<QTableView>("DBGFrm");
    auto* panel = widget<QWidget>("PnlOkCancel");
    auto* status = widget<QWidget>("PnlStatus");
    auto* excel = widget<QWidget>("BtnExcel");
    const char* const buttons[] = {"BitBtnPrelimin", "BitBtnImprimir", "DBQbe1",   "BtnExcel",  "JxFecIni1",
                                   "JxFecFin1",      "JxFecIni2",      "JxFecFin2", "NotasTolvex"};
    int gridWidth = 0, gridHeight = 0;
    // The sizes go upwards, because each round also expects the grid to be wider and higher than
    // in the round before; the first one compares with 0.
    for (auto [width, height] : {std::pair{806, 520}, {1200, 800}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ASSERT_TRUE(resizeClient(width, height));
        // The widget and the model take the new size in separate steps, so both are waited for
        // before anything is measured.
        ASSERT_TRUE(screen_test::waitFor([&] { return view->width() == width && form().ClientWidth() == width; }));
        EXPECT_EQ(form().ClientHeight(), height);
        // The command panel centred as the base form centres it (244 at the designed 806), beside "Excel".
        EXPECT_EQ(panel->x(), (width - 317) / 2);
        // Centring alone could push the panel over the Excel button at the narrowest width.
        EXPECT_FALSE(panel->geometry().intersects(excel->geometry()));
        // Every button in sight, inside the form and not covered by another control.
        for (const char* name : buttons) {
            QWidget* b = widget<QWidget>(name);
            ASSERT_NE(b, nullptr) << name;
            EXPECT_TRUE(b->isVisible()) << name;
            // Buttons sit in nested panels, so their position is translated into the form's
            // coordinates before it is compared with the form's area.
            const QRect r(b->mapTo(view, QPoint(0, 0)), b->size());
            EXPECT_TRUE(view->rect().contains(r)) << name;
            // Asks what lies on top at the button's centre: the button itself or a child of it.
            // Anything else covers it and would take the click.
            QWidget* top = view->childAt(r.center());
            EXPECT_TRUE(top == b || b->isAncestorOf(top)) << name << " covered by "
                                                          << (top ? top->objectName().toStdString() : "nothing");
        }
        // The status bar docked at the bottom over the whole width; the grid grows with the window,
        // ending above the command panel.
        EXPECT_EQ(status->geometry(), QRect(0, height - 24, width, 24));
        // The grid keeps a fixed total margin of 16 to the form's width: 790 at 806, 1184 at 1200.
        EXPECT_EQ(grid->width(), width - 16);
        EXPECT_LT(grid->geometry().bottom(), panel->y());
        EXPECT_GT(grid->width(), gridWidth);
        EXPECT_GT(grid->height(), gridHeight);
        gridWidth = grid->width();
        gridHeight = grid->height();
    }
    // Below the designed size the form keeps it and the window scrolls over the rest.
    ASSERT_TRUE(resizeClient(700, 450));
    auto* area = host_->findChild<QScrollArea*>("HostClientArea");
    ASSERT_TRUE(screen_test::waitFor([&] { return form().ClientWidth() == 806; }));
    // The client area is 700 by 450, smaller than the designed 806 by 520 both ways, so both
    // scroll bars must have some range.
    EXPECT_EQ(view->size(), QSize(806, 520));
    EXPECT_TRUE(screen_test::waitFor([&] {
        return area->horizontalScrollBar()->maximum() > 0 && area->verticalScrollBar()->maximum() > 0;
    })) << area->horizontalScrollBar()->maximum() << " " << area->verticalScrollBar()->maximum();
    // A control that takes the focus out of view is scrolled into it; the area never takes the focus.
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    auto* prelim = widget<QWidget>("BitBtnPrelimin");
    // The button stands near the lower edge, out of sight at this size; giving it the focus has to
    // move the vertical bar.
    prelim->setFocus();
    ASSERT_TRUE(screen_test::waitFor([&] { return area->verticalScrollBar()->value() > 0; }));
    // A scrolled form has a negative position inside the viewport, so the negated position is the
    // corner of the visible part, in the form's own coordinates.
    const QRect shown(-view->x(), -view->y(), area->viewport()->width(), area->viewport()->height());
    EXPECT_TRUE(shown.contains(QRect(prelim->mapTo(view, QPoint(0, 0)), prelim->size())))
        << area->verticalScrollBar()->value();
}

TEST_P(FormOnScreen, AMessageDuringAReportDisablesTheFormAndItsGridsUntilItCloses) {
    seleccionComparativa();
    bool formOff = false, gridOff = false, modelOff = false;
    QString text;
    // The three states are read while the message is open, since closing it enables everything
    // again.
    screen_test::onNextModal([&](QWidget& w) {
        text = qobject_cast<QMessageBox*>(&w) ? qobject_cast<QMessageBox*>(&w)->text() : QString();
        formOff = !FormWidget()->isEnabled();
        gridOff = !widget<QTableView>("DBGFrm")->isEnabled();
        // The model has to agree with the widgets: code that asks the form whether it is enabled
        // must get the same answer as the user sees.
        modelOff = !form().Enabled() && !form().DBGFrm->Enabled();
        QTest::keyClick(&w, Qt::Key_Return);
    });
    // The Excel command tells the user to wait in a message box before it builds the workbook.
    QTest::mouseClick(widget<QToolButton>("BtnExcel"), Qt::LeftButton);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Ésta operación puede tardar un momento."))) << text.toStdString();
    EXPECT_TRUE(formOff);
    EXPECT_TRUE(gridOff);
    EXPECT_TRUE(modelOff);
    // With the message closed, the form and its grid take input again.
    EXPECT_TRUE(FormWidget()->isEnabled());
    EXPECT_TRUE(widget<QTableView>("DBGFrm")->isEnabled());
    // "Excel" takes no focus; Alt+E presses it from the keyboard.
    text.clear();
    screen_test::onNextModal([&](QWidget& w) {
        text = qobject_cast<QMessageBox*>(&w) ? qobject_cast<QMessageBox*>(&w)->text() : QString();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    auto* excel = widget<QToolButton>("BtnExcel");
    excel->window()->activateWindow();
    // Shortcuts reach only the active window, so Alt+E would be lost if it were sent earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(excel->window()));
    QTest::keyClick(widget<QLineEdit>("EdtTitulo"), Qt::Key_E, Qt::AltModifier);
    // A button pressed by its key clicks a moment later, as it shows itself pressed first.
    screen_test::waitFor([&] { return !text.isEmpty(); });
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Ésta operación puede tardar un momento."))) << text.toStdString();
}

TEST_P(FormOnScreen, ABadDateGetsTheProgramsMessageAndTheFormKeepsWhatWasTyped) {
    seleccionComparativa();
    auto* fin = widget<QLineEdit>("EdtFecFin1");
    fin->setFocus();
    fin->selectAll();
    QTest::keyClicks(fin, "31/13/2024");
    // Messages from earlier steps are dropped, so the one found below comes from this click.
    programa_test::errorsShown().clear();
    QTest::mouseClick(widget<QPushButton>("BitBtnPrelimin"), Qt::LeftButton);
    ASSERT_FALSE(programa_test::errorsShown().empty());
    EXPECT_NE(programa_test::errorsShown().back().message.find("Inválida"), std::string::npos);
    // Month 13 makes the date invalid. Neither the widget nor the model may correct or empty the
    // text, so that the user can mend it.
    EXPECT_EQ(fin->text(), "31/13/2024");
    EXPECT_EQ(form().EdtFecFin1->Text(), "31/13/2024");
}

// The listener of the host's error library, as the host installs it.
void setErrorListener(TolvexErrorListener listener) {
    // The library is looked for in the folder named by the environment, or beside the executable
    // when the variable is missing or empty.
    const char* bin = std::getenv("TOLVEX_BIN_DIR");
    const std::string binDir = bin && *bin ? bin : os::ExecutableFolder();
    // If the library is already loaded, dlopen returns that same copy, so the listener is set
    // where the program's errors arrive.
    void* lib = dlopen((binDir + "/libVQuError.so").c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto set = reinterpret_cast<VQuErrorSetListenerFunc>(dlsym(lib, "VQuErrorSetListener"));
    ASSERT_NE(set, nullptr);
    set(listener);
    // Gives back the reference taken above; it does not unload a library that others still hold.
    dlclose(lib);
}

// On the desktop without a script the host shows the program's errors in a modal error dialog.
TEST_P(FormOnScreen, OnTheDesktopABadDateGetsTheHostsErrorDialogAndTheFormKeepsWhatWasTyped) {
    seleccionComparativa();
    auto* fin = widget<QLineEdit>("EdtFecFin1");
    fin->setFocus();
    fin->selectAll();
    QTest::keyClicks(fin, "31/13/2024");
    setErrorListener(&host::ShowErrorDialog);
    // The destructor puts the fixture's listener back however the test ends, also when an
    // assertion returns early.
    struct Restore {
        ~Restore() { setErrorListener(&programa_test::onError); }
    } restore;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false, formOff = false, gridOff = false, modelOff = false;
    screen_test::onNextModal([&](QWidget& w) {
        auto* box = qobject_cast<QMessageBox*>(&w);
        // Anything but a message box is closed here, as the click that opened it would otherwise
        // not return and the test would hang.
        if (!box) {
            ADD_FAILURE() << "not a message box: " << w.objectName().toStdString();
            if (auto* d = qobject_cast<QDialog*>(&w)) d->reject();
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // All the buttons are gathered, so the check below shows that "Aceptar" is the sole way to
        // answer.
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        modal = box->isModal();
        formOff = !FormWidget()->isEnabled();
        gridOff = !widget<QTableView>("DBGFrm")->isEnabled();
        modelOff = !form().Enabled() && !form().DBGFrm->Enabled();
        if (!box->buttons().isEmpty()) QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    });
    QTest::mouseClick(widget<QPushButton>("BitBtnPrelimin"), Qt::LeftButton);
    EXPECT_EQ(title.toStdString(), form().NotasTolvex->TituloForma);
    EXPECT_EQ(text.toStdString(), "La Fecha Final para el Primer Intervalo es Inválida");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons.join("|").toStdString(), "Aceptar");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(formOff);
    EXPECT_TRUE(gridOff);
    EXPECT_TRUE(modelOff);
    // The click has returned, so the dialog must be gone and the form free again.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(FormWidget()->isEnabled());
    // The refused date stopped the report before it reached the preview.
    EXPECT_EQ(paginas_, 0u);
    EXPECT_EQ(fin->text(), "31/13/2024");
    EXPECT_EQ(form().EdtFecFin1->Text(), "31/13/2024");
    // The other date, typed by the selection helper, is untouched as well.
    EXPECT_EQ(widget<QLineEdit>("EdtFecIni1")->text(), "01/11/2024");
}

TEST_P(FormOnScreen, TheSelectionDialogBuildsAConditionAndOpensTheDataset) {
    seleccionComparativa();
    // Takes a concept that company 2 really has, so the condition built from it finds rows.
    const std::string concepto =
        rtl::Trim(rtl::VarToStr(valor("SELECT MIN(cod_conc) FROM nm_acumu WHERE cod_empr = 2")));
    ASSERT_FALSE(concepto.empty());
    QStringList campos;
    QString refused;
    screen_test::onNextModal([&](QWidget& w) {
        auto* campo = w.findChild<QComboBox*>("campo");
        for (int i = 0; i < campo->count(); ++i)
            campos << campo->itemData(i).toString();
        // A value that does not suit the field gets the control's own message; the dialog stays.
        choose(campo, "val_acum");
        w.findChild<QComboBox*>("operador")->setCurrentText("mayor que");
        QTest::keyClicks(w.findChild<QLineEdit*>("valor"), "mucho");
        // The refusal opens a second dialog over this one, so its action is set up inside the
        // first, before the click that brings it up.
        screen_test::onNextModal([&](QWidget& box) {
            refused = qobject_cast<QMessageBox*>(&box) ? qobject_cast<QMessageBox*>(&box)->text() : "?";
            QTest::keyClick(&box, Qt::Key_Return);
        });
        QTest::mouseClick(w.findChild<QPushButton*>("agregar"), Qt::LeftButton);
        // The refused value stays in its edit for the user to correct.
        EXPECT_EQ(w.findChild<QLineEdit*>("valor")->text(), "mucho");
        choose(campo, "cod_conc");
        w.findChild<QComboBox*>("operador")->setCurrentText("igual a");
        // From here the same dialog is used for a condition that suits its field, after the old
        // value has been cleared.
        auto* valor = w.findChild<QLineEdit*>("valor");
        valor->clear();
        QTest::keyClicks(valor, QString::fromStdString(concepto));
        choose(w.findChild<QComboBox*>("campoOrden"), "cod_empl");
        // The sort has a button of its own; it must be pressed before "OK" for the ORDER BY
        // checked below to exist.
        QTest::mouseClick(w.findChild<QPushButton*>("agregarOrden"), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    QTest::mouseClick(widget<QToolButton>("DBQbe1"), Qt::LeftButton);
    EXPECT_TRUE(campos.contains("cod_conc")) << campos.join(",").toStdString();
    EXPECT_FALSE(campos.contains("NOM_EMPL")); // excluded
    EXPECT_NE(refused.toStdString().find("val_acum"), std::string::npos) << refused.toStdString();
    // One condition: the refused value on val_acum left none behind.
    ASSERT_EQ(form().DBQbe1->Condiciones().size(), 1u);
    YClientDataSet& q = dm().QryNmRpren;
    ASSERT_TRUE(q.Active());
    // Without at least one row the loop below would pass without checking anything.
    ASSERT_GT(q.RecordCount(), 0);
    for (q.First(); !q.Eof(); q.Next())
        EXPECT_EQ(rtl::Trim(q.FieldByName("cod_conc").AsString()), concepto);
    EXPECT_NE(q.CommandText().find("ORDER BY"), std::string::npos);
    // The grid shows the rows of the selection.
    auto* grid = widget<QTableView>("DBGFrm");
    ASSERT_TRUE(screen_test::waitFor([&] { return grid->model()->rowCount() == q.RecordCount(); }));
}

TEST_P(FormOnScreen, TheSelectionDialogSpeaksInTitlesAndWordsAndRemovesOneCondition) {
    seleccionComparativa();
    QStringList campos, operadores, condiciones;
    // Holds a copy of the conditions taken while the dialog is open, as the control is cleared and
    // filled again further down.
    std::vector<runtime::QbeCondition> construidas;
    screen_test::onNextModal([&](QWidget& w) {
        auto* campo = w.findChild<QComboBox*>("campo");
        auto* operador = w.findChild<QComboBox*>("operador");
        auto* valor = w.findChild<QLineEdit*>("valor");
        auto* lista = w.findChild<QListWidget*>("condiciones");
        for (int i = 0; i < campo->count(); ++i)
            campos << campo->itemText(i);
        for (int i = 0; i < operador->count(); ++i)
            operadores << operador->itemText(i);
        // Three conditions in words, typed as a user types them.
        auto agregar = [&](const char* field, const char* words, const char* text) {
            // The field is chosen first, then the words, then the value, in the order in which a
            // user fills the dialog.
            choose(campo, field);
            operador->setCurrentText(QString::fromUtf8(words));
            valor->clear();
            // "vacío" has no value to type, so its empty text sends no keys.
            if (*text) QTest::keyClicks(valor, QString::fromUtf8(text));
            QTest::mouseClick(w.findChild<QPushButton*>("agregar"), Qt::LeftButton);
        };
        agregar("nro_cont", "contiene", "00");
        // Two bounds are typed in one edit with a semicolon between them; the list shows them as
        // "100 y 130".
        agregar("cod_conc", "entre", "100;130");
        agregar("cod_carg", "vacío", "");
        EXPECT_FALSE(valor->isEnabled()); // "vacío" takes no value
        // Supr on the first condition, then "Quitar" on the last one.
        lista->setFocus();
        lista->setCurrentRow(0);
        QTest::keyClick(lista, Qt::Key_Delete);
        // After the deletion two conditions remain, so the last row is 1, the one on cod_carg.
        // Removing it leaves the middle one, on cod_conc.
        lista->setCurrentRow(lista->count() - 1);
        QTest::mouseClick(w.findChild<QPushButton*>("quitar"), Qt::LeftButton);
        for (int i = 0; i < lista->count(); ++i)
            condiciones << lista->item(i)->text();
        construidas = form().DBQbe1->Condiciones();
        QTest::mouseClick(w.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(widget<QToolButton>("DBQbe1"), Qt::LeftButton);
    EXPECT_TRUE(campos.contains("Identificación (cod_empl)")) << campos.join(" | ").toStdString();
    EXPECT_TRUE(campos.contains("Concepto (cod_conc)"));
    EXPECT_TRUE(campos.contains("Dependencia (rmt_nive)"));
    for (const char* o : {"igual a", "distinto de", "mayor que", "menor que", "contiene", "empieza por", "entre",
                          "en la lista", "vacío", "no vacío"})
        EXPECT_TRUE(operadores.contains(QString::fromUtf8(o))) << o;
    // The user picks words; the operators they stand for must not show up in the list.
    for (const char* o : {"LIKE", "IN", "BETWEEN", "IS NULL", "="})
        EXPECT_FALSE(operadores.contains(o)) << o;
    EXPECT_EQ(condiciones, QStringList{"Concepto (cod_conc) entre 100 y 130"});
    // The one condition left is the one the control builds from its own operator, as before.
    ASSERT_EQ(construidas.size(), 1u);
    runtime::TJXDBQbe& qbe = *form().DBQbe1;
    // The dialog's own condition is cleared away first, so that index 0 below is the one added
    // here by name and operator.
    qbe.QbeClear();
    qbe.QbeAddCondition("cod_conc", "BETWEEN", "100;130");
    qbe.QbeAddCondition("nro_cont", "LIKE", "%00%");
    // The condition made from words must give the same SQL as one added directly with BETWEEN and
    // the same two bounds.
    EXPECT_EQ(construidas[0].Sql, qbe.Condiciones()[0].Sql);
    EXPECT_EQ(construidas[0].Operator, "BETWEEN");
    // Leaves the control without the conditions that were added for the comparison.
    qbe.QbeClear();
}

TEST_P(FormOnScreen, TheDatePickerShowsACalendarAndDismissingItKeepsTheEdit) {
    // Kept for comparison, because cancelling the calendar must leave the edit as it was.
    const std::string antes = form().EdtFecIni1->Text();
    screen_test::onNextModal([&](QWidget& w) { QTest::mouseClick(w.findChild<QPushButton*>("Cancel"), Qt::LeftButton); });
    QTest::mouseClick(widget<QToolButton>("JxFecIni1"), Qt::LeftButton);
    EXPECT_EQ(form().JxFecIni1->Fecha(), "Unknown");
    EXPECT_EQ(form().EdtFecIni1->Text(), antes);

    screen_test::onNextModal([&](QWidget& w) {
        // The day is chosen on the calendar itself; "OK" then writes it day first, so 10 February
        // 2024 becomes 10/02/2024.
        w.findChild<QCalendarWidget*>("calendario")->setSelectedDate(QDate(2024, 2, 10));
        QTest::mouseClick(w.findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    QTest::mouseClick(widget<QToolButton>("JxFecIni1"), Qt::LeftButton);
    EXPECT_EQ(form().EdtFecIni1->Text(), "10/02/2024");
    EXPECT_EQ(widget<QLineEdit>("EdtFecIni1")->text(), "10/02/2024");

    // A date typed in the edit afterwards: the calendar opens on it, below its button.
    auto* edit = widget<QLineEdit>("EdtFecIni1");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "01/12/2026");
    auto* button = widget<QToolButton>("JxFecIni1");
    QDate shown;
    int page = 0, top = 0;
    screen_test::onNextModal([&](QWidget& w) {
        auto* calendar = w.findChild<QCalendarWidget*>("calendario");
        shown = calendar->selectedDate();
        // Year and month in one number: 2026 * 100 + 12 = 202612. It shows that the calendar is
        // turned to the month of its date, not just that the date is selected.
        page = calendar->yearShown() * 100 + calendar->monthShown();
        top = w.geometry().top();
        QTest::mouseClick(w.findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shown, QDate(2026, 12, 1));
    EXPECT_EQ(page, 202612);
    // Compares in screen coordinates: the dialog may begin no higher than the button's lower edge.
    EXPECT_GE(top, button->mapToGlobal(QPoint(0, button->height())).y());
    // Accepting without another choice writes back the same date.
    EXPECT_EQ(form().EdtFecIni1->Text(), "01/12/2026");
}

TEST_P(FormOnScreen, TheDateAndNotesButtonsShowPictures) {
    for (const char* name : {"JxFecIni1", "JxFecFin2", "NotasTolvex"}) {
        auto* b = widget<QToolButton>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_FALSE(b->icon().isNull()) << name;
        // A picture, not the plain square of the glyph: more than two colours in it.
        const QImage image = b->icon().pixmap(22, 22).toImage();
        // A set counts each colour once, so the size tells how many different ones the picture
        // has.
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 4u) << name;
    }
}

TEST_P(FormOnScreen, TheLogoOpensTheAboutBoxWithItsSixTexts) {
    QStringList texts;
    screen_test::onNextModal([&](QWidget& w) {
        // Labels without text, such as those that show an image, are left out, so what is counted
        // are the texts.
        for (QLabel* l : w.findChildren<QLabel*>())
            if (!l->text().isEmpty()) texts << l->text();
        QTest::mouseClick(w.findChild<QPushButton*>("BitBtnAceptar"), Qt::LeftButton);
    });
    QTest::mouseClick(widget<QLabel>("ImgTolvex"), Qt::LeftButton);
    EXPECT_EQ(texts.size(), 6) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QString::fromStdString(form().NotasTolvex->TituloForma)));
    EXPECT_TRUE(texts.contains("Programa: VQelvan"));
    EXPECT_TRUE(texts.contains("Versión: 3.1"));
    // Closing the box clears its global pointer, so nobody can reach a form that is gone.
    EXPECT_EQ(FrmGnAcerc, nullptr);
    EXPECT_TRUE(FormWidget()->isEnabled());
}

TEST_P(FormOnScreen, GridColoursComeFromTheColourDialogAndPaintTheRows) {
    seleccionComparativa();
    screen_test::onNextModal([&](QWidget& w) {
        auto* dialog = qobject_cast<QColorDialog*>(&w);
        // An assertion inside the action leaves just the action; the dialog would then still be
        // open, so the cast is expected to hold.
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0x20, 0x80, 0x40));
        dialog->accept();
    });
    form().ColorFilaB1Click(form().ColorFilaB1); // the handler: nothing in the menus binds it
    EXPECT_TRUE(gBoColoresCambiados);
    // The model keeps blue in the high byte and red in the low one: red 0x20, green 0x80 and blue
    // 0x40 become 0x408020.
    EXPECT_EQ(form().DBGFrm->ColorFilaB, 0x408020);
    auto* grid = widget<QTableView>("DBGFrm");
    ASSERT_TRUE(screen_test::waitFor([&] { return grid->model()->rowCount() > 2; }));
    // Row 2 (even) is painted in colour B, row 1 (the current one) in the focus colour.
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0x20, 0x80, 0x40));
    // Model rows count from 0, so index 0 is row 1. The current row's colour wins over the colour
    // of its stripe.
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    // The current row reads in the highlight text colour; columns fit their titles and data.
    const QVariant texto = grid->model()->index(0, 0).data(Qt::ForegroundRole);
    ASSERT_TRUE(texto.canConvert<QBrush>()); // the delegate takes only a brush
    EXPECT_EQ(texto.value<QBrush>().color(), QApplication::palette().color(QPalette::HighlightedText));
    const QFontMetrics metrics(grid->font());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(title)) << title.toStdString();
        const QString text = grid->model()->index(0, c).data().toString();
        // Data is fitted up to 300 pixels; a longer text may be cut, so the check asks for the
        // smaller of the two widths.
        EXPECT_GE(grid->columnWidth(c), std::min(300, metrics.horizontalAdvance(text))) << text.toStdString();
    }
    // A cancelled dialog changes nothing.
    screen_test::onNextModal([&](QWidget& w) { qobject_cast<QDialog*>(&w)->reject(); });
    form().ColorFilaA1Click(form().ColorFilaA1);
    // The handler ran, but without an accepted dialog the default colour stays.
    EXPECT_EQ(form().DBGFrm->ColorFilaA, TTolvexDBgrid::DefaultColorFilaA);
    // The flag is global, so it is reset by hand and not passed on to the next test.
    gBoColoresCambiados = false;

    // "Preliminar" closes the selection: the grid is empty and keeps its column titles.
    QTest::mouseClick(widget<QPushButton>("BitBtnPrelimin"), Qt::LeftButton);
    // Pages in the preview show that the report was made, not just that the dataset was closed.
    ASSERT_GT(paginas_, 0u);
    ASSERT_FALSE(dm().QryNmRpren.Active());
    ASSERT_TRUE(screen_test::waitFor([&] { return grid->model()->rowCount() == 0; }));
    // Columns have to stay when the rows go, or the header would vanish with the data.
    ASSERT_GT(grid->model()->columnCount(), 10);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Identificación"));
    EXPECT_TRUE(grid->horizontalHeader()->isVisible());
    EXPECT_GT(grid->columnWidth(0), 0);
}

TEST_P(FormOnScreen, TheCaptureDialogShowsAllItsLabelsAndItsSecondPanel) {
    QStringList labels;
    QString version;
    bool secondPanel = false;
    screen_test::onNextModal([&](QWidget& selection) {
        // The dialog opens on its selection first; cancelled, the capture dialog stays.
        qobject_cast<QDialog*>(&selection)->reject();
        // Set up only now: the action above has been used by the selection dialog, and the capture
        // dialog is the next one to answer.
        screen_test::onNextModal([&](QWidget& w) {
            for (QLabel* l : w.findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty()) labels << l->text();
            version = w.findChild<QLabel*>("LblVersion")->text();
            QWidget* panel = w.findChild<QWidget*>("PnlTolvex");
            // The logo must lie directly in the second panel; a panel that is visible but empty
            // would not do.
            secondPanel = panel && panel->isVisible() && w.findChild<QLabel*>("ImgTolvex")->parentWidget() == panel;
            QTest::mouseClick(w.findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
        });
    });
    // Blocks until both actions above have run; the second presses the button that cancels.
    EXPECT_EQ(Captura->ShowModal(), vcl::mrCancel);
    EXPECT_TRUE(labels.contains("Campo")) << labels.join(" | ").toStdString();
    EXPECT_TRUE(labels.contains("Busqueda Incremental"));
    EXPECT_TRUE(labels.contains("Busqueda por Valor"));
    EXPECT_EQ(version, QString::fromUtf8("Versión 24.0 2024"));
    EXPECT_TRUE(secondPanel);
}

TEST_P(FormOnScreen, TheCompanyComboAndCtrlQWorkFromTheKeyboardAndMouse) {
    auto* empresa = widget<QComboBox>("cmbEmpresa");
    // The model gives the item's position for a company code, and the same position is used in the
    // widget, so both lists must have the same order.
    const int otra = form().cmbEmpresa->IndiceDeCodigo("1");
    ASSERT_GE(otra, 0);
    empresa->setFocus();
    empresa->setCurrentIndex(otra);
    emit empresa->activated(otra);
    EXPECT_EQ(gStEmpresa, "1");
    EXPECT_EQ(widget<QLabel>("dbtEmpresa")->text().toStdString(), form().dbtEmpresa->Caption());

    // The count before the key, since the selection may have shown its dialog earlier.
    const int antes = form().DBQbe1->DialogosMostrados();
    screen_test::onNextModal([&](QWidget& w) { qobject_cast<QDialog*>(&w)->reject(); });
    host_->activateWindow();
    widget<QLineEdit>("EdtTitulo")->setFocus();
    // The key goes to the window while an edit has the focus: Ctrl+Q is a shortcut of the menu and
    // has to work from any control.
    QTest::keyClick(host_, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(screen_test::waitFor([&] { return form().DBQbe1->DialogosMostrados() == antes + 1; }));
}

TEST_P(FormOnScreen, TheTextExportAsksForTheFileInAFileDialog) {
    seleccionComparativa();
    // The name expected on disk has the extension; the one typed into the dialog below does not.
    const std::string destino = (home_ / "grilla.txt").string();
    QString title;
    screen_test::onNextModal([&](QWidget& w) {
        auto* dialog = qobject_cast<QFileDialog*>(&w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        screen_test::typeFileName(*dialog, (home_ / "grilla").string()); // the default extension is added
    });
    form().Texto1Click(form().Texto1); // the handler: nothing in the menus binds it
    EXPECT_EQ(title, "TolveX - Exportar ");
    ASSERT_TRUE(std::filesystem::exists(destino));
    // An empty file would also exist, so its size is checked as well.
    EXPECT_GT(std::filesystem::file_size(destino), 0u);
}

// Every test on the form runs once per engine, so what the screen shows must not depend on the
// database.
INSTANTIATE_TEST_SUITE_P(Motores, FormOnScreen, ::testing::Values("SQLITE", "PG"));

} // namespace

// GoogleTest takes ownership of the environments, sets them up in the order added and tears them
// down in reverse. The toolkit is therefore ready before the first test, and the demo databases
// are dropped while it still exists.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new screen_test::QtEnvironment());
    ::testing::AddGlobalTestEnvironment(new programa_test::DropDemoDbs());
    return RUN_ALL_TESTS();
}
