// oscilab: the desktop program.
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/cli_common.h"
#include "app/window_options.h"
#include "model/error.h"
#include "ui/main_window.h"

namespace {

bool IsSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// Connects `fd` to `addr`, waiting at most `timeoutMs`; closes `fd`.
bool ConnectsWithin(int fd, const sockaddr* addr, socklen_t len, int timeoutMs) {
  bool ok = false;
  if (fd >= 0) {
    if (connect(fd, addr, len) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t errLen = sizeof err;
      ok = poll(&p, 1, timeoutMs) == 1 &&
           getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0 && err == 0;
    }
    close(fd);
  }
  return ok;
}

// A local X server listens on /tmp/.X11-unix/X<n>, on Linux also under the
// same name in the abstract namespace (a leading NUL).
bool LocalDisplayAnswers(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  for (const bool abstract : {true, false}) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path + offset, path.data(), path.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                            (abstract ? 0 : 1));
    if (ConnectsWithin(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0),
                       reinterpret_cast<const sockaddr*>(&a), len, 1000))
      return true;
  }
  return false;
}

// A remote X server listens on TCP port 6000 + n.
bool TcpDisplayAnswers(const std::string& host, int number) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(6000 + number);
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (const addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
    ok = ConnectsWithin(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol),
                        a->ai_addr, a->ai_addrlen, 2000);
  }
  freeaddrinfo(found);
  return ok;
}

// Whether the X display named `display` ([host]:number[.screen]) accepts a
// connection. Qt aborts when it cannot open the display it is given.
bool XDisplayAnswers(const std::string& display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
      number.size() > 5)
    return false;
  if (host.empty() || host == "unix") return LocalDisplayAnswers(number);
  return TcpDisplayAnswers(host, std::stoi(number));
}

// Qt would use the xcb platform: an X display is named, no Wayland session
// is, and no other platform is asked for.
bool WouldUseXcb() {
  if (!IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return false;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') return true;
  return std::strcmp(platform, "xcb") == 0 || std::strncmp(platform, "xcb:", 4) == 0;
}

int NoDisplay(const std::string& why) {
  std::fprintf(stderr,
               "oscilab: no display: %s. Start it from a desktop session, or set "
               "QT_QPA_PLATFORM (e.g. offscreen); for analyses without a window use "
               "oscilab-batch.\n",
               why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Help, version and a wrong command line are answered before any display
  // is looked for, so they work on a machine without one.
  osc::WindowOptions opts;
  try {
    opts = osc::ParseWindowOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "oscilab: %s\n", e.what());
    return 2;
  }
  if (opts.help) {
    std::fputs(osc::kWindowUsage, stdout);
    return 0;
  }
  if (opts.version) {
    std::printf("%s\n", osc::cli::VersionLine("oscilab").c_str());
    return 0;
  }
  std::error_code ec;
  if (!opts.record.empty() && !std::filesystem::is_regular_file(opts.record, ec)) {
    std::fprintf(stderr, "oscilab: %s: no such record file\n", opts.record.c_str());
    return 1;
  }
  // Without a display, or with one that does not answer, Qt aborts with a
  // message about platform plugins; say plainly what is missing instead.
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    return NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  if (WouldUseXcb() && !XDisplayAnswers(std::getenv("DISPLAY"))) {
    return NoDisplay(std::string("the X display \"") + std::getenv("DISPLAY") +
                     "\" (DISPLAY) does not answer");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OSCILAB"));
  osc::ui::MainWindow window;
  window.show();
  if (!opts.record.empty())
    window.SetUserRecordFile(QDir::cleanPath(
        QDir::current().absoluteFilePath(QString::fromLocal8Bit(opts.record.c_str()))));
  return QApplication::exec();
}
