// The rules of the style sheet (issue/content/STYLE.md) that a program can see: no
// spelling or word from its banned list, every byline, sign-off and sysop credit naming a
// person on its roster, with the staff role the roster gives that person, every telephone
// number one of its numbers, and no name, board, town, number or time cut by a line end.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "issue/rules/screen_source.h"

struct HouseStyle {
    std::map<std::string, std::string> roster;  // name as printed -> role
    std::vector<std::string> banned;            // lower case; a word or a phrase
    std::vector<std::string> numbers;  // "804-555-0187"; "555-0122" when printed without area code
    // The roster's names and the numbers list's boards and towns that are more than one word.
    std::vector<std::string> unbroken;
};

// Reads the sheet's fenced blocks "roster" (name | role | where), "banned" (form -> advice) and
// "numbers" (number | whose | where).
HouseStyle read_house_style(std::string_view style_sheet);

// Every place in one screen source file (UTF-8, real ESC bytes) that breaks the sheet.
std::vector<SourceFault> check_house_style(std::string_view utf8, const HouseStyle& style);
