// The lessons of a result gathered while it is written or read back from its file, and two
// results compared teacher by teacher.
#include "import/ResultChanges.h"

#include "import/TeacherSchedules.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"
#include "xml/ElementStream.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace importrun {
namespace {

namespace fs = std::filesystem;

// Where each value of ResultLessons::Lesson comes from among the eleven of an activity group.
constexpr std::array<std::size_t, 7> kLessonValues = {0 /* N_DIASEMANA */, 1 /* X_TRAMO */,
                                                       3 /* X_UNIDAD */,    5 /* X_MATERIAOMG */,
                                                       2 /* X_DEPENDENCIA */, 10 /* X_ACTIVIDAD */,
                                                       8 /* N_HORINI */};
// These are positions within Lesson::values, in kLessonValues' order: day 0, slot 1, unit 2,
// subject 3, room 4, activity 5, start 6. For example, values[kUnit] came from element 3 of the
// activity group, X_UNIDAD.
constexpr std::size_t kDay = 0, kUnit = 2, kSubject = 3, kRoom = 4, kActivity = 5, kStart = 6;
// operator< compares only values 0 to 5, so two lessons that differ only in start time sort as
// equal, and the comparison treats them as one lesson.
constexpr std::size_t kIdentity = 6;  // the values that make the lesson; the start time only names it

// Teacher and activity groups are recognised by the start of their seq, and the HORARIOS_REGULARES
// group only by the whole of it.
constexpr std::string_view kTeacherSeq = "HORARIO_REGULAR_PROFESOR_";
constexpr std::string_view kActivitySeq = "ACTIVIDAD_";
constexpr std::string_view kHorariosSeq = "HORARIOS_REGULARES";

// rfind from position 0 can only match at the very start, so this is true exactly when `text`
// begins with `start`.
bool startsWith(const std::string& text, std::string_view start) { return text.rfind(start, 0) == 0; }

// Reads the teacher groups of a result as they stream by: an activity group's values come in,
// the group is a lesson when it closes, and the teacher's lessons are kept when its group closes.
class ResultReader : public xml::ElementHandler {
public:
    ResultReader(ResultLessons& lessons, const fs::path& file) : m_lessons(lessons), m_file(file) {}

    // There is one frame per open element. A teacher group counts only directly inside
    // HORARIOS_REGULARES, and an activity only directly inside a teacher group; everything else is
    // Other and is ignored.
    void opened(std::string_view name, const std::vector<xml::StreamedAttribute>& attributes) override {
        // The frames are empty only before the root opens, so only the root is checked. The
        // exception ends the stream and leaves read().
        if (m_frames.empty() && name != "SERVICIO") throw notAResult("su elemento raíz no es SERVICIO");
        Frame frame{Kind::Other, {}};
        const Kind parent = m_frames.empty() ? Kind::Other : m_frames.back().kind;
        if (name == "grupo_datos") {
            const std::string seq = xml::attributeValue(attributes, "seq");
            if (seq == kHorariosSeq) {
                frame.kind = Kind::Horarios;
                m_foundHorarios = true;
            } else if (parent == Kind::Horarios && startsWith(seq, kTeacherSeq)) {
                frame.kind = Kind::Teacher;
                // These are reset per teacher, so a group without X_EMPLEADO gets an empty key
                // rather than the previous teacher's, and no lesson carries over.
                m_xEmpleado.clear();
                m_pending.clear();
            } else if (parent == Kind::Teacher && startsWith(seq, kActivitySeq)) {
                frame.kind = Kind::Activity;
                m_values = {};
            }
        } else if (name == "dato") {
            frame.kind = Kind::Value;
            frame.valueName = xml::attributeValue(attributes, "nombre_dato");
        }
        m_frames.push_back(std::move(frame));
    }

