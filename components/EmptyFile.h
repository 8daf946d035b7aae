#pragma once
// A file of 0 bytes holds no data (the engine makes one by opening a path that has none): it
// counts as missing, for the build that makes data.bin as for the start that copies it. Plain
// C++, so that the database builder, which links no Qt, keeps the rule the program keeps.
#include <filesystem>
#include <system_error>

namespace emptyfile {

// A plain file of 0 bytes (a link is followed).
inline bool isEmptyFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // A size that cannot be read is no 0.
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0;
}

// False for a missing file and for an empty one. Anything else at the path, a damaged database,
// a folder or a file that cannot be measured, holds data: it is never ours to replace.
inline bool holdsData(const std::filesystem::path& path)
{
    std::error_code ec;
    // Only a path the system says is not there is missing: a status that cannot be read (a
    // folder the user may not search) leaves the file there for all we know.
    return std::filesystem::status(path, ec).type() != std::filesystem::file_type::not_found && !isEmptyFile(path);
}

} // namespace emptyfile
