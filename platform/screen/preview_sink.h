#pragma once
// The report preview on screen. registerPreviewWindow() replaces the headless preview sink (which
// writes a PDF) by the preview window and shows the progress of long work in a progress window that
// keeps the screen's events flowing; unregisterPreviewWindow() closes the open previews and puts the
// headless sink back. Both need the widget set started (registerScreen).

namespace screen {

void registerPreviewWindow();
void unregisterPreviewWindow();

} // namespace screen
