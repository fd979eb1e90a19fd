// Memory that runs out anywhere in the adapter's work ends with the program's out-of-memory
// error (std::bad_alloc, which every front end shows in the same words), never with another
// message and never with a result that quietly lacks something.
#include "xml/StreamReader.h"
#include "xml/StreamWriter.h"
#include "xml/Testing.h"
#include "xml/XmlDocument.h"

#include "platform/RunError.h"
#include "support/ScratchFolder.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

using testsupport::ScratchFolder;
using xml::XmlDocument;

constexpr const char* kSchool =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<!-- Veltrana -->\n<SERVICIO modulo=\"HORARIOS\">"
    "<BLOQUE_DATOS><grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2026</dato></grupo_datos>"
    "<grupo_datos seq=\"EMPLEADOS\" registros=\"2\"><grupo_datos seq=\"EMPLEADO_1\"><dato>1001</dato>"
    "<dato>Garc\xED" "a</dato></grupo_datos><grupo_datos seq=\"EMPLEADO_2\"><dato>1002</dato>"
    "<dato>P\xE9" "rez</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>\n";

// What the import does with a document: read it, rebuild part of it, freeze what it finished,
// save it. Returns the saved bytes.
std::string workOn(const ScratchFolder& dir) {
    auto document = XmlDocument::load(dir.path() / "centro.xml");
    const std::string year = document.selectSingle("/SERVICIO/BLOQUE_DATOS/grupo_datos/dato").text();
    const std::string module = document.documentElement().attribute("modulo");
    auto data = document.selectSingle("/SERVICIO/BLOQUE_DATOS");
    auto group = document.createElement("grupo_datos");
    group.setAttribute("seq", "HORARIOS_REGULARES");
    data.appendChild(group);
    for (const auto& teacher : document.select("//grupo_datos[@seq='EMPLEADOS']/grupo_datos")) {
        auto copy = document.createElement("grupo_datos");
        copy.setAttribute("seq", "HORARIO_REGULAR_PROFESOR");
        group.appendChild(copy);
        auto value = document.createElement("dato");
        value.setAttribute("nombre_dato", "X_EMPLEADO");
        value.setText(teacher.children("dato").front().text() + " " + year + " " + module);
        copy.appendChild(value);
        copy.freeze();
    }
    document.save(dir.path() / "resultado.xml");
    return ScratchFolder::read(dir.path() / "resultado.xml");
}

// The same work without a tree: the document read as a stream, and the result written as one
// around its prolog.
std::string workOnStream(const ScratchFolder& dir) {
    xmltest::ElementTexts values("dato");
    const xml::Prolog prolog = xml::readStream(dir.path() / "centro.xml", values);
    xml::StreamWriter result(dir.path() / "resultado.xml", prolog);
    result.startElement("SERVICIO");
    result.startElement("grupo_datos");
    result.attribute("seq", "HORARIOS_REGULARES");
    for (const auto& value : values.values) {
        result.startElement("dato");
        result.attribute("nombre_dato", "X_EMPLEADO");
        result.text(value + " " + values.values.front());
        result.endElement();
    }
    result.endElement();
    result.endElement();
    result.finish();
    return ScratchFolder::read(dir.path() / "resultado.xml");
}

// Runs `work` with libxml2 allowed 0, 1, 2, ... allocations until it is enough; every shorter
// allowance must end with std::bad_alloc and no file. Returns how many did.
int outOfMemoryEndings(const ScratchFolder& dir, const std::function<std::string(const ScratchFolder&)>& work) {
    const std::string whole = work(dir);
    int outOfMemory = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
        std::filesystem::remove(dir.path() / "resultado.xml");
        std::string saved;
        xml::testing::failAllocationsAfter(allowed);
        try {
            saved = work(dir);
        } catch (const std::bad_alloc&) {
            ++outOfMemory;
            xml::testing::stopFailingAllocations();
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "resultado.xml")) << "a save that ran out wrote a file";
            continue;
        } catch (const platform::RunError& e) {
            xml::testing::stopFailingAllocations();
            ADD_FAILURE() << "another message than the out-of-memory one: " << e.what();
            continue;
        }
        xml::testing::stopFailingAllocations();
        // Enough allocations for the whole work: what was saved is all there.
        EXPECT_EQ(saved, whole);
        break;
    }
    return outOfMemory;
}

TEST(OutOfMemory, EveryAllocationThatFailsEndsWithTheOutOfMemoryError) {
    ScratchFolder dir;
    dir.write("centro.xml", kSchool);
    const std::string whole = workOn(dir);
    ASSERT_NE(whole.find("1002 2026 HORARIOS"), std::string::npos) << whole;
    EXPECT_GT(outOfMemoryEndings(dir, workOn), 50) << "the work needs allocations of libxml2 at many points";
}

TEST(OutOfMemory, TheStreamedReadAndWriteEndWithTheOutOfMemoryErrorToo) {
    ScratchFolder dir;
    dir.write("centro.xml", kSchool);
    const std::string whole = workOnStream(dir);
    ASSERT_NE(whole.find("P\xE9rez 2026</dato>"), std::string::npos) << whole;
    ASSERT_NE(whole.find("<!-- Veltrana -->"), std::string::npos) << whole;
    EXPECT_GT(outOfMemoryEndings(dir, workOnStream), 10) << "the work needs allocations of libxml2 at many points";
}

}  // namespace
