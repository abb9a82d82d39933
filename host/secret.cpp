/*
 * Takes a secret from the first source that applies: the named file, then the environment
 * variable, then the controlling terminal. A named file settles the matter: if it fails, the error
 * is returned and the other sources are not tried. The readers put the text in the caller's string
 * and wipe the buffers they worked in, so the caller's copy is the one left to wipe.
 */
#include "host/secret.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/rtl/sysutils.h"

namespace host {

namespace {

void stripLineEnd(std::string& s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
}

bool readFromTerminal(const char* prompt, std::string& secret) {
    // /dev/tty rather than standard input, so the prompt still works while a script is piped in.
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (write(fd, prompt, std::strlen(prompt)) < 0) {
        close(fd);
        return false;
    }
    termios old{};
    bool restore = tcgetattr(fd, &old) == 0;
    if (restore) {
        termios quiet = old;
        // Clears only the echo, so the terminal's own line editing still works. TCSAFLUSH also
        // drops whatever was typed before the echo went off.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string line;
    line.reserve(256); // no reallocation leaves copies of the secret behind
    char c;
    bool ok = false;
    // Input that ends before a line break leaves ok false and its partial text unused; a bare
    // Enter gives an empty secret.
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
    rtl::WipeString(line);
    c = 0;
    return ok;
}

// The first line of a regular file that only its owner may read. The checks are made on the file
// opened, so that it cannot be swapped between the check and the read.
bool readFromFile(const std::string& path, std::string& secret, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) close(fd);
        error = "no se puede leer el archivo de contraseña " + path;
        return false;
    }
    // Refuses any group or other permission bit: 0600 and 0400 pass, 0640 does not.
    if ((st.st_mode & 077) != 0) {
        close(fd);
        error = "el archivo de contraseña " + path +
                " puede ser leído por otros usuarios; restrinja sus permisos (chmod 600)";
        return false;
    }
    std::string content;
    content.reserve(static_cast<size_t>(st.st_size) + 1);
    char buffer[256];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(n));
    explicit_bzero(buffer, sizeof buffer);
    close(fd);
    if (n < 0) {
        rtl::WipeString(content);
        error = "no se puede leer el archivo de contraseña " + path;
        return false;
    }
    // A file holding "abc\r\n" is cut to "abc\r" here, and stripLineEnd then leaves "abc".
    const size_t end = content.find('\n');
    secret.assign(content, 0, end == std::string::npos ? content.size() : end);
    stripLineEnd(secret);
    rtl::WipeString(content);
    return true;
}

} // namespace

bool ReadSecret(const std::string& passwordFile, std::string& secret, std::string& error, const char* prompt,
                const char* fileOption) {
    if (!passwordFile.empty()) return readFromFile(passwordFile, secret, error);
    if (const char* env = std::getenv("TOLVEX_PASSWORD")) {
        // Copied first, because the wipe below clears the environment's own bytes. A variable set
        // to nothing counts as an empty secret.
        secret = env;
        // Nothing started later (printing, viewers) inherits it.
        explicit_bzero(const_cast<char*>(env), std::strlen(env));
        unsetenv("TOLVEX_PASSWORD");
        return true;
    }
    if (readFromTerminal(prompt, secret)) return true;
    error = std::string("no hay contraseña: use la variable TOLVEX_PASSWORD, ") + fileOption + " o una terminal";
    return false;
}

} // namespace host
