/*
 * Tests the timetable page generator by building a small school, rendering it with
 * timetablePageHtml and reading each timetable's grid back through grid(). school() and lesson()
 * provide the content, and each test changes only the lessons, names or unplaced list it needs.
 * The checks cover which cell each lesson lands in, cells holding several lessons, which weekdays
 * become columns, escaping of names and keys, and the list of lessons outside the grid. The last
 * test checks where the page is written and how the written file starts.
 */
#include "import/TimetablePage.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using importrun::kNobody;
using importrun::PlacedLesson;
using importrun::TimetableContent;

// A small school: two slots, two teachers, two groups, one room.
TimetableContent school() {
    // Teachers, groups and rooms are indexed by their position in these lists, and lesson() takes
    // those positions. Slots are in minutes from midnight, so 495 is 08:15 and 550 is 09:10.
    TimetableContent content;
    content.schoolYear = "2026";
    content.documentName = "instituto.xml";
    content.runDate = "11/12/2026 10:40:00";
    content.teachers = {{"1001", "García López, Ana"}, {"1002", "Ruiz Gil, Pedro"}};
    content.groups = {{"U101", "1º ESO A"}, {"U102", "1º ESO B"}};
    content.rooms = {{"A101", "Aula 1.01"}};
    content.slots = {{495, 550}, {550, 605}};
    return content;
}

PlacedLesson lesson(int day, int row, std::size_t teacher, std::size_t group, std::size_t room,
                    std::string subject) {
    // row picks one of the two slot starts and must be 0 or 1. The end is always 55 minutes later,
    // so row 1 gives {550, 605}, which matches the second slot.
    const int starts[] = {495, 550};
    const int start = starts[row];
    return {day, {start, start + 55}, teacher, group, room, std::move(subject)};
}

// The lessons in one timetable's grid as "row/column: subject|group|room|teacher", in page order
// (rows and columns from 1; column 1 is the first day).
std::vector<std::string> grid(const std::string& html, const std::string& tipo, const std::string& clave) {
    const std::string opening = "data-tipo=\"" + tipo + "\" data-clave=\"" + clave + "\"";
    const auto start = html.find(opening);
    // A missing section returns a marker instead of an empty list, so a timetable that is absent
    // cannot pass as one with no lessons.
    if (start == std::string::npos) return {"no timetable"};
    // The search stops at this section's closing tag, so rows of the following timetables are not
    // counted.
    const std::string section = html.substr(start, html.find("</section>", start) - start);
    const std::string body = section.substr(section.find("<tbody>"));
    const std::regex lessonPattern(
        "<div class=\"clase\"><span class=\"asignatura\">(.*?)</span><span class=\"grupo[^\"]*\">(.*?)</span>"
        "<span class=\"aula[^\"]*\">(.*?)</span><span class=\"profesor[^\"]*\">(.*?)</span></div>");
    std::vector<std::string> found;
    std::size_t row = 0;
    // Anything before <tbody> is skipped and th cells never match <td>, so the row number is the
    // slot's place and column 1 is the first day.
    for (std::size_t tr = body.find("<tr>"); tr != std::string::npos; tr = body.find("<tr>", tr + 1)) {
        ++row;
        const std::string line = body.substr(tr, body.find("</tr>", tr) - tr);
        std::size_t column = 0;
        for (std::size_t td = line.find("<td>"); td != std::string::npos; td = line.find("<td>", td + 1)) {
            ++column;
            const std::string cell = line.substr(td, line.find("</td>", td) - td);
            // Each lesson div in a cell is a separate match, so a cell with two lessons yields two
            // entries in page order.
            for (std::sregex_iterator m(cell.begin(), cell.end(), lessonPattern), end; m != end; ++m)
                found.push_back(std::to_string(row) + "/" + std::to_string(column) + ": " + (*m)[1].str() + "|" +
                                (*m)[2].str() + "|" + (*m)[3].str() + "|" + (*m)[4].str());
        }
    }
    return found;
}

