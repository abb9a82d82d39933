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

// Gives the complete file `from` the name `to` (in the same folder) only when no file has that name, by a
// rename that refuses to replace or, where the file system lacks it, a hard link; false when the name is
// taken. The name never stands for an empty or partial file.
bool PublishNewName(const std::string& from, const std::string& to);

// Gives complete files (of one folder, each already on the disk) the names of the first n from `first`
// at which every name of `names(n)` is free, each taken as PublishNewName does, so that runs in parallel
// never share a name; returns n. A set that finds one of its names taken gives back the names it took
// and tries the next n. Raises EFCreateError when the folder refuses or no n is free.
int PublishNumbered(const std::vector<std::string>& files,
                    const std::function<std::vector<std::string>(int n)>& names, int first = 1);

// Writes files by name and publishes them under the first free number of `names(n)` (PublishNumbered):
// `write(staging)` makes the complete files from a hidden name beside the final ones (the one file, or
// several named after it) and returns their paths. Returns the final paths. A failure leaves no file
// and names the final file it was meant for.
std::vector<std::string> WriteNumberedFiles(const std::function<std::vector<std::string>(int n)>& names,
                                            const std::function<std::vector<std::string>(const std::string& staging)>& write,
                                            int first = 1);

// The steps by which a written file reaches its name, in their order: its data reach the disk
// (DataSynced, the temporary's path), it takes its name (Published, the final path), the folder's entry
// reaches the disk (FolderSynced, the folder). The observer sees every file of the process; empty: none.
enum class FileStep { DataSynced, Published, FolderSynced };
void SetFileStepObserver(std::function<void(FileStep step, const std::string& path)> observer);

// Writes `content` to `path`, replacing a file there only once the whole content is on disk.
void WriteFileWhole(const std::string& path, std::string_view content);
// The same with a writer of the pending file.
void WriteFileWhole(const std::string& path, const std::function<void(PendingFile& file)>& writer);

} // namespace rtl
