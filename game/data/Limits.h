// Limits: the bounds the game puts on what comes from outside (the platform
// SDK's friends' entries, the configuration server's delays). Every such
// bound of the game is here; the engine's are in engine/base/Limits.h, and
// docs/LIMITS.md lists both with their reasons.
// Depends on: nothing. Constants only; any thread.
#pragma once

#include <cstddef>

namespace quillo::limits {

// Friends' entries kept from one answer; the rest of the answer is ignored.
inline constexpr std::size_t kMaxFriends = 100;
// A friend's name is cut to this many characters (UTF-8 code points).
inline constexpr std::size_t kMaxFriendNameCharacters = 24;
// Friends' markers in the world at once; a column that would bring more
// brings only as many as fit.
inline constexpr std::size_t kMaxFriendMarkers = 8;

// The configuration server's delays, in seconds: a finite number in this
// range is taken, anything else keeps the stored value.
inline constexpr double kMinRemoteDelaySeconds = 0.0;
inline constexpr double kMaxRemoteDelaySeconds = 60.0;

}  // namespace quillo::limits
