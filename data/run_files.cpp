#include "data/run_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "data/safe_file.h"
#include "model/error.h"

namespace osc {

namespace fs = std::filesystem;

namespace {

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// A name in a folder: the folder's identity and the last component, which a
// rename replaces whatever it is (a file, a link).
struct EntryId {
  FileId folder;
  std::string name;
  bool operator==(const EntryId&) const = default;
};

struct Seen {
  const RunFile* file;
  std::optional<FileId> id;      // the file the name leads to, when it exists
  std::optional<EntryId> entry;  // the name itself, when its folder exists
};

std::optional<FileId> IdOf(const fs::path& p, bool follow) {
  struct stat st {};
  if ((follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

std::optional<EntryId> EntryOf(const fs::path& p) {
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const auto id = IdOf(folder, true);
  if (!id) return std::nullopt;
  return EntryId{*id, p.filename().string()};
}

[[noreturn]] void Refuse(const RunFile& out, const std::string& why) {
  throw Error(Error::Kind::Input, out.role + " " + ShownPath(out.path) + ": " + why);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

void CheckRunFiles(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
  std::vector<Seen> in;
  for (const RunFile& f : inputs) in.push_back({&f, IdOf(f.path, true), EntryOf(f.path)});
  std::vector<Seen> out;
  for (const RunFile& f : outputs) {
    const std::string name = f.path.filename().string();
    if (name.empty() || name == "." || name == "..")
      Refuse(f, "names a folder; give the name of a file");
    struct stat st {};
    if (::lstat(f.path.c_str(), &st) == 0) {
      // A symbolic link is replaced by the rename; anything else but a
      // regular file is refused, so that a device or a FIFO is never turned
      // into a regular file.
      if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        Refuse(f, std::string("it is ") + KindOf(st.st_mode) +
                      "; the results are written only to a regular file");
    } else if (errno != ENOENT) {
      Refuse(f, OsCause(errno));
    }
    Seen s{&f, std::nullopt, EntryOf(f.path)};
    if (!s.entry) {
      const fs::path folder = f.path.has_parent_path() ? f.path.parent_path() : fs::path(".");
      Refuse(f, "its folder " + ShownPath(folder) + " cannot be used: " + OsCause(errno));
    }
    if (S_ISREG(st.st_mode)) s.id = IdOf(f.path, false);
    for (const Seen& i : in) {
      if ((s.id && i.id && *s.id == *i.id) || (i.entry && *s.entry == *i.entry))
        Refuse(f, "it is " + i.file->role + " " + ShownPath(i.file->path) +
                      " of the same run; an output may not replace an input");
    }
    for (const Seen& o : out) {
      if ((s.id && o.id && *s.id == *o.id) || *s.entry == *o.entry)
        Refuse(f, "it is also " + o.file->role + " " + ShownPath(o.file->path) +
                      "; each output needs a file of its own");
    }
    out.push_back(std::move(s));
  }
}

}  // namespace osc