    void closed(std::string_view, const std::string& text) override {
        const Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        const Kind parent = m_frames.empty() ? Kind::Other : m_frames.back().kind;
        // X_EMPLEADO counts only as a direct dato of the teacher group. Lessons wait in m_pending
        // until the group closes, so this dato may come before or after them.
        if (frame.kind == Kind::Value && parent == Kind::Teacher && frame.valueName == "X_EMPLEADO") {
            m_xEmpleado = text;
        } else if (frame.kind == Kind::Value && parent == Kind::Activity) {
            const auto at = std::find(kActivityValueNames.begin(), kActivityValueNames.end(), frame.valueName);
            // Each value lands at the position of its name in kActivityValueNames. Unknown names
            // are dropped, and a repeated name overwrites the earlier value.
            if (at != kActivityValueNames.end()) m_values[static_cast<std::size_t>(at - kActivityValueNames.begin())] = text;
        } else if (frame.kind == Kind::Activity) {
            m_pending.push_back(m_values);
        } else if (frame.kind == Kind::Teacher) {
            // addTeacher must come first, because addLesson attaches to the last teacher added.
            // The views point into m_pending, which lives until the clear below.
            m_lessons.addTeacher(m_xEmpleado);
            for (const auto& values : m_pending) {
                std::array<std::string_view, 11> views;
                std::copy(values.begin(), values.end(), views.begin());
                m_lessons.addLesson(views);
            }
            m_pending.clear();
        }
    }

    // This is called once the stream has ended. A SERVICIO document without HORARIOS_REGULARES is
    // refused, but one with that group and no teacher passes with no lessons.
    void finish() const {
        if (!m_foundHorarios) throw notAResult("no tiene el grupo HORARIOS_REGULARES");
    }

private:
    enum class Kind { Other, Horarios, Teacher, Activity, Value };
    struct Frame {
        Kind kind;
        std::string valueName;
    };

    platform::RunError notAResult(const std::string& why) const {
        return platform::RunError("El archivo " + platform::pathText(m_file) +
                                  " no es un resultado de la importación: " + why);
    }

