#include "issue/catalogue.h"

#include <iterator>

#include "content/00_main.h"
#include "content/01_a_announcements.h"
#include "content/02_e_editors_corner.h"
#include "content/03_n_pressrack_news.h"
#include "content/04_v_views_and_news.h"
#include "content/05_w_writers_block.h"
#include "content/06_f_fillers.h"
#include "content/07_f_gallery.h"
#include "content/08_r_roundabout_the_cpu.h"
#include "content/09_h_humor_and_fun.h"
#include "content/10_s_software_reviews.h"
#include "content/11_b_bbs_pressrack_ads.h"
#include "content/12_closing.h"

namespace {

using namespace content;

// The two fixed articles take their page counts from these constants and not from the arrays, so a
// page added or removed without changing the constant stops the build here.
static_assert(std::size(a_announcements::pages) == ANNOUNCEMENTS_PAGE_COUNT);
static_assert(std::size(n_pressrack_news::pages) == PRESSRACK_NEWS_PAGE_COUNT);

MenuItem article(char key, const Article& target) {
    return {.key = key, .kind = ITEM_ARTICLE, .article = &target};
}
MenuItem single_screen(char key, Screen target) {
    return {.key = key, .kind = ITEM_SCREEN, .screen = target};
}
MenuItem submenu(char key, const Section& target) {
    return {.key = key, .kind = ITEM_SUBMENU, .submenu = &target};
}

template <std::size_t N>
Section menu_section(char key, Screen menu, const MenuItem (&items)[N]) {
    return {
        .section_key = key, .menu_screen = menu, .items = items, .item_count = static_cast<int>(N)};
}
Section fixed_section(char key, const Article& target) {
    return {.section_key = key, .article = &target};
}

const MenuItem GALLERY_ITEMS[] = {
    single_screen('A', f_gallery::a_screen), single_screen('B', f_gallery::b_screen),
    single_screen('C', f_gallery::c_screen), single_screen('D', f_gallery::d_screen),
    single_screen('E', f_gallery::e_screen),
};
// Key 0 because no key press selects the gallery as a section: it is reached through item A of
// FILLERS and through gallery_section().
const Section GALLERY = menu_section(0, f_gallery::menu_screen, GALLERY_ITEMS);

const MenuItem EDITORS_CORNER[] = {article('A', e_editors_corner::a_article),
                                   article('B', e_editors_corner::b_article)};
const MenuItem VIEWS_AND_NEWS[] = {article('A', v_views_and_news::a_article),
                                   article('B', v_views_and_news::b_article),
                                   article('C', v_views_and_news::c_article)};
const MenuItem WRITERS_BLOCK[] = {article('A', w_writers_block::a_article),
                                  article('B', w_writers_block::b_article),
                                  article('C', w_writers_block::c_article)};
const MenuItem FILLERS[] = {submenu('A', GALLERY), article('B', f_fillers::b_article),
                            article('C', f_fillers::c_article), article('D', f_fillers::d_article),
                            article('E', f_fillers::e_article)};
// D is not on the menu screen, but it opens all the same.
const MenuItem ROUNDABOUT_THE_CPU[] = {
    article('A', r_roundabout_the_cpu::a_article), article('B', r_roundabout_the_cpu::b_article),
    article('C', r_roundabout_the_cpu::c_article), article('D', r_roundabout_the_cpu::d_article)};
const MenuItem HUMOR_AND_FUN[] = {article('A', h_humor_and_fun::a_article),
                                  article('B', h_humor_and_fun::b_article),
                                  article('C', h_humor_and_fun::c_article)};
// C, D and E are not on the menu screen: three copies of the same notice, each its own article.
const MenuItem SOFTWARE_REVIEWS[] = {
    article('A', s_software_reviews::a_article), article('B', s_software_reviews::b_article),
    article('C', s_software_reviews::c_article), article('D', s_software_reviews::d_article),
    article('E', s_software_reviews::e_article), article('F', s_software_reviews::f_article)};
// The keys pass from H to J, so find_item gives null for I.
const MenuItem BBS_PRESSRACK_ADS[] = {single_screen('A', b_bbs_pressrack_ads::a_screen),
                                      single_screen('B', b_bbs_pressrack_ads::b_screen),
                                      single_screen('C', b_bbs_pressrack_ads::c_screen),
                                      single_screen('D', b_bbs_pressrack_ads::d_screen),
                                      single_screen('E', b_bbs_pressrack_ads::e_screen),
                                      single_screen('F', b_bbs_pressrack_ads::f_screen),
                                      single_screen('G', b_bbs_pressrack_ads::g_screen),
                                      single_screen('H', b_bbs_pressrack_ads::h_screen),
                                      single_screen('J', b_bbs_pressrack_ads::j_screen),
                                      single_screen('K', b_bbs_pressrack_ads::k_screen)};

// The order here is also the order in which catalogue_screens lists the sections.
const Section SECTIONS[] = {
    fixed_section('A', announcements_article),
    menu_section('E', e_editors_corner::menu_screen, EDITORS_CORNER),
    fixed_section('N', pressrack_news_article),
    menu_section('V', v_views_and_news::menu_screen, VIEWS_AND_NEWS),
    menu_section('W', w_writers_block::menu_screen, WRITERS_BLOCK),
    menu_section('F', f_fillers::menu_screen, FILLERS),
    menu_section('R', r_roundabout_the_cpu::menu_screen, ROUNDABOUT_THE_CPU),
    menu_section('H', h_humor_and_fun::menu_screen, HUMOR_AND_FUN),
    menu_section('S', s_software_reviews::menu_screen, SOFTWARE_REVIEWS),
    menu_section('B', b_bbs_pressrack_ads::menu_screen, BBS_PRESSRACK_ADS),
};

// Changes a-z only; digits, control codes and bytes above 127 keep their value and so match none
// of the letter keys.
char upper(std::uint8_t key) {
    return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : static_cast<char>(key);
}

}  // namespace

