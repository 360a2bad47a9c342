#include "conversion/run/run_frame.h"

#include "conversion/base/messages.h"
#include "conversion/os/descriptor_names.h"
#include "conversion/os/same_file.h"
#include "conversion/os/source_change.h"
#include "conversion/os/source_file.h"
#include "conversion/os/target_file.h"
#include "conversion/run/resource_shortage.h"

#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace octavel {

namespace {

using Result = RunOutcome::Result;

RunOutcome outcome(Result result, std::string_view message, std::uint64_t bytes = 0)
{
    return {result, std::string(message), bytes};
}

std::optional<FileIdentity> identity(const std::string& name, NameConvention convention,
                                     int streamFd)
{
    return namesStandardStream(name, convention) ? identityOfDescriptor(streamFd)
                                                 : identityOfName(name);
}

bool namesSameFile(const std::string& sourceName, const std::string& targetName,
                   NameConvention convention)
{
    if (sourceName == targetName && !namesStandardStream(sourceName, convention)) {
        return true;
    }
    return wouldOverwriteSource(identity(sourceName, convention, STDIN_FILENO),
                                identity(targetName, convention, STDOUT_FILENO));
}

// On a command line, "-" and names such as /dev/stdout and /dev/fd/N are the process's own
// descriptors, which the shell opened as the user asked: `>>` appends.
Opened<TargetFile> openTarget(const std::string& name, NameConvention convention,
                              const CancelFlag* cancel, const std::optional<FileIdentity>& source)
{
    std::optional<int> fd;
    if (namesStandardStream(name, convention)) {
        fd = STDOUT_FILENO;
    } else if (convention == NameConvention::CommandLine) {
        fd = ownDescriptorNamedBy(name);
    }
    if (!fd) {
        return TargetFile::open(name, cancel, source);
    }
    return {TargetFile::throughDescriptor(*fd), {}};
}

RunOutcome runFrame(const RunNames& names, const RunControl& control, const RunBody& body)
{
    const std::string& sourceName = names.source;
    const std::string& targetName = names.target;
    const NameConvention convention = names.convention;
    if (sourceName.empty()) {
        return outcome(Result::Refused, messages::kNoSource);
    }
    if (targetName.empty()) {
        return outcome(Result::Refused, messages::kNoTarget);
    }
    if (namesSameFile(sourceName, targetName, convention)) {
        return outcome(Result::Refused, messages::kSameFile);
    }

    // The source is opened first, so that a missing source never creates a target.
    Opened<FileDescriptor> source =
        namesStandardStream(sourceName, convention)
            ? Opened<FileDescriptor>{FileDescriptor(STDIN_FILENO,
                                                    FileDescriptor::Ownership::Borrowed),
                                     {}}
            : openSourceFile(sourceName);
    if (!source.file) {
        return outcome(Result::Failed, messages::sourceNotOpened(sourceName, source.error));
    }
    // From the moment it is open: a change before the first read counts too.
    const SourceChangeWatch sourceChange(source.file->get());
    Opened<TargetFile> target = openTarget(targetName, convention, control.cancel,
                                           identityOfDescriptor(source.file->get()));
    if (!target.file) {
        return failureOrCancel(RunFailure::Write, control.cancel) == RunFailure::Cancelled
                   ? outcome(Result::Cancelled, messages::kCancelled)
                   : outcome(Result::Failed, messages::targetNotCreated(targetName, target.error));
    }

    DescriptorSource reader(source.file->get(), control.cancel);
    DescriptorSink writer(target.file->descriptor(), control.cancel,
                          target.file->replacesData()
                              ? DescriptorSink::Writeback::AtOnce
                              : DescriptorSink::Writeback::WhenTheSystemChooses);
    // Part of the listing may have reached a target written in place.
    const std::string_view cancelled =
        target.file->writesInPlace() ? messages::kCancelledInPlace : messages::kCancelled;
    const RunBodyResult done = body(reader, writer);
    switch (done.failure) {
    case RunBodyResult::Failure::Cancelled:
        return outcome(Result::Cancelled, cancelled);
    case RunBodyResult::Failure::Read:
        return outcome(Result::Failed, messages::sourceNotRead(sourceName, done.error));
    case RunBodyResult::Failure::Write:
        return outcome(Result::Failed, messages::targetNotWritten(targetName, done.error));
    case RunBodyResult::Failure::Fault:
        return outcome(Result::Failed, done.message);
    case RunBodyResult::Failure::None:
        break;
    }
    if (sourceChange.sawChange()) {
        return outcome(Result::Failed, messages::sourceChanged(sourceName));
    }
    source.file->close();
    if (const std::error_code error = target.file->commit(control.cancel)) {
        return failureOrCancel(RunFailure::Write, control.cancel) == RunFailure::Cancelled
                   ? outcome(Result::Cancelled, cancelled)
                   : outcome(Result::Failed, messages::targetNotWritten(targetName, error));
    }
    return outcome(Result::Done, messages::kDone, done.bytes);
}

} // namespace

RunOutcome runInFrame(const RunNames& names, const RunControl& control, const RunBody& body)
{
    return failWhenShortOfResources([&] { return runFrame(names, control, body); });
}

} // namespace octavel
