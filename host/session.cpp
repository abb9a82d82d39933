/*
 * Plays user actions on a form, one per line, from a script or a prompt, and prints what the
 * program shows in return. While a ScriptSession lives, its hooks replace the handling of dialogs,
 * modal forms, written files and help. Run passes the lines to Execute, which finds the target
 * component and acts on it as a user would. A dialog raised meanwhile takes its answer from the
 * queue that earlier `answer` lines filled, and a modal form reads the next lines of the same
 * stream. The first failure is kept in failure_; it ends a script but not a prompt.
 */
#include "host/session.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <ostream>
#include <stdexcept>

#include "host/text.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/handover.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"
#include "platform/vcl/user_targets.h"

namespace host {

namespace {

using vcl::TComponent;

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// Drops the '&' that marks a caption's access key, so that "&Archivo" can be found as "Archivo".
std::string plainCaption(const std::string& caption) {
    std::string out;
    for (char c : caption)
        if (c != '&') out += c;
    return out;
}

// Splits off the first blank-separated word of `s`; the rest loses its leading blanks.
std::pair<std::string, std::string> splitWord(const std::string& s) {
    // Only the first word is cut off, so a value keeps its inner blanks: "set Nombre a b" gives
    // "set" and "Nombre a b". A leading blank would give an empty first word, which is why callers
    // trim the line first.
    size_t i = s.find_first_of(" \t");
    if (i == std::string::npos) return {s, ""};
    size_t j = s.find_first_not_of(" \t", i);
    return {s.substr(0, i), j == std::string::npos ? "" : s.substr(j)};
}

// Asks each component for the name before descending into its children, so within one branch a
// shallower match wins over a deeper one. Returns null when nothing matches.
TComponent* findIn(const TComponent* root, const std::string& name) {
    if (TComponent* c = root->FindComponent(name)) return c;
    for (TComponent* child : root->ComponentList())
        if (TComponent* c = findIn(child, name)) return c;
    return nullptr;
}

// Depth first: an item is compared before the items below it, and the first match is returned.
// Letter case and the '&' of the item's caption do not count.
vcl::TMenuItem* findMenuItemByCaption(const TComponent* root, const std::string& caption) {
    for (TComponent* child : root->ComponentList()) {
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(child);
            item && rtl::AnsiUpperCase(plainCaption(item->Caption)) == rtl::AnsiUpperCase(caption))
            return item;
        if (auto* item = findMenuItemByCaption(child, caption)) return item;
    }
    return nullptr;
}

// The dialog button that `answer` names (ignoring case; a few Spanish names too), or "".
std::string matchButton(const std::string& answer, const std::vector<std::string>& buttons) {
    static const std::pair<const char*, const char*> aliases[] = {
        {"SI", "Yes"},        {"SÍ", "Yes"},           {"ACEPTAR", "OK"},     {"CANCELAR", "Cancel"},
        {"ABORTAR", "Abort"}, {"REINTENTAR", "Retry"}, {"IGNORAR", "Ignore"}, {"CERRAR", "Close"},
        {"TODOS", "All"},     {"AYUDA", "Help"},
    };
    // " cancelar " becomes "CANCELAR", the alias turns it into "CANCEL", and the button "Cancel"
    // is returned in the dialog's own spelling, which is what the answer must carry.
    std::string wanted = rtl::AnsiUpperCase(rtl::Trim(answer));
    for (const auto& [alias, name] : aliases)
        if (wanted == alias) wanted = rtl::UpperCase(name);
    for (const std::string& b : buttons)
        if (rtl::UpperCase(b) == wanted) return b;
    return "";
}

// For the dialogs whose answer is otherwise a file name or a colour. The whole answer must be the
// word: "cancel" cancels, "cancel.txt" is a file name.
bool isCancel(const std::string& answer) {
    std::string a = rtl::AnsiUpperCase(rtl::Trim(answer));
    return a == "CANCEL" || a == "CANCELAR";
}

std::string joined(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& i : items)
        s += (s.empty() ? "" : ", ") + i;
    return s;
}

