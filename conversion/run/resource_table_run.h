#pragma once

#include "conversion/base/run_control.h"
#include "conversion/format/line_layout.h"
#include "conversion/os/standard_streams.h"
#include "conversion/run/run_outcome.h"
#include "conversion/run/unchanged_target.h"

#include <string>
#include <vector>

namespace octavel {

// A bundle's table of files: their paths inside a folder, sorted, each with the array of its
// own definition, ID_N for the file N among those given (counted from 0), and its size as the
// header ID_N.h of that definition declares it.
struct ResourceTableRequest {
    std::string id;
    std::string baseFolder; // the paths are taken inside it; the current folder where empty
    std::vector<std::string> fileNames;
    // Files of more names, one to a line, read in this order after fileNames.
    std::vector<std::string> listNames;
    std::string targetName; // the table's source
    std::string headerName; // the bundle's header; none where empty
    UnchangedTarget unchangedHeader = UnchangedTarget::Replace;
    LineEnd lineEnd = LineEnd::CrLf;
    NameConvention convention = NameConvention::PlainFiles;
};

// Looks the files up without reading them, then writes the table, and the header where one is
// asked for; both are replaced at the end, neither on a failure or a cancel. A file outside
// the folder, one that is not a regular file, two of one path, or a list with a NUL byte in a
// line fail the run; so does a target that is one of the files or of the lists.
RunOutcome runResourceTable(const ResourceTableRequest& request, const RunControl& control = {});

} // namespace octavel
