#include "numora/engine/NmFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace numora {

namespace {

std::string Failure(const char* What, const std::filesystem::path& Path, int Errno) {
  return std::string("cannot ") + What + " " + Path.string() + ": " + std::strerror(Errno);
}

// Writes Data beside Path and renames it over Path. The new file gets Mode, and Owner and
// Group unless they are -1.
std::string WriteAndRename(const std::filesystem::path& Path, std::string_view Data, mode_t Mode,
                           uid_t Owner = uid_t(-1), gid_t Group = gid_t(-1)) {
  std::string Temp = Path.string() + ".XXXXXX";
  const int Fd = ::mkstemp(Temp.data());
  if (Fd < 0) return Failure("write", Path, errno);
  if (Owner != uid_t(-1) || Group != gid_t(-1)) {
    // Only root may give a file away; anyone else keeps at least the group where allowed.
    if (::fchown(Fd, Owner, Group) != 0 && ::fchown(Fd, uid_t(-1), Group) != 0) {
      // The file stays the writer's own.
    }
  }
  // mkstemp makes the file private; the replacement gets the permissions asked for (after
  // any change of owner, which clears the set-id bits).
  ::fchmod(Fd, Mode);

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

// 0666 less the process's umask. The mask is read from /proc where it can be: setting it
// for a moment to learn it would race with files other threads create meanwhile.
mode_t UsualMode() {
  if (FILE* Status = std::fopen("/proc/self/status", "re")) {
    char Line[256];
    unsigned Mask = 0;
    bool Found = false;
    while (!Found && std::fgets(Line, sizeof Line, Status))
      Found = std::sscanf(Line, "Umask: %o", &Mask) == 1;
    std::fclose(Status);
    if (Found) return 0666 & ~mode_t(Mask);
  }
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

bool InGroup(gid_t Group) {
  if (Group == ::getegid()) return true;
  const int Count = ::getgroups(0, nullptr);
  if (Count <= 0) return false;
  std::vector<gid_t> Groups(size_t(Count), 0);
  const int Got = ::getgroups(Count, Groups.data());
  for (int I = 0; I < Got; ++I)
    if (Groups[size_t(I)] == Group) return true;
  return false;
}

// The write permission the file's mode gives this process: the owner's, the group's or the
// others' bit. Root passes every access check, but a file nobody of its class may write
// was protected on purpose and is not replaced either.
bool ModeAllowsWriting(const struct stat& St) {
  if (St.st_uid == ::geteuid()) return (St.st_mode & S_IWUSR) != 0;
  if (InGroup(St.st_gid)) return (St.st_mode & S_IWGRP) != 0;
  return (St.st_mode & S_IWOTH) != 0;
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& Path, std::string_view Data) {
  return WriteAndRename(Path, Data, UsualMode());
}

std::filesystem::path ResolveLinks(const std::filesystem::path& Path, std::string* Error) {
  std::filesystem::path Target = Path;
  for (int Hops = 0;; ++Hops) {
    struct stat St {};
    if (::lstat(Target.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return Target;
    if (Hops == 40) {
      if (Error) *Error = Failure("write", Path, ELOOP);
      return {};
    }
    std::error_code Ec;
    const std::filesystem::path Link = std::filesystem::read_symlink(Target, Ec);
    if (Ec) {
      if (Error) *Error = Failure("write", Path, Ec.value());
      return {};
    }
    Target = Link.is_absolute() ? Link : Target.parent_path() / Link;
  }
}

std::string ReplaceUserFile(const std::filesystem::path& Path, std::string_view Data) {
  std::string Error;
  const std::filesystem::path Target = ResolveLinks(Path, &Error);
  if (!Error.empty()) return Error;
  struct stat St {};
  if (::stat(Target.c_str(), &St) != 0) {
    if (errno != ENOENT) return Failure("write", Target, errno);
    return WriteAndRename(Target, Data, UsualMode());
  }
  if (!S_ISREG(St.st_mode)) return "cannot write " + Target.string() + ": not a regular file";
  // The folder's write right would let the file be replaced; the file's own right decides.
  if (::access(Target.c_str(), W_OK) != 0) return Failure("write", Target, errno);
  if (!ModeAllowsWriting(St)) return "cannot write " + Target.string() + ": the file is read-only";
  return WriteAndRename(Target, Data, St.st_mode & 07777, St.st_uid, St.st_gid);
}

}  // namespace numora
