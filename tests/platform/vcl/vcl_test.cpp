/*
 * Exercises the component and form layer without a screen: ownership, form life cycle, events,
 * focus, menus, dialogs and layout. Calls that start with User act as a person would and are
 * refused on a control that cannot be used, while the plain setters act as program code. Dialogs
 * and modal forms are answered by hooks that a test installs, and fall back to a default answer
 * without one. Application state, hooks and dialog history are shared by the whole process, so the
 * tests run in a fixture that resets them.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/vcl/buttons.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"

using namespace vcl;

namespace {

// Restores the process-wide application state between tests.
class Vcl : public ::testing::Test {
protected:
    // The title set here is what tests later expect as the caption of error displays and plain
    // messages. The history is cleared because tests compare its exact size.
    void SetUp() override {
        ClearDialogHistory();
        Application().OnException = nullptr;
        Application().Title = "Prueba";
        Application().ResetTerminated();
    }
    // The hooks installed by tests capture local variables by reference, and those are gone by
    // now, so they are removed first. Pending messages run last, which lets forms waiting to be
    // freed go away without calling a dead handler.
    void TearDown() override {
        SetDialogAnswerer(nullptr);
        SetModalDriver(nullptr);
        Application().OnException = nullptr;
        Application().OnModalBegin = nullptr;
        Application().OnModalEnd = nullptr;
        Application().ProcessMessages();
    }
};

// A component that logs its destruction.
class Logged : public TComponent {
public:
    // The log is held by reference and has to outlive the component, so tests declare it before
    // any of them.
    Logged(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TComponent(owner), log_(log) {
        SetName(name);
    }
    ~Logged() override { log_.push_back(Name()); }

private:
    std::vector<std::string>& log_;
};

// A visible form with a panel holding an edit, a check box and a button.
struct SmallForm {
    // Members are initialised in declaration order, so the form has to come first: it is passed as
    // owner to the others.
    TForm* form = new TForm(nullptr);
    TPanel* panel = new TPanel(form);
    TEdit* edit = new TEdit(form);
    TCheckBox* check = new TCheckBox(form);
    TButton* button = new TButton(form);
    SmallForm() {
        form->SetName("FrmPrueba");
        panel->SetName("Panel1");
        edit->SetName("EdtNombre");
        check->SetName("ChkActivo");
        button->SetName("BtnAceptar");
        // Parents differ from owners: the form owns everything, but the edit, the check box and
        // the button sit on the panel. The order in which they are put there is also their first
        // tab order.
        panel->SetParent(form);
        edit->SetParent(panel);
        check->SetParent(panel);
        button->SetParent(panel);
        form->Show();
    }
    // Freeing the form frees the controls it owns, so the pointers in this struct must not be used
    // afterwards.
    ~SmallForm() { form->Free(); }
};

} // namespace

TEST_F(Vcl, OwnerFreesOwnedInReverseOrderAndHandFreedLeaveTheList) {
    std::vector<std::string> log;
    auto* owner = new Logged(nullptr, "Owner", log);
    new Logged(owner, "A", log);
    auto* b = new Logged(owner, "B", log);
    new Logged(owner, "C", log);
    // B1 belongs to B and not to the outer owner, which is why the owner counts three components.
    new Logged(b, "B1", log);
    EXPECT_EQ(owner->FindComponent("b"), b); // names compare without case
    EXPECT_EQ(owner->FindComponentAs<Logged>("C")->Name(), "C");
    // Names are unique within an owner, ignoring case. The exception leaves the constructor of
    // Logged, so its destructor never runs and nothing is logged, while the base part is destroyed
    // and drops off the owner's list.
    EXPECT_THROW(new Logged(owner, "a", log), rtl::EComponentError);
    EXPECT_EQ(owner->ComponentCount(), 3);

    // A destructor body in C++ runs before that of its base class. For B1 to be logged ahead of B,
    // Free has to release the owned components before B's own destructor starts.
    b->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"B1", "B"}));
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("B"), nullptr);

    // B is already off the list, so it is not freed twice. The rest go from newest to oldest, C
    // and then A, with the owner last.
    owner->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"B1", "B", "C", "A", "Owner"}));
}

TEST_F(Vcl, InvalidComponentNamesAreRefused) {
    TComponent c(nullptr);
    EXPECT_THROW(c.SetName("1abc"), rtl::EComponentError);
    EXPECT_THROW(c.SetName("a b"), rtl::EComponentError);
    c.SetName("_Ok1");
    EXPECT_EQ(c.Name(), "_Ok1");
}

TEST_F(Vcl, FormLifeCycleCreateShowCloseAndHandle) {
    std::vector<std::string> events;
    struct Form : TForm {
        std::vector<std::string>& ev;
        Form(TComponent* o, std::vector<std::string>& e) : TForm(o), ev(e) {
            // With this set, Create shows the form as well. The handlers are assigned in the
            // constructor and still receive the create event, because Create raises it once
            // construction is complete.
            VisibleOnCreate = true;
            OnCreate = [this](TObject*) { ev.push_back("create"); };
            OnShow = [this](TObject*) { ev.push_back("show"); };
            OnHide = [this](TObject*) { ev.push_back("hide"); };
            // The action is passed by reference, so the handler decides what Close does. The test
            // changes closeAction between calls to go through the cases.
            OnClose = [this](TObject*, TCloseAction& a) {
                ev.push_back("close");
                a = closeAction;
            };
            OnDestroy = [this](TObject*) { ev.push_back("destroy"); };
        }
        TCloseAction closeAction = TCloseAction::caHide;
    };
    auto* f = Create<Form>(&Application(), events);
    EXPECT_TRUE(f->Visible());
    // The handle is created once and then kept: asking again gives the same value, and another
    // form gets a different one.
    HWND h = f->Handle();
    EXPECT_NE(h, 0u);
    EXPECT_EQ(f->Handle(), h);
    EXPECT_EQ(FindControl(h), f);
    TForm other(nullptr);
    EXPECT_NE(other.Handle(), h);

    // caNone vetoes the close. The close event is still raised, but the form stays visible and no
    // hide event follows.
    f->closeAction = TCloseAction::caNone;
    f->Close();
    EXPECT_TRUE(f->Visible());
    f->closeAction = TCloseAction::caHide;
    f->Close();
    EXPECT_FALSE(f->Visible());
    f->Show();
    f->closeAction = TCloseAction::caFree;
    f->Close();
    EXPECT_EQ(FindControl(h), f); // freed later, not inside its own handler
    Application().ProcessMessages();
    EXPECT_EQ(FindControl(h), nullptr);
    EXPECT_EQ(Application().FindComponent(""), nullptr);
    // The three close entries belong to caNone, caHide and caFree in that order. The one with
    // caHide is followed by hide, the one with caFree directly by destroy once messages are
    // processed.
    EXPECT_EQ(events, (std::vector<std::string>{"create", "show", "close", "close", "hide", "show", "close",
                                                "destroy"}));
}

TEST_F(Vcl, ExceptionInShowHandlerGoesToTheApplicationAndShowReturns) {
    std::string seen;
    Application().OnException = [&](TObject* sender, const rtl::Exception* e) {
        seen = std::string(e->ClassName()) + ":" + e->Message() + (sender ? ":sender" : "");
    };
    TForm f(nullptr);
    bool after = false;
    // The exception stops the handler but not Show: it is handed to the application's handler with
    // a sender, and the form stays visible.
    f.OnShow = [&](TObject*) {
        throw rtl::EConvertError("'x' is not a valid integer value");
        after = true;
    };
    f.Show();
    EXPECT_TRUE(f.Visible());
    EXPECT_FALSE(after);
    EXPECT_EQ(seen, "EConvertError:'x' is not a valid integer value:sender");
}

TEST_F(Vcl, DefaultExceptionDisplayAndItsCornerCases) {
    TForm f(nullptr);
    f.OnShow = [](TObject*) { throw rtl::Exception("Tipo de Usuario Invalido"); };
    f.Show();
    ASSERT_EQ(DialogHistory().size(), 1u);
    EXPECT_EQ(DialogHistory()[0].Request.Text, "Tipo de Usuario Invalido."); // period after a letter
    EXPECT_EQ(DialogHistory()[0].Request.Title, "Prueba");
    EXPECT_EQ(DialogHistory()[0].Request.Icon, "error");

    ClearDialogHistory();
    // HandleException receives just the sender and picks up the exception being handled, so it has
    // to be called from inside a catch block.
    try {
        rtl::Abort();
    } catch (...) {
        Application().HandleException(nullptr);
    }
    EXPECT_TRUE(DialogHistory().empty()); // EAbort is silent

    // A failing handler never throws back: its failure is shown by the default display.
    Application().OnException = [](TObject*, const rtl::Exception*) {
        throw rtl::Exception("fallo del manejador!");
    };
    // The 42 makes the failing handler run. The one dialog recorded shows the handler's own
    // message, unchanged because it ends in a mark and not in a letter.
    try {
        throw 42;
    } catch (...) {
        Application().HandleException(nullptr);
    }
    ASSERT_EQ(DialogHistory().size(), 1u);
    EXPECT_EQ(DialogHistory()[0].Request.Text, "fallo del manejador!");

    // The pointer starts as a value that is not null and is never dereferenced, so finding null at
    // the end proves that the handler ran and was given no exception object.
    const rtl::Exception* passed = reinterpret_cast<const rtl::Exception*>(1);
    Application().OnException = [&](TObject*, const rtl::Exception* e) { passed = e; };
    try {
        throw 42;
    } catch (...) {
        Application().HandleException(nullptr);
    }
    EXPECT_EQ(passed, nullptr); // no failure object
}

TEST_F(Vcl, SettingCheckedFromCodeRaisesTheClick) {
    TCheckBox box(nullptr);
    int clicks = 0;
    box.OnClick = [&](TObject*) { ++clicks; };
    box.SetChecked(true);
    // Setting the value it already has is no change and raises no second click.
    box.SetChecked(true);
    EXPECT_EQ(clicks, 1);
    box.SetChecked(false);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(box.Checked());
}

TEST_F(Vcl, RadioButtonsOfOneParentAreExclusive) {
    TForm f(nullptr);
    TGroupBox group(nullptr);
    group.SetParent(&f);
    // These controls live on the stack without an owner. They are declared after the form and the
    // group, so they are destroyed before their parents.
    TRadioButton a(nullptr), b(nullptr), outside(nullptr);
    a.SetParent(&group);
    b.SetParent(&group);
    outside.SetParent(&f);
    std::vector<std::string> clicks;
    a.OnClick = [&](TObject*) { clicks.push_back("a"); };
    b.OnClick = [&](TObject*) { clicks.push_back("b"); };
    outside.SetChecked(true);
    a.SetChecked(true);
    b.SetChecked(true);
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(b.Checked());
    EXPECT_TRUE(outside.Checked());                          // another parent
    EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b"})); // unchecking raises nothing

    TRadioGroup rg(nullptr);
    rg.Items().SetCommaText("Si,No");
    int rgClicks = 0;
    rg.OnClick = [&](TObject*) { ++rgClicks; };
    // Choosing item 1 clicks once, choosing it again does nothing, and clearing the choice with -1
    // raises no click either.
    rg.SetItemIndex(1);
    rg.SetItemIndex(1);
    rg.SetItemIndex(-1);
    EXPECT_EQ(rgClicks, 1);
    EXPECT_EQ(rg.ItemIndex(), -1);
}

TEST_F(Vcl, UserActionsOnDisabledOrHiddenControlsAreRefused) {
    SmallForm s;
    int clicks = 0;
    s.button->OnClick = [&](TObject*) { ++clicks; };

    s.button->UserClick();
    EXPECT_EQ(clicks, 1);

    s.button->SetEnabled(false);
    // The exception is caught by hand because its message is checked too: it has to name the
    // control and the reason.
    try {
        s.button->UserClick();
        FAIL();
    } catch (const EUserActionRefused& e) {
        EXPECT_NE(std::string(e.what()).find("\"BtnAceptar\": el control está deshabilitado"),
                  std::string::npos);
    }
    s.button->SetEnabled(true);

    // The edit itself is visible and enabled. A user action looks at the containers as well, and
    // the message names the one in the way.
    s.panel->SetVisible(false);
    try {
        s.edit->UserSetText("x");
        FAIL();
    } catch (const EUserActionRefused& e) {
        EXPECT_NE(std::string(e.what()).find("su contenedor \"Panel1\" está oculto"), std::string::npos);
    }
    s.panel->SetVisible(true);

    // The check box sits on the panel, so disabling the form has to reach it through two levels.
    s.form->SetEnabled(false);
    EXPECT_THROW(s.check->UserCheck(true), EUserActionRefused);
    s.form->SetEnabled(true);

    s.edit->ReadOnly = true;
    EXPECT_THROW(s.edit->UserSetText("x"), EUserActionRefused);
    s.edit->ReadOnly = false;

    // The program's own setters are never refused.
    s.button->SetEnabled(false);
    // Click raises the event even on a disabled button. Together with the one accepted user click
    // that makes 2, and the refused UserCheck left the box unchecked.
    s.button->Click();
    s.edit->SetEnabled(false);
    s.edit->SetText("desde el programa");
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(s.edit->Text(), "desde el programa");
    EXPECT_FALSE(s.check->Checked());
}

TEST_F(Vcl, UserActionsTypeFocusAndRouteHandlerFailures) {
    SmallForm s;
    std::vector<std::string> changes;
    s.edit->OnChange = [&](TObject*) { changes.push_back(s.edit->Text()); };
    // The typed text is cut to four characters before it is stored, so one change is raised and it
    // already shows "abcd". Typing also moves the focus to the edit.
    s.edit->MaxLength = 4;
    s.edit->UserSetText("abcdef");
    EXPECT_EQ(changes, (std::vector<std::string>{"abcd"}));
    EXPECT_EQ(s.form->ActiveControl(), s.edit);
    // Text that is not UTF-8 (a stray byte, a cut sequence, a surrogate, an overlong form) is refused
    // where it is typed, and the edit keeps its text.
    for (const char* bad : {"Ana\xff", "Jos\xc3", "\xed\xa0\x80", "\xc0\xaf"})
        EXPECT_THROW(s.edit->UserSetText(bad), EUserActionRefused) << bad;
    EXPECT_EQ(changes.size(), 1u);

    std::string seen;
    Application().OnException = [&](TObject*, const rtl::Exception* e) { seen = e->Message(); };
    s.button->OnClick = [](TObject*) { throw rtl::EDatabaseError("sin conexión"); };
    // The handler's exception does not come back to the caller of UserClick; it goes to the
    // application's handler, as it does for Show.
    EXPECT_NO_THROW(s.button->UserClick());
    EXPECT_EQ(seen, "sin conexión");
}

TEST_F(Vcl, ModalFormsBlockOtherFormsAndRaiseModalEvents) {
    SmallForm main;
    std::vector<std::string> events;
    Application().OnModalBegin = [&](TObject*) { events.push_back("begin"); };
    Application().OnModalEnd = [&](TObject*) { events.push_back("end"); };
    // This component receives the application's events in addition to the application's own
    // handler, which is called first. It sets no handler for the end, so the log has a single end
    // entry.
    TApplicationEvents appEvents(main.form);
    appEvents.OnModalBegin = [&](TObject*) { events.push_back("events-begin"); };

    TForm dialog(nullptr);
    dialog.SetName("FrmMenu");
    // The button is owned by the dialog but lives on the stack. Declared later, it is destroyed
    // first and leaves the dialog's list; the other way round the dialog would free an object it
    // did not allocate.
    TButton ok(&dialog);
    ok.SetName("BitBtnAceptar");
    ok.SetParent(&dialog);
    ok.ModalResult = mrOk;
    // The driver stands in for the user while ShowModal runs. Clicking a button with a ModalResult
    // ends the modal state, and that value becomes the result of ShowModal.
    SetModalDriver([&](TCustomForm& f) {
        EXPECT_EQ(&f, &dialog);
        EXPECT_THROW(main.button->UserClick(), EUserActionRefused); // behind the modal form
        ok.UserClick();
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "events-begin", "end"}));
    EXPECT_NO_THROW(main.button->UserClick());

    SetModalDriver(nullptr);
    EXPECT_EQ(dialog.ShowModal(), mrCancel); // nobody answered
    // A form that is already visible cannot be shown modally.
    dialog.Show();
    EXPECT_THROW(dialog.ShowModal(), rtl::EInvalidOperation);
}

TEST_F(Vcl, DialogsAreRecordedAndAnswered) {
    int modal = 0;
    Application().OnModalBegin = [&](TObject*) { ++modal; };
    // No answerer: the default button.
    EXPECT_EQ(MessageBox("¿Seguro?", "T", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageDlg("Desea Guardar", mtConfirmation, {mbYes, mbNo}, 0), mrYes);

    std::vector<std::string> asked;
    // The answerer logs every request as title, text and buttons. It gives the file and colour
    // dialogs a value to return and answers the others with their last button, such as Cancel of
    // OK and Cancel.
    SetDialogAnswerer([&](const TDialogRequest& r) {
        std::string buttons;
        for (auto& b : r.Buttons)
            buttons += b + " ";
        asked.push_back(r.Title + "|" + r.Text + "|" + buttons);
        if (r.Kind == TDialogKind::SaveDialog) return TDialogAnswer{"OK", "/tmp/salida", clBlack};
        if (r.Kind == TDialogKind::ColorDialog) return TDialogAnswer{"OK", "", clRed};
        return TDialogAnswer{r.Buttons.back(), "", clBlack};
    });
    EXPECT_EQ(MessageBox("a", "Caja", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageDlg("b", mtError, {mbOK}, 0), mrOk);
    EXPECT_EQ(MessageDlg("c", mtWarning, {mbAbort, mbRetry, mbIgnore}, 0), mrIgnore);
    ShowMessage("d");
    TSaveDialog save(nullptr);
    save.DefaultExt = "txt";
    ASSERT_TRUE(save.Execute());
    // The chosen path has no extension, so the default one is added.
    EXPECT_EQ(save.FileName, "/tmp/salida.txt");
    TColorDialog colour(nullptr);
    ASSERT_TRUE(colour.Execute());
    EXPECT_EQ(colour.Color, clRed);

    // Message dialogs take their title from the type, and ShowMessage takes the application's
    // title.
    EXPECT_EQ(asked, (std::vector<std::string>{"Caja|a|OK Cancel ", "Error|b|OK ",
                                               "Advertencia|c|Abort Retry Ignore ", "Prueba|d|OK ",
                                               "||OK Cancel ", "Color||OK Cancel "}));
    // Two dialogs were answered by default and six by the answerer. Each was recorded and raised
    // one modal begin.
    EXPECT_EQ(DialogHistory().size(), 8u);
    EXPECT_EQ(modal, 8);
}

TEST_F(Vcl, SizeConstraintsShrinkTheFormAndRaiseResize) {
    TForm f(nullptr);
    // Without a border the client area is as large as the form, so the width of 806 can be
    // compared directly.
    f.BorderStyle = TFormBorderStyle::bsNone;
    f.SetBounds(0, 0, 806, 700);
    int resizes = 0;
    f.OnResize = [&](TObject*) { ++resizes; };
    // The limit acts at once: the height drops from 700 to 582 and one resize is raised. It also
    // holds later, when 900 is asked for.
    f.Constraints().SetMaxHeight(600 - 18);
    EXPECT_EQ(f.Height(), 582);
    EXPECT_EQ(resizes, 1);
    f.Constraints().SetMaxWidth(2000);
    EXPECT_EQ(resizes, 1); // no change of size
    EXPECT_EQ(f.ClientWidth(), 806);
    f.SetHeight(900);
    EXPECT_EQ(f.Height(), 582);
}

TEST_F(Vcl, AnchoredControlsFollowTheirContainerBeforeItsResizeEvent) {
    TForm f(nullptr);
    f.BorderStyle = TFormBorderStyle::bsNone;
    f.SetBounds(0, 0, 800, 500);
    // The expected numbers are edges, not sizes. A panel starts with its right edge at 110 and its
    // bottom at 50; the form grows by 200 and 100, so an anchored right edge ends at 310 and an
    // anchored bottom at 150.
    struct Case {
        TAnchors anchors;
        std::array<int, 4> after; // left, top, right, bottom once the form is 200 wider and 100 taller
    };
    const Case cases[] = {
        {akLeft | akTop, {10, 20, 110, 50}},                      // the default: stays
        {akLeft | akTop | akRight | akBottom, {10, 20, 310, 150}}, // stretches both ways
        {akRight | akBottom, {210, 120, 310, 150}},                // moves with the far corner
        {akLeft | akRight | akBottom, {10, 120, 310, 150}},        // docked at the bottom
    };
    std::vector<TPanel*> panels;
    for (const Case& c : cases) {
        auto* p = new TPanel(&f);
        p->SetParent(&f);
        p->SetBounds(10, 20, 100, 30);
        p->Anchors = c.anchors;
        panels.push_back(p);
    }
    // The form's resize handler sees its controls already in place.
    int rightSeen = 0;
    // The second panel is the stretching one. Had the event come before the layout, its right edge
    // would still be 110.
    f.OnResize = [&](TObject*) { rightSeen = panels[1]->Left() + panels[1]->Width(); };
    f.SetBounds(0, 0, 1000, 600);
    EXPECT_EQ(rightSeen, 310);
    for (size_t i = 0; i < panels.size(); ++i) {
        const TPanel& p = *panels[i];
        EXPECT_EQ((std::array{p.Left(), p.Top(), p.Left() + p.Width(), p.Top() + p.Height()}), cases[i].after) << i;
    }
    // Back to the first size: back to the first places.
    f.SetBounds(0, 0, 800, 500);
    for (TPanel* p : panels)
        EXPECT_EQ((std::array{p->Left(), p->Top(), p->Width(), p->Height()}), (std::array{10, 20, 100, 30}));
}

TEST_F(Vcl, TabMovesTheFocusInTabOrderSkippingWhatCannotTakeIt) {
    SmallForm s;
    TEdit second(s.form);
    second.SetParent(s.panel);
    s.check->SetTabOrder(0); // panel order: check, edit, button, second
    s.form->KeyPreview = true;
    // With KeyPreview the form sees a key before the active control does. Setting the key to 0
    // consumes it, so the Tab moves the focus and is not typed.
    s.form->OnKeyPress = [&](TObject*, char& key) {
        if (key == '\t') {
            s.form->SelectNext(s.form->ActiveControl(), true, true);
            key = 0;
        }
    };
    std::string typed;
    second.OnKeyPress = [&](TObject*, char& key) { typed += key; };

    s.edit->SetFocus();
    // The disabled button comes between the edit and the second edit in the tab order, so Tab has
    // to pass over it.
    s.button->SetEnabled(false);
    s.form->UserKeyPress('\t');
    EXPECT_EQ(s.form->ActiveControl(), &second);
    s.form->UserKeyPress('x');
    s.form->UserKeyPress('\t'); // wraps around: the panel is no tab stop
    EXPECT_EQ(s.form->ActiveControl(), s.check);
    EXPECT_EQ(typed, "x"); // the consumed Tab never reached the edit
    // The second argument set to false searches backwards, and from the first control this wraps
    // to the last.
    s.form->SelectNext(s.check, false, true);
    EXPECT_EQ(s.form->ActiveControl(), &second);
    EXPECT_THROW(s.button->SetFocus(), rtl::EInvalidOperation);
}

TEST_F(Vcl, FreeingTheActiveControlClearsIt) {
    SmallForm s;
    s.edit->SetFocus();
    // Freeing a control has to detach it in three places: the form's active control, its owner's
    // list and its parent's list, where two of the three controls remain.
    s.edit->Free();
    EXPECT_EQ(s.form->ActiveControl(), nullptr);
    EXPECT_EQ(s.form->FindComponent("EdtNombre"), nullptr);
    EXPECT_EQ(s.panel->ControlCount(), 2);
}

TEST_F(Vcl, ComboChoicesRaiseClickThenChangeButCodeRaisesNothing) {
    SmallForm s;
    TComboBox combo(s.form);
    combo.SetName("CmbBoxTabla");
    combo.SetParent(s.panel);
    combo.Style = TComboBoxStyle::csDropDownList;
    combo.Items().Add("Prenómina");
    combo.Items().Add("Acumulados");
    std::vector<std::string> ev;
    combo.OnClick = [&](TObject*) { ev.push_back("click"); };
    combo.OnChange = [&](TObject*) { ev.push_back("change " + combo.Text()); };
    // This selects the first item from code, which raises nothing. The user's choice below is
    // matched without regard to case, and the change event already sees the new text.
    combo.SetItemIndex(0);
    EXPECT_TRUE(ev.empty());
    combo.UserChoose("acumulados");
    EXPECT_EQ(ev, (std::vector<std::string>{"click", "change Acumulados"}));
    EXPECT_THROW(combo.UserChoose("Otro"), EUserActionRefused);
    EXPECT_THROW(combo.UserSetText("x"), EUserActionRefused); // a list takes no typing
}

TEST_F(Vcl, MenuItemsClickShortcutsAndRefusals) {
    SmallForm s;
    auto* menu = new TMainMenu(s.form);
    s.form->Menu = menu;
    auto* exportar = new TMenuItem(s.form);
    // The ampersand marks the access key and is not part of the name: Find locates the item as
    // "Exportar".
    exportar->Caption = "E&xportar";
    menu->Items()->Add(exportar);
    auto* qbe = new TMenuItem(s.form);
    qbe->Caption = "QBE";
    qbe->ShortCut = ShortCut('Q', ssCtrl);
    int clicks = 0;
    qbe->OnClick = [&](TObject*) { ++clicks; };
    exportar->Add(qbe);

    EXPECT_EQ(ShortCutToText(qbe->ShortCut), "Ctrl+Q");
    EXPECT_EQ(TextToShortCut("Alt+Q"), ShortCut('Q', ssAlt));
    // The search goes down into submenus, as the item with this shortcut is a child of the other
    // one.
    EXPECT_EQ(menu->FindItem(TextToShortCut("Ctrl+Q")), qbe);
    EXPECT_EQ(menu->Items()->Find("Exportar"), exportar);
    qbe->UserClick();
    // The child is still enabled, but it cannot be reached through a disabled parent, so the click
    // is refused and the count stays at 1.
    exportar->Enabled = false;
    EXPECT_THROW(qbe->UserClick(), EUserActionRefused);
    EXPECT_EQ(clicks, 1);
    qbe->Free();
    EXPECT_EQ(exportar->Count(), 0);
}

TEST_F(Vcl, MissingBitmapResourceRaisesResNotFound) {
    // Names are looked up without regard to case, so a resource registered as NOTAS is found as
    // notas.
    RegisterBitmapResource("NOTAS", 28, 28);
    TBitmap bmp;
    bmp.LoadFromResourceName("notas");
    EXPECT_EQ(bmp.Width, 28);
    try {
        bmp.LoadFromResourceName("VPFIELD");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EResNotFound");
        EXPECT_EQ(e.Message(), "No se encontró el recurso VPFIELD");
    }
    // A missing cursor gives 0, whereas a missing bitmap raises an exception.
    EXPECT_EQ(LoadCursorResource("AYUDA"), 0u);
}

TEST_F(Vcl, ColourTexts) {
    EXPECT_EQ(ColorToString(clWhite), "clWhite");
    // A colour without a name is written as a dollar sign and eight hexadecimal digits.
    EXPECT_EQ(ColorToString(0x0006FFFF), "$0006FFFF");
    EXPECT_EQ(StringToColor("clInfoBk"), clInfoBk);
    EXPECT_EQ(StringToColor("$0006FFFF"), 0x0006FFFF);
    EXPECT_THROW(StringToColor("rojo"), rtl::EConvertError);
    // Blanks around the text and lower-case digits are accepted, and the value may use all 32
    // bits.
    EXPECT_EQ(StringToColor(" $ffffffff "), static_cast<TColor>(0xFFFFFFFFu));
    // Refused are a dollar sign alone, more than eight digits even when the extra ones are leading
    // zeros, a letter beyond F, and a sign.
    for (const char* bad : {"$", "$123456789", "$000000001", "$12G4", "$-1"})
        EXPECT_THROW(StringToColor(bad), rtl::EConvertError) << bad;
}
