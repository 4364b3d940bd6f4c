// Forcing files and folders to the disk, and a rename that replaces its
// target in one step: what a change spread over several files needs to be
// put in order (each step durable before the next one counts) so that a
// crash at any point leaves a state that can be told apart and undone.
#pragma once

#include <string_view>

namespace platform {

// Forces the contents of an existing regular file to the disk. False, with
// the errno in `error`, when it cannot be opened or flushed.
bool sync_file(std::string_view dos_name, int* error = nullptr);

// Forces the folder that holds `dos_name` to the disk: the creations,
// renames and deletions of its entries.
bool sync_folder_of(std::string_view dos_name, int* error = nullptr);

// Renames the regular file `from` onto `to` in one step, replacing the file
// `to` names (which keeps the name it has on the disk; a missing one is
// named as written), then forces the folder to the disk. Both names are in
// one folder. False, with the errno in `error`, and nothing changed, on
// failure.
bool rename_over(std::string_view from, std::string_view to, int* error = nullptr);

}  // namespace platform
