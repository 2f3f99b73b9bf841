// The program's fixed texts, in code page 850. Every line ends with CR LF.
#pragma once

#include <string_view>

namespace zuq::texts {

std::string_view Usage();
std::string_view UsageWithOptions();   // the usage text, then the options and the manual's place
std::string_view Banner();
std::string_view TitleLine();   // the banner's first line, without its CR LF
std::string_view Help();

}  // namespace zuq::texts
