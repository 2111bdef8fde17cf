/*
 * Starts programs with fork and execvp. RunProcess blocks: it ties three pipes to the child, moves
 * the data through them in one poll loop and reaps the child at the end. BackgroundProcess returns
 * at once and keeps the pid; Running records the exit status, and Wait and the destructor both go
 * through it.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace mnemora::test {
namespace {

// In a child process: becomes the program (looked up on PATH unless given with a
// folder), or ends with 127.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args) {
    // execvp wants a null-terminated array of non-const pointers but leaves the strings alone;
    // they belong to `program` and `args`, which outlive the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         const std::filesystem::path& workingDir) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The originals must go after dup2, above all in[1]: a child holding the write end of its
        // own input would never see its end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        // 126 tells a failed chdir from the 127 of a failed exec.
        if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ::_exit(126);
        Exec(program, args);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Without this, a child that ends before reading its input would kill the test by SIGPIPE; now
    // write returns -1 and the loop closes the pipe.
    std::signal(SIGPIPE, SIG_IGN);

    ProcessResult result;
    std::size_t written = 0;
    int inFd = in[1];
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen || inFd >= 0) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (::poll(fds, inFd >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            bool& open = i == 0 ? outOpen : errOpen;
            // POLLHUP alone must lead to a read as well: the 0 it returns is what marks the stream
            // as ended.
            if (!open || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                open = false;
                fds[i].fd = -1;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            }
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = ::write(inFd, input.data() + written, input.size() - written);
            if (put > 0) written += static_cast<std::size_t>(put);
            if (put < 0 || written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
        // With both outputs ended, input still unwritten is dropped, so that the loop can finish.
        if (!outOpen && !errOpen && inFd >= 0) {
            ::close(inFd);
            inFd = -1;
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program killed by a signal gives 128 plus its number, as in a shell: SIGKILL (9) gives
    // 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::vector<std::string>& environment,
                                     const std::filesystem::path& outputFile) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int output =
            outputFile.empty() ? null : ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        ::dup2(null, 0);
        ::dup2(output < 0 ? null : output, 1);
        ::dup2(output < 0 ? null : output, 2);
        // putenv keeps the pointer instead of copying; the strings stay valid in the child until
        // exec replaces it.
        for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
        Exec(program, args);
    }
}

bool BackgroundProcess::Running() {
    if (pid_ < 0) return false;
    int status = 0;
    // A successful waitpid reaps the child and frees its pid for reuse, so the status is kept and
    // pid_ becomes -1: later calls neither wait for nor signal that number.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        return false;
    }
    return true;
}

int BackgroundProcess::Wait(double seconds) {
    // Polls every 10 ms, so 0.5 seconds allows 50 sleeps; a program that has already ended costs
    // none.
    for (int waited = 0; Running() && waited < seconds * 100; ++waited) ::usleep(10000);
    return Running() ? -1 : status_;
}

BackgroundProcess::~BackgroundProcess() {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace mnemora::test