    ResultLessons& m_lessons;
    const fs::path& m_file;
    std::vector<Frame> m_frames;
    bool m_foundHorarios = false;
    std::string m_xEmpleado;
    std::array<std::string, 11> m_values;
    std::vector<std::array<std::string, 11>> m_pending;  // the lessons of the open teacher group
};

// Returns the trimmed text as an int, or -1 when the text is empty, has anything past the number
// or overflows: " 510 " gives 510, and "5a" gives -1.
int wholeNumber(const std::string& text) {
    const std::string trimmed = text::AllTrim(text);
    int value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    return error == std::errc() && end == trimmed.data() + trimmed.size() ? value : -1;
}

std::string shown(const std::string& cp1252) { return text::utf8FromCp1252(text::AllTrim(cp1252)); }

std::string orKey(const std::string* name, const std::string& key) { return name ? *name : shown(key); }

// "lunes 08:30"; "sin día" for a lesson Horavia placed in a slot the tables do not have.
std::string whenText(const std::string& day, const std::string& start) {
    static const char* const kDays[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};
    // A day outside 1 to 7 ignores the start: an empty day reads "sin día", and "9" reads "día 9".
    // Day "1" with start "510" gives 510/60 = 8 and 510%60 = 30, so "lunes 08:30". A start of 0 or
    // less leaves just the day.
    const int number = wholeNumber(day);
    if (number < 1 || number > 7) return text::AllTrim(day).empty() ? "sin día" : "día " + shown(day);
    const int minutes = wholeNumber(start);
    if (minutes <= 0) return kDays[number - 1];
    const auto twoDigits = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::string(kDays[number - 1]) + " " + twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

// The texts of `now` by their indices, followed by those only the earlier result has.
struct Texts {
    const std::vector<std::string>& now;
    std::vector<std::string> onlyEarlier;
    // Indices past now's texts fall into onlyEarlier: with 100 texts in `now`, index 102 is
    // onlyEarlier[2].
    const std::string& operator[](std::uint32_t i) const { return i < now.size() ? now[i] : onlyEarlier[i - now.size()]; }
};

class Namer {
public:
    explicit Namer(const SchoolNames& names) : m_names(names) {}

    std::string teacher(const std::string& xEmpleado) const { return orKey(m_names.teacher(xEmpleado), xEmpleado); }

    // "García López, Ana: lunes 08:30, Matemáticas, 1º ESO A, Aula 3".
    std::string lesson(const std::string& xEmpleado, const ResultLessons::Lesson& lesson, const Texts& texts) const {
        // The values are indices into `texts`, so this works for lessons of either result once the
        // earlier ones are translated.
        const auto value = [&](std::size_t i) -> const std::string& { return texts[lesson.values[i]]; };
        std::string text = teacher(xEmpleado) + ": " + whenText(value(kDay), value(kStart));
        const std::string* subject = m_names.subject(value(kSubject));
        // When the subject key has no name, the activity's name stands in. When neither has a
        // name, the subject key is shown as it is.
        if (!subject) subject = m_names.activity(value(kActivity));
        // A part that is empty, such as a blank key with no name, is skipped, so the text gets no
        // empty commas.
        for (const std::string& part : {subject ? *subject : shown(value(kSubject)),
                                        orKey(m_names.unit(value(kUnit)), value(kUnit)),
                                        orKey(m_names.room(value(kRoom)), value(kRoom))})
            if (!part.empty()) text += ", " + part;
        return text;
    }

private:
    const SchoolNames& m_names;
};

// The earlier result's text indices as indices into `texts`: those of `now` where it has the
// text, else new ones past them.
std::vector<std::uint32_t> translation(const ResultLessons& earlier, const ResultLessons& now, Texts& texts) {
    // Each earlier text appears once, so it gets one index: its index in `now` when it is there,
    // else the next one past now's texts. With 100 texts in now and only "B" of "A", "B" found
    // there at 7, `to` is {100, 7}.
    std::vector<std::uint32_t> to;
    to.reserve(earlier.texts().size());
    for (const auto& text : earlier.texts()) {
        if (const auto found = now.find(text)) {
            to.push_back(*found);
        } else {
            to.push_back(static_cast<std::uint32_t>(now.texts().size() + texts.onlyEarlier.size()));
            texts.onlyEarlier.push_back(text);
        }
    }
    return to;
}

using TeacherList = std::vector<std::pair<std::string, std::vector<ResultLessons::Lesson>>>;

// Every teacher's lessons in comparable order, their values translated when `to` is given. A
// teacher who has two groups in a result (two PROFT rows with one X_EMPLEADO) has their lessons
// together.
std::pair<TeacherList, std::unordered_map<std::string, std::size_t>> byTeacher(
    const ResultLessons& result, const std::vector<std::uint32_t>* to) {
    TeacherList teachers;
    std::unordered_map<std::string, std::size_t> index;
    for (const auto& teacher : result.teachers()) {
        // try_emplace keeps a teacher's first position, so a later group with the same X_EMPLEADO
        // adds to it. Teachers stay in order of first appearance.
        const auto [at, added] = index.try_emplace(teacher.xEmpleado, teachers.size());
        if (added) teachers.push_back({teacher.xEmpleado, {}});
        auto& lessons = teachers[at->second].second;
        lessons.insert(lessons.end(), teacher.lessons.begin(), teacher.lessons.end());
    }
    for (auto& [xEmpleado, lessons] : teachers) {
        // Translating before sorting puts both results in now's index space, so the sort orders
        // them alike. set_difference needs this shared sorted order, which follows the indices,
        // not the names.
        if (to)
            for (auto& lesson : lessons)
                for (auto& value : lesson.values) value = (*to)[value];
        std::sort(lessons.begin(), lessons.end());
    }
    return {std::move(teachers), std::move(index)};
}

struct Difference {
    std::vector<ResultLessons::Lesson> added;    // values in now's texts
    std::vector<ResultLessons::Lesson> removed;  // values in now's texts too
};

// set_difference keeps repeats apart: two equal lessons before and one after leave one removed.
// `added` is after less before, and `removed` is before less after.
Difference difference(std::vector<ResultLessons::Lesson> before, std::vector<ResultLessons::Lesson> after) {
    Difference d;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(d.added));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(d.removed));
    return d;
}

}  // namespace

bool ResultLessons::Lesson::operator<(const Lesson& other) const {
    return std::lexicographical_compare(values.begin(), values.begin() + kIdentity, other.values.begin(),
                                        other.values.begin() + kIdentity);
}

std::uint32_t ResultLessons::intern(const std::string& text) {
    // A new text gets the size of m_texts as its index, so indices run 0, 1, 2 in order of first
    // appearance. A repeated text returns its first index.
    const auto [found, added] = m_index.try_emplace(text, static_cast<std::uint32_t>(m_texts.size()));
    if (added) m_texts.push_back(text);
    return found->second;
}

std::optional<std::uint32_t> ResultLessons::find(const std::string& text) const {
    const auto found = m_index.find(text);
    if (found == m_index.end()) return std::nullopt;
    return found->second;
}

