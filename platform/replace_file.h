// Replacing a file as a whole: the new contents go to a temporary file
// beside the target, which is flushed and renamed onto it, so a crash leaves
// either the old file or the new one, never half of one. Used by the whole-
// file writes, copies and sequential output files.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace platform {

// Creates a fresh temporary file ".NAME.<pid>.<n>.tmp" beside `target`
// (write-only, close-on-exec, mode 0666 less the umask) and names it in
// `temp`. First removes the temporary files of `target` that programs no
// longer running left behind. -1 with errno on failure.
int open_temp_beside(const std::filesystem::path& target, std::filesystem::path& temp);

// Writes all bytes, going on after a short write; false with errno on
// failure.
bool write_all(int fd, const char* data, std::size_t size);

// Gives the temporary file `mode` (else the permissions of the file it
// replaces), flushes and closes it and renames it onto `target`. The
// temporary file is gone afterwards whatever happens. 0 or the errno.
// Without `force_to_disk` neither the file nor its folder is flushed: the
// rename still puts the whole file in place, but a crash of the machine may
// leave the old file (or, on some file systems, an empty one).
int commit_temp(int fd, const std::filesystem::path& temp, const std::filesystem::path& target,
                std::optional<mode_t> mode = std::nullopt, bool force_to_disk = true);

// Closes and removes the temporary file; returns the errno current on entry.
int discard_temp(int fd, const std::filesystem::path& temp);

}  // namespace platform
