#pragma once
// The host's error display on the desktop without a script: the program's message in a modal error
// dialog with the program's title and an "OK" button.

namespace host {

// A listener for the host's error library (TolvexErrorListener): null texts show as empty.
void ShowErrorDialog(const char* kind, const char* title, const char* message);

} // namespace host
