/*
 * Builds a C table of resources from files named directly or in lists, with an optional header.
 * The names are gathered first, then each file is turned into a path below the base folder and
 * measured, and the targets are compared with all inputs. Only then are the targets opened, the
 * table written and both committed. Most steps return an optional outcome, where an empty one
 * means go on, so the first failure ends the run.
 */
#include "conversion/run/resource_table_run.h"

#include "conversion/base/messages.h"
#include "conversion/format/resource_table.h"
#include "conversion/os/current_folder.h"
#include "conversion/os/file_descriptor.h"
#include "conversion/os/source_file.h"
#include "conversion/run/resource_shortage.h"
#include "conversion/run/run_targets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace octavel {

namespace {

using Result = RunOutcome::Result;

RunOutcome outcome(Result result, std::string message)
{
    return {result, std::move(message)};
}

// A failed read or write of a run that was asked to stop failed for the stop.
RunOutcome failedOrCancelled(std::string message, const CancelFlag* cancel,
                             std::string_view cancelled = messages::cancelled())
{
    return isCancelRequested(cancel) ? outcome(Result::Cancelled, std::string(cancelled))
                                     : outcome(Result::Failed, std::move(message));
}

// The names of a list, one to a line; an empty line names nothing. A line that ends in CR LF
// ends at the CR, as lists written on Windows do. A NUL byte would end the name the system is
// given short of the one the table holds.
std::optional<RunOutcome> takeNames(std::string_view text, const std::string& listName,
                                    std::vector<std::string>& names)
{
    std::uint64_t line = 1;
    for (std::string_view rest = text; !rest.empty(); ++line) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view name = rest.substr(0, end);
        // A CR at the very end of the list, with no LF behind it, stays part of the name.
        if (end < rest.size() && name.ends_with('\r')) {
            name.remove_suffix(1);
        }
        if (name.find('\0') != std::string_view::npos) {
            return outcome(Result::Failed, messages::nulInList(listName, line));
        }
        if (!name.empty()) {
            names.emplace_back(name);
        }
        // The last line may have no line end; end + 1 would then go past the text, which
        // remove_prefix does not allow.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return std::nullopt;
}

// The list may be standard input.
std::optional<RunOutcome> readNameList(const std::string& name, NameConvention convention,
                                       const CancelFlag* cancel, std::vector<std::string>& names)
{
    Opened<FileDescriptor> list = openRunSource(name, convention);
    if (!list.file) {
        return outcome(Result::Failed, messages::sourceNotOpened(name, list.error));
    }
    DescriptorSource reader(list.file->get(), cancel);
    std::string text;
    std::array<std::uint8_t, 65536> buffer{};
    for (;;) {
        const ReadResult read = reader.read(buffer);
        if (read.error) {
            return failedOrCancelled(messages::sourceNotRead(name, read.error), cancel);
        }
        if (read.bytes == 0) {
            break;
        }
        // The whole list is collected before it is split, since a name may begin in one read and
        // end in the next.
        text.append(reinterpret_cast<const char*>(buffer.data()), read.bytes);
        // Refused at that line: no need to read on, as from /dev/zero.
        if (std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.bytes),
                      std::uint8_t{0}) !=
            buffer.begin() + static_cast<std::ptrdiff_t>(read.bytes)) {
            // The NUL byte is already in `text`, so takeNames finds it and reports its line.
            break;
        }
    }
    return takeNames(text, name, names);
}

// What the table says of each file, and where each lies.
struct FoundFiles {
    // Sorting moves the entries but not the identities, so each entry carries the index of its
    // name, while identities[i] belongs to names[i] directly.
    std::vector<ResourceEntry> entries;   // sorted by path
    std::vector<FileIdentity> identities; // in the order the files were given
};

