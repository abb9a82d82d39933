#pragma once
// The screen: Qt 6 widgets under the object model of platform/vcl. This header is the only way in for
// code outside this folder and names no Qt type.
//
// registerScreen() starts the widget set (the application object of the toolkit when there is none),
// installs a peer for every control class of the object model, the dialogs (message boxes, save and
// colour dialogs, the selection dialog, the calendar) and the modal driver. From then on every form
// that becomes visible is shown; a form without a border waits to be embedded in a HostWindow.
#include <functional>
#include <memory>
#include <string>

namespace vcl {
class TCustomForm;
}

namespace screen {

// True when a display is there: DISPLAY or WAYLAND_DISPLAY is set.
bool DisplayAvailable();

void registerScreen();
// Removes what registerScreen installed (the peers of live controls stay until they are freed).
void unregisterScreen();
bool ScreenRegistered();

// Runs the pending events of the screen (painting, input) once.
void ProcessEvents();
// Runs the events of the screen until `done` holds, checking it at least every `pollMs` milliseconds.
void RunUntil(const std::function<bool()>& done, int pollMs = 50);

// Writes a PNG image of the form's window (or of the window it is embedded in); false on failure.
bool SaveFormImage(vcl::TCustomForm& form, const std::string& path);
// Writes a PNG image of the visible window named `objectName` (such as "PreviewWindow"); false when
// there is none or it cannot be written.
bool SaveWindowImage(const std::string& objectName, const std::string& path);

// The host's window: the program's form embedded as its client area, with the form's main menu as
// the window's menu bar and the form's caption as its title. Resizing the window resizes the form.
class HostWindow {
public:
    explicit HostWindow(vcl::TCustomForm& form);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void Show();
    // Shows the window and paints it at once (the events pending before are run first).
    void ShowPainted();
    // Runs the screen until the user closes the window or the application is asked to end.
    void Run();
    // Whether the user closed the window.
    bool Closed() const;
    // Closes the window from the program's side.
    void Close();
    // Writes a PNG image of the whole window; false on failure.
    bool SaveImage(const std::string& path) const;
    // Gives the window `width` by `height`, writes a PNG image of it and gives it its size back.
    bool SaveImageAt(int width, int height, const std::string& path);
    // Clicks the form's button named `controlName` as a person does, writes a PNG image of the modal
    // dialog it opens and dismisses it (as its cancel does); false when no dialog opened or the image
    // could not be written.
    bool SaveDialogImage(const std::string& controlName, const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace screen
