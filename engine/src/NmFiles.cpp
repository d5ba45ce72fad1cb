#include "numora/NmFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace numora {

namespace {
std::string Failure(const char* What, const std::filesystem::path& Path, int Errno) {
  return std::string("cannot ") + What + " " + Path.string() + ": " + std::strerror(Errno);
}
}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& Path, std::string_view Data) {
  std::string Temp = Path.string() + ".XXXXXX";
  const int Fd = ::mkstemp(Temp.data());
  if (Fd < 0) return Failure("write", Path, errno);
  // mkstemp makes the file private; the replacement gets the usual permissions.
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  ::fchmod(Fd, 0666 & ~Mask);

  const char* P = Data.data();
  size_t Left = Data.size();
  while (Left > 0) {
    const ssize_t N = ::write(Fd, P, Left);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      const int Err = N < 0 ? errno : EIO;
      ::close(Fd);
      ::unlink(Temp.c_str());
      return Failure("write", Path, Err);
    }
    P += N;
    Left -= size_t(N);
  }
  int Err = ::fsync(Fd) == 0 ? 0 : errno;
  if (::close(Fd) != 0 && Err == 0) Err = errno;
  if (Err != 0) {
    ::unlink(Temp.c_str());
    return Failure("write", Path, Err);
  }
  if (std::rename(Temp.c_str(), Path.c_str()) != 0) {
    Err = errno;
    ::unlink(Temp.c_str());
    return Failure("replace", Path, Err);
  }
  // The new name reaches the disk with its folder.
  const std::filesystem::path Folder = Path.has_parent_path() ? Path.parent_path() : ".";
  const int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
  return {};
}

}  // namespace numora
