#pragma once
// Long work on the user-interface thread (preparing a report, exporting it, building a workbook) tells
// how far it has come. The screen shows a progress window and keeps its events flowing between the
// steps; without a hook (headless) the steps cost next to nothing. Only the thread that runs the work
// reports, so the hook never runs beside it.
#include <functional>
#include <string>

namespace rtl {

struct ProgressState {
    enum class Phase { Start, Step, End };
    Phase phase = Phase::Start;
    std::string what; // "Preparando el reporte", ...
    int done = 0;     // steps done (pages, rows)
    int total = 0;    // 0 when not known in advance
};
using ProgressHook = std::function<void(const ProgressState& state)>;
// Installs the hook and returns the one it replaces; an empty one removes it.
ProgressHook SetProgressHook(ProgressHook hook);

// One piece of long work: reported when it starts, at every step and when it ends (also by an
// exception). Pieces may nest; the hook sees each one.
class Progress {
public:
    explicit Progress(std::string what, int total = 0);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void Step(int done);
    void SetTotal(int total) { state_.total = total; }

private:
    ProgressState state_;
};

} // namespace rtl
