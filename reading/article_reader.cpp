/*
 * Draws a page, lets page_navigator turn the next key into a page index or a signal, and repeats.
 * Both loops need an article with at least one page, as page 0 is drawn before anything is
 * checked. They differ in what NAV_SAVE does: one writes the whole article to a file, the other
 * only shows a notice.
 */
#include "reading/article_reader.h"

#include "console/console.h"
#include "console/dialog_box.h"
#include "console/escape_sequences.h"
#include "reading/page_navigator.h"
#include "saving/plain_text_writer.h"
#include "saving/save_dialog.h"

namespace {

constexpr const char save_unavailable_text[] =
    "\n\r\n\r   Sorry.\n\r   Announcement and\n\r   PressRack Information cannot\n\r   be saved to a file."
    "\n\r\n\r   Hit any key to continue. . .";
// sizeof counts the closing NUL, hence the 1 taken off; changing the text's length stops the
// build.
static_assert(sizeof save_unavailable_text - 1 == 126);

// Writes every page to the open save file; true when the file holds them all.
bool save_pages(const Article& article) {
    for (std::int16_t page = 0; page < article.page_count; ++page)
        write_plain_text(article.pages[page]);
    // The loop above sees no write errors; they come out here.
    return finish_save();
}

}  // namespace

void read_article(const Article& article) {
    show_formatted(CLEAR_SCREEN);
    std::int16_t current = 0;
    show_screen(article.pages[current]);
    while (true) {
        const std::int16_t next = page_navigator(current, article.page_count);
        // Checked before indexing: paging forward from page 2 of a 3-page article gives 3, which
        // is no page.
        if (next == NAV_QUIT || next == article.page_count) return;
        if (next == NAV_SAVE) {
            // After ESC, a failed open or a failed write the menu is drawn over the box.
            if (save_article_dialog() != SAVE_OPENED || !save_pages(article)) return;
            current = 0;
        } else {
            current = next;
        }
        show_screen(article.pages[current]);
    }
}

void run_fixed_article(const Article& article) {
    std::int16_t current = 0;
    show_screen(article.pages[current]);
    while (true) {
        current = page_navigator(current, article.page_count);
        if (current == NAV_QUIT || current == article.page_count) return;
        if (current == NAV_SAVE) {
            save_unavailable_notice();
            // current holds NAV_SAVE here, a negative value, and must be a page index again before
            // the draw below.
            current = 0;
        }
        show_screen(article.pages[current]);
    }
}

void save_unavailable_notice() {
    open_dialog_box();
    console_write(save_unavailable_text);
    console_read_key();
}
