// The three programs of the build back end, each run in place of the one
// before it with the chain area it was handed: VOSTIL completes a module's
// source, VIMBRA compiles it (and links a single program), kestrun links a
// batch from its link command file. Each returns its exit status when it
// does not replace itself with the next program.
#pragma once

#include <string>
#include <vector>

namespace backend {

int run_vostil();
int run_vimbra();
// kestrun N DIR BATCH Y LINKER, as the batch link's command file gives it.
int run_kestrun(const std::vector<std::string>& arguments);

}  // namespace backend
