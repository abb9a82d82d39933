#pragma once
// The subcommands of `tolvex`; each lives in its own source file and sets `exitCode` when it runs.
namespace CLI {
class App;
}

namespace host {

void AddRunCommand(CLI::App& app, int& exitCode);
void AddInitCommand(CLI::App& app, int& exitCode);
void AddServerCommand(CLI::App& app, int& exitCode);

} // namespace host
