#pragma once
// Files written whole or not at all. A file is written under a temporary name in the folder of its
// final name; every write, the flush to disk and the close are checked, and only a complete file takes
// its final name. A failure raises EInOutError with a message that names the final path, and leaves
// neither the temporary nor a new file under the final name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// The Spanish text of a system error number ("no queda espacio en el disco", ...).
std::string SystemErrorText(int error);

class PendingFile {
public:
    // Creates the temporary beside `finalPath` (`mode` less the umask; 0600 for a file only its owner
    // may read).
    explicit PendingFile(std::string finalPath, unsigned mode = 0666);
    ~PendingFile(); // removes the temporary unless it was published
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& FinalPath() const { return final_; }
    const std::string& TempPath() const { return temp_; }
    // Appends the bytes; raises on a short or failed write.
    void Write(std::string_view bytes);
    // For writers that open the file by name: `writer` writes the temporary path, replacing it.
    void WriteByName(const std::function<void(const std::string& temp)>& writer);
    // Flushes the data to disk and closes the file; the publishing calls do it when it was not done.
    void Finish();
    // Publishes under the final name, replacing a file that stands there.
    void Replace();
    // Publishes under `path` (a name in the same folder) only when no file has that name; false when
    // one has.
    bool PublishNew(const std::string& path);
    // Raises EInOutError "No se pudo escribir el archivo "FINAL": WHY".
    [[noreturn]] void Fail(const std::string& why) const;

private:
    std::string final_;
    std::string temp_;
    int fd_ = -1;
    bool finished_ = false;
    bool published_ = false;
};

// Names taken by creating them empty and exclusively, so that no other writer (in this process or
// another) takes the same name; a writer then replaces them with the complete files. The names are
// removed again on destruction unless kept.
class ReservedNames {
public:
    // The first n from `first` for which every name of `names(n)` could be created; raises
    // EFCreateError when the folder refuses or no n is free.
    explicit ReservedNames(const std::function<std::vector<std::string>(int n)>& names, int first = 1);
    ~ReservedNames();
    ReservedNames(const ReservedNames&) = delete;
    ReservedNames& operator=(const ReservedNames&) = delete;
    const std::vector<std::string>& Names() const { return names_; }
    int Number() const { return number_; } // the n of the names taken
    void Keep() { kept_ = true; }

private:
    std::vector<std::string> names_;
    int number_ = 0;
    bool kept_ = false;
};

// Writes `content` to `path`, replacing a file there only once the whole content is on disk.
void WriteFileWhole(const std::string& path, std::string_view content);
// The same with a writer of the pending file.
void WriteFileWhole(const std::string& path, const std::function<void(PendingFile& file)>& writer);

} // namespace rtl
