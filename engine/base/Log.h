// Log: levelled log lines to stderr, each with a subsystem prefix
// ("TEXTURE: missing file x.png"). Thread-safe. No other dependency.
#pragma once

#include <string>

namespace qe {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Silent = 4 };

// Lines below this level are dropped. Default Info; QUILLO_LOG=debug|info|warn|error|silent.
void setLogLevel(LogLevel level);
LogLevel logLevel();

// printf-style; the line ends with a newline added here.
void log(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
#define QE_LOGD(...) ::qe::log(::qe::LogLevel::Debug, __VA_ARGS__)
#define QE_LOGI(...) ::qe::log(::qe::LogLevel::Info, __VA_ARGS__)
#define QE_LOGW(...) ::qe::log(::qe::LogLevel::Warn, __VA_ARGS__)
#define QE_LOGE(...) ::qe::log(::qe::LogLevel::Error, __VA_ARGS__)

// Logs the line only the first time this exact text is seen (missing files, bad frames).
// At most limits::kMaxLogOnceLines different lines are remembered and shown.
void logOnce(LogLevel level, const std::string& line);

// Test hook: every emitted line is also handed to the sink (nullptr removes it).
using LogSink = void (*)(LogLevel, const std::string& line);
void setLogSink(LogSink sink);

}  // namespace qe
