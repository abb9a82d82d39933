/*
 * Writes files so that a reader of the final name finds either the old state or a complete new
 * file. Data goes to a hidden temporary in the target folder, is flushed and closed, and then
 * takes its name by a rename, after which the folder itself is flushed. A single file goes through
 * the pending object, whose destructor cleans up after an exception. Numbered sets are staged
 * first and then claim their names together, giving them back if one is taken. Failures travel as
 * errno values up to the point where they become a Spanish message, and a mutex-guarded observer
 * hears of each completed step.
 */
#include "platform/rtl/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/rtl/exceptions.h"

namespace rtl {

namespace {

// Works on the text alone: "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x". The
// root case needs its own branch because the cut would leave an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process id separates running processes, the random seed separates a later process that gets
// the same id, and the atomic counter separates calls and threads within one process.
std::string uniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return std::to_string(::getpid()) + "-" + std::to_string(seed) + "-" + std::to_string(++counter);
}

std::mutex gObserverMutex;
std::function<void(FileStep, const std::string&)> gObserver;

// The observer is copied under the lock and called outside it, so it may itself call
// SetFileStepObserver without a deadlock. A call already under way can thus still reach an
// observer that has just been replaced.
void observe(FileStep step, const std::string& path) {
    std::function<void(FileStep, const std::string&)> observer;
    {
        std::lock_guard lock(gObserverMutex);
        observer = gObserver;
    }
    if (observer) observer(step, path);
}

// The folder's entries reach the disk too (best effort: not every file system supports it).
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) == 0) observe(FileStep::FolderSynced, folder);
    ::close(fd);
}

// PublishNewName without the folder's sync; errno tells why it failed.
bool linkNewName(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the check for an existing name and the rename one step, so two
    // processes cannot both win the name. Only EINVAL and ENOSYS lead to the hard link; any other
    // error, EEXIST among them, returns at once with errno intact for the caller.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without the flag: a hard link is refused when the name exists.
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        ::unlink(from.c_str());
    }
    observe(FileStep::Published, to);
    return true;
}

} // namespace

// ENOENT is worded as a missing folder because creating a file fails that way when its folder does
// not exist. Unlisted errors keep their number beside the system's own text.
std::string SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return "no queda espacio en el disco";
    case EDQUOT:
        return "se superó la cuota de disco";
    case EFBIG:
        return "el archivo supera el tamaño permitido";
    case EACCES:
    case EPERM:
        return "permiso denegado";
    case EROFS:
        return "el sistema de archivos es de solo lectura";
    case EIO:
        return "error de entrada/salida";
    case ENOENT:
        return "la carpeta no existe";
    case ENOTDIR:
        return "una parte de la ruta no es una carpeta";
    case EISDIR:
        return "es una carpeta";
    case EEXIST:
        return "el archivo ya existe";
    case ENAMETOOLONG:
        return "el nombre es demasiado largo";
    case EMFILE:
    case ENFILE:
        return "hay demasiados archivos abiertos";
    default:
        return "error del sistema " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

