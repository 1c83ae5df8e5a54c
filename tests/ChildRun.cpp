#include "ChildRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdlib>
 #include <fcntl.h>
 #include <csignal>
 #include <poll.h>
 #include <spawn.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;
#endif

namespace test
{
namespace
{
#if ! JUCE_WINDOWS
juce::String signalName (int sig)
{
    struct Named
    {
        int number;
        const char* name;
    };
    static const Named names[] = { { SIGSEGV, "SIGSEGV" }, { SIGABRT, "SIGABRT" }, { SIGBUS, "SIGBUS" },
                                   { SIGFPE, "SIGFPE" },   { SIGILL, "SIGILL" },   { SIGKILL, "SIGKILL" },
                                   { SIGTERM, "SIGTERM" }, { SIGTRAP, "SIGTRAP" }, { SIGPIPE, "SIGPIPE" },
                                   { SIGINT, "SIGINT" },   { SIGHUP, "SIGHUP" } };
    for (const auto& n : names)
        if (n.number == sig)
            return n.name;
    return "signal " + juce::String (sig);
}

bool isProgram (const std::string& path)
{
    struct stat s;
    return stat (path.c_str(), &s) == 0 && S_ISREG (s.st_mode) && access (path.c_str(), X_OK) == 0;
}

// The program a command names, looked up in PATH as the shell does, or empty
// if there is none. Looked up before starting it because posix_spawnp need not
// report a program it cannot run: POSIX lets the child exit with 127 instead,
// and glibc's does so under qemu's user-mode emulation (the arm64 suite), whose
// vfork is a fork that shares no memory to report the error in.
std::string findProgram (const std::string& name)
{
    if (name.find ('/') != std::string::npos)
        return isProgram (name) ? name : std::string();
    const char* path = std::getenv ("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();)
    {
        auto end = folders.find (':', start);
        if (end == std::string::npos)
            end = folders.size();
        const auto folder = end > start ? folders.substr (start, end - start) : std::string (".");
        if (isProgram (folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return {};
}

ChildRun spawn (const juce::StringArray& command, int timeoutMs)
{
    ChildRun run;
    const auto program = findProgram (command[0].toStdString());
    if (program.empty())
        return run;

    // Close-on-exec, so that no other child started meanwhile holds the
    // pipe open (the child's own copies, made by dup2, stay open).
    int fds[2];
    if (pipe (fds) != 0)
        return run;
    for (int fd : fds)
        fcntl (fd, F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, fds[0]);
    posix_spawn_file_actions_addclose (&actions, fds[1]);

    std::vector<std::string> args;
    for (const auto& a : command)
        args.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    pid_t pid = 0;
    const int error = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    close (fds[1]);
    if (error != 0)
    {
        close (fds[0]);
        return run;
    }
    run.started = true;

    // Everything it writes, until it closes its end or the time is up.
    juce::MemoryOutputStream text;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0)
        {
            run.timedOut = true;
            kill (pid, SIGKILL);
            break;
        }
        pollfd p { fds[0], POLLIN, 0 };
        const int ready = poll (&p, 1, (int) std::min (left, 1000.0));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        char buffer[4096];
        const auto n = read (fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.write (buffer, (size_t) n);
    }
    close (fds[0]);
    run.output = text.toString();

    int status = 0;
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED (status))
    {
        run.signal = WTERMSIG (status);
        run.exitCode = 128 + run.signal;
    }
    else if (WIFEXITED (status))
    {
        run.exitCode = WEXITSTATUS (status);
    }
    return run;
}
#else
ChildRun spawn (const juce::StringArray& command, int timeoutMs)
{
    ChildRun run;
    juce::ChildProcess child;
    // Under Wine, starting a process fails now and then on a busy machine
    // (seen once in a few hundred starts): a failed start is tried again.
    for (int attempt = 0; attempt < 3 && ! run.started; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (200);
        run.started = child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    }
    if (! run.started)
        return run;
    run.output = child.readAllProcessOutput();
    if (! child.waitForProcessToFinish (timeoutMs))
    {
        run.timedOut = true;
        child.kill();
    }
    run.exitCode = (int) child.getExitCode();
    return run;
}
#endif
} // namespace

juce::String ChildRun::howItEnded() const
{
    if (! started)
        return "not started";
    if (timedOut)
        return "timed out";
   #if ! JUCE_WINDOWS
    if (signal != 0)
        return "killed by " + signalName (signal);
   #else
    // An unhandled exception ends a Windows process with its NTSTATUS code
    // (0xC0000005 for an access violation).
    if (((juce::uint32) exitCode & 0xC0000000u) == 0xC0000000u)
        return "died of exception 0x" + juce::String::toHexString ((juce::uint32) exitCode).toUpperCase();
   #endif
    return "exit code " + juce::String (exitCode);
}

ChildRun runChild (const juce::StringArray& command, int timeoutMs)
{
    auto run = spawn (command, timeoutMs);
   #if JUCE_WINDOWS
    // A program that never started (not installed for Windows) has no exit
    // status to read: its caller decides whether that fails.
    const bool crashed = run.started && ((juce::uint32) run.exitCode & 0xC0000000u) == 0xC0000000u;
   #else
    const bool crashed = run.signal != 0;
   #endif
    if (crashed || run.timedOut)
        ADD_FAILURE() << command[0] << " " << run.howItEnded() << "\ncommand: " << command.joinIntoString (" ")
                      << "\noutput:\n" << run.output;
    return run;
}
} // namespace test
