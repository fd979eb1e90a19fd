// The C library's errors in Spanish on both systems, and a Spanish sentence for a number
// without words: no text in the system's own language reaches a message.
#include "platform/ErrorTexts.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

namespace {

TEST(ErrorTexts, TheCLibrarysErrorsAreSpanish) {
    struct Case { int error; const char* text; };
    const Case cases[] = {
        {ESPIPE, "desplazamiento ilegal: no es un archivo, sino una tubería o un dispositivo"},
        {EMFILE, "el programa tiene demasiados archivos abiertos"},
        {ENFILE, "hay demasiados archivos abiertos en el sistema"},
        {ELOOP, "demasiados niveles de enlaces simbólicos"},
        {ENOMEM, "no queda memoria"},
        {EXDEV, "el origen y el destino están en discos distintos"},
        {ENOENT, "no existe"},
        {ENOSPC, "no queda espacio en el disco"},
        {EACCES, "permiso denegado"},
        {4000, "error del sistema número 4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(platform::cLibraryErrorText(c.error), c.text);
        // What the standard library's file functions report, on either system.
        EXPECT_EQ(platform::errorText(std::error_code(c.error, std::generic_category())), c.text);
    }
}

}  // namespace
