// Limits: the bounds the engine and the desktop host put on what comes from
// outside the process (the platform side's socket, HTTP answers, the saved
// file's lock, files named on the command line) and on the work one frame
// does for it. Every such bound of the engine and the host is here; the
// game's are in game/data/Limits.h, and docs/LIMITS.md lists both with their
// reasons. Changing one changes behaviour: the tests name these constants.
// Depends on: nothing. Constants only; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qe::limits {

// ----- the message bridge's socket ------------------------------------------------
// An incoming envelope longer than this is dropped whole (and said once).
inline constexpr std::size_t kMaxEnvelopeBytes = 1u << 20;
// Envelopes sent while the platform side does not read wait up to this many
// bytes; later ones are dropped (and said once).
inline constexpr std::size_t kMaxOutgoingBytes = 8u << 20;
// Incoming rate: the socket is read only while both budgets allow it, so a
// fast peer is slowed down by its own socket buffer filling; nothing it sent
// is dropped. The budgets refill continuously and hold at most one second's
// worth of envelopes and one largest envelope's worth of bytes.
inline constexpr std::size_t kMaxIncomingEnvelopesPerSecond = 600;
inline constexpr std::size_t kMaxIncomingBytesPerSecond = 4u << 20;
// Incoming envelopes read but not yet handed to their callbacks: past either
// bound the socket is not read until the engine's thread catches up.
inline constexpr std::size_t kMaxIncomingEnvelopesWaiting = 256;
inline constexpr std::size_t kMaxIncomingBytesWaiting = 8u << 20;
// Reconnecting to the platform side: the first retry waits the minimum, each
// failed attempt or connection shorter than kStableConnectionMs doubles the
// wait up to the maximum; a stable connection resets it. Connects and losses
// are logged at most once per kReconnectLogIntervalMs while they repeat.
inline constexpr int kReconnectMinMs = 250;
inline constexpr int kReconnectMaxMs = 5000;
inline constexpr int kStableConnectionMs = 5000;
inline constexpr int kReconnectLogIntervalMs = 10000;

// ----- the engine's frame ---------------------------------------------------------------
// Tasks posted from other threads (bridge envelopes, HTTP answers) run at the
// start of a frame, at most this many per frame, in the order posted; the
// rest wait for the next frame.
inline constexpr std::size_t kMaxPostedTasksPerFrame = 64;

// ----- HTTP ---------------------------------------------------------------------------------
// A transfer whose body or headers grow past these is aborted: no answer.
inline constexpr std::size_t kMaxHttpBodyBytes = 64u << 10;
inline constexpr std::size_t kMaxHttpHeaderBytes = 16u << 10;

// ----- bitmap fonts ---------------------------------------------------------------------------
// Every number of a bitmap-font file lies within ± this (pixels), so a glyph's
// position plus its size, or a pen plus an advance, never overflows.
inline constexpr long kMaxBitmapFontValue = 1L << 16;

// ----- the saved file ------------------------------------------------------------------------
// A flush waits this long for another process's write lock, then keeps its
// changes for the next flush; the last flush (closing the store) waits longer.
inline constexpr int kStoreBusyTimeoutMs = 250;
inline constexpr int kStoreFinalFlushTimeoutMs = 5000;

// ----- the log ------------------------------------------------------------------------------
// One-time lines remembered; past this many different ones (a peer inventing
// message names, say) further one-time lines are not shown, which is said once.
inline constexpr std::size_t kMaxLogOnceLines = 256;

// ----- the desktop host ------------------------------------------------------------------------
// The configuration server's --config-file: a regular file of at most this size.
inline constexpr std::size_t kMaxConfigFileBytes = kMaxHttpBodyBytes;
// A replay's end frame: one day of play at 60 frames a second.
inline constexpr std::uint64_t kMaxReplayFrames = 60ull * 60 * 60 * 24;

}  // namespace qe::limits
