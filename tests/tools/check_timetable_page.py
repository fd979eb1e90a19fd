"""Checks the printable timetable page of an import against the result and the school document.

Usage: check_timetable_page.py INPUT.xml RESULT.xml PAGE.html [PAGE.pdf]

From the result's activities and the document's names it works out, for every teacher, class unit
and room, the lessons its timetable must show (day, slot times, subject, group, room, teacher by
their names) and compares them with the page's <section data-tipo data-clave> grids, read with
html.parser: a lesson's day comes from its column's th data-dia, its times from its row's th. With
PAGE.pdf (the page printed by a browser) it also checks with pdfinfo and pdftotext that every
page is landscape A4 and that the index, each timetable and the unplaced lessons take one page
each, in the page's order. Prints what it checked and exits 0, or the first difference and 1.
"""
import collections
import html.parser
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ANY = object()  # a name the document does not have: any text is accepted


def records(data, seq):
    for block in data.findall("grupo_datos"):
        if block.get("seq") == seq:
            for record in block.findall("grupo_datos"):
                values = [(d.text or "").strip(" ") for d in record.findall("dato")]
                if len(values) >= 2:
                    yield values + [""] * 6


def school_names(document):
    data = ET.parse(document).getroot().find("BLOQUE_DATOS")
    names = {"teacher": {}, "unit": {}, "room": {}, "subject": {}}
    for r in records(data, "EMPLEADOS"):
        surnames = " ".join(p for p in (r[3], r[4]) if p)
        full = surnames + ", " + r[5] if surnames and r[5] else surnames or r[5]
        names["teacher"].setdefault(r[0], full)
    for r in records(data, "UNIDADES"):
        names["unit"].setdefault(r[0], r[1])
    for r in records(data, "DEPENDENCIAS"):
        names["room"].setdefault(r[0] or r[1][:6], r[1])
    for r in records(data, "MATERIAS"):
        names["subject"].setdefault(r[1], r[2])
    return names


def expected_timetables(document, result):
    names = school_names(document)
    root = ET.parse(result).getroot()
    horarios = [g for g in root.iter("grupo_datos") if g.get("seq") == "HORARIOS_REGULARES"][0]
    expected = {("grupo", k): [] for k in names["unit"]}
    expected.update({("aula", k): [] for k in names["room"]})
    for teacher in horarios.findall("grupo_datos"):
        key = teacher.find("dato[@nombre_dato='X_EMPLEADO']").text or ""
        key = key.strip(" ")
        expected[("profesor", key)] = []
        for activity in teacher.findall("grupo_datos"):
            v = {d.get("nombre_dato"): (d.text or "") for d in activity.findall("dato")}
            if not v["N_DIASEMANA"]:
                continue
            unit, room = v["X_UNIDAD"].strip(" "), v["X_DEPENDENCIA"].strip(" ")
            lesson = (int(v["N_DIASEMANA"]), int(v["N_HORINI"]), int(v["N_HORFIN"]),
                      names["subject"].get(v["X_MATERIAOMG"].strip(" "), ANY),
                      names["unit"].get(unit, unit), names["room"].get(room, room),
                      names["teacher"].get(key, ANY))
            expected[("profesor", key)].append(lesson)
            if unit:
                expected.setdefault(("grupo", unit), []).append(lesson)
            if room:
                expected.setdefault(("aula", room), []).append(lesson)
    return expected


