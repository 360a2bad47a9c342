#pragma once

#include "file_descriptor.h"

#include <string>

namespace octavel {

// The file a listing goes to. A regular file, new or existing, is written under a temporary
// name beside it and renamed over it only by commit(), so a failed run leaves an existing
// target exactly as it was. Devices and pipes cannot be replaced that way and are written in
// place. Through a symbolic link, the file the link leads to is replaced and the link stays.
class TargetFile {
public:
    // A pipe without a reader is waited for, until `cancel` is set.
    static Opened<TargetFile> open(const std::string& name, const CancelFlag* cancel = nullptr);
    static TargetFile standardOutput();

    TargetFile(TargetFile&& other) noexcept;
    TargetFile& operator=(TargetFile&&) = delete;
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;
    // Without a commit the temporary file is removed.
    ~TargetFile();

    // Where the listing is written.
    [[nodiscard]] int descriptor() const { return fd_.get(); }

    // Makes the written listing the target. Fails when the last writes or the rename fail, and
    // then nothing has changed.
    std::error_code commit();

private:
    TargetFile(FileDescriptor fd, std::string temporaryPath, std::string finalPath);

    FileDescriptor fd_;
    std::string temporaryPath_; // empty when written in place
    std::string finalPath_;
};

} // namespace octavel