// `path` from the root, "." and ".." resolved as written: a relative name starts in the current
// folder, found on first need, so that ".." in the folder leads out of it as in a name.
std::optional<RunOutcome> makeAbsolute(std::filesystem::path& path,
                                       std::optional<std::filesystem::path>& current)
{
    if (path.is_relative()) {
        if (!current) {
            std::error_code error;
            current = currentFolder(error);
            if (error) {
                return outcome(Result::Failed, messages::currentFolderUnknown(error));
            }
        }
        // `current` keeps the folder between calls, so that it is looked up at most once for a
        // whole run of names.
        path = *current / path;
    }
    // Works on the text alone and follows no links: /a/link/../b becomes /a/b wherever the link
    // leads.
    path = path.lexically_normal();
    return std::nullopt;
}

std::optional<RunOutcome> lookUpFiles(const ResourceTableRequest& request,
                                      const std::vector<std::string>& names,
                                      const CancelFlag* cancel, FoundFiles& found)
{
    // An empty base folder means the current one. The base goes through makeAbsolute just as the
    // files do, so that pathInside compares paths of the same form.
    const std::string baseName = request.baseFolder.empty() ? "." : request.baseFolder;
    std::filesystem::path base(baseName);
    std::optional<std::filesystem::path> current;
    if (std::optional<RunOutcome> failed = makeAbsolute(base, current)) {
        return failed;
    }
    for (std::size_t index = 0; index < names.size(); ++index) {
        // Many files on a slow disk take long to look up.
        if (isCancelRequested(cancel)) {
            return outcome(Result::Cancelled, messages::cancelled());
        }
        const std::string& name = names[index];
        std::filesystem::path file(name);
        if (std::optional<RunOutcome> failed = makeAbsolute(file, current)) {
            return failed;
        }
        std::optional<std::string> path = pathInside(base, file);
        if (!path) {
            return outcome(Result::Failed, messages::outsideFolder(name, baseName));
        }
        // The file the table names, not one that a link and a .. in the name as given lead to.
        const Opened<MeasuredFile> regular = measureRegularFile(file.string());
        if (!regular.file) {
            return outcome(Result::Failed, messages::sourceNotMeasured(name, regular.error));
        }
        // Both lists grow together and only after the file has passed its checks, which keeps the
        // identities in step with the names.
        found.entries.push_back({std::move(*path), index});
        found.identities.push_back(regular.file->identity);
    }
    std::sort(found.entries.begin(), found.entries.end(),
              [](const ResourceEntry& a, const ResourceEntry& b) { return a.path < b.path; });
    // Equal paths are neighbours after the sort, so one pass finds them. In the same base folder,
    // "a.txt" and "./a.txt" give the same path and are refused, although the names differ.
    const auto twin = std::adjacent_find(
        found.entries.begin(), found.entries.end(),
        [](const ResourceEntry& a, const ResourceEntry& b) { return a.path == b.path; });
    if (twin != found.entries.end()) {
        return outcome(Result::Failed, messages::samePath(names[twin->index],
                                                          names[(twin + 1)->index], twin->path));
    }
    return std::nullopt;
}

// The refusal where writing `target` would replace one of the lists or of the files, named as
// they were given.
std::optional<std::string> replacedInput(const std::string& target,
                                         const ResourceTableRequest& request,
                                         const std::vector<std::string>& names,
                                         const FoundFiles& found)
{
    // The convention decides whether a name can stand for a standard stream, so the target is
    // looked up with standard output and the lists with standard input.
    const std::optional<FileIdentity> written =
        identityOfRunName(target, request.convention, STDOUT_FILENO);
    for (const std::string& list : request.listNames) {
        if (wouldOverwriteSource(identityOfRunName(list, request.convention, STDIN_FILENO),
                                 written)) {
            return messages::targetReplacesList(target, list);
        }
    }
    for (std::size_t index = 0; index < found.identities.size(); ++index) {
        if (wouldOverwriteSource(found.identities[index], written)) {
            return messages::targetReplacesSource(target, names[index]);
        }
    }
    return std::nullopt;
}

