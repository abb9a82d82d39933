#include "host/line_editor.h"

#include <cstdio>
#include <fcntl.h>
#include <histedit.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

struct LineEditor::State {
    EditLine* el = nullptr;
    History* history = nullptr;
    HistEvent event{};
    std::string prompt;
    bool dropped = false; // Ctrl+C ended the line: it is not taken
};

namespace {

const char* promptOf(EditLine* el) {
    LineEditor::State* state = nullptr;
    el_get(el, EL_CLIENTDATA, &state);
    return state ? state->prompt.c_str() : "";
}

// Ctrl+C: the line typed so far ends without being taken, and a new prompt is shown.
unsigned char dropLine(EditLine* el, int) {
    LineEditor::State* state = nullptr;
    el_get(el, EL_CLIENTDATA, &state);
    if (state) state->dropped = true;
    std::fputs("^C\n", stderr);
    return CC_NEWLINE;
}

} // namespace

LineEditor::LineEditor(std::string historyFile) : state_(std::make_unique<State>()), historyFile_(std::move(historyFile)) {
    State& s = *state_;
    s.history = history_init();
    history(s.history, &s.event, H_SETSIZE, 1000);
    history(s.history, &s.event, H_SETUNIQUE, 1);
    if (!historyFile_.empty()) history(s.history, &s.event, H_LOAD, historyFile_.c_str());
    s.el = el_init("tolvex", stdin, stderr, stderr);
    el_set(s.el, EL_CLIENTDATA, &s);
    el_set(s.el, EL_EDITOR, "emacs");
    el_set(s.el, EL_PROMPT, promptOf);
    el_set(s.el, EL_HIST, history, s.history);
    // Ctrl+C reaches the editor as a key while a line is typed (the terminal sends no signal then).
    el_set(s.el, EL_SETTY, "-d", "-isig", nullptr);
    // Added through the wide entry with names that live as long as the program (the narrow one makes
    // copies that are never freed).
    el_wset(s.el, EL_ADDFN, L"tolvex-drop-line", L"drops the line typed so far", dropLine);
    el_set(s.el, EL_BIND, "^C", "tolvex-drop-line", nullptr);
    el_source(s.el, nullptr); // the user's own ~/.editrc
}

LineEditor::~LineEditor() {
    el_end(state_->el);
    history_end(state_->history);
}

bool LineEditor::Read(const std::string& prompt, std::string& line) {
    State& s = *state_;
    s.prompt = prompt;
    int count = 0;
    const char* text = nullptr;
    do {
        s.dropped = false;
        text = el_gets(s.el, &count);
    } while (text && count > 0 && s.dropped);
    if (!text || count <= 0) {
        std::fputs("\n", stderr);
        return false;
    }
    line.assign(text, static_cast<size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) {
        history(s.history, &s.event, H_ENTER, line.c_str());
        if (!historyFile_.empty()) {
            // The lines may hold the values typed into the form: the file is its owner's alone,
            // from the moment it exists.
            const int fd = ::open(historyFile_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                ::fchmod(fd, 0600);
                ::close(fd);
                history(s.history, &s.event, H_SAVE, historyFile_.c_str());
            }
        }
    }
    return true;
}

} // namespace host
