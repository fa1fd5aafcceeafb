#pragma once
// How to reach the maker, as the About dialog shows it.

namespace about {

inline constexpr const char* kAuthor = "澄序工作室";
// Both the website link's text and the address it opens.
inline constexpr const char* kWebsite = "https://filora.app";
// The feedback link opens "mailto:" followed by this address.
inline constexpr const char* kFeedbackEmail = "feedback@filora.app";

}  // namespace about
