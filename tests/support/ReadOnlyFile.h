// Makes a file unwritable for this process for a test's length: mode 0444 for an ordinary user,
// and the file system's immutable flag for root (whom modes do not stop). `made()` is false where
// neither is possible (a file system without the flag); the test then skips.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tg::test {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0444);
        if (::access(path_.c_str(), W_OK) != 0) {
            made_ = true;
            return;
        }
        immutable_ = setImmutable(true);
        made_ = immutable_ && ::access(path_.c_str(), W_OK) != 0;
    }
    ~ReadOnlyFile() {
        if (immutable_) setImmutable(false);
        ::chmod(path_.c_str(), 0644);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool made() const { return made_; }

private:
    bool setImmutable(bool on) {
        int fd = ::open(path_.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::string path_;
    bool made_ = false;
    bool immutable_ = false;
};

}  // namespace tg::test
