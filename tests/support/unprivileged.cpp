/*
 * Picks the path and user for starting a program: root gets kNobody and, if others_may_run finds
 * the path blocked, a copy under scratch_root.
 */
#include "support/unprivileged.h"

#include <sys/stat.h>
#include <unistd.h>

namespace lf::test {

namespace fs = std::filesystem;

namespace {

// Whether a user without privileges may start `program`: every directory on its path
// searchable and the file executable by others.
bool others_may_run(const fs::path& program) {
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
    return false;
  // One unsearchable directory blocks the whole path, so /a/b/prog needs /a/b, /a and / to pass.
  for (fs::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (::stat(dir.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
      return false;
    // The root is its own parent_path, so the loop would not end without this break.
    if (dir == dir.root_path())
      break;
  }
  return true;
}

}  // namespace

Unprivileged unprivileged(const fs::path& program, const fs::path& scratch_root) {
  if (::geteuid() != 0)
    return {program, std::nullopt};
  // Mode 0755 replaces the folder's old mode even when no copy follows.
  fs::permissions(scratch_root, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  Unprivileged run{program, kNobody};
  if (!others_may_run(program)) {
    run.program = scratch_root / program.filename();
    fs::copy_file(program, run.program, fs::copy_options::overwrite_existing);
    // The source's mode may be what failed the check, so the copy gets 0755 explicitly.
    fs::permissions(run.program, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  }
  return run;
}

}  // namespace lf::test