// The names nearest to `typed` (letter case ignored): those at the smallest edit distance, when it is
// small against the length of what was typed; at most three, " (¿quiso decir A o B?)", or "".
std::string closestNames(const std::string& typed, const std::vector<std::string>& names) {
    // Edit distance with a single row. When row[j] is computed it still holds the previous row's
    // value, row[j - 1] already belongs to the current row, and `diagonal` keeps the previous
    // row's j - 1, which would otherwise be overwritten. It compares bytes, so an accented letter
    // in UTF-8 counts as two.
    auto distance = [](const std::string& a, const std::string& b) {
        std::vector<size_t> row(b.size() + 1);
        for (size_t j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (size_t i = 1; i <= a.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= b.size(); ++j) {
                const size_t above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    const std::string wanted = rtl::UpperCase(typed);
    // The largest distance still accepted, since a name at exactly `best` is added below: 3 for a
    // word of 5 bytes, 5 for one of 12.
    size_t best = std::max<size_t>(2, wanted.size() / 3) + 1;
    std::vector<std::string> nearest;
    for (const std::string& name : names) {
        const size_t d = distance(wanted, rtl::UpperCase(name));
        // A closer name empties the list, as those gathered so far are farther away. A name found
        // twice, such as the same control name on two forms, is listed once.
        if (d < best) {
            best = d;
            nearest.clear();
        }
        if (d == best && nearest.size() < 3 && std::find(nearest.begin(), nearest.end(), name) == nearest.end())
            nearest.push_back(name);
    }
    std::string out;
    for (const std::string& name : nearest)
        out += (out.empty() ? "" : " o ") + name;
    return out.empty() ? out : " (¿quiso decir " + out + "?)";
}

// The names of the components under `root`, at any depth, and the captions of its menu items.
void componentNames(const TComponent* root, std::vector<std::string>& names) {
    for (TComponent* child : root->ComponentList()) {
        // A component without a name is left out, but its children are still visited.
        if (!child->Name().empty()) names.push_back(child->Name());
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(child); item && !item->Caption.empty())
            names.push_back(plainCaption(item->Caption));
        componentNames(child, names);
    }
}

// Runs a program action as the message loop would: a failure goes to the application's handling.
template <class F> void asMessage(TComponent* sender, F&& action) {
    try {
        action();
    } catch (...) {
        // The exception stops here, so Execute does not see it: the script line fails only if
        // pendingFailure_ was set as well.
        vcl::Application().HandleException(sender);
    }
}

} // namespace

ScriptSession::ScriptSession(std::ostream& out, std::ostream& err) : out_(out), err_(err) {
    // Each setter returns the handler it replaces, kept for the destructor. The new handlers
    // capture `this`, so the session must stay at the same address while they are installed.
    oldAnswerer_ = vcl::SetDialogAnswerer([this](const vcl::TDialogRequest& r) { return answer(r); });
    oldDriver_ = vcl::SetModalDriver([this](vcl::TCustomForm& f) { driveModal(f); });
    oldReceiver_ = vcl::SetFileReceiver([this](const std::string& path, vcl::THandOverKind) {
        out_ << "wrote: " << path << "\n";
        out_.flush();
    });
    oldHelp_ = vcl::Application().OnHelp;
    vcl::Application().OnHelp = [this](const std::string& file, int context) {
        out_ << "help: " << file << " | " << context << "\n";
        out_.flush();
        return true;
    };
}

// Sessions that overlap must end in the reverse order of their creation; otherwise the handlers
// put back here could belong to a session already gone.
ScriptSession::~ScriptSession() {
    vcl::SetDialogAnswerer(std::move(oldAnswerer_));
    vcl::SetModalDriver(std::move(oldDriver_));
    vcl::SetFileReceiver(std::move(oldReceiver_));
    vcl::Application().OnHelp = std::move(oldHelp_);
}

// Prints each failure but keeps only the first. A non-empty failure_ is what ends a script and
// makes Run return false. Before any line has been read lineNo_ is 0 and the message has no line
// prefix.
void ScriptSession::fail(const std::string& message) {
    std::string full = lineNo_ > 0 ? "línea " + std::to_string(lineNo_) + ": " + message : message;
    err_ << "tolvex: " << full << "\n";
    err_.flush();
    if (failure_.empty()) failure_ = full;
}

// Records an error reported from outside the dialogs, so that `expect` can find it. messages_ and
// raw_ must always grow together, because `expect` reads both with one index.
void ScriptSession::NoteError(const std::string& kind, const std::string& title, const std::string& message) {
    errorShown_ = true;
    messages_.push_back("error: " + OneLine(kind) + " | " + OneLine(title) + " | " + OneLine(message));
    raw_.push_back(message);
}

// Stands in for the user at a dialog. Each dialog takes one queued answer, whatever its kind and
// even if the answer proves unusable. A bad answer is not thrown from here, in the middle of the
// program's own call, but left in pendingFailure_, which `finish` in Execute turns into a failure
// of the line.
vcl::TDialogAnswer ScriptSession::answer(const vcl::TDialogRequest& request) {
    vcl::TDialogAnswer a;
    std::string shown = request.Text;
    std::string given;
    bool haveAnswer = !answers_.empty();
    if (haveAnswer) {
        given = answers_.front();
        answers_.pop_front();
    }
    switch (request.Kind) {
    case vcl::TDialogKind::SaveDialog: {
        a.Button = "OK";
        std::string name = given;
        if (haveAnswer && isCancel(given)) {
            a.Button = "Cancel";
        } else {
            // Without an answer the name the program proposes is used. Only the last part of the
            // path is kept, and the default extension is added when there is no dot: with
            // DefaultExt "xls", "otra/informe" becomes "informe.xls", while "v1.2" stays as it is.
            if (!haveAnswer) name = request.FileName.empty() ? "exportacion" : request.FileName;
            name = std::filesystem::path(name).filename().string();
            if (name.find('.') == std::string::npos && !request.DefaultExt.empty())
                name += "." + request.DefaultExt;
            try {
                a.FileName = vcl::OutputPath(name);
            } catch (const std::exception& e) {
                // The program sees a cancelled dialog and the script line fails afterwards with
                // this text.
                pendingFailure_ = e.what();
                a.Button = "Cancel";
            }
        }
        shown = a.Button == "OK" ? "guardar: " + a.FileName : "guardar: (cancelado)";
        break;
    }
    case vcl::TDialogKind::ColorDialog:
        // With no answer the colour the program proposed is accepted. An answer that is not a
        // colour cancels the dialog and leaves a failure pending.
        a.Button = "OK";
        a.Color = request.Color;
        if (haveAnswer && isCancel(given)) {
            a.Button = "Cancel";
        } else if (haveAnswer) {
            try {
                a.Color = vcl::StringToColor(given);
            } catch (const std::exception&) {
                pendingFailure_ = "la respuesta " + inQuotes(given) + " no es un color";
                a.Button = "Cancel";
            }
        }
        shown = a.Button == "OK" ? "color: " + vcl::ColorToString(a.Color) : "color: (cancelado)";
        break;
    default:
        // The default button is pressed without an answer, and also when the answer names no
        // button: the program then goes on normally and the line fails once the action is over.
        a.Button = request.DefaultButton;
        if (haveAnswer) {
            std::string b = matchButton(given, request.Buttons);
            if (b.empty())
                pendingFailure_ = "la respuesta " + inQuotes(given) + " no es un botón del mensaje " +
                                  inQuotes(OneLine(request.Text)) + " (botones: " + joined(request.Buttons) +
                                  ")";
            else
                a.Button = b;
        }
        break;
    }
    // Counts as an error shown even though the script answered it; the exit status of the run
    // depends on it.
    if (request.Icon == "error") errorShown_ = true;
    std::string line = "message: " + OneLine(request.Title) + " | " + OneLine(shown);
    out_ << line << "\n";
    out_.flush();
    messages_.push_back(line);
    // Keeps the dialog's own text, while the line above holds the one-line form, or the chosen
    // file or colour. `expect` may match either.
    raw_.push_back(request.Text);
    return a;
}

// Runs inside the Execute call whose action opened the modal form. It reads on from the same
// stream, so the lines after that action apply to this form until it gets a modal result.
void ScriptSession::driveModal(vcl::TCustomForm& form) {
    if (!in_) return;
    runLines(*in_, form, interactive_, [&form] { return form.ModalResult() != vcl::mrNone; });
    // The lines ran out or one failed while the form was still open: it is cancelled, so that it
    // does not stay without a result.
    if (form.ModalResult() == vcl::mrNone) form.SetModalResult(vcl::mrCancel);
}

bool ScriptSession::runLines(std::istream& in, vcl::TCustomForm& form, bool interactive,
                             const std::function<bool()>& done) {
    std::string line;
    // At a prompt a stopped session ends at once with its reason. A script is read on instead,
    // because its `expect` lines may still check the messages shown.
    if (!stopped_.empty() && interactive) {
        err_ << "tolvex: " << stopped_ << "\n" << std::flush;
        return true;
    }
    for (;;) {
        // Tested before a line is read: the line after the one that closed a modal form must be
        // left for the form beneath it.
        if (done && done()) return true;
        // failure_ is shared by the nested loops, so a failure inside a modal form also ends the
        // script of the form that opened it.
        if (!failure_.empty() && !interactive) return false;
        if (interactive && !introSaid_) {
            err_ << "Escriba help para ver las acciones y controls para ver los controles del formulario "
                    "(Ctrl+C borra la línea, Ctrl+D termina).\n"
                 << std::flush;
            introSaid_ = true;
        }
        if (interactive && ReadLine) {
            if (!ReadLine("tolvex> ", line)) return true;
        } else {
            if (interactive) err_ << "tolvex> " << std::flush;
            if (!std::getline(in, line)) return true;
        }
        // Blank lines and comments are counted too, and nested loops share the counter, so the
        // number in a message is the line's place in the script.
        ++lineNo_;
        std::string text = rtl::Trim(line);
        if (text.empty() || text[0] == '#') continue;
        // Text that is not UTF-8 is refused where it is typed, before it reaches any control (and is
        // not echoed).
        if (!rtl::IsValidUtf8(text)) {
            fail("la línea tiene caracteres no válidos (no es UTF-8)");
            if (!interactive) return false;
            continue;
        }
        // Skipped actions are not failures: the reason is printed once and failure_ stays empty,
        // so the result tells a refused session from a broken script.
        if (!stopped_.empty() && splitWord(text).first != "expect") {
            if (!stopSaid_) err_ << "tolvex: " << stopped_ << "; no se ejecuta el resto del guion\n" << std::flush;
            stopSaid_ = true;
            continue;
        }
        // An action such as an exit menu item may have ended the application. From then on only
        // `expect` can run, and any other action fails.
        if (vcl::Application().Terminated() && splitWord(text).first != "expect") {
            fail("la aplicación terminó; no se ejecuta: " + text);
            if (!interactive) return false;
            continue;
        }
        try {
            Execute(text, form);
        } catch (const std::exception& e) {
            // At a prompt the loop goes on after the message, but the failure is still recorded
            // for Run's result.
            fail(text + ": " + e.what());
            if (!interactive) return false;
        }
        // On screen this lets the window handle its events between two actions. It is not reached
        // after blank or skipped lines, nor after the failure that ends a script.
        if (AfterAction) AfterAction();
    }
}

// in_ is set only while the lines run, and driveModal needs it to read on. The result comes from
// failure_, so one mistyped action at a prompt makes it false even if all later ones succeed.
bool ScriptSession::Run(std::istream& in, vcl::TCustomForm& form, bool interactive) {
    in_ = &in;
    interactive_ = interactive;
    runLines(in, form, interactive, {});
    in_ = nullptr;
    // An unused answer means that an expected message did not appear, which fails the script. The
    // queue is emptied so that no later dialog takes a leftover.
    if (!answers_.empty()) {
        std::vector<std::string> left(answers_.begin(), answers_.end());
        answers_.clear();
        fail("quedaron respuestas sin usar (no apareció ningún mensaje para ellas): " + joined(left));
    }
    return failure_.empty();
}

namespace {

// The actions, as `help` lists them.
const std::pair<const char*, const char*> kActions[] = {
    {"set NOMBRE TEXTO", "escribe TEXTO en un campo de texto o en una lista editable"},
    {"pick NOMBRE FECHA", "elige FECHA (o Unknown) en un selector de fecha"},
    {"choose NOMBRE ELEMENTO", "elige ELEMENTO de una lista o de un grupo de opciones"},
    {"check NOMBRE on|off", "marca o desmarca una casilla (on también marca una opción)"},
    {"click NOMBRE", "pulsa un botón, opción, casilla, imagen, etiqueta o elemento de menú"},
    {"qbe CAMPO OPERADOR VALOR", "añade una condición a la selección del formulario"},
    {"qbe-order CAMPO [DESC]", "añade un orden a la selección"},
    {"qbe-run", "abre la selección"},
    {"qbe-clear", "olvida las condiciones y los órdenes de la selección"},
    {"answer BOTÓN", "la respuesta al próximo mensaje (un botón, un archivo o un color)"},
    {"expect TEXTO", "falla si ningún mensaje mostrado contiene TEXTO"},
    {"export pdf|rtf|bmp", "exporta la última vista previa mostrada"},
    {"controls", "lista los controles del formulario: nombre, título, clase, estado y valor"},
    {"help", "lista estas acciones"},
};

std::string onOff(bool on, const char* yes, const char* no) {
    return on ? yes : no;
}

// The value a person sees in the control: the text of an edit or combo box, the chosen entry of a radio
// group, the state of a check box or radio button; "" for the rest.
std::string currentValue(const vcl::TControl& c) {
    if (dynamic_cast<const vcl::TCustomEdit*>(&c) || dynamic_cast<const vcl::TCustomComboBox*>(&c))
        return c.Text();
    // ItemIndex is negative while no option is chosen, which gives an empty value.
    if (auto* group = dynamic_cast<const vcl::TCustomRadioGroup*>(&c))
        return group->ItemIndex() >= 0 ? group->Items()[group->ItemIndex()] : std::string();
    if (auto* box = dynamic_cast<const vcl::TCheckBox*>(&c)) return onOff(box->Checked(), "on", "off");
    if (auto* radio = dynamic_cast<const vcl::TRadioButton*>(&c)) return onOff(radio->Checked(), "on", "off");
    return {};
}

// The entries a person can choose from, "a; b; c", for lists and radio groups.
std::string choices(const vcl::TControl& c) {
    const rtl::TStringList* items = nullptr;
    if (auto* combo = dynamic_cast<const vcl::TCustomComboBox*>(&c)) items = &combo->Items();
    if (auto* group = dynamic_cast<const vcl::TCustomRadioGroup*>(&c)) items = &group->Items();
    if (!items) return {};
    std::string out;
    // The separator goes before every entry but the first: "a; b; c".
    for (int i = 0; i < items->Count(); ++i)
        out += (i ? "; " : "") + (*items)[i];
    return out;
}

void listControls(std::ostream& out, const TComponent& root) {
    for (TComponent* child : root.ComponentList()) {
        if (auto* c = dynamic_cast<vcl::TControl*>(child); c && !c->Name().empty()) {
            // The caption column stays empty for edits and combo boxes, since their text already
            // appears in the value column. Controls without a name are not listed, but those they
            // own are.
            const bool texto = dynamic_cast<vcl::TCustomEdit*>(c) || dynamic_cast<vcl::TCustomComboBox*>(c);
            out << "control: " << c->Name() << " | " << (texto ? std::string() : c->Caption()) << " | "
                << c->ClassName() << " | " << onOff(c->Enabled(), "activo", "inactivo") << " | "
                << onOff(c->Visible(), "visible", "oculto") << " | " << currentValue(*c);
            if (const std::string list = choices(*c); !list.empty()) out << " | " << list;
            out << "\n";
        }
        listControls(out, *child);
    }
}

} // namespace

// Performs one action and reports a failure by throwing; runLines catches it and adds the text of
// the line. The verb may be typed in any letter case.
void ScriptSession::Execute(const std::string& line, vcl::TCustomForm& form) {
    auto [verb, rest] = splitWord(rtl::Trim(line));
    const std::string v = rtl::LowerCase(verb);

    if (v == "help") {
        for (const auto& [usage, what] : kActions)
            out_ << "action: " << usage << " | " << what << "\n";
        out_ << std::flush;
        return;
    }
    if (v == "controls") {
        out_ << "form: " << form.Name() << " | " << form.Caption() << "\n";
        listControls(out_, form);
        out_ << std::flush;
        return;
    }

    if (v == "expect") {
        if (rest.empty()) throw std::runtime_error("falta el texto esperado");
        // Searches every message since the session began, with letter case counting. Messages are
        // not used up, so several `expect` lines may match the same one.
        for (size_t i = 0; i < messages_.size(); ++i)
            if (messages_[i].find(rest) != std::string::npos || raw_[i].find(rest) != std::string::npos)
                return;
        throw std::runtime_error("no se mostró ningún mensaje que contenga " + inQuotes(rest));
    }
    if (v == "answer") {
        if (rest.empty()) throw std::runtime_error("falta la respuesta");
        // Only queued here, so the line must come before the action that raises the dialog.
        // Several answers are used in the order given.
        answers_.push_back(rest);
        return;
    }

    // Closes the actions on controls, selections and exports. Messages are processed first, as
    // they may raise dialogs that leave a pending failure. That failure is cleared before the
    // throw, so that it does not fail the next line too.
    auto finish = [&] {
        vcl::Application().ProcessMessages();
        if (!pendingFailure_.empty()) {
            std::string m = pendingFailure_;
            pendingFailure_.clear();
            throw std::runtime_error(m);
        }
    };

    if (v == "qbe" || v == "qbe-order" || v == "qbe-run" || v == "qbe-clear") {
        vcl::IQbeTarget* qbe = nullptr;
        TComponent* holder = nullptr;
        // The first selection control among the form's components (at any depth).
        std::function<void(const TComponent*)> walk = [&](const TComponent* root) {
            for (TComponent* child : root->ComponentList()) {
                // Once an inner level has found the control, this test makes the outer levels
                // return as well.
                if (qbe) return;
                if (auto* t = dynamic_cast<vcl::IQbeTarget*>(child)) {
                    qbe = t;
                    holder = child;
                    return;
                }
                walk(child);
            }
        };
        walk(&form);
        if (!qbe)
            throw std::runtime_error("el formulario " + inQuotes(form.Name()) +
                                     " no tiene control de selección");
        if (auto* control = dynamic_cast<vcl::TControl*>(holder))
            control->CheckUserAction("usar la selección de");
        if (v == "qbe") {
            auto [field, r1] = splitWord(rest);
            // The upper-case copy serves only to recognise the operators of several words, which
            // splitWord would cut after "IS"; 11 and 7 are their lengths. "Fecha is null" gives
            // the operator "IS NULL" and an empty value; "Importe >= 100" gives ">=" and "100",
            // with the value's letter case kept.
            std::string upper = rtl::UpperCase(r1);
            std::string op, value;
            if (rtl::StartsText("IS NOT NULL", upper))
                op = "IS NOT NULL", value = rtl::Trim(r1.substr(11));
            else if (rtl::StartsText("IS NULL", upper))
                op = "IS NULL", value = rtl::Trim(r1.substr(7));
            else
                std::tie(op, value) = splitWord(r1);
            if (field.empty() || op.empty()) throw std::runtime_error("uso: qbe CAMPO OPERADOR VALOR");
            qbe->QbeAddCondition(field, op, value);
        } else if (v == "qbe-order") {
            auto [field, dir] = splitWord(rest);
            if (field.empty()) throw std::runtime_error("uso: qbe-order CAMPO [DESC]");
            if (!dir.empty() && !rtl::SameText(dir, "DESC") && !rtl::SameText(dir, "ASC"))
                throw std::runtime_error("el orden debe ser DESC o ASC, no " + inQuotes(dir));
            // No direction, or ASC, means ascending.
            qbe->QbeAddOrder(field, rtl::SameText(dir, "DESC"));
        } else if (v == "qbe-clear") {
            qbe->QbeClear();
        } else {
            // Opening the selection runs the program's own code, so its exceptions go to the
            // application's handler. Those from adding a condition or an order fail the line
            // instead.
            asMessage(holder, [&] { qbe->QbeRun(); });
        }
        finish();
        return;
    }

    if (v == "export") {
        const std::string kind = rtl::LowerCase(rtl::Trim(rest));
        if (kind != "pdf" && kind != "rtf" && kind != "bmp")
            throw std::runtime_error("uso: export pdf|rtf|bmp");
        vcl::ExportPreview(kind);
        finish();
        return;
    }

    auto [name, arg] = splitWord(rest);
    // The verb is checked before the name, so a mistyped verb gets a hint about verbs: "clik" is
    // one edit away from "click", the closest.
    if (v != "set" && v != "pick" && v != "choose" && v != "check" && v != "click") {
        std::vector<std::string> verbs;
        for (const auto& [usage, what] : kActions)
            verbs.push_back(splitWord(usage).first);
        throw std::runtime_error("acción desconocida " + inQuotes(verb) + closestNames(verb, verbs) +
                                 " (help lista las acciones)");
    }
    if (name.empty()) throw std::runtime_error("falta el nombre del control");

    // The form being driven comes first, then the other open forms, so a name present on several
    // means the one on this form. For `click`, a menu caption of this form is the last resort.
    TComponent* target = findIn(&form, name);
    for (int i = 0; !target && i < vcl::Screen().FormCount(); ++i)
        if (vcl::Screen().Forms(i) != &form) target = findIn(vcl::Screen().Forms(i), name);
    if (!target && v == "click") target = findMenuItemByCaption(&form, name);
    if (!target) {
        // Gathers names from the same forms that were searched, so the hint can also point to a
        // control on another open form.
        std::vector<std::string> names;
        componentNames(&form, names);
        for (int i = 0; i < vcl::Screen().FormCount(); ++i)
            if (vcl::Screen().Forms(i) != &form) componentNames(vcl::Screen().Forms(i), names);
        throw std::runtime_error("no existe el control " + inQuotes(name) + " en el formulario " +
                                 inQuotes(form.Name()) + closestNames(name, names) +
                                 " (controls lista los controles)");
    }
    const std::string cls = target->ClassName();

    // An empty text is passed on rather than refused, unlike in `pick` and `choose`, so that a
    // field can be set to nothing.
    if (v == "set") {
        if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(target))
            edit->UserSetText(arg);
        else if (auto* combo = dynamic_cast<vcl::TCustomComboBox*>(target))
            combo->UserSetText(arg);
        else
            throw std::runtime_error(inQuotes(name) + " (" + cls + ") no es un campo de texto");
    } else if (v == "pick") {
        auto* picker = dynamic_cast<vcl::IDatePickTarget*>(target);
        if (!picker) throw std::runtime_error(inQuotes(name) + " (" + cls + ") no es un selector de fecha");
        if (arg.empty()) throw std::runtime_error("falta la fecha (o Unknown)");
        if (auto* control = dynamic_cast<vcl::TControl*>(target))
            control->CheckUserAction("elegir una fecha en");
        // The pick runs the way the message loop would run it, so an exception in the program's
        // handlers does not fail the line by itself.
        asMessage(target, [&] { picker->PickDate(arg); });
    } else if (v == "choose") {
        if (arg.empty()) throw std::runtime_error("falta el elemento a elegir");
        auto* control = dynamic_cast<vcl::TControl*>(target);
        auto* combo = dynamic_cast<vcl::TCustomComboBox*>(target);
        auto* group = dynamic_cast<vcl::TCustomRadioGroup*>(target);
        // Checked before choosing, so that the message can list the entries there are. `control`
        // is not null here, since combo boxes and radio groups are controls.
        if (combo || group) {
            const rtl::TStringList& items = combo ? combo->Items() : group->Items();
            if (vcl::FindItemByCaption(items, arg) < 0)
                throw std::runtime_error(inQuotes(name) + " no tiene el elemento " + inQuotes(arg) +
                                         (items.Count() ? "; sus elementos son: " + choices(*control)
                                                        : std::string("; no tiene elementos")));
        }
        if (combo)
            combo->UserChoose(arg);
        else if (group)
            group->UserChoose(arg);
        else
            throw std::runtime_error(inQuotes(name) + " (" + cls +
                                     ") no es una lista ni un grupo de opciones");
    } else if (v == "check") {
        std::string state = rtl::LowerCase(arg);
        if (state != "on" && state != "off")
            throw std::runtime_error("check necesita on u off, no " + inQuotes(arg));
        if (auto* box = dynamic_cast<vcl::TCheckBox*>(target))
            box->UserCheck(state == "on");
        else if (auto* radio = dynamic_cast<vcl::TRadioButton*>(target); radio && state == "on")
            radio->UserClick();
        else
            throw std::runtime_error(inQuotes(name) + " (" + cls + ") no es una casilla de verificación");
    } else {
        // Menu items are tested apart because they are components but not controls.
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(target))
            item->UserClick();
        else if (auto* control = dynamic_cast<vcl::TControl*>(target))
            control->UserClick();
        else
            throw std::runtime_error(inQuotes(name) + " (" + cls + ") no se puede pulsar");
    }
    // Shared by the five actions on a control: a wrong answer to a dialog that a click raised
    // fails that click's line, not the `answer` line before it.
    finish();
}

} // namespace host
