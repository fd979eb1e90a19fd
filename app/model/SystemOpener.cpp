// The system's opener, per platform.
#include "app/model/SystemOpener.h"

#include "platform/System.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace app {
namespace {

std::string cannotOpen(const std::filesystem::path& target, const std::string& reason) {
    return "No se puede abrir " + platform::pathText(target) + ": " + reason + ".";
}

}  // namespace

#ifdef _WIN32

std::string openInSystem(const std::filesystem::path& target) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success as a value above 32.
    if (result > 32) return {};
    return cannotOpen(target, "Windows no tiene un programa para abrirlo (código " + std::to_string(result) + ")");
}

#else

// xdg-open runs in a grandchild, so that nothing waits for it and no zombie is left; a pipe
// closed on exec tells whether it could be started at all.
std::string openInSystem(const std::filesystem::path& target) {
    const std::string path = target.string();  // nothing is allocated after the fork
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) return cannotOpen(target, std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(status[0]);
        close(status[1]);
        return cannotOpen(target, std::strerror(error));
    }
    if (child == 0) {
        close(status[0]);
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", path.c_str(), static_cast<char*>(nullptr));
            const int error = errno;
            (void)!write(status[1], &error, sizeof error);
        }
        _exit(0);
    }
    close(status[1]);
    int error = 0;
    ssize_t got;
    do {
        got = read(status[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(status[0]);
    waitpid(child, nullptr, 0);
    if (got == static_cast<ssize_t>(sizeof error))
        return cannotOpen(target, "no se puede ejecutar xdg-open (" + std::string(std::strerror(error)) + ")");
    return {};
}

#endif

}  // namespace app
