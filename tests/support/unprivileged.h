#pragma once
// Starting a built program so that file permissions bind it. Root may read and write any file,
// so as root the program runs as an unprivileged user instead.

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace lf::test {

/// The user and group id of such runs.
inline constexpr uid_t kNobody = 65534;

struct Unprivileged {
  std::filesystem::path program;  ///< what to start
  std::optional<uid_t> user;      ///< the user to start it as, if any
};

/// As root: `program` itself when every user may start it, else a copy in `scratch_root` (made
/// searchable for every user), and the user kNobody. As any other user: `program`, unchanged.
/// The directory the program runs in must still be opened to that user by the caller.
Unprivileged unprivileged(const std::filesystem::path& program,
                          const std::filesystem::path& scratch_root);

}  // namespace lf::test
