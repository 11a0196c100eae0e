/*
 * Reads files whole and replaces them so that a reader of the target name sees either the old
 * contents or the complete new ones. New data goes into a staging file beside its target, is
 * appended there and possibly cut back, and takes the target's name only on commit, after which
 * the folder is synced. The checks on folders and result files are meant to run before the work,
 * and a lock file keeps two runs out of one folder. System errors become osc::Error with a short
 * cause taken from errno.
 */
#include "data/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include "model/error.h"

namespace osc {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path, int err,
                       const std::string& after = "") {
  throw Error(Error::Kind::File, what + " " + ShownPath(path) + ": " + OsCause(err) + after);
}

fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A folder as shown in a message: absolute, so that "." says where it is.
std::string ShownFolder(const fs::path& dir) {
  // For "." in /data/run, absolute and normalised gives "/data/run/"; its empty last component is
  // dropped to show "/data/run". The root "/" has no relative part and is kept as it is.
  std::error_code ec;
  fs::path shown = fs::absolute(dir, ec).lexically_normal();
  if (ec) return ShownPath(dir);
  if (shown.has_relative_path() && shown.filename().empty()) shown = shown.parent_path();
  return ShownPath(shown);
}

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

}  // namespace

// ELOOP is worded as a symbolic link because the opens here that pass O_NOFOLLOW fail with it on a
// link. Other codes use the system's text with a lower-case first letter, since it follows a
// colon.
std::string OsCause(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "permission denied";
    case ENOTDIR: return "not a folder";
    case ENOENT: return "no such file or folder";
    case ENOSPC: return "no space left on device";
    case EDQUOT: return "disk quota exceeded";
    case EROFS: return "read-only file system";
    case EISDIR: return "it is a folder";
    case ELOOP: return "it is a symbolic link";
    case EEXIST: return "the file exists";
    case ENOMEM: return "out of memory";
    case EFBIG: return "file too large";
    case EIO: return "input/output error";
    case ENAMETOOLONG: return "name too long";
    default: break;
  }
  std::string s = std::strerror(err);
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// The old descriptor is closed before the new one is taken over. Without the self-assignment test,
// Reset would close the very descriptor being moved.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  // Forgetting the number matters: the system reuses it for the next open, so a second close could
  // hit an unrelated file.
  fd_ = -1;
}

// The staging file is named after the target, for example "dynacc.dat.0012ab3f.part", and lies in
// the same folder, because a rename cannot cross file systems. RemoveLeftoverStagingFiles relies
// on this pattern. Only a name already taken leads to another attempt, at most 100; other errors
// throw at once.
StagingFile::StagingFile(const fs::path& target) : target_(target) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(rd()));
    fs::path candidate = target;
    candidate += suffix;
    // Exclusive and without following links: a name planted in the folder
    // makes this attempt fail instead of writing through it.
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      fd_ = UniqueFd(fd);
      path_ = std::move(candidate);
      return;
    }
    if (errno != EEXIST) Fail("cannot create a staging file for", target, errno);
  }
  Fail("cannot create a staging file for", target, EEXIST);
}

StagingFile& StagingFile::operator=(StagingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    path_ = std::move(other.path_);
    fd_ = std::move(other.fd_);
    size_ = other.size_;
    // A moved-from path has no specified value; clearing it keeps the other object's Discard from
    // unlinking the file this one now owns.
    other.path_.clear();
  }
  return *this;
}

// A write may take only part of the data, so the loop goes on with the rest: of 65,600 bytes with
// 40,000 taken, 25,600 remain. size_ counts what was really written, even when a later write
// throws, so a caller can cut back with Truncate.
void StagingFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", target_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::size_t>(n);
  }
}

void StagingFile::Truncate(std::size_t size) {
  if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) Fail("cannot write", target_, errno);
  // ftruncate leaves the file offset where it was; without the seek, the next Append would write
  // past the new end and leave a gap of zero bytes.
  if (::lseek(fd_.get(), static_cast<off_t>(size), SEEK_SET) < 0) {
    Fail("cannot write", target_, errno);
  }
  size_ = size;
}

// The order matters: the data is synced before the rename, so that a crash cannot leave the target
// name on a file whose contents never reached the disk. The descriptor is released before close,
// so it is not closed again even if close fails. Until the rename succeeds path_ stays set, and
// Discard can still remove the staging file.
void StagingFile::Commit() {
  if (::fsync(fd_.get()) != 0) Fail("cannot write", target_, errno);
  if (::close(fd_.Release()) != 0) Fail("cannot write", target_, errno);
  if (::rename(path_.c_str(), target_.c_str()) != 0) Fail("cannot replace", target_, errno);
  path_.clear();
  SyncFolder(FolderOf(target_));
}

// Can be called repeatedly, and after a successful Commit it removes nothing, since path_ is then
// empty. A failing unlink is ignored.
void StagingFile::Discard() noexcept {
  fd_.Reset();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

void ReplaceFileAtomically(const fs::path& path, std::string_view contents) {
  try {
    StagingFile f(path);
    f.Append(contents);
    f.Commit();
  } catch (const Error& e) {
    throw Error(e.kind(), std::string(e.what()) + " (the old file is unchanged)");
  }
}

void SyncFolder(const fs::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) Fail("cannot open the folder", dir, errno);
  // EINVAL is let pass because some file systems do not support fsync on a folder.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) Fail("cannot sync the folder", dir, errno);
}

