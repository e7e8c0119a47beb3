// Who the issue is by, as its masthead names them: for the metadata of exported pictures.
#pragma once

inline constexpr char MASTHEAD_EDITOR[] = "Marla Quince";
inline constexpr char MASTHEAD_MAGAZINE[] = "LinkPaper";
