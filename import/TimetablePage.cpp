// The page's markup and style sheet. Grids are built per owner from the lessons bucketed once, so
// a district's page costs a few passes over its lessons.
#include "import/TimetablePage.h"

#include "platform/ReplacingFile.h"
#include "platform/System.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace importrun {
namespace {

// Indexed by day - 1, for N_DIASEMANA 1 to 7.
constexpr std::array<std::string_view, 7> kDayNames = {"Lunes", "Martes", "Miércoles", "Jueves",
                                                       "Viernes", "Sábado", "Domingo"};

// Black and white is enough to read it: lessons are told apart by rules and weight, not colour.
// Printed, each timetable starts a page and is never split; the header row repeats if a grid
// ever runs over; long names wrap instead of being cut.
constexpr std::string_view kStyle = R"(
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; color: #000; background: #fff;
       margin: 1.5em; font-size: 11pt; }
h1 { font-size: 1.6em; margin: 0 0 .3em; }
h2 { font-size: 1.25em; margin: 0 0 .4em; }
h3 { font-size: 1em; margin: .8em 0 .3em; }
.tipo { font-weight: normal; font-size: .8em; text-transform: uppercase; letter-spacing: .05em;
        margin-right: .4em; }
nav.indice ul { columns: 14em; column-gap: 2em; margin: 0; padding-left: 1.2em; }
nav.indice li { break-inside: avoid; }
section { margin: 2.5em 0; }
table.rejilla { border-collapse: collapse; width: 100%; table-layout: fixed; }
.rejilla th, .rejilla td { border: 1px solid #000; padding: 3px 4px; vertical-align: top;
                           overflow-wrap: anywhere; hyphens: auto; }
