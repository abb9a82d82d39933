#pragma once
// The `tolvex>` prompt on a terminal: line editing and a history kept between sessions (libedit).
// Ctrl+C drops the line being typed, Ctrl+D on an empty line ends the input.
#include <memory>
#include <string>

namespace host {

class LineEditor {
public:
    // Reads from standard input and writes the prompt to standard error; the history is read from
    // `historyFile` (when it exists) and written back to it, for its owner alone, after every line.
    explicit LineEditor(std::string historyFile);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // The next line, without its line end; false at the end of the input (Ctrl+D).
    bool Read(const std::string& prompt, std::string& line);

    struct State;

private:
    std::unique_ptr<State> state_;
    std::string historyFile_;
};

} // namespace host
