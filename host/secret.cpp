#include "host/secret.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace host {

namespace {

void stripLineEnd(std::string& s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
}

bool readFromTerminal(std::string& secret) {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    const char prompt[] = "Contraseña: ";
    if (write(fd, prompt, sizeof prompt - 1) < 0) {
        close(fd);
        return false;
    }
    termios old{};
    bool restore = tcgetattr(fd, &old) == 0;
    if (restore) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string line;
    char c;
    bool ok = false;
    while (read(fd, &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            ok = true;
            break;
        }
        line += c;
    }
    if (restore) tcsetattr(fd, TCSAFLUSH, &old);
    if (write(fd, "\n", 1) < 0) {
        // The line break after the hidden input is only cosmetic.
    }
    close(fd);
    if (ok) secret = line;
    return ok;
}

} // namespace

bool ReadSecret(const std::string& passwordFile, std::string& secret, std::string& error) {
    if (!passwordFile.empty()) {
        struct stat st {};
        if (stat(passwordFile.c_str(), &st) != 0) {
            error = "no se puede leer el archivo de contraseña " + passwordFile;
            return false;
        }
        if ((st.st_mode & 077) != 0) {
            error = "el archivo de contraseña " + passwordFile +
                    " puede ser leído por otros usuarios; restrinja sus permisos (chmod 600)";
            return false;
        }
        std::ifstream in(passwordFile, std::ios::binary);
        std::string line;
        if (!in || (!std::getline(in, line) && !in.eof())) {
            error = "no se puede leer el archivo de contraseña " + passwordFile;
            return false;
        }
        stripLineEnd(line);
        secret = line;
        return true;
    }
    if (const char* env = std::getenv("TOLVEX_PASSWORD")) {
        secret = env;
        return true;
    }
    if (readFromTerminal(secret)) return true;
    error = "no hay contraseña: use la variable TOLVEX_PASSWORD, --password-file o una terminal";
    return false;
}

} // namespace host