class PageReader(html.parser.HTMLParser):
    """The page's timetables: (tipo, clave) -> heading and lessons, in page order."""

    def __init__(self):
        super().__init__()
        self.sections = collections.OrderedDict()
        self.section = None
        self.days, self.row, self.column = [], None, 0
        self.lesson, self.part, self.in_heading, self.in_head = None, None, False, False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "section" and "data-tipo" in a:
            self.section = (a["data-tipo"], a["data-clave"])
            if self.section in self.sections:
                raise SystemExit("two timetables for " + repr(self.section))
            self.sections[self.section] = {"heading": [], "lessons": []}
            self.days = []
        elif self.section is None:
            return
        elif tag == "h2":
            self.in_heading = True
        elif tag == "thead":
            self.in_head = True
        elif tag == "th" and self.in_head and "data-dia" in a:
            self.days.append(int(a["data-dia"]))
        elif tag == "th" and "data-inicio" in a:
            self.row, self.column = (int(a["data-inicio"]), int(a["data-fin"])), 0
        elif tag == "td":
            self.column += 1
        elif tag == "div" and "clase" in classes:
            self.lesson = {"day": self.days[self.column - 1], "slot": self.row}
        elif tag == "span" and self.lesson is not None:
            self.part = classes[0]
            self.lesson[self.part] = ""

    def handle_endtag(self, tag):
        if tag == "section":
            self.section = None
        elif tag == "h2":
            self.in_heading = False
        elif tag == "thead":
            self.in_head = False
        elif tag == "span":
            self.part = None
        elif tag == "div" and self.lesson is not None:
            l = self.lesson
            self.sections[self.section]["lessons"].append(
                (l["day"], l["slot"][0], l["slot"][1], l["asignatura"], l["grupo"], l["aula"], l["profesor"]))
            self.lesson = None

    def handle_data(self, data):
        if self.section is not None and self.in_heading:
            self.sections[self.section]["heading"].append(data)
        if self.lesson is not None and self.part is not None:
            self.lesson[self.part] += data


def same(expected, actual):
    """Multisets of lessons equal, a name the document lacks matching anything."""
    remaining = list(actual)
    for lesson in expected:
        match = next((i for i, a in enumerate(remaining)
                      if all(e is ANY or e == x for e, x in zip(lesson, a))), None)
        if match is None:
            return False
        remaining.pop(match)
    return not remaining


def squeezed(text):
    return re.sub(r"\s+", " ", text).strip()


def check_pdf(pdf, headings):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    wanted = 1 + len(headings) + 1  # the index, one per timetable, the unplaced lessons
    if pages != wanted:
        raise SystemExit("the PDF has %d pages, not %d" % (pages, wanted))
    for number in range(1, pages + 1):
        page = subprocess.run(["pdfinfo", "-f", str(number), "-l", str(number), pdf],
                              capture_output=True, text=True, check=True).stdout
        size = re.search(r"Page\s+%d size:\s+([\d.]+) x ([\d.]+)" % number, page)
        width, height = float(size.group(1)), float(size.group(2))
        if abs(width - 841.9) > 1 or abs(height - 595.0) > 1:
            raise SystemExit("page %d is %s x %s pts, not landscape A4" % (number, width, height))
    for number, heading in enumerate(headings, start=2):
        text = subprocess.run(["pdftotext", "-layout", "-f", str(number), "-l", str(number), pdf, "-"],
                              capture_output=True, text=True, check=True).stdout
        if squeezed(heading) not in squeezed(text):
            raise SystemExit("page %d does not show %r" % (number, heading))
    return pages


def main(document, result, page, pdf=None):
    expected = expected_timetables(document, result)
    reader = PageReader()
    with open(page, encoding="utf-8") as f:
        reader.feed(f.read())
    found = reader.sections
    if set(found) != set(expected):
        raise SystemExit("timetables missing: %s; not expected: %s" % (
            sorted(set(expected) - set(found))[:5], sorted(set(found) - set(expected))[:5]))
    lessons = 0
    for key, wanted in expected.items():
        if not same(wanted, found[key]["lessons"]):
            raise SystemExit("%s %s: expected %s, the page shows %s" % (
                key[0], key[1], sorted(map(str, wanted)), sorted(map(str, found[key]["lessons"]))))
        lessons += len(wanted)
    line = "timetables %d lessons %d" % (len(found), lessons)
    if pdf:
        line += " pages %d" % check_pdf(pdf, [squeezed(s["heading"][-1]) for s in found.values()])
    print(line)


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
