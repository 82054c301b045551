#include "platform/linux/socket/instance_socket.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace talvaron {

namespace fs = std::filesystem;

int& LastInstanceError() {
    static int error = 0;
    return error;
}

int ConnectTo(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path)) {
        LastInstanceError() = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LastInstanceError() = errno;
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        LastInstanceError() = errno;
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

class PosixProcess : public ProcessHandle {
public:
    explicit PosixProcess(pid_t pid) : pid_(pid) {
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    }
    ~PosixProcess() override {
        if (pidfd_ >= 0) close(pidfd_);
    }

    WaitResult Wait(std::int64_t ms, std::uint32_t& /*rawResult*/) override {
        if (pidfd_ >= 0) {
            pollfd p{pidfd_, POLLIN, 0};
            const int n = poll(&p, 1, static_cast<int>(ms));
            if (n > 0) {
                return WaitResult::Signalled;
            }
            if (n == 0) {
                return WaitResult::Timeout;
            }
            LastInstanceError() = errno;
            return WaitResult::Failed;
        }
        // Without process descriptors: look every 20 ms, sleeping in between.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (kill(pid_, 0) != 0 && errno == ESRCH) {
                return WaitResult::Signalled;
            }
            if (std::chrono::steady_clock::now() >= end) {
                return WaitResult::Timeout;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool Terminate(int) override {
        if (pidfd_ >= 0) return syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) == 0;
        return kill(pid_, SIGKILL) == 0;
    }

    fs::path ExecutablePath() override {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec);
        return ec ? fs::path() : exe;
    }

private:
    pid_t pid_;
    int pidfd_ = -1;
};

}  // namespace

std::unique_ptr<ProcessHandle> OpenProcessById(pid_t pid) { return std::make_unique<PosixProcess>(pid); }

}  // namespace talvaron
