/*
 * Runs the helper processes of real-window tests: a private X server, and child programs reached
 * through pipes. Xvfb starts the server and waits for its display number, which the xdotool calls
 * and the close request then use. Child gathers output in one buffer that ReadLine and
 * RestOfOutput share, while Wait reaps the process and clears its pid, so that the destructor does
 * not signal it again.
 */
#include "support/Xvfb.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace bdtest {

namespace {

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

bool Xvfb::Available() { return OnPath("Xvfb") && OnPath("xdotool"); }

Xvfb::Xvfb() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1400x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this end open, the read below would get no end of file if Xvfb exited
  // early.
  close(fds[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  // The 10 s limit starts anew for each character. Reading "97" and a newline gives ":97"; if
  // nothing arrives, display_ stays empty and ok() is false.
  pollfd p{fds[0], POLLIN, 0};
  char ch;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string Xvfb::Xdotool(const std::string& args) const {
  const std::string cmd = "DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null";
  std::string out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool Xvfb::Close(unsigned long window) const {
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // A nonzero result means the event could be encoded for the wire, not that the window has
  // closed.
  const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
  XSync(d, False);
  XCloseDisplay(d);
  return sent;
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    // putenv keeps the pointer, not a copy; the strings in env last until execv replaces the
    // process.
    for (const std::string& kv : env) putenv(const_cast<char*>(kv.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
  // Without this, writing to a child that has ended would kill the test process; with it, write
  // fails and Write closes the pipe. The setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
}

Child::~Child() {
  if (pid_ > 0) Wait(0);  // still running: killed
  CloseInput();
  if (out_ >= 0) close(out_);
}

void Child::Write(const std::string& text) {
  if (in_ >= 0 && write(in_, text.data(), text.size()) < 0) CloseInput();
}

void Child::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

std::string Child::ReadLine(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{out_, POLLIN, 0};
    // On a timeout a partial line stays in buffer_ for the next ReadLine or RestOfOutput.
    if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return "";
    char buf[512];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return "";
    buffer_.append(buf, size_t(n));
  }
}

int Child::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A child ended by signal 15 gives 128 + 15 = 143.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Child::RestOfOutput() {
  char buf[512];
  ssize_t n;
  // Reading stops at the end of output or after 100 ms of silence, so a silent descendant holding
  // the pipe open does not block it.
  pollfd p{out_, POLLIN, 0};
  while (poll(&p, 1, 100) > 0 && (n = read(out_, buf, sizeof buf)) > 0) buffer_.append(buf, size_t(n));
  return buffer_;
}

}  // namespace bdtest
