#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace common {

namespace {

[[noreturn]] void CannotWrite(const std::filesystem::path& path, const std::error_code& error) {
  throw std::runtime_error("Cannot write " + path.string() + ": " + error.message());
}

std::error_code LastError() { return {errno, std::generic_category()}; }

// A new file beside the target that either replaces the target or is removed.
class TTemporaryFile {
 public:
  explicit TTemporaryFile(const std::filesystem::path& target) : path_(NameBeside(target)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) CannotWrite(target, LastError());
  }
  ~TTemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  std::error_code Write(std::string_view content) {
    while (!content.empty()) {
      const ssize_t written = ::write(fd_, content.data(), content.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return LastError();
      content.remove_prefix(static_cast<size_t>(written));
    }
    return {};
  }

  // Gives the file the mode of the one it replaces, puts it on the disk and renames it over it.
  std::error_code Replace(const std::filesystem::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd_, old.st_mode & 07777) != 0) {
      return LastError();
    }
    if (::fsync(fd_) != 0) return LastError();
    if (::close(std::exchange(fd_, -1)) != 0) return LastError();
    if (::rename(path_.c_str(), target.c_str()) != 0) return LastError();
    renamed_ = true;
    return {};
  }

 private:
  static std::filesystem::path NameBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    return target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
            std::to_string(counter++) + ".tmp");
  }

  std::filesystem::path path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// A settings file that is a symbolic link (say /etc/orvek/lumora.ini pointing into a managed
// tree) stays a link: the file it points to is the one replaced.
std::filesystem::path ResolvedTarget(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved;
}

}  // namespace

void ReplaceFile(const std::filesystem::path& linkOrFile, std::string_view content) {
  const std::filesystem::path path = ResolvedTarget(linkOrFile);
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  if (error) CannotWrite(path, error);
  TTemporaryFile temporary(path);
  error = temporary.Write(content);
  if (!error) error = temporary.Replace(path);
  if (error) CannotWrite(path, error);
}

}  // namespace common
