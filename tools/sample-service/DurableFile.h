#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace sample {

// Replaces `file` with `bytes` so that a reader sees the old content or the new, and a power
// cut after the return keeps the new: "<file>.tmp" is written owner-only and synced, renamed
// over `file`, and the folder synced. The service answers a write only after this returned
// true. On failure `why` says which step failed, the temporary file is removed and `file` is
// as it was.
bool replaceFileDurably(const std::filesystem::path& file, std::string_view bytes, std::string* why = nullptr);

// The temporary name replaceFileDurably writes beside `file`.
std::filesystem::path temporaryOf(const std::filesystem::path& file);

}  // namespace sample
