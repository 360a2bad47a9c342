/*
 * Resolves the names of a run to descriptors and files, and commits two targets as a pair. The
 * lookups by name serve the checks made before anything is opened; the open functions then apply
 * the same reading of standard stream names. commitBoth() comes last, once the first target's
 * contents are written.
 */
#include "conversion/run/run_targets.h"

#include "conversion/base/messages.h"
#include "conversion/base/run_failure.h"
#include "conversion/os/descriptor_names.h"
#include "conversion/os/source_file.h"

#include <unistd.h>

namespace octavel {

std::optional<FileIdentity> identityOfRunName(const std::string& name, NameConvention convention,
                                              int streamFd)
{
    return namesStandardStream(name, convention) ? identityOfDescriptor(streamFd)
                                                 : identityOfName(name);
}

bool namesSameTarget(const std::string& first, const std::string& second, NameConvention convention)
{
    if (first == second) {
        return true;
    }
    const std::optional<FileIdentity> firstFile =
        identityOfRunName(first, convention, STDOUT_FILENO);
    const std::optional<FileIdentity> secondFile =
        identityOfRunName(second, convention, STDOUT_FILENO);
    // A file that does not exist yet has no identity, so "new.h" and "./new.h" count as different
    // here; the run compares the opened targets again for that reason.
    return firstFile && secondFile && *firstFile == *secondFile && !firstFile->isStream;
}

Opened<FileDescriptor> openRunSource(const std::string& name, NameConvention convention)
{
    if (namesStandardStream(name, convention)) {
        // Borrowed, because descriptor 0 belongs to the process and not to this run.
        return {FileDescriptor(STDIN_FILENO, FileDescriptor::Ownership::Borrowed), {}};
    }
    return openSourceFile(name);
}

Opened<TargetFile> openTarget(const std::string& name, NameConvention convention,
                              const CancelFlag* cancel, const std::optional<FileIdentity>& spared)
{
    std::optional<int> fd;
    if (namesStandardStream(name, convention)) {
        fd = STDOUT_FILENO;
    } else if (convention == NameConvention::CommandLine) {
        // Names of descriptors are looked for just under the command line convention; under the
        // other, such a name goes to TargetFile::open() like any path.
        fd = ownDescriptorNamedBy(name);
    }
    if (!fd) {
        return TargetFile::open(name, cancel, spared);
    }
    return {TargetFile::throughDescriptor(*fd), {}};
}

RunOutcome notCreated(const std::string& name, const std::error_code& error,
                      const CancelFlag* cancel)
{
    return failureOrCancel(RunFailure::Write, cancel) == RunFailure::Cancelled
               ? RunOutcome{RunOutcome::Result::Cancelled, messages::cancelled()}
               : RunOutcome{RunOutcome::Result::Failed, messages::targetNotCreated(name, error)};
}

CommitFailure commitBoth(TargetFile& first, const std::string& firstName, TargetFile& second,
                         const std::string& secondName, std::string_view secondText,
                         UnchangedTarget unchangedSecond, const CancelFlag* cancel)
{
    // With the text already in place, the second target is neither written nor committed, and the
    // first is committed alone.
    if (unchangedSecond == UnchangedTarget::Keep && second.holdsAlready(secondText)) {
        return {first.commit(cancel), &firstName};
    }
    DescriptorSink writer(second.descriptor(), cancel);
    std::error_code error;
    // The chain stops at the first error, which `error` then holds, so the name returned beside it
    // is that of the target that failed.
    if ((error = writer.write(secondText)) || (error = second.prepareCommit(cancel))) {
        return {error, &secondName};
    }
    // Both stand ready under hidden names: the last moment for a cancel.
    if ((error = first.prepareCommit(cancel)) || (error = cancelError(cancel)) ||
        (error = first.finishCommitUndoably())) {
        return {error, &firstName};
    }
    // From here the cancel is no longer asked: the first target has its name already, and just a
    // failure of this step takes it back.
    if ((error = second.finishCommit())) {
        first.undoCommit();
        return {error, &secondName};
    }
    // Gives up the means to undo, so it has to follow the second target's success. The empty
    // result below has a null name, which callers may read only after finding an error.
    first.keepCommit();
    return {};
}

} // namespace octavel