TEST(TimetablePage, EachTimetableHoldsItsOwnLessonsInTheirDayAndSlot) {
    auto content = school();
    // Days count from 1 and rows from 0 here, so lesson(1, 1, ...) lands in cell 2/1. kNobody as
    // the room leaves the room span empty, as Física's expected entry shows.
    content.lessons = {lesson(1, 1, 0, 0, 0, "Matemáticas"), lesson(3, 0, 0, 1, kNobody, "Física"),
                       lesson(5, 0, 1, 1, 0, "Inglés")};
    const std::string html = importrun::timetablePageHtml(content);
    struct Case {
        const char* tipo;
        const char* clave;
        std::vector<std::string> lessons;
    };
    // Each timetable must list only the lessons of its own teacher, group or room. The roomless
    // Física appears under no room.
    const Case cases[] = {
        {"profesor", "1001",
         {"1/3: Física|1º ESO B||García López, Ana", "2/1: Matemáticas|1º ESO A|Aula 1.01|García López, Ana"}},
        {"profesor", "1002", {"1/5: Inglés|1º ESO B|Aula 1.01|Ruiz Gil, Pedro"}},
        {"grupo", "U101", {"2/1: Matemáticas|1º ESO A|Aula 1.01|García López, Ana"}},
        {"grupo", "U102",
         {"1/3: Física|1º ESO B||García López, Ana", "1/5: Inglés|1º ESO B|Aula 1.01|Ruiz Gil, Pedro"}},
        {"aula", "A101",
         {"1/5: Inglés|1º ESO B|Aula 1.01|Ruiz Gil, Pedro", "2/1: Matemáticas|1º ESO A|Aula 1.01|García López, Ana"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.clave);
        EXPECT_EQ(grid(html, c.tipo, c.clave), c.lessons);
    }
    // Rows are labelled with the slot's times, columns with the weekdays only.
    EXPECT_NE(html.find("<th class=\"tramo\" scope=\"row\" data-inicio=\"550\" data-fin=\"605\">09:10–10:05</th>"),
              std::string::npos);
    // No lesson falls on day 6, so Friday closes the header row and Saturday appears nowhere.
    EXPECT_NE(html.find("<th scope=\"col\" data-dia=\"5\">Viernes</th></tr>"), std::string::npos);
    EXPECT_EQ(html.find("Sábado"), std::string::npos);
}

TEST(TimetablePage, SeveralLessonsInOneCellAreEachTheirOwnElement) {
    auto content = school();
    // Two groups split for optional subjects in the same room at the same time.
    content.lessons = {lesson(2, 0, 0, 0, 0, "Francés"), lesson(2, 0, 1, 1, 0, "Religión"),
                       lesson(6, 1, 1, 1, 0, "Taller")};
    const std::string html = importrun::timetablePageHtml(content);
    // Francés and Religión share day 2 and the first slot, and they stay two separate entries in
    // cell 1/2.
    EXPECT_EQ(grid(html, "aula", "A101"),
              (std::vector<std::string>{"1/2: Francés|1º ESO A|Aula 1.01|García López, Ana",
                                        "1/2: Religión|1º ESO B|Aula 1.01|Ruiz Gil, Pedro",
                                        "2/6: Taller|1º ESO B|Aula 1.01|Ruiz Gil, Pedro"}));
    // A Saturday lesson brings Saturday in, for every timetable alike; Sunday stays out.
    EXPECT_NE(html.find("data-dia=\"6\">Sábado</th></tr>"), std::string::npos);
    EXPECT_EQ(html.find("Domingo"), std::string::npos);
}

TEST(TimetablePage, NamesAndKeysAreEscapedWherePeopleAndReadersSeeThem) {
    auto content = school();
    content.teachers[0] = {"10\"01", "O'Neill <Ana> & co"};
    content.documentName = "a<b>.xml";
    // kNobody for both group and room leaves both fields empty in the grid entry.
    content.lessons = {lesson(1, 0, 0, kNobody, kNobody, "Lengua & <Literatura>")};
    const std::string html = importrun::timetablePageHtml(content);
    EXPECT_EQ(html.find("<Ana>"), std::string::npos);
    EXPECT_EQ(html.find("<Literatura>"), std::string::npos);
    EXPECT_EQ(html.find("a<b>"), std::string::npos);
    // The key is escaped inside the attribute too, so grid() has to be given the escaped form to
    // find this section.
    EXPECT_NE(html.find("data-clave=\"10&quot;01\""), std::string::npos);
    EXPECT_NE(html.find("<h2><span class=\"tipo\">Profesor</span> O&#39;Neill &lt;Ana&gt; &amp; co</h2>"),
              std::string::npos);
    EXPECT_NE(html.find(">O&#39;Neill &lt;Ana&gt; &amp; co</a></li>"), std::string::npos);  // the index
    EXPECT_EQ(grid(html, "profesor", "10&quot;01"),
              std::vector<std::string>{"1/1: Lengua &amp; &lt;Literatura&gt;|||O&#39;Neill &lt;Ana&gt; &amp; co"});
    EXPECT_NE(html.find("documento «a&lt;b&gt;.xml»"), std::string::npos);
}

TEST(TimetablePage, LessonsNotInTheGridAreListedByName) {
    auto content = school();
    EXPECT_NE(importrun::timetablePageHtml(content).find("<p>Horavia colocó todas las clases.</p>"),
              std::string::npos);

    content.unplaced = {{"García López, Ana", "Matemáticas", "1º ESO A"}};
    // A slot of {0, 0} keeps this lesson out of every grid. It is listed among the unplaced with
    // its room as a fourth column, while entries from content.unplaced have three.
    PlacedLesson withoutSlot = lesson(0, 0, 1, 0, 0, "Música");
    withoutSlot.slot = {0, 0};
    content.lessons = {withoutSlot};
    const std::string html = importrun::timetablePageHtml(content);
    const std::string unplaced = html.substr(html.find("<section class=\"sin-colocar\""));
    EXPECT_NE(unplaced.find("<tr><td>García López, Ana</td><td>Matemáticas</td><td>1º ESO A</td></tr>"),
              std::string::npos);
    EXPECT_NE(unplaced.find("<tr><td>Ruiz Gil, Pedro</td><td>Música</td><td>1º ESO A</td><td>Aula 1.01</td></tr>"),
              std::string::npos);
    EXPECT_TRUE(grid(html, "profesor", "1002").empty());
    // The count adds both sources: one entry from content.unplaced plus one slotless lesson gives
    // 2.
    EXPECT_NE(html.find("Clases sin colocar (2)"), std::string::npos);
}

TEST(TimetablePage, WrittenBesideTheResultUnderItsName) {
    // The page path keeps the result's folder and stem and replaces .xml with -horario.html.
    EXPECT_EQ(importrun::timetablePagePathFor("/datos/centro/ZuzezivedOvivizuinstituto.xml"),
              std::filesystem::path("/datos/centro/ZuzezivedOvivizuinstituto-horario.html"));
    testsupport::ScratchFolder dir;
    const auto file = dir.path() / "horario.html";
    importrun::writeTimetablePage(school(), file);
    const std::string written = testsupport::ScratchFolder::read(file);
    // rfind at position 0 can only succeed if the file starts with this prologue.
    EXPECT_EQ(written.rfind("<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
    EXPECT_NE(written.find("@page { size: A4 landscape;"), std::string::npos);
    // The written page must stand alone, with no script element and no http reference anywhere in
    // it.
    EXPECT_EQ(written.find("<script"), std::string::npos);
    EXPECT_EQ(written.find("http"), std::string::npos);
}

}  // namespace