// Matches by name only: "dynacc.dat.0012ab3f.part" goes when "dynacc.dat" is listed, "notes.part"
// stays. It cannot tell a leftover from a staging file in use, so no other run may be writing in
// the folder. Errors are ignored, and one while listing ends the sweep.
void RemoveLeftoverStagingFiles(const fs::path& dir, const std::vector<std::string>& names) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // The length test comes first because size() - 5 is unsigned and would wrap around for a
    // shorter name.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".part") != 0) continue;
    for (const std::string& name : names) {
      if (file.rfind(name + ".", 0) == 0) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
        break;
      }
    }
  }
}

// The names serve only the message; the files themselves are not looked at. Creating and renaming
// entries needs both write and search permission on the folder, hence W_OK and X_OK together.
void CheckWritableFolder(const fs::path& dir, const std::vector<std::string>& names) {
  std::string files;
  for (const std::string& name : names) files += (files.empty() ? "" : ", ") + name;
  const auto fail = [&](int err) {
    throw Error(Error::Kind::File, "cannot write the result files (" + files +
                                       ") in the working folder " + ShownFolder(dir) + ": " +
                                       OsCause(err));
  };
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) fail(errno);
  if (!S_ISDIR(st.st_mode)) fail(ENOTDIR);
  // The write bits count even for a user the system lets past them: a
  // protected folder is left alone.
  if ((st.st_mode & 0222) == 0) fail(EACCES);
  if (::access(dir.c_str(), W_OK | X_OK) != 0) fail(errno);
}

void CheckWritableResults(const fs::path& dir, const std::vector<std::string>& names) {
  CheckWritableFolder(dir, names);
  struct stat st {};
  for (const std::string& name : names) {
    const fs::path file = dir / name;
    if (::lstat(file.c_str(), &st) != 0) {
      // A result file that does not exist yet is no obstacle: the run creates it.
      if (errno == ENOENT) continue;
      Fail("cannot write", file, errno);
    }
    // A symbolic link is replaced by the rename, never written through.
    if (S_ISLNK(st.st_mode)) continue;
    if (!S_ISREG(st.st_mode)) {
      throw Error(Error::Kind::File, "cannot write " + ShownPath(file) + ": it is " +
                                         KindOfFile(st.st_mode) + ", not a regular file");
    }
    // A rename needs permission on the folder, not on the file it replaces, so this test is what
    // keeps a write-protected result from being overwritten. With mode 0444 the write bits are 0
    // and the cause is given as EACCES, since access was not called and errno means nothing.
    if ((st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0) {
      Fail("cannot write", file, (st.st_mode & 0222) == 0 ? EACCES : errno,
           " (the file is write-protected)");
    }
  }
}

FolderLock::FolderLock(const fs::path& dir) {
  const fs::path file = dir / kRunLockFile;
  fd_ = UniqueFd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd_) {
    throw Error(Error::Kind::File,
                "cannot lock the working folder " + ShownFolder(dir) + ": " + OsCause(errno));
  }
  // The lock belongs to the open descriptor, not to the file's existence, so a lock file left by a
  // process that died does not block the next run. LOCK_NB reports a busy folder at once instead
  // of waiting.
  if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      throw Error(Error::Kind::File, "the working folder " + ShownFolder(dir) +
                                         " is in use: a run is in progress there; wait for it "
                                         "to end or use another folder");
    }
    throw Error(Error::Kind::File,
                "cannot lock the working folder " + ShownFolder(dir) + ": " + OsCause(errno));
  }
}

std::string ReadWholeFile(const fs::path& path, std::size_t maxBytes) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) Fail("cannot open", path, errno);
  struct stat st {};
  // Type and size are taken from the open descriptor, so they describe the file that is read even
  // if the name is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) Fail("cannot read", path, errno);
  if (!S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) Fail("cannot open", path, EISDIR);
    throw Error(Error::Kind::File, "cannot read " + ShownPath(path) + ": it is " +
                                       KindOfFile(st.st_mode) + ", not a regular file");
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // Checked before the allocation, so an oversized file costs no memory; exactly maxBytes is still
  // accepted.
  if (size > maxBytes) {
    throw Error(Error::Kind::File, "cannot read " + ShownPath(path) + ": it holds " +
                                       std::to_string(size) + " bytes, more than the " +
                                       std::to_string(maxBytes) + " such a file may hold");
  }
  std::string contents;
  try {
    contents.resize(size);
  } catch (const std::bad_alloc&) {
    Fail("cannot read", path, ENOMEM);
  }
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so it repeats until the size seen at the start
  // is reached. Bytes added to the file after that are not read.
  while (got < size) {
    const ssize_t n = ::read(fd.get(), contents.data() + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read", path, errno);
    }
    if (n == 0) break;  // the file shrank while being read
    got += static_cast<std::size_t>(n);
  }
  contents.resize(got);
  return contents;
}

}  // namespace osc
