/*
 * Carries a run from its names to its outcome around a body that does the actual conversion. The
 * names are checked first, then the source and the targets are opened, the body streams from one
 * to the other, and the targets are committed last. Each step returns its own outcome on failure,
 * so a commit is reached just when the body succeeded and the source stayed the same.
 */
#include "conversion/run/run_frame.h"

#include "conversion/base/messages.h"
#include "conversion/os/same_file.h"
#include "conversion/os/source_change.h"
#include "conversion/run/resource_shortage.h"
#include "conversion/run/run_targets.h"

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

bool namesSameFile(const std::string& sourceName, const std::string& targetName,
                   NameConvention convention)
{
    // Equal names are refused even where no file can be looked up. A name for the standard streams
    // is exempt, since as source it means input and as target output: "-" for both is an ordinary
    // filter.
    if (sourceName == targetName && !namesStandardStream(sourceName, convention)) {
        return true;
    }
    // Catches one file under two spellings, such as "a.txt" and "./a.txt", or a shell redirection
    // of both streams to one file.
    return wouldOverwriteSource(identityOfRunName(sourceName, convention, STDIN_FILENO),
                                identityOfRunName(targetName, convention, STDOUT_FILENO));
}

RunOutcome runFrame(const RunNames& names, const RunControl& control, const RunBody& body)
{
    const std::string& sourceName = names.source;
    const std::string& targetName = names.target;
    const NameConvention convention = names.convention;
    if (sourceName.empty()) {
        return outcome(Result::Refused, messages::noSource());
    }
    if (targetName.empty()) {
        return outcome(Result::Refused, messages::noTarget());
    }
    if (namesSameFile(sourceName, targetName, convention)) {
        return outcome(Result::Refused, messages::sameFile());
    }
    // Null means a run with one target; the pointer is tested again before each later use.
    const std::string* secondName = names.secondTarget;
    if (secondName != nullptr) {
        if (namesSameFile(sourceName, *secondName, convention)) {
            return outcome(Result::Refused, messages::sameFile());
        }
        if (namesSameTarget(targetName, *secondName, convention)) {
            return outcome(Result::Refused, messages::sameTargets());
        }
    }

    // The source is opened first, so that a missing source never creates a target.
    Opened<FileDescriptor> source = openRunSource(sourceName, convention);
    if (!source.file) {
        return outcome(Result::Failed, messages::sourceNotOpened(sourceName, source.error));
    }
    // From the moment it is open: a change before the first read counts too.
    const SourceChangeWatch sourceChange(source.file->get());
    // Both targets get this identity as the file to spare, so that clearing up beside them cannot
    // remove the source being read.
    const std::optional<FileIdentity> sourceFile = identityOfDescriptor(source.file->get());
    Opened<TargetFile> target = openTarget(targetName, convention, control.cancel, sourceFile);
    if (!target.file) {
        return notCreated(targetName, target.error, control.cancel);
    }
    // Without a second name this stays an empty Opened, and the choice of commit below relies on
    // its file being unset.
    Opened<TargetFile> second =
        secondName != nullptr ? openTarget(*secondName, convention, control.cancel, sourceFile)
                              : Opened<TargetFile>{};
    if (secondName != nullptr) {
        if (!second.file) {
            return notCreated(*secondName, second.error, control.cancel);
        }
        // Names that the checks above could not tell apart, such as two of a new file.
        if (target.file->replacesTheSameFileAs(*second.file)) {
            // Returned before the body runs and before any commit.
            return outcome(Result::Refused, messages::sameTargets());
        }
    }

    DescriptorSource reader(source.file->get(), control.cancel);
    // The sink starts writing back at once where the target replaces existing data, and otherwise
    // leaves the time to the system.
    DescriptorSink writer(target.file->descriptor(), control.cancel,
                          target.file->replacesData()
                              ? DescriptorSink::Writeback::AtOnce
                              : DescriptorSink::Writeback::WhenTheSystemChooses);
    // Part of the listing may have reached a target written in place.
    const std::string_view cancelled =
        target.file->writesInPlace() ? messages::cancelledInPlace() : messages::cancelled();
    // The body runs once, and its streams borrow the descriptors of `source` and `target`, which
    // therefore have to outlive this call.
    const RunBodyResult done = body(reader, writer);
    switch (done.failure) {
    case RunBodyResult::Failure::Cancelled:
        return outcome(Result::Cancelled, cancelled);
    case RunBodyResult::Failure::Read:
        return outcome(Result::Failed, messages::sourceNotRead(sourceName, done.error));
    case RunBodyResult::Failure::Write:
        return outcome(Result::Failed, messages::targetNotWritten(targetName, done.error));
    case RunBodyResult::Failure::Fault:
        // Used as it stands: for a Fault the body has already named the file in its message.
        return outcome(Result::Failed, done.message);
    case RunBodyResult::Failure::None:
        break;
    }
    // Asked after the last read and before the commit, so that a listing mixed from old and new
    // contents does not replace the target.
    if (sourceChange.sawChange()) {
        return outcome(Result::Failed, messages::sourceChanged(sourceName));
    }
    source.file->close();
    // The text for the second target comes from the body's result, so it can be written no earlier
    // than here. The failure carries a pointer to the name at fault, which refers to the caller's
    // strings and stays valid for the message below.
    const CommitFailure failure =
        second.file ? commitBoth(*target.file, targetName, *second.file, *secondName,
                                 done.secondTargetText, names.unchangedSecond, control.cancel)
                    : CommitFailure{target.file->commit(control.cancel), &targetName};
    if (failure.error) {
        // A commit interrupted by the cancel also comes back as an error, so the cancel flag
        // decides whether the user reads of a cancel or of a failed write.
        return failureOrCancel(RunFailure::Write, control.cancel) == RunFailure::Cancelled
                   ? outcome(Result::Cancelled, cancelled)
                   : outcome(Result::Failed,
                             messages::targetNotWritten(*failure.name, failure.error));
    }
    // The byte count is passed on from the body; the other outcomes leave it at 0.
    return outcome(Result::Done, messages::done(), done.bytes);
}

} // namespace

RunOutcome runInFrame(const RunNames& names, const RunControl& control, const RunBody& body)
{
    // Wraps the whole frame, the opening and the commit as well as the body, so that a shortage of
    // resources in any of them becomes an outcome.
    return failWhenShortOfResources([&] { return runFrame(names, control, body); });
}

} // namespace octavel