.rejilla thead th { background: #e6e6e6; }
.rejilla th.tramo { width: 6.5em; font-weight: normal; white-space: nowrap; background: #f2f2f2; }
.clase { line-height: 1.2; font-size: .9em; }
.clase + .clase { border-top: 1px dashed #000; margin-top: 3px; padding-top: 3px; }
.clase span { display: block; }
.clase .asignatura { font-weight: bold; }
.clase .aula { font-style: italic; }
.clase .propio { display: none; }
table.lista { border-collapse: collapse; }
.lista th, .lista td { border: 1px solid #000; padding: 2px 6px; text-align: left; vertical-align: top; }
footer { font-size: .8em; margin-top: .6em; }
@page { size: A4 landscape; margin: 10mm; }
@media print {
  body { margin: 0; font-size: 9pt; }
  section { margin: 0; break-before: page; break-inside: avoid; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  a { color: #000; text-decoration: none; }
}
)";

// The enumerators' order is the row order of kKinds, which textOf indexes by the enum's value.
enum class Kind { Teacher, Group, Room };

struct KindText {
    std::string_view tipo;   // data-tipo and the id's start
    std::string_view label;  // shown before the name
    std::string_view plural;
};

constexpr KindText kKinds[] = {
    {"profesor", "Profesor", "Profesores"},
    {"grupo", "Grupo", "Grupos"},
    {"aula", "Aula", "Aulas"},
};

const KindText& textOf(Kind kind) { return kKinds[static_cast<int>(kind)]; }

// Escapes both quote kinds as well as &, < and >, so the same text can go into element content and
// into double-quoted attributes such as data-clave. Text with none of them is appended in one
// step.
void escaped(std::string& out, std::string_view text) {
    if (text.find_first_of("&<>\"'") == std::string_view::npos) {
        out += text;
        return;
    }
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
}

// Minutes from midnight to hh:mm: 495 gives "08:15" (495 / 60 = 8, 495 % 60 = 15).
std::string clock(int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

// The Room case breaks out so that every path ends in the return after the switch; ownerOf does
// the same.
const std::vector<TimetableOwner>& ownersOf(const TimetableContent& content, Kind kind) {
    switch (kind) {
    case Kind::Teacher: return content.teachers;
    case Kind::Group: return content.groups;
    case Kind::Room: break;
    }
    return content.rooms;
}

std::size_t ownerOf(const PlacedLesson& lesson, Kind kind) {
    switch (kind) {
    case Kind::Teacher: return lesson.teacher;
    case Kind::Group: return lesson.group;
    case Kind::Room: break;
    }
    return lesson.room;
}

// Builds the whole page into one string. It holds a reference to the content, which must outlive
// it, and page() moves its buffer out, so each writer makes one page.
class PageWriter {
public:
    explicit PageWriter(const TimetableContent& content) : m_content(content) {
        for (std::size_t row = 0; row < content.slots.size(); ++row)
            m_rows.try_emplace({content.slots[row].start, content.slots[row].end}, row);
        bool weekend[2] = {false, false};
        for (std::size_t i = 0; i < content.lessons.size(); ++i) {
            const auto& lesson = content.lessons[i];
            // Lessons with a day outside 1 to 7, or with times that match no slot, are set aside
            // once here, for the index's count and the list at the end.
            if (!rowOf(lesson)) {
                m_withoutSlot.push_back(i);
                continue;
            }
            // Only reached for days 1 to 7, so 6 marks Saturday (weekend[0]) and 7 Sunday
            // (weekend[1]).
            if (lesson.day >= 6) weekend[lesson.day - 6] = true;
        }
        // Monday to Friday are columns in every grid, lessons or not.
        for (int day = 1; day <= 5; ++day) m_days.push_back(day);
        // Saturday and Sunday only take room when some lesson is on them.
        if (weekend[0]) m_days.push_back(6);
        if (weekend[1]) m_days.push_back(7);
    }

    std::string page() {
        // A first guess at the size, 600 bytes a lesson, to spare most regrowth of the buffer.
        m_out.reserve(4096 + m_content.lessons.size() * 600);
        m_out += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
        escaped(m_out, title());
        m_out += "</title>\n<style>";
        m_out += kStyle;
        m_out += "</style>\n</head>\n<body>\n";
        writeIndex();
        // Timetables follow in the index's order: teachers, then class units, then rooms.
        for (const Kind kind : {Kind::Teacher, Kind::Group, Kind::Room}) writeTimetables(kind);
        writeUnplaced();
        m_out += "</body>\n</html>\n";
        return std::move(m_out);
    }

private:
    std::optional<std::size_t> rowOf(const PlacedLesson& lesson) const {
        if (lesson.day < 1 || lesson.day > 7) return std::nullopt;
        const auto found = m_rows.find({lesson.slot.start, lesson.slot.end});
        if (found == m_rows.end()) return std::nullopt;
        return found->second;
    }

    std::string title() const {
        std::string text = "Horarios";
        // For example "Horarios del curso X"; an empty school year gives just "Horarios".
        if (!m_content.schoolYear.empty()) text += " del curso " + m_content.schoolYear;
        return text;
    }

    // Written after the index, after every timetable and after the closing section, so each
    // printed page carries the title, the document and the import date.
    void writeFooter() {
        m_out += "<footer>";
        escaped(m_out, title());
        m_out += " · documento «";
        escaped(m_out, m_content.documentName);
        m_out += "» · importado el ";
        escaped(m_out, m_content.runDate);
        m_out += "</footer>\n";
    }

    void writeIndex() {
        m_out += "<header>\n<h1>";
        escaped(m_out, title());
        m_out += "</h1>\n</header>\n<nav class=\"indice\">\n";
        for (const Kind kind : {Kind::Teacher, Kind::Group, Kind::Room}) {
            const auto& owners = ownersOf(m_content, kind);
            m_out += "<h3>" + std::string(textOf(kind).plural) + " (" + std::to_string(owners.size()) +
                     ")</h3>\n<ul>\n";
            for (std::size_t i = 0; i < owners.size(); ++i) {
                m_out += "<li><a href=\"#" + anchor(kind, i) + "\">";
                escaped(m_out, owners[i].name);
                m_out += "</a></li>\n";
            }
            m_out += "</ul>\n";
        }
        m_out += "<h3><a href=\"#sin-colocar\">Clases sin colocar (" +
                 std::to_string(m_content.unplaced.size() + m_withoutSlot.size()) + ")</a></h3>\n";
        m_out += "</nav>\n";
        writeFooter();
    }

    // 1-based, so the third room is "aula-3". The index's links and the sections' ids both come
    // from here, so they stay in step.
    static std::string anchor(Kind kind, std::size_t index) {
        return std::string(textOf(kind).tipo) + "-" + std::to_string(index + 1);
    }

    void writeTimetables(Kind kind) {
        const auto& owners = ownersOf(m_content, kind);
        // One pass puts each lesson's index in its owner's bucket, in lesson order.
        std::vector<std::vector<std::size_t>> lessonsOf(owners.size());
        for (std::size_t i = 0; i < m_content.lessons.size(); ++i) {
            const std::size_t owner = ownerOf(m_content.lessons[i], kind);
            // kNobody is never below the list's size, so lessons without a group or room are
            // skipped. Lessons without a row are skipped too; they are listed at the end instead.
            if (owner < owners.size() && rowOf(m_content.lessons[i])) lessonsOf[owner].push_back(i);
        }
        // Every owner gets a section, with an empty grid when it has no lessons.
        for (std::size_t i = 0; i < owners.size(); ++i) writeTimetable(kind, i, owners[i], lessonsOf[i]);
    }

    void writeTimetable(Kind kind, std::size_t index, const TimetableOwner& owner,
                        const std::vector<std::size_t>& lessons) {
        const auto& kindText = textOf(kind);
        m_out += "<section class=\"horario\" id=\"" + anchor(kind, index) + "\" data-tipo=\"" +
                 std::string(kindText.tipo) + "\" data-clave=\"";
        escaped(m_out, owner.key);
        m_out += "\">\n<h2><span class=\"tipo\">" + std::string(kindText.label) + "</span> ";
        escaped(m_out, owner.name);
        m_out += "</h2>\n";
        writeGrid(kind, lessons);
        writeFooter();
        m_out += "</section>\n";
    }

    void writeGrid(Kind kind, const std::vector<std::size_t>& lessons) {
        const std::size_t columns = m_days.size();
        // Cells are one flat list, row by row. With 6 slots and 5 days there are 30, and a lesson
        // in row 2 on Wednesday (column 2) goes to 2 * 5 + 2 = 12.
        std::vector<std::vector<std::size_t>> cells(m_content.slots.size() * columns);
        for (const std::size_t i : lessons) {
            const auto& lesson = m_content.lessons[i];
            // The day is looked up among the columns because Sunday is column 5 when no lesson is
            // on Saturday. *rowOf has a value here, since writeTimetables passes only lessons that
            // have a row.
            for (std::size_t column = 0; column < columns; ++column)
                if (m_days[column] == lesson.day) cells[*rowOf(lesson) * columns + column].push_back(i);
        }
        m_out += "<table class=\"rejilla\">\n<thead><tr><th class=\"tramo\" scope=\"col\">Hora</th>";
        for (const int day : m_days)
            m_out += "<th scope=\"col\" data-dia=\"" + std::to_string(day) + "\">" +
                     std::string(kDayNames[static_cast<std::size_t>(day - 1)]) + "</th>";
        m_out += "</tr></thead>\n<tbody>\n";
        for (std::size_t row = 0; row < m_content.slots.size(); ++row) {
            const auto& slot = m_content.slots[row];
            // The row header carries the raw minutes in data-inicio and data-fin for readers of
            // the markup, and the clock times for people.
            m_out += "<tr><th class=\"tramo\" scope=\"row\" data-inicio=\"" + std::to_string(slot.start) +
                     "\" data-fin=\"" + std::to_string(slot.end) + "\">" + clock(slot.start) + "–" +
                     clock(slot.end) + "</th>";
            for (std::size_t column = 0; column < columns; ++column) {
                m_out += "<td>";
                // Several lessons in one cell keep their order in the content; the style rules a
                // dashed line between them.
                for (const std::size_t i : cells[row * columns + column]) writeLesson(kind, m_content.lessons[i]);
                m_out += "</td>";
            }
            m_out += "</tr>\n";
        }
        m_out += "</tbody>\n</table>\n";
    }

    // The part that names the timetable's own owner stays in the markup for readers of the page,
    // but is not shown: in a teacher's timetable every lesson is that teacher's.
    void writeLesson(Kind kind, const PlacedLesson& lesson) {
        m_out += "<div class=\"clase\"><span class=\"asignatura\">";
        escaped(m_out, lesson.subject);
        m_out += "</span>";
        // All three spans are written in a fixed order, even for a lesson without a group or room,
        // so each lesson has the same shape; the span of the timetable's own kind is marked
        // propio.
        writePart("grupo", kind == Kind::Group, m_content.groups, lesson.group);
        writePart("aula", kind == Kind::Room, m_content.rooms, lesson.room);
        writePart("profesor", kind == Kind::Teacher, m_content.teachers, lesson.teacher);
        m_out += "</div>";
    }

    void writePart(std::string_view part, bool own, const std::vector<TimetableOwner>& owners,
                   std::size_t index) {
        m_out += "<span class=\"";
        m_out += part;
        if (own) m_out += " propio";
        m_out += "\">";
        // An index outside the list, such as kNobody, leaves the span empty.
        if (index < owners.size()) escaped(m_out, owners[index].name);
        m_out += "</span>";
    }

    std::string_view nameIn(const std::vector<TimetableOwner>& owners, std::size_t index) const {
        return index < owners.size() ? std::string_view(owners[index].name) : std::string_view();
    }

    void writeUnplaced() {
        m_out += "<section class=\"sin-colocar\" id=\"sin-colocar\">\n<h2>Clases que Horavia no colocó</h2>\n";
        // This message depends only on the unplaced rows; lessons without a grid row have their
        // own table below.
        if (m_content.unplaced.empty()) {
            m_out += "<p>Horavia colocó todas las clases.</p>\n";
        } else {
            m_out += "<table class=\"lista\">\n<thead><tr><th>Profesor</th><th>Asignatura</th><th>Grupo</th>"
                     "</tr></thead>\n<tbody>\n";
            for (const auto& lesson : m_content.unplaced)
                writeRow({lesson.teacher, lesson.subject, lesson.group});
            m_out += "</tbody>\n</table>\n";
        }
        // These are the lessons that rowOf rejected in the constructor, so a day outside 1 to 7
        // puts a lesson here as well as times missing from DIASHORAST.
        if (!m_withoutSlot.empty()) {
            m_out += "<h3>Clases con un tramo que no está en DIASHORAST</h3>\n<table class=\"lista\">\n"
                     "<thead><tr><th>Profesor</th><th>Asignatura</th><th>Grupo</th><th>Aula</th></tr></thead>\n"
                     "<tbody>\n";
            for (const std::size_t i : m_withoutSlot) {
                const auto& lesson = m_content.lessons[i];
                writeRow({nameIn(m_content.teachers, lesson.teacher), lesson.subject,
                          nameIn(m_content.groups, lesson.group), nameIn(m_content.rooms, lesson.room)});
            }
            m_out += "</tbody>\n</table>\n";
        }
        writeFooter();
        m_out += "</section>\n";
    }

    // Every cell is escaped; the two tables pass three and four cells.
    void writeRow(std::initializer_list<std::string_view> cells) {
        m_out += "<tr>";
        for (const auto cell : cells) {
            m_out += "<td>";
            escaped(m_out, cell);
            m_out += "</td>";
        }
        m_out += "</tr>\n";
    }

    const TimetableContent& m_content;
    std::map<std::pair<int, int>, std::size_t> m_rows;
    // Grid columns as day numbers: 1 to 5, then 6 and 7 when used.
    std::vector<int> m_days;
    // Indices into content.lessons of the lessons with no grid row.
    std::vector<std::size_t> m_withoutSlot;
    std::string m_out;
};

}  // namespace

std::string timetablePageHtml(const TimetableContent& content) { return PageWriter(content).page(); }

void writeTimetablePage(const TimetableContent& content, const std::filesystem::path& file,
                        platform::DiskFaults* faults) {
    // The page is built whole in memory before the file is opened.
    const std::string page = timetablePageHtml(content);
    platform::ReplacingFile out(file, faults);
    // A failed write throws before commit is reached.
    if (!out.write(page.data(), page.size())) throw out.failure();
    out.commit();
}

std::filesystem::path timetablePagePathFor(const std::filesystem::path& resultFile) {
    // stem() drops only the last extension: "a.b.xml" gives "a.b-horario.html" in the same folder.
    auto name = resultFile.stem();
    name += "-horario.html";
    return resultFile.parent_path() / name;
}

}  // namespace importrun
