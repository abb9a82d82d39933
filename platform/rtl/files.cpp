#include "platform/rtl/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/rtl/exceptions.h"

namespace rtl {

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string uniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return std::to_string(::getpid()) + "-" + std::to_string(seed) + "-" + std::to_string(++counter);
}

// The folder's entries reach the disk too (best effort: not every file system supports it).
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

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

PendingFile::PendingFile(std::string finalPath, unsigned mode) : final_(std::move(finalPath)) {
    const std::string folder = folderOf(final_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = folder + "/." + nameOf(final_) + ".tmp-" + uniqueSuffix();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    temp_.clear();
    throw EFCreateError("No se pudo crear el archivo \"" + final_ + "\": " + SystemErrorText(error));
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!published_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void PendingFile::Fail(const std::string& why) const {
    throw EInOutError("No se pudo escribir el archivo \"" + final_ + "\": " + why);
}

void PendingFile::Write(std::string_view bytes) {
    if (fd_ < 0 || finished_) Fail("el archivo ya está cerrado");
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(SystemErrorText(n < 0 ? errno : ENOSPC));
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void PendingFile::WriteByName(const std::function<void(const std::string& temp)>& writer) {
    if (finished_) Fail("el archivo ya está cerrado");
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    writer(temp_);
}

void PendingFile::Finish() {
    if (finished_) return;
    if (fd_ < 0) {
        fd_ = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) Fail(SystemErrorText(errno));
    }
    const int fd = fd_;
    fd_ = -1;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
    if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
    if (error) Fail(SystemErrorText(error));
    finished_ = true;
}

void PendingFile::Replace() {
    Finish();
    if (::rename(temp_.c_str(), final_.c_str()) != 0) Fail(SystemErrorText(errno));
    published_ = true;
    syncFolder(folderOf(final_));
}

bool PendingFile::PublishNew(const std::string& path) {
    Finish();
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS) Fail(SystemErrorText(errno));
        // A file system without the flag: a hard link is refused when the name exists.
        if (::link(temp_.c_str(), path.c_str()) != 0) {
            if (errno == EEXIST) return false;
            Fail(SystemErrorText(errno));
        }
        ::unlink(temp_.c_str());
    }
    published_ = true;
    syncFolder(folderOf(path));
    return true;
}

ReservedNames::ReservedNames(const std::function<std::vector<std::string>(int n)>& names, int first) {
    for (int n = first; n < first + 100000; ++n) {
        std::vector<std::string> candidates = names(n);
        bool taken = false;
        for (const std::string& c : candidates) {
            int fd = ::open(c.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                names_.push_back(c);
                continue;
            }
            const int error = errno;
            for (const std::string& mine : names_)
                ::unlink(mine.c_str());
            names_.clear();
            if (error != EEXIST)
                throw EFCreateError("No se pudo crear el archivo \"" + c + "\": " + SystemErrorText(error));
            taken = true;
            break;
        }
        if (!taken) {
            number_ = n;
            return;
        }
    }
    throw EFCreateError("No hay un nombre libre para el archivo \"" + names(first).front() + "\"");
}

ReservedNames::~ReservedNames() {
    if (kept_) return;
    for (const std::string& name : names_)
        ::unlink(name.c_str());
}

void WriteFileWhole(const std::string& path, std::string_view content) {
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