// The order matters: everything that can be refused from the names and the inputs is settled
// before a target is opened, and nothing is committed before the whole table has been written.
RunOutcome runTable(const ResourceTableRequest& request, const RunControl& control)
{
    const std::string& targetName = request.targetName;
    const std::string& headerName = request.headerName;
    const bool withHeader = !headerName.empty();
    if (targetName.empty()) {
        return outcome(Result::Refused, messages::noTarget());
    }
    if (withHeader && namesSameTarget(targetName, headerName, request.convention)) {
        return outcome(Result::Refused, messages::sameTargets());
    }
    // Files named directly come first, then those of each list in turn. The table is sorted later,
    // so this order shows only in which problem is reported first.
    std::vector<std::string> names = request.fileNames;
    for (const std::string& list : request.listNames) {
        if (std::optional<RunOutcome> failed =
                readNameList(list, request.convention, control.cancel, names)) {
            return std::move(*failed);
        }
    }
    FoundFiles found;
    if (std::optional<RunOutcome> failed = lookUpFiles(request, names, control.cancel, found)) {
        return std::move(*failed);
    }
    std::optional<std::string> replaced = replacedInput(targetName, request, names, found);
    if (!replaced && withHeader) {
        // The header can replace an input just as the target can, but is tested only if the target
        // has passed.
        replaced = replacedInput(headerName, request, names, found);
    }
    if (replaced) {
        return outcome(Result::Refused, std::move(*replaced));
    }

    const std::string lineEnd = LineLayout(startupSettings(), request.lineEnd).lineEnd();
    Opened<TargetFile> target =
        openTarget(targetName, request.convention, control.cancel, std::nullopt);
    if (!target.file) {
        return notCreated(targetName, target.error, control.cancel);
    }
    // Without a header this stays empty, and the later uses all depend on withHeader.
    Opened<TargetFile> header =
        withHeader ? openTarget(headerName, request.convention, control.cancel, std::nullopt)
                   : Opened<TargetFile>{};
    if (withHeader) {
        if (!header.file) {
            return notCreated(headerName, header.error, control.cancel);
        }
        // The names were compared before, but two different names may still lead to the same file,
        // which can be told from the opened targets.
        if (target.file->replacesTheSameFileAs(*header.file)) {
            return outcome(Result::Refused, messages::sameTargets());
        }
    }
    // A target written in place may already hold part of the table when the run is stopped, so its
    // message differs from that of a target left as it was.
    const std::string_view cancelled =
        target.file->writesInPlace() ? messages::cancelledInPlace() : messages::cancelled();
    DescriptorSink writer(target.file->descriptor(), control.cancel,
                          target.file->replacesData()
                              ? DescriptorSink::Writeback::AtOnce
                              : DescriptorSink::Writeback::WhenTheSystemChooses);
    // The table is built as one text in memory before any of it is written.
    if (const std::error_code error =
            writer.write(resourceTable(request.id, found.entries, lineEnd))) {
        return failedOrCancelled(messages::targetNotWritten(targetName, error), control.cancel,
                                 cancelled);
    }
    // The failure carries the name of the target it concerns, since with a header either of the
    // two may fail. The name is a pointer into the request, which outlives this call.
    const CommitFailure failure =
        withHeader ? commitBoth(*target.file, targetName, *header.file, headerName,
                                resourceHeader(request.id, lineEnd), request.unchangedHeader,
                                control.cancel)
                   : CommitFailure{target.file->commit(control.cancel), &targetName};
    if (failure.error) {
        return failedOrCancelled(messages::targetNotWritten(*failure.name, failure.error),
                                 control.cancel, cancelled);
    }
    return outcome(Result::Done, messages::done());
}

} // namespace

RunOutcome runResourceTable(const ResourceTableRequest& request, const RunControl& control)
{
    // A shortage thrown anywhere in runTable becomes a failed outcome here, after its open files
    // have been closed by their destructors.
    return failWhenShortOfResources([&] { return runTable(request, control); });
}

} // namespace octavel
