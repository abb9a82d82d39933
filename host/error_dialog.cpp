/*
 * Passes title and message to a modal message box and ignores the kind.
 */
#include "host/error_dialog.h"

#include "platform/vcl/dialogs.h"

namespace host {

void ShowErrorDialog(const char*, const char* title, const char* message) {
    vcl::MessageBox(message ? message : "", title ? title : "", vcl::MB_OK | vcl::MB_ICONERROR);
}

} // namespace host