void ResultLessons::addTeacher(const std::string& xEmpleado) {
    m_teachers.push_back({text::AllTrim(xEmpleado), {}});
}

void ResultLessons::addLesson(const std::array<std::string_view, 11>& values) {
    // A lesson that comes before any teacher goes to a teacher with an empty key rather than being
    // lost.
    if (m_teachers.empty()) m_teachers.push_back({});
    Lesson lesson;
    // Only seven of the eleven values are kept, each trimmed and interned. kLessonValues[6] is 8,
    // so N_HORINI becomes values[6].
    for (std::size_t i = 0; i < kLessonValues.size(); ++i) lesson.values[i] = intern(text::AllTrim(values[kLessonValues[i]]));
    m_teachers.back().lessons.push_back(lesson);
}

ResultLessons ResultLessons::read(const fs::path& file) {
    ResultLessons lessons;
    ResultReader reader(lessons, file);
    xml::streamElements(file, reader);
    reader.finish();
    return lessons;
}

run::ChangeReport compareResults(const ResultLessons& earlier, const ResultLessons& now, const SchoolNames& names) {
    Texts texts{now.texts(), {}};
    // Translating first also fills texts.onlyEarlier, which the names of removed lessons need.
    const auto toNow = translation(earlier, now, texts);
    const auto [before, beforeIndex] = byTeacher(earlier, &toNow);
    const auto [after, afterIndex] = byTeacher(now, nullptr);

    run::ChangeReport report;
    report.against = "al resultado anterior de este documento";
    run::KindChanges teachers{"profesores", "Profesores", {}, {}, {}, {}};
    run::KindChanges lessons{"clases", "Clases", {}, {}, {}, {}};
    const Namer namer(names);
    // A teacher absent from the earlier result is compared against no lessons, so all of their
    // lessons count as added.
    static const std::vector<ResultLessons::Lesson> kNone;
    for (const auto& [xEmpleado, lessonsNow] : after) {
        const auto earlierAt = beforeIndex.find(xEmpleado);
        const auto& lessonsBefore = earlierAt == beforeIndex.end() ? kNone : before[earlierAt->second].second;
        const Difference d = difference(lessonsBefore, lessonsNow);
        for (const auto& lesson : d.added) lessons.added.add(namer.lesson(xEmpleado, lesson, texts));
        for (const auto& lesson : d.removed) lessons.removed.add(namer.lesson(xEmpleado, lesson, texts));
        if (earlierAt == beforeIndex.end())
            teachers.added.add(namer.teacher(xEmpleado));
        else if (!d.added.empty() || !d.removed.empty())
            teachers.changed.add(namer.teacher(xEmpleado));
    }
    // Teachers found only in the earlier result are removed together with every lesson they had.
    // Those lessons are named through `texts`, which holds their earlier-only values.
    for (const auto& [xEmpleado, lessonsBefore] : before) {
        if (afterIndex.contains(xEmpleado)) continue;
        teachers.removed.add(namer.teacher(xEmpleado));
        for (const auto& lesson : lessonsBefore) lessons.removed.add(namer.lesson(xEmpleado, lesson, texts));
    }
    report.kinds = {std::move(teachers), std::move(lessons)};
    return report;
}

EarlierResult::EarlierResult(const fs::path& resultFile) {
    std::error_code error;
    // The error_code form does not throw, and a failed check counts as no file.
    if (!fs::is_regular_file(resultFile, error)) {
        m_why = "No había un resultado anterior de este documento con el que comparar.";
        return;
    }
    try {
        // Only a platform::RunError is caught here; any other exception leaves the constructor.
        m_lessons = ResultLessons::read(resultFile);
    } catch (const platform::RunError& failure) {
        // The earlier result only serves the report: one that cannot be read is replaced all the
        // same, and the report says why it compares nothing.
        m_why = "No se ha podido comparar con el resultado anterior: " + std::string(failure.what());
        // The message always has its prefix, so it is never empty. A full stop is added when the
        // error's text lacks one.
        if (m_why.back() != '.') m_why += '.';
    }
}

run::ChangeReport EarlierResult::compareWith(const ResultLessons& now, const SchoolNames& names) const {
    if (m_lessons) return compareResults(*m_lessons, now, names);
    run::ChangeReport report;
    report.nothingToCompare = m_why;
    return report;
}

}  // namespace importrun
