#pragma once

#include "conversion/base/run_control.h"
#include "conversion/os/file_descriptor.h"
#include "conversion/os/same_file.h"
#include "conversion/os/standard_streams.h"
#include "conversion/os/target_file.h"
#include "conversion/run/run_outcome.h"
#include "conversion/run/unchanged_target.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The files a run reads and writes, for every kind of run: opened as its names mean them, and
// the written ones replaced together at its end.
namespace octavel {

// Where a name leads, standard input or output by the descriptor `streamFd`.
std::optional<FileIdentity> identityOfRunName(const std::string& name, NameConvention convention,
                                              int streamFd);

// Two targets that are one file: the one replaced last would win. A stream such as a terminal
// takes both.
bool namesSameTarget(const std::string& first, const std::string& second,
                     NameConvention convention);

// A file the run reads: standard input where the name means it, otherwise the file of that name.
Opened<FileDescriptor> openRunSource(const std::string& name, NameConvention convention);

// On a command line, "-" and names such as /dev/stdout and /dev/fd/N are the process's own
// descriptors, which the shell opened as the user asked: `>>` appends. `spared` is a file that
// no clearing up beside the target may remove.
Opened<TargetFile> openTarget(const std::string& name, NameConvention convention,
                              const CancelFlag* cancel, const std::optional<FileIdentity>& spared);

// The outcome of a target that could not be opened: failed, or cancelled where the cancel made
// it fail.
RunOutcome notCreated(const std::string& name, const std::error_code& error,
                      const CancelFlag* cancel);

// Why a commit failed, and whose.
struct CommitFailure {
    std::error_code error;
    const std::string* name;
};

// `secondText` written into the second target, and then both targets replaced, or neither: all
// that can fail is done for both before the first takes its name, and should the second's
// rename still fail, the first's is taken back.
CommitFailure commitBoth(TargetFile& first, const std::string& firstName, TargetFile& second,
                         const std::string& secondName, std::string_view secondText,
                         UnchangedTarget unchangedSecond, const CancelFlag* cancel);

} // namespace octavel
