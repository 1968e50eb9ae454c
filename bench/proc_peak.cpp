// proc_peak [--cwd DIR] -- COMMAND [ARGS...]
//
// Runs COMMAND once and prints its wall time in milliseconds and its peak resident memory
// in kB, as the system counts them for the child (wait4's ru_maxrss). The command's standard
// output is thrown away; its standard error is kept. Exits with the command's status.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const char *directory = nullptr;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--cwd") == 0 && i + 1 < argc)
            directory = argv[++i];
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: proc_peak [--cwd DIR] -- COMMAND [ARGS...]\n");
        return 2;
    }
    char **command = argv + i + 1;

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        if (directory && chdir(directory) != 0)
            _exit(126);
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0)
            dup2(nothing, STDOUT_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f %ld\n", ms, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
