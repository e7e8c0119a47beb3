/*
 * Holds the two help texts, converted from UTF-8 to code page 437 at compile time, and the header
 * line for saved articles. The converted arrays stay private to this unit; others reach them
 * through the pointers defined at the end. Including the header gives those constants external
 * linkage, which a const at namespace scope otherwise lacks.
 */
#include "issue/main_texts.h"

#include "console/cp437.h"

namespace {

// Seventeen rows of 49 characters laid end to end: each fills one row of the help box.
constexpr auto PAGE_ONE_HELP = cp437::from_utf8_literal<
    "                                                 "
    " ╔═══════ Welcome To LinkPaper Magazine ═══════╗ "
    " ║                                             ║ "
    " ║   From Page One just hit any key that is    ║ "
    " ║    highlighted and you will be taken to     ║ "
    " ║    that area of our magazine.  Simple !     ║ "
    " ║   You will then be presented with another   ║ "
    " ║    menu and several more choices.  F1 will  ║ "
    " ║    bring you a help screen from there and   ║ "
    " ║              from any article.              ║ "
    " ║                                             ║ "
    " ║     While on this page you may press        ║ "
    " ║               [Q] to QUIT                   ║ "
    " ║           [I] for INSTANT QUIT              ║ "
    " ║                                             ║ "
    " ╚═════════════════════════════════════════════╝ "
    "                                                 ">();

// The rows hold no line breaks, so a row one character short or long shifts every row below it in
// the box.
constexpr auto READING_HELP = cp437::from_utf8_literal<
    "                                                 "
    " ╔══════════════ LinkPaper Help! ══════════════╗ "
    " ║                                             ║ "
    " ║ While reading an article;                   ║ "
    " ║          PgUp, [U] = Page Up                ║ "
    " ║          PgDn, [D] = Page Down              ║ "
    " ║          HOME, [B] = First Page             ║ "
    " ║           END, [L] = Last Page              ║ "
    " ║               [ESC]= Quit Article           ║ "
    " ║               [F2] = Save the present       ║ "
    " ║                      article being viewed:  ║ "
    " ║                      Press F2 from any page ║ "
    " ║ From Any Menu; [R] = Go to PageOne          ║ "
    " ║           ESC, [Q] = Quit                   ║ "
    " ║                [I] = Instant Quit           ║ "
    " ╚═════════════════════════════════════════════╝ "
    "                                                 ">();

// Leaves out the final NUL: 17 times 49 is 833. The count is of converted bytes, where a frame
// character takes one instead of its three in UTF-8. Only the total is compared, so each row's
// width needs its own care.
static_assert(PAGE_ONE_HELP.size() - 1 == HELP_TEXT_SIZE &&
              READING_HELP.size() - 1 == HELP_TEXT_SIZE);

}  // namespace

// The arrays have static storage, so the pointers stay valid for the whole run.
const char* const HELP_TEXT_PAGE_ONE = PAGE_ONE_HELP.data();
const char* const HELP_TEXT_READING = READING_HELP.data();

// The second line feed leaves an empty line under the header.
const char SAVE_HEADER[] = "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\n\n";
