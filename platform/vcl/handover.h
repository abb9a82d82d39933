#pragma once
// Handing files to the user. There is no screen: previews, printouts, exports and workbooks are
// files in the output folder that the embedding host chooses, announced to the host when written.
#include <functional>
#include <string>

namespace vcl {

enum class THandOverKind { Preview, Printout, Export, Workbook };

// The output folder: set by the host, else $TOLVEX_OUT, else "./tolvex-out". No trailing "/".
std::string OutputFolder();
void SetOutputFolder(const std::string& folder);
// A path for `fileName` inside the output folder (only the file name part of it is kept, so a name
// cannot leave the folder); the folder is created when missing.
std::string OutputPath(const std::string& fileName);

using TFileReceiver = std::function<void(const std::string& path, THandOverKind kind)>;
// Installs the receiver and returns the one it replaces. Without one, "wrote: PATH" goes to stdout.
TFileReceiver SetFileReceiver(TFileReceiver receiver);
// Announces a complete file to the user.
void HandOverFile(const std::string& path, THandOverKind kind);

// The preview shown last can be exported on the user's request ("pdf", "rtf" or "bmp"). Whoever shows
// a preview installs its exporter, which writes and hands over the files; an empty one removes it.
using TPreviewExporter = std::function<void(const std::string& kind)>;
void SetPreviewExporter(TPreviewExporter exporter);
// Raises EInvalidOperation "No hay una presentación preliminar para exportar" when no preview is shown.
void ExportPreview(const std::string& kind);

} // namespace vcl
