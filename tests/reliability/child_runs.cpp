#include "reliability/child_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>

namespace reliability_test {
namespace {

struct Running {
  size_t index;
  pid_t pid;
  int fd;
};

Running Launch(size_t index, const std::function<std::string(size_t)> &body) {
  int fds[2];
  if (pipe(fds) != 0) return {index, -1, -1};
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
  for (ssize_t n; (n = read(child.fd, buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<size_t>(n));
  close(child.fd);
  int status = 0;
  waitpid(child.pid, &status, 0);
  result.exited = WIFEXITED(status);
  result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return result;
}

}  // namespace

void RunInChildren(size_t count, size_t parallel, const std::function<std::string(size_t)> &body,
                   const std::function<void(size_t, const ChildResult &)> &done) {
  std::deque<Running> running;
  for (size_t i = 0; i < count; ++i) {
    if (running.size() >= parallel) {
      done(running.front().index, Finish(running.front()));
      running.pop_front();
    }
    running.push_back(Launch(i, body));
  }
  for (; !running.empty(); running.pop_front()) done(running.front().index, Finish(running.front()));
}

}  // namespace reliability_test