const Article announcements_article = {.pages = a_announcements::pages,
                                       .page_count = ANNOUNCEMENTS_PAGE_COUNT};
const Article pressrack_news_article = {.pages = n_pressrack_news::pages,
                                        .page_count = PRESSRACK_NEWS_PAGE_COUNT};

std::span<const Section> issue_sections() { return SECTIONS; }
const Section& gallery_section() { return GALLERY; }

const Section* find_section(std::uint8_t key) {
    for (const Section& section : SECTIONS) {
        // The test for 0 keeps the first byte of an extended key from ever selecting a section.
        if (section.section_key == upper(key) && key != 0) return &section;
    }
    return nullptr;
}

const MenuItem* find_item(const Section& section, std::uint8_t key) {
    for (int i = 0; i < section.item_count; ++i) {
        if (section.items[i].key == upper(key)) return &section.items[i];
    }
    return nullptr;
}

namespace {

// Right for A-Z only, which covers every key in the tables except the gallery's 0; that one never
// comes here, since its prefix is given as text.
std::string lower(char key) { return std::string(1, static_cast<char>(key - 'A' + 'a')); }

// Pages count from 0 in the tables and from 1 in the names: page 8 gives "09" and page 9 gives
// "10". Two digits keep the names of up to 99 pages in order when sorted as text.
std::string page_number(int page) { return (page < 9 ? "0" : "") + std::to_string(page + 1); }

void add_menu(std::vector<CatalogueScreen>& screens, const Section& section,
              const std::string& prefix) {
    screens.push_back(
        {.name = prefix + "_menu", .screen = section.menu_screen, .role = ScreenRole::MENU});
    for (int i = 0; i < section.item_count; ++i) {
        const MenuItem& item = section.items[i];
        const std::string name = prefix + "_" + lower(item.key);
        if (item.kind == ITEM_SCREEN)
            screens.push_back(
                {.name = name, .screen = item.screen, .role = ScreenRole::SINGLE_SCREEN});
        if (item.kind == ITEM_SUBMENU) add_menu(screens, *item.submenu, "gallery");
        if (item.kind != ITEM_ARTICLE) continue;
        for (int page = 0; page < item.article->page_count; ++page) {
            screens.push_back({.name = name + "_" + page_number(page),
                               .screen = item.article->pages[page],
                               .role = ScreenRole::ARTICLE_PAGE,
                               .page = page});
        }
    }
}

}  // namespace

std::vector<CatalogueScreen> catalogue_screens() {
    std::vector<CatalogueScreen> screens = {
        {.name = "title_logo", .screen = main::title_logo_screen, .role = ScreenRole::TITLE},
        {.name = "title_masthead",
         .screen = main::title_masthead_screen,
         .role = ScreenRole::TITLE},
        {.name = "page_one", .screen = main::page_one_screen, .role = ScreenRole::PAGE_ONE},
    };
    for (const Section& section : SECTIONS) {
        const std::string prefix = lower(section.section_key);
        if (section.article == nullptr) {
            add_menu(screens, section, prefix);
            continue;
        }
        for (int page = 0; page < section.article->page_count; ++page) {
            screens.push_back({.name = prefix + "_" + page_number(page),
                               .screen = section.article->pages[page],
                               .role = ScreenRole::FIXED_ARTICLE_PAGE,
                               .page = page});
        }
    }
    screens.push_back(
        {.name = "poem", .screen = closing::poem_screen, .role = ScreenRole::CLOSING});
    screens.push_back(
        {.name = "sysops", .screen = closing::sysops_screen, .role = ScreenRole::CLOSING});
    screens.push_back(
        {.name = "farewell", .screen = closing::farewell_screen, .role = ScreenRole::CLOSING});
    return screens;
}
