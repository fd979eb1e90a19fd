// errno values in Spanish. Some numbers exist only on Linux, and MinGW gives a few names numbers
// of their own; a lookup in a list (rather than a switch) lets two names share a number.
#include "platform/ErrorTexts.h"

#include <cerrno>

namespace platform {
namespace {

// One errno value and its Spanish phrase. Different numbers may share a phrase, as EACCES and
// EPERM do.
struct ErrorWords {
    int error;
    // Points to a string literal, so the returned std::string copies text that lives for the whole
    // program.
    const char* text;
};

// The first entry with a number wins. Where a platform gives EAGAIN and EWOULDBLOCK, or EOPNOTSUPP
// and ENOTSUP, the same number, the later entry is never reached; each pair carries the same
// phrase, so the text is the same either way. Order does not matter otherwise. On Linux a full
// disk quota (EDQUOT) reads the same as a full disk.
const ErrorWords kWords[] = {
    {ENOENT, "no existe"},
    {ENOTDIR, "una parte de la ruta no es una carpeta"},
    {EACCES, "permiso denegado"},
    {EPERM, "permiso denegado"},
    {EISDIR, "es una carpeta"},
    {ENOSPC, "no queda espacio en el disco"},
    {EFBIG, "el archivo supera el tamaño máximo permitido"},
    {EROFS, "el disco es de solo lectura"},
    {ENAMETOOLONG, "el nombre es demasiado largo"},
    {EIO, "error de entrada/salida"},
    {EEXIST, "ya existe"},
    {EBUSY, "está en uso por otro programa"},
    {ETXTBSY, "está en uso por otro programa"},
    {ENOTEMPTY, "la carpeta no está vacía"},
    {ESRCH, "no existe el proceso"},
    {EINTR, "la llamada al sistema se ha interrumpido"},
    {ENXIO, "no existe el dispositivo o la dirección"},
    {E2BIG, "la lista de argumentos es demasiado larga"},
    {ENOEXEC, "formato de ejecutable incorrecto"},
    {EBADF, "descriptor de archivo erróneo"},
    {ECHILD, "no hay ningún proceso hijo"},
    {EAGAIN, "recurso no disponible temporalmente"},
    {EWOULDBLOCK, "recurso no disponible temporalmente"},
    {ENOMEM, "no queda memoria"},
    {EFAULT, "dirección incorrecta"},
    {EXDEV, "el origen y el destino están en discos distintos"},
    {ENODEV, "no existe el dispositivo"},
    {EINVAL, "argumento inválido"},
    {ENFILE, "hay demasiados archivos abiertos en el sistema"},
    {EMFILE, "el programa tiene demasiados archivos abiertos"},
    {ENOTTY, "función ioctl no apropiada para el dispositivo"},
    {ESPIPE, "desplazamiento ilegal: no es un archivo, sino una tubería o un dispositivo"},
    {EMLINK, "demasiados enlaces"},
    {EPIPE, "tubería rota"},
    {EDOM, "argumento numérico fuera del dominio de la función"},
    {ERANGE, "resultado numérico fuera de rango"},
    {EDEADLK, "se ha evitado un bloqueo de recursos"},
    {ENOLCK, "no se pueden bloquear más archivos"},
    {ENOSYS, "función no implementada"},
    {ELOOP, "demasiados niveles de enlaces simbólicos"},
    {EILSEQ, "carácter multibyte o extendido incompleto o inválido"},
    {EOVERFLOW, "valor demasiado grande para el tipo de datos definido"},
    {ECANCELED, "operación cancelada"},
    {EOPNOTSUPP, "la operación no está soportada"},
    {ENOTSUP, "la operación no está soportada"},
    {ETIMEDOUT, "expiró el tiempo de conexión"},
    {ECONNREFUSED, "conexión rehusada"},
    {ECONNRESET, "conexión reinicializada por la máquina remota"},
    {ECONNABORTED, "el programa provocó el fin de la conexión"},
    {ENETDOWN, "la red no está activa"},
    {ENETUNREACH, "la red es inaccesible"},
    {ENETRESET, "la conexión de red se perdió al reinicializar"},
    {EHOSTUNREACH, "no existe ninguna ruta hasta la máquina"},
    {ENOBUFS, "no queda espacio para memoria intermedia"},
    {ENOTCONN, "el otro extremo de la conexión no está conectado"},
    {EADDRINUSE, "la dirección ya se está usando"},
    {EADDRNOTAVAIL, "no se puede asignar la dirección solicitada"},
    {EPROTO, "error de protocolo"},
    {ENODATA, "no hay datos disponibles"},
    {EBADMSG, "mensaje erróneo"},
    {ENOLINK, "el enlace se ha cortado"},
    {EOWNERDEAD, "el propietario ha muerto"},
    {ENOTRECOVERABLE, "el estado es irrecuperable"},
#ifdef __linux__
    {EDQUOT, "no queda espacio en el disco"},
    {ESTALE, "el archivo ya no está disponible en el servidor"},
    {EREMOTEIO, "error de entrada/salida en la máquina remota"},
    {ENOMEDIUM, "no se ha encontrado el medio: no hay disco en la unidad"},
    {EMEDIUMTYPE, "tipo de medio erróneo"},
    {EUCLEAN, "el sistema de archivos necesita una reparación"},
    {EHOSTDOWN, "la máquina remota no está operativa"},
    {ENOTBLK, "se requiere un dispositivo de bloques"},
    {ENONET, "la máquina no está en red"},
    {ECOMM, "error de comunicación al enviar"},
    {EBADFD, "descriptor de archivo en mal estado"},
    {EREMOTE, "el objeto es remoto"},
    {ESHUTDOWN, "no se puede enviar tras el cierre del otro extremo"},
    {ENOKEY, "la clave requerida no está disponible"},
    {EKEYEXPIRED, "la clave ha caducado"},
    {EKEYREVOKED, "la clave ha sido revocada"},
    {EKEYREJECTED, "la clave fue rechazada por el servicio"},
    {EHWPOISON, "la página de memoria tiene un error de hardware"},
#endif
};

}  // namespace

// Scans the list in order and returns the first match's phrase. Any number not listed, including 0
// or a negative value, gets a generic text with the number: 9999 gives "error del sistema número
// 9999".
std::string cLibraryErrorText(int error) {
    for (const auto& words : kWords)
        if (words.error == error) return words.text;
    return "error del sistema número " + std::to_string(error);
}

}  // namespace platform
