/*
 * Starts a child with its output and errors in one pipe, drains that pipe to its end, and only
 * then waits for the exit status. Waiting first could hang both sides once the child had filled
 * the pipe.
 */
#include "startup/host/process.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

process_result run_process(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipe_ends[2];
    // Close-on-exec keeps these two ends out of the child; the copies made by dup2 lack the flag
    // and stay open.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot run " + command[0]);
    const auto [reader, writer] = pipe_ends;

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, writer, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, writer, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child;
    const int error = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // While the parent still held a writer, read would never report the end of the output.
    close(writer);

    std::string output;
    char chunk[4096];
    for (ssize_t count; (count = read(reader, chunk, sizeof chunk)) > 0;)
        output.append(chunk, count);
    close(reader);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "cannot run " + command[0]);

    int status = 0;
    // A status of 0 means exit code 0; death by a signal gives false.
    return {waitpid(child, &status, 0) == child && status == 0, output};
}
