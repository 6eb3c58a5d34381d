/*
 * Runs numbered test bodies either in forked child processes, a bounded number at a time, or one
 * after another in this process. Launch forks a child that runs the body, writes the body's string
 * into a pipe and leaves with _exit. Finish reads that pipe to its end, reaps the child and
 * records its exit code or signal. RunInChildren keeps the running children in a queue and
 * finishes the oldest first, so results arrive in index order. RunRows chooses the mode from
 * FAULT_MATRIX_ROWS_IN, and in compare mode it checks each in-process result against the child's.
 */
#include "reliability/child_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <vector>

namespace reliability_test {
namespace {

struct Running {
  size_t index;
  pid_t pid;
  int fd;
};

// A pid of -1 marks a child that never started, and Finish reports it as "fork failed".
Running Launch(size_t index, const std::function<std::string(size_t)> &body) {
  int fds[2];
  if (pipe(fds) != 0) return {index, -1, -1};
  // Flushing before fork keeps buffered stdio output from being written twice, once by the parent
  // and once by the child.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string output = body(index);
    for (size_t at = 0; at < output.size();) {
      const ssize_t n = write(fds[1], output.data() + at, output.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    close(fds[1]);
    _exit(0);  // no gtest, leak check or static destructors in the child
  }
  // The parent closes its copy of the write end, so the read in Finish sees end of file once the
  // child closes its own.
  close(fds[1]);
  return {index, pid, fds[0]};
}

ChildResult Finish(const Running &child) {
  ChildResult result{"", false, -1};
  if (child.pid < 0) {
    result.output = "fork failed";
    return result;
  }
  char buffer[4096];
  // Reads until end of file, which comes only when the child has closed its write end or exited.
  for (ssize_t n; (n = read(child.fd, buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<size_t>(n));
  close(child.fd);
  int status = 0;
  waitpid(child.pid, &status, 0);
  result.exited = WIFEXITED(status);
  // code holds the exit status for a normal exit, or else the number of the signal that ended the
  // child.
  result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return result;
}

}  // namespace

void RunInChildren(size_t count, size_t parallel, const std::function<std::string(size_t)> &body,
                   const std::function<void(size_t, const ChildResult &)> &done) {
  std::deque<Running> running;
  for (size_t i = 0; i < count; ++i) {
    // At most `parallel` children run at once. The oldest is finished before a new one starts,
    // which keeps done in index order.
    if (running.size() >= parallel) {
      done(running.front().index, Finish(running.front()));
      running.pop_front();
    }
    running.push_back(Launch(i, body));
  }
  for (; !running.empty(); running.pop_front()) done(running.front().index, Finish(running.front()));
}

void RunRows(size_t count, size_t parallel, const std::function<std::string(size_t)> &body,
             const std::function<void(size_t, const ChildResult &)> &done,
             const std::function<std::string(size_t)> &describe) {
  const char *mode = std::getenv("FAULT_MATRIX_ROWS_IN");
  const std::string_view where = mode != nullptr ? mode : "";
  if (where == "children") {
    RunInChildren(count, parallel, body, done);
    return;
  }
  std::vector<ChildResult> children;
  if (where == "compare") {
    children.resize(count);
    RunInChildren(count, parallel, body, [&children](size_t i, const ChildResult &child) { children[i] = child; });
  } else if (!where.empty() && where != "process") {
    ADD_FAILURE() << "FAULT_MATRIX_ROWS_IN=" << where << ": expected process, children or compare";
    return;
  }
  size_t differing = 0;
  for (size_t i = 0; i < count; ++i) {
    // A row run in this process always counts as exited with code 0.
    const ChildResult here{body(i), true, 0};
    // A row differs when its child crashed, exited nonzero, or returned other text than the run
    // here.
    if (!children.empty() && (!children[i].exited || children[i].code != 0 || children[i].output != here.output)) {
      ++differing;
      ADD_FAILURE() << describe(i) << ": in a child process the row gave\n"
                    << children[i].output << "\nin this process\n" << here.output;
    }
    done(i, here);
  }
  if (!children.empty())
    std::printf("%zu rows run in this process and in child processes: %zu outcomes differ\n", count, differing);
}

}  // namespace reliability_test
