// The peers on a small form of the object model: the widgets show the model's state, and real key
// and mouse events on the widgets come back as the model's events.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/vcl/buttons.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "tests/platform/screen/screen_fixture.h"

namespace {

using namespace vcl;

// Plain record of one test's form and controls, plus counters that the event handlers raise. The
// pointers have no value until SetUp fills them, and they own nothing: each control is created
// with the form as its owner.
struct SmallForm {
    TForm* form;
    TEdit* edit;
    TButton* button;
    TCheckBox* check;
    TComboBox* combo;
    TLabel* label;
    TPanel* panel;
    TRadioGroup* group;
    int clicks = 0;
    int changes = 0;
};

// GoogleTest builds a new fixture object for each test, so the counters start at 0 and no test
// sees a form that another has changed.
class Peers : public ::testing::Test {
protected:
    // Builds the model in dependency order: the screen is registered before any form exists, the
    // panel is made before the button that sits on it, and Show comes last, when captions, items
    // and handlers are in place.
    void SetUp() override {
        screen::registerScreen();
        s.form = new TForm(nullptr);
        s.form->SetName("Prueba");
        s.form->SetCaption("Prueba de pantalla");
        s.form->BorderStyle = TFormBorderStyle::bsSingle;
        s.form->SetClientWidth(400);
        s.form->SetClientHeight(300);
        s.panel = add<TPanel>("Panel1", s.form, 0, 200, 400, 40, "Listo");
        s.edit = add<TEdit>("Edit1", s.form, 10, 10, 120, 22);
        // Attached after add has named and placed the edit, so changes counts only what happens to
        // the text from here on.
        s.edit->OnChange = [this](TObject*) { ++s.changes; };
        s.button = add<TButton>("Button1", s.panel, 4, 4, 90, 28, "&Aceptar");
        s.button->OnClick = [this](TObject*) { ++s.clicks; };
        s.check = add<TCheckBox>("Check1", s.form, 10, 40, 120, 20, "Marcar");
        s.combo = add<TComboBox>("Combo1", s.form, 10, 70, 150, 22);
        s.combo->Style = TComboBoxStyle::csDropDownList;
        s.combo->Items().Add("Prenómina");
        s.combo->Items().Add("Acumulados");
        s.label = add<TLabel>("Label1", s.form, 200, 10, 100, 16, "&Origen");
        s.group = add<TRadioGroup>("Grupo1", s.form, 200, 40, 150, 50);
        s.group->Columns = 2;
        s.group->Items().Add("Si");
        s.group->Items().Add("No");
        s.form->Show();
    }
    template <class T>
    T* add(const char* name, TWinControl* parent, int l, int t, int w, int h, const std::string& caption = {}) {
        // Owner and parent are separate. The form owns every control, even Button1, whose parent
        // is the panel and whose 4, 4 position is therefore measured inside the panel.
        auto* c = new T(s.form);
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(l, t, w, h);
        // With no caption given the setter isn't called at all, so the control keeps the text it
        // already has.
        if (!caption.empty()) c->SetCaption(caption);
        return c;
    }
    // The form goes first, while the screen is still registered, in the reverse order of SetUp.
    void TearDown() override {
        s.form->Free();
        screen::unregisterScreen();
    }

    // Finds a widget by the model's control name. findChild searches all levels, so Button1 is
    // found inside Panel1, and it gives nullptr if the name exists but the widget is not a W. The
    // form must be showing, since window() finds only a visible one.
    template <class W> W* widget(const char* name) { return window()->findChild<W*>(QString::fromUtf8(name)); }
    QWidget* window() { return QApplication::topLevelWidgets().isEmpty() ? nullptr : findWindow(); }
    QWidget* findWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Prueba" && w->isVisible()) return w;
        return nullptr;
    }

    SmallForm s;
};

