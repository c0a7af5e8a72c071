// short-reader BYTES COMMAND...
//
// Runs COMMAND with its standard output on a pipe whose reader takes the
// first BYTES bytes and then goes away, and with SIGPIPE ignored, so that
// COMMAND's next write fails with EPIPE instead of killing it. Writes the
// bytes the reader took to its own standard output and exits with COMMAND's
// exit status (128 + the signal's number if a signal ended it), or with 125
// if it could not do its own part.
//
// The order is made certain, not left to timing: the pipe holds one page,
// already full but for BYTES bytes, so COMMAND's writes block as soon as
// they have filled it. Only then does the reader copy the pipe's contents
// without consuming them (tee) and close its end, which fails the blocked
// write. Linux only: tee(2), F_SETPIPE_SZ and FIONREAD.
//
// A write that does not fit in the bytes left never joins the full page
// (the pipe would take it only once the page is read): COMMAND's writes do
// not end at byte BYTES. Then every thread of COMMAND sleeps while the pipe
// stays short of full, which ends the wait at once, with 125 and a line on
// standard error that says so, rather than at its deadline.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int ownFailure = 125;

[[noreturn]] void die(const std::string& what)
{
    std::perror(("short-reader: " + what).c_str());
    std::exit(ownFailure); // NOLINT(concurrency-mt-unsafe): one thread
}

std::size_t pendingBytes(int fd)
{
    int pending = 0;
    if (ioctl(fd, FIONREAD, &pending) == -1) { // NOLINT(cppcoreguidelines-pro-type-vararg)
        die("ioctl FIONREAD");
    }
    return static_cast<std::size_t>(pending);
}

void writeAll(int fd, const std::string& bytes)
{
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        die("write");
    }
}

// The whole of a small file, or nothing where it cannot be read: read(2),
// as /proc's files are read, without a stream.
std::string readFile(const std::filesystem::path& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (fd == -1) {
        return text;
    }
    std::array<char, 512> chunk{};
    ssize_t got = 0;
    while ((got = read(fd, chunk.data(), chunk.size())) > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

// Whether every thread of the process sleeps (state S in its
// /proc/PID/task/TID/stat), as one blocked in a write does; false where
// /proc cannot tell, so that only the deadline ends the wait.
bool asleep(pid_t pid)
{
    std::error_code error;
    std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error);
    bool any = false;
    for (; !error && task != std::filesystem::directory_iterator(); task.increment(error)) {
        const std::string stat = readFile(task->path() / "stat");
        // The state follows the name, which is in parentheses and may hold
        // anything, a ")" too.
        const std::size_t name = stat.rfind(')');
        if (name == std::string::npos || stat.compare(name, 3, ") S") != 0) {
            return false;
        }
        any = true;
    }
    return any && !error;
}

// The pipe that COMMAND writes to: the end this program reads, its size,
// and how many bytes it held before COMMAND started.
struct Pipe {
    int readEnd;
    std::size_t size;
    std::size_t filled;
};

// Waits until the pipe holds its size, so that COMMAND's next write blocks,
// or until COMMAND, `child`, has ended without filling it, and returns
// whether it ended, with its status in `status`. Where COMMAND has slept
// with the pipe unchanged for long enough to rule out a mere pause (200 ms,
// where a native run writes its report within a few), its next write does
// not fit in the bytes left: it is killed, and so is this program, saying
// so.
bool waitUntilFull(const Pipe& pipe, pid_t child, int& status)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(30);
    std::size_t stillAt = pipe.filled;
    auto stillSince = start;
    for (;;) {
        const std::size_t pending = pendingBytes(pipe.readEnd);
        if (pending >= pipe.size) {
            return false;
        }
        if (waitpid(child, &status, WNOHANG) != 0) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (pending != stillAt || !asleep(child)) {
            stillAt = pending;
            stillSince = now;
        } else if (now - stillSince > std::chrono::milliseconds(200)) {
            kill(child, SIGKILL);
            const std::string first = std::to_string(pipe.size - pipe.filled);
            std::string message = "short-reader: COMMAND wrote " + std::to_string(pending - pipe.filled);
            message += " bytes, then blocked in a write larger than the ";
            message += std::to_string(pipe.size - pending);
            message.append(" left of the first ").append(first);
            message.append(": its writes do not end at byte ").append(first).append("\n");
            std::fputs(message.c_str(), stderr);
            std::exit(ownFailure); // NOLINT(concurrency-mt-unsafe): one thread
        }
        if (now > deadline) {
            kill(child, SIGKILL);
            die("COMMAND neither filled the pipe nor ended");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 3) {
        std::fputs("usage: short-reader BYTES COMMAND...\n", stderr);
        return ownFailure;
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    const long bytes = std::strtol(args[1], nullptr, 10);
    if (bytes <= 0 || bytes >= pageSize) {
        std::fputs("short-reader: BYTES must be more than 0 and less than a page\n", stderr);
        return ownFailure;
    }

    std::array<int, 2> output{};
    std::array<int, 2> copy{};
    if (pipe(output.data()) == -1 || pipe(copy.data()) == -1) {
        die("pipe");
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    if (fcntl(output[1], F_SETPIPE_SZ, static_cast<int>(pageSize)) != static_cast<int>(pageSize)) {
        die("fcntl F_SETPIPE_SZ");
    }
    // One write makes one page buffer, which later writes of BYTES in all
    // can still join; after them the pipe is full.
    const std::string filler(static_cast<std::size_t>(pageSize - bytes), '.');
    writeAll(output[1], filler);

    // An ignored signal stays ignored across exec.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        die("signal");
    }
    const pid_t child = fork();
    if (child == -1) {
        die("fork");
    }
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        for (const int fd : {output[0], output[1], copy[0], copy[1]}) {
            close(fd);
        }
        const auto command = args.subspan(2);
        execvp(command[0], command.data());
        die(std::string("exec ") + command[0]);
    }
    close(output[1]);

    int status = 0;
    const bool ended = waitUntilFull({output[0], static_cast<std::size_t>(pageSize), filler.size()}, child, status);
    const std::size_t pending = pendingBytes(output[0]);
    if (tee(output[0], copy[1], pending, 0) != static_cast<ssize_t>(pending)) {
        die("tee");
    }
    close(output[0]);
    close(copy[1]);
    if (!ended && waitpid(child, &status, 0) != child) {
        die("waitpid");
    }

    std::string seen(pending, '\0');
    if (read(copy[0], seen.data(), seen.size()) != static_cast<ssize_t>(pending)) {
        die("read");
    }
    writeAll(STDOUT_FILENO, seen.substr(filler.size()));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
