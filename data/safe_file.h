// Files created and replaced so that a reader never sees half of one: staging
// files made exclusively under unique names next to their target, synced and
// renamed over it; the lock that keeps two runs out of one working folder; and
// the words used to show file names, file contents and system errors in
// messages.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/shown_text.h"

namespace osc {

// The cause of a failed system call in plain words: "permission denied",
// "not a folder", "no space left on device", ...
std::string OsCause(int err);

inline std::string ShownPath(const std::filesystem::path& path) {
  return ShownText(path.string(), 240);
}

// A file descriptor closed when the object goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_ = -1;
};

// A staging file being written in place of `target`: a fresh file
// "<target>.<random>.part" in the same folder, created exclusively and never
// through a symbolic link. Commit() syncs it, renames it over the target and
// syncs the folder; a staging file not committed is removed when the object
// goes. Every failure throws osc::Error naming the target and the cause.
class StagingFile {
 public:
  StagingFile() = default;
  explicit StagingFile(const std::filesystem::path& target);
  StagingFile(StagingFile&& other) noexcept = default;
  StagingFile& operator=(StagingFile&& other) noexcept;
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;
  ~StagingFile() { Discard(); }

  // Appends the bytes at the end of the file.
  void Append(std::string_view bytes);
  // Cuts the file back to its first `size` bytes.
  void Truncate(std::size_t size);
  // Bytes written so far.
  std::size_t size() const { return size_; }
  void Commit();
  // Removes the staging file (never throws).
  void Discard() noexcept;
  bool IsOpen() const { return static_cast<bool>(fd_); }
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path target_, path_;
  UniqueFd fd_;
  std::size_t size_ = 0;
};

// Replaces `path` with `contents` through a staging file: the old file stays
// whole if anything fails.
void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Syncs a folder, so that a rename in it survives a crash.
void SyncFolder(const std::filesystem::path& dir);

// Removes the staging files that a killed run left for the named files of
// `dir` ("<name>.<anything>.part" and "<name>.part").
void RemoveLeftoverStagingFiles(const std::filesystem::path& dir,
                                const std::vector<std::string>& names);

// Checks, before a run touches a file, that `dir` is a folder it may write in
// and that none of the named files there is write-protected or other than a
// regular file. Throws osc::Error naming the folder or file and the cause.
void CheckWritableResults(const std::filesystem::path& dir, const std::vector<std::string>& names);
// The folder part of that check alone.
void CheckWritableFolder(const std::filesystem::path& dir, const std::vector<std::string>& names);

// The lock file of a working folder, held by the run in progress there.
inline constexpr const char* kRunLockFile = ".oscilab-run.lock";

// An exclusive lock on a working folder for the life of the object: an
// flock() on kRunLockFile there, released by the system when the process
// ends however it ends, so it cannot be left stale. A second lock on the
// same folder, from this process or another, is refused at once.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& dir);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  UniqueFd fd_;
};

// Reads a whole regular file into memory. Throws osc::Error naming the file
// and the cause when it cannot be opened or read, when it is not a regular
// file (a folder, a device, a FIFO), or when it is larger than `maxBytes`
// (checked from its size before anything is read).
std::string ReadWholeFile(const std::filesystem::path& path,
                          std::size_t maxBytes = std::size_t{1} << 30);

}  // namespace osc