TEST_F(Peers, WidgetsShowTheModelAndFollowItsChanges) {
    // Kept in a variable because the last check runs after the form is hidden, when findWindow
    // would no longer return it.
    QWidget* w = findWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Prueba de pantalla");
    EXPECT_EQ(w->size(), QSize(400, 300));
    auto* edit = widget<QLineEdit>("Edit1");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), QRect(10, 10, 120, 22));
    auto* button = widget<QPushButton>("Button1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget()->objectName(), "Panel1");
    EXPECT_EQ(button->text(), "&Aceptar");
    EXPECT_EQ(widget<QLabel>("Label1")->text(), "Origen"); // no focus control: no accelerator mark
    // The panel's widget is itself a QLabel that carries the caption, which is why it is looked up
    // by that type here and for its position below.
    EXPECT_EQ(widget<QLabel>("Panel1")->text(), "Listo");

    s.edit->SetText("hola");
    EXPECT_EQ(edit->text(), "hola");
    s.button->SetEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    s.check->SetChecked(true);
    EXPECT_TRUE(widget<QCheckBox>("Check1")->isChecked());
    s.combo->SetItemIndex(1);
    EXPECT_EQ(widget<QComboBox>("Combo1")->currentText(), "Acumulados");
    s.group->SetItemIndex(1);
    // Each radio button is named after the group plus its item index, so index 1, "No", is
    // Grupo1_1.
    EXPECT_TRUE(widget<QRadioButton>("Grupo1_1")->isChecked());
    s.panel->SetLeft(30);
    EXPECT_EQ(widget<QLabel>("Panel1")->x(), 30);
    s.check->Hide();
    EXPECT_FALSE(widget<QCheckBox>("Check1")->isVisible());
    s.form->Hide();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Peers, KeysAndClicksComeBackAsTheModelsEvents) {
    auto* edit = widget<QLineEdit>("Edit1");
    edit->setFocus();
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(s.edit->Text(), "abc");
    // One change per key: "a", "ab", "abc" makes 3.
    EXPECT_EQ(s.changes, 3);
    EXPECT_EQ(s.form->ActiveControl(), s.edit);

    QTest::mouseClick(widget<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(s.clicks, 1);
    QTest::mouseClick(widget<QCheckBox>("Check1"), Qt::LeftButton);
    EXPECT_TRUE(s.check->Checked());

    auto* combo = widget<QComboBox>("Combo1");
    combo->setFocus();
    // Nothing is selected yet, so one Down lands on item 0; had item 0 been selected already, the
    // index would become 1.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(s.combo->ItemIndex(), 0);
    EXPECT_EQ(s.combo->Text(), "Prenómina");

    QTest::mouseClick(widget<QRadioButton>("Grupo1_0"), Qt::LeftButton);
    EXPECT_EQ(s.group->ItemIndex(), 0);

    // A disabled control refuses the click, as a person's click is refused.
    s.button->SetEnabled(false);
    QTest::mouseClick(widget<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(s.clicks, 1);
}

TEST_F(Peers, ClosingTheWindowClosesTheForm) {
    bool closed = false;
    s.form->OnClose = [&](TObject*, TCloseAction& a) {
        closed = true;
        // Hiding rather than freeing keeps the form object alive for the Visible check below and
        // for Free in TearDown.
        a = TCloseAction::caHide;
    };
    findWindow()->close();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(s.form->Visible());
}

TEST_F(Peers, MessageBoxesAreModalDialogsWithSpanishButtons) {
    QStringList captions;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool formEnabledMeanwhile = true;
    TApplicationEvents events(nullptr);
    // These handlers stand in for an application that blocks its form while a dialog is open; the
    // test checks that they run around the dialog, not after it.
    events.OnModalBegin = [&](TObject*) { s.form->SetEnabled(false); };
    events.OnModalEnd = [&](TObject*) { s.form->SetEnabled(true); };
    // Must be set before MessageBox, which does not return until the dialog is answered. The
    // handler copies what it sees into the locals, so the checks can run once the dialog has
    // closed.
    screen_test::onNextModal([&](QWidget& w) {
        auto* box = qobject_cast<QMessageBox*>(&w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            captions << b->text();
        formEnabledMeanwhile = findWindow()->isEnabled();
        // The button is found by its object name, not by the caption it shows.
        QTest::mouseClick(box->findChild<QPushButton*>("No"), Qt::LeftButton);
    });
    const int r = MessageBox("¿Desea continuar?", "TolveX", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(r, IDNO);
    EXPECT_EQ(title, "TolveX");
    EXPECT_EQ(text, "¿Desea continuar?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(captions.contains("Sí"));
    EXPECT_TRUE(captions.contains("No"));
    EXPECT_FALSE(formEnabledMeanwhile);
    EXPECT_TRUE(findWindow()->isEnabled());

    // The earlier handler served one dialog only, so the second needs its own, and captions is
    // emptied to keep the first dialog's buttons out of the checks.
    screen_test::onNextModal([&](QWidget& w) {
        auto* box = qobject_cast<QMessageBox*>(&w);
        ASSERT_NE(box, nullptr);
        captions.clear();
        for (QAbstractButton* b : box->buttons())
            captions << b->text();
        icon = box->icon();
        // Escape picks the Cancel button, so the call returns mrCancel without a click.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(MessageDlg("Fecha Inválida", mtError, {mbOK, mbCancel}, 0), mrCancel);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(captions.contains("Aceptar"));
    EXPECT_TRUE(captions.contains("Cancelar"));
}

} // namespace

// GoogleTest takes ownership of the environment, so it is not deleted here. It has to be added
// before RUN_ALL_TESTS, which sets it up ahead of the first test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new screen_test::QtEnvironment());
    return RUN_ALL_TESTS();
}