// O_EXCL refuses a name that exists, so a foreign file is not opened by chance; only that clash is
// worth another suffix, up to 100 times. Any other error would repeat and ends the loop.
PendingFile::PendingFile(std::string finalPath, unsigned mode) : final_(std::move(finalPath)) {
    const std::string folder = folderOf(final_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = folder + "/." + nameOf(final_) + ".tmp-" + uniqueSuffix();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    // Saved first, since later calls may change errno before the message is built.
    const int error = errno;
    temp_.clear();
    throw EFCreateError("No se pudo crear el archivo \"" + final_ + "\": " + SystemErrorText(error));
}

PendingFile::~PendingFile() {
    // A descriptor is still open here when the object is dropped before Finish, for instance while
    // an exception unwinds.
    if (fd_ >= 0) ::close(fd_);
    if (!published_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void PendingFile::Fail(const std::string& why) const {
    throw EInOutError("No se pudo escribir el archivo \"" + final_ + "\": " + why);
}

void PendingFile::Write(std::string_view bytes) {
    // After WriteByName the descriptor is gone too, so the two ways of writing cannot follow each
    // other in that order.
    if (fd_ < 0 || finished_) Fail("el archivo ya está cerrado");
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no bytes sets no errno, so it is reported as a full disk; without
        // this the loop would spin.
        if (n <= 0) Fail(SystemErrorText(n < 0 ? errno : ENOSPC));
        // A partial write is normal: if 4 of 10 bytes were taken, the next round offers the other
        // 6.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void PendingFile::WriteByName(const std::function<void(const std::string& temp)>& writer) {
    if (finished_) Fail("el archivo ya está cerrado");
    if (fd_ >= 0) {
        ::close(fd_);
        // The writer may replace the temporary by a new file, which the old descriptor would not
        // follow. The -1 tells Finish to open the name again.
        fd_ = -1;
    }
    writer(temp_);
}

void PendingFile::Finish() {
    if (finished_) return;
    if (fd_ < 0) {
        // A read-only descriptor is enough, as fsync flushes the file's data whoever wrote it.
        fd_ = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) Fail(SystemErrorText(errno));
    }
    const int fd = fd_;
    // Given up before anything can raise, so the destructor does not close the same number twice.
    fd_ = -1;
    int error = 0;
    // EINVAL and EROFS mean that this kind of file cannot be synced, which is no loss of data. The
    // first real error is kept, and the descriptor is closed in either case.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
    if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
    if (error) Fail(SystemErrorText(error));
    observe(FileStep::DataSynced, temp_);
    finished_ = true;
}

void PendingFile::Replace() {
    Finish();
    // A rename replaces the old file in one step, but only within one file system, which is why
    // the temporary lives in the target's folder. The data must be on disk before this, or a crash
    // could leave the name on an incomplete file.
    if (::rename(temp_.c_str(), final_.c_str()) != 0) Fail(SystemErrorText(errno));
    observe(FileStep::Published, final_);
    published_ = true;
    syncFolder(folderOf(final_));
}

bool PendingFile::PublishNew(const std::string& path) {
    Finish();
    if (!linkNewName(temp_, path)) {
        // The temporary stays in place, so the caller can try another path with the same object;
        // if none is published, the destructor removes it.
        if (errno == EEXIST) return false;
        Fail(SystemErrorText(errno));
    }
    published_ = true;
    syncFolder(folderOf(path));
    return true;
}

// When the result is false, the file keeps the name `from`.
bool PublishNewName(const std::string& from, const std::string& to) {
    if (!linkNewName(from, to)) {
        if (errno == EEXIST) return false;
        throw EInOutError("No se pudo escribir el archivo \"" + to + "\": " + SystemErrorText(errno));
    }
    syncFolder(folderOf(to));
    return true;
}

// Tries up to 100000 numbers. With two files, if the first name for n = 1 is free but the second
// is taken, the first is renamed back and n = 2 is tried for both.
int PublishNumbered(const std::vector<std::string>& files,
                    const std::function<std::vector<std::string>(int n)>& names, int first) {
    for (int n = first; n < first + 100000; ++n) {
        const std::vector<std::string> targets = names(n);
        if (targets.size() != files.size())
            throw EFCreateError("No se pudo crear el archivo \"" + (targets.empty() ? files.front() : targets.front()) +
                                "\": el número de archivos no coincide");
        size_t taken = 0;
        for (; taken < files.size(); ++taken) {
            if (linkNewName(files[taken], targets[taken])) continue;
            // Giving names back overwrites errno, so the reason is kept before that.
            const int error = errno;
            // Names taken for this n go back to the files they came from.
            for (size_t i = 0; i < taken; ++i)
                linkNewName(targets[i], files[i]);
            if (error != EEXIST)
                throw EFCreateError("No se pudo crear el archivo \"" + targets[taken] + "\": " + SystemErrorText(error));
            break;
        }
        if (taken == files.size()) {
            // One sync covers the whole set, because the files share a folder.
            if (!targets.empty()) syncFolder(folderOf(targets.front()));
            return n;
        }
    }
    throw EFCreateError("No hay un nombre libre para el archivo \"" + names(first).front() + "\"");
}

std::vector<std::string> WriteNumberedFiles(const std::function<std::vector<std::string>(int n)>& names,
                                            const std::function<std::vector<std::string>(const std::string& staging)>& write,
                                            int first) {
    // The number the files would take now: what a failure's message names.
    int free = first;
    // This is only a forecast, as another process may take the number before publishing;
    // PublishNumbered makes the real claim, starting from here.
    for (bool taken = true; taken && free < first + 100000;) {
        taken = false;
        for (const std::string& name : names(free))
            if (::access(name.c_str(), F_OK) == 0) taken = true;
        if (taken) ++free;
    }
    const std::string target = names(free).front();
    const std::string folder = folderOf(target), name = nameOf(target);
    const size_t dot = name.rfind('.');
    // "a.tar.gz" has the stem "a.tar". A name whose only dot comes first, such as ".cfg", is all
    // stem, so it gets no extension.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string hidden = folder + "/." + stem + ".tmp-" + uniqueSuffix();
    // A staged file's path in a message becomes the final one.
    auto named = [&](const std::string& message) {
        std::string out = message;
        // Each replacement is shorter than the text it removes, so the loop ends.
        // "/d/.a.tmp-X.pdf" comes out as "/d/a.pdf".
        for (size_t at; (at = out.find(hidden)) != std::string::npos;)
            out.replace(at, hidden.size(), folder + "/" + stem);
        return out;
    };
    std::vector<std::string> staged;
    try {
        // The extension goes back on the hidden name, so a writer that picks its format by
        // extension still works.
        staged = write(hidden + name.substr(stem.size()));
        const int n = PublishNumbered(staged, names, free);
        return names(n);
    } catch (const EInOutError& e) {
        for (const std::string& f : staged)
            ::unlink(f.c_str());
        // Raised anew in the same type with the path rewritten. The two typed handlers are
        // siblings, so neither takes the other's errors; anything else is passed on unchanged.
        throw EInOutError(named(e.Message()));
    } catch (const EFCreateError& e) {
        for (const std::string& f : staged)
            ::unlink(f.c_str());
        throw EFCreateError(named(e.Message()));
    } catch (...) {
        for (const std::string& f : staged)
            ::unlink(f.c_str());
        throw;
    }
}

void SetFileStepObserver(std::function<void(FileStep step, const std::string& path)> observer) {
    std::lock_guard lock(gObserverMutex);
    gObserver = std::move(observer);
}

void WriteFileWhole(const std::string& path, std::string_view content) {
    // If a write or the publishing raises, unwinding destroys `file`, which removes the temporary
    // and leaves the old file as it was.
    PendingFile file(path);
    file.Write(content);
    file.Replace();
}

void WriteFileWhole(const std::string& path, const std::function<void(PendingFile& file)>& writer) {
    PendingFile file(path);
    writer(file);
    file.Replace();
}

} // namespace rtl
