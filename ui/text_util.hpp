#pragma once
#include <string>

// `s` without surrounding white space.
std::string trimmed(const std::string& s);
// Every occurrence of `from` in `s` replaced by `to`, left to right; inserted text
// is not searched again.
std::string replacedAll(std::string s, const std::string& from, const std::string& to);
