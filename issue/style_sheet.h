// The text of the issue's style sheet, issue/content/STYLE.md, as the build applies it.
#pragma once

#include <string_view>

extern const std::string_view ISSUE_STYLE_SHEET;
